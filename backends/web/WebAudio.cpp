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
    // Plays a buffer at a gain, from `at` on the context's clock (0: now), kept in `playing`
    // until it ends.
    a.play = function (buffer, gain, loop, at) {
      var src = ctx.createBufferSource();
      src.buffer = buffer;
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
      src.start(at);
    };
    a.start = function (id, gain, loop) {
      try {
        a.play(a.buffers[id], gain, loop, 0);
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
        a.pump();
      }, function () {});
    };
    // The music: its loop comes in pieces (sillage_audio_music_add) into one buffer. Once it
    // is wanted and the context runs, the pieces made so far play one after another on the
    // context's clock, and the whole loop takes over, looping, where the first pass ends; a loop
    // made before it is wanted simply loops.
    a.pump = function () {
      var m = a.music;
      if (!m || !m.wanted || ctx.state !== "running") return;
      var rate = m.buffer.sampleRate, length = m.buffer.length;
      try {
        if (m.scheduled === 0 && m.ready === length) {
          a.start(m.id, m.gain, true);
          m.scheduled = length + 1;
          return;
        }
        if (m.scheduled >= length) return;
        // Behind the clock (pieces late): the rest of the pass starts a little later instead of at once.
        var soon = ctx.currentTime + 0.03;
        if (!m.scheduled || m.t0 + m.scheduled / rate < soon) m.t0 = soon - m.scheduled / rate;
        if (m.ready > m.scheduled) {
          var part = ctx.createBuffer(1, m.ready - m.scheduled, rate);
          part.copyToChannel(m.buffer.getChannelData(0).subarray(m.scheduled, m.ready), 0);
          a.play(part, m.gain, false, m.t0 + m.scheduled / rate);
          m.scheduled = m.ready;
        }
        if (m.scheduled === length) {
          a.play(m.buffer, m.gain, true, m.t0 + length / rate);
          m.scheduled = length + 1;
        }
      } catch (e) {
      }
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
  if (a.music) {
    a.music.wanted = false;
    a.music.scheduled = 0;
  }
});

// The music's buffer, `count` samples long, filled in by the pieces that follow; its id.
EM_JS(int, sillage_audio_music_open, (int count, int rate), {
  var a = Module.sillageAudio;
  var buffer = a.ctx.createBuffer(1, Math.max(1, count), rate);
  a.buffers.push(buffer);
  a.music = { buffer: buffer, id: a.buffers.length - 1, ready: 0, scheduled: 0, t0: 0, wanted: false, gain: 1 };
  return a.music.id;
});

// Samples [from, from + count) of the music, made.
EM_JS(void, sillage_audio_music_add, (const float* samples, int from, int count), {
  var a = Module.sillageAudio;
  a.music.buffer.copyToChannel(HEAPF32.subarray((samples >> 2) + from, (samples >> 2) + from + count), 0, from);
  a.music.ready = from + count;
  a.pump();
});

EM_JS(void, sillage_audio_music_play, (float gain), {
  var a = Module.sillageAudio;
  var s = window.sillage.audio;
  s.started++;
  s.sounds.push("music");
  if (s.sounds.length > 50) s.sounds.shift();
  a.music.gain = gain;
  if (a.music.wanted) return;
  a.music.wanted = true;
  a.music.scheduled = 0;
  a.pump();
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
    music_ = std::make_unique<engine::synth::Piecewise>(engine::Sound::Music, rate_);
    sillage_audio_music_open(static_cast<int>(music_->samples().size()), rate_);
    // Then the other sounds at their own lengths (a pour's length is asked when it starts and
    // made then if it differs).
    for (engine::Sound sound : engine::kAllSounds)
      if (sound != engine::Sound::Music) ahead_.push_back(sound);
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
  const bool music = sound == engine::Sound::Music;
  // The loop being made plays as it comes (see sillage_audio_music_add).
  if (music && key.second == 0 && music_) return sillage_audio_music_play(0.5f);
  auto it = buffers_.find(key);
  if (it == buffers_.end()) {
    // Not made yet: made now, so that it plays when asked (short sounds; the loop at another
    // length than its own is never asked for by the game).
    const std::vector<float> samples = engine::synth::Render(sound, rate_, static_cast<float>(key.second) / 1000.0f);
    it = buffers_.emplace(key, sillage_audio_buffer(samples.data(), static_cast<int>(samples.size()), rate_)).first;
  }
  sillage_audio_play(it->second, music ? 0.5f : 1.0f, music ? 1 : 0, engine::SoundName(sound));
}

void WebAudio::ScheduleWork() {
  if (working_ || (music_->done() && ahead_.empty())) return;
  working_ = true;
  emscripten_async_call([](void* self) { static_cast<WebAudio*>(self)->Work(); }, this, 0);
}

void WebAudio::Work() {
  working_ = false;
  const double deadline = emscripten_get_now() + kPieceMilliseconds;
  if (!music_->done()) {
    // A twentieth of a second of music a step (well under the task's time here), so that a
    // task ends near its deadline.
    const std::size_t from = music_->rendered(), step = static_cast<std::size_t>(rate_ / 20);
    while (!music_->Step(step) && emscripten_get_now() < deadline) {
    }
    sillage_audio_music_add(music_->samples().data(), static_cast<int>(from),
                            static_cast<int>(music_->rendered() - from));
  } else {
    // One other sound a task.
    const Key key{ahead_.front(), 0};
    ahead_.pop_front();
    if (!buffers_.count(key)) {
      const std::vector<float> samples = engine::synth::Render(key.first, rate_);
      buffers_.emplace(key, sillage_audio_buffer(samples.data(), static_cast<int>(samples.size()), rate_));
    }
  }
  ScheduleWork();
}

void WebAudio::StopAll() {
  waiting_.clear();
  if (rate_ > 0) sillage_audio_stop_all();
}

}  // namespace web
