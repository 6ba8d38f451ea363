#include "presets/copy_table.h"

#include "presets/json_text.h"

namespace presets {

namespace {

constexpr std::uint32_t kMostPackedNames = 4;
constexpr std::uint32_t kMostPackedNumber = 0xFFFE;

}  // namespace

// Copies share a handful of type sequences: a sequence short enough to pack into a key is written once.
// Inline: it runs once per copy, and out of line its call cost the worker a tenth at 10 presets.
inline TypesSpan CopyTable::place_types(const std::vector<std::string>& listings, const SnapshotCopy& copy) {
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

CopyTable::CopyTable(const PresetsSnapshot& snapshot) : snapshot_(snapshot) {
  // Each type name as a JSON string, escaped once.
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
    const auto [position, added] = by_id_.insert(entry);
    if (!added) by_id_[position] = entry;
  }
}

}  // namespace presets
