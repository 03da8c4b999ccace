/*
 * Restarts or stops a list of particle systems together. Awake finds out whether this copy is a
 * duplicate, and Start relies on that to leave a duplicate's systems alone.
 */
#include "interface/ConfettiUiController.h"

namespace game {

void ConfettiUiController::Awake() {
  _discarded = RegisterSceneSingleton(Instance, this, SingletonVariant::Confetti);
}

void ConfettiUiController::Start() {
  if (_discarded) return;
  Stop();
}

void ConfettiUiController::Play() {
  for (auto& system : Confetti) {
    system->Restart(/*withChildren=*/true);
    system->Play(/*withChildren=*/true);
  }
}

void ConfettiUiController::Stop() {
  for (auto& system : Confetti)
    system->Stop(/*withChildren=*/true, engine::ParticleSystem::StopBehavior::StopEmitting);
}

}  // namespace game
