/*
 * Fades a panel by tweening its canvas group's alpha: the canvas is switched on before fading in
 * and off after fading out.
 */
#include "_game/Scripts/UI/CanvasController.h"

namespace game {

void CanvasController::Awake() {
  _canvas = GetComponent<engine::Canvas>();
  _canvasGroup = GetComponent<engine::CanvasGroup>();
  _canvasGroup->blocksRaycasts = true;
  // The first Show fades up from here.
  _canvasGroup->alpha = 0;
  _canvas->SetEnabled(false);
}

void CanvasController::Show(Action onComplete) {
  PanelEvents.Invoke(name(), "show");
  _canvas->SetEnabled(true);
  // The callback holds a Ref, not this, and tests it, since the panel may be gone when the fade
  // ends.
  engine::Ref<engine::CanvasGroup> group = _canvasGroup;
  engine::UiTweens::Fade(*_canvasGroup, 1, FadeAnimationDuration).OnComplete([group, onComplete] {
    if (onComplete) onComplete();
    if (group) group->interactable = true;
  });
}

void CanvasController::Hide() {
  PanelEvents.Invoke(name(), "hide");
  _canvasGroup->interactable = false;
  engine::Ref<engine::Canvas> canvas = _canvas;
  engine::UiTweens::Fade(*_canvasGroup, 0, FadeAnimationDuration).OnComplete([canvas] {
    if (canvas) canvas->SetEnabled(false);
  });
}

}  // namespace game
