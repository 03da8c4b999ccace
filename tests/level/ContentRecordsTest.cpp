// The game's content records and their lookups, and the perfume being made.

#include "level/DataStore.h"
#include "level/GameTestSupport.h"
#include "level/records/FlavorBottleSo.h"
#include "level/records/PerfumeBottleSo.h"
#include "minigames/spraying/Perfume.h"

namespace game_test {
namespace {

using game::BottleType;
using game::BottleWaypoint;
using game::FlavorType;
using game::MiniGameType;

// Loads both record lists anew for each test, because gtest builds a new fixture object every
// time. Members initialise in declaration order, so the type registration has to stay above the
// library and the two loads that depend on it.
class ContentRecords : public ::testing::Test {
 protected:
  // Returns a value only so that the registration can run as a member initialiser, ahead of the
  // loads. It runs again on the same global registry for each test of this fixture.
  static bool RegisterGameTypes() {
    game::RegisterGameTypes(engine::TypeRegistry::Global());
    return true;
  }
  bool registered = RegisterGameTypes();  // before the records below are loaded
  engine::World world;
  engine::ContentLibrary library{TestContentDir(), engine::TypeRegistry::Global()};
  engine::Shared<game::PerfumeBottleListSo> bottles =
      library.Load<game::PerfumeBottleListSo>("records/bottles/TestBottles");
  engine::Shared<game::FlavorBottleListSo> flavors =
      library.Load<game::FlavorBottleListSo>("records/flavors/TestFlavors");
};

// Reduces a list to its record names, so that one comparison checks membership, order and length
// together.
std::vector<std::string> Names(const engine::List<engine::Shared<game::FlavorBottleSo>>& list) {
  std::vector<std::string> out;
  for (auto& so : list) out.push_back(so->name);
  return out;
}

TEST_F(ContentRecords, BottleLookupTakesTheFirstRecordOfTheType) {
  EXPECT_EQ(bottles->GetPerfumeBottleSo(BottleType::Aurevo)->name, "FirstAurevo");
  EXPECT_EQ(bottles->GetPerfumeBottleSo(BottleType::MarivelNo5)->name, "Marivel");
  EXPECT_FALSE(bottles->GetPerfumeBottleSo(BottleType::Perfume35)) << "empty when none";

  auto first = bottles->GetPerfumeBottleSo(BottleType::Aurevo);
  EXPECT_EQ(first->Position, (engine::Vec3{0, 1, 0}));
  EXPECT_EQ(first->Scale, (engine::Vec3{0.5f, 0.5f, 0.5f}));
  // A quaternion and its negation describe the same rotation, so the absolute dot product is
  // compared with 1 instead of the four components.
  EXPECT_NEAR(std::fabs(engine::Quat::Dot(first->Rotation, engine::Quat::Euler(0, 90, 0))), 1.0f, 1e-6f);
}

TEST_F(ContentRecords, BottleWaypointsOfAMiniGameAreTheFirstEntrysOwnList) {
  auto marivel = bottles->GetPerfumeBottleSo(BottleType::MarivelNo5);
  auto arm = marivel->GetBottleWaypointsOfMiniGame(MiniGameType::Arm);
  ASSERT_TRUE(arm);
  // Comparing addresses is what tells the record's own list from an equal copy.
  EXPECT_EQ(arm.get(), &marivel->MiniGameAndBottleWaypointsList[0].BottleWaypointSos)
      << "the record's own list of the first matching entry, not a copy";
  // Stops the test here if the size is wrong, since the lines below index both elements.
  ASSERT_EQ(arm->Count(), 2);
  EXPECT_EQ((*arm)[0].BottleWaypoint, BottleWaypoint::MarivelArmPose);
  EXPECT_FLOAT_EQ((*arm)[0].AnimationTime, 0.5f);
  EXPECT_EQ((*arm)[1].BottleWaypoint, BottleWaypoint::MarivelArmPose2);

  auto chest = marivel->GetBottleWaypointsOfMiniGame(MiniGameType::Chest);
  ASSERT_TRUE(chest);
  EXPECT_EQ(chest.get(), &marivel->MiniGameAndBottleWaypointsList[1].BottleWaypointSos);

  // This bottle does have entries, only none for this mini-game; the next check covers a bottle
  // whose entry list is empty. Both give an empty result.
  EXPECT_FALSE(marivel->GetBottleWaypointsOfMiniGame(MiniGameType::PerfumeBottlePick));
  EXPECT_FALSE(
      bottles->GetPerfumeBottleSo(BottleType::Aurevo)->GetBottleWaypointsOfMiniGame(MiniGameType::Arm))
      << "a bottle with no entries at all";
}

TEST_F(ContentRecords, FlavorLookupTakesTheFirstRecordOfTheType) {
  EXPECT_EQ(flavors->GetFlavorSo(FlavorType::Rose)->name, "Rose");
  EXPECT_EQ(flavors->GetFlavorSo(FlavorType::Cactus)->Color,
            (engine::Color{0x40 / 255.0f, 0xa0 / 255.0f, 0x40 / 255.0f, 1}));
  EXPECT_FALSE(flavors->GetFlavorSo(FlavorType::Peanut));
}

TEST_F(ContentRecords, NormalAndAllergicListsAreFreshCopiesInListOrder) {
  auto normal = flavors->GetNormalFlavorBottleSos();
  auto allergic = flavors->GetAllergicFlavorBottleSos();
  EXPECT_EQ(Names(normal), (std::vector<std::string>{"Rose", "SecondRose"}));
  EXPECT_EQ(Names(allergic), (std::vector<std::string>{"Cactus", "Wood"}));

  // The two returned lists are changed in different ways, one losing an element and the other all
  // of them, before the getters are called again. The record must still count four flavours, two
  // normal and two allergic, and give the same names in the same order.
  normal.RemoveAt(0);
  allergic.Clear();
  EXPECT_EQ(flavors->FlavorBottleSos.Count(), 4) << "changing the returned lists leaves the record alone";
  EXPECT_EQ(Names(flavors->GetNormalFlavorBottleSos()), (std::vector<std::string>{"Rose", "SecondRose"}));
  EXPECT_EQ(Names(flavors->GetAllergicFlavorBottleSos()), (std::vector<std::string>{"Cactus", "Wood"}));
}

TEST(PerfumeData, FreshPerfumeHasEmptyListsAndIsNotAFailure) {
  game::PerfumeData data;
  EXPECT_TRUE(data.FlavorTypes.Empty());
  EXPECT_TRUE(data.Colors.Empty());
  EXPECT_FALSE(data.IsFail);
  EXPECT_FALSE(data.Perfume);
}

// No frame is stepped here, so both publishing the instance and discarding a duplicate have to
// happen while AddComponent runs.
TEST(DataStore, StartsWithAFreshPerfume) {
  engine::World world;
  engine::LogCapture log(world.log());
  auto& first = world.CreateObject("Store").AddComponent<game::DataStore>();
  EXPECT_EQ(game::DataStore::Instance.get(), &first);
  EXPECT_FALSE(first.PerfumeData.IsFail);
  // Marks the first perfume with values a fresh one does not have, so that a replaced or reset
  // perfume would show in the last two checks.
  first.PerfumeData.IsFail = true;
  first.PerfumeData.FlavorTypes.Add(FlavorType::Rose);

  // A duplicate is discarded with a warning and leaves the published perfume alone.
  world.CreateObject("Spare").AddComponent<game::DataStore>();
  // The capture began before the first store was added, so a count of one also shows that the
  // first store gave no warning.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_EQ(game::DataStore::Instance.get(), &first);
  EXPECT_TRUE(game::DataStore::Instance->PerfumeData.IsFail);
  EXPECT_EQ(game::DataStore::Instance->PerfumeData.FlavorTypes.Count(), 1);
}

}  // namespace
}  // namespace game_test
