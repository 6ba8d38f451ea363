/*
 * Compares answers the game gives by different routes and turns the result into lines of text for
 * a person to read. The reading half walks the saved presets and fills one record of counts: paint
 * records against the color getters, preset addresses across two reads of the list, and item ids
 * against the products in their slots. Each kind of fault keeps a total and the place where it
 * first occurred. The writing half works from that record alone and makes no game calls. Missing
 * presets or a missing inventory lead to "not checked", which is kept apart from both agreement
 * and disagreement.
 */
#include "presets/layout_check.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "bakkesmod/wrappers/arraywrapper.h"
#include "bakkesmod/wrappers/items/ItemsWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSaveWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutSetWrapper.h"
#include "bakkesmod/wrappers/items/LoadoutWrapper.h"
#include "bakkesmod/wrappers/items/OnlineProductWrapper.h"
#include "presets/paint_block.h"
#include "presets/paint_colors.h"

namespace presets {

namespace {

constexpr std::string_view kPrefix = "Liverydock check: ";

// The owned copies' ids with their products, sorted by id, for a binary search per item id.
using OwnedProducts = std::vector<std::pair<ProductInstanceID, std::int32_t>>;

// Orders by the upper word and uses the lower word only to break ties, so (1, 9) comes before (2,
// 0). The sort and the binary search must share this order, or lookups would miss ids that are
// present.
bool id_less(const ProductInstanceID& a, const ProductInstanceID& b) {
  return a.upper_bits != b.upper_bits ? a.upper_bits < b.upper_bits : a.lower_bits < b.lower_bits;
}

OwnedProducts read_owned_products(ItemsWrapper& items) {
  OwnedProducts owned;
  ArrayWrapper<OnlineProductWrapper> copies = items.GetOwnedProducts();
  // A negative count is raised to zero first, since the cast to an unsigned size would turn it
  // into an enormous reservation.
  owned.reserve(static_cast<std::size_t>(std::max(copies.Count(), 0)));
  for (int i = 0; i < copies.Count(); ++i) {
    OnlineProductWrapper copy = copies.Get(i);
    if (!copy.IsNull()) owned.emplace_back(copy.GetInstanceIDV2(), copy.GetProductID());
  }
  std::sort(owned.begin(), owned.end(),
            [](const auto& a, const auto& b) { return id_less(a.first, b.first); });
  return owned;
}

// The product of the owned copy `id`, or nothing when the user owns no copy of that id.
const std::int32_t* owned_product(const OwnedProducts& owned, const ProductInstanceID& id) {
  // lower_bound stops at the first entry not less than `id`, which may be a larger id or the end,
  // so both are ruled out before the product is used. The returned pointer refers into `owned` and
  // lasts only while that vector is unchanged.
  const auto found = std::lower_bound(
      owned.begin(), owned.end(), id,
      [](const auto& entry, const ProductInstanceID& key) { return id_less(entry.first, key); });
  return found != owned.end() && found->first == id ? &found->second : nullptr;
}

void check_paint(LoadoutWrapper& loadout, const CheckPlace& place, PaintFacts& facts) {
  ++facts.loadouts;
  // The import's own guard, asked without writing.
  if (paint_record_agrees(loadout.memory_address, current_paint(loadout, place.team))) return;
  // The old value is compared before the increment takes effect, so only the first disagreement
  // records its place.
  if (facts.disagreeing++ == 0) facts.first = place;
}

// GetOnlineLoadoutV2 is taken to line up with GetLoadout slot by slot. What can be seen of that: an id
// that names a copy the user owns sits in a slot holding that copy's product, and there are no more ids
// than slots. A shorter id list is no disagreement: the game may leave the ids of trailing slots out
// (the plugin reads a missing id as no copy), and an id that names no owned copy (the default item, a
// copy traded away) says nothing either way.
void check_item_ids(LoadoutWrapper& loadout, const CheckPlace& place, const OwnedProducts& owned,
                    ItemIdFacts& facts) {
  ++facts.loadouts;
  // Taken before this loadout changes the counters. One loadout can add several misplaced ids, so
  // the place is decided once, after the loop.
  const bool none_before = facts.misplaced == 0 && facts.longer == 0;
  ArrayWrapper<int> products = loadout.GetLoadout();
  const std::vector<ProductInstanceID> ids = loadout.GetOnlineLoadoutV2();
  const auto slots = static_cast<std::size_t>(std::max(products.Count(), 0));
  // Counts loadouts, not surplus ids: 23 ids against 20 slots add one here, and the loop below
  // then compares slots 0 to 19 only.
  if (ids.size() > slots) ++facts.longer;
  for (std::size_t slot = 0; slot < std::min(slots, ids.size()); ++slot) {
    const std::int32_t* product = owned_product(owned, ids[slot]);
    if (product == nullptr) continue;
    // Only ids of owned copies are counted, which makes this the total that `misplaced` is
    // reported against.
    ++facts.compared;
    if (*product != products.Get(static_cast<int>(slot))) ++facts.misplaced;
  }
  if (none_before && (facts.misplaced > 0 || facts.longer > 0)) facts.first = place;
}

// Keeps one element per list entry, null ones included, so a position in the vector is also the
// preset's index in the game's list.
std::vector<std::uint64_t> preset_addresses(ArrayWrapper<LoadoutSetWrapper>& presets) {
  std::vector<std::uint64_t> addresses;
  addresses.reserve(static_cast<std::size_t>(std::max(presets.Count(), 0)));
  for (int i = 0; i < presets.Count(); ++i) addresses.push_back(presets.Get(i).memory_address);
  return addresses;
}

// The stored index starts at zero and the text counts from one: index 0, name Main and team 1
// give: preset 1 "Main", orange. A team other than 0 or 1 adds no color.
std::string quoted_place(const CheckPlace& place) {
  std::string text = "preset " + std::to_string(place.preset + 1) + " \"" + place.name + "\"";
  if (place.team == 0) text += ", blue";
  if (place.team == 1) text += ", orange";
  return text;
}

std::string of(std::int32_t part, std::int32_t whole) {
  return std::to_string(part) + " of " + std::to_string(whole);
}

enum class Outcome { agrees, disagrees, not_checked };

struct Line {
  Outcome outcome;
  std::string text;
};

constexpr std::string_view kNoPresets = "not checked: the game hasn't loaded your presets";

Line paint_line(const LayoutFacts& facts) {
  const PaintFacts& paint = facts.paint;
  if (!facts.presets_loaded) return {Outcome::not_checked, std::string(kNoPresets)};
  if (paint.loadouts == 0) return {Outcome::not_checked, "not checked: no preset has a loadout"};
  if (paint.disagreeing == 0) {
    return {Outcome::agrees,
            of(paint.loadouts, paint.loadouts) + " loadouts agree with the game's color getters"};
  }
  return {Outcome::disagrees,
          of(paint.disagreeing, paint.loadouts) +
              " loadouts disagree with the game's color getters (first: " + quoted_place(paint.first) + ")"};
}

// The three faults are independent, so all that apply are joined into one line. Having no equipped
// preset is not a fault; it only drops the closing remark from the agreeing text.
Line address_line(const LayoutFacts& facts) {
  const AddressFacts& addresses = facts.addresses;
  if (!facts.presets_loaded) return {Outcome::not_checked, std::string(kNoPresets)};
  if (addresses.presets == 0) return {Outcome::not_checked, "not checked: you have no saved presets"};
  std::vector<std::string> faults;
  if (addresses.changed > 0) {
    faults.push_back(
        of(addresses.changed, addresses.presets) +
        " presets changed address when read again (first: " + quoted_place(addresses.first_changed) + ")");
  }
  if (addresses.shared > 0) {
    faults.push_back(of(addresses.shared, addresses.presets) +
                     " presets share an address (first: " + quoted_place(addresses.first_shared) + ")");
  }
  if (addresses.equipped_set && !addresses.equipped_in_list) {
    faults.emplace_back("the equipped preset's address is none of the list's");
  }
  if (faults.empty()) {
    return {Outcome::agrees, of(addresses.presets, addresses.presets) +
                                 " presets keep an address of their own when read again" +
                                 (addresses.equipped_set ? "; the equipped one is among them" : "")};
  }
  std::string text = faults[0];
  for (std::size_t i = 1; i < faults.size(); ++i) text += "; " + faults[i];
  return {Outcome::disagrees, std::move(text)};
}

Line item_id_line(const LayoutFacts& facts) {
  const ItemIdFacts& ids = facts.item_ids;
  if (!facts.presets_loaded) return {Outcome::not_checked, std::string(kNoPresets)};
  if (!facts.inventory_loaded)
    return {Outcome::not_checked, "not checked: the game hasn't loaded your inventory"};
  // Tested before `compared`, so a loadout with too many ids is reported even when none of its ids
  // names an owned copy.
  if (ids.misplaced == 0 && ids.longer == 0) {
    if (ids.compared == 0) return {Outcome::not_checked, "not checked: no loadout names a copy you own"};
    return {Outcome::agrees,
            of(ids.compared, ids.compared) + " ids of copies you own sit in their item's slot"};
  }
  // The two counts have different totals. With 2 of 40 compared ids misplaced and 1 of 12 loadouts
  // too long, the text reads "2 of 40 ids ..." followed by "1 of 12 loadouts ...".
  std::string text;
  if (ids.misplaced > 0)
    text = of(ids.misplaced, ids.compared) + " ids of copies you own sit in another item's slot";
  if (ids.longer > 0) {
    if (!text.empty()) text += "; ";
    text += of(ids.longer, ids.loadouts) + " loadouts have more ids than slots";
  }
  return {Outcome::disagrees, text + " (first: " + quoted_place(ids.first) + ")"};
}

}  // namespace

// Works on plain numbers, with zero standing for a null entry or no equipped preset. For first
// {16, 32, 16}, second {16, 48, 16} and equipped 32 it finds 3 presets, 1 changed (index 1), 2
// shared (first at index 0) and the equipped one in the list. It sets only the indexes of the
// faulty places; the caller adds the names.
AddressFacts compare_preset_addresses(const std::vector<std::uint64_t>& first,
                                      const std::vector<std::uint64_t>& second, std::uint64_t equipped) {
  AddressFacts facts;
  facts.equipped_set = equipped != 0;
  // Each non-null entry's address with its place, sorted by address, so equal addresses stand together.
  std::vector<std::pair<std::uint64_t, std::size_t>> sorted;
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (first[i] == 0) continue;
    ++facts.presets;
    sorted.emplace_back(first[i], i);
    // An entry missing from a shorter second list counts as changed.
    const bool same = i < second.size() && second[i] == first[i];
    if (!same && facts.changed++ == 0) facts.first_changed.preset = static_cast<std::int32_t>(i);
    facts.equipped_in_list = facts.equipped_in_list || first[i] == equipped;
  }
  std::sort(sorted.begin(), sorted.end());
  // Starts above every valid index. Groups are met in address order, not list order, so the
  // minimum is needed to find the earliest sharing preset.
  std::size_t first_shared = first.size();
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const bool before = i > 0 && sorted[i - 1].first == sorted[i].first;
    const bool after = i + 1 < sorted.size() && sorted[i + 1].first == sorted[i].first;
    if (!before && !after) continue;
    // Counts every member of a group: three presets at one address add three.
    ++facts.shared;
    first_shared = std::min(first_shared, sorted[i].second);
  }
  if (facts.shared > 0) facts.first_shared.preset = static_cast<std::int32_t>(first_shared);
  return facts;
}

LayoutFacts read_layout_facts(GameWrapper* game) {
  LayoutFacts facts;
  ItemsWrapper items = game->GetItemsWrapper();
  const LoadoutSaveWrapper save = game->GetUserLoadoutSave();
  facts.presets_loaded = !save.IsNull();
  facts.inventory_loaded = !items.IsNull();
  // The line builders test `presets_loaded` before any count, so the remaining facts can stay at
  // their defaults.
  if (!facts.presets_loaded) return facts;

  const OwnedProducts owned = facts.inventory_loaded ? read_owned_products(items) : OwnedProducts{};
  ArrayWrapper<LoadoutSetWrapper> presets = save.GetPresets();
  // A second call on purpose, so that two answers from the game are compared and not one list with
  // itself.
  ArrayWrapper<LoadoutSetWrapper> presets_again = save.GetPresets();
  facts.addresses = compare_preset_addresses(preset_addresses(presets), preset_addresses(presets_again),
                                             save.GetEquippedLoadout().memory_address);

  for (int i = 0; i < presets.Count(); ++i) {
    const LoadoutSetWrapper preset = presets.Get(i);
    if (preset.IsNull()) continue;
    const std::string name = preset.GetName();
    // The index means something only once a change has been counted, so the count is tested as
    // well.
    if (facts.addresses.changed > 0 && facts.addresses.first_changed.preset == i) {
      facts.addresses.first_changed.name = name;
    }
    if (facts.addresses.shared > 0 && facts.addresses.first_shared.preset == i) {
      facts.addresses.first_shared.name = name;
    }
    // Held in a local because `teams` points into it for the whole inner loop.
    LoadoutSetData data = preset.GetLoadoutData();
    LoadoutWrapper* const teams[2] = {&data.blue, &data.orange};
    for (std::int32_t team = 0; team < 2; ++team) {
      LoadoutWrapper& loadout = *teams[team];
      if (loadout.IsNull()) continue;
      const CheckPlace place{i, team, name};
      check_paint(loadout, place, facts.paint);
      if (facts.inventory_loaded) check_item_ids(loadout, place, owned, facts.item_ids);
    }
  }
  return facts;
}

// Returns one line per check in a fixed order, then a single verdict. A disagreement outranks a
// check that could not be made, and the passing verdict needs all three to agree.
std::vector<std::string> layout_check_lines(const LayoutFacts& facts) {
  struct Named {
    std::string_view name;
    Line line;
    std::string_view consequence;  // what will not work when the line disagrees
  };
  const Named checks[] = {
      {"paint block", paint_line(facts),
       "imports will not set colors, and paint_raw in the presets the site reads is not the game's paint"},
      {"preset addresses", address_line(facts), "the site may show the wrong preset as equipped"},
      {"item ids", item_id_line(facts), "the site may show items with the wrong paint or edition"},
  };
  std::vector<std::string> lines;
  std::string consequences;
  bool any_not_checked = false;
  for (const Named& check : checks) {
    lines.push_back(std::string(kPrefix) + std::string(check.name) + ": " + check.line.text);
    if (check.line.outcome == Outcome::not_checked) any_not_checked = true;
    if (check.line.outcome != Outcome::disagrees) continue;
    if (!consequences.empty()) consequences += "; ";
    consequences += check.consequence;
  }
  if (!consequences.empty()) {
    lines.push_back(
        std::string(kPrefix) +
        "FAILED: the game is no longer laid out as this version of Liverydock expects: " + consequences +
        ". Please report it with these lines (Liverydock's README: \"What to put in a bug report\").");
  } else if (any_not_checked) {
    lines.push_back(std::string(kPrefix) +
                    "nothing disagrees, but not everything could be checked (see above).");
  } else {
    lines.push_back(std::string(kPrefix) +
                    "passed: the game is laid out as this version of Liverydock expects.");
  }
  return lines;
}

}  // namespace presets
