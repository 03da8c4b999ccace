#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

TweenSystem::TweenSystem(World& world) : world_(world) {}
TweenSystem::~TweenSystem() = default;

// ---------------------------------------------------------------- slots

std::uint32_t TweenSystem::Allocate() {
  std::uint32_t i;
  if (!free_.empty()) {
    i = free_.back();
    free_.pop_back();
  } else {
    i = static_cast<std::uint32_t>(hot_.size());
    hot_.emplace_back();
    cold_.emplace_back();
  }
  std::uint32_t gen = hot_[i].generation + 1;
  hot_[i] = Hot{};
  hot_[i].generation = gen;
  hot_[i].flags = kAlive;
  Cold& c = cold_[i];
  c.onComplete = nullptr;
  c.lifeHold.reset();
  c.identity = nullptr;
  c.getter = nullptr;
  c.setter = nullptr;
  c.items.clear();
  c.lastAt = 0;
  c.seqLocal = -1;
  c.seqLoop = 0;
  return i;
}

void TweenSystem::Free(std::uint32_t i) {
  if (!(hot_[i].flags & kAlive)) return;
  // Members of a sequence go with it.
  for (auto& item : cold_[i].items)
    if (item.tween >= 0) {
      hot_[static_cast<std::uint32_t>(item.tween)].flags &= ~kChild;
      Free(static_cast<std::uint32_t>(item.tween));
    }
  hot_[i].flags = 0;
  cold_[i].onComplete = nullptr;
  cold_[i].lifeHold.reset();
  cold_[i].getter = nullptr;
  cold_[i].setter = nullptr;
  cold_[i].items.clear();
  free_.push_back(i);
}

bool TweenSystem::Valid(const Tween& t) const {
  return t.sys_ == this && t.index_ < hot_.size() && hot_[t.index_].generation == t.gen_ &&
         (hot_[t.index_].flags & kAlive);
}

double TweenSystem::Now(const Hot& h) const {
  return world_.clock().Now((h.flags & kIgnoreTimeScale) != 0);
}

// ---------------------------------------------------------------- creation

Tween TweenSystem::Create(const TweenProperty& p, void* target, const Object* owner, const float* to,
                          float duration) {
  std::uint32_t i = Allocate();
  Hot& h = hot_[i];
  h.start = world_.clock().time();
  h.duration = duration;
  h.dims = p.dims;
  h.rotation = p.rotation;
  h.apply = p.apply;
  h.read = p.read;
  h.target = target;
  for (int k = 0; k < p.dims && k < 4; ++k) h.to[k] = to[k];
  if (owner) {
    cold_[i].lifeHold = owner->life();
    h.life = cold_[i].lifeHold.get();
  }
  cold_[i].identity = owner;
  active_.push_back(i);
  return Tween(this, i, h.generation);
}

Tween TweenSystem::To(std::function<float()> getter, std::function<void(float)> setter, float to,
                      float duration) {
  static const TweenProperty kAccessor{
      [](void* self, const float* v) {
        auto* c = static_cast<Cold*>(self);
        if (c->setter) c->setter(v[0]);
      },
      [](void* self, float* v) {
        auto* c = static_cast<Cold*>(self);
        v[0] = c->getter ? c->getter() : 0.0f;
      },
      1, false};
  Tween t = Create(kAccessor, nullptr, nullptr, &to, duration);
  cold_[t.index_].getter = std::move(getter);
  cold_[t.index_].setter = std::move(setter);
  return t;
}

Tween TweenSystem::DelayedCall(float seconds, std::function<void()> callback, bool ignoreTimeScale) {
  Tween t = Create(TweenProperty{}, nullptr, nullptr, nullptr, 0);
  hot_[t.index_].delay = seconds;
  cold_[t.index_].onComplete = std::move(callback);
  if (ignoreTimeScale) t.SetUpdate(true);
  return t;
}

Tween TweenSystem::NewSequence() {
  Tween t = Create(TweenProperty{}, nullptr, nullptr, nullptr, 0);
  hot_[t.index_].flags |= kSequence;
  hot_[t.index_].ease = Ease::Linear;
  return t;
}

// ---------------------------------------------------------------- evaluation

void TweenSystem::RunCallback(const std::function<void()>& cb) {
  if (!cb) return;
  auto copy = cb;  // the callback may free its own slot
  world_.Guard(nullptr, "tween callback", copy);
}

void TweenSystem::ApplyEnd(std::uint32_t i) {
  Hot& h = hot_[i];
  if (!h.apply) return;
  void* target = h.target ? h.target : &cold_[i];
  bool backAtStart = h.loopType == LoopType::Yoyo && h.loops > 0 && h.loops % 2 == 0;
  h.apply(target, backAtStart ? h.from : h.to);
}

TweenSystem::Progress TweenSystem::Goto(std::uint32_t i, double x) {
  Hot& h = hot_[i];
  if (h.life && !h.life->alive) return Progress::Dead;
  if (x < h.delay - kTimeEpsilon) return Progress::Waiting;
  void* target = h.target ? h.target : &cold_[i];
  if (!(h.flags & kStarted)) {
    h.flags |= kStarted;
    if (h.read) h.read(target, h.from);
  }
  double t = x - h.delay;
  if (h.duration <= 0) {
    ApplyEnd(i);
    return Progress::Finished;
  }
  if (h.loops > 0 && t >= static_cast<double>(h.duration) * h.loops - kTimeEpsilon) {
    ApplyEnd(i);
    return Progress::Finished;
  }
  double loop = std::floor(t / h.duration);
  float p = static_cast<float>((t - loop * h.duration) / h.duration);
  if (h.loopType == LoopType::Yoyo && static_cast<std::int64_t>(loop) % 2 == 1) p = 1 - p;
  float e = Evaluate(h.ease, p);
  if (!h.apply) return Progress::Running;
  float v[4];
  if (h.rotation) {
    Quat q = Quat::SlerpUnclamped({h.from[0], h.from[1], h.from[2], h.from[3]},
                                  {h.to[0], h.to[1], h.to[2], h.to[3]}, e);
    v[0] = q.x, v[1] = q.y, v[2] = q.z, v[3] = q.w;
  } else {
    for (int k = 0; k < h.dims; ++k) v[k] = h.from[k] + (h.to[k] - h.from[k]) * e;
  }
  h.apply(target, v);
  return Progress::Running;
}

float TweenSystem::FullDuration(std::uint32_t i) const {
  const Hot& h = hot_[i];
  float one = h.duration;
  if (h.flags & kSequence) {
    one = 0;
    for (auto& item : cold_[i].items)
      one = std::max(one, item.at + (item.tween >= 0 ? FullDuration(static_cast<std::uint32_t>(item.tween)) : 0.0f));
  }
  return h.delay + one * static_cast<float>(h.loops > 0 ? h.loops : 1);
}

TweenSystem::Progress TweenSystem::GotoSequence(std::uint32_t i, double x) {
  if (x < hot_[i].delay - kTimeEpsilon) return Progress::Waiting;
  hot_[i].flags |= kStarted;
  float length = FullDuration(i) - hot_[i].delay;
  std::int32_t loops = hot_[i].loops;
  if (loops > 0) length /= static_cast<float>(loops);
  double t = x - hot_[i].delay;
  bool finished = length <= 0 || (loops > 0 && t >= static_cast<double>(length) * loops - kTimeEpsilon);
  std::int32_t loop = finished ? std::max(loops - 1, 0)
                               : static_cast<std::int32_t>(length > 0 ? std::floor(t / length) : 0);

  // Plays the members up to sequence time `local` of the current loop.
  auto playTo = [&](double local) {
    std::size_t n = cold_[i].items.size();
    for (std::size_t k = 0; k < n; ++k) {
      SeqItem& item = cold_[i].items[k];
      if (item.fired || local < item.at - kTimeEpsilon) continue;
      if (item.tween < 0) {
        item.fired = true;
        auto cb = item.callback;
        RunCallback(cb);
      } else {
        auto c = static_cast<std::uint32_t>(item.tween);
        Progress p = Goto(c, local - item.at);
        if (p == Progress::Finished || p == Progress::Dead) {
          cold_[i].items[k].fired = true;
          if (p == Progress::Finished) RunCallback(cold_[c].onComplete);
        }
      }
      if (!(hot_[i].flags & kAlive)) return;  // a callback killed the sequence
    }
  };

  // Close earlier loops first, then restart the members for the new one.
  while (cold_[i].seqLoop < loop) {
    playTo(length + 1.0);
    if (!(hot_[i].flags & kAlive)) return Progress::Dead;
    ++cold_[i].seqLoop;
    for (auto& item : cold_[i].items) item.fired = false;
  }
  double local = finished ? length + 1.0 : t - static_cast<double>(loop) * length;
  float eased = length > 0 ? Evaluate(hot_[i].ease, static_cast<float>(std::min(local / length, 1.0))) * length
                           : 0.0f;
  playTo(finished ? length + 1.0 : eased);
  if (!(hot_[i].flags & kAlive)) return Progress::Dead;
  return finished ? Progress::Finished : Progress::Running;
}

void TweenSystem::Finish(std::uint32_t i, bool complete) {
  if (!(hot_[i].flags & kAlive)) return;
  if (complete) {
    if (hot_[i].flags & kSequence) {
      GotoSequence(i, 1e12);
    } else {
      Hot& h = hot_[i];
      if (!(h.life && !h.life->alive)) {
        if (!(h.flags & kStarted)) {
          h.flags |= kStarted;
          if (h.read) h.read(h.target ? h.target : &cold_[i], h.from);
        }
        ApplyEnd(i);
      }
    }
    if (!(hot_[i].flags & kAlive)) return;
    auto cb = std::move(cold_[i].onComplete);
    Free(i);
    RunCallback(cb);
    return;
  }
  Free(i);
}

void TweenSystem::Update() {
  std::size_t n = active_.size();
  for (std::size_t k = 0; k < n; ++k) {
    std::uint32_t i = active_[k];
    Hot& h = hot_[i];
    if (!(h.flags & kAlive) || (h.flags & kChild)) continue;
    double x = Now(h) - h.start;
    Progress p = (h.flags & kSequence) ? GotoSequence(i, x) : Goto(i, x);
    if (p == Progress::Dead) {
      Free(i);
    } else if (p == Progress::Finished) {
      auto cb = std::move(cold_[i].onComplete);
      Free(i);
      RunCallback(cb);
    }
  }
  // Drop finished ones; keep tweens created during this step.
  std::erase_if(active_, [this](std::uint32_t i) {
    return !(hot_[i].flags & kAlive) || (hot_[i].flags & kChild);
  });
}

std::size_t TweenSystem::ActiveCount() const {
  return static_cast<std::size_t>(std::count_if(active_.begin(), active_.end(), [this](std::uint32_t i) {
    return (hot_[i].flags & kAlive) && !(hot_[i].flags & kChild);
  }));
}

int TweenSystem::Kill(const void* target, bool complete) {
  int count = 0;
  std::vector<std::uint32_t> matches;
  for (std::uint32_t i : active_)
    if ((hot_[i].flags & kAlive) && !(hot_[i].flags & kChild) && cold_[i].identity == target)
      matches.push_back(i);
  for (std::uint32_t i : matches) {
    if (!(hot_[i].flags & kAlive)) continue;
    Finish(i, complete);
    ++count;
  }
  return count;
}

void TweenSystem::KillAll() {
  for (std::uint32_t i : active_)
    if ((hot_[i].flags & kAlive) && !(hot_[i].flags & kChild)) Free(i);
  active_.clear();
}

void TweenSystem::Adopt(std::uint32_t seq, std::uint32_t child, float at) {
  if (hot_[child].flags & kChild) return;
  hot_[child].flags |= kChild;
  // A member's time is the sequence's; it must not keep a clock of its own.
  hot_[child].flags &= ~kIgnoreTimeScale;
  cold_[seq].items.push_back(SeqItem{at, static_cast<std::int32_t>(child), nullptr, false});
  cold_[seq].lastAt = at;
}

// ---------------------------------------------------------------- handle

Tween& Tween::SetDelay(float seconds) {
  if (sys_ && sys_->Valid(*this)) sys_->hot_[index_].delay = seconds;
  return *this;
}
Tween& Tween::SetEase(Ease ease) {
  if (sys_ && sys_->Valid(*this)) sys_->hot_[index_].ease = ease;
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (sys_ && sys_->Valid(*this)) {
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
  if (sys_ && sys_->Valid(*this) && !(sys_->hot_[index_].flags & TweenSystem::kChild))
    sys_->Finish(index_, complete);
}
bool Tween::IsActive() const { return sys_ && sys_->Valid(*this); }
float Tween::Duration() const {
  if (!IsActive()) return 0;
  return sys_->FullDuration(index_) - sys_->hot_[index_].delay;
}

Tween& Tween::Append(Tween t) {
  if (!IsActive() || !t.IsActive() || t.sys_ != sys_) return *this;
  return Insert(Duration(), t);
}
Tween& Tween::Join(Tween t) {
  if (!IsActive() || !t.IsActive() || t.sys_ != sys_) return *this;
  return Insert(sys_->cold_[index_].lastAt, t);
}
Tween& Tween::Insert(float at, Tween t) {
  if (!IsActive() || !t.IsActive() || t.sys_ != sys_ || t.index_ == index_) return *this;
  sys_->Adopt(index_, t.index_, at);
  return *this;
}
Tween& Tween::AppendInterval(float seconds) {
  if (!IsActive()) return *this;
  // An interval is an empty member that only takes time.
  Tween gap = sys_->Create(TweenProperty{}, nullptr, nullptr, nullptr, seconds);
  return Append(gap);
}
Tween& Tween::AppendCallback(std::function<void()> callback) {
  if (!IsActive()) return *this;
  return InsertCallback(Duration(), std::move(callback));
}
Tween& Tween::InsertCallback(float at, std::function<void()> callback) {
  if (!IsActive()) return *this;
  sys_->cold_[index_].items.push_back(TweenSystem::SeqItem{at, -1, std::move(callback), false});
  return *this;
}

// ---------------------------------------------------------------- transform tweens

namespace {
Transform& T(void* p) { return *static_cast<Transform*>(p); }
void Put(float* v, Vec3 a) { v[0] = a.x, v[1] = a.y, v[2] = a.z; }
void Put(float* v, Quat q) { v[0] = q.x, v[1] = q.y, v[2] = q.z, v[3] = q.w; }
Quat GetQ(const float* v) { return {v[0], v[1], v[2], v[3]}; }

const TweenProperty kPosition{[](void* t, const float* v) { T(t).SetPosition({v[0], v[1], v[2]}); },
                              [](void* t, float* v) { Put(v, T(t).position()); }, 3, false};
const TweenProperty kLocalPosition{
    [](void* t, const float* v) { T(t).SetLocalPosition({v[0], v[1], v[2]}); },
    [](void* t, float* v) { Put(v, T(t).localPosition()); }, 3, false};
const TweenProperty kRotation{[](void* t, const float* v) { T(t).SetRotation(GetQ(v)); },
                              [](void* t, float* v) { Put(v, T(t).rotation()); }, 4, true};
const TweenProperty kLocalRotation{[](void* t, const float* v) { T(t).SetLocalRotation(GetQ(v)); },
                                   [](void* t, float* v) { Put(v, T(t).localRotation()); }, 4, true};
const TweenProperty kScale{[](void* t, const float* v) { T(t).SetLocalScale({v[0], v[1], v[2]}); },
                           [](void* t, float* v) { Put(v, T(t).localScale()); }, 3, false};

Tween Make(const TweenProperty& p, Transform& t, const float* to, float duration) {
  return World::Current().tweens().Create(p, &t, &t, to, duration);
}
}  // namespace

Tween Tweens::Move(Transform& t, Vec3 to, float d) {
  float v[3];
  Put(v, to);
  return Make(kPosition, t, v, d);
}
Tween Tweens::LocalMove(Transform& t, Vec3 to, float d) {
  float v[3];
  Put(v, to);
  return Make(kLocalPosition, t, v, d);
}
Tween Tweens::Rotate(Transform& t, Quat to, float d) {
  float v[4];
  Put(v, to.Normalized());
  return Make(kRotation, t, v, d);
}
Tween Tweens::Rotate(Transform& t, Vec3 e, float d) { return Rotate(t, Quat::Euler(e), d); }
Tween Tweens::LocalRotate(Transform& t, Quat to, float d) {
  float v[4];
  Put(v, to.Normalized());
  return Make(kLocalRotation, t, v, d);
}
Tween Tweens::LocalRotate(Transform& t, Vec3 e, float d) { return LocalRotate(t, Quat::Euler(e), d); }
Tween Tweens::Scale(Transform& t, Vec3 to, float d) {
  float v[3];
  Put(v, to);
  return Make(kScale, t, v, d);
}
Tween Tweens::Scale(Transform& t, float to, float d) { return Scale(t, Vec3{to, to, to}, d); }
Tween Tweens::To(std::function<float()> g, std::function<void(float)> s, float to, float d) {
  return World::Current().tweens().To(std::move(g), std::move(s), to, d);
}
Tween Tweens::DelayedCall(float seconds, std::function<void()> cb, bool ignoreTimeScale) {
  return World::Current().tweens().DelayedCall(seconds, std::move(cb), ignoreTimeScale);
}
Tween Tweens::Sequence() { return World::Current().tweens().NewSequence(); }
int Tweens::Kill(const void* target, bool complete) { return World::Current().tweens().Kill(target, complete); }
int Tweens::Complete(const void* target) { return World::Current().tweens().Complete(target); }

}  // namespace engine
