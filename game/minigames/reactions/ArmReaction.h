#pragma once
// The perfume sprayed on the customer's arm. A failed perfume blushes two patches on the arm,
// the outer one first.

#include "engine/core/Transform.h"
#include "minigames/reactions/SprayReaction.h"

namespace game {

class ArmReaction : public SprayReaction {
 public:
  engine::Ref<engine::Transform> BlushInsideImage;
  engine::Ref<engine::Transform> BlushOutsideImage;

 protected:
  MiniGameType SprayType() const override { return MiniGameType::Arm; }
  void PlaySprayPose() override;
  // Outer patch: scale 1 over 2 s after 0.5 s; inner patch: scale 1 over 1 s after 1.5 s.
  void PlayBlush() override;
  void VisitBlushFields(engine::FieldVisitor& v) override {
    v("BlushInsideImage", BlushInsideImage);
    v("BlushOutsideImage", BlushOutsideImage);
  }
};

}  // namespace game
