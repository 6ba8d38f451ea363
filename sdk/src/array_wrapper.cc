// ArrayWrapper<T> over the game's live containers: the array's address is that of the container, so
// Count() always reflects the container's current length.
#include "pluginsdk/array_wrapper.h"

#include <climits>
#include <cstddef>
#include <vector>

#include "game.h"
#include "pluginsdk/loadout_wrappers.h"
#include "pluginsdk/product_wrappers.h"

namespace {

// Which game container stands behind an array of T, and how one entry becomes a T.
template <typename T>
struct Elements;

template <>
struct Elements<int> {
  using Container = std::vector<int>;
  static int at(const Container& container, std::size_t index) { return container[index]; }
};

template <typename Wrapper, typename Object>
struct ObjectElements {
  using Container = std::vector<Object*>;
  static Wrapper at(const Container& container, std::size_t index) {
    return Wrapper(sim::address_of(container[index]));
  }
};

template <>
struct Elements<OnlineProductWrapper> : ObjectElements<OnlineProductWrapper, sim::OwnedObject> {};
template <>
struct Elements<ProductAttributeWrapper> : ObjectElements<ProductAttributeWrapper, sim::AttributeObject> {};
template <>
struct Elements<ProductWrapper> : ObjectElements<ProductWrapper, sim::ProductObject> {};
template <>
struct Elements<ProductSlotWrapper> : ObjectElements<ProductSlotWrapper, sim::SlotObject> {};
template <>
struct Elements<LoadoutSetWrapper> : ObjectElements<LoadoutSetWrapper, sim::PresetObject> {};

}  // namespace

template <typename T>
int ArrayWrapper<T>::Count() const {
  if (memory_address == 0) return 0;
  const auto& container = *sim::object_at<const typename Elements<T>::Container>(memory_address);
  return container.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(container.size());
}

template <typename T>
T ArrayWrapper<T>::Get(int index) const {
  // The same range as Count() gives, checked on the container itself: Get is called once per entry,
  // and a call to Count() from here would go through the library's exported symbol.
  if (memory_address == 0 || index < 0) return T();
  const auto& container = *sim::object_at<const typename Elements<T>::Container>(memory_address);
  if (static_cast<std::size_t>(index) >= container.size()) return T();
  return Elements<T>::at(container, static_cast<std::size_t>(index));
}

// The export comes from the header's extern declarations (PLUGINSDK_API there).
template class ArrayWrapper<int>;
template class ArrayWrapper<OnlineProductWrapper>;
template class ArrayWrapper<ProductAttributeWrapper>;
template class ArrayWrapper<ProductWrapper>;
template class ArrayWrapper<ProductSlotWrapper>;
template class ArrayWrapper<LoadoutSetWrapper>;
