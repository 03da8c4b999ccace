#pragma once
// Shared pieces of the flavour-pick tests: the shop scene of tests/data/flavorpick (level manager,
// camera, bottle poses, haptics, the customer panel, a perfume bottle with one cap, a woman) whose
// one level plays a bottle pick that only hands the scene's perfume over, then the flavour pick,
// then a mini-game that records its start; taps, clicks and recorded haptics on the virtual clock.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/physics/Taps.h"
#include "engine/services/RecordingHaptics.h"
#include "engine/ui/Ui.h"
#include "haptics/TapticQuor.h"
#include "interface/CustomerUIController.h"
#include "interface/FlavorUIElement.h"
#include "level/DataStore.h"
#include "level/LevelManager.h"
#include "level/MiniGame.h"
#include "minigames/flavour_pick/FlavorBottleItem.h"
#include "minigames/flavour_pick/FlavorBottleManager.h"
#include "minigames/spraying/Perfume.h"

namespace flavorpick_test {

inline constexpr double kFrame = 1.0 / 60.0;
// The woman walks in for 2.25 s; the mini-games start in the frame she arrives.
inline constexpr int kWalkInFrames = 135;
// The bottles rise for one second when the flavour pick is played.
inline constexpr int kRiseFrames = 60;

using game::FlavorType;
using Draws = std::vector<int>;

// The level's bottle pick: hands the scene's perfume bottle to PerfumeData and is done at once.
class PerfumeHandOver : public game::MiniGame {
 public:
  void Play(game::Action finishAction) override {
    game::DataStore::Instance->PerfumeData.Perfume = engine::FindObjectOfType<game::Perfume>();
    if (finishAction) finishAction();
  }
};

// The mini-game after the flavour pick: counts its plays and runs a hook inside Play, so that a
// test can see what the scene looks like at the moment the next mini-game starts.
class NextMiniGame : public game::MiniGame {
 public:
  void Play(game::Action) override {
    ++plays;
    if (onPlay) onPlay();
  }
  int plays = 0;
  std::function<void()> onPlay;
};

inline engine::TypeRegistry& FlavorPickTestTypes() {
  static engine::TypeRegistry types = [] {
    engine::TypeRegistry t;
    game::RegisterGameTypes(t);
    t.RegisterComponent<PerfumeHandOver>("PerfumeHandOver");
    t.RegisterComponent<NextMiniGame>("NextMiniGame");
    return t;
  }();
  return types;
}

inline std::string FlavorPickContentDir() { return std::string(SILLAGE_TEST_DATA_DIR) + "/flavorpick"; }

// Angle in degrees between two rotations.
inline ::testing::AssertionResult SameRotation(engine::Quat got, engine::Quat want, float degrees = 0.01f) {
  float angle = engine::Quat::Angle(got, want);
  if (angle <= degrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

inline ::testing::AssertionResult Near(engine::Vec3 got, engine::Vec3 want, float tolerance = 1e-4f) {
  engine::Vec3 d = got - want;
  if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << got.x << ", " << got.y << ", " << got.z << ") is not within " << tolerance << " of ("
         << want.x << ", " << want.y << ", " << want.z << ")";
}

// A world with recorded haptics and the game's types; the haptics facade's static state is reset
// around it.
struct FlavorWorldState {
  FlavorWorldState() {
    game::TapticQuor::ResetState();
    world.services().Set<engine::Haptics>(haptics);
  }
  ~FlavorWorldState() { game::TapticQuor::ResetState(); }
  FlavorWorldState(const FlavorWorldState&) = delete;
  FlavorWorldState& operator=(const FlavorWorldState&) = delete;

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  // Replaces the shared generator by one that hands out exactly `draws`, in order.
  engine::ScriptedRandom& Script(const Draws& draws) {
    auto scripted = std::make_unique<engine::ScriptedRandom>();
    for (int d : draws) scripted->PushInt(d);
    engine::ScriptedRandom& ref = *scripted;
    world.SetRandomSource(std::move(scripted));
    return ref;
  }
  void Unscript(std::uint64_t seed = 7) {
    world.SetRandomSource(std::make_unique<engine::SeededRandom>(seed));
  }
  std::string FirstError() const {
    for (auto& e : log.Entries())
      if (e.level == engine::LogLevel::Error) return e.text;
    return "";
  }

  engine::World world;
  engine::LogCapture log{world.log()};
  std::shared_ptr<engine::RecordingHaptics> haptics =
      std::make_shared<engine::RecordingHaptics>(world.clock());
  engine::ContentLibrary library{FlavorPickContentDir(), FlavorPickTestTypes()};
};

class FlavorWorld : public ::testing::Test, public FlavorWorldState {};

// Creation draws that give the bottles, in hierarchy order, Rose, Peach, Peanut, Citrus: one
// allergic flavour (Peanut, on the first right bottle). Worked out by hand in SelectionTest.
inline const Draws kOneAllergicDraws = {1, 0, 0, 0, 0, 0, 0, 0};
// ... and Peanut, Citrus, Rose, Cactus: two allergic flavours, on the first and the last bottle.
inline const Draws kTwoAllergicDraws = {0, 4, 3, 2, 1, 3, 2, 1};
// The request's shuffle of four bottles that keeps their order.
inline const Draws kKeepOrder = {3, 2, 1};

// The shop scene, played up to the moment the flavour pick starts. A test may hold several in
// turn (table cases); each has a world of its own.
struct Shop : FlavorWorldState {
  // Loads the shop; the level is created in the first frame with `creationDraws`, and the
  // flavour pick is played `kWalkInFrames` later with the request in bottle order.
  void Start(const Draws& creationDraws = kOneAllergicDraws) {
    library.LoadScene(world, "scenes/Shop");
    engine::ScriptedRandom& creation = Script(creationDraws);
    Frames(1);
    ASSERT_EQ(creation.Remaining(), 0u) << "the level's creation drew other than the flavour choice";
    Unscript();
    Frames(kWalkInFrames - 1);
    engine::ScriptedRandom& request = Script(kKeepOrder);
    Frames(1);
    ASSERT_EQ(request.Remaining(), 0u) << "the flavour pick was not played when the woman arrived";
    Unscript();
    ASSERT_EQ(world.failureCount(), 0) << FirstError();
  }
  // Start, then the rise: the bottles take taps from the next frame on.
  void StartAndRise(const Draws& creationDraws = kOneAllergicDraws) {
    Start(creationDraws);
    Frames(kRiseFrames);
  }

  game::FlavorBottleManager& Pick() const {
    return *game::LevelManager::Instance->GetGamesStatesManager()->FlavorBottleManager;
  }
  game::CustomerUIController& Panel() const { return *game::CustomerUIController::Instance; }
  game::PerfumeData& Data() const { return game::DataStore::Instance->PerfumeData; }
  NextMiniGame& Next() const {
    return *game::LevelManager::Instance->liveLevel()
                ->Find("Next")
                ->gameObject()
                .GetComponent<NextMiniGame>();
  }
  // A bottle by its object name ("Bottle0" .. "Bottle3").
  game::FlavorBottleItem& Bottle(int i) const {
    engine::Transform* t = Pick().transform().Find("Bottle" + std::to_string(i));
    if (!t) throw std::runtime_error("no Bottle" + std::to_string(i));
    return *t->gameObject().GetComponent<game::FlavorBottleItem>();
  }
  engine::GameObject& CompleteButton() const { return Panel().CompleteButton->gameObject(); }
  engine::CanvasGroup& CompleteGroup() const {
    return *Panel().CompleteButton->GetComponent<engine::CanvasGroup>();
  }

  // Taps a bottle's collider; the tap is handled in the next frame, which this runs.
  void Tap(game::FlavorBottleItem& bottle) {
    engine::TapResult r = engine::Taps::TapObject(bottle.gameObject());
    ASSERT_TRUE(r.ok) << r.message;
    Frames(1);
  }
  // Clicks the complete button through the interface's pointer routing.
  bool ClickComplete() { return engine::UiEvents::Of(world).ClickObject(CompleteButton()); }
  bool CompleteIsBound() { return Panel().CompleteButton->onClick.RuntimeCount() > 0; }
};

}  // namespace flavorpick_test
