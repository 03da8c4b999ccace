/*
 * Fixes a number for each kind and pairs it with its name, so that code handling enums in general
 * can turn one into the other.
 */
#pragma once
// Kinds of mini-game; designers set one on each mini-game behaviour.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace game {

enum class MiniGameType : std::int32_t {
  None = 0,
  PerfumeBottlePick = 1,
  FlavorPick = 2,
  Arm = 3,
  Chest = 4,
  LabelPick = 5,
};

// The argument's value is ignored; its type alone selects the overload, which lets the other enums
// of this namespace offer functions of the same name.
constexpr std::string_view EnumTypeName(MiniGameType) { return "MiniGameType"; }
constexpr auto EnumEntries(MiniGameType) {
  return std::array{std::pair{MiniGameType::None, std::string_view("None")},
                    std::pair{MiniGameType::PerfumeBottlePick, std::string_view("PerfumeBottlePick")},
                    std::pair{MiniGameType::FlavorPick, std::string_view("FlavorPick")},
                    std::pair{MiniGameType::Arm, std::string_view("Arm")},
                    std::pair{MiniGameType::Chest, std::string_view("Chest")},
                    std::pair{MiniGameType::LabelPick, std::string_view("LabelPick")}};
}

}  // namespace game
