/*
 * Raises the three level events on behalf of derived managers and stores one level number in
 * PlayerPrefs; navigation calls log an error and throw unless a derived class overrides them.
 */
#include "core/QuorGameManager.h"

#include "engine/core/Errors.h"
#include "engine/core/Platform.h"
#include "engine/settings/StoredSettings.h"

namespace game {

// The events are static, so a handler outlives any one manager and stays until removed.
QuorGameManager::LevelEvent QuorGameManager::OnLevelStart;
QuorGameManager::LevelEvent QuorGameManager::OnLevelFail;
QuorGameManager::LevelEvent QuorGameManager::OnLevelComplete;

void QuorGameManager::NotOverridden() {
  engine::Log::Error("Please override this method first!");
  throw engine::NotImplementedError();
}

int QuorGameManager::GetLevel() { NotOverridden(); }
std::string QuorGameManager::GetLevelString() { NotOverridden(); }
void QuorGameManager::PreviousLevel() { NotOverridden(); }
void QuorGameManager::RestartLevel() { NotOverridden(); }
void QuorGameManager::SkipLevel() { NotOverridden(); }
void QuorGameManager::JumpToLevel(int) { NotOverridden(); }

void QuorGameManager::SaveLevel(int targetLevel) {
  // A false ShouldSaveProgress blocks saving only in the editor; elsewhere the level is written
  // regardless.
  if (engine::Platform::Current().isEditor && !ShouldSaveProgress) {
    engine::Log::Info("ShouldSaveProgress is false. Saving is disabled.");
    return;
  }
  engine::PlayerPrefs::SetInt(LevelSaveString, targetLevel);
  engine::PlayerPrefs::Save();
}

// Without a stored value this gives 0, indistinguishable from a saved level 0.
int QuorGameManager::GetSavedLevel() { return engine::PlayerPrefs::GetInt(LevelSaveString, 0); }

void QuorGameManager::LevelStart() { OnLevelStart.event_.Invoke(); }
void QuorGameManager::LevelFail() { OnLevelFail.event_.Invoke(); }
void QuorGameManager::LevelComplete() { OnLevelComplete.event_.Invoke(); }

}  // namespace game
