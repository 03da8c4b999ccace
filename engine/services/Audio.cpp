/*
 * Gates sound requests on the player's stored switch and passes them to the world's audio service.
 * The recording service stores each call as an event, then tells the listener, then the output.
 * Calling a service directly bypasses the switch, which only PlaySound reads.
 */
#include "engine/services/Audio.h"

#include <algorithm>

#include "engine/core/Services.h"
#include "engine/core/World.h"

namespace engine {

const char* SoundName(Sound sound) {
  switch (sound) {
    case Sound::Click:
      return "click";
    case Sound::Pick:
      return "pick";
    case Sound::BottlePick:
      return "bottle_pick";
    case Sound::Pour:
      return "pour";
    case Sound::Spray:
      return "spray";
    case Sound::Success:
      return "success";
    case Sound::Fail:
      return "fail";
    case Sound::RingBox:
      return "ring_box";
    case Sound::Music:
      return "music";
  }
  return "unknown";
}

// With keep_ at 8 and eight events held, the oldest goes and the new one brings the size back to
// 8. The constructor raises a keep of 0 to 1, so erase never meets an empty vector.
void RecordingAudio::Keep(SoundEvent event) {
  // Drops the oldest in place: a short vector, shifted without allocating.
  if (events_.size() >= keep_) events_.erase(events_.begin());
  events_.push_back(event);
}

void RecordingAudio::Play(Sound sound, float seconds) {
  Keep(SoundEvent{sound, seconds, clock_.frame(), clock_.time(), false});
  if (listener_) listener_(events_.back());
  if (output_) output_->Play(sound, seconds);
}

void RecordingAudio::StopAll() {
  // Click is a filler here: the true stop flag marks the event, and Count skips it.
  Keep(SoundEvent{Sound::Click, 0, clock_.frame(), clock_.time(), true});
  if (listener_) listener_(events_.back());
  if (output_) output_->StopAll();
}

// Sees kept events only, so sounds already dropped by Keep are not counted.
int RecordingAudio::Count(Sound sound) const {
  return static_cast<int>(std::count_if(events_.begin(), events_.end(),
                                        [&](const SoundEvent& e) { return !e.stop && e.sound == sound; }));
}

bool SoundOn(World& world) { return world.settings().GetInt(kSoundOnKey, 1) != 0; }
bool VibrationOn(World& world) { return world.settings().GetInt(kVibrationOnKey, 1) != 0; }

void PlaySound(World& world, Sound sound, float seconds) {
  if (!SoundOn(world)) return;
  if (auto* audio = world.services().Get<Audio>()) audio->Play(sound, seconds);
}

void PlaySound(Sound sound, float seconds) {
  if (World* world = World::TryCurrent()) PlaySound(*world, sound, seconds);
}

}  // namespace engine
