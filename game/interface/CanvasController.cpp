/*
 * Fades a panel through its canvas group and switches the canvas off once the panel is invisible.
 * Show and Hide share one tween handle: each kills the running fade before storing its own, so the
 * ending that runs belongs to the latest request. Listeners hear of a request when its fade
 * starts, not when it ends.
 */
#include "interface/CanvasController.h"

#include "engine/core/World.h"

namespace game {

void CanvasController::Awake() {
  _canvas = GetComponent<engine::Canvas>();
  _canvasGroup = GetComponent<engine::CanvasGroup>();
  if (!_canvas || !_canvasGroup)
    throw engine::NullReferenceError(DisplayText() + " needs a Canvas and a CanvasGroup on its own object");
  _canvasGroup->blocksRaycasts = true;
  _canvasGroup->alpha = 0;
  _canvas->SetEnabled(false);
}

void CanvasController::StopFade() { _fade.Kill(false); }

void CanvasController::Show(Action onComplete) {
  // Enabled before the fade, since Awake or an earlier Hide has switched it off.
  _canvas->SetEnabled(true);
  StopFade();
  engine::Ref<CanvasController> self(this);
  _fade = engine::UiTweens::Fade(*_canvasGroup, 1, FadeAnimationDuration).OnComplete([self, onComplete] {
    if (!self) return;
    // A failing callback is logged; the panel still takes input afterwards.
    if (onComplete) self->world().Guard(self.get(), "show callback", onComplete);
    if (self->_canvasGroup) self->_canvasGroup->interactable = true;
  });
  // Told last, so that a failing listener cannot stop the panel from showing.
  PanelEvents.Invoke(name(), "show");
}

void CanvasController::Hide() {
  _canvasGroup->interactable = false;
  StopFade();
  engine::Ref<CanvasController> self(this);
  _fade = engine::UiTweens::Fade(*_canvasGroup, 0, FadeAnimationDuration).OnComplete([self] {
    if (self && self->_canvas) self->_canvas->SetEnabled(false);
  });
  PanelEvents.Invoke(name(), "hide");
}

}  // namespace game
