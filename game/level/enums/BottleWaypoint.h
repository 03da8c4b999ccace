/*
 * Gives each bottle pose a fixed number and a name. The name matters beyond display: pose records
 * are keyed by it, so an enumerator, its string in the table and the record must be renamed
 * together.
 */
#pragma once
// Bottle poses: flavour-bottle pour poses and perfume-bottle spray poses. Value 14 is not assigned.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace game {

enum class BottleWaypoint : std::int32_t {
  // Zero is also the default in BottleWaypointAndTimeTuple, so a tuple whose pose is never set
  // names this one.
  FlavorBottleUp = 0,
  FlavorBottleRightTopOnPerfumeBottle = 1,
  FlavorBottleRightTopDownOnPerfumeBottle = 2,
  FlavorBottleLeftTopOnPerfumeBottle = 3,
  FlavorBottleLeftTopDownOnPerfumeBottle = 4,
  // The arm poses are split: 5 and 6 stand here, the others follow the chest poses from 13 on. A
  // single range test on the value therefore cannot pick them out.
  MarivelArmPose = 5,
  Perfume35ArmPose = 6,
  MarivelChestPose = 7,
  Perfume35ChestPose = 8,
  MarivelChestPose1 = 9,
  MarivelChestPose2 = 10,
  Perfume35ChestPose1 = 11,
  Perfume35ChestPose2 = 12,
  MarivelArmPose2 = 13,
  MarivelArmPose3 = 15,
  Perfume35ArmPose2 = 16,
  Perfume35ArmPose3 = 17,
};

constexpr std::string_view EnumTypeName(BottleWaypoint) { return "BottleWaypoint"; }
// A position in this array is not the enum value once the gap is passed: index 14 holds
// MarivelArmPose3, whose value is 15, and the 17 entries end at value 17. Search by the pair's
// first member instead of indexing. A new pose needs its own pair here.
constexpr auto EnumEntries(BottleWaypoint) {
  return std::array{std::pair{BottleWaypoint::FlavorBottleUp, std::string_view("FlavorBottleUp")},
                    std::pair{BottleWaypoint::FlavorBottleRightTopOnPerfumeBottle,
                              std::string_view("FlavorBottleRightTopOnPerfumeBottle")},
                    std::pair{BottleWaypoint::FlavorBottleRightTopDownOnPerfumeBottle,
                              std::string_view("FlavorBottleRightTopDownOnPerfumeBottle")},
                    std::pair{BottleWaypoint::FlavorBottleLeftTopOnPerfumeBottle,
                              std::string_view("FlavorBottleLeftTopOnPerfumeBottle")},
                    std::pair{BottleWaypoint::FlavorBottleLeftTopDownOnPerfumeBottle,
                              std::string_view("FlavorBottleLeftTopDownOnPerfumeBottle")},
                    std::pair{BottleWaypoint::MarivelArmPose, std::string_view("MarivelArmPose")},
                    std::pair{BottleWaypoint::Perfume35ArmPose, std::string_view("Perfume35ArmPose")},
                    std::pair{BottleWaypoint::MarivelChestPose, std::string_view("MarivelChestPose")},
                    std::pair{BottleWaypoint::Perfume35ChestPose, std::string_view("Perfume35ChestPose")},
                    std::pair{BottleWaypoint::MarivelChestPose1, std::string_view("MarivelChestPose1")},
                    std::pair{BottleWaypoint::MarivelChestPose2, std::string_view("MarivelChestPose2")},
                    std::pair{BottleWaypoint::Perfume35ChestPose1, std::string_view("Perfume35ChestPose1")},
                    std::pair{BottleWaypoint::Perfume35ChestPose2, std::string_view("Perfume35ChestPose2")},
                    std::pair{BottleWaypoint::MarivelArmPose2, std::string_view("MarivelArmPose2")},
                    std::pair{BottleWaypoint::MarivelArmPose3, std::string_view("MarivelArmPose3")},
                    std::pair{BottleWaypoint::Perfume35ArmPose2, std::string_view("Perfume35ArmPose2")},
                    std::pair{BottleWaypoint::Perfume35ArmPose3, std::string_view("Perfume35ArmPose3")}};
}

}  // namespace game
