#pragma once
// The settings button (a gear in a corner of the screen) and its small menu: a sound switch and
// a vibration switch, each kept in the stored settings ("SoundOn", "VibrationOn": 1 on, 0 off,
// on when missing) and saved at once. Turning the sound off silences what plays; turning it on
// starts the music again. The vibration switch is read where pulses reach the device (the
// phone's vibration, the desktop's glow); the game's haptic patterns themselves run as always.
//
// A press anywhere outside the open menu (on its backdrop) closes it; while it is open the
// backdrop keeps presses from the game beneath.

#include "engine/content/Field.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Ui.h"

namespace game {

class SettingsMenu : public engine::Behaviour {
 public:
  engine::Ref<engine::Button> MenuButton;
  engine::Ref<engine::Button> Backdrop;
  engine::Ref<engine::Transform> Panel;
  engine::Ref<engine::Button> SoundButton;
  engine::Ref<engine::Button> VibrationButton;
  engine::Ref<engine::Image> SoundSwitch;
  engine::Ref<engine::Image> VibrationSwitch;
  engine::Ref<engine::RichTextLabel> SoundLabel;
  engine::Ref<engine::RichTextLabel> VibrationLabel;
  engine::Shared<engine::Sprite> SwitchOn;
  engine::Shared<engine::Sprite> SwitchOff;

  bool IsOpen() const;
  void Open();
  void Close();
  void ToggleSound();
  void ToggleVibration();

  void VisitFields(engine::FieldVisitor& v) override {
    v("MenuButton", MenuButton);
    v("Backdrop", Backdrop);
    v("Panel", Panel);
    v("SoundButton", SoundButton);
    v("VibrationButton", VibrationButton);
    v("SoundSwitch", SoundSwitch);
    v("VibrationSwitch", VibrationSwitch);
    v("SoundLabel", SoundLabel);
    v("VibrationLabel", VibrationLabel);
    v("SwitchOn", SwitchOn);
    v("SwitchOff", SwitchOff);
  }

 protected:
  void Awake() override;

 private:
  // Shows each switch as the stored settings have it.
  void Refresh();
};

}  // namespace game
