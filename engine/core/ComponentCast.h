#pragma once
// The component lookups' cast: dynamic_cast<T*> with its answer remembered per concrete class.
//
// A dynamic_cast between unrelated classes walks the concrete class's bases and compares type
// names by content at each step; scene searches ask it of every component they pass, so the
// same few questions ("is a Text a RectTransform?") come up thousands of times a frame. For a
// given concrete class the answer never changes: the cast either fails or moves the pointer by
// a fixed amount. Each target type keeps a small open-addressed table of the concrete classes
// met, keyed by their type_info, holding that amount; a class not found within a few slots of
// its own is asked of dynamic_cast and remembered (in the first free slot of those, or in its
// own slot when they are all taken).

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace engine {

namespace cast_detail {

struct Slot {
  const std::type_info* type = nullptr;
  std::ptrdiff_t offset = 0;  // kNoCast when the class is not a T
};
inline constexpr std::ptrdiff_t kNoCast = PTRDIFF_MIN;
inline constexpr unsigned kSlotBits = 7;
inline constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
inline constexpr std::size_t kProbes = 8;

// Scenes are stepped on one thread, but each thread keeps its own table so that nothing is
// shared should another thread look components up.
template <class T>
inline thread_local Slot table[kSlots];

inline std::size_t HomeOf(const std::type_info* type) {
  // Fibonacci hashing of the address: type_info objects sit a few words apart.
  return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(type) * 0x9E3779B97F4A7C15ull) >>
                                  (64 - kSlotBits));
}

}  // namespace cast_detail

// dynamic_cast<T*>(c) for a component (or any polymorphic base) pointer; null stays null.
template <class T, class From>
T* ComponentCast(From* c) {
  static_assert(std::is_polymorphic_v<From>);
  if constexpr (std::is_base_of_v<T, From>) {
    return c;
  } else {
    if (!c) return nullptr;
    const std::type_info* type = &typeid(*c);
    cast_detail::Slot* table = cast_detail::table<T>;
    const std::size_t home = cast_detail::HomeOf(type);
    cast_detail::Slot* free = nullptr;
    for (std::size_t i = 0; i < cast_detail::kProbes; ++i) {
      cast_detail::Slot& slot = table[(home + i) & (cast_detail::kSlots - 1)];
      if (slot.type == type)
        return slot.offset == cast_detail::kNoCast
                   ? nullptr
                   : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + slot.offset);
      if (!slot.type) {
        free = &slot;
        break;
      }
    }
    T* t = dynamic_cast<T*>(c);
    cast_detail::Slot& slot = free ? *free : table[home];
    slot.type = type;
    slot.offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : cast_detail::kNoCast;
    return t;
  }
}

}  // namespace engine
