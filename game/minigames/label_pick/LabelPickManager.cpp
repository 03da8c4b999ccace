/*
 * Runs the label pick from opening the panel to the finish callback. Play stores the callback and
 * the bottle's label surface before it builds the buttons, because their presses lead to
 * ElementSelected, which needs that surface. The first choice also arms the complete button, which
 * leads to LabelPickCompleted.
 */
#include "minigames/label_pick/LabelPickManager.h"

#include "engine/content/ContentLibrary.h"
#include "engine/services/Audio.h"
#include "haptics/TapticQuor.h"
#include "level/DataStore.h"
#include "minigames/label_pick/LabelElement.h"
#include "minigames/spraying/Perfume.h"

namespace game {

void LabelPickManager::Play(Action finishAction) {
  LabelPickCanvasController->Show(nullptr);
  _finishAction = std::move(finishAction);
  _labelPickItem = DataStore::Instance->PerfumeData.Perfume->GetComponentInChildren<LabelPickItem>();
  InitializeElements();
}

void LabelPickManager::InitializeElements() {
  engine::Ref<LabelPickManager> self(this);
  for (const auto& labelSo : LabelListSo->LabelSos) {
    engine::Ref<engine::GameObject> element = engine::Instantiate(LabelPickElement, LabelUIParent.get());
    engine::Ref<LabelElement> label = element->GetComponentInChildren<LabelElement>();
    label->Initialize(labelSo, [self](engine::Shared<LabelSo> chosen) {
      if (self) self->ElementSelected(std::move(chosen));
    });
  }
}

void LabelPickManager::ElementSelected(engine::Shared<LabelSo> labelSo) {
  TapticQuor::Light();
  engine::PlaySound(engine::Sound::Pick);
  // An empty _liveLabelSo marks the first choice, so this test must stay ahead of the assignment
  // below. With picks A then B, only A adds the completion handler, so one press finishes the game
  // once.
  if (!_liveLabelSo) {
    engine::Ref<LabelPickManager> self(this);
    LabelPickCanvasController->InitializeButton([self] {
      if (self) self->LabelPickCompleted();
    });
  }
  _liveLabelSo = labelSo;
  _labelPickItem->UpdateMaterial(labelSo->LabelMaterial);
}

void LabelPickManager::LabelPickCompleted() {
  LabelPickCanvasController->Hide();
  if (_finishAction) _finishAction();
}

}  // namespace game
