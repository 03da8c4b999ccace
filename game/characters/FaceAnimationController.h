#pragma once
// Brings a character's face to life: blinks, lets the eyes wander and moves the mouth on random
// timings for as long as the face is in the scene, and shows named expressions on request by
// tweening the face's blend shapes towards an expression record's weights.
//
// On creation it fetches the SkinnedMeshRenderer of its own object and reads the number of
// blend shapes once; before its first frame it starts the blink, eye-look and mouth routines,
// and again each time it is enabled after that, so they run whenever the face is shown; they
// stop when the object is deactivated or destroyed and never pause for expressions. Every
// weight change is a tween on the renderer's weight; tweens are never cancelled, so several may
// drive one weight at once.
//
// Set-up errors (no library, no renderer on the object, a renderer without a mesh) are logged
// at error level naming the object when it is created.

#include <string>

#include "characters/FaceAnimationStateContainer.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/content/Field.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Shared.h"
#include "engine/routine/Routine.h"

namespace game {

class FaceAnimationController : public engine::Behaviour {
 public:
  static constexpr const char* ClosedEyes = "ClosedEyes";
  static constexpr const char* OpenEyes = "OpenEyes";
  static constexpr int LookUp = 16;
  static constexpr int LookDown = 17;
  static constexpr int LookRight = 18;
  static constexpr int LookLeft = 19;
  static constexpr int M = 11;
  static constexpr int U = 13;

  engine::Shared<game::FaceAnimationStateContainer> FaceAnimationStateContainer;

  void VisitFields(engine::FieldVisitor& v) override {
    v("FaceAnimationStateContainer", FaceAnimationStateContainer);
  }

  // Starts expression `stateName`: with `willReset` every blend shape first goes to 0 over
  // 0.25 s (even when no expression bears the name); then each of the expression's targets
  // goes to its weight over `animationTime` s. A name no expression bears shows nothing.
  void StartAnimationState(const std::string& stateName, bool willReset, float animationTime);
  // Sets the expression's weights at once, without tweens or reset (a designer preview).
  void ShowFaceAnimationState(const std::string& stateName);

  engine::Ref<engine::SkinnedMeshRenderer> skinnedMeshRenderer() const { return _skinnedMeshRenderer; }
  int blendShapeLength() const { return _blendShapeLength; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;

 private:
  void CollectComponents();
  void StartIdleRoutines();
  void ResetStates();
  void StartBlendShapeAnimation(float animationTime, int index, float value);
  engine::Routine IdleEyeAnimations();
  engine::Routine IdleEyeLooks();
  engine::Routine IdleMouthAnimation();

  engine::Ref<engine::SkinnedMeshRenderer> _skinnedMeshRenderer;
  int _blendShapeLength = 0;
  bool _idleStarted = false;  // the start step has run
};

}  // namespace game
