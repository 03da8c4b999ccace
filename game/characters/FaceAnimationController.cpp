#include "characters/FaceAnimationController.h"

#include "engine/animation/SkinnedMeshTweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace game {

void FaceAnimationController::Awake() {
  CollectComponents();
  std::string who = "FaceAnimationController on '" + name() + "'";
  if (!FaceAnimationStateContainer)
    engine::Log::Error(who + ": field 'FaceAnimationStateContainer' is not set; it shows no expression");
  if (!_skinnedMeshRenderer) {
    engine::Log::Error(who + ": its object has no SkinnedMeshRenderer");
    return;
  }
  if (!_skinnedMeshRenderer->sharedMesh()) {
    engine::Log::Error(who + ": the SkinnedMeshRenderer has no mesh");
    return;
  }
  _blendShapeLength = _skinnedMeshRenderer->blendShapeCount();
}

void FaceAnimationController::Start() {
  StartIdleRoutines();
  _idleStarted = true;
}

void FaceAnimationController::OnEnable() {
  // Deactivating the face's object stops its routines (a man leaves between two successes);
  // shown again, the face comes to life again. The first start stays in the start step.
  if (_idleStarted) StartIdleRoutines();
}

void FaceAnimationController::StartIdleRoutines() {
  // A face only disabled and enabled again still runs its routines: one set at a time.
  StopAllRoutines();
  StartRoutine(IdleEyeAnimations());
  StartRoutine(IdleEyeLooks());
  StartRoutine(IdleMouthAnimation());
}

void FaceAnimationController::CollectComponents() {
  if (!_skinnedMeshRenderer) _skinnedMeshRenderer = GetComponent<engine::SkinnedMeshRenderer>();
}

void FaceAnimationController::StartBlendShapeAnimation(float animationTime, int index, float value) {
  // Without a renderer (reported on creation) the tween would end at once without a value.
  if (!_skinnedMeshRenderer) return;
  engine::SkinnedMeshTweens::BlendShapeWeight(*_skinnedMeshRenderer, index, value, animationTime);
}

void FaceAnimationController::ResetStates() {
  for (int i = 0; i < _blendShapeLength; ++i) StartBlendShapeAnimation(0.25f, i, 0.0f);
}

void FaceAnimationController::StartAnimationState(const std::string& stateName, bool willReset,
                                                  float animationTime) {
  if (willReset) ResetStates();
  auto state = FaceAnimationStateContainer->GetFaceAnimationState(stateName);
  if (!state) return;
  for (const MimicState& m : state->MimicStates) StartBlendShapeAnimation(animationTime, m.Index, m.Value);
}

void FaceAnimationController::ShowFaceAnimationState(const std::string& stateName) {
  CollectComponents();
  auto state = FaceAnimationStateContainer->GetFaceAnimationState(stateName);
  if (!state) {
    engine::Log::Info("state is null");
    return;
  }
  for (const MimicState& m : state->MimicStates) _skinnedMeshRenderer->SetBlendShapeWeight(m.Index, m.Value);
}

// Each idle routine runs one cycle, then starts a fresh copy of itself and ends.

engine::Routine FaceAnimationController::IdleEyeAnimations() {
  StartAnimationState(ClosedEyes, false, 0.3f);
  co_await engine::WaitSeconds{0.3};
  StartAnimationState(OpenEyes, false, 0.3f);
  // A whole number of seconds: 3, 4 or 5.
  co_await engine::WaitSeconds{static_cast<double>(engine::Random::Range(3, 6))};
  StartRoutine(IdleEyeAnimations());
}

engine::Routine FaceAnimationController::IdleEyeLooks() {
  float up = engine::Random::Range(0.0f, 100.0f);
  float down = engine::Random::Range(0.0f, 100.0f);
  float right = engine::Random::Range(0.0f, 100.0f);
  float left = engine::Random::Range(0.0f, 100.0f);
  StartBlendShapeAnimation(0.75f, LookUp, up);
  StartBlendShapeAnimation(0.75f, LookDown, down);
  StartBlendShapeAnimation(0.75f, LookRight, right);
  StartBlendShapeAnimation(0.75f, LookLeft, left);
  co_await engine::WaitSeconds{engine::Random::Range(2.0f, 5.0f)};
  StartRoutine(IdleEyeLooks());
}

engine::Routine FaceAnimationController::IdleMouthAnimation() {
  float m = engine::Random::Range(30.0f, 70.0f);
  float u = engine::Random::Range(0.0f, 50.0f);
  StartBlendShapeAnimation(0.3f, M, m);
  StartBlendShapeAnimation(0.3f, U, u);
  co_await engine::WaitSeconds{engine::Random::Range(0.5f, 1.0f)};
  StartRoutine(IdleMouthAnimation());
}

}  // namespace game
