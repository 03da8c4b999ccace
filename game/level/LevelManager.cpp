#include "level/LevelManager.h"

#include <algorithm>
#include <limits>

#include "characters/CharacterAnimationController.h"
#include "engine/content/ContentLibrary.h"
#include "engine/settings/StoredSettings.h"
#include "engine/tween/TweenSystem.h"
#include "interface/CustomerUIController.h"
#include "interface/LevelCompleteCanvasController.h"
#include "level/DataStore.h"
#include "scene/CameraManager.h"
#include "scene/EnvironmentController.h"
#include "scene/LightController.h"

namespace game {

namespace {

// The level index moved by `by`, held at the ends of the stored int's range: an index that has
// counted that far stays there rather than wrapping round.
int MovedIndex(int index, int by) {
  const long long moved = static_cast<long long>(index) + by;
  return static_cast<int>(
      std::clamp<long long>(moved, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

void LevelManager::Awake() {
  if (RegisterSceneSingleton(Instance, this, SingletonVariant::Warning)) {
    // A discarded copy still reaches the start step of its frame before it is destroyed.
    _discarded = true;
    return;
  }
}

void LevelManager::Start() {
  if (_discarded) return;
  // Runs after every creation step of the main scene.
  ClearOldLevel();
  SetupLevel();
}

void LevelManager::ClearOldLevel() {
  if (_liveLevel) engine::Destroy(engine::Ref<engine::GameObject>(&_liveLevel->gameObject()));
  LevelCompleteCanvasController::Instance->Hide();
  EnvironmentController::Instance->Table->SetActive(true);
  LightController::Instance->ResetRendererList();
  CameraManager::Instance->ResetRendererList();
  CustomerUIController::Instance->ResetUI();
  DataStore::Instance->PerfumeData.IsFail = false;
}

int LevelManager::RecordIndexOf(int levelIndex) const {
  int n = LevelListSo->LevelSos.Count();
  if (n == 0) return 0;  // the lookup that follows reports the empty list
  int r = levelIndex % n;
  return r < 0 ? r + n : r;
}

void LevelManager::SetupLevel() {
  ++_levelSerial;
  int levelIndex = engine::PlayerPrefs::GetInt(LevelPrefName, 0);
  if (LevelListSo->LevelSos.Empty()) {
    engine::Log::Error("The level list " + LevelListSo->name + " holds no level");
    return;
  }
  _liveSo = LevelListSo->LevelSos[RecordIndexOf(levelIndex)];
  _liveLevel = engine::Ref<engine::Transform>(&engine::Instantiate(_liveSo->Prefab)->transform());
  _liveGameStatesManager = _liveLevel->gameObject().GetComponentInChildren<GameStatesManager>();
  if (!_liveGameStatesManager) {
    engine::Log::Error("The level template " + _liveSo->Prefab->path + " has no GameStatesManager");
    return;
  }
  _liveGameStatesManager->SetupMiniGameList(_liveSo->MiniGameTypes);
  CameraManager::Instance->GoToWaypoint(_liveGameStatesManager->BaseWaypoint);

  LevelStart();
  engine::Ref<LevelManager> self(this);
  CharacterAnimationController::Instance->GirlComeAnimation([self] {
    // The sequencer of the level live when the walk-in ends.
    if (self) self->_liveGameStatesManager->StartMiniGames();
  });
}

void LevelManager::LevelCompleted(bool isSuccess) {
  // The screen belongs to the level that ended: a ring box that opens, or a delay that runs out,
  // after the player has already moved on must not bring it back over the next level.
  engine::Ref<LevelManager> self(this);
  const int serial = _levelSerial;
  auto stillThisLevel = [self, serial] { return self && self->_levelSerial == serial; };
  if (isSuccess) {
    engine::PlayerPrefs::SetInt(LevelPrefName, MovedIndex(engine::PlayerPrefs::GetInt(LevelPrefName, 0), 1));
    CharacterAnimationController::Instance->GirlSuccessAnimation();
    CharacterAnimationController::Instance->ManComeAndKneeAnimation([stillThisLevel] {
      if (stillThisLevel()) LevelCompleteCanvasController::Instance->Show(true);
    });
    // Stored before it is reported: once a listener has told anyone (a level line, an analytics
    // row), the progress must already be on disk.
    engine::PlayerPrefs::Save();
    LevelComplete();
  } else {
    CharacterAnimationController::Instance->GirlCry();
    engine::Tweens::DelayedCall(
        3.0f,
        [stillThisLevel] {
          if (stillThisLevel()) LevelCompleteCanvasController::Instance->Show(false);
        },
        /*ignoreTimeScale=*/true);
    engine::PlayerPrefs::Save();
    LevelFail();
  }
}

int LevelManager::GetLevel() { return engine::PlayerPrefs::GetInt(LevelPrefName, 0); }
std::string LevelManager::GetLevelString() { return std::to_string(GetLevel()); }
void LevelManager::PreviousLevel() { JumpToLevel(MovedIndex(GetLevel(), -1)); }
void LevelManager::RestartLevel() { JumpToLevel(GetLevel()); }
void LevelManager::SkipLevel() { JumpToLevel(MovedIndex(GetLevel(), 1)); }

void LevelManager::JumpToLevel(int targetLevel) {
  engine::PlayerPrefs::SetInt(LevelPrefName, targetLevel);
  engine::PlayerPrefs::Save();
  ClearOldLevel();
  SetupLevel();
}

}  // namespace game
