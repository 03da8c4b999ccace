/*
 * Numbers the label designs and pairs each with its name.
 */
#pragma once
// Label designs (a field of the label record).

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace game {

// These are the names of BottleType in reverse order, so a cast between the two mismatches: bottle
// 0 is Aurevo, label 0 is Perfume35.
enum class LabelType : std::int32_t {
  Perfume35 = 0,
  MissVelmira = 1,
  MarivelNo5 = 2,
  Aurevo = 3,
};

constexpr std::string_view EnumTypeName(LabelType) { return "LabelType"; }
constexpr auto EnumEntries(LabelType) {
  return std::array{std::pair{LabelType::Perfume35, std::string_view("Perfume35")},
                    std::pair{LabelType::MissVelmira, std::string_view("MissVelmira")},
                    std::pair{LabelType::MarivelNo5, std::string_view("MarivelNo5")},
                    std::pair{LabelType::Aurevo, std::string_view("Aurevo")}};
}

}  // namespace game
