#pragma once
// Perfume bottles offered in the bottle pick, one button each in value order.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace game {

enum class BottleType : std::int32_t {
  Aurevo = 0,
  MarivelNo5 = 1,
  MissVelmira = 2,
  Perfume35 = 3,
};

constexpr std::string_view EnumTypeName(BottleType) { return "BottleType"; }
constexpr auto EnumEntries(BottleType) {
  return std::array{std::pair{BottleType::Aurevo, std::string_view("Aurevo")},
                    std::pair{BottleType::MarivelNo5, std::string_view("MarivelNo5")},
                    std::pair{BottleType::MissVelmira, std::string_view("MissVelmira")},
                    std::pair{BottleType::Perfume35, std::string_view("Perfume35")}};
}

}  // namespace game
