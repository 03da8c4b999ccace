// Sequences: their length, their members' play on the sequence's own time, and the rewind
// before each new loop.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

float TweenSystem::OneLoop(std::uint32_t i) const {
  const Hot& h = hot_[i];
  if (!(h.flags & kSequence)) return h.duration;
  float span = 0;
  for (auto& item : cold_[i].items)
    span = std::max(
        span, item.at + (item.tween >= 0 ? FullDuration(static_cast<std::uint32_t>(item.tween)) : 0.0f));
  return span;
}

float TweenSystem::FullDuration(std::uint32_t i) const {
  const Hot& h = hot_[i];
  return h.delay + OneLoop(i) * static_cast<float>(h.loops > 0 ? h.loops : 1);
}

void TweenSystem::Rewind(std::uint32_t i) {
  cold_[i].seqLoop = 0;
  // Latest member first, so that the earliest start value wins where members share a target
  // (those that start together in the order they were added). An insertion sort of their
  // indexes, on the stack for the usual handful: a looping sequence's rewind allocates nothing.
  const std::vector<SeqItem>& items = cold_[i].items;
  const std::size_t n = items.size();
  std::uint32_t local[32];
  std::vector<std::uint32_t> spill;
  std::uint32_t* order = local;
  if (n > std::size(local)) {
    spill.resize(n);
    order = spill.data();
  }
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t j = k;
    for (; j > 0 && items[order[j - 1]].at < items[k].at; --j) order[j] = order[j - 1];
    order[j] = static_cast<std::uint32_t>(k);
  }
  for (std::size_t o = 0; o < n; ++o) {
    // Looked up again each time: a member's setter may add tweens, which moves the storage.
    SeqItem& item = cold_[i].items[order[o]];
    item.fired = false;
    if (item.tween < 0) continue;
    auto c = static_cast<std::uint32_t>(item.tween);
    const Hot& h = hot_[c];
    const Warm& w = warm_[c];
    if (h.flags & kSequence) {
      Rewind(c);
    } else if ((h.flags & kStarted) && w.apply && !(w.life && !w.life->alive)) {
      float from[4];
      From4(c, from);
      Write(c, from);
    }
  }
}

TweenSystem::Progress TweenSystem::GotoSequence(std::uint32_t i, double x, bool toEnd) {
  const float delay = hot_[i].delay;
  if (!toEnd && x < delay - kTimeEpsilon) return Progress::Waiting;
  hot_[i].flags |= kStarted;
  const double length = OneLoop(i);
  const std::int32_t loops = hot_[i].loops;
  const double t = x > delay ? x - delay : 0.0;
  bool finished = length <= 0 || (loops > 0 && t >= length * loops - kTimeEpsilon);
  std::int64_t loop;
  if (finished) {
    loop = std::max<std::int64_t>(loops - 1, 0);
  } else if (toEnd) {
    // Completing: to the end of the last loop, or of the current one when they are endless.
    loop = loops > 0 ? loops - 1
                     : std::max<std::int64_t>(cold_[i].seqLoop, static_cast<std::int64_t>(t / length));
    finished = true;
  } else {
    loop = static_cast<std::int64_t>(std::floor(t / length));
  }

  // Plays the members up to sequence time `local` of the current loop.
  auto playTo = [&](double local) {
    for (std::size_t k = 0; k < cold_[i].items.size(); ++k) {
      SeqItem& item = cold_[i].items[k];
      if (item.fired || local < item.at - kTimeEpsilon) continue;
      if (item.tween < 0) {
        item.fired = true;
        RunCallback(item.callback, "tween callback");
      } else {
        auto c = static_cast<std::uint32_t>(item.tween);
        Progress p = GotoAny(c, local - item.at);
        if (!(hot_[i].flags & kAlive)) return;
        if (p == Progress::Finished || p == Progress::Dead) {
          cold_[i].items[k].fired = true;
          if (p == Progress::Finished)
            RunCallback(cold_[c].onComplete,
                        (hot_[c].flags & kDelayedCall) ? "delayed call" : "tween callback");
        }
      }
      if (!(hot_[i].flags & kAlive)) return;  // a callback killed the sequence
    }
  };

  // Close earlier loops first, then rewind the members for the new one.
  while (cold_[i].seqLoop < loop) {
    playTo(length + 1.0);
    if (!(hot_[i].flags & kAlive)) return Progress::Dead;
    std::int64_t next = cold_[i].seqLoop + 1;
    Rewind(i);
    cold_[i].seqLoop = next;
  }
  double at = length + 1.0;
  if (!finished) {
    double local = t - static_cast<double>(loop) * length;
    at = Evaluate(hot_[i].ease, static_cast<float>(std::min(local / length, 1.0))) * length;
  }
  playTo(at);
  if (!(hot_[i].flags & kAlive)) return Progress::Dead;
  return finished ? Progress::Finished : Progress::Running;
}

void TweenSystem::Adopt(std::uint32_t seq, std::uint32_t child, float at) {
  if (hot_[child].flags & kChild) return;
  hot_[child].flags |= kChild;
  // A member's time is the sequence's; it must not keep a clock of its own.
  hot_[child].flags &= ~kIgnoreTimeScale;
  cold_[seq].items.push_back(SeqItem{at, static_cast<std::int32_t>(child), nullptr, false});
  cold_[seq].lastAt = at;
}

}  // namespace engine
