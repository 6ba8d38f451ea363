// The presets document as a garage. The document is read whole into plain records and checked, then
// the game is built from them:
// - presets, names, the equipped preset, both teams' products by slot, the instance id in each slot
//   and the paint block byte for byte, as the document gives them;
// - one owned copy per instance id the items name (the product of the first item naming it), with an
//   attribute per listed type; the document gives the id of the last attribute of each role (paint,
//   team edition, special edition), so that one holds it and every other attribute holds 0;
// - what it does not tell: unlocked are the products that items hold without a copy (instance 0:0),
//   slots 0 to the highest slot an item uses, none with a default, every team's products as long as
//   that; the catalogue puts a product in the slot where items show it (left out when they show it in
//   two); room for 50 more presets.
// A document that the plugin cannot have written over such a game (two copies of one id that differ,
// colours that are not those of the paint block) is refused: the simulated game could not serve it
// back byte for byte.
#include "presets_document_load.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game.h"
#include "json_reading.h"

namespace sim {
namespace {

using nlohmann::json;

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
// As a garage's slot indexes: every team's products array is as long as the highest slot + 1.
constexpr std::int64_t kMaxSlot = 1000;
// The plugin writes these slots' products, when there are any, as the loadout's finishes.
constexpr int kPrimaryFinishSlot = 7;
constexpr int kAccentFinishSlot = 12;
// How many presets may be added to those of the document before the game refuses one.
constexpr int kRoomForPresets = 50;

// Which id an attribute of a type name gives, by the plugin's reading of type names (the plugin's
// src/presets/item_attributes.cc; the SDK includes nothing of the plugin): the first rule that applies.
enum class Role { listed_only, paint, team_edition, edition };

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

Role role_of(std::string_view type) {
  if (contains(type, "Painted")) return Role::paint;
  if (contains(type, "TeamEdition") && !contains(type, "Upload")) return Role::team_edition;
  if (contains(type, "SpecialEdition") && !contains(type, "Settings")) return Role::edition;
  return Role::listed_only;
}

struct DocItem {
  int slot = 0;
  int product = 0;
  ProductInstanceID instance{};
};

struct DocTeam {
  std::vector<DocItem> items;
  std::array<unsigned char, kPaintBlockSize> paint{};
};

struct DocPreset {
  std::string name;
  std::optional<DocTeam> teams[2];
};

// What the items naming one instance id say of its copy; every item naming the id says the same.
struct DocCopy {
  ProductInstanceID id{};
  int product = 0;  // the first naming item's
  int paint = 0;
  int team_edition = 0;
  int edition = 0;
  std::vector<std::string> types;
  std::string first_path;  // the first item naming it, for messages
  bool no_copy() const {
    return id == ProductInstanceID{} && paint == 0 && team_edition == 0 && edition == 0 && types.empty();
  }
};

class DocumentReader {
 public:
  explicit DocumentReader(std::string_view label) : label_(label) {}

  bool read(const json& root) {
    if (!only_keys(root, "", {"presets"})) return false;
    const json& presets = root.at("presets");
    for (std::size_t i = 0; i < presets.size(); ++i) {
      if (!read_preset(presets[i], index_path("presets", i))) return false;
    }
    return true;
  }

  GamePtr build() const;
  std::string assumed(std::size_t owned, std::size_t unlocked, int slots) const;
  const std::string& error() const { return error_; }

 private:
  bool fail(const std::string& path, std::string_view what) {
    error_ = refusal(label_, path, what);
    return false;
  }

  bool only_keys(const json& object, const std::string& path, std::initializer_list<std::string_view> keys) {
    if (const std::optional<std::string> unknown = first_unknown_key(object, keys)) {
      return fail(key_path(path, *unknown), "unknown key");
    }
    for (std::string_view key : keys) {
      if (object.find(key) == object.end()) return fail(key_path(path, key), "missing");
    }
    return true;
  }

  bool object_at(const json& value, const std::string& path) {
    return value.is_object() || fail(path, "expected an object");
  }

  bool integer_at(const json& value, const std::string& path, std::int64_t low, std::int64_t high,
                  std::string_view what, int& out) {
    return json_integer_in(value, low, high, out) || fail(path, what);
  }

  bool int32_at(const json& value, const std::string& path, int& out) {
    return integer_at(value, path, kInt32Min, kInt32Max, "expected a 32-bit integer", out);
  }

  bool read_preset(const json& entry, const std::string& path) {
    if (!object_at(entry, path) || !only_keys(entry, path, {"name", "equipped", "teams"})) return false;
    DocPreset preset;
    const json& name = entry.at("name");
    if (!name.is_string()) return fail(key_path(path, "name"), "expected a string");
    preset.name = name.get<std::string>();
    const json& equipped = entry.at("equipped");
    if (!equipped.is_boolean()) return fail(key_path(path, "equipped"), "expected true or false");
    if (equipped.get<bool>()) {
      if (equipped_) {
        return fail(
            key_path(path, "equipped"),
            "a second equipped preset (" + index_path("presets", *equipped_) + " is; the game equips one)");
      }
      equipped_ = presets_.size();
    }
    const json& teams = entry.at("teams");
    const std::string teams_path = key_path(path, "teams");
    if (!teams.is_array() || teams.size() != 2) {
      return fail(teams_path, "expected an array of two teams (team 0, then team 1; null for none)");
    }
    for (std::size_t t = 0; t < 2; ++t) {
      if (teams[t].is_null()) continue;
      DocTeam team;
      if (!read_team(teams[t], index_path(teams_path, t), team)) return false;
      preset.teams[t] = std::move(team);
    }
    presets_.push_back(std::move(preset));
    return true;
  }

  bool read_paint_raw(const json& value, const std::string& path, DocTeam& team) {
    if (!value.is_string() || value.get_ref<const std::string&>().size() != 2 * kPaintBlockSize) {
      return fail(path, "expected 96 hexadecimal digits");
    }
    const std::string& text = value.get_ref<const std::string&>();
    for (std::size_t i = 0; i < kPaintBlockSize; ++i) {
      const int high = hex_digit(text[2 * i]);
      const int low = hex_digit(text[2 * i + 1]);
      if (high < 0 || low < 0) return fail(path, "expected 96 hexadecimal digits");
      team.paint[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
  }

  // The colours and finishes the plugin writes are what the game's getters give, which read record 0 of
  // the paint block; a finish slot's product, when there is one, stands for the finish.
  bool check_colours(const json& entry, const std::string& path, const DocTeam& team) {
    struct Field {
      const char* key;
      int expected;
      std::string source;
    };
    int finish_products[2] = {0, 0};
    for (const DocItem& item : team.items) {
      if (item.slot == kPrimaryFinishSlot) finish_products[0] = item.product;
      if (item.slot == kAccentFinishSlot) finish_products[1] = item.product;
    }
    const Field fields[] = {
        {"primary", team.paint[1], "byte 1 of paint_raw"},
        {"accent", team.paint[2], "byte 2 of paint_raw"},
        finish_products[0] > 0
            ? Field{"primary_finish", finish_products[0], "the product in slot 7"}
            : Field{"primary_finish", read_le32(team.paint.data() + 8), "bytes 8 to 11 of paint_raw"},
        finish_products[1] > 0
            ? Field{"accent_finish", finish_products[1], "the product in slot 12"}
            : Field{"accent_finish", read_le32(team.paint.data() + 12), "bytes 12 to 15 of paint_raw"},
    };
    for (const Field& field : fields) {
      int value = 0;
      const std::string field_path = key_path(path, field.key);
      if (!int32_at(entry.at(field.key), field_path, value)) return false;
      if (value != field.expected) {
        return fail(field_path, "expected " + std::to_string(field.expected) + ", " + field.source +
                                    " (the game reads its colours from the paint block)");
      }
    }
    return true;
  }

  bool read_team(const json& entry, const std::string& path, DocTeam& team) {
    if (!object_at(entry, path) ||
        !only_keys(entry, path,
                   {"items", "primary", "accent", "primary_finish", "accent_finish", "paint_raw"})) {
      return false;
    }
    const json& items = entry.at("items");
    const std::string items_path = key_path(path, "items");
    if (!items.is_array()) return fail(items_path, "expected an array");
    for (std::size_t k = 0; k < items.size(); ++k) {
      const std::string item_path = index_path(items_path, k);
      DocItem item;
      if (!read_item(items[k], item_path, item)) return false;
      if (!team.items.empty() && item.slot <= team.items.back().slot) {
        return fail(key_path(item_path, "slot"), "expected a slot above " +
                                                     std::to_string(team.items.back().slot) +
                                                     " (items stand in slot order, one a slot)");
      }
      team.items.push_back(item);
    }
    return read_paint_raw(entry.at("paint_raw"), key_path(path, "paint_raw"), team) &&
           check_colours(entry, path, team);
  }

  bool read_item(const json& entry, const std::string& path, DocItem& item) {
    if (!object_at(entry, path) ||
        !only_keys(entry, path, {"slot", "product", "paint", "team", "edition", "instance", "types"})) {
      return false;
    }
    DocCopy copy;
    if (!integer_at(entry.at("slot"), key_path(path, "slot"), 0, kMaxSlot, "expected a slot from 0 to 1000",
                    item.slot) ||
        !integer_at(entry.at("product"), key_path(path, "product"), 1, kInt32Max,
                    "expected a product id from 1 to 2147483647 (an empty slot has no item)", item.product) ||
        !int32_at(entry.at("paint"), key_path(path, "paint"), copy.paint) ||
        !int32_at(entry.at("team"), key_path(path, "team"), copy.team_edition) ||
        !int32_at(entry.at("edition"), key_path(path, "edition"), copy.edition)) {
      return false;
    }
    const json& instance = entry.at("instance");
    if (!instance.is_string() ||
        !parse_instance_text(instance.get_ref<const std::string&>(), item.instance)) {
      return fail(key_path(path, "instance"), "expected \"hex:hex\"");
    }
    const json& types = entry.at("types");
    if (!types.is_array()) return fail(key_path(path, "types"), "expected an array");
    bool has_role[4] = {false, false, false, false};
    for (std::size_t i = 0; i < types.size(); ++i) {
      if (!types[i].is_string()) return fail(index_path(key_path(path, "types"), i), "expected a string");
      copy.types.push_back(types[i].get<std::string>());
      has_role[static_cast<std::size_t>(role_of(copy.types.back()))] = true;
    }
    const std::pair<const char*, std::pair<int, Role>> ids[] = {
        {"paint", {copy.paint, Role::paint}},
        {"team", {copy.team_edition, Role::team_edition}},
        {"edition", {copy.edition, Role::edition}}};
    for (const auto& [key, id] : ids) {
      if (id.first != 0 && !has_role[static_cast<std::size_t>(id.second)]) {
        return fail(key_path(path, key), "expected 0: no type in types gives it");
      }
    }
    copy.id = item.instance;
    copy.product = item.product;
    copy.first_path = path;
    return note_copy(std::move(copy), path);
  }

  // The plugin writes every item naming an id from one copy, so they all agree.
  bool note_copy(DocCopy copy, const std::string& path) {
    const auto [known, added] =
        copy_of_id_.emplace(std::make_pair(copy.id.upper_bits, copy.id.lower_bits), copies_.size());
    if (added) {
      copies_.push_back(std::move(copy));
      return true;
    }
    const DocCopy& first = copies_[known->second];
    if (first.paint != copy.paint || first.team_edition != copy.team_edition ||
        first.edition != copy.edition || first.types != copy.types) {
      return fail(path, "paint, team, edition or types differ from " + first.first_path +
                            ", which names the same copy " + instance_text(copy.id));
    }
    return true;
  }

  static std::string instance_text(const ProductInstanceID& id) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const auto hex = [](std::uint64_t word) {
      std::string text;
      do {
        text.insert(text.begin(), kDigits[word & 15]);
        word >>= 4;
      } while (word != 0);
      return text;
    };
    return hex(id.upper_bits) + ":" + hex(id.lower_bits);
  }

  std::string_view label_;
  std::string error_;
  std::vector<DocPreset> presets_;
  std::optional<std::size_t> equipped_;
  std::vector<DocCopy> copies_;  // in order of first sight
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> copy_of_id_;
};

void build_copy(Game& game, const DocCopy& copy) {
  OwnedObject& owned = game.owned_objects.emplace_back();
  owned.product = copy.product;
  owned.instance = copy.id;
  // The last attribute of each role holds the document's id for it.
  std::array<std::size_t, 4> last{};
  for (std::size_t i = 0; i < copy.types.size(); ++i)
    last[static_cast<std::size_t>(role_of(copy.types[i]))] = i;
  for (std::size_t i = 0; i < copy.types.size(); ++i) {
    AttributeObject& attribute = game.attribute_objects.emplace_back();
    attribute.type = &*game.attribute_types.insert(copy.types[i]).first;
    const Role role = role_of(copy.types[i]);
    if (role != Role::listed_only && last[static_cast<std::size_t>(role)] == i) {
      attribute.value = role == Role::paint          ? copy.paint
                        : role == Role::team_edition ? copy.team_edition
                                                     : copy.edition;
    }
    owned.attributes.push_back(&attribute);
  }
  game.inventory.owned.push_back(&owned);
}

GamePtr DocumentReader::build() const {
  GamePtr game(new Game);
  int slots = 0;
  // Each product's slots as items show them: -1 once two items show it in different slots.
  std::map<int, int> shown_slot;
  for (const DocPreset& preset : presets_) {
    for (const std::optional<DocTeam>& team : preset.teams) {
      if (!team) continue;
      for (const DocItem& item : team->items) {
        slots = std::max(slots, item.slot + 1);
        const auto [known, added] = shown_slot.emplace(item.product, item.slot);
        if (!added && known->second != item.slot) known->second = -1;
      }
    }
  }
  for (const auto& [product, slot] : shown_slot) {
    if (slot >= 0) game->inventory.catalogue[product] = slot;
  }
  for (int s = 0; s < slots; ++s) {
    SlotObject& slot = game->slot_objects.emplace_back();
    slot.index = s;
    game->inventory.slots.push_back(&slot);
  }
  // A product held without a copy: the player's game let it in, so it is the player's to equip.
  std::vector<int> unlocked;
  for (const DocCopy& copy : copies_) {
    if (copy.no_copy()) continue;
    build_copy(*game, copy);
  }
  for (const DocPreset& preset : presets_) {
    for (const std::optional<DocTeam>& team : preset.teams) {
      if (!team) continue;
      for (const DocItem& item : team->items) {
        if (item.instance != ProductInstanceID{}) continue;
        const DocCopy& copy = copies_[copy_of_id_.at({0, 0})];
        if (copy.no_copy() && std::find(unlocked.begin(), unlocked.end(), item.product) == unlocked.end()) {
          unlocked.push_back(item.product);
        }
      }
    }
  }
  for (const int product : unlocked) game->inventory.unlocked.push_back(product_object(*game, product));

  for (std::size_t p = 0; p < presets_.size(); ++p) {
    const DocPreset& entry = presets_[p];
    PresetObject& preset = game->preset_objects.emplace_back();
    preset.game = game.get();
    preset.name = entry.name;
    for (int t = 0; t < 2; ++t) {
      const std::optional<DocTeam>& team = entry.teams[t];
      if (!team) continue;
      LoadoutObject& loadout = *new_loadout(*game, t);
      loadout.products.assign(static_cast<std::size_t>(slots), 0);
      for (const DocItem& item : team->items) {
        const auto slot = static_cast<std::size_t>(item.slot);
        loadout.products[slot] = item.product;
        if (item.instance == ProductInstanceID{}) continue;
        if (loadout.instances.size() <= slot) loadout.instances.resize(slot + 1);
        loadout.instances[slot] = item.instance;
      }
      std::memcpy(loadout.paint(), team->paint.data(), kPaintBlockSize);
      preset.teams[t] = &loadout;
    }
    game->save.presets.push_back(&preset);
    if (equipped_ == p) game->save.equipped = &preset;
  }
  game->save.preset_limit = static_cast<int>(
      std::min(presets_.size() + std::size_t{kRoomForPresets}, static_cast<std::size_t>(kInt32Max)));
  return game;
}

std::string DocumentReader::assumed(std::size_t owned, std::size_t unlocked, int slots) const {
  return std::string(label_) + ": a presets document of " + std::to_string(presets_.size()) +
         " preset(s), played as a garage that has only what it shows: owned, the " + std::to_string(owned) +
         " copies its items name (attributes whose value it does not show hold 0); unlocked, the " +
         std::to_string(unlocked) + " products it holds without a copy; " +
         (slots == 0 ? std::string("no slots")
                     : "slots 0 to " + std::to_string(slots - 1) + ", none with a default") +
         "; each product in the catalogue at the slot it shows it in (none when in two); room for " +
         std::to_string(kRoomForPresets) + " more presets";
}

}  // namespace

bool is_presets_document(const json& root) {
  if (!root.is_object()) return false;
  const auto presets = root.find("presets");
  if (presets == root.end() || !presets->is_array()) return false;
  return std::any_of(presets->begin(), presets->end(),
                     [](const json& entry) { return entry.is_object() && entry.contains("equipped"); });
}

GarageLoad load_presets_document(const json& root, std::string_view label) {
  DocumentReader reader(label);
  if (!reader.read(root)) return GarageLoad{nullptr, one_line(reader.error()), {}};
  GamePtr game = reader.build();
  const std::string assumed = reader.assumed(game->inventory.owned.size(), game->inventory.unlocked.size(),
                                             static_cast<int>(game->inventory.slots.size()));
  return GarageLoad{std::move(game), std::string(), one_line(assumed)};
}

}  // namespace sim
