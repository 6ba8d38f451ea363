// The two text routines the JSON writers share: escaping game bytes for a JSON string, and the paint
// block of a loadout object as hexadecimal. Used by the loadout and presets documents and the import
// report. json_escape is safe on any thread; paint_block_hex reads game memory (game thread only).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The body of a JSON string holding `bytes` (no enclosing quotes). '"' and '\' get a backslash, every
// byte below 0x20 becomes \u00xx (lower-case hex, no short escapes), every other byte (DEL, well-formed
// UTF-8) is copied unchanged, and each ill-formed UTF-8 sequence becomes one U+FFFD, so the result is
// always valid UTF-8. A zero byte inside the view is an ordinary byte.
[[nodiscard]] std::string json_escape(std::string_view bytes);

// Appends json_escape(bytes) to `out`; the writers use it to avoid a temporary string.
void append_json_escaped(std::string& out, std::string_view bytes);

// The 48 bytes at offsets 144..191 of the loadout object at `loadout_address`, as 96 lower-case hex
// digits, byte by byte, high nibble first.
// REQUIRES: game thread; `loadout_address` is the non-zero address of a live loadout object.
[[nodiscard]] std::string paint_block_hex(std::uint64_t loadout_address);

// Appends paint_block_hex(loadout_address) to `out`, under the same requirements.
void append_paint_block_hex(std::string& out, std::uint64_t loadout_address);

// Appends `value` in decimal: a minus sign when negative, no plus sign, no leading zeros.
void append_decimal(std::string& out, std::int32_t value);

// Appends `value` in lower-case hexadecimal, no prefix, no leading zeros (zero is "0").
void append_hex(std::string& out, std::uint64_t value);
