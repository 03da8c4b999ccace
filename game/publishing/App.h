#pragma once
// Connects the game to the outside SDKs: starts the social-network and game-analytics SDKs when
// the main scene is created, logs the publisher SDK's start-up callbacks, and reports every
// level start, failure and completion to the publisher and the game-analytics SDKs with the
// game manager's level number.

#include "core/QuorGameManager.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class App : public engine::Behaviour {
 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // The scene's game manager (the first behaviour derived from QuorGameManager), cached once
  // found; empty when the scene has none.
  engine::Ref<QuorGameManager> GameManager();

  void OnLevelStart();
  void OnLevelFail();
  void OnLevelComplete();

  engine::Ref<QuorGameManager> _quorGameManager;
  QuorGameManager::GameEvents _onStart{this, &App::OnLevelStart};
  QuorGameManager::GameEvents _onFail{this, &App::OnLevelFail};
  QuorGameManager::GameEvents _onComplete{this, &App::OnLevelComplete};
};

}  // namespace game
