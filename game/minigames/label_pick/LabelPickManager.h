#pragma once
// The label-pick mini-game: a panel with one button per label record; each press puts that
// label on the perfume bottle at once, with a light haptic pulse. The first press fades the
// complete button in; pressing it hides the panel and ends the mini-game. The label stays on
// the bottle; nothing is written into PerfumeData.

#include "engine/content/Field.h"
#include "engine/content/Template.h"
#include "level/MiniGame.h"
#include "level/records/LabelSo.h"
#include "minigames/label_pick/LabelPickCanvasController.h"
#include "minigames/label_pick/LabelPickItem.h"

namespace game {

class LabelPickManager : public MiniGame {
 public:
  engine::Shared<game::LabelListSo> LabelListSo;
  engine::Ref<engine::Transform> LabelUIParent;
  engine::Shared<engine::Template> LabelPickElement;
  engine::Ref<game::LabelPickCanvasController> LabelPickCanvasController;

  // Shows the panel, finds the label surface on the bottle of PerfumeData.Perfume and creates
  // one button per label record, in list order.
  void Play(Action finishAction) override;

  // The label chosen last; empty until the first choice.
  const engine::Shared<LabelSo>& liveLabelSo() const { return _liveLabelSo; }

  void VisitFields(engine::FieldVisitor& v) override {
    MiniGame::VisitFields(v);
    v("LabelListSo", LabelListSo);
    v("LabelUIParent", LabelUIParent);
    v("LabelPickElement", LabelPickElement);
    v("LabelPickCanvasController", LabelPickCanvasController);
  }

 private:
  void InitializeElements();
  void ElementSelected(engine::Shared<LabelSo> labelSo);
  void LabelPickCompleted();

  engine::Ref<LabelPickItem> _labelPickItem;
  Action _finishAction;
  engine::Shared<LabelSo> _liveLabelSo;
};

}  // namespace game
