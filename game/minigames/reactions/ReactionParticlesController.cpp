#include "minigames/reactions/ReactionParticlesController.h"

#include "engine/core/Random.h"

namespace game {

namespace {

// Plays each live system of `systems` `delay` seconds of real time from now; a system destroyed
// meanwhile is passed over.
void PlayAfter(const engine::List<engine::Ref<engine::ParticleSystem>>& systems, float delay) {
  for (const auto& system : systems) {
    engine::Tweens::DelayedCall(
        delay,
        [system] {
          if (system) system->Play();
        },
        /*ignoreTimeScale=*/true);
  }
}

}  // namespace

engine::Tween ReactionParticlesController::PlayFail() {
  PlayAfter(FailParticles, FailParticleDelay);
  for (const auto& object : FailObjects) {
    if (!object) continue;
    const float targetScale = engine::Random::Range(FailTargetScale.x, FailTargetScale.y);
    const float delay = engine::Random::Range(FailObjectMinDelay, FailObjectMaxDelay);
    engine::Tweens::Scale(*object, targetScale, FailObjectGrowTime)
        .SetEase(engine::Ease::OutBounce)
        .SetDelay(delay);
  }
  return engine::Tweens::DelayedCall(FailDuration, [] {});
}

engine::Tween ReactionParticlesController::PlaySuccess() {
  PlayAfter(SuccessParticles, SuccessParticleDelay);
  return engine::Tweens::DelayedCall(SuccessDuration, [] {});
}

}  // namespace game
