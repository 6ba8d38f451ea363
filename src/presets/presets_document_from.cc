// The writing half of the presets document: the index of owned copies by instance id and the JSON
// text, from a PresetsSnapshot alone. Runs off the game thread. The text is written in one pass into
// room reserved from an estimate (the widest item head and the copies' average types text per item);
// a short estimate only costs the string one growth. An exact sizing pass before the writing walked
// every item twice; without it, and with one append per item, the worker's part at 250 presets went
// from 2.2 ms to 1.4 ms of CPU (worker/document, busy machine, one run each).
#include "presets/presets_document_from.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "presets/flat_hash_index.h"
#include "presets/instance_id_hash.h"
#include "presets/json_text.h"
#include "presets/paint_block.h"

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

// The widest 32-bit decimal, "-2147483648", and the widest 64-bit hex word.
constexpr std::size_t kDecimalMost = 11;
constexpr std::size_t kHexMost = 16;

// The widest item up to its types: a comma, the fixed text, five decimals and two hex words.
constexpr std::size_t kItemHeadMost = 1 + kSlot.size() + kProduct.size() + kPaint.size() + kTeam.size() +
                                      kEdition.size() + kInstance.size() + 1 + kTypes.size() +
                                      5 * kDecimalMost + 2 * kHexMost;
// The widest team after its items: the fixed text, four decimals and the paint block's hex.
constexpr std::size_t kTeamTailMost = kPrimary.size() + kAccent.size() + kPrimaryFinish.size() +
                                      kAccentFinish.size() + kPaintRaw.size() + 4 * kDecimalMost +
                                      2 * kPaintBlockSize + kTeamClose.size();

// Where a copy's types text (listings joined by commas) stands in CopyTable's text.
struct TypesSpan {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

// What an item whose instance id is `id` says of its copy: all an item needs in one record, so that
// writing an item reads one record beside the hash slot.
struct CopyOfId {
  ProductInstanceID id{};
  std::int32_t paint = 0;
  std::int32_t team_edition = 0;
  std::int32_t edition = 0;
  TypesSpan types;
};
struct IdOf {
  const ProductInstanceID& operator()(const CopyOfId& entry) const { return entry.id; }
};

// A sequence of up to four type-name numbers packed 16 bits a number (number + 1, so no two sequences
// share a key), and the types text written for it.
struct SharedText {
  std::uint64_t key;
  TypesSpan span;
};
struct KeyOf {
  const std::uint64_t& operator()(const SharedText& text) const { return text.key; }
};
struct KeyHash {
  std::uint64_t operator()(std::uint64_t key) const {
    ProductInstanceID id{};
    id.upper_bits = key;
    return InstanceIdHash{}(id);
  }
};
constexpr std::uint32_t kMostPackedNames = 4;
constexpr std::uint32_t kMostPackedNumber = 0xFFFE;

// What the writer knows about the owned copies: each distinct instance id with what its last copy
// says, and the copies' types texts, written once per distinct sequence of type names (copies share
// a handful).
class CopyTable {
 public:
  explicit CopyTable(const PresetsSnapshot& snapshot) : snapshot_(snapshot) {
    std::vector<std::string> listings;
    listings.reserve(snapshot.type_names.size());
    for (const std::string& name : snapshot.type_names) {
      std::string listing = "\"";
      append_json_escaped(listing, name);
      listing += '"';
      listings.push_back(std::move(listing));
    }
    by_id_.reserve(snapshot.owned.size());
    for (const SnapshotCopy& copy : snapshot.owned) {
      const CopyOfId entry{copy.id, copy.paint, copy.team_edition, copy.edition, place_types(listings, copy)};
      types_total_ += entry.types.size;
      const auto [position, added] = by_id_.insert(entry);
      // A later copy of an id replaces the earlier one.
      if (!added) by_id_[position] = entry;
    }
  }

  // What the copy named by `id` says, or null when no copy has that id.
  const CopyOfId* find(const ProductInstanceID& id) const {
    const std::size_t position = by_id_.find(id);
    return position == by_id_.npos ? nullptr : &by_id_[position];
  }

  std::string_view types_of(const CopyOfId& copy) const {
    return std::string_view(text_).substr(copy.types.offset, copy.types.size);
  }

  // The mean length of a copy's types text, rounded up.
  std::size_t mean_types_size() const {
    const std::size_t copies = snapshot_.owned.size();
    return copies == 0 ? 0 : (types_total_ + copies - 1) / copies;
  }

 private:
  TypesSpan place_types(const std::vector<std::string>& listings, const SnapshotCopy& copy) {
    if (copy.type_count == 0) return TypesSpan{};
    const std::uint32_t* const numbers = snapshot_.type_numbers.data() + copy.first_type;
    bool packed = copy.type_count <= kMostPackedNames;
    std::uint64_t key = 0;
    for (std::uint32_t k = 0; k < copy.type_count && packed; ++k) {
      packed = numbers[k] <= kMostPackedNumber;
      key = key << 16 | (numbers[k] + 1);
    }
    if (packed) {
      const std::size_t known = shared_.find(key);
      if (known != shared_.npos) return shared_[known].span;
    }
    const auto offset = static_cast<std::uint32_t>(text_.size());
    for (std::uint32_t k = 0; k < copy.type_count; ++k) {
      if (k > 0) text_ += ',';
      text_ += listings[numbers[k]];
    }
    const TypesSpan span{offset, static_cast<std::uint32_t>(text_.size() - offset)};
    if (packed) shared_.insert(SharedText{key, span});
    return span;
  }

  const PresetsSnapshot& snapshot_;
  FlatHashIndex<CopyOfId, IdOf, InstanceIdHash> by_id_;
  FlatHashIndex<SharedText, KeyOf, KeyHash> shared_;
  std::string text_;  // the types texts
  std::size_t types_total_ = 0;
};

// A piece of the document built on the stack, so that it costs one append instead of one per fragment.
template <std::size_t Capacity>
class Piece {
 public:
  std::size_t room() const { return static_cast<std::size_t>(buffer_ + Capacity - end_); }
  void put(std::string_view fragment) {
    // An empty view may carry a null pointer, which memcpy must not be given even for 0 bytes.
    if (fragment.empty()) return;
    std::memcpy(end_, fragment.data(), fragment.size());
    end_ += fragment.size();
  }
  void put(char c) { *end_++ = c; }
  void put_decimal(std::int32_t value) {
    // Most numbers of an item are small ids and zeros.
    if (value >= 0 && value < 10) {
      *end_++ = static_cast<char>('0' + value);
      return;
    }
    end_ = std::to_chars(end_, buffer_ + Capacity, value).ptr;
  }
  void put_hex(std::uint64_t value) { end_ = write_hex(end_, value); }
  void put_hex_bytes(const unsigned char* bytes, std::size_t count) {
    for (std::size_t b = 0; b < count; ++b) {
      std::memcpy(end_, hex_pair(bytes[b]), 2);
      end_ += 2;
    }
  }
  std::string_view text() const { return {buffer_, static_cast<std::size_t>(end_ - buffer_)}; }

 private:
  char buffer_[Capacity];
  char* end_ = buffer_;
};

// Room for the widest item head and a usual types text; a longer types text is appended on its own.
using ItemPiece = Piece<512>;
static_assert(kItemHeadMost + kItemClose.size() < 512);
using TeamTailPiece = Piece<kTeamTailMost>;

void append_item(std::string& out, const CopyTable& copies, const SnapshotItem& item, bool first) {
  const CopyOfId* const entry = copies.find(item.instance);
  ItemPiece piece;
  if (!first) piece.put(',');
  piece.put(kSlot);
  piece.put_decimal(item.slot);
  piece.put(kProduct);
  piece.put_decimal(item.product);
  piece.put(kPaint);
  piece.put_decimal(entry != nullptr ? entry->paint : 0);
  piece.put(kTeam);
  piece.put_decimal(entry != nullptr ? entry->team_edition : 0);
  piece.put(kEdition);
  piece.put_decimal(entry != nullptr ? entry->edition : 0);
  piece.put(kInstance);
  piece.put_hex(item.instance.upper_bits);
  piece.put(':');
  piece.put_hex(item.instance.lower_bits);
  piece.put(kTypes);
  const std::string_view types = entry != nullptr ? copies.types_of(*entry) : std::string_view();
  if (types.size() + kItemClose.size() <= piece.room()) {
    piece.put(types);
    piece.put(kItemClose);
    out += piece.text();
  } else {
    out += piece.text();
    out += types;
    out += kItemClose;
  }
}

void append_team(std::string& out, const PresetsSnapshot& snapshot, const CopyTable& copies,
                 const SnapshotTeam& team) {
  out += kItemsOpen;
  for (std::uint32_t k = 0; k < team.item_count; ++k)
    append_item(out, copies, snapshot.items[team.first_item + k], k == 0);
  TeamTailPiece tail;
  tail.put(kPrimary);
  tail.put_decimal(team.primary);
  tail.put(kAccent);
  tail.put_decimal(team.accent);
  tail.put(kPrimaryFinish);
  tail.put_decimal(team.primary_finish);
  tail.put(kAccentFinish);
  tail.put_decimal(team.accent_finish);
  tail.put(kPaintRaw);
  tail.put_hex_bytes(team.paint_block.data(), team.paint_block.size());
  tail.put(kTeamClose);
  out += tail.text();
}

// About the document's length: exact but for the numbers and hex words (counted at their widest),
// the types texts (counted at the copies' mean) and the names (counted unescaped, with an eighth more).
std::size_t estimated_size(const PresetsSnapshot& snapshot, const CopyTable& copies) {
  std::size_t size = kDocumentOpen.size() + kDocumentClose.size();
  size += snapshot.items.size() * (kItemHeadMost + kItemClose.size() + copies.mean_types_size());
  size += snapshot.teams.size() * (kItemsOpen.size() + kTeamTailMost);
  size += snapshot.presets.size() *
          (1 + kNameOpen.size() + kEquippedFalse.size() + kPresetClose.size() + 1 + 2 * kNullTeam.size());
  size += snapshot.names.size() + snapshot.names.size() / 8;
  return size;
}

}  // namespace

http::Response presets_document_from(const PresetsSnapshot& snapshot) {
  const CopyTable copies(snapshot);
  http::Response response{200, {}};
  std::string& text = response.body;
  text.reserve(estimated_size(snapshot, copies));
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
        append_team(text, snapshot, copies, snapshot.teams[static_cast<std::size_t>(preset.teams[t])]);
      }
    }
    text += kPresetClose;
  }
  text += kDocumentClose;
  return response;
}

}  // namespace presets
