#include "interface/LevelCompleteCanvasController.h"

#include "level/LevelManager.h"

namespace game {

void LevelCompleteCanvasController::Awake() {
  // A duplicate is destroyed at the end of the frame, and still sets itself up until then.
  RegisterSceneSingleton(Instance, this, SingletonVariant::Error);
  CanvasController::Awake();
  _buttonImage = Button->GetComponent<engine::Image>();
}

void LevelCompleteCanvasController::Show(bool isSuccess) {
  // Listeners bound in content stay; of the run-time ones only this call's remains.
  Button->onClick.RemoveAllListeners();
  Button->onClick.AddListener([] { LevelManager::Instance->RestartLevel(); });

  InfoText->text = isSuccess ? SuccessText : FailText;
  BackGroundImage->sprite = isSuccess ? SuccessBackground : FailBackground;
  _buttonImage->sprite = isSuccess ? SuccessButton : FailButton;

  CanvasController::Show(nullptr);
}

}  // namespace game
