#include "presets/type_name_numbers.h"

#include <algorithm>

namespace presets {

std::uint32_t TypeNameNumbers::number_of(const std::string& type, std::uint32_t hint) {
  if (hint < names_.size() && names_[hint] == type) return hint;
  const std::size_t scanned = std::min(names_.size(), kScanned);
  for (std::size_t n = 0; n < scanned; ++n) {
    if (names_[n] == type) return static_cast<std::uint32_t>(n);
  }
  if (names_.size() > kScanned) {
    const auto found = later_.find(type);
    if (found != later_.end()) return found->second;
  }
  const auto number = static_cast<std::uint32_t>(names_.size());
  if (names_.size() >= kScanned) later_.emplace(type, number);
  names_.push_back(type);
  roles_.push_back(attribute_role(type));
  return number;
}

}  // namespace presets
