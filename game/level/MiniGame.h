#pragma once
// A mini-game of a level. Designers set its kind; the level's sequencer plays it in turn.

#include "core/SceneSingleton.h"
#include "engine/content/Field.h"
#include "level/MiniGameType.h"

namespace game {

class MiniGame : public engine::Behaviour {
 public:
  game::MiniGameType Type = game::MiniGameType::None;

  // Starts the mini-game; `finishAction` (may be empty) is called once the player is done.
  virtual void Play(Action finishAction) = 0;

  void VisitFields(engine::FieldVisitor& v) override { v("Type", Type); }

 private:
  // Plays this mini-game on its own, with nothing to call afterwards.
  void PlayButton() {
    Play([] {});
  }
};

}  // namespace game
