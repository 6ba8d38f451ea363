// Reads a garage file into a new simulated game. Every key is checked; a garage that does not follow
// the format is refused as a whole with a message naming the key path, and no game is made.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "game.h"
#include "json_reading.h"
#include "pluginsdk/sim/garage.h"
#include "presets_document_load.h"

namespace sim {
namespace {

using nlohmann::json;

// Turns garage JSON into a game's objects. load_garage_file checks the file's kind and size and
// reads it, load_garage_text parses the text and passes a presets document to its own loader, and
// Loader fills a new Game section by section. A reader that meets a wrong value records a message
// through fail and returns false, which stops the load at the first refusal. The objects live in
// the game's own containers while its lists hold pointers to them, and the caller gets the game
// only when every section has loaded.
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
// Real loadouts have about 20 slots; a preset's products array is as long as the highest index + 1.
constexpr std::int64_t kMaxSlotIndex = 1000;
// A garage file is read whole into memory; real ones are a few megabytes.
constexpr std::uintmax_t kMaxGarageFileBytes = std::uintmax_t{256} * 1024 * 1024;

// Serves a single load. It fills game_ as it goes and undoes nothing on a refusal, so the caller
// must discard the game when load returns false. The label is kept as a view, so its text must
// outlive the loader.
class Loader {
 public:
  Loader(std::string_view label, Game& game) : label_(label), game_(game) {}

  bool load(const json& root) {
    if (!root.is_object()) return fail("", "expected a JSON object");
    if (!only_keys(root, "",
                   {"inventory_loaded", "presets_loaded", "paint_block_moved", "products", "slots",
                    "unlocked", "owned", "presets", "equipped", "preset_limit"})) {
      return false;
    }
    // These pass through plain locals because read_bool writes to a bool& and the game's switches
    // are atomics. With the keys missing, both stay available.
    bool inventory_loaded = true;
    bool presets_loaded = true;
    if (!read_bool(root, "", "inventory_loaded", inventory_loaded)) return false;
    if (!read_bool(root, "", "presets_loaded", presets_loaded)) return false;
    // Read before the presets: their loadouts are laid out as the game's layout says.
    if (!read_bool(root, "", "paint_block_moved", game_.paint_block_moved)) return false;
    game_.inventory_available = inventory_loaded;
    game_.presets_available = presets_loaded;
    // The order matters at the end: load_equipped looks its index up in the list that load_presets
    // fills. Of two mistakes in different sections, only the one in the earlier section is
    // reported.
    return load_catalogue(root) && load_slots(root) && load_unlocked(root) && load_owned(root) &&
           load_presets(root) && load_equipped(root) && load_preset_limit(root);
  }

  const std::string& error() const { return error_; }

 private:
  // The result is false so that a reader can end with `return fail(...)` or write `check ||
  // fail(...)`.
  bool fail(const std::string& path, std::string_view what) {
    error_ = refusal(label_, path, what);
    return false;
  }

  // Many keys are optional, so without this check a misspelt one would pass for a missing one and
  // quietly leave the default.
  bool only_keys(const json& object, const std::string& path, std::initializer_list<std::string_view> keys) {
    if (const std::optional<std::string> unknown = first_unknown_key(object, keys)) {
      return fail(key_path(path, *unknown), "unknown key");
    }
    return true;
  }

  // A missing key keeps `out` as it is.
  bool read_bool(const json& object, const std::string& path, std::string_view key, bool& out) {
    const auto found = object.find(key);
    if (found == object.end()) return true;
    if (!found->is_boolean()) return fail(key_path(path, key), "expected true or false");
    out = found->get<bool>();
    return true;
  }

  // The bounds are 64-bit but `out` is an int, so callers must pass a range that fits an int.
  // `what` spells the range out for the user and has to change along with the bounds.
  bool read_integer(const json& value, const std::string& path, std::int64_t low, std::int64_t high,
                    std::string_view what, int& out) {
    return json_integer_in(value, low, high, out) || fail(path, what);
  }

  bool read_int32(const json& value, const std::string& path, int& out) {
    return read_integer(value, path, kInt32Min, kInt32Max, "expected a 32-bit integer", out);
  }

  // A missing key keeps `out` as it is.
  bool read_int32_key(const json& object, const std::string& path, std::string_view key, int& out) {
    const auto found = object.find(key);
    return found == object.end() || read_int32(*found, key_path(path, key), out);
  }

  bool read_instance(const json& value, const std::string& path, ProductInstanceID& out) {
    // The type test comes first because get_ref throws on a value that is not a string.
    if (value.is_string() && parse_instance_text(value.get_ref<const std::string&>(), out)) return true;
    return fail(path, "expected \"hex:hex\"");
  }

  // The array under `key` (missing: an empty array).
  bool array_at(const json& object, const std::string& path, std::string_view key, const json*& out) {
    // Static because `out` still points at it after the return; callers then simply loop over no
    // elements.
    static const json empty = json::array();
    const auto found = object.find(key);
    out = found == object.end() ? &empty : &*found;
    // Only a missing key counts as empty. An explicit null is not an array and is refused.
    return out->is_array() || fail(key_path(path, key), "expected an array");
  }

  bool object_or_null(const json& value, const std::string& path) {
    return value.is_object() || value.is_null() || fail(path, "expected an object or null");
  }

  bool load_catalogue(const json& root) {
    const auto found = root.find("products");
    if (found == root.end()) return true;
    if (!found->is_object()) return fail("products", "expected an object of product id to slot");
    for (const auto& item : found->items()) {
      const std::string path = key_path("products", item.key());
      const std::string& key = item.key();
      int product = 0;
      const auto parsed = std::from_chars(key.data(), key.data() + key.size(), product);
      // from_chars stops at the first character it cannot use, so the pointer test is what refuses
      // "12a", where 12 was read and a letter is left. A number too large for an int, such as
      // 2147483648, is refused through ec.
      if (key.empty() || parsed.ec != std::errc() || parsed.ptr != key.data() + key.size()) {
        return fail(path, "expected a product id (a 32-bit integer) as key");
      }
      int slot = 0;
      if (!read_int32(item.value(), path, slot)) return false;
      // Different key texts can name one product: "07" and "7" both give 7. Items come in key
      // order, so the slot given under "7" is the one that stays.
      game_.inventory.catalogue[product] = slot;
    }
    return true;
  }

  bool load_slots(const json& root) {
    const json* slots = nullptr;
    if (!array_at(root, "", "slots", slots)) return false;
    for (std::size_t i = 0; i < slots->size(); ++i) {
      const json& entry = (*slots)[i];
      const std::string path = index_path("slots", i);
      if (!object_or_null(entry, path)) return false;
      if (entry.is_null()) {
        // A null entry keeps its position in the list instead of being skipped.
        game_.inventory.slots.push_back(nullptr);
        continue;
      }
      if (!only_keys(entry, path, {"index", "default"})) return false;
      SlotObject& slot = game_.slot_objects.emplace_back();
      const auto index = entry.find("index");
      if (index == entry.end()) return fail(key_path(path, "index"), "missing");
      // Only the upper end is narrower than 32 bits: -1 and 1000 load, 1001 is refused.
      if (!read_integer(*index, key_path(path, "index"), kInt32Min, kMaxSlotIndex,
                        "expected a slot index no greater than 1000", slot.index)) {
        return false;
      }
      const auto fallback = entry.find("default");
      // A null default means the same as no key, and default_product stays null.
      if (fallback != entry.end() && !fallback->is_null()) {
        int product = 0;
        if (!read_int32(*fallback, key_path(path, "default"), product)) return false;
        // There is one object per id, so a slot's default and an unlocked entry with the same id
        // point to the same ProductObject.
        slot.default_product = product_object(game_, product);
      }
      game_.inventory.slots.push_back(&slot);
    }
    return true;
  }

  bool load_unlocked(const json& root) {
    const json* unlocked = nullptr;
    if (!array_at(root, "", "unlocked", unlocked)) return false;
    for (std::size_t i = 0; i < unlocked->size(); ++i) {
      const json& entry = (*unlocked)[i];
      if (entry.is_null()) {
        game_.inventory.unlocked.push_back(nullptr);
        continue;
      }
      int product = 0;
      if (!read_int32(entry, index_path("unlocked", i), product)) return false;
      // An id listed twice adds the same pointer twice; nothing is merged here.
      game_.inventory.unlocked.push_back(product_object(game_, product));
    }
    return true;
  }

  bool load_attributes(const json& owned, const std::string& owned_path, OwnedObject& copy) {
    const json* attributes = nullptr;
    if (!array_at(owned, owned_path, "attributes", attributes)) return false;
    for (std::size_t i = 0; i < attributes->size(); ++i) {
      const json& entry = (*attributes)[i];
      const std::string path = index_path(key_path(owned_path, "attributes"), i);
      if (!object_or_null(entry, path)) return false;
      if (entry.is_null()) {
        copy.attributes.push_back(nullptr);
        continue;
      }
      if (!only_keys(entry, path, {"type", "value"})) return false;
      // The object is made before its keys are checked. A refusal leaves it in the deque unlisted,
      // which does no harm as the whole game is then dropped.
      AttributeObject& attribute = game_.attribute_objects.emplace_back();
      const auto type = entry.find("type");
      if (type == entry.end()) return fail(key_path(path, "type"), "missing");
      if (!type->is_string()) return fail(key_path(path, "type"), "expected a string");
      // insert gives the element's position whether the name is new or was there before, so
      // attributes with equal type names share one string.
      attribute.type = &*game_.attribute_types.insert(type->get<std::string>()).first;
      // Without the key the value stays 0, whereas a missing type is refused.
      if (!read_int32_key(entry, path, "value", attribute.value)) return false;
      copy.attributes.push_back(&attribute);
    }
    return true;
  }

  bool load_owned(const json& root) {
    const json* owned = nullptr;
    if (!array_at(root, "", "owned", owned)) return false;
    for (std::size_t i = 0; i < owned->size(); ++i) {
      const json& entry = (*owned)[i];
      const std::string path = index_path("owned", i);
      if (!object_or_null(entry, path)) return false;
      if (entry.is_null()) {
        game_.inventory.owned.push_back(nullptr);
        continue;
      }
      if (!only_keys(entry, path, {"product", "instance", "attributes"})) return false;
      OwnedObject& copy = game_.owned_objects.emplace_back();
      const auto product = entry.find("product");
      if (product == entry.end()) return fail(key_path(path, "product"), "missing");
      // The copy holds only the product's number. No ProductObject is made for it here, unlike for
      // slots and unlocked entries.
      if (!read_int32(*product, key_path(path, "product"), copy.product)) return false;
      const auto instance = entry.find("instance");
      if (instance == entry.end()) return fail(key_path(path, "instance"), "missing");
      if (!read_instance(*instance, key_path(path, "instance"), copy.instance)) return false;
      if (!load_attributes(entry, path, copy)) return false;
      // Listed only once its product, instance and attributes have been read. The pointer stays
      // good while later copies are added, since a deque does not move its elements when it grows
      // at the end.
      game_.inventory.owned.push_back(&copy);
    }
    return true;
  }

  bool load_paint(const json& value, const std::string& path, LoadoutObject& loadout) {
    // Two digits per byte, so 2 * 48 = 96 characters, with no room for separators.
    const bool ok = value.is_string() && value.get_ref<const std::string&>().size() == 2 * kPaintBlockSize;
    if (!ok) return fail(path, "expected 96 hexadecimal digits");
    const std::string& text = value.get_ref<const std::string&>();
    for (std::size_t i = 0; i < kPaintBlockSize; ++i) {
      const int high = hex_digit(text[2 * i]);
      const int low = hex_digit(text[2 * i + 1]);
      if (high < 0 || low < 0) return fail(path, "expected 96 hexadecimal digits");
      // The high half comes first: "1F" gives 1 * 16 + 15 = 31. The text replaces the whole block,
      // including the team numbers that new_loadout wrote, and its own team bytes are taken as
      // given.
      loadout.paint()[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
  }

  bool load_team(const json& entry, const std::string& path, int team, LoadoutObject*& out) {
    if (!object_or_null(entry, path)) return false;
    // `out` is left alone, so the preset's pointer for this team stays null.
    if (entry.is_null()) return true;  // a team without a loadout object
    if (!only_keys(
            entry, path,
            {"products", "instances", "primary", "accent", "primary_finish", "accent_finish", "paint"})) {
      return false;
    }
    // Places the block by game_.paint_block_moved, which load has read by now, and gives it zero
    // colors that the end of this function replaces.
    LoadoutObject& loadout = *new_loadout(game_, team);
    const json* products = nullptr;
    if (!array_at(entry, path, "products", products)) return false;
    for (std::size_t i = 0; i < products->size(); ++i) {
      int product = 0;
      if (!read_int32((*products)[i], index_path(key_path(path, "products"), i), product)) return false;
      // The position in the array is the slot index, so an empty slot before a used one must still
      // be written, as 0 or less.
      loadout.products.push_back(product);
    }
    const json* instances = nullptr;
    if (!array_at(entry, path, "instances", instances)) return false;
    for (std::size_t i = 0; i < instances->size(); ++i) {
      ProductInstanceID instance{};
      if (!read_instance((*instances)[i], index_path(key_path(path, "instances"), i), instance)) return false;
      loadout.instances.push_back(instance);
    }
    int colors[2] = {0, 0};
    int finishes[2] = {0, 0};
    // Set by the presence of a key, not by its value: "primary": 0 beside "paint" is refused too,
    // although 0 is the default.
    bool numbers_given = false;
    const char* color_keys[2] = {"primary", "accent"};
    const char* finish_keys[2] = {"primary_finish", "accent_finish"};
    for (int i = 0; i < 2; ++i) {
      const auto color = entry.find(color_keys[i]);
      if (color != entry.end()) {
        numbers_given = true;
        // A color id is stored in one byte of the block. Without this range, 256 would be cut to 0
        // by the cast in write_team_colors.
        if (!read_integer(*color, key_path(path, color_keys[i]), 0, 255, "expected a colour id from 0 to 255",
                          colors[i])) {
          return false;
        }
      }
      const auto finish = entry.find(finish_keys[i]);
      if (finish != entry.end()) {
        numbers_given = true;
        if (!read_int32(*finish, key_path(path, finish_keys[i]), finishes[i])) return false;
      }
    }
    const auto paint = entry.find("paint");
    if (paint != entry.end()) {
      if (numbers_given) {
        return fail(key_path(path, "paint"),
                    "cannot stand beside primary, accent, primary_finish or accent_finish");
      }
      if (!load_paint(*paint, key_path(path, "paint"), loadout)) return false;
    } else {
      // Also runs when no number was given, and then writes the same zeros that new_loadout did.
      // Here the team bytes come from the loadout's team, not from the file.
      write_team_colors(loadout, colors[0], colors[1], finishes[0], finishes[1]);
    }
    // Set last, so a preset never points to a loadout whose reading was refused.
    out = &loadout;
    return true;
  }

  bool load_presets(const json& root) {
    const json* presets = nullptr;
    if (!array_at(root, "", "presets", presets)) return false;
    for (std::size_t i = 0; i < presets->size(); ++i) {
      const json& entry = (*presets)[i];
      const std::string path = index_path("presets", i);
      if (!object_or_null(entry, path)) return false;
      if (entry.is_null()) {
        // The null keeps its place because "equipped" counts it: in [null, A], preset A has index
        // 1.
        game_.save.presets.push_back(nullptr);
        continue;
      }
      if (!only_keys(entry, path, {"name", "teams"})) return false;
      PresetObject& preset = game_.preset_objects.emplace_back();
      // Each loaded preset carries its owner's address, just as the save list got it in Game's
      // constructor.
      preset.game = &game_;
      const auto name = entry.find("name");
      if (name != entry.end()) {
        if (!name->is_string()) return fail(key_path(path, "name"), "expected a string");
        preset.name = name->get<std::string>();
      }
      const auto teams = entry.find("teams");
      const std::string teams_path = key_path(path, "teams");
      // Both places are required since the position is the team number; a preset with only team 1
      // is written as null followed by that team.
      if (teams == entry.end() || !teams->is_array() || teams->size() != 2) {
        return fail(teams_path, "expected an array of two teams (team 0, then team 1; null for none)");
      }
      for (int team : {0, 1}) {
        if (!load_team((*teams)[static_cast<std::size_t>(team)],
                       index_path(teams_path, static_cast<std::size_t>(team)), team, preset.teams[team])) {
          return false;
        }
      }
      game_.save.presets.push_back(&preset);
    }
    return true;
  }

  bool load_equipped(const json& root) {
    const auto found = root.find("equipped");
    // A missing or null key leaves save.equipped null, so no preset is equipped.
    if (found == root.end() || found->is_null()) return true;
    int index = 0;
    if (!read_int32(*found, "equipped", index)) return false;
    const auto& presets = game_.save.presets;
    // The null test comes last because it needs an index inside the list. Pointing at a null
    // preset is refused in the same words as pointing past the end.
    if (index < 0 || static_cast<std::size_t>(index) >= presets.size() ||
        presets[static_cast<std::size_t>(index)] == nullptr) {
      return fail("equipped", "no preset " + std::to_string(index));
    }
    game_.save.equipped = presets[static_cast<std::size_t>(index)];
    return true;
  }

  bool load_preset_limit(const json& root) {
    const auto found = root.find("preset_limit");
    if (found == root.end()) return true;
    // A missing key leaves the limit at 50, and 0 is accepted. The limit is not compared with the
    // presets already loaded, so a garage may list more of them than it allows.
    return read_integer(*found, "preset_limit", 0, kInt32Max, "expected a whole number from 0 to 2147483647",
                        game_.save.preset_limit);
  }

  std::string_view label_;
  Game& game_;
  std::string error_;
};

// "FILE: cannot read the file: REASON", REASON being the system's words for `error` (errno).
std::string unreadable_file(const std::filesystem::path& file, int error) {
  // With an error of 0 the reason is left out, as a stream can fail without setting errno.
  return file.string() + ": cannot read the file" +
         (error != 0 ? ": " + std::generic_category().message(error) : std::string());
}

}  // namespace

GarageLoad load_garage_text(std::string_view json_text, std::string_view label) {
  json root;
  try {
    // Only syntax errors are handled here. Text that parses but has the wrong shape is refused
    // later, with a key path.
    root = json::parse(json_text.begin(), json_text.end());
  } catch (const json::parse_error& failure) {
    return GarageLoad{nullptr, one_line(json_syntax_error(label, json_text, failure)), {}};
  }
  // No garage preset holds "equipped" (the format refuses it), so this takes no garage file for a document.
  if (is_presets_document(root)) return load_presets_document(root, label);
  // From here the GamePtr owns the game, so the refusal below also deletes whatever was filled in.
  GamePtr game(new Game);
  Loader loader(label, *game);
  if (!loader.load(root)) return GarageLoad{nullptr, one_line(loader.error()), {}};
  // Only the pointer moves. The game stays at its address, which save.game and the presets' game
  // pointers depend on.
  return GarageLoad{std::move(game), std::string(), std::string()};
}

GarageLoad load_garage_file(const std::filesystem::path& file) {
  std::error_code ignored;
  // Only a regular file of a bounded size: a device such as /dev/zero or a pipe would be read without end.
  const std::filesystem::file_status status = std::filesystem::status(file, ignored);
  if (std::filesystem::is_directory(status)) {
    return GarageLoad{
        nullptr, one_line(unreadable_file(file, static_cast<int>(std::errc::is_a_directory))), {}};
  }
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return GarageLoad{nullptr, one_line(file.string() + ": not a regular file"), {}};
  }
  // On failure file_size returns the largest uintmax_t, which would look like an oversized file,
  // hence the test of `ignored` after it. A file of exactly 256 MiB, 268435456 bytes, still
  // passes.
  if (std::filesystem::is_regular_file(status) &&
      std::filesystem::file_size(file, ignored) > kMaxGarageFileBytes && !ignored) {
    return GarageLoad{nullptr, one_line(file.string() + ": larger than 256 MiB"), {}};
  }
  // Cleared so that a message below cannot report the leftover of some earlier call.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open() || !in) return GarageLoad{nullptr, one_line(unreadable_file(file, errno)), {}};
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return GarageLoad{nullptr, one_line(unreadable_file(file, errno)), {}};
  return load_garage_text(text, file.string());
}

}  // namespace sim
