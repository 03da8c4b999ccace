#pragma once
// Names of enumerators, for content (written by name) and for lookups by name.
// An enumeration opts in by declaring, in its own namespace:
//   constexpr std::string_view EnumTypeName(MyEnum) { return "MyEnum"; }
//   constexpr auto EnumEntries(MyEnum) { return std::array{std::pair{MyEnum::A, "A"sv}, ...}; }

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
  EnumEntries(e);
  EnumTypeName(e);
};

// The enumerator's name; for a value with no name, its number as text.
template <NamedEnum E>
std::string EnumName(E value) {
  for (auto& [v, n] : EnumEntries(E{}))
    if (v == value) return std::string(n);
  return std::to_string(static_cast<long long>(value));
}

template <NamedEnum E>
std::optional<E> EnumFromName(std::string_view name) {
  for (auto& [v, n] : EnumEntries(E{}))
    if (n == name) return v;
  return std::nullopt;
}

template <NamedEnum E>
std::string EnumNameList() {
  std::string out;
  for (auto& [v, n] : EnumEntries(E{})) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

}  // namespace engine
