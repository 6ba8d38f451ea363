// Fuzzes the presets document opened as a garage. An input starting with '{' is a garage file or a
// presets document; any other input picks a garage of the generator (bench/garage_generator.h): its
// seed, counts and shares of nulls and strays. Properties: a refusal is one line; the presets document
// of any game the host opens, opened as a garage, serves the same bytes, and so does the garage `sim
// save` writes of that; the only document refused is one whose items stand in slots above 1000, which
// a garage's loadouts may hold but its slots may not.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "garage_generator.h"
#include "pluginsdk/sim/garage.h"
#include "presets/presets_document.h"

namespace {

// The presets document of `game`, or "" while the game gives no presets (a garage that says so).
std::string document_of(sim::Game& game) {
  GameWrapper wrapper = sim::game_wrapper(game);
  const http::Response response = presets::presets_document(&wrapper);
  return response.status == 200 ? response.body : std::string();
}

// Reads the shape of a generated garage from the input, a byte at a time (0 past the end).
class ShapeBytes {
 public:
  explicit ShapeBytes(std::string_view bytes) : bytes_(bytes) {}
  int next(int below) {
    const int byte = at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_]) : 0;
    ++at_;
    return byte % below;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

GarageShape shape_of(std::string_view bytes) {
  ShapeBytes in(bytes);
  GarageShape shape;
  shape.seed = static_cast<std::uint32_t>(in.next(256) | in.next(256) << 8);
  shape.owned = in.next(64);
  shape.presets = in.next(16);
  shape.slots = in.next(24);
  shape.attributes_per_item = in.next(5);
  shape.null_percent = in.next(50);
  shape.stray_percent = in.next(50);
  return shape;
}

void check_round_trip(sim::Game& game) {
  const std::string document = document_of(game);
  if (document.empty()) return;
  sim::GarageLoad opened = sim::load_garage_text(document, "presets.json");
  if (!opened.game) {
    FUZZ_CHECK(opened.error.find(".slot: expected a slot from 0 to 1000") != std::string::npos);
    return;
  }
  FUZZ_CHECK(document_of(*opened.game) == document);
  sim::GarageLoad saved = sim::load_garage_text(sim::save_garage_text(*opened.game), "saved.json");
  FUZZ_CHECK(saved.game != nullptr);
  FUZZ_CHECK(document_of(*saved.game) == document);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (!input.empty() && input.front() == '{') {
    sim::GarageLoad load = sim::load_garage_text(input, "input.json");
    if (!load.game) {
      FUZZ_CHECK(!load.error.empty() && load.error.find('\n') == std::string::npos);  // one line
      return 0;
    }
    check_round_trip(*load.game);
    return 0;
  }
  sim::GarageLoad load = sim::load_garage_text(make_garage_json(shape_of(input)), "generated.json");
  FUZZ_CHECK(load.game != nullptr);  // the generator writes garages that load
  check_round_trip(*load.game);
  return 0;
}
