#pragma once
// A fading panel: its whole canvas fades in or out over FadeAnimationDuration. Used as a panel
// of its own and as the base of the panels that add content.
//
// The canvas and the canvas group sit on the panel's own object. The group's alpha is the
// panel's visibility and its interactable flag gates input: a panel takes input only once a
// fade-in has ended (after it was hidden once), and stops at once when it is hidden. Ray
// blocking stays on throughout.

#include <string>

#include "core/SceneSingleton.h"
#include "engine/core/Delegate.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Ui.h"

namespace game {

class CanvasController : public engine::Behaviour {
 public:
  static constexpr float FadeAnimationDuration = 0.3f;

  // Every show and hide of every panel, with the panel's object name and "show" or "hide"
  // (the headless runner's trace listens).
  inline static engine::Event<const std::string&, const char*> PanelEvents;

  // Enables the canvas and fades in; when the fade has finished, `onComplete` (may be empty)
  // runs, then the panel takes input.
  void Show(Action onComplete);
  // Stops taking input at once and fades out; the canvas is disabled when the fade ends.
  // On a hidden panel this is a fade from 0 to 0 that leaves the canvas disabled.
  void Hide();

  const engine::Ref<engine::Canvas>& canvas() const { return _canvas; }
  const engine::Ref<engine::CanvasGroup>& canvasGroup() const { return _canvasGroup; }

 protected:
  // The creation step: takes the canvas and the group, and starts hidden (alpha 0, canvas
  // disabled; interactable as authored). A derived panel calls it from its own.
  void Awake() override;

  engine::Ref<engine::Canvas> _canvas;
  engine::Ref<engine::CanvasGroup> _canvasGroup;

 private:
  // The newer of a show and a hide wins: a fade still running is stopped without its ending,
  // so a late fade-out cannot disable the canvas of a panel being shown, and a late fade-in
  // cannot make a hidden panel take input.
  void StopFade();

  engine::Tween _fade;
};

}  // namespace game
