/*
 * Turns JSON values and hexadecimal text into checked C++ values, and builds the messages that say
 * why an input was refused. The parsing functions only report false; the caller words the reason,
 * names the place with key_path or index_path, joins them in refusal and flattens the result with
 * one_line. Text that is not JSON goes through json_syntax_error instead, which starts from the
 * parser's exception. Nothing is kept between calls.
 */
#include "json_reading.h"

#include <algorithm>

namespace sim {

namespace {

// 1 to 16 hexadecimal digits.
bool parse_hex_word(std::string_view text, unsigned long long& out) {
  // Sixteen digits of four bits fill the 64-bit word, so the shift below cannot push a digit out.
  // Refusing empty text makes both words of an instance id required.
  if (text.empty() || text.size() > 16) return false;
  out = 0;
  for (char c : text) {
    const int digit = hex_digit(c);
    if (digit < 0) return false;
    out = (out << 4) | static_cast<unsigned long long>(digit);
  }
  return true;
}

}  // namespace

std::string key_path(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string index_path(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

std::string one_line(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

std::string refusal(std::string_view label, const std::string& path, std::string_view what) {
  return std::string(label) + ": " + (path.empty() ? "" : path + ": ") + std::string(what);
}

std::optional<std::string> first_unknown_key(const nlohmann::json& object,
                                             std::initializer_list<std::string_view> keys) {
  for (const auto& item : object.items()) {
    if (std::find(keys.begin(), keys.end(), item.key()) == keys.end()) return item.key();
  }
  return std::nullopt;
}

bool json_integer_in(const nlohmann::json& value, std::int64_t low, std::int64_t high, int& out) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    // A negative high is tested first because the cast would turn it into a huge bound. Callers
    // keep low and high within int, the type of out.
    if (high < 0 || n > static_cast<std::uint64_t>(high) || static_cast<std::int64_t>(n) < low) return false;
    out = static_cast<int>(n);
    return true;
  }
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (n < low || n > high) return false;
    out = static_cast<int>(n);
    return true;
  }
  return false;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool parse_instance_text(std::string_view text, ProductInstanceID& out) {
  const std::size_t colon = text.find(':');
  return colon != std::string_view::npos && parse_hex_word(text.substr(0, colon), out.upper_bits) &&
         parse_hex_word(text.substr(colon + 1), out.lower_bits);
}

std::string json_syntax_error(std::string_view label, std::string_view text,
                              const nlohmann::json::parse_error& failure) {
  const std::size_t stop = failure.byte == 0 ? 0 : std::min<std::size_t>(failure.byte - 1, text.size());
  const std::string_view before = text.substr(0, stop);
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t last_line_end = before.rfind('\n');
  const std::size_t column = last_line_end == std::string_view::npos ? stop + 1 : stop - last_line_end;

  std::string_view what = failure.what();
  const std::size_t tag_end = what.find("] ");
  if (tag_end != std::string_view::npos) what.remove_prefix(tag_end + 2);
  const std::size_t position_end = what.find(": ");
  if (what.rfind("parse error", 0) == 0 && position_end != std::string_view::npos) {
    what.remove_prefix(position_end + 2);
  }
  return std::string(label) + ": not valid JSON at line " + std::to_string(line) + ", column " +
         std::to_string(column) + ": " + std::string(what);
}

}  // namespace sim
