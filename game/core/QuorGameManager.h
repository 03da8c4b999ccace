#pragma once
// Base of the level manager: the three static level events, the level navigation to override,
// and the base's own level saving under "level".

#include <string>

#include "core/SceneSingleton.h"
#include "engine/content/Field.h"
#include "engine/core/Delegate.h"

namespace game {

class QuorGameManager : public engine::Behaviour {
 public:
  using GameEvents = engine::Delegate<>;

  // An event anyone may subscribe to and only the game manager may raise.
  class LevelEvent {
   public:
    void Add(GameEvents handler) { event_.Add(std::move(handler)); }
    void Remove(const GameEvents& handler) { event_.Remove(handler); }
    std::size_t SubscriberCount() const { return event_.Count(); }

   private:
    friend class QuorGameManager;
    engine::Event<> event_;
  };

  static LevelEvent OnLevelStart;
  static LevelEvent OnLevelFail;
  static LevelEvent OnLevelComplete;

  static constexpr const char* LevelSaveString = "level";

  bool ShouldSaveProgress = true;

  // Navigation. The base only reports that it must be overridden and fails.
  virtual int GetLevel();
  virtual std::string GetLevelString();
  virtual void PreviousLevel();
  virtual void RestartLevel();
  virtual void SkipLevel();
  virtual void JumpToLevel(int targetLevel);
  virtual void SaveLevel(int targetLevel);

  int GetSavedLevel();

  void VisitFields(engine::FieldVisitor& v) override { v("ShouldSaveProgress", ShouldSaveProgress); }

 protected:
  void LevelStart();
  void LevelFail();
  void LevelComplete();

 private:
  [[noreturn]] void NotOverridden();
};

}  // namespace game
