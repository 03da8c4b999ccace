#pragma once
// The effects of a spray reaction: particle systems to play and objects that pop up. Each Play
// returns a delayed call whose end marks the end of the effect; the caller hangs its own
// completion on it.

#include "engine/content/Field.h"
#include "engine/core/Component.h"
#include "engine/core/List.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/tween/TweenSystem.h"

namespace game {

class ReactionParticlesController : public engine::Behaviour {
 public:
  // Particle starts wait this long (real time, ignoring the time scale).
  static constexpr float FailParticleDelay = 1.0f;
  static constexpr float SuccessParticleDelay = 0.5f;
  // Fail objects wait a random time in this range (seconds), then grow over FailObjectGrowTime.
  static constexpr float FailObjectMinDelay = 1.0f;
  static constexpr float FailObjectMaxDelay = 2.0f;
  static constexpr float FailObjectGrowTime = 2.0f;
  // How long each effect lasts for the caller (scaled game time).
  static constexpr float FailDuration = 3.0f;
  static constexpr float SuccessDuration = 2.5f;

  engine::List<engine::Ref<engine::ParticleSystem>> FailParticles;
  engine::List<engine::Ref<engine::ParticleSystem>> SuccessParticles;
  engine::List<engine::Ref<engine::Transform>> FailObjects;
  // Carried for the designers; no effect uses them.
  engine::List<engine::Ref<engine::Transform>> SuccessObjects;
  // Range of the uniform scale each fail object grows to: x the lower bound, y the upper.
  engine::Vec2 FailTargetScale{1, 1};
  engine::Vec2 SuccessTargetScale{1, 1};

  // Fail particles after 1 s; each fail object grows (out-bounce, 2 s) to a drawn scale after a
  // drawn delay of 1 to 2 s. Returns a 3 s delayed call.
  engine::Tween PlayFail();
  // Success particles after 0.5 s. Returns a 2.5 s delayed call.
  engine::Tween PlaySuccess();

  void VisitFields(engine::FieldVisitor& v) override {
    v("FailParticles", FailParticles);
    v("SuccessParticles", SuccessParticles);
    v("FailObjects", FailObjects);
    v("SuccessObjects", SuccessObjects);
    v("FailTargetScale", FailTargetScale);
    v("SuccessTargetScale", SuccessTargetScale);
  }
};

}  // namespace game
