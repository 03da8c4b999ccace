#pragma once
// The flavour-pick mini-game.
// STAND-IN: the bottles, pours and request panel come with the mini-games; until then this
// mini-game has nothing to show and so never finishes.

#include "_game/Scripts/Game/MiniGame.h"

namespace game {

class FlavorBottleManager : public MiniGame {
 public:
  void Play(Action action) override { _finishAction = std::move(action); }

 private:
  Action _finishAction;
};

}  // namespace game
