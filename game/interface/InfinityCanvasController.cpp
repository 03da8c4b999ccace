#include "interface/InfinityCanvasController.h"

#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace game {

namespace {
// A rectangle's anchored position, as a tween property.
const engine::TweenProperty kAnchoredPosition{
    [](void* t, const float* v) {
      static_cast<engine::RectTransform*>(t)->anchoredPosition = {v[0], v[1]};
    },
    [](void* t, float* v) {
      auto p = static_cast<engine::RectTransform*>(t)->anchoredPosition;
      v[0] = p.x, v[1] = p.y;
    },
    2, false};
}  // namespace

engine::Vec2 InfinityCanvasController::PivotPoint(const engine::RectTransform& rect) {
  engine::Rect r = rect.rect();
  return {r.x + r.width * rect.pivot.x, r.y + r.height * rect.pivot.y};
}

void InfinityCanvasController::Awake() {
  if (!TutorialCanvas) throw engine::NullReferenceError(DisplayText() + ": TutorialCanvas is not set");
  TutorialCanvas->alpha = 0;
}

void InfinityCanvasController::OnDestroy() {
  for (auto& sequence : _handSequences) sequence.Kill();
  _handSequences.clear();
}

void InfinityCanvasController::Activate() {
  if (!Canvas) throw engine::NullReferenceError(DisplayText() + ": Canvas is not set");
  Canvas->SetEnabled(true);
  engine::UiTweens::Fade(*TutorialCanvas, 1, FadeDuration);
  PlayTutorial();
}

void InfinityCanvasController::Deactivate() {
  if (!Canvas) throw engine::NullReferenceError(DisplayText() + ": Canvas is not set");
  Canvas->SetEnabled(false);
  engine::UiTweens::Fade(*TutorialCanvas, 0, FadeDuration);
}

void InfinityCanvasController::PlayTutorial() {
  if (!Hand) throw engine::NullReferenceError(DisplayText() + ": Hand is not set");
  if (Waypoints.Empty()) {
    engine::Log::Warning(DisplayText() + " has no Waypoints; the hand stays where it is.");
    return;
  }
  // The pivot moves one for one with the anchored position: the anchored position that puts it
  // on a point is that point less where the pivot stands at an anchored position of zero.
  const engine::Vec2 anchorPoint = PivotPoint(*Hand) - Hand->anchoredPosition;
  std::vector<engine::Vec2> targets;
  for (int i = 0; i < Waypoints.Count(); ++i) {
    if (!Waypoints[i])
      throw engine::NullReferenceError(DisplayText() + ": Waypoints[" + std::to_string(i) + "] is not set");
    targets.push_back(PivotPoint(*Waypoints[i]) - anchorPoint);
  }
  engine::TweenSystem& tweens = world().tweens();
  engine::Tween sequence = tweens.NewSequence();
  for (engine::Vec2 to : targets) {
    const float value[2] = {to.x, to.y};
    sequence.Append(tweens.Create(kAnchoredPosition, Hand.get(), Hand.get(), value, MoveDuration));
  }
  sequence.SetLoops(-1, engine::LoopType::Restart).SetEase(engine::Ease::Linear);
  // Finished handles are inert; only the live ones are kept.
  std::erase_if(_handSequences, [](const engine::Tween& t) { return !t.IsActive(); });
  _handSequences.push_back(sequence);
}

}  // namespace game
