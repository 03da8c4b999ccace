#include "web/WebAudio.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/Synth.h"

// clang-format off
// Makes the context (suspended until a gesture resumes it) and returns its sample rate, or 0
// without Web Audio.
EM_JS(int, sillage_audio_open, (), {
  try {
    var Ctor = window.AudioContext || window.webkitAudioContext;
    if (!Ctor) return 0;
    var ctx = new Ctor();
    var out = ctx.createGain();
    out.gain.value = 0.8;
    out.connect(ctx.destination);
    var a = (Module.sillageAudio = { ctx: ctx, out: out, buffers: [], playing: [] });
    var s = (window.sillage = window.sillage || {});
    s.audio = { state: ctx.state, started: 0, sounds: [] };
    a.start = function (id, gain, loop) {
      try {
        var src = ctx.createBufferSource();
        src.buffer = a.buffers[id];
        src.loop = loop;
        var g = ctx.createGain();
        g.gain.value = gain;
        src.connect(g);
        g.connect(out);
        src.onended = function () {
          var i = a.playing.indexOf(src);
          if (i >= 0) a.playing.splice(i, 1);
        };
        a.playing.push(src);
        src.start();
      } catch (e) {
      }
    };
    var resume = function () {
      if (ctx.state === "running") return;
      ctx.resume().then(function () {
        s.audio.state = ctx.state;
        if (a.pending && ctx.state === "running") {
          a.start(a.pending.id, a.pending.gain, true);
          a.pending = null;
        }
      }, function () {});
    };
    ctx.onstatechange = function () { s.audio.state = ctx.state; };
    ["pointerdown", "touchend", "keydown", "mousedown"].forEach(function (type) {
      window.addEventListener(type, resume, { capture: true, passive: true });
    });
    return ctx.sampleRate | 0;
  } catch (e) {
    return 0;
  }
});

// Copies `count` float samples from the wasm heap into a new AudioBuffer; returns its id.
EM_JS(int, sillage_audio_buffer, (const float* samples, int count, int rate), {
  var a = Module.sillageAudio;
  var buffer = a.ctx.createBuffer(1, Math.max(1, count), rate);
  buffer.copyToChannel(HEAPF32.subarray(samples >> 2, (samples >> 2) + count), 0);
  a.buffers.push(buffer);
  return a.buffers.length - 1;
});

EM_JS(void, sillage_audio_play, (int id, float gain, int loop, const char* name), {
  var a = Module.sillageAudio;
  var s = window.sillage.audio;
  s.started++;
  s.sounds.push(UTF8ToString(name));
  if (s.sounds.length > 50) s.sounds.shift();
  // A one-off sound before the first touch is not heard; the music waits for it.
  if (a.ctx.state === "running") a.start(id, gain, !!loop);
  else if (loop) a.pending = { id: id, gain: gain };
});

EM_JS(void, sillage_audio_stop_all, (), {
  var a = Module.sillageAudio;
  a.playing.slice().forEach(function (src) {
    try { src.stop(); } catch (e) {}
  });
  a.playing = [];
  a.pending = null;
});
// clang-format on

namespace web {

namespace {

int Milliseconds(float seconds) { return seconds > 0 ? static_cast<int>(std::lround(seconds * 1000)) : 0; }

}  // namespace

void WebAudio::Open() {
  if (opened_) return;
  opened_ = true;
  rate_ = sillage_audio_open();
  if (rate_ > 0) {
    // The music first; then the other sounds at their own lengths (a pour's length is asked
    // when it starts and made then if it differs).
    making_.push_back({{engine::Sound::Music, 0}, engine::synth::Piecewise(engine::Sound::Music, rate_)});
    for (engine::Sound sound : engine::kAllSounds)
      if (sound != engine::Sound::Music) making_.push_back({{sound, 0}, engine::synth::Piecewise(sound, rate_)});
    ScheduleWork();
  }
  std::vector<Waiting> waiting;
  waiting.swap(waiting_);
  for (const Waiting& w : waiting) Start(w.sound, w.seconds);
}

void WebAudio::Play(engine::Sound sound, float seconds) {
  if (opened_) return Start(sound, seconds);
  if (waiting_.size() >= kMaxWaiting) waiting_.erase(waiting_.begin());
  waiting_.push_back({sound, seconds});
}

void WebAudio::Start(engine::Sound sound, float seconds) {
  if (rate_ <= 0) return;
  const Key key{sound, Milliseconds(seconds)};
  if (auto it = buffers_.find(key); it != buffers_.end()) return Play(key, it->second);
  if (sound == engine::Sound::Music) {
    // Being made (or to be made): played once whole.
    musicAsked_ = key;
    if (std::none_of(making_.begin(), making_.end(), [&](const Making& m) { return m.key == key; })) {
      making_.push_front({key, engine::synth::Piecewise(sound, rate_, static_cast<float>(key.second) / 1000.0f)});
      ScheduleWork();
    }
    return;
  }
  // A short sound not made yet: made now, so that it plays when asked.
  Play(key, Buffer(key, engine::synth::Render(sound, rate_, static_cast<float>(key.second) / 1000.0f)));
}

void WebAudio::Play(Key key, int buffer) {
  const bool music = key.first == engine::Sound::Music;
  sillage_audio_play(buffer, music ? 0.5f : 1.0f, music ? 1 : 0, engine::SoundName(key.first));
}

int WebAudio::Buffer(Key key, const std::vector<float>& samples) {
  const int id = sillage_audio_buffer(samples.data(), static_cast<int>(samples.size()), rate_);
  buffers_.emplace(key, id);
  return id;
}

void WebAudio::ScheduleWork() {
  if (working_ || making_.empty()) return;
  working_ = true;
  emscripten_async_call([](void* self) { static_cast<WebAudio*>(self)->Work(); }, this, 0);
}

void WebAudio::Work() {
  working_ = false;
  const double deadline = emscripten_get_now() + kPieceMilliseconds;
  // A twentieth of a second of music a step (well under the task's time here), so that a task
  // ends near its deadline.
  const std::size_t step = static_cast<std::size_t>(rate_ / 20);
  while (!making_.empty() && emscripten_get_now() < deadline) {
    Making& m = making_.front();
    if (buffers_.count(m.key)) {
      making_.pop_front();  // made on demand meanwhile
      continue;
    }
    if (!m.samples.Step(step)) continue;
    const Key key = m.key;
    const int id = Buffer(key, m.samples.samples());
    making_.pop_front();
    if (key.first == engine::Sound::Music && musicAsked_ == key) {
      musicAsked_.reset();
      Play(key, id);
    }
    // One whole sound a task.
    break;
  }
  ScheduleWork();
}

void WebAudio::StopAll() {
  waiting_.clear();
  musicAsked_.reset();
  if (rate_ > 0) sillage_audio_stop_all();
}

}  // namespace web
