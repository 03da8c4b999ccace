#pragma once
// Owns the life of a level: picks the level record from the stored level index, creates the
// level from its template, lets the woman walk in, starts the mini-games, and plays the ending
// when a spray reaction reports the outcome.

#include <string>

#include "core/QuorGameManager.h"
#include "level/GameStatesManager.h"
#include "level/records/LevelSo.h"

namespace game {

class LevelManager : public QuorGameManager {
 public:
  inline static engine::Ref<LevelManager> Instance;
  static constexpr const char* LevelPrefName = "LevelIndex";

  engine::Shared<game::LevelListSo> LevelListSo;

  // The end of the level, called by the arm or chest reaction.
  void LevelCompleted(bool isSuccess);

  int GetLevel() override;
  std::string GetLevelString() override;
  void PreviousLevel() override;
  void RestartLevel() override;
  void SkipLevel() override;
  void JumpToLevel(int targetLevel) override;

  const engine::Ref<GameStatesManager>& GetGamesStatesManager() const { return _liveGameStatesManager; }
  const engine::Ref<engine::Transform>& liveLevel() const { return _liveLevel; }
  engine::Shared<LevelSo> liveSo() const { return _liveSo; }
  // The record a level index names: the index modulo the number of records, kept inside the
  // list for negative indexes too.
  int RecordIndexOf(int levelIndex) const;

  void VisitFields(engine::FieldVisitor& v) override {
    QuorGameManager::VisitFields(v);
    v("LevelListSo", LevelListSo);
  }

 protected:
  void Awake() override;
  void Start() override;

 private:
  void ClearOldLevel();
  void SetupLevel();

  engine::Ref<engine::Transform> _liveLevel;
  engine::Shared<LevelSo> _liveSo;
  engine::Ref<GameStatesManager> _liveGameStatesManager;
  bool _discarded = false;  // a duplicate: it does nothing
  int _levelSerial = 0;     // counts level set-ups, to tell a late ending callback from the live level's
};

}  // namespace game
