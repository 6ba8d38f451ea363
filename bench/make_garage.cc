// make_garage: writes a generated garage file to standard output, for benchmarks and load tests.
//   make_garage --owned N --presets P --slots S [--attributes K] [--seed X] > file.json
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "garage_generator.h"

namespace {

constexpr const char* kUsage =
    "usage: make_garage --owned N --presets P --slots S [--attributes K] [--seed X] > file.json\n"
    "  N owned copies with K attributes each (default 3), P presets of two teams with S slots each;\n"
    "  the same numbers and seed (default 1) always give the same file.\n";

template <typename Number>
bool parse_count(std::string_view text, Number& out) {
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && parsed.ec == std::errc() && parsed.ptr == text.data() + text.size() && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  GarageShape shape{1, -1, -1, -1, 3};
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "make_garage: %s needs a value\n%s", argv[i], kUsage);
      return 2;
    }
    const std::string_view value = argv[++i];
    bool ok = false;
    if (flag == "--owned")
      ok = parse_count(value, shape.owned);
    else if (flag == "--presets")
      ok = parse_count(value, shape.presets);
    else if (flag == "--slots")
      ok = parse_count(value, shape.slots);
    else if (flag == "--attributes")
      ok = parse_count(value, shape.attributes_per_item);
    else if (flag == "--seed")
      ok = parse_count(value, shape.seed);
    else {
      std::fprintf(stderr, "make_garage: unknown option %s\n%s", argv[i - 1], kUsage);
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "make_garage: %s wants a whole number from 0, not \"%s\"\n", argv[i - 1], argv[i]);
      return 2;
    }
  }
  if (shape.owned < 0 || shape.presets < 0 || shape.slots < 0) {
    std::fprintf(stderr, "make_garage: --owned, --presets and --slots are required\n%s", kUsage);
    return 2;
  }
  const std::string text = make_garage_json(shape);
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
