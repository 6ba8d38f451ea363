// ArrayWrapper<T> over the game's live containers: the array's address is that of the container, kept
// in the hidden part, so Count() always reflects the container's current length.
#include "bakkesmod/wrappers/arraywrapper.h"

#include <climits>
#include <cstddef>
#include <utility>
#include <vector>

#include "bakkesmod/wrappers/items/LoadoutSetWrapper.h"
#include "bakkesmod/wrappers/items/OnlineProductWrapper.h"
#include "bakkesmod/wrappers/items/ProductSlotWrapper.h"
#include "bakkesmod/wrappers/items/ProductWrapper.h"
#include "bakkesmod/wrappers/items/attributes/ProductAttributeWrapper.h"
#include "game.h"

namespace {

// Which game container stands behind an array of T, and how one entry becomes a T.
template <typename T>
struct Elements;

template <>
struct Elements<int> {
  using Container = std::vector<int>;
  static int at(const Container& container, std::size_t index) { return container[index]; }
  static int null() { return 0; }
};

template <typename Wrapper, typename Object>
struct ObjectElements {
  using Container = std::vector<Object*>;
  static Wrapper at(const Container& container, std::size_t index) {
    return Wrapper(sim::address_of(container[index]));
  }
  static Wrapper null() { return Wrapper(0); }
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
struct ArrayWrapper<T>::Impl {
  std::uintptr_t container = 0;
};

template <typename T>
ArrayWrapper<T>::ArrayWrapper(std::uintptr_t mem) : pimpl(std::make_unique<Impl>(Impl{mem})) {}

template <typename T>
ArrayWrapper<T>::ArrayWrapper(const ArrayWrapper<T>& other) : pimpl(std::make_unique<Impl>(*other.pimpl)) {}

template <typename T>
ArrayWrapper<T>& ArrayWrapper<T>::operator=(ArrayWrapper<T> rhs) {
  std::swap(pimpl, rhs.pimpl);
  return *this;
}

template <typename T>
ArrayWrapper<T>::~ArrayWrapper() = default;

template <typename T>
bool ArrayWrapper<T>::IsNull() {
  return pimpl->container == 0;
}

template <typename T>
int ArrayWrapper<T>::Count() {
  if (pimpl->container == 0) return 0;
  const auto& container = *sim::object_at<const typename Elements<T>::Container>(pimpl->container);
  return container.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(container.size());
}

template <typename T>
T ArrayWrapper<T>::Get(int index) {
  // The same range as Count() gives, checked on the container itself.
  if (pimpl->container == 0 || index < 0) return Elements<T>::null();
  const auto& container = *sim::object_at<const typename Elements<T>::Container>(pimpl->container);
  if (static_cast<std::size_t>(index) >= container.size()) return Elements<T>::null();
  return Elements<T>::at(container, static_cast<std::size_t>(index));
}

// The export comes from the header's extern declarations.
template class ArrayWrapper<int>;
template class ArrayWrapper<OnlineProductWrapper>;
template class ArrayWrapper<ProductAttributeWrapper>;
template class ArrayWrapper<ProductWrapper>;
template class ArrayWrapper<ProductSlotWrapper>;
template class ArrayWrapper<LoadoutSetWrapper>;
