#pragma once
// Mixes the synthesised sounds into one mono stream: each Play starts a voice (the sound rendered
// once per sound and length, then shared), Mix adds every voice into the output and drops the
// ones that have ended; the music loops until StopAll. A soft limit keeps a pile of sounds from
// clipping harshly. Not thread-safe by itself: a backend that mixes in an audio thread (SDL)
// holds its device lock around Play, StopAll and Mix.

#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/services/Audio.h"

namespace engine {

class Mixer {
 public:
  // More voices than this at once: the oldest one-off sound makes way.
  static constexpr std::size_t kMaxVoices = 24;
  static constexpr float kMusicGain = 0.5f;

  explicit Mixer(int sampleRate) : rate_(sampleRate) {}

  // Renders the sound when it is new (call outside the audio thread's lock if that matters: see
  // Prepare) and starts a voice of it.
  void Play(Sound sound, float seconds);
  // Renders the sound ahead, so that Play under a lock only starts the voice.
  void Prepare(Sound sound, float seconds);
  void StopAll() { voices_.clear(); }
  // Writes `count` samples of the mix to `out` (silence when nothing plays).
  void Mix(float* out, int count);

  int sampleRate() const { return rate_; }
  std::size_t voices() const { return voices_.size(); }

 private:
  struct Voice {
    std::shared_ptr<const std::vector<float>> samples;
    std::size_t position = 0;
    float gain = 1;
    bool loop = false;
  };
  std::shared_ptr<const std::vector<float>>& Samples(Sound sound, float seconds);

  int rate_;
  std::map<std::pair<Sound, int>, std::shared_ptr<const std::vector<float>>> cache_;
  std::vector<Voice> voices_;
};

}  // namespace engine
