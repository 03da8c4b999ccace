/*
 * Keeps the complete button invisible and disabled from Awake until InitializeButton, which fades
 * the canvas group that Awake stored.
 */
#include "minigames/label_pick/LabelPickCanvasController.h"

namespace game {

void LabelPickCanvasController::Awake() {
  CanvasController::Awake();
  Button->onClick.RemoveAllListeners();
  Button->SetEnabled(false);
  _buttonCanvasGroup = Button->GetComponent<engine::CanvasGroup>();
  _buttonCanvasGroup->alpha = 0;
}

void LabelPickCanvasController::InitializeButton(Action action) {
  engine::UiTweens::Fade(*_buttonCanvasGroup, 1, FadeAnimationDuration);
  Button->SetEnabled(true);
  // Handlers add up, so a second call would make one press run both actions.
  Button->onClick.AddListener([action] {
    if (action) action();
  });
}

}  // namespace game
