#pragma once
// Sound behind an interface: the game names a sound, a backend plays it (SDL's audio on the
// desktop, Web Audio in the browser); tests and the headless runner record it and stay silent.
// Every sound is synthesised by engine/audio/Synth.h, so none needs a file.
//
// Game code plays sounds through PlaySound below, which respects the player's sound switch in
// the stored settings; a backend never checks it itself.

#include <cstdint>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"

namespace engine {

class World;

enum class Sound {
  Click,       // an interface button
  Pick,        // a flavour bottle or a label picked: a glassy tap
  BottlePick,  // a perfume bottle chosen: a soft pop with a ring
  Pour,        // liquid running (as long as asked)
  Spray,       // one puff of the atomiser
  Success,     // the happy jingle of a won level
  Fail,        // the sad one of a lost level
  RingBox,     // a ring box snapping open, with a sparkle
  Music,       // the quiet background loop
};
inline constexpr Sound kAllSounds[] = {Sound::Click,  Sound::Pick, Sound::BottlePick,
                                       Sound::Pour,   Sound::Spray, Sound::Success,
                                       Sound::Fail,   Sound::RingBox, Sound::Music};

// "click", "pick", "bottle_pick", "pour", "spray", "success", "fail", "ring_box", "music" (the
// trace's spelling); "unknown" outside them.
const char* SoundName(Sound sound);

// The stored settings' switches (1 on, 0 off; on when missing).
inline constexpr const char* kSoundOnKey = "SoundOn";
inline constexpr const char* kVibrationOnKey = "VibrationOn";

class Audio {
 public:
  virtual ~Audio() = default;
  // Starts `sound` at once, mixed with whatever plays. `seconds` > 0 asks for that length (a
  // pour lasts as long as the bottle pours); 0 plays the sound's own length. Music loops until
  // stopped. Never blocks the frame.
  virtual void Play(Sound sound, float seconds) = 0;
  // Silences everything playing now (the sound switch turned off).
  virtual void StopAll() = 0;
};

struct SoundEvent {
  Sound sound;
  float seconds;  // as asked (0: the sound's own length)
  std::int64_t frame;
  double time;  // scaled game seconds
  bool stop;    // a StopAll, not a sound
};

// Keeps every sound with the frame and time it was asked for: for tests and the headless runner
// (whose trace writes a `sound` line per sound through the listener). An output, when set, gets
// each call too: the window's and the browser's speakers.
class RecordingAudio final : public Audio {
 public:
  using Listener = std::function<void(const SoundEvent&)>;

  static constexpr std::size_t kKeepAll = static_cast<std::size_t>(-1);
  // What a running game keeps: nothing reads its events but the listener, as they come.
  static constexpr std::size_t kKeepForGame = 8;

  // `clock` stamps each event; it must outlive every call (the world's clock does). At most
  // `keep` events are kept, the latest ones, so that a long run does not hold them all.
  explicit RecordingAudio(const Clock& clock, std::size_t keep = kKeepAll)
      : clock_(clock), keep_(keep == 0 ? 1 : keep) {}

  void Play(Sound sound, float seconds) override;
  void StopAll() override;

  const std::vector<SoundEvent>& events() const { return events_; }
  int Count(Sound sound) const;
  void Clear() { events_.clear(); }
  void SetListener(Listener listener) { listener_ = std::move(listener); }
  void SetOutput(std::shared_ptr<Audio> output) { output_ = std::move(output); }

 private:
  void Keep(SoundEvent event);

  const Clock& clock_;
  std::size_t keep_;
  std::vector<SoundEvent> events_;
  Listener listener_;
  std::shared_ptr<Audio> output_;
};

// Whether the player has the sound on (stored setting kSoundOnKey; on when missing).
bool SoundOn(World& world);
bool VibrationOn(World& world);

// Plays `sound` on the world's Audio service when the sound is on; nothing without a service.
void PlaySound(World& world, Sound sound, float seconds = 0);
// The same on the current world (game code).
void PlaySound(Sound sound, float seconds = 0);

}  // namespace engine
