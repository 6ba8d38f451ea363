// Makes garage files of a chosen size for benchmarks and load tests: owned copies with attributes,
// presets of two teams whose slots hold those copies. Pure and deterministic for a seed; any thread.
#pragma once

#include <cstdint>
#include <string>

struct GarageShape {
  std::uint32_t seed = 1;
  int owned = 0;                // owned copies
  int presets = 0;              // presets, each with two teams
  int slots = 0;                // loadout slots, and entries per team
  int attributes_per_item = 0;  // attributes of each owned copy
};

// The garage as JSON text in the garage file format. The same shape gives the same text, on every
// platform. Every instance id in a preset names an owned copy (when there are copies), the catalogue
// puts every owned product in its slot, and the preset limit leaves room for 50 more presets.
// Negative counts count as 0.
[[nodiscard]] std::string make_garage_json(const GarageShape& shape);
