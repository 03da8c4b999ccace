#pragma once
// The level's sequencer: matches the level record's kinds to the mini-games beneath it, hands
// the level's fluid renderers to the light and the camera, and plays the mini-games in turn.

#include "engine/core/Delegate.h"
#include "engine/core/List.h"
#include "engine/core/Ptr.h"
#include "level/MiniGame.h"
#include "level/enums/Waypoint.h"

namespace game {

class FlavorBottleManager;

class GameStatesManager : public engine::Behaviour {
 public:
  game::Waypoint BaseWaypoint = game::Waypoint::FlavorPick;
  // Found during set-up; empty when the level has no flavour pick.
  engine::Ref<game::FlavorBottleManager> FlavorBottleManager;

  // Each mini-game as the sequencer starts it (the headless runner's trace listens).
  inline static engine::Event<MiniGameType> MiniGameStarted;

  void SetupMiniGameList(const engine::List<MiniGameType>& miniGameTypes);
  void StartMiniGames();

  const engine::List<engine::Ref<MiniGame>>& miniGames() const { return _miniGames; }
  int index() const { return _index; }
  // True once StartMiniGames has played the first mini-game.
  bool started() const { return _started; }

  void VisitFields(engine::FieldVisitor& v) override { v("BaseWaypoint", BaseWaypoint); }

 private:
  void MiniGameCompleted();
  void Play(int position);

  // The level record's own list, not a copy.
  engine::Ptr<const engine::List<MiniGameType>> _miniGameTypes;
  engine::List<engine::Ref<MiniGame>> _miniGames;
  int _index = 0;
  bool _started = false;
};

}  // namespace game
