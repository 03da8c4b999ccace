#pragma once
// The component lookups' cast: dynamic_cast<T*> with its answer remembered per concrete class.
//
// A dynamic_cast between unrelated classes walks the concrete class's bases and compares type
// names by content at each step; scene searches ask it of every component they pass, so the
// same few questions ("is a Text a RectTransform?") come up thousands of times a frame. For a
// given concrete class the answer never changes: the cast either fails or moves the pointer by
// a fixed amount. Each target type keeps a small table of the concrete classes met, keyed by
// their type_info, holding that amount; a class not in the table (or pushed out of its slot by
// another) is asked of dynamic_cast and remembered.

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
inline constexpr unsigned kSlotBits = 6;

// Scenes are stepped on one thread, but each thread keeps its own table so that nothing is
// shared should another thread look components up.
template <class T>
inline thread_local Slot table[std::size_t{1} << kSlotBits];

inline std::size_t SlotOf(const std::type_info* type) {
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
    cast_detail::Slot& slot = cast_detail::table<T>[cast_detail::SlotOf(type)];
    if (slot.type == type)
      return slot.offset == cast_detail::kNoCast
                 ? nullptr
                 : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + slot.offset);
    T* t = dynamic_cast<T*>(c);
    slot.type = type;
    slot.offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : cast_detail::kNoCast;
    return t;
  }
}

}  // namespace engine
