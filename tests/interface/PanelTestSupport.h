#pragma once
// Shared pieces of the panel and pick tests: a world on the virtual clock with recording
// haptics, a content library over tests/data/minigames_ui (or another fixture folder), and
// presses that go through the interface's event routing.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameTypes.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/services/RecordingHaptics.h"
#include "engine/settings/StoredSettings.h"
#include "engine/ui/Ui.h"
#include "haptics/TapticQuor.h"
#include "level/MiniGame.h"

namespace panels_test {

inline constexpr double kFrame = 1.0 / 60.0;
// Frames of a 0.3 s fade and of the 0.25 s shrink at 60 frames per second.
inline constexpr int kFadeFrames = 18;
inline constexpr int kShrinkFrames = 15;

// Stands for the mini-games of the level flow's test levels: it is played and never finishes.
class IdleMiniGame : public game::MiniGame {
 public:
  void Play(game::Action) override { ++plays; }
  int plays = 0;
};

inline engine::TypeRegistry& Types() {
  static engine::TypeRegistry types = [] {
    engine::TypeRegistry t;
    game::RegisterGameTypes(t);
    // The name the level flow's test levels (tests/data/content) give their mini-games.
    t.RegisterComponent<IdleMiniGame>("ScriptedMiniGame");
    return t;
  }();
  return types;
}

inline std::string PanelDataDir() { return std::string(SILLAGE_TEST_DATA_DIR) + "/minigames_ui"; }
inline std::string GameDataDir() { return std::string(SILLAGE_TEST_DATA_DIR) + "/content"; }

class PanelWorld : public ::testing::Test {
 protected:
  explicit PanelWorld(const std::string& contentDir = PanelDataDir()) : library(contentDir, Types()) {
    game::TapticQuor::ResetState();
    world.services().Set<engine::Haptics>(haptics);
    world.settings().UseStorage(storage);
  }
  ~PanelWorld() override { game::TapticQuor::ResetState(); }

  void Load(const std::string& scene) { library.LoadScene(world, scene); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  engine::GameObject& Object(const std::string& name) {
    engine::Ref<engine::GameObject> go = world.FindByName(name);
    if (!go) throw std::runtime_error("no active object named " + name);
    return *go;
  }
  template <class T>
  T& Get(const std::string& name) {
    engine::Ref<T> c = Object(name).GetComponent<T>();
    if (!c) throw std::runtime_error(name + " has no such component");
    return *c;
  }
  // A press and release on the object's button, as the headless runner clicks; false when the
  // button does not take presses now.
  bool Click(engine::GameObject& go) { return engine::UiEvents::Of(world).ClickObject(go); }
  // A press and release at the centre of the object's rectangle, routed to whatever is on top.
  bool Tap(engine::GameObject& go) {
    engine::Vec2 at = go.GetComponent<engine::RectTransform>()->rect().center();
    auto& events = engine::UiEvents::Of(world);
    events.PointerDown(at);
    return events.PointerUp(at);
  }
  int LightPulses() const { return haptics->Count(engine::HapticStrength::Light); }
  std::string FirstError() const {
    for (auto& e : log.Entries())
      if (e.level == engine::LogLevel::Error) return e.text;
    return "";
  }

  engine::World world;
  engine::LogCapture log{world.log()};
  std::shared_ptr<engine::RecordingHaptics> haptics =
      std::make_shared<engine::RecordingHaptics>(world.clock());
  std::shared_ptr<engine::MemorySettingsStorage> storage = std::make_shared<engine::MemorySettingsStorage>();
  engine::ContentLibrary library;
};

// Subscribes to a static event for the length of a scope: the events outlive every world.
template <class E, class H>
class ScopedHandler {
 public:
  ScopedHandler(E& event, H handler) : event_(event), handler_(std::move(handler)) { event_.Add(handler_); }
  ~ScopedHandler() { event_.Remove(handler_); }
  ScopedHandler(const ScopedHandler&) = delete;
  ScopedHandler& operator=(const ScopedHandler&) = delete;

 private:
  E& event_;
  H handler_;
};

}  // namespace panels_test
