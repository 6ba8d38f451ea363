// Writes a simulated game back as a garage file: the whole state, so that loading the text gives the
// same game and saving that gives the same text.
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "game.h"
#include "pluginsdk/sim/garage.h"

namespace sim {
namespace {

using Json = nlohmann::ordered_json;

std::string hex_word(std::uint64_t word) {
  char text[17];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(word));
  return text;
}

std::string instance_text(const ProductInstanceID& instance) {
  return hex_word(instance.upper_bits) + ":" + hex_word(instance.lower_bits);
}

std::string paint_hex(const unsigned char* block) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < kPaintBlockSize; ++i) {
    text += digits[block[i] >> 4];
    text += digits[block[i] & 15];
  }
  return text;
}

Json team_json(const LoadoutObject* loadout) {
  if (loadout == nullptr) return nullptr;
  Json team = Json::object();
  team["products"] = loadout->products;
  Json instances = Json::array();
  for (const ProductInstanceID& instance : loadout->instances) instances.push_back(instance_text(instance));
  team["instances"] = instances;
  // The four-number form when it gives exactly this block, else the block itself.
  LoadoutObject expected;
  expected.team = loadout->team;
  // The block the getters read, wherever the layout keeps it; bytes 144..191 of a moved layout are the
  // game's other fields, which a load lays out again.
  const unsigned char* const block = loadout->paint();
  const int primary = block[1];
  const int accent = block[2];
  const std::int32_t primary_finish = read_le32(block + 8);
  const std::int32_t accent_finish = read_le32(block + 12);
  write_team_colors(expected, primary, accent, primary_finish, accent_finish);
  if (std::memcmp(expected.paint(), block, kPaintBlockSize) == 0) {
    team["primary"] = primary;
    team["accent"] = accent;
    team["primary_finish"] = primary_finish;
    team["accent_finish"] = accent_finish;
  } else {
    team["paint"] = paint_hex(block);
  }
  return team;
}

Json inventory_json(const Game& game, Json garage) {
  Json catalogue = Json::object();
  for (const auto& [product, slot] : game.inventory.catalogue) catalogue[std::to_string(product)] = slot;
  garage["products"] = catalogue;

  Json slots = Json::array();
  for (const SlotObject* slot : game.inventory.slots) {
    if (slot == nullptr) {
      slots.push_back(nullptr);
      continue;
    }
    Json entry = {{"index", slot->index}, {"default", nullptr}};
    if (slot->default_product != nullptr) entry["default"] = slot->default_product->id;
    slots.push_back(entry);
  }
  garage["slots"] = slots;

  Json unlocked = Json::array();
  for (const ProductObject* product : game.inventory.unlocked) {
    unlocked.push_back(product == nullptr ? Json(nullptr) : Json(product->id));
  }
  garage["unlocked"] = unlocked;

  Json owned = Json::array();
  for (const OwnedObject* copy : game.inventory.owned) {
    if (copy == nullptr) {
      owned.push_back(nullptr);
      continue;
    }
    Json attributes = Json::array();
    for (const AttributeObject* attribute : copy->attributes) {
      attributes.push_back(attribute == nullptr
                               ? Json(nullptr)
                               : Json{{"type", attribute->type != nullptr ? *attribute->type : std::string()},
                                      {"value", attribute->value}});
    }
    owned.push_back(Json{
        {"product", copy->product}, {"instance", instance_text(copy->instance)}, {"attributes", attributes}});
  }
  garage["owned"] = owned;
  return garage;
}

}  // namespace

std::string save_garage_text(const Game& game) {
  Json garage = Json::object();
  garage["inventory_loaded"] = game.inventory_available.load();
  garage["presets_loaded"] = game.presets_available.load();
  garage["paint_block_moved"] = game.paint_block_moved;
  garage = inventory_json(game, std::move(garage));

  Json presets = Json::array();
  Json equipped = nullptr;
  for (std::size_t i = 0; i < game.save.presets.size(); ++i) {
    const PresetObject* preset = game.save.presets[i];
    if (preset == nullptr) {
      presets.push_back(nullptr);
      continue;
    }
    if (preset == game.save.equipped) equipped = i;
    presets.push_back(
        Json{{"name", preset->name},
             {"teams", Json::array({team_json(preset->teams[0]), team_json(preset->teams[1])})}});
  }
  garage["presets"] = presets;
  garage["equipped"] = equipped;
  garage["preset_limit"] = game.save.preset_limit;
  // Bytes of a name that are not UTF-8 cannot stand in JSON text; they are written as U+FFFD.
  return garage.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace sim
