/*
 * Ties the sound cues and settings menu classes to their names in content.
 */
#include "audio/AudioTypes.h"

#include "audio/SettingsMenu.h"
#include "audio/SoundCues.h"

namespace game {

void RegisterAudioTypes(engine::TypeRegistry& r) {
  r.RegisterComponent<SoundCues>("SoundCues");
  r.RegisterComponent<SettingsMenu>("SettingsMenu");
}

}  // namespace game
