/*
 * Numbers the flavours and pairs each with its name for lookup in either direction.
 */
#pragma once
// The flavours (ingredients).

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace game {

enum class FlavorType : std::int32_t {
  // There is no None here: zero is a real flavour, so a value-initialised FlavorType reads as
  // Cactus and cannot be told from a deliberate choice.
  Cactus = 0,
  Citrus = 1,
  Rose = 2,
  Peach = 3,
  Peanut = 4,
  Wood = 5,
};

constexpr std::string_view EnumTypeName(FlavorType) { return "FlavorType"; }
constexpr auto EnumEntries(FlavorType) {
  return std::array{std::pair{FlavorType::Cactus, std::string_view("Cactus")},
                    std::pair{FlavorType::Citrus, std::string_view("Citrus")},
                    std::pair{FlavorType::Rose, std::string_view("Rose")},
                    std::pair{FlavorType::Peach, std::string_view("Peach")},
                    std::pair{FlavorType::Peanut, std::string_view("Peanut")},
                    std::pair{FlavorType::Wood, std::string_view("Wood")}};
}

}  // namespace game
