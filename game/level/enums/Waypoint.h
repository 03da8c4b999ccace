/*
 * Numbers the camera views and supplies the names by which their records are found, so renaming a
 * view means changing the enumerator, its string and the record together.
 */
#pragma once
// Camera views; the view record whose name equals the enumerator name is used.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace game {

enum class Waypoint : std::int32_t {
  // Zero is the view a GameStatesManager starts with when its BaseWaypoint is not set.
  FlavorPick = 0,
  FlavorZoomIn = 1,
  WomanArm = 2,
  WomanInjured = 3,
  WomanArmFinal = 4,
  WomanChest = 5,
  WomanChestFinal = 6,
  WomanChestFail = 7,
  // The values do not group by body part: the arm views are 2, 4 and 8, with chest views between
  // them, so compare single values, not ranges.
  WomanArmFail = 8,
};

constexpr std::string_view EnumTypeName(Waypoint) { return "Waypoint"; }
constexpr auto EnumEntries(Waypoint) {
  return std::array{std::pair{Waypoint::FlavorPick, std::string_view("FlavorPick")},
                    std::pair{Waypoint::FlavorZoomIn, std::string_view("FlavorZoomIn")},
                    std::pair{Waypoint::WomanArm, std::string_view("WomanArm")},
                    std::pair{Waypoint::WomanInjured, std::string_view("WomanInjured")},
                    std::pair{Waypoint::WomanArmFinal, std::string_view("WomanArmFinal")},
                    std::pair{Waypoint::WomanChest, std::string_view("WomanChest")},
                    std::pair{Waypoint::WomanChestFinal, std::string_view("WomanChestFinal")},
                    std::pair{Waypoint::WomanChestFail, std::string_view("WomanChestFail")},
                    std::pair{Waypoint::WomanArmFail, std::string_view("WomanArmFail")}};
}

}  // namespace game
