#include "presets/paint_colors.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr std::size_t kPaintBlockOffset = 144;
constexpr std::size_t kRecordSize = 16;
constexpr std::size_t kTeamByte = 0;
constexpr std::size_t kPrimaryByte = 1;
constexpr std::size_t kAccentByte = 2;
constexpr std::size_t kPrimaryFinishOffset = 8;
constexpr std::size_t kAccentFinishOffset = 12;

unsigned char* record_at(std::uint64_t loadout_address, std::size_t record) {
  return reinterpret_cast<unsigned char*>(static_cast<std::uintptr_t>(loadout_address)) + kPaintBlockOffset +
         record * kRecordSize;
}

// The record's fields hold no alignment promise: copy the bytes out and assemble little-endian.
std::int32_t read_le_int32(const unsigned char* bytes) {
  unsigned char b[4];
  std::memcpy(b, bytes, sizeof b);
  const std::uint32_t value = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
                              (std::uint32_t{b[3]} << 24);
  std::int32_t out;
  std::memcpy(&out, &value, sizeof out);
  return out;
}

bool record_matches(const unsigned char* record, const CurrentPaint& current) {
  return record[kTeamByte] == current.team && record[kPrimaryByte] == current.primary &&
         record[kAccentByte] == current.accent &&
         read_le_int32(record + kPrimaryFinishOffset) == current.primary_finish &&
         read_le_int32(record + kAccentFinishOffset) == current.accent_finish;
}

}  // namespace

bool write_paint_colors(std::uint64_t loadout_address, const CurrentPaint& current, std::uint8_t primary,
                        std::uint8_t accent) {
  if (current.team != 0 && current.team != 1) return false;
  unsigned char* own = record_at(loadout_address, 0);
  if (!record_matches(own, current)) return false;
  unsigned char* team = record_at(loadout_address, 1 + static_cast<std::size_t>(current.team));
  const bool team_agrees = record_matches(team, current);
  own[kPrimaryByte] = primary;
  own[kAccentByte] = accent;
  if (team_agrees) {
    team[kPrimaryByte] = primary;
    team[kAccentByte] = accent;
  }
  return true;
}

namespace {

// One team's colours; true when the write went through and the game reads them back.
bool write_team_colors(const LoadoutWrapper& loadout, std::int32_t team, const TeamColors& colors) {
  if (loadout.IsNull()) return false;
  const CurrentPaint current{team, loadout.GetPrimaryPaintColorId(), loadout.GetAccentPaintColorId(),
                             loadout.GetPrimaryFinishId(), loadout.GetAccentFinishId()};
  // The parser holds colour ids to 0..255.
  const auto primary = static_cast<std::uint8_t>(colors.primary);
  const auto accent = static_cast<std::uint8_t>(colors.accent);
  return write_paint_colors(loadout.memory_address, current, primary, accent) &&
         loadout.GetPrimaryPaintColorId() == primary && loadout.GetAccentPaintColorId() == accent;
}

}  // namespace

std::string_view write_preset_colors(const LoadoutSetData& data, const std::array<TeamColors, 2>& colors) {
  std::string_view word = "none";
  for (std::int32_t team = 0; team < 2; ++team) {
    const TeamColors& wanted = colors[static_cast<std::size_t>(team)];
    if (!wanted.given) continue;
    if (!write_team_colors(team == 0 ? data.team0 : data.team1, team, wanted)) {
      word = "skipped";
    } else if (word != "skipped") {
      word = "set";
    }
  }
  return word;
}
