#pragma once
// Whole levels on the shipped content: a game session on the real main scene with the built-in
// player, stepped on the virtual clock at 60 frames per second, with the level events, the
// level-complete screen's shows and the log recorded as they happen.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/services/Audio.h"
#include "engine/services/RecordingHaptics.h"
#include "engine/settings/StoredSettings.h"
#include "engine/ui/Ui.h"
#include "game/interface/CanvasController.h"
#include "game/interface/LevelCompleteCanvasController.h"
#include "game/level/GameStatesManager.h"
#include "game/level/LevelManager.h"

namespace wholelevel_test {

inline constexpr double kFrame = 1.0 / 60.0;

// A fresh data folder per test, removed afterwards.
inline std::filesystem::path TestFolder(const std::string& what) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  for (char& c : name)
    if (c == '/') c = '-';
  auto dir = std::filesystem::temp_directory_path() / ("sillage-wholelevel-" + name + "-" + what);
  std::filesystem::remove_all(dir);
  return dir;
}

class Shop : public ::testing::Test {
 protected:
  struct Ending {
    bool success;
    int storedIndex;  // "LevelIndex" as the level events' listeners read it
    double real;      // unscaled seconds
  };
  struct Start {
    int storedIndex;
    int record;
  };

  void SetUp() override { Open(1); }
  void TearDown() override { Close(); }

  void Open(std::uint64_t seed) {
    data_ = TestFolder("data");
    sillage::SessionOptions options;
    options.contentDir = SILLAGE_CONTENT_DIR;
    options.dataDir = data_;
    options.seed = seed;
    session_ = std::make_unique<sillage::GameSession>(options);
    // The game keeps only its latest pulses and sounds; the tests read every one.
    world().services().Set<engine::Haptics>(std::make_shared<engine::RecordingHaptics>(world().clock()));
    world().services().Set<engine::Audio>(std::make_shared<engine::RecordingAudio>(world().clock()));
    log_ = std::make_unique<engine::LogCapture>(world().log());
    game::QuorGameManager::OnLevelStart.Add(onStart_);
    game::QuorGameManager::OnLevelComplete.Add(onComplete_);
    game::QuorGameManager::OnLevelFail.Add(onFail_);
    game::CanvasController::PanelEvents.Add(onPanel_);
    game::GameStatesManager::MiniGameStarted.Add(onMiniGame_);
    session_->LoadMainScene();
  }
  void Close() {
    if (!session_) return;
    game::QuorGameManager::OnLevelStart.Remove(onStart_);
    game::QuorGameManager::OnLevelComplete.Remove(onComplete_);
    game::QuorGameManager::OnLevelFail.Remove(onFail_);
    game::CanvasController::PanelEvents.Remove(onPanel_);
    game::GameStatesManager::MiniGameStarted.Remove(onMiniGame_);
    player_.reset();
    log_.reset();
    session_.reset();
    std::filesystem::remove_all(data_);
  }

  engine::World& world() { return session_->world(); }
  game::LevelManager& levels() { return *game::LevelManager::Instance; }

  // Puts a built-in player with this policy in charge (replacing the one playing).
  void Play(sillage::AutoplayPolicy policy, std::uint64_t seed = 1) {
    player_ = std::make_unique<sillage::Autoplayer>(world(), policy, seed);
  }
  void StopPlaying() { player_.reset(); }

  // One frame, the player looking at the last one first, as the headless runner does.
  void Frame() {
    if (player_) player_->Tick();
    world().Step(kFrame);
    if (onFrame_) onFrame_();
  }
  void Seconds(double real) {
    const double end = world().clock().realTime() + real - engine::kTimeEpsilon;
    while (world().clock().realTime() < end) Frame();
  }
  // Frames until `done` holds, for at most `limit` seconds of real time; false if it never did.
  bool RunUntil(const std::function<bool()>& done, double limit = 240) {
    const double end = world().clock().realTime() + limit;
    while (!done()) {
      if (world().clock().realTime() > end) return false;
      Frame();
    }
    return true;
  }
  // Runs a check after every frame (empty to stop).
  void EveryFrame(std::function<void()> check) { onFrame_ = std::move(check); }

  int StoredLevel() { return world().settings().GetInt(game::LevelManager::LevelPrefName, 0); }
  int LiveRecord() {
    auto& list = levels().LevelListSo->LevelSos;
    for (int i = 0; i < list.Count(); ++i)
      if (list[i] == levels().liveSo()) return i;
    return -1;
  }

  // Errors in the log or failed handlers so far, and the first one's text.
  int Errors() const { return log_->Count(engine::LogLevel::Error) + session_->world().failureCount(); }
  std::string FirstError() const {
    for (const auto& e : log_->Entries())
      if (e.level == engine::LogLevel::Error) return e.text;
    return "";
  }
  int Warnings() const { return log_->Count(engine::LogLevel::Warning); }

  const std::vector<Ending>& endings() const { return endings_; }
  const std::vector<Start>& starts() const { return starts_; }
  // Unscaled times of the level-complete screen's shows.
  const std::vector<double>& screenShows() const { return screenShows_; }
  const std::vector<game::MiniGameType>& miniGames() const { return miniGames_; }

 private:
  void Ended(bool success) { endings_.push_back({success, StoredLevel(), world().clock().realTime()}); }

  std::filesystem::path data_;
  std::unique_ptr<sillage::GameSession> session_;
  std::unique_ptr<engine::LogCapture> log_;
  std::unique_ptr<sillage::Autoplayer> player_;
  std::function<void()> onFrame_;
  std::vector<Ending> endings_;
  std::vector<Start> starts_;
  std::vector<double> screenShows_;
  std::vector<game::MiniGameType> miniGames_;
  game::QuorGameManager::GameEvents onStart_{[this] { starts_.push_back({StoredLevel(), LiveRecord()}); }};
  game::QuorGameManager::GameEvents onComplete_{[this] { Ended(true); }};
  game::QuorGameManager::GameEvents onFail_{[this] { Ended(false); }};
  engine::Delegate<const std::string&, const char*> onPanel_{[this](const std::string& name, const char* op) {
    if (name == "LevelCompleteCanvas" && std::string(op) == "show")
      screenShows_.push_back(world().clock().realTime());
  }};
  engine::Delegate<game::MiniGameType> onMiniGame_{
      [this](game::MiniGameType type) { miniGames_.push_back(type); }};
};

}  // namespace wholelevel_test
