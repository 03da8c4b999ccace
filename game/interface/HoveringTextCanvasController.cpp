/*
 * Floats a caption by running one routine that moves the rectangle and sets the alpha of the text
 * and its shadow frame by frame. PlayAnimation sets both labels and replaces a running routine, so
 * two never write to them at once. Awake has to come first, as it supplies the rectangle and the
 * shadow alpha that the routine restores.
 */
#include "interface/HoveringTextCanvasController.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/World.h"

namespace game {

void HoveringTextCanvasController::Awake() {
  RegisterSceneSingleton(Instance, this, SingletonVariant::KeepFirst);
  _rect = GetComponent<engine::RectTransform>();
  if (!HoveringTextShadow)
    throw engine::NullReferenceError(DisplayText() + ": HoveringTextShadow is not set");
  // Kept because every finished run leaves the shadow's alpha at 0.
  _shadowAlpha = HoveringTextShadow->color.a;
}

void HoveringTextCanvasController::PlayAnimation(std::string text) {
  if (_animationRoutine) StopRoutine(_animationRoutine);
  HoveringText->text = text;
  HoveringTextShadow->text = std::move(text);
  _animationRoutine = StartRoutine(Animate());
}

engine::Routine HoveringTextCanvasController::Animate() {
  if (!_rect) throw engine::NullReferenceError(DisplayText() + " needs a RectTransform on its own object");
  const engine::Clock& clock = world().clock();
  // Elapsed times are read off the clock: the same as adding up frame times, without the drift.
  const double start = clock.time();
  const engine::Vec2 from{0, 0};
  const engine::Vec2 to{TargetPosition.x, TargetPosition.y};
  _rect->anchoredPosition = from;
  HoveringText->color.a = 1;
  HoveringTextShadow->color.a = _shadowAlpha;
  ParentCanvas->SetEnabled(true);
  double fadeStart = -1;
  for (bool first = true;; first = false) {
    const double elapsed = clock.time() - start;
    if (!first) {
      if (elapsed > Duration + engine::kTimeEpsilon) {
        ParentCanvas->SetEnabled(false);
        HoveringText->color.a = 0;
        HoveringTextShadow->color.a = 0;
        co_return;
      }
      if (elapsed >= FadeDelay - engine::kTimeEpsilon) {
        // The fade is timed from the frame that crosses FadeDelay: if that is at 1.02 s, alpha is
        // still 1 there and about 0.013 at 2.5 s, so the end branch has to set 0.
        if (fadeStart < 0) fadeStart = clock.time();
        const double fade = clock.time() - fadeStart;
        if (fade <= TransparencyDuration + engine::kTimeEpsilon) {
          float a = 1 - std::min(static_cast<float>(fade) / TransparencyDuration, 1.0f);
          HoveringText->color.a = a;
          // An authored alpha of 0.2 holds until a drops below 0.6; one of 0.5 goes to 0.33 as the
          // fade begins.
          HoveringTextShadow->color.a = std::max(0.0f, std::min(a / 3, _shadowAlpha));
        }
      }
    }
    const float f = engine::Clamp01(static_cast<float>(elapsed) / Duration);
    _rect->anchoredPosition = {engine::Lerp(from.x, to.x, f), engine::Lerp(from.y, to.y, f)};
    co_await engine::NextFrame{};
  }
}

}  // namespace game
