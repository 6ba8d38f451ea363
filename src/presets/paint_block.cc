/*
 * Reads and patches the paint records inside a live loadout object by raw address. The check of
 * record 0 against the getters' values comes before any write, and the writer applies the same
 * comparison to the team's record to decide whether that one changes too.
 */
#include "presets/paint_block.h"

#include <cstring>

#include "presets/json_text.h"

namespace presets {

namespace {

// Record 2 starts at byte 144 + 2 * 16 = 176 of the object. The address is not checked here, so
// callers must rule out zero.
unsigned char* record_at(std::uint64_t loadout_address, std::size_t record) {
  return reinterpret_cast<unsigned char*>(static_cast<std::uintptr_t>(loadout_address)) + kPaintBlockOffset +
         record * kPaintRecordSize;
}

// The record's fields hold no alignment promise: copy the bytes out and assemble little-endian.
std::int32_t read_le_int32(const unsigned char* bytes) {
  unsigned char b[4];
  std::memcpy(b, bytes, sizeof b);
  // Bytes 2C 01 00 00 give 300. Assembling unsigned keeps the shift by 24 clear of the sign bit,
  // and the copy below turns FF FF FF FF into -1.
  const std::uint32_t value = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
                              (std::uint32_t{b[3]} << 24);
  std::int32_t out;
  std::memcpy(&out, &value, sizeof out);
  return out;
}

bool record_matches(const unsigned char* record, const CurrentPaint& current) {
  return record[kPaintTeamByte] == current.team && record[kPaintPrimaryByte] == current.primary &&
         record[kPaintAccentByte] == current.accent &&
         read_le_int32(record + kPaintPrimaryFinishOffset) == current.primary_finish &&
         read_le_int32(record + kPaintAccentFinishOffset) == current.accent_finish;
}

}  // namespace

std::array<unsigned char, kPaintBlockSize> read_paint_block(std::uint64_t loadout_address) {
  std::array<unsigned char, kPaintBlockSize> block;
  std::memcpy(block.data(), record_at(loadout_address, 0), kPaintBlockSize);
  return block;
}

void append_paint_block_hex(std::string& out, const std::array<unsigned char, kPaintBlockSize>& block) {
  char text[kPaintBlockSize * 2];
  for (std::size_t i = 0; i < kPaintBlockSize; ++i) std::memcpy(text + 2 * i, hex_pair(block[i]), 2);
  out.append(text, sizeof text);
}

bool paint_record_agrees(std::uint64_t loadout_address, const CurrentPaint& current) {
  // The range test also protects write_paint_colors, which uses the team as a record index: only
  // records 1 and 2 can follow from it.
  return (current.team == 0 || current.team == 1) && record_matches(record_at(loadout_address, 0), current);
}

bool write_paint_colors(std::uint64_t loadout_address, const CurrentPaint& current, std::uint8_t primary,
                        std::uint8_t accent) {
  if (!paint_record_agrees(loadout_address, current)) return false;
  unsigned char* own = record_at(loadout_address, 0);
  unsigned char* team = record_at(loadout_address, 1 + static_cast<std::size_t>(current.team));
  // Decided before the color bytes change, since afterwards the record would no longer match
  // `current`. A team record that differs is left alone and the call still returns true.
  const bool team_agrees = record_matches(team, current);
  own[kPaintPrimaryByte] = primary;
  own[kPaintAccentByte] = accent;
  if (team_agrees) {
    team[kPaintPrimaryByte] = primary;
    team[kPaintAccentByte] = accent;
  }
  return true;
}

}  // namespace presets
