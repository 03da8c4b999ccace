/*
 * Turns a level's list of kinds into a queue of mini-games and plays it as a chain. Each mini-game
 * gets a finish callback that moves the index on and plays the next one. Set-up must run before
 * the start, because starting with an empty queue does nothing.
 */
#include "level/GameStatesManager.h"

#include "engine/core/GameObject.h"
#include "engine/fluid/FluidParticleRenderer.h"
#include "minigames/flavour_pick/FlavorBottleManager.h"
#include "scene/CameraManager.h"
#include "scene/LightController.h"

namespace game {

void GameStatesManager::SetupMiniGameList(const engine::List<MiniGameType>& miniGameTypes) {
  _miniGameTypes = &miniGameTypes;

  // Mini-games on inactive objects take no part.
  auto found = GetComponentsInChildren<MiniGame>(false);
  _miniGames.Clear();
  // The level's list sets the order of play, not the hierarchy. A kind without a match is skipped,
  // and a kind listed twice queues the same first match twice.
  for (MiniGameType type : miniGameTypes) {
    for (auto& game : found)
      if (game->Type == type) {
        _miniGames.Add(game);
        break;
      }
  }

  for (auto& renderer : GetComponentsInChildren<engine::FluidParticleRenderer>(true)) {
    LightController::Instance->SubscribeFluidRenderer(renderer);
    CameraManager::Instance->SubscribeFluidRenderer(renderer);
  }

  FlavorBottleManager = GetComponentInChildren<game::FlavorBottleManager>(true);
}

void GameStatesManager::StartMiniGames() {
  if (_miniGames.Empty()) return;
  _started = true;
  Play(0);
}

void GameStatesManager::Play(int position) {
  // A finish that arrives after this level was destroyed is dropped.
  engine::Ref<GameStatesManager> self(this);
  MiniGameStarted.Invoke(_miniGames[position]->Type);
  _miniGames[position]->Play([self] {
    if (self) self->MiniGameCompleted();
  });
}

void GameStatesManager::MiniGameCompleted() {
  // With two mini-games, the first finish gives 1 and plays position 1; the second gives 2, the
  // count, and ends the chain.
  ++_index;
  if (_index >= _miniGames.Count()) {
    engine::Log::Info("LevelCompleted");
    return;
  }
  Play(_index);
}

}  // namespace game
