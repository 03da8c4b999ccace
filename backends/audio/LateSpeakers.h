#pragma once
// The speakers as a session sees them from its first frame, while the sound device is still
// opening on another thread: sounds asked for before it is open (the music starts on the first
// frame) wait, and play in order once it opens.

#include <memory>
#include <utility>
#include <vector>

#include "engine/services/Audio.h"

namespace audio {

class LateSpeakers final : public engine::Audio {
 public:
  void Play(engine::Sound sound, float seconds) override {
    if (speakers_) speakers_->Play(sound, seconds);
    else if (!closed_) waiting_.push_back({sound, seconds});
  }
  void StopAll() override {
    if (speakers_) speakers_->StopAll();
    waiting_.clear();
  }
  // The device, or nullptr when there is none (the waiting sounds are dropped).
  void Open(std::shared_ptr<engine::Audio> speakers) {
    speakers_ = std::move(speakers);
    closed_ = !speakers_;
    if (speakers_)
      for (const Waiting& w : waiting_) speakers_->Play(w.sound, w.seconds);
    waiting_.clear();
  }

 private:
  struct Waiting {
    engine::Sound sound;
    float seconds;
  };
  std::shared_ptr<engine::Audio> speakers_;
  std::vector<Waiting> waiting_;
  bool closed_ = false;
};

}  // namespace audio
