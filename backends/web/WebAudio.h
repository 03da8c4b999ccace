#pragma once
// The browser's speakers through Web Audio: each synthesised sound becomes an AudioBuffer once
// (per sound and length) and plays as a buffer source into one gain node. Browsers start an
// audio context suspended until the player touches the page, so the context is resumed on the
// first press, touch or key; sounds asked for before that are not heard. A browser without
// Web Audio simply has no sound.
//
// What plays shows on `window.sillage.audio` (the context's state and how many sounds started),
// for tests.

#include <map>
#include <utility>

#include "engine/services/Audio.h"

namespace web {

class WebAudio final : public engine::Audio {
 public:
  WebAudio();
  void Play(engine::Sound sound, float seconds) override;
  void StopAll() override;

 private:
  int rate_ = 0;  // 0: no Web Audio here
  std::map<std::pair<engine::Sound, int>, int> buffers_;  // (sound, ms) -> buffer id in the page
};

}  // namespace web
