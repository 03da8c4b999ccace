#pragma once
// A tutorial overlay in which a hand graphic runs endlessly along a path of waypoints. It starts
// invisible; Activate enables its canvas, fades it in over 1 s and starts a new endless hand
// sequence (so activating twice leaves two sequences moving the same hand); Deactivate disables
// the canvas at once and fades the overlay out, leaving the hand's sequences running. The
// sequences end when the controller is destroyed.
//
// Positions are those of the interface layout: the hand moves so that its pivot lands on each
// waypoint's pivot, in the canvas's layout units, as the waypoints stand when the sequence is
// built.

#include <vector>

#include "engine/content/Field.h"
#include "engine/core/List.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Ui.h"

namespace game {

class InfinityCanvasController : public engine::Behaviour {
 public:
  // Seconds of one move of the hand, and of a fade of the overlay.
  static constexpr float MoveDuration = 0.1f;
  static constexpr float FadeDuration = 1.0f;

  engine::List<engine::Ref<engine::RectTransform>> Waypoints;
  engine::Ref<engine::CanvasGroup> TutorialCanvas;
  engine::Ref<engine::Canvas> Canvas;
  engine::Ref<engine::RectTransform> Hand;

  void Activate();
  void Deactivate();

  // A layout rectangle's pivot in its canvas's layout units.
  static engine::Vec2 PivotPoint(const engine::RectTransform& rect);

  void VisitFields(engine::FieldVisitor& v) override {
    v("Waypoints", Waypoints);
    v("TutorialCanvas", TutorialCanvas);
    v("Canvas", Canvas);
    v("Hand", Hand);
  }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void PlayTutorial();

  std::vector<engine::Tween> _handSequences;
};

}  // namespace game
