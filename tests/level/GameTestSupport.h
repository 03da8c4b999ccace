#pragma once
// Shared pieces of the game's behaviour tests: a mini-game the test finishes by hand, a content
// library over the fixtures in tests/data/content, and a subscription that is always removed.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "core/QuorGameManager.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/settings/StoredSettings.h"
#include "level/MiniGame.h"

namespace game_test {

inline constexpr double kFrame = 1.0 / 60.0;

// The names of the mini-games' objects in the order they were played, across one test.
inline std::vector<std::string>& PlayJournal() {
  static std::vector<std::string> plays;
  return plays;
}

// A mini-game that notes each Play and keeps the finish callback for the test to call.
class ScriptedMiniGame : public game::MiniGame {
 public:
  void Play(game::Action finishAction) override {
    ++plays;
    _finishAction = std::move(finishAction);
    PlayJournal().push_back(name());
  }
  // Calls the finish callback of the last Play, as the mini-game does when the player is done.
  void Finish() {
    ASSERT_TRUE(_finishAction) << name() << " was not played, or got no finish callback";
    auto action = _finishAction;
    action();
  }
  int plays = 0;

 private:
  game::Action _finishAction;
};

// The game's types and the test mini-game, in a registry of the test's own.
inline engine::TypeRegistry& GameTestTypes() {
  static engine::TypeRegistry types = [] {
    engine::TypeRegistry t;
    game::RegisterGameTypes(t);
    t.RegisterComponent<ScriptedMiniGame>("ScriptedMiniGame");
    return t;
  }();
  return types;
}

inline std::string TestContentDir() { return std::string(SILLAGE_TEST_DATA_DIR) + "/content"; }

// Subscribes to one of the static level events for the length of a scope. The events outlive
// every world, so a test must never leave a subscriber behind.
class Subscription {
 public:
  Subscription(game::QuorGameManager::LevelEvent& event, game::QuorGameManager::GameEvents handler)
      : event_(event), handler_(std::move(handler)) {
    event_.Add(handler_);
  }
  ~Subscription() { event_.Remove(handler_); }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

 private:
  game::QuorGameManager::LevelEvent& event_;
  game::QuorGameManager::GameEvents handler_;
};

}  // namespace game_test
