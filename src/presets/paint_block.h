// The paint block of a game loadout object, where the plugin reads and writes it: its layout, its
// bytes as hexadecimal for the loadout document, and the guarded write of the two color bytes that the
// import makes. Game thread only: every function reads or writes game memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace presets {

// Bytes 144..191 of a loadout object: the loadout's own record, then team 0's and team 1's, 16 bytes
// each. In a record, byte 0 is the team number, 1 and 2 the primary and accent color ids, 8..11 and
// 12..15 the primary and accent finish ids (signed, little-endian, with no alignment promise).
inline constexpr std::size_t kPaintBlockOffset = 144;
inline constexpr std::size_t kPaintBlockSize = 48;
inline constexpr std::size_t kPaintRecordSize = 16;
inline constexpr std::size_t kPaintTeamByte = 0;
inline constexpr std::size_t kPaintPrimaryByte = 1;
inline constexpr std::size_t kPaintAccentByte = 2;
inline constexpr std::size_t kPaintPrimaryFinishOffset = 8;
inline constexpr std::size_t kPaintAccentFinishOffset = 12;

// A copy of the 48 bytes of the paint block of the loadout object at `loadout_address`.
// REQUIRES: game thread; `loadout_address` is the non-zero address of a live loadout object.
[[nodiscard]] std::array<unsigned char, kPaintBlockSize> read_paint_block(std::uint64_t loadout_address);

// Appends `block` as 96 lower-case hex digits, byte by byte, high nibble first. Any thread.
void append_paint_block_hex(std::string& out, const std::array<unsigned char, kPaintBlockSize>& block);

// What the SDK getters report for one loadout, with the team index the loadout belongs to.
struct CurrentPaint {
  std::int32_t team = 0;
  std::uint8_t primary = 0;
  std::uint8_t accent = 0;
  std::int32_t primary_finish = 0;
  std::int32_t accent_finish = 0;
};

// Whether `current.team` is 0 or 1 and record 0 agrees with `current` in all five fields (team byte,
// both color bytes, both little-endian finish ids): the sign that the block is where the game keeps
// its paint. The guard of write_paint_colors, and what liverydock_check asks of every loadout.
// Reads only.
// REQUIRES: game thread; `loadout_address` is the non-zero address of a live loadout object.
[[nodiscard]] bool paint_record_agrees(std::uint64_t loadout_address, const CurrentPaint& current);

// Writes `primary` and `accent` into bytes 1 and 2 of record 0 and, when it agrees with `current` in
// all five fields, of the team's own record. Returns false and writes nothing unless
// paint_record_agrees. Only the two color bytes of a record are ever written.
// REQUIRES: game thread; `loadout_address` is the non-zero address of a live loadout object.
[[nodiscard]] bool write_paint_colors(std::uint64_t loadout_address, const CurrentPaint& current,
                                      std::uint8_t primary, std::uint8_t accent);

}  // namespace presets
