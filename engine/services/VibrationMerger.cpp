#include "engine/services/VibrationMerger.h"

#include <algorithm>
#include <cmath>

namespace engine {

void VibrationMerger::Ask(double now, int ms) {
  askedUntil_ = now + ms / 1000.0;
  if (vibrate_) vibrate_(ms);
}

void VibrationMerger::Pulse(double now, int ms) {
  if (ms <= 0) return;
  const double end = now + ms / 1000.0;
  if (!inRun_) {
    inRun_ = true;
    runEnd_ = end;
    Ask(now, ms);
  } else {
    runEnd_ = std::max(runEnd_, end);
    // The run goes on: keep a chunk ahead of it.
    if (askedUntil_ - now < kRenewBefore || askedUntil_ < runEnd_)
      Ask(now, std::max(kChunkMs, static_cast<int>(std::ceil((runEnd_ - now) * 1000))));
  }
  pulsedThisFrame_ = true;
}

void VibrationMerger::EndFrame(double now) {
  if (inRun_ && !pulsedThisFrame_) {
    inRun_ = false;
    // Asked for longer than the run lasts: cut it to the last pulse's end.
    if (askedUntil_ > runEnd_ + 1e-6) Ask(now, std::max(0, static_cast<int>(std::lround((runEnd_ - now) * 1000))));
  }
  pulsedThisFrame_ = false;
}

}  // namespace engine
