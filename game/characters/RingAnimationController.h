#pragma once
// The ring box in a man's hand: hidden on creation; PlayAnimation shows it after DelayTime and
// swings its lid open over AnimationTime, then calls back.

#include "core/SceneSingleton.h"
#include "engine/content/Field.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace game {

class RingAnimationController : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> RingBoxCap;  // the lid
  engine::Vec3 TargetRotation{};              // the lid's open local Euler angles, degrees
  float DelayTime = 2;                        // seconds until the box shows and the lid turns
  float AnimationTime = 1;                    // seconds the lid takes to open

  void VisitFields(engine::FieldVisitor& v) override {
    v("RingBoxCap", RingBoxCap);
    v("TargetRotation", TargetRotation);
    v("DelayTime", DelayTime);
    v("AnimationTime", AnimationTime);
  }

  // Shows the box after DelayTime, opens the lid from then over AnimationTime, then calls
  // `action` (if set). All in scaled game time. The box starts hidden and closed each time, so a
  // box opened in an earlier level opens again.
  void PlayAnimation(Action action);

 protected:
  void Awake() override;

 private:
  engine::Quat _closedRotation{};  // the lid's local rotation on creation
};

}  // namespace game
