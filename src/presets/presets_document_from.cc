// The writing half of the presets document: the index of owned copies by instance id and the JSON
// text, from a PresetsSnapshot alone. Runs off the game thread. The text is sized in a first pass over
// the snapshot, so it is allocated once and never copied while it grows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "presets/flat_hash_index.h"
#include "presets/instance_id_hash.h"
#include "presets/json_text.h"
#include "presets/paint_block.h"
#include "presets/presets_snapshot.h"

namespace presets {

namespace {

// The fragments of the document, in the order they are written.
constexpr std::string_view kDocumentOpen = "{\"presets\":[";
constexpr std::string_view kDocumentClose = "]}";
constexpr std::string_view kNameOpen = "{\"name\":\"";
constexpr std::string_view kEquippedTrue = "\",\"equipped\":true,\"teams\":[";
constexpr std::string_view kEquippedFalse = "\",\"equipped\":false,\"teams\":[";
constexpr std::string_view kPresetClose = "]}";
constexpr std::string_view kNullTeam = "null";
constexpr std::string_view kItemsOpen = "{\"items\":[";
constexpr std::string_view kSlot = "{\"slot\":";
constexpr std::string_view kProduct = ",\"product\":";
constexpr std::string_view kPaint = ",\"paint\":";
constexpr std::string_view kTeam = ",\"team\":";
constexpr std::string_view kEdition = ",\"edition\":";
constexpr std::string_view kInstance = ",\"instance\":\"";
constexpr std::string_view kTypes = "\",\"types\":[";
constexpr std::string_view kItemClose = "]}";
constexpr std::string_view kPrimary = "],\"primary\":";
constexpr std::string_view kAccent = ",\"accent\":";
constexpr std::string_view kPrimaryFinish = ",\"primary_finish\":";
constexpr std::string_view kAccentFinish = ",\"accent_finish\":";
constexpr std::string_view kPaintRaw = ",\"paint_raw\":\"";
constexpr std::string_view kTeamClose = "\"}";

constexpr std::size_t kItemFixedSize = kSlot.size() + kProduct.size() + kPaint.size() + kTeam.size() +
                                       kEdition.size() + kInstance.size() + 1 + kTypes.size() +
                                       kItemClose.size();
constexpr std::size_t kTeamFixedSize = kItemsOpen.size() + kPrimary.size() + kAccent.size() +
                                       kPrimaryFinish.size() + kAccentFinish.size() + kPaintRaw.size() +
                                       2 * kPaintBlockSize + kTeamClose.size();
// Every byte of a name becomes at most six characters (a control byte's \u00xx).
constexpr std::size_t kEscapedByteMost = 6;
// The widest 32-bit decimal, "-2147483648", and the widest 64-bit hex word.
constexpr std::size_t kDecimalMost = 11;
constexpr std::size_t kHexMost = 16;

constexpr std::uint32_t kNoCopy = UINT32_MAX;

std::size_t decimal_size(std::int32_t value) {
  std::size_t size = value < 0 ? 2 : 1;
  auto magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  while (magnitude >= 10) {
    magnitude /= 10;
    ++size;
  }
  return size;
}

std::size_t hex_size(std::uint64_t value) {
  std::size_t size = 1;
  while (value >= 16) {
    value >>= 4;
    ++size;
  }
  return size;
}

// An instance id and the owned copy that the document describes under it.
struct CopyOfId {
  ProductInstanceID id{};
  std::uint32_t copy;
};
struct IdOf {
  const ProductInstanceID& operator()(const CopyOfId& entry) const { return entry.id; }
};

// What the writer knows about the owned copies: each distinct instance id with its last copy, each
// type name's listing (escaped, in double quotes), and each copy's types text length.
class CopyTable {
 public:
  explicit CopyTable(const PresetsSnapshot& snapshot) : snapshot_(snapshot) {
    by_id_.reserve(snapshot.owned.size());
    for (std::size_t c = 0; c < snapshot.owned.size(); ++c) {
      const auto copy = static_cast<std::uint32_t>(c);
      const auto [position, added] = by_id_.insert(CopyOfId{snapshot.owned[c].id, copy});
      // A later copy of an id replaces the earlier one.
      if (!added) by_id_[position].copy = copy;
    }
    listings_.reserve(snapshot.type_names.size());
    for (const std::string& name : snapshot.type_names) {
      std::string listing = "\"";
      append_json_escaped(listing, name);
      listing += '"';
      listings_.push_back(std::move(listing));
    }
  }

  // The copy named by `id`, or kNoCopy.
  std::uint32_t find(const ProductInstanceID& id) const {
    const std::size_t position = by_id_.find(id);
    return position == by_id_.npos ? kNoCopy : by_id_[position].copy;
  }

  const SnapshotCopy& operator[](std::uint32_t copy) const { return snapshot_.owned[copy]; }

  std::size_t types_size(std::uint32_t copy) const {
    const SnapshotCopy& entry = snapshot_.owned[copy];
    if (entry.type_count == 0) return 0;
    std::size_t size = entry.type_count - 1;
    for (std::uint32_t k = 0; k < entry.type_count; ++k)
      size += listings_[snapshot_.type_numbers[entry.first_type + k]].size();
    return size;
  }

  void append_types(std::string& out, std::uint32_t copy) const {
    const SnapshotCopy& entry = snapshot_.owned[copy];
    for (std::uint32_t k = 0; k < entry.type_count; ++k) {
      if (k > 0) out += ',';
      out += listings_[snapshot_.type_numbers[entry.first_type + k]];
    }
  }

 private:
  const PresetsSnapshot& snapshot_;
  FlatHashIndex<CopyOfId, IdOf, InstanceIdHash> by_id_;
  std::vector<std::string> listings_;
};

// One item's text up to its types, built on the stack so each item is one append to the document. The
// widest head (comma, five numbers at 11 characters, two 16-digit words, the fixed text) fits.
class ItemHead {
 public:
  void put(std::string_view fragment) {
    for (const char c : fragment) *end_++ = c;
  }
  void put_decimal(std::int32_t value) {
    if (value >= 0 && value < 10) {
      *end_++ = static_cast<char>('0' + value);
      return;
    }
    char text[kDecimalMost];
    std::size_t size = 0;
    auto magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    do {
      text[size++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *end_++ = '-';
    while (size > 0) *end_++ = text[--size];
  }
  void put_hex(std::uint64_t value) { end_ = write_hex(end_, value); }
  std::string_view text() const { return {buffer_, static_cast<std::size_t>(end_ - buffer_)}; }

 private:
  char buffer_[1 + kItemFixedSize + 5 * kDecimalMost + 2 * kHexMost];
  char* end_ = buffer_;
};

// The document's exact length, except that names are counted at their widest escape; and, for each
// item, the copy that describes it (kNoCopy when none), so the writing pass looks up nothing.
std::size_t document_size(const PresetsSnapshot& snapshot, const CopyTable& copies,
                          std::vector<std::uint32_t>& copy_of_item) {
  copy_of_item.resize(snapshot.items.size());
  std::size_t size = kDocumentOpen.size() + kDocumentClose.size();
  for (std::size_t i = 0; i < snapshot.items.size(); ++i) {
    const SnapshotItem& item = snapshot.items[i];
    const std::uint32_t copy = copies.find(item.instance);
    copy_of_item[i] = copy;
    size += 1 + kItemFixedSize + decimal_size(item.slot) + decimal_size(item.product) +
            hex_size(item.instance.upper_bits) + hex_size(item.instance.lower_bits);
    if (copy == kNoCopy) {
      size += 3;  // three zeros
    } else {
      const SnapshotCopy& entry = copies[copy];
      size += decimal_size(entry.paint) + decimal_size(entry.team_edition) + decimal_size(entry.edition) +
              copies.types_size(copy);
    }
  }
  for (const SnapshotTeam& team : snapshot.teams) {
    size += kTeamFixedSize + decimal_size(team.primary) + decimal_size(team.accent) +
            decimal_size(team.primary_finish) + decimal_size(team.accent_finish);
  }
  for (const SnapshotPreset& preset : snapshot.presets) {
    size += 1 + kNameOpen.size() + kEquippedFalse.size() + kPresetClose.size() + 1 +
            kEscapedByteMost * preset.name_size;
    for (const std::int32_t team : preset.teams) {
      if (team < 0) size += kNullTeam.size();
    }
  }
  return size;
}

void append_item(std::string& out, const CopyTable& copies, const SnapshotItem& item, std::uint32_t copy,
                 bool first) {
  const SnapshotCopy* const entry = copy == kNoCopy ? nullptr : &copies[copy];
  ItemHead head;
  if (!first) head.put(",");
  head.put(kSlot);
  head.put_decimal(item.slot);
  head.put(kProduct);
  head.put_decimal(item.product);
  head.put(kPaint);
  head.put_decimal(entry != nullptr ? entry->paint : 0);
  head.put(kTeam);
  head.put_decimal(entry != nullptr ? entry->team_edition : 0);
  head.put(kEdition);
  head.put_decimal(entry != nullptr ? entry->edition : 0);
  head.put(kInstance);
  head.put_hex(item.instance.upper_bits);
  head.put(":");
  head.put_hex(item.instance.lower_bits);
  head.put(kTypes);
  out += head.text();
  if (entry != nullptr) copies.append_types(out, copy);
  out += kItemClose;
}

void append_team(std::string& out, const PresetsSnapshot& snapshot, const CopyTable& copies,
                 const std::vector<std::uint32_t>& copy_of_item, const SnapshotTeam& team) {
  out += kItemsOpen;
  for (std::uint32_t k = 0; k < team.item_count; ++k) {
    const std::uint32_t i = team.first_item + k;
    append_item(out, copies, snapshot.items[i], copy_of_item[i], k == 0);
  }
  out += kPrimary;
  append_decimal(out, team.primary);
  out += kAccent;
  append_decimal(out, team.accent);
  out += kPrimaryFinish;
  append_decimal(out, team.primary_finish);
  out += kAccentFinish;
  append_decimal(out, team.accent_finish);
  out += kPaintRaw;
  append_paint_block_hex(out, team.paint_block);
  out += kTeamClose;
}

}  // namespace

http::Response presets_document_from(const PresetsSnapshot& snapshot) {
  const CopyTable copies(snapshot);
  std::vector<std::uint32_t> copy_of_item;
  http::Response response{200, {}};
  std::string& text = response.body;
  text.reserve(document_size(snapshot, copies, copy_of_item));
  text += kDocumentOpen;
  for (std::size_t p = 0; p < snapshot.presets.size(); ++p) {
    const SnapshotPreset& preset = snapshot.presets[p];
    if (p > 0) text += ',';
    text += kNameOpen;
    append_json_escaped(text, std::string_view(snapshot.names).substr(preset.name_offset, preset.name_size));
    text += preset.equipped ? kEquippedTrue : kEquippedFalse;
    for (std::size_t t = 0; t < preset.teams.size(); ++t) {
      if (t > 0) text += ',';
      if (preset.teams[t] < 0) {
        text += kNullTeam;
      } else {
        append_team(text, snapshot, copies, copy_of_item,
                    snapshot.teams[static_cast<std::size_t>(preset.teams[t])]);
      }
    }
    text += kPresetClose;
  }
  text += kDocumentClose;
  return response;
}

}  // namespace presets
