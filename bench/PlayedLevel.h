#pragma once
// One level of the shipped content played by the built-in player (success policy, seed 1,
// settings kept in memory), a frame at a time, with what the per-frame allocation benchmarks
// sort frames by: the mini-game playing, and whether a frame counts (half a second past the
// mini-game's start, and neither a frame in which the player acts nor the one after).
//
//   bench::PlayedLevel level("sillage-bench-data");
//   while (level.More()) {
//     level.player().Tick();
//     level.world().Step(1.0 / 60);
//     ...
//     if (level.Counts()) tally[level.miniGame()] += ...;
//   }

#include <filesystem>
#include <memory>
#include <string>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "engine/content/Enum.h"
#include "engine/core/Delegate.h"
#include "engine/settings/StoredSettings.h"
#include "game/level/GameStatesManager.h"
#include "game/level/LevelManager.h"

namespace bench {

class PlayedLevel {
 public:
  // Frames after a mini-game starts that are its set-up, left out.
  static constexpr int kSettle = 30;

  explicit PlayedLevel(const char* dataDirName) : session_(Options(dataDirName)) {
    session_.world().settings().UseStorage(std::make_shared<engine::MemorySettingsStorage>());
    session_.LoadMainScene();
    player_ = std::make_unique<sillage::Autoplayer>(session_.world(), sillage::AutoplayPolicy::Success, 1);
    game::GameStatesManager::MiniGameStarted.Add(started_);
    first_ = LiveLevel();
  }
  ~PlayedLevel() { game::GameStatesManager::MiniGameStarted.Remove(started_); }
  PlayedLevel(const PlayedLevel&) = delete;
  PlayedLevel& operator=(const PlayedLevel&) = delete;

  engine::World& world() { return session_.world(); }
  sillage::Autoplayer& player() { return *player_; }

  // Before each frame: whether to play it (until the next level is live, two minutes at most).
  // Takes the frame before into the counts.
  bool More() {
    if (frame_ > 0) {
      ++sinceStart_;
      quietFor_ = player_->actions() != lastActions_ ? 0 : quietFor_ + 1;
      lastActions_ = player_->actions();
      const engine::Ref<engine::Transform> live = LiveLevel();
      if (!first_) first_ = live;
      if (first_ && !(live == first_)) return false;
    }
    return frame_++ < 120 * 60;
  }

  // After a frame: the mini-game it belongs to (empty before the first starts), and whether it
  // counts.
  const std::string& miniGame() const { return current_; }
  bool Counts() const { return !current_.empty() && sinceStart_ + 1 > kSettle && Quiet() > 1; }

 private:
  static sillage::SessionOptions Options(const char* dataDirName) {
    sillage::SessionOptions o;
    o.contentDir = SILLAGE_CONTENT_DIR;
    o.dataDir = std::filesystem::temp_directory_path() / dataDirName;
    return o;
  }
  static engine::Ref<engine::Transform> LiveLevel() {
    return game::LevelManager::Instance ? game::LevelManager::Instance->liveLevel() : engine::Ref<engine::Transform>{};
  }
  // Frames since the player last acted, this one included.
  int Quiet() const { return player_->actions() != lastActions_ ? 0 : quietFor_ + 1; }

  sillage::GameSession session_;
  std::unique_ptr<sillage::Autoplayer> player_;
  std::string current_;
  int sinceStart_ = 0, quietFor_ = 0, lastActions_ = 0, frame_ = 0;
  engine::Ref<engine::Transform> first_;
  engine::Delegate<game::MiniGameType> started_{[this](game::MiniGameType type) {
    current_ = engine::EnumName(type);
    sinceStart_ = 0;
  }};
};

}  // namespace bench
