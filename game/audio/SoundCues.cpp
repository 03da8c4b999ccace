/*
 * Keeps two sound handlers on the level events while enabled, and starts the music in Start.
 */
#include "audio/SoundCues.h"

#include "engine/services/Audio.h"

namespace game {

void SoundCues::Awake() {
  Instance = engine::Ref<SoundCues>(this);
  complete_ = QuorGameManager::GameEvents([] { engine::PlaySound(engine::Sound::Success); });
  fail_ = QuorGameManager::GameEvents([] { engine::PlaySound(engine::Sound::Fail); });
}

void SoundCues::Start() { StartMusic(); }

void SoundCues::StartMusic() { engine::PlaySound(world(), engine::Sound::Music); }

void SoundCues::OnEnable() {
  // OnDisable passes these same stored handlers to Remove, so neither member may be reassigned
  // while the component is enabled.
  QuorGameManager::OnLevelComplete.Add(complete_);
  QuorGameManager::OnLevelFail.Add(fail_);
}

void SoundCues::OnDisable() {
  QuorGameManager::OnLevelComplete.Remove(complete_);
  QuorGameManager::OnLevelFail.Remove(fail_);
}

}  // namespace game
