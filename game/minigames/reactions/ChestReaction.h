#pragma once
// The perfume sprayed on the customer's chest. A failed perfume blushes one image over the chest,
// growing and fading in together.

#include "engine/ui/Ui.h"
#include "minigames/reactions/SprayReaction.h"

namespace game {

class ChestReaction : public SprayReaction {
 public:
  engine::Ref<engine::Image> BlushImage;

 protected:
  MiniGameType SprayType() const override { return MiniGameType::Chest; }
  void PlaySprayPose() override;
  // Scale 1 and alpha 1, each over 2 s after 0.5 s.
  void PlayBlush() override;
  void VisitBlushFields(engine::FieldVisitor& v) override { v("BlushImage", BlushImage); }
};

}  // namespace game
