#pragma once
// A fading panel: its whole canvas fades in or out over FadeAnimationDuration. Used as a panel
// of its own and as the base of the panels that add content.

#include <string>

#include "Common/Runtime/Scripts/SceneSingleton.h"
#include "engine/core/Delegate.h"
#include "engine/ui/Ui.h"

namespace game {

class CanvasController : public engine::Behaviour {
 public:
  static constexpr float FadeAnimationDuration = 0.3f;

  // Every show and hide of every panel, with the panel's object name and "show" or "hide"
  // (the headless runner's trace listens).
  inline static engine::Event<const std::string&, const char*> PanelEvents;

  // Fades in; `onComplete` (may be empty) runs when the fade has finished, then the panel
  // takes input.
  void Show(Action onComplete);
  // Stops taking input at once and fades out; the canvas is disabled when the fade ends.
  void Hide();

  engine::Ref<engine::Canvas> canvas() const { return _canvas; }
  engine::Ref<engine::CanvasGroup> canvasGroup() const { return _canvasGroup; }

 protected:
  // The creation step; a derived panel calls it from its own.
  void Awake() override;

  engine::Ref<engine::Canvas> _canvas;
  engine::Ref<engine::CanvasGroup> _canvasGroup;
};

}  // namespace game
