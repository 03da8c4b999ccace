#pragma once
// A banner strip that fades in and out as a whole. Its canvas stays enabled and only the canvas
// group's alpha changes; it starts invisible. On Android the background is 5 layout units
// taller. A scene singleton (last-wins variant: the banner created last is the instance).

#include "core/SceneSingleton.h"
#include "engine/content/Field.h"
#include "engine/core/Ref.h"
#include "engine/ui/Ui.h"

namespace game {

class BannerController : public engine::Behaviour {
 public:
  inline static engine::Ref<BannerController> Instance;

  // Extra height of the background on Android, in layout units.
  static constexpr float AndroidExtraHeight = 5;

  engine::Ref<engine::RectTransform> BannerBackground;
  float AnimationDuration = 0.3f;

  // Fade the group's alpha to 1 or to 0 over AnimationDuration (default ease); neither touches
  // the canvas, the interactable flag or ray blocking.
  void Show();
  void Hide();

  engine::Ref<engine::CanvasGroup> canvasGroup() const { return _canvasGroup; }

  void VisitFields(engine::FieldVisitor& v) override {
    v("BannerBackground", BannerBackground);
    v("AnimationDuration", AnimationDuration);
  }

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::CanvasGroup> _canvasGroup;
  engine::Ref<engine::Canvas> _canvas;
};

}  // namespace game
