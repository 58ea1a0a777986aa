#pragma once
// A set of enumeration members held in one unsigned word, bit n standing for the member of
// ordinal n (the layout the archive formats' settings and item property sets are defined by).
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace vaz {

template <class E, class TBits>
class TEnumSet {
 public:
  static constexpr unsigned Capacity = std::numeric_limits<TBits>::digits;

  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> members) {
    for (E m : members) Include(m);
  }
  static constexpr TEnumSet FromBits(TBits bits) {
    TEnumSet s;
    s.FBits = bits;
    return s;
  }

  // A value beyond the word's ordinals is never a member (and cannot be included).
  [[nodiscard]] constexpr bool Contains(E m) const { return Ordinal(m) < Capacity && ((FBits >> Ordinal(m)) & 1u); }
  constexpr void Include(E m) {
    if (Ordinal(m) < Capacity) FBits = static_cast<TBits>(FBits | (TBits{1} << Ordinal(m)));
  }
  constexpr void Exclude(E m) {
    if (Ordinal(m) < Capacity) FBits = static_cast<TBits>(FBits & ~(TBits{1} << Ordinal(m)));
  }
  [[nodiscard]] constexpr bool Empty() const { return FBits == 0; }
  constexpr TBits Bits() const { return FBits; }

  friend constexpr bool operator==(TEnumSet, TEnumSet) = default;

  static constexpr unsigned Ordinal(E m) { return static_cast<unsigned>(m); }

  // Public so that a set is a structural type and can be a template argument.
  TBits FBits = 0;
};

}  // namespace vaz
