/*
 * Prepares a banner at creation and later fades it through its canvas group's alpha alone.
 */
#include "interface/BannerController.h"

#include "engine/core/Platform.h"

namespace game {

void BannerController::Awake() {
  RegisterSceneSingleton(Instance, this, SingletonVariant::LastWins);
  _canvasGroup = GetComponent<engine::CanvasGroup>();
  _canvas = GetComponent<engine::Canvas>();
  if (!_canvas || !_canvasGroup)
    throw engine::NullReferenceError(DisplayText() + " needs a Canvas and a CanvasGroup on its own object");
  _canvas->SetEnabled(true);
  // The canvas was just enabled, so this zero is what keeps the banner unseen until Show.
  _canvasGroup->alpha = 0;
  if (engine::Platform::Current().platform == engine::RuntimePlatform::Android) {
    if (!BannerBackground) throw engine::NullReferenceError(DisplayText() + ": BannerBackground is not set");
    // Adds to the authored value instead of replacing it: 100 becomes 105.
    BannerBackground->sizeDelta.y += AndroidExtraHeight;
  }
}

void BannerController::Show() { engine::UiTweens::Fade(*_canvasGroup, 1, AnimationDuration); }

void BannerController::Hide() { engine::UiTweens::Fade(*_canvasGroup, 0, AnimationDuration); }

}  // namespace game
