#include "web/WebAudio.h"

#include <emscripten/emscripten.h>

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

void WebAudio::Open() {
  if (opened_) return;
  opened_ = true;
  rate_ = sillage_audio_open();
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
  const int ms = seconds > 0 ? static_cast<int>(std::lround(seconds * 1000)) : 0;
  auto it = buffers_.find({sound, ms});
  if (it == buffers_.end()) {
    const std::vector<float> samples = engine::synth::Render(sound, rate_, static_cast<float>(ms) / 1000.0f);
    const int id = sillage_audio_buffer(samples.data(), static_cast<int>(samples.size()), rate_);
    it = buffers_.emplace(std::make_pair(sound, ms), id).first;
  }
  const bool music = sound == engine::Sound::Music;
  sillage_audio_play(it->second, music ? 0.5f : 1.0f, music ? 1 : 0, engine::SoundName(sound));
}

void WebAudio::StopAll() {
  waiting_.clear();
  if (rate_ > 0) sillage_audio_stop_all();
}

}  // namespace web
