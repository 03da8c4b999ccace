/*
 * Runs the settings menu: Awake wires the buttons to the methods, and each toggle flips a stored
 * setting, saves it and redraws the switches from the settings. The menu keeps no copy of the on
 * and off state, so Refresh has to follow every change.
 */
#include "audio/SettingsMenu.h"

#include "audio/SoundCues.h"
#include "engine/core/GameObject.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/services/Audio.h"

namespace game {

void SettingsMenu::Awake() {
  engine::Ref<SettingsMenu> self(this);
  auto bind = [&](engine::Ref<engine::Button>& button, void (SettingsMenu::*action)()) {
    // A button left unset in content is skipped, and the others still work.
    if (!button) return;
    // The listener checks self, so a press after the menu is gone does nothing.
    button->onClick.AddListener(engine::Delegate<>([self, action] {
      if (self) (self.get()->*action)();
    }));
  };
  bind(MenuButton, &SettingsMenu::Open);
  bind(Backdrop, &SettingsMenu::Close);
  bind(SoundButton, &SettingsMenu::ToggleSound);
  bind(VibrationButton, &SettingsMenu::ToggleVibration);
  Close();
  Refresh();
}

bool SettingsMenu::IsOpen() const { return Panel && Panel->gameObject().activeSelf(); }

void SettingsMenu::Open() {
  if (Panel) Panel->gameObject().SetActive(true);
  if (Backdrop) Backdrop->gameObject().SetActive(true);
  Refresh();
}

void SettingsMenu::Close() {
  if (Panel) Panel->gameObject().SetActive(false);
  if (Backdrop) Backdrop->gameObject().SetActive(false);
}

void SettingsMenu::ToggleSound() {
  engine::World& w = world();
  // This is the new state: with 1 stored, on is false, 0 is written and playing sounds are
  // stopped.
  const bool on = !engine::SoundOn(w);
  w.settings().SetInt(engine::kSoundOnKey, on ? 1 : 0);
  w.settings().Save();
  if (!on) {
    if (auto* audio = w.services().Get<engine::Audio>()) audio->StopAll();
  } else if (SoundCues::Instance) {
    SoundCues::Instance->StartMusic();
  }
  Refresh();
}

void SettingsMenu::ToggleVibration() {
  engine::World& w = world();
  // Stores 0 if it was on, 1 if it was off.
  w.settings().SetInt(engine::kVibrationOnKey, engine::VibrationOn(w) ? 0 : 1);
  w.settings().Save();
  Refresh();
}

void SettingsMenu::Refresh() {
  engine::World& w = world();
  auto show = [&](engine::Ref<engine::Image>& image, engine::Ref<engine::RichTextLabel>& label, const char* name,
                  bool on) {
    if (image) image->sprite = on ? SwitchOn : SwitchOff;
    if (label) label->text = std::string(name) + (on ? " on" : " off");
  };
  show(SoundSwitch, SoundLabel, "Sound", engine::SoundOn(w));
  show(VibrationSwitch, VibrationLabel, "Vibration", engine::VibrationOn(w));
}

}  // namespace game
