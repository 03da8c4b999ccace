/*
 * Numbers the axes from 1 and keeps 0 for None, so a value-initialised AxisType names no axis; the
 * table pairs each value with its name.
 */
#pragma once
// An axis.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace game {

enum class AxisType : std::int32_t {
  None = 0,
  X = 1,
  Y = 2,
  Z = 3,
};

constexpr std::string_view EnumTypeName(AxisType) { return "AxisType"; }
constexpr auto EnumEntries(AxisType) {
  return std::array{
      std::pair{AxisType::None, std::string_view("None")}, std::pair{AxisType::X, std::string_view("X")},
      std::pair{AxisType::Y, std::string_view("Y")}, std::pair{AxisType::Z, std::string_view("Z")}};
}

}  // namespace game
