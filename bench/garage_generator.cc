// Garage generator: writes the JSON text directly (numbers, hex ids and fixed names need no escaping).
#include "garage_generator.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

// splitmix64: a tiny generator whose output is fixed by the seed on every platform (the standard
// library's distributions are not).
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  int below(int bound) {
    return bound <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(bound));
  }
  // True for `percent` in 100 draws; draws nothing when `percent` is 0 or less.
  bool chance(int percent) { return percent > 0 && below(100) < percent; }
};

struct Copy {
  int product;
  int slot;
  std::uint64_t upper_bits;
  std::uint64_t lower_bits;
};

const char* const kAttributeTypes[] = {
    "ProductAttribute_Painted_TA",     "ProductAttribute_Certified_TA",
    "ProductAttribute_TeamEdition_TA", "ProductAttribute_SpecialEdition_TA",
    "ProductAttribute_Quality_TA",     "ProductAttribute_TeamEditionUploaded_TA",
    "ProductAttribute_Blueprint_TA",   "ProductAttribute_SpecialEditionSettings_TA",
};

void append_number(std::string& out, long long value) { out += std::to_string(value); }

void append_instance(std::string& out, std::uint64_t first, std::uint64_t second) {
  char text[40];
  std::snprintf(text, sizeof text, "\"%llx:%llx\"", static_cast<unsigned long long>(first),
                static_cast<unsigned long long>(second));
  out += text;
}

// Product ids: slot s owns the range 1000 * (s + 1) + 0..999.
int product_in_slot(int slot, int n) { return 1000 * (slot + 1) + n; }

}  // namespace

std::string make_garage_json(const GarageShape& shape) {
  const int owned = std::max(shape.owned, 0);
  const int presets = std::max(shape.presets, 0);
  const int slots = std::max(shape.slots, 0);
  const int attributes = std::max(shape.attributes_per_item, 0);
  Random random{shape.seed};

  std::vector<Copy> copies;
  copies.reserve(static_cast<std::size_t>(owned));
  for (int i = 0; i < owned && slots > 0; ++i) {
    const int slot = random.below(slots);
    copies.push_back(Copy{product_in_slot(slot, random.below(400)), slot, random.next() >> random.below(64),
                          random.next()});
  }
  // Copies of each slot, so presets can fill a slot with a copy that belongs there.
  std::vector<std::vector<int>> copies_by_slot(static_cast<std::size_t>(slots));
  for (std::size_t i = 0; i < copies.size(); ++i)
    copies_by_slot[static_cast<std::size_t>(copies[i].slot)].push_back(static_cast<int>(i));

  std::string out = "{\n\"inventory_loaded\": true,\n\"presets_loaded\": true,\n\"products\": {";
  std::vector<std::pair<int, int>> catalogue;
  for (const Copy& copy : copies) catalogue.emplace_back(copy.product, copy.slot);
  std::sort(catalogue.begin(), catalogue.end());
  catalogue.erase(std::unique(catalogue.begin(), catalogue.end()), catalogue.end());
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    out += i == 0 ? "\"" : ", \"";
    append_number(out, catalogue[i].first);
    out += "\": ";
    append_number(out, catalogue[i].second);
  }

  out += "},\n\"slots\": [";
  for (int s = 0; s < slots; ++s) {
    out += s == 0 ? "" : ", ";
    out += "{\"index\": ";
    append_number(out, s);
    out += ", \"default\": ";
    if (s % 4 == 3) {
      out += "null";  // some slots have no default product
    } else {
      append_number(out, product_in_slot(s, 999));
    }
    out += "}";
  }

  out += "],\n\"unlocked\": [";
  for (int s = 0; s < slots; ++s) {
    for (int n = 0; n < 5; ++n) {
      out += s == 0 && n == 0 ? "" : ", ";
      append_number(out, product_in_slot(s, 900 + n));
    }
  }

  out += "],\n\"owned\": [";
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const Copy& copy = copies[i];
    out += i == 0 ? "\n" : ",\n";
    if (random.chance(shape.null_percent)) out += "null, ";
    out += "{\"product\": ";
    append_number(out, copy.product);
    out += ", \"instance\": ";
    if (i > 0 && random.chance(shape.stray_percent)) {
      const Copy& earlier = copies[static_cast<std::size_t>(random.below(static_cast<int>(i)))];
      append_instance(out, earlier.upper_bits, earlier.lower_bits);
    } else {
      append_instance(out, copy.upper_bits, copy.lower_bits);
    }
    const int listed = random.chance(shape.stray_percent) ? 0 : attributes;
    out += ", \"attributes\": [";
    for (int a = 0; a < listed; ++a) {
      out += a == 0 ? "" : ", ";
      if (random.chance(shape.null_percent)) {
        out += "null";
        continue;
      }
      out += "{\"type\": \"";
      out += kAttributeTypes[random.below(static_cast<int>(std::size(kAttributeTypes)))];
      out += "\", \"value\": ";
      append_number(out, random.below(20));
      out += "}";
    }
    out += "]}";
  }

  out += "],\n\"presets\": [";
  int preset_entries = 0;             // presets and null entries
  std::vector<int> preset_positions;  // where each preset stands among them
  for (int p = 0; p < presets; ++p) {
    out += p == 0 ? "\n" : ",\n";
    if (random.chance(shape.null_percent)) {
      out += "null, ";
      ++preset_entries;
    }
    preset_positions.push_back(preset_entries++);
    out += "{\"name\": \"Preset ";
    append_number(out, p + 1);
    out += "\", \"teams\": [";
    for (int team = 0; team < 2; ++team) {
      std::string products;
      std::string instances;
      std::vector<std::size_t> instance_ends;  // where each entry of `instances` ends
      for (int s = 0; s < slots; ++s) {
        const std::vector<int>& candidates = copies_by_slot[static_cast<std::size_t>(s)];
        const Copy* copy = candidates.empty()
                               ? nullptr
                               : &copies[static_cast<std::size_t>(candidates[static_cast<std::size_t>(
                                     random.below(static_cast<int>(candidates.size())))])];
        products += s == 0 ? "" : ", ";
        instances += s == 0 ? "" : ", ";
        if (random.chance(shape.stray_percent)) {
          append_number(products, -random.below(2));
        } else {
          append_number(products, copy != nullptr ? copy->product : 0);
        }
        if (random.chance(shape.stray_percent)) {
          append_instance(instances, random.next(), random.next());
        } else if (copy != nullptr) {
          append_instance(instances, copy->upper_bits, copy->lower_bits);
        } else {
          instances += "\"0:0\"";
        }
        instance_ends.push_back(instances.size());
      }
      if (random.chance(shape.stray_percent)) {
        // An instance list that stops short: keep its first few entries.
        const int kept = random.below(slots);
        instances.resize(kept == 0 ? 0 : instance_ends[static_cast<std::size_t>(kept - 1)]);
      }
      out += team == 0 ? "" : ", ";
      if (random.chance(shape.null_percent)) {
        out += "null";
        continue;
      }
      out += "{\"products\": [";
      out += products;
      out += "], \"instances\": [";
      out += instances;
      out += "], \"primary\": ";
      append_number(out, random.below(256));
      out += ", \"accent\": ";
      append_number(out, random.below(256));
      out += ", \"primary_finish\": ";
      append_number(out, 270 + random.below(30));
      out += ", \"accent_finish\": ";
      append_number(out, 270 + random.below(30));
      out += "}";
    }
    out += "]}";
  }
  out += "],\n\"equipped\": ";
  if (presets > 0) {
    append_number(out, preset_positions[static_cast<std::size_t>(random.below(presets))]);
  } else {
    out += "null";
  }
  out += ",\n\"preset_limit\": ";
  append_number(out, static_cast<long long>(preset_entries) + 50);
  out += "\n}\n";
  return out;
}
