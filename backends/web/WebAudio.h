#pragma once
// The browser's speakers through Web Audio: each synthesised sound becomes an AudioBuffer once
// (per sound and length) and plays as a buffer source into one gain node. Browsers start an
// audio context suspended until the player touches the page, so the context is resumed on the
// first press, touch or key; sounds asked for before that are not heard. A browser without
// Web Audio simply has no sound.
//
// Making the context and synthesising the music take a tenth of a second each on a phone, so
// neither happens before the first frame: sounds asked for until Open() wait (in order, a
// StopAll clearing them) and Open(), called once the first frame is on screen, makes the
// context and plays them.
//
// What plays shows on `window.sillage.audio` (the context's state and how many sounds started),
// for tests.

#include <map>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/services/Audio.h"

namespace web {

class WebAudio final : public engine::Audio {
 public:
  void Play(engine::Sound sound, float seconds) override;
  void StopAll() override;
  // Makes the audio context and plays the sounds waiting for it; later calls do nothing.
  void Open();
  bool opened() const { return opened_; }

 private:
  struct Waiting {
    engine::Sound sound;
    float seconds;
  };
  // At most this many sounds wait for the context (the oldest go first): one-off sounds are
  // not heard before a touch anyway, the music is what matters.
  static constexpr std::size_t kMaxWaiting = 32;

  void Start(engine::Sound sound, float seconds);

  bool opened_ = false;
  int rate_ = 0;  // 0: no Web Audio here
  std::vector<Waiting> waiting_;
  std::map<std::pair<engine::Sound, int>, int> buffers_;  // (sound, ms) -> buffer id in the page
};

}  // namespace web
