// What the two readers of the simulated game share, the garage file's (garage_load.cc) and the presets
// document's (presets_document_load.cc): paths of keys for messages, one-line messages, refusals,
// unknown keys, hexadecimal and instance ids, and the message for text that is not JSON. Pure; any
// thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "bakkesmod/wrappers/wrapperstructs.h"

namespace sim {

// "path.key", or "key" at the top.
[[nodiscard]] std::string key_path(const std::string& path, std::string_view key);
// "path[index]".
[[nodiscard]] std::string index_path(const std::string& path, std::size_t index);

// `text` on one line: control bytes (a key's "\n", a raw line break the parser quotes) become the
// escapes JSON writes for them, so a refusal is always reported in one line.
[[nodiscard]] std::string one_line(std::string_view text);

// "LABEL: PATH: WHAT", or "LABEL: WHAT" when `path` is empty (the top of the file): a reader's refusal.
[[nodiscard]] std::string refusal(std::string_view label, const std::string& path, std::string_view what);

// The first key of `object` (in its order) that is not one of `keys`, or nothing when all are known.
[[nodiscard]] std::optional<std::string> first_unknown_key(const nlohmann::json& object,
                                                           std::initializer_list<std::string_view> keys);

// Whether `value` is a whole JSON number from `low` to `high`; if so, it is stored in `out`.
[[nodiscard]] bool json_integer_in(const nlohmann::json& value, std::int64_t low, std::int64_t high,
                                   int& out);

// The value of one hexadecimal digit (either case), or -1.
[[nodiscard]] int hex_digit(char c);

// An instance id written "first:second", each word 1 to 16 hexadecimal digits. Returns false, leaving
// `out` unspecified, for anything else.
[[nodiscard]] bool parse_instance_text(std::string_view text, ProductInstanceID& out);

// "LABEL: not valid JSON at line L, column C: WHAT". The line and column are those of the byte the
// parser stopped at (the one after the end for a text cut short); WHAT is the parser's own text
// without its "[json.exception.parse_error.N] parse error at ...: " prefix.
[[nodiscard]] std::string json_syntax_error(std::string_view label, std::string_view text,
                                            const nlohmann::json::parse_error& failure);

}  // namespace sim
