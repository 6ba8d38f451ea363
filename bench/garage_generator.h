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
  // Irregular garages for tests, in percent (0 leaves the garage as before, draw for draw): that share
  // of owned copies, attributes, presets and team loadouts is null; and that share of copies has no
  // attributes or repeats an earlier copy's instance id, of slots names no owned copy or holds a
  // product of 0 or less, and of teams has an instance list that stops short.
  int null_percent = 0;
  int stray_percent = 0;
};

// The garage as JSON text in the garage file format. The same shape gives the same text, on every
// platform. Every instance id in a preset names an owned copy (when there are copies), the catalogue
// puts every owned product in its slot, and the preset limit leaves room for 50 more presets.
// Negative counts count as 0.
[[nodiscard]] std::string make_garage_json(const GarageShape& shape);
