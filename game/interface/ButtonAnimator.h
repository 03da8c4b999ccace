#pragma once
// The press-and-release bounce of a button: a press on an interactable button scales it down to
// DownScale (0.2 s, in-flash ease); the release bounces it up to UpScale (0.1 s, out-flash) and
// settles it back to 1 (0.1 s, in-flash). A press that was taken gets its release bounce even
// if the button has stopped being interactable meanwhile; a press on a button that is not
// interactable has no visual effect. Running scale tweens are not stopped by a new one.
//
// Sits on the button's own object; the interface delivers pointer presses and releases to every
// handler on the pressed object.

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Ui.h"

namespace game {

class ButtonAnimator : public engine::Behaviour,
                       public engine::PointerDownHandler,
                       public engine::PointerUpHandler {
 public:
  static constexpr float DownScale = 0.96f;
  static constexpr float UpScale = 1.02f;
  // A full press and release: 0.2 s down, 0.1 s up, 0.1 s settle.
  static constexpr float AnimDuration = 0.4f;

  void OnPointerDown() override;
  void OnPointerUp() override;

  bool activated() const { return _activated; }

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::Transform> _buttonTransform;
  engine::Ref<engine::Button> _button;
  bool _activated = false;
};

}  // namespace game
