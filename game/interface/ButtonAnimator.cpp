/*
 * Turns pointer presses and releases into scale tweens on the button's own transform. A press sets
 * a flag and shrinks the button; a release chains two tweens, and the flag is cleared when the
 * second one ends.
 */
#include "interface/ButtonAnimator.h"

#include "engine/core/Errors.h"
#include "engine/tween/TweenSystem.h"

namespace game {

namespace {
constexpr float kDownTime = ButtonAnimator::AnimDuration / 2;  // 0.2 s
constexpr float kUpTime = ButtonAnimator::AnimDuration / 4;    // 0.1 s
constexpr float kSettleTime = ButtonAnimator::AnimDuration / 4;
}  // namespace

void ButtonAnimator::Awake() {
  _buttonTransform = engine::Ref<engine::Transform>(&transform());
  _button = GetComponent<engine::Button>();
  if (!_button) throw engine::NullReferenceError(DisplayText() + " needs a Button on its own object");
}

void ButtonAnimator::OnPointerDown() {
  if (!_button->IsInteractable()) return;
  _activated = true;
  engine::Tweens::Scale(*_buttonTransform, DownScale, kDownTime).SetEase(engine::Ease::InFlash);
}

void ButtonAnimator::OnPointerUp() {
  // The flag lets a release through when the button was disabled after the press.
  if (!_button->IsInteractable() && !_activated) return;
  engine::Ref<ButtonAnimator> self(this);
  engine::Tweens::Scale(*_buttonTransform, UpScale, kUpTime)
      .SetEase(engine::Ease::OutFlash)
      .OnComplete([self] {
        // The tween may end after this component is gone, so the reference is tested before use.
        if (!self) return;
        engine::Tweens::Scale(*self->_buttonTransform, 1.0f, kSettleTime)
            .SetEase(engine::Ease::InFlash)
            .OnComplete([self] {
              if (self) self->_activated = false;
            });
      });
}

}  // namespace game
