#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// The transform properties. The tween step recognises them and writes them without the
// indirect call (see TweenSystem::Goto).
Transform& T(void* p) { return *static_cast<Transform*>(p); }
void Put(float* v, Vec3 a) { v[0] = a.x, v[1] = a.y, v[2] = a.z; }
void Put(float* v, Quat q) { v[0] = q.x, v[1] = q.y, v[2] = q.z, v[3] = q.w; }
Quat GetQ(const float* v) { return {v[0], v[1], v[2], v[3]}; }

const TweenProperty kPosition{[](void* t, const float* v) {
                                T(t).SetPosition({v[0], v[1], v[2]});
                              },
                              [](void* t, float* v) { Put(v, T(t).position()); }, 3, false};
const TweenProperty kLocalPosition{[](void* t, const float* v) {
                                     T(t).SetLocalPosition({v[0], v[1], v[2]});
                                   },
                                   [](void* t, float* v) { Put(v, T(t).localPosition()); }, 3, false};
const TweenProperty kRotation{[](void* t, const float* v) { T(t).SetRotation(GetQ(v)); },
                              [](void* t, float* v) { Put(v, T(t).rotation()); }, 4, true};
const TweenProperty kLocalRotation{[](void* t, const float* v) { T(t).SetLocalRotation(GetQ(v)); },
                                   [](void* t, float* v) { Put(v, T(t).localRotation()); }, 4, true};
const TweenProperty kScale{[](void* t, const float* v) {
                             T(t).SetLocalScale({v[0], v[1], v[2]});
                           },
                           [](void* t, float* v) { Put(v, T(t).localScale()); }, 3, false};

// What the tween step writes without the property's apply function. The transform kinds
// come first (see WriteTransform).
enum PropertyKind : std::uint8_t {
  kOtherProperty,
  kPositionProperty,
  kLocalPositionProperty,
  kScaleProperty,
  kRotationProperty,
  kLocalRotationProperty,
  kFieldProperty,   // a float that apply only stores, written where it lies
  kSetterProperty,  // a getter/setter tween's setter, called through the tween's Writer
};

PropertyKind KindOf(const TweenProperty& p) {
  if (p.apply == kPosition.apply) return kPositionProperty;
  if (p.apply == kLocalPosition.apply) return kLocalPositionProperty;
  if (p.apply == kScale.apply) return kScaleProperty;
  if (p.apply == kRotation.apply) return kRotationProperty;
  if (p.apply == kLocalRotation.apply) return kLocalRotationProperty;
  return kOtherProperty;
}

// Evaluate() with the common curves inlined; the same arithmetic as Ease.cpp.
// The default ease is tested first.
inline float EvaluateFast(Ease ease, float p) {
  if (ease == Ease::OutQuad) [[likely]]
    return 1 - (1 - p) * (1 - p);
  if (ease == Ease::Linear) return p;
  if (ease == Ease::InQuad) return p * p;
  return Evaluate(ease, p);
}

}  // namespace

TweenSystem::TweenSystem(World& world) : world_(world) {
  static_assert(sizeof(Hot) == 64, "one cache line per tween in the tween step");
}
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
    warm_.emplace_back();
    cold_.emplace_back();
  }
  std::uint32_t gen = hot_[i].generation + 1;
  hot_[i] = Hot{};
  warm_[i] = Warm{};
  hot_[i].generation = gen;
  hot_[i].flags = kAlive;
  Cold& c = cold_[i];
  c.onComplete = nullptr;
  c.lifeHold.reset();
  c.identity = nullptr;
  ReleaseAccessor(c);
  c.items.clear();
  c.lastAt = 0;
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
  // A slot still listed in active_ is recycled when the tween step drops it from the list, so
  // that one index never stands in the list twice.
  bool listed = hot_[i].flags & kListed;
  hot_[i].flags = listed ? kListed : 0;
  cold_[i].onComplete = nullptr;
  cold_[i].lifeHold.reset();
  ReleaseAccessor(cold_[i]);
  cold_[i].items.clear();
  if (!listed) free_.push_back(i);
}

bool TweenSystem::Valid(const Tween& t) const {
  return t.sys_ == this && t.index_ < hot_.size() && hot_[t.index_].generation == t.gen_ &&
         (hot_[t.index_].flags & kAlive);
}

// ---------------------------------------------------------------- creation

Tween TweenSystem::Create(const TweenProperty& p, void* target, const Object* owner, const float* to,
                          float duration) {
  std::uint32_t i = Allocate();
  Hot& h = hot_[i];
  Warm& w = warm_[i];
  h.start = world_.clock().time();
  h.duration = duration;
  h.dims = p.dims;
  w.rotation = p.rotation;
  w.apply = p.apply;
  w.read = p.read;
  h.kind = KindOf(p);
  h.target = target;
  if (p.field && target && p.dims == 1 && !p.rotation) {
    float* field = p.field(target);
    h.kind = kFieldProperty;
    h.SetData(&field, sizeof field);
  }
  // Tweens without a value (delayed calls, intervals, sequences) pass no end value.
  if (to) {
    for (int k = 0; k < p.dims && k < 3; ++k) h.to[k] = to[k];
    if (p.dims == 4) w.toW = to[3];
  }
  if (owner) {
    cold_[i].lifeHold = owner->life();
    w.life = cold_[i].lifeHold.get();
  }
  cold_[i].identity = owner;
  h.flags |= kListed;
  active_.push_back(i);
  return Tween(this, i, h.generation);
}

Tween TweenSystem::To(std::function<float()> getter, std::function<void(float)> setter, float to,
                      float duration, const Object* owner) {
  Tween t = NewAccessor(std::move(getter), std::move(setter), to, duration, owner);
  Hot& h = hot_[t.index_];
  // The setter is the Accessor's std::function.
  h.SetWriter([](const void* data, float value) {
    Accessor* a;
    std::memcpy(&a, data, sizeof a);
    if (a->setter) a->setter(value);
  });
  h.SetData(&h.target, sizeof h.target);
  return t;
}

Tween TweenSystem::NewAccessor(std::function<float()> getter, std::function<void(float)> setter, float to,
                               float duration, const Object* owner) {
  // Its apply function marks it as a tween with a value; the tween's Writer does the writing.
  static const TweenProperty kAccessor{[](void*, const float*) {},
                                       [](void* self, float* v) {
                                         auto* a = static_cast<Accessor*>(self);
                                         v[0] = a->getter ? a->getter() : 0.0f;
                                       },
                                       1, false};
  std::uint32_t k;
  if (!freeAccessors_.empty()) {
    k = freeAccessors_.back();
    freeAccessors_.pop_back();
  } else {
    k = static_cast<std::uint32_t>(accessors_.size());
    accessors_.emplace_back();
  }
  accessors_[k].getter = std::move(getter);
  accessors_[k].setter = std::move(setter);
  Tween t = Create(kAccessor, &accessors_[k], owner, &to, duration);
  cold_[t.index_].accessor = static_cast<std::int32_t>(k);
  hot_[t.index_].kind = kSetterProperty;
  return t;
}

void TweenSystem::ReleaseAccessor(Cold& c) {
  if (c.accessor < 0) return;
  auto k = static_cast<std::uint32_t>(c.accessor);
  c.accessor = -1;
  accessors_[k].getter = nullptr;
  accessors_[k].setter = nullptr;
  freeAccessors_.push_back(k);
}

Tween TweenSystem::DelayedCall(float seconds, std::function<void()> callback, bool ignoreTimeScale) {
  Tween t = Create(TweenProperty{}, nullptr, nullptr, nullptr, 0);
  hot_[t.index_].delay = seconds;
  hot_[t.index_].flags |= kDelayedCall;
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

void TweenSystem::RunCallback(std::function<void()> cb, const char* handler) {
  if (cb) world_.Guard(nullptr, handler, cb);
}

template <class F>
TweenSystem::Progress TweenSystem::Protect(F&& step) {
  try {
    return step();
  } catch (const NullReferenceError&) {
    return Progress::Dead;  // the getter or setter found its target gone
  } catch (const std::exception& e) {
    world_.ReportFailure(nullptr, "tween update", e);
  } catch (...) {
    world_.ReportFailure(nullptr, "tween update", UnknownException());
  }
  return Progress::Dead;
}

// A one-float tween's spare values hold how it is written (see Hot): only its first is copied.
void TweenSystem::From4(std::uint32_t i, float* v) const {
  const int n = hot_[i].dims == 1 ? 1 : 3;
  std::fill(v, v + 4, 0.0f);
  std::copy(hot_[i].from, hot_[i].from + n, v);
  v[3] = warm_[i].fromW;
}

void TweenSystem::To4(std::uint32_t i, float* v) const {
  const int n = hot_[i].dims == 1 ? 1 : 3;
  std::fill(v, v + 4, 0.0f);
  std::copy(hot_[i].to, hot_[i].to + n, v);
  v[3] = warm_[i].toW;
}

void TweenSystem::SetFrom4(std::uint32_t i, const float* v) {
  std::copy(v, v + (hot_[i].dims == 1 ? 1 : 3), hot_[i].from);
  Warm& w = warm_[i];
  w.fromW = v[3];
  if (!w.rotation) return;
  // The arc between the two rotations, once: each update then costs one sine and cosine.
  const Hot& h = hot_[i];
  float d = h.from[0] * h.to[0] + h.from[1] * h.to[1] + h.from[2] * h.to[2] + w.fromW * w.toW;
  w.arcFlip = d < 0;
  d = std::fabs(d);
  w.arcLinear = d > 0.9995f;
  w.arcCos = d;
  w.arcTheta = std::acos(std::min(d, 1.0f));
  w.arcInvSin = w.arcLinear ? 0.0f : 1.0f / std::sin(w.arcTheta);
}

// Quat::SlerpUnclamped(from, to, e) with the arc worked out in SetFrom4.
inline Quat TweenSystem::Slerp(const Hot& h, const Warm& w, float e) {
  const Quat a{h.from[0], h.from[1], h.from[2], w.fromW};
  Quat b{h.to[0], h.to[1], h.to[2], w.toW};
  if (w.arcFlip) b = {-b.x, -b.y, -b.z, -b.w};
  if (w.arcLinear) {
    return Quat{a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e, a.z + (b.z - a.z) * e, a.w + (b.w - a.w) * e}
        .Normalized();
  }
  const float angle = e * w.arcTheta;
  const float sn = std::sin(angle), cs = std::cos(angle);
  // sin((1 - e) theta) / sin(theta) and sin(e theta) / sin(theta).
  const float wa = cs - w.arcCos * sn * w.arcInvSin;
  const float wb = sn * w.arcInvSin;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

void TweenSystem::Write(std::uint32_t i, const float* v) {
  const Hot& h = hot_[i];
  if (h.kind == kSetterProperty) {
    h.writer()(h.data(), v[0]);
  } else {
    warm_[i].apply(h.target ? h.target : &cold_[i], v);
  }
}

void TweenSystem::ApplyEnd(std::uint32_t i) {
  const Hot& h = hot_[i];
  if (!warm_[i].apply) return;
  bool backAtStart = h.loopType == LoopType::Yoyo && h.loops > 0 && h.loops % 2 == 0;
  float v[4];
  if (backAtStart) {
    From4(i, v);
  } else {
    To4(i, v);
  }
  Write(i, v);
}

// The eased progress of a plain tween that is running (started, not finished) at t >= 0 seconds
// past its delay.
inline float TweenSystem::EasedProgress(const Hot& h, double t) {
  // t >= 0, so truncation is the floor; one division serves both the loop and the progress.
  double q = t / h.duration;
  auto loop = static_cast<std::int64_t>(q);
  float p = static_cast<float>(q - static_cast<double>(loop));
  if (h.loopType == LoopType::Yoyo && (loop & 1)) p = 1 - p;
  return EvaluateFast(h.ease, p);
}

// Writes a rotation (h.kind) at eased progress e, as its apply function would.
inline void TweenSystem::WriteRotation(const Hot& h, const Warm& w, float e) {
  Transform& tr = T(h.target);
  // The branch first, so that the common local write keeps the rotation in registers.
  if (h.kind == kRotationProperty && tr.parent()) {
    tr.SetRotation(Slerp(h, w, e));
  } else {
    tr.SetLocalRotation(Slerp(h, w, e));  // what SetRotation does without a parent
  }
}

// Writes a position or scale (h.kind) at eased progress e, without the indirect call.
inline void TweenSystem::WriteTransform(const Hot& h, float e) {
  Vec3 v{h.from[0] + (h.to[0] - h.from[0]) * e, h.from[1] + (h.to[1] - h.from[1]) * e,
         h.from[2] + (h.to[2] - h.from[2]) * e};
  Transform& tr = T(h.target);
  switch (h.kind) {
    case kPositionProperty:
      if (tr.parent()) {
        tr.SetPosition(v);
      } else {
        tr.SetLocalPosition(v);
      }
      break;
    case kLocalPositionProperty:
      tr.SetLocalPosition(v);
      break;
    default:
      tr.SetLocalScale(v);
      break;
  }
}

TweenSystem::Progress TweenSystem::Goto(std::uint32_t i, double x) {
  Hot* h = &hot_[i];
  const Warm* w = &warm_[i];
  if (w->life && !w->life->alive) return Progress::Dead;
  if (x < h->delay - kTimeEpsilon) return Progress::Waiting;
  void* target = h->target ? h->target : &cold_[i];
  if (!(h->flags & kStarted)) {
    h->flags |= kStarted;
    if (w->read) {
      float from[4] = {0, 0, 0, 0};
      w->read(target, from);  // a getter may create tweens and move hot_ and warm_
      SetFrom4(i, from);
      h = &hot_[i];
      w = &warm_[i];
    }
  }
  // Within kTimeEpsilon before the delay's end counts as its end, not as the last loop's end.
  double t = x > h->delay ? x - h->delay : 0.0;
  double duration = h->duration;
  if (duration <= 0 || (h->loops > 0 && t >= duration * h->loops - kTimeEpsilon)) {
    ApplyEnd(i);
    return Progress::Finished;
  }
  if (!w->apply) return Progress::Running;
  float e = EasedProgress(*h, t);
  switch (h->kind) {
    case kPositionProperty:
    case kLocalPositionProperty:
    case kScaleProperty:
      WriteTransform(*h, e);
      return Progress::Running;
    case kRotationProperty:
    case kLocalRotationProperty:
      WriteRotation(*h, *w, e);
      return Progress::Running;
    case kFieldProperty:
      *h->field() = h->from[0] + (h->to[0] - h->from[0]) * e;
      return Progress::Running;
    default:
      break;
  }
  float from[4], to[4], v[4];
  From4(i, from);
  To4(i, to);
  if (w->rotation) {
    Quat r = Slerp(*h, *w, e);
    v[0] = r.x, v[1] = r.y, v[2] = r.z, v[3] = r.w;
  } else {
    for (int k = 0; k < h->dims && k < 4; ++k) v[k] = from[k] + (to[k] - from[k]) * e;
  }
  Write(i, v);
  return Progress::Running;
}

bool TweenSystem::ApplyRunning(std::uint32_t i, double t) {
  const Hot& h = hot_[i];
  const Warm& w = warm_[i];
  const float e = EasedProgress(h, t);
  float v[4];
  if (w.rotation) {
    Quat r = Slerp(h, w, e);
    v[0] = r.x, v[1] = r.y, v[2] = r.z, v[3] = r.w;
  } else {
    for (int k = 0; k < 3; ++k) v[k] = h.from[k] + (h.to[k] - h.from[k]) * e;
    v[3] = w.fromW + (w.toW - w.fromW) * e;
  }
  try {
    w.apply(h.target ? h.target : &cold_[i], v);
    return true;
  } catch (const NullReferenceError&) {
    return false;  // the target is gone
  } catch (const std::exception& ex) {
    world_.ReportFailure(nullptr, "tween update", ex);
  } catch (...) {
    world_.ReportFailure(nullptr, "tween update", UnknownException());
  }
  return false;
}

inline bool TweenSystem::CallSetter(std::uint32_t i, float value) {
  const Hot& h = hot_[i];
  try {
    h.writer()(h.data(), value);
    return true;
  } catch (const NullReferenceError&) {
    return false;  // the setter found its target gone
  } catch (const std::exception& ex) {
    world_.ReportFailure(nullptr, "tween update", ex);
  } catch (...) {
    world_.ReportFailure(nullptr, "tween update", UnknownException());
  }
  return false;
}

TweenSystem::Progress TweenSystem::GotoAny(std::uint32_t i, double x) {
  return (hot_[i].flags & kSequence) ? GotoSequence(i, x) : Goto(i, x);
}

void TweenSystem::Finish(std::uint32_t i, bool complete) {
  if (!(hot_[i].flags & kAlive)) return;
  if (complete) {
    Progress p = Protect([&] {
      if (hot_[i].flags & kSequence) return GotoSequence(i, 0, true);
      Hot& h = hot_[i];
      const Warm& w = warm_[i];
      if (w.life && !w.life->alive) return Progress::Dead;
      if (!(h.flags & kStarted)) {
        h.flags |= kStarted;
        if (w.read) {
          float from[4] = {0, 0, 0, 0};
          w.read(h.target ? h.target : &cold_[i], from);
          SetFrom4(i, from);
        }
      }
      ApplyEnd(i);
      return Progress::Finished;
    });
    if (!(hot_[i].flags & kAlive)) return;
    if (p == Progress::Finished) {
      auto cb = std::move(cold_[i].onComplete);
      const char* handler = (hot_[i].flags & kDelayedCall) ? "delayed call" : "tween callback";
      Free(i);
      RunCallback(std::move(cb), handler);
      return;
    }
  }
  Free(i);
}

// The tween step for active_[k] when it is not a running transform tween: delays, starts,
// endings, callbacks, sequences, other properties. Returns the new count of kept entries.
std::size_t TweenSystem::StepSlow(std::size_t k, std::size_t kept, const double* now) {
  std::uint32_t i = active_[k];
  if ((hot_[i].flags & (kAlive | kChild)) == kAlive) {
    double x = now[(hot_[i].flags & kIgnoreTimeScale) ? 1 : 0] - hot_[i].start;
    Progress p = (hot_[i].flags & kSequence) ? Protect([&] { return GotoSequence(i, x); })
                                             : Protect([&] { return Goto(i, x); });
    if (p == Progress::Dead) {
      Free(i);
    } else if (p == Progress::Finished && (hot_[i].flags & kAlive)) {
      auto cb = std::move(cold_[i].onComplete);
      const char* handler = (hot_[i].flags & kDelayedCall) ? "delayed call" : "tween callback";
      Free(i);
      RunCallback(std::move(cb), handler);  // game code: may create, kill or complete tweens
    }
  }
  std::uint16_t& flags = hot_[i].flags;
  active_[k] = kNoSlot;
  if ((flags & (kAlive | kChild)) == kAlive) {
    active_[kept++] = i;
  } else {
    flags &= ~kListed;
    if (!(flags & kAlive)) free_.push_back(i);
  }
  return kept;
}

template <bool kLookAhead>
std::size_t TweenSystem::Advance(std::size_t n, const double* now) {
  std::size_t kept = 0;
  // Liveness checks cost a cache miss each. When no object has died since the last step that
  // checked every target, all targets are still alive and the checks can be skipped.
  bool targetsKnownAlive = Object::DeathCount() == checkedDeaths_;
  // Game code runs only in setters, apply functions and StepSlow; these are reloaded after.
  std::uint32_t* list = active_.data();
  Hot* hot = hot_.data();
  const Warm* warm = warm_.data();
  // Targets lie scattered in memory: fetch those of the tweens a few steps ahead.
  constexpr std::size_t kAhead = 24;
  for (std::size_t k = 0; k < n; ++k) {
    if (kLookAhead && k + kAhead < n) {
      std::uint32_t j = list[k + kAhead];
      if (j != kNoSlot) {
        const Hot& a = hot[j];
        if (a.kind == kFieldProperty) {
          __builtin_prefetch(a.field(), 1);
        } else if (a.kind != kSetterProperty) {
          // A transform keeps its parent, local position and rotation within its bytes 32..63.
          const char* target = static_cast<const char*>(a.target);
          __builtin_prefetch(target + 32, 1);
          __builtin_prefetch(target + 63, 1);
          // Rotations read their arc, other properties their apply function.
          if (a.kind == kOtherProperty || a.kind == kRotationProperty || a.kind == kLocalRotationProperty)
            __builtin_prefetch(&warm[j]);
        }
      }
    }
    std::uint32_t i = list[k];
    if (i == kNoSlot) continue;
    Hot& h = hot[i];
    // Fast path, the common case: a started tween in the middle of its run, whose target is
    // alive, of a property the step writes itself. The same arithmetic as Goto.
    if ((h.flags & (kAlive | kChild | kSequence | kStarted)) == (kAlive | kStarted) &&
        (targetsKnownAlive || !(warm[i].life && !warm[i].life->alive))) {
      double t = now[(h.flags & kIgnoreTimeScale) ? 1 : 0] - h.start - h.delay;
      if (t >= -kTimeEpsilon && h.duration > 0 &&
          (h.loops <= 0 || t < h.duration * static_cast<double>(h.loops) - kTimeEpsilon)) {
        if (t < 0) t = 0;
        switch (h.kind) {
          case kPositionProperty:
          case kLocalPositionProperty:
          case kScaleProperty:
            WriteTransform(h, EasedProgress(h, t));
            break;
          case kRotationProperty:
          case kLocalRotationProperty:
            WriteRotation(h, warm[i], EasedProgress(h, t));
            break;
          case kFieldProperty:  // a plain float: written here, no game code runs
            *h.field() = h.from[0] + (h.to[0] - h.from[0]) * EasedProgress(h, t);
            break;
          case kSetterProperty:
          default: {
            if (h.kind == kOtherProperty && !warm[i].apply) break;  // nothing to write
            // Game code runs in the setter or apply function: it may create or end tweens, or fail.
            const bool ok = h.kind == kSetterProperty
                                ? CallSetter(i, h.from[0] + (h.to[0] - h.from[0]) * EasedProgress(h, t))
                                : ApplyRunning(i, t);
            if (!ok && (hot_[i].flags & kAlive)) Free(i);
            list = active_.data();
            hot = hot_.data();
            warm = warm_.data();
            targetsKnownAlive = Object::DeathCount() == checkedDeaths_;
            std::uint16_t& flags = hot[i].flags;
            if ((flags & (kAlive | kChild)) == kAlive) {
              if (kept != k) {
                list[kept] = i;
                list[k] = kNoSlot;
              }
              ++kept;
            } else {
              list[k] = kNoSlot;
              flags &= ~kListed;
              if (!(flags & kAlive)) free_.push_back(i);
            }
            continue;
          }
        }
        if (kept != k) {
          list[kept] = i;
          list[k] = kNoSlot;
        }
        ++kept;
        continue;
      }
    }
    kept = StepSlow(k, kept, now);
    list = active_.data();
    hot = hot_.data();
    warm = warm_.data();
    targetsKnownAlive = Object::DeathCount() == checkedDeaths_;
  }
  return kept;
}

void TweenSystem::Update() {
  const Clock& clock = world_.clock();
  const double now[2] = {clock.time(), clock.realTime()};
  updating_ = true;
  // One pass advances every tween and compacts the list: kept entries move down to `kept`;
  // vacated ones hold kNoSlot until the pass ends. Tweens created meanwhile are appended past
  // `n` and start in the next frame.
  const std::size_t n = active_.size();
  const std::uint64_t deathsAtStart = Object::DeathCount();
  // Below some tens of thousands of tweens their targets stay in the caches, and fetching ahead
  // costs more than it saves (bench/TweenBench.cpp).
  std::size_t kept = n >= kLookAheadFrom ? Advance<true>(n, now) : Advance<false>(n, now);
  for (std::size_t k = n; k < active_.size(); ++k) active_[kept++] = active_[k];
  active_.resize(kept);
  // Every target was checked (or covered) as of the deaths counted at the start; deaths during
  // the step leave the next step to check again.
  if (Object::DeathCount() == deathsAtStart) checkedDeaths_ = deathsAtStart;
  updating_ = false;
}

std::size_t TweenSystem::ActiveCount() const {
  return static_cast<std::size_t>(std::count_if(active_.begin(), active_.end(), [this](std::uint32_t i) {
    return i != kNoSlot && (hot_[i].flags & (kAlive | kChild)) == kAlive;
  }));
}

int TweenSystem::Kill(const void* target, bool complete) {
  int count = 0;
  std::vector<std::uint32_t> matches;
  for (std::uint32_t i : active_)
    if (i != kNoSlot && (hot_[i].flags & (kAlive | kChild)) == kAlive && cold_[i].identity == target)
      matches.push_back(i);
  for (std::uint32_t i : matches) {
    if (!(hot_[i].flags & kAlive)) continue;
    Finish(i, complete);
    ++count;
  }
  return count;
}

void TweenSystem::KillAll() {
  for (std::size_t k = 0; k < active_.size(); ++k) {
    std::uint32_t i = active_[k];
    if (i != kNoSlot && (hot_[i].flags & (kAlive | kChild)) == kAlive) Free(i);
  }
  if (updating_) return;  // the running tween step drops them from the list
  for (std::uint32_t i : active_) {
    if (i == kNoSlot) continue;
    hot_[i].flags &= ~kListed;
    if (!(hot_[i].flags & kAlive)) free_.push_back(i);
  }
  active_.clear();
}

// ---------------------------------------------------------------- transform tweens

namespace {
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
TweenSystem& Tweens::Current() { return World::Current().tweens(); }
Tween Tweens::DelayedCall(float seconds, std::function<void()> cb, bool ignoreTimeScale) {
  return World::Current().tweens().DelayedCall(seconds, std::move(cb), ignoreTimeScale);
}
Tween Tweens::Sequence() { return World::Current().tweens().NewSequence(); }
int Tweens::Kill(const void* target, bool complete) {
  return World::Current().tweens().Kill(target, complete);
}
int Tweens::Complete(const void* target) { return World::Current().tweens().Complete(target); }

}  // namespace engine
