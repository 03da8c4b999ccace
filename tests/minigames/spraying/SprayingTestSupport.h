#pragma once
// Shared pieces of the spraying tests: a world on the virtual clock over the fixtures in
// tests/data/spraying, with recorded haptics and in-memory settings; taps through engine::Taps;
// a flavour pick that stays out of the way; a random source the test scripts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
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
#include "engine/settings/StoredSettings.h"
#include "level/DataStore.h"
#include "minigames/flavour_pick/FlavorBottleManager.h"
#include "minigames/spraying/Perfume.h"
#include "minigames/spraying/PerfumeSprayController.h"

namespace spraying_test {

inline constexpr double kFrame = 1.0 / 60.0;

// The level's flavour-pick mini-game, without its set-up (its bottles and funnel are not part of
// these fixtures): found by the sequencer like the real one, and it counts its plays.
class QuietFlavorPick : public game::FlavorBottleManager {
 public:
  void Play(game::Action) override { ++plays; }
  int plays = 0;

 protected:
  void Awake() override {}
};

inline engine::TypeRegistry& Types() {
  static engine::TypeRegistry types = [] {
    engine::TypeRegistry t;
    game::RegisterGameTypes(t);
    t.RegisterComponent<QuietFlavorPick>("QuietFlavorPick");
    return t;
  }();
  return types;
}

inline std::string DataDir() { return std::string(SILLAGE_TEST_DATA_DIR) + "/spraying"; }

// Scripted float draws for chosen ranges, in order; every other draw (the face's idle looks)
// takes the lower end of its range, integers too. The scripted ranges' draws are kept.
class QueuedRandom : public engine::RandomSource {
 public:
  struct Draw {
    float min, max;
  };
  void Queue(float min, float max, std::initializer_list<float> values) {
    Script& s = ScriptOf(min, max);
    s.values.insert(s.values.end(), values.begin(), values.end());
  }
  int Int(int min, int) override { return min; }
  float Float(float min, float max) override {
    for (Script& s : scripts_) {
      if (s.min != min || s.max != max) continue;
      draws.push_back({min, max});
      if (s.values.empty()) return min;
      float v = s.values.front();
      s.values.pop_front();
      return v;
    }
    return min;
  }
  std::vector<Draw> draws;

 private:
  struct Script {
    float min, max;
    std::deque<float> values;
  };
  Script& ScriptOf(float min, float max) {
    for (Script& s : scripts_)
      if (s.min == min && s.max == max) return s;
    scripts_.push_back({min, max, {}});
    return scripts_.back();
  }
  std::vector<Script> scripts_;
};

inline ::testing::AssertionResult Near(engine::Vec3 got, engine::Vec3 want, float tolerance = 1e-4f) {
  engine::Vec3 d = got - want;
  if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << got.x << ", " << got.y << ", " << got.z << ") is not within " << tolerance << " of ("
         << want.x << ", " << want.y << ", " << want.z << ")";
}

inline ::testing::AssertionResult Near(engine::Color got, engine::Color want, float tolerance = 1e-5f) {
  if (std::fabs(got.r - want.r) <= tolerance && std::fabs(got.g - want.g) <= tolerance &&
      std::fabs(got.b - want.b) <= tolerance && std::fabs(got.a - want.a) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << ") is not (" << want.r << ", "
         << want.g << ", " << want.b << ", " << want.a << ")";
}

// A world over the spraying fixtures, stepped at 60 frames per second.
class SprayWorld : public ::testing::Test {
 public:
  engine::World world;

 protected:
  SprayWorld() { world.services().Set<engine::Haptics>(haptics); }
  void SetUp() override { engine::ContentLibrary::SetCurrent(&library); }
  void TearDown() override {
    if (engine::ContentLibrary::Current() == &library) engine::ContentLibrary::SetCurrent(nullptr);
  }

  // Loads a main scene over the in-memory settings, which the test may fill beforehand.
  void Load(const std::string& scene) {
    world.settings().UseStorage(storage);
    library.LoadScene(world, scene);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  // Steps until the clock shows frame `frame`.
  void ToFrame(std::int64_t target) {
    while (world.clock().frame() < target) world.Step(kFrame);
  }
  std::int64_t frame() const { return world.clock().frame(); }

  // Taps the object through its collider in the next frame's input step and runs that frame.
  // Returns the frame in which the tap was handled, or -1 when it could not be made.
  std::int64_t Tap(engine::GameObject& go) {
    engine::TapResult result = engine::Taps::TapObject(go);
    Frames(1);
    return result ? frame() : -1;
  }

  engine::GameObject& Find(const std::string& name) {
    engine::Ref<engine::GameObject> go = world.FindByName(name);
    if (!go) throw std::runtime_error("no active object named " + name);
    return *go;
  }
  // An object by its path from a root ("PerfumeBottle/Cap"), active or not.
  engine::GameObject& FindAnywhere(const std::string& path) {
    const auto slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (engine::GameObject* root : world.roots()) {
      if (root->name() != first) continue;
      if (slash == std::string::npos) return *root;
      if (engine::Transform* t = root->transform().Find(path.substr(slash + 1))) return t->gameObject();
    }
    throw std::runtime_error("no object at " + path);
  }

  QueuedRandom& ScriptRandom() {
    auto source = std::make_unique<QueuedRandom>();
    QueuedRandom& r = *source;
    world.SetRandomSource(std::move(source));
    return r;
  }

  // Pulses whose frame lies in [from, to].
  int PulsesBetween(std::int64_t from, std::int64_t to) const {
    int n = 0;
    for (const auto& p : haptics->pulses())
      if (p.frame >= from && p.frame <= to) ++n;
    return n;
  }

  int Errors() const { return log.Count(engine::LogLevel::Error); }
  std::string FirstError() const {
    for (auto& e : log.Entries())
      if (e.level == engine::LogLevel::Error) return e.text;
    return "";
  }

  engine::LogCapture log{world.log()};
  std::shared_ptr<engine::RecordingHaptics> haptics =
      std::make_shared<engine::RecordingHaptics>(world.clock());
  std::shared_ptr<engine::MemorySettingsStorage> storage = std::make_shared<engine::MemorySettingsStorage>();
  engine::ContentLibrary library{DataDir(), Types()};
};

// The bottle scene: the bottle from its template with the data store, the bottle poses, the
// haptic patterns, a camera and three fluid emitters (one inactive). The data store's perfume is
// this bottle, as the bottle pick leaves it.
class BottleWorld : public SprayWorld {
 protected:
  void SetUp() override {
    SprayWorld::SetUp();
    Load("scenes/Bottle");
    bottle = &Find("PerfumeBottle");
    perfume = bottle->GetComponent<game::Perfume>().get();
    spray = bottle->GetComponent<game::PerfumeSprayController>().get();
    ASSERT_TRUE(perfume && spray);
    game::DataStore::Instance->PerfumeData.Perfume = perfume;
    Frames(1);
  }
  game::PerfumeData& Data() { return game::DataStore::Instance->PerfumeData; }

  engine::GameObject* bottle = nullptr;
  game::Perfume* perfume = nullptr;
  game::PerfumeSprayController* spray = nullptr;
};

}  // namespace spraying_test
