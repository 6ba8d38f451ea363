// The special members every game-object wrapper of the SDK has: made from an address, copied,
// assigned and destroyed out of line, each making or dropping the wrapper's own hidden part on the
// heap, as the host's SDK does. Private to the SDK library.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

// NOLINTBEGIN(bugprone-macro-parentheses): the names are class names, which cannot be parenthesised.
// `Name` derives from `Base`; its hidden part is an empty record (the address lives in ObjectWrapper).
#define SIM_OBJECT_WRAPPER_MEMBERS(Name, Base)                                                \
  struct Name::Impl {};                                                                       \
  Name::Name(std::uintptr_t mem) : Base(mem), pimpl(std::make_unique<Impl>()) {}              \
  Name::Name(const Name& other) : Base(other), pimpl(std::make_unique<Impl>(*other.pimpl)) {} \
  Name& Name::operator=(Name rhs) {                                                           \
    Base::operator=(rhs);                                                                     \
    std::swap(pimpl, rhs.pimpl);                                                              \
    return *this;                                                                             \
  }                                                                                           \
  Name::~Name() = default;
// NOLINTEND(bugprone-macro-parentheses)
