#pragma once
// The browser's speakers through Web Audio: each synthesised sound becomes an AudioBuffer once
// (per sound and length) and plays as a buffer source into one gain node. Browsers start an
// audio context suspended until the player touches the page, so the context is resumed on the
// first press, touch or key; sounds asked for before that are not heard. A browser without
// Web Audio simply has no sound.
//
// Making the context takes a tenth of a second on a phone, so it is not made before the first
// frame: sounds asked for until Open() wait (in order, a StopAll clearing them) and Open(),
// called once the first frame is on screen, makes the context and plays them. Synthesising the
// music's loop takes longer still, so it is made in pieces of about a millisecond and a half,
// each in a task of its own between the page's frames (no frame waits for more than one piece);
// it plays as it comes, each piece scheduled on the context's clock right after the one before,
// and the whole loop takes over where the first pass ends. Then every other sound is made ahead,
// one a task, so that playing one seldom has to make it.
//
// What plays shows on `window.sillage.audio` (the context's state and how many sounds started),
// for tests.

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/Synth.h"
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

  using Key = std::pair<engine::Sound, int>;  // a sound and its length in ms (0: its own)

  void Start(engine::Sound sound, float seconds);
  // One task's work of making sounds ahead: a piece of the music (about kPieceMilliseconds),
  // or once it is whole another sound; asks for the next task while any is left.
  void Work();
  void ScheduleWork();

  static constexpr double kPieceMilliseconds = 1.5;

  bool opened_ = false, working_ = false;
  int rate_ = 0;  // 0: no Web Audio here
  std::vector<Waiting> waiting_;
  std::map<Key, int> buffers_;  // -> buffer id in the page
  std::unique_ptr<engine::synth::Piecewise> music_;  // the loop, made in pieces
  std::deque<engine::Sound> ahead_;  // the other sounds, made after the music
};

}  // namespace web
