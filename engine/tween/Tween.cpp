// The tween handle: settings, ending and sequence building, forwarded to the owning system
// once the handle is checked to still name a live tween.

#include <functional>
#include <utility>

#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

Tween& Tween::SetDelay(float seconds) {
  // The delay is read at each step, so changing it on a running tween shifts its progress.
  if (sys_ && sys_->Valid(*this)) sys_->hot_[index_].delay = seconds;
  return *this;
}
Tween& Tween::SetEase(Ease ease) {
  if (sys_ && sys_->Valid(*this)) sys_->hot_[index_].ease = ease;
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (sys_ && sys_->Valid(*this)) {
    // The tween step takes any count of 0 or less as endless, so 0 becomes a single play and
    // negative counts stay endless.
    sys_->hot_[index_].loops = loops == 0 ? 1 : loops;
    sys_->hot_[index_].loopType = type;
  }
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
  if (sys_ && sys_->Valid(*this)) sys_->cold_[index_].onComplete = std::move(callback);
  return *this;
}
Tween& Tween::SetUpdate(bool ignoreTimeScale) {
  if (!sys_ || !sys_->Valid(*this)) return *this;
  auto& h = sys_->hot_[index_];
  bool was = h.flags & TweenSystem::kIgnoreTimeScale;
  if (was == ignoreTimeScale) return *this;
  // Keep the time already elapsed, measured on the new clock from now on.
  const Clock& c = sys_->world_.clock();
  // With a start of 8 and the old clock at 10, 2 seconds have passed; if the new clock reads 50,
  // the start becomes 48.
  double elapsed = c.Now(was) - h.start;
  h.start = c.Now(ignoreTimeScale) - elapsed;
  if (ignoreTimeScale) {
    h.flags |= TweenSystem::kIgnoreTimeScale;
  } else {
    h.flags &= ~TweenSystem::kIgnoreTimeScale;
  }
  return *this;
}
Tween& Tween::SetTarget(const void* target) {
  if (sys_ && sys_->Valid(*this)) sys_->cold_[index_].identity = target;
  return *this;
}
void Tween::Kill(bool complete) {
  // A sequence refers to its members by slot index, so a member is not ended alone; it is freed
  // with its sequence.
  if (sys_ && sys_->Valid(*this) && !(sys_->hot_[index_].flags & TweenSystem::kChild))
    sys_->Finish(index_, complete);
}
bool Tween::IsActive() const { return sys_ && sys_->Valid(*this); }
float Tween::Duration() const {
  if (!IsActive()) return 0;
  // Covers all loops without the delay: 3 loops of 2 seconds give 6. An endless tween counts as
  // one loop.
  return sys_->FullDuration(index_) - sys_->hot_[index_].delay;
}

Tween& Tween::Append(Tween t) {
  if (!IsActive() || !t.IsActive() || t.sys_ != sys_) return *this;
  // OneLoop is the latest end among the items, not the end of the last one added: with members
  // ending at 5 and 2, the new one starts at 5.
  return Insert(sys_->OneLoop(index_), t);
}
Tween& Tween::Join(Tween t) {
  if (!IsActive() || !t.IsActive() || t.sys_ != sys_) return *this;
  // lastAt is the start of the member added last, or 0 when there is none yet; callbacks do not
  // move it.
  return Insert(sys_->cold_[index_].lastAt, t);
}
Tween& Tween::Insert(float at, Tween t) {
  // Indexes mean something only within one system, and a sequence holding itself would make
  // OneLoop recurse without end.
  if (!IsActive() || !t.IsActive() || t.sys_ != sys_ || t.index_ == index_) return *this;
  sys_->Adopt(index_, t.index_, at);
  return *this;
}
Tween& Tween::AppendInterval(float seconds) {
  if (!IsActive()) return *this;
  // An interval is an empty member that only takes time.
  Tween gap = sys_->Create(TweenProperty{}, nullptr, nullptr, nullptr, seconds);
  // Adopting the gap also moves lastAt, so a Join after an interval starts together with the
  // interval.
  return Append(gap);
}
Tween& Tween::AppendCallback(std::function<void()> callback) {
  if (!IsActive()) return *this;
  return InsertCallback(sys_->OneLoop(index_), std::move(callback));
}
Tween& Tween::InsertCallback(float at, std::function<void()> callback) {
  if (!IsActive()) return *this;
  // The -1 marks an item without a tween. It can lengthen the sequence up to its time, and it runs
  // once per loop, as Rewind clears its fired flag.
  sys_->cold_[index_].items.push_back(TweenSystem::SeqItem{at, -1, std::move(callback), false});
  return *this;
}

}  // namespace engine
