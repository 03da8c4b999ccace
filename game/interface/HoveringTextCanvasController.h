#pragma once
// A short floating text with its drop shadow: it rises from its anchor to TargetPosition in
// 2.5 s along a straight line, holds full opacity for the first second and then fades over
// 1.5 s, the shadow at a third of the text's opacity and never above its authored alpha. The
// canvas that holds both is enabled only while an animation runs. A scene singleton (keep-first
// variant: a second copy stays alive, unpublished).
//
// The controller sits on a layout rectangle of ParentCanvas with the text and its shadow inside
// it; its position is the rectangle's anchored position, in layout units from its anchor, so
// the rise starts at the anchor (0, 0) and TargetPosition is read as x and y (z is not used).

#include <string>

#include "core/SceneSingleton.h"
#include "engine/content/Field.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Ui.h"

namespace game {

class HoveringTextCanvasController : public engine::Behaviour {
 public:
  inline static engine::Ref<HoveringTextCanvasController> Instance;

  static constexpr float Duration = 2.5f;              // seconds of rise
  static constexpr float TransparencyDuration = 1.5f;  // seconds of fade
  static constexpr float FadeDelay = 1.0f;             // seconds before the fade begins

  engine::Vec3 TargetPosition{};
  engine::Ref<engine::RichTextLabel> HoveringText;
  engine::Ref<engine::RichTextLabel> HoveringTextShadow;
  engine::Ref<engine::Canvas> ParentCanvas;

  // Shows `text` floating up and fading; a call during a running animation starts it over from
  // the anchor with the new text.
  void PlayAnimation(std::string text);

  float shadowAlpha() const { return _shadowAlpha; }

  void VisitFields(engine::FieldVisitor& v) override {
    v("TargetPosition", TargetPosition);
    v("HoveringText", HoveringText);
    v("HoveringTextShadow", HoveringTextShadow);
    v("ParentCanvas", ParentCanvas);
  }

 protected:
  void Awake() override;

 private:
  // One step per frame, on scaled game time.
  engine::Routine Animate();

  engine::RoutineHandle _animationRoutine;
  float _shadowAlpha = 1;
  engine::Ref<engine::RectTransform> _rect;
};

}  // namespace game
