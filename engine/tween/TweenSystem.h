#pragma once
// Tweens, sequences and delayed calls, advanced in the tween step of every frame.
//
// Timing is measured against the clock, never by summing deltas: a tween created at clock time
// t (game time, or real time with SetUpdate(true)) has, at clock time t + x, the value
//     from + (to - from) * Evaluate(ease, (x - delay) / duration)
// and completes in the first frame whose time is at or past t + delay + duration * loops
// (less kTimeEpsilon), where it takes its end value exactly and then calls OnComplete.
// `from` is read from the target when the tween starts, i.e. when its delay is over.
// A tween whose target has died is killed silently: no value, no callback (completing it too).
// For a getter/setter tween a NullReferenceError from its getter or setter counts as a dead
// target; any other failure there is logged at error level ("tween update") and ends that tween.
// A failing OnComplete or sequence callback is logged as a "tween callback", a failing delayed
// call as a "delayed call".
//
// Sequences play their members on the sequence's own time (eased by the sequence's ease, Linear
// by default). Each new loop first rewinds the members to their start values. Sequences loop by
// restarting only; a Yoyo loop type on a sequence restarts too. Completing a sequence plays it to
// the end of its last loop, or of its current loop when it loops endlessly.

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace engine {

class World;
class Transform;
class TweenSystem;

enum class LoopType : std::uint8_t { Restart, Yoyo };

// How a tween reads and writes its target: `dims` floats (4 for a rotation, as x, y, z, w,
// interpolated along the shorter arc).
struct TweenProperty {
  void (*apply)(void* target, const float* value) = nullptr;
  void (*read)(void* target, float* value) = nullptr;
  std::uint8_t dims = 1;
  bool rotation = false;
  // For a single float that `apply` only stores: where it lies in the target, so that the tween
  // step writes it without the call.
  float* (*field)(void* target) = nullptr;
};

// A handle to one tween or sequence. Handles of finished tweens are inert.
class Tween {
 public:
  Tween() = default;
  Tween& SetDelay(float seconds);
  Tween& SetEase(Ease ease);
  // loops: number of plays, -1 for endless.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& OnComplete(std::function<void()> callback);
  // true: runs on real time, ignoring the time scale.
  Tween& SetUpdate(bool ignoreTimeScale);
  // The identity Kill(target) and Complete(target) match; set to the animated object by default.
  Tween& SetTarget(const void* target);

  // Jumps to the end (calling OnComplete) or just stops.
  void Kill(bool complete = false);
  void Complete() { Kill(true); }
  bool IsActive() const;
  // Delay excluded; with loops, all of them (endless counts as one).
  float Duration() const;

  // --- sequences ---
  // Adds `t` after everything already in the sequence; the sequence takes it over.
  Tween& Append(Tween t);
  // Adds `t` at the start time of the last appended item.
  Tween& Join(Tween t);
  Tween& Insert(float at, Tween t);
  Tween& AppendInterval(float seconds);
  Tween& AppendCallback(std::function<void()> callback);
  Tween& InsertCallback(float at, std::function<void()> callback);

  bool operator==(const Tween&) const = default;

 private:
  friend class TweenSystem;
  Tween(TweenSystem* s, std::uint32_t i, std::uint32_t g) : sys_(s), index_(i), gen_(g) {}
  TweenSystem* sys_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t gen_ = 0;
};

class TweenSystem {
 public:
  explicit TweenSystem(World& world);
  ~TweenSystem();
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  // A tween of `property` on `target` towards `to`. `life` (may be null) is the target's
  // liveness; `owner` is the identity for Kill(target).
  Tween Create(const TweenProperty& property, void* target, const Object* owner, const float* to,
               float duration);
  // A tween of any float through a getter and a setter. With an `owner`, the tween ends silently
  // once that object is gone (so the getter and setter may hold it by a plain pointer), and
  // Kill(owner) ends it.
  Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
           const Object* owner = nullptr);
  // The same with a setter of any callable type. One small enough (a lambda holding a pointer)
  // and trivially copyable is kept beside the tween's values, so the tween step calls it without
  // reaching for other memory; any other is kept as a std::function.
  template <class Setter>
    requires(std::is_invocable_v<std::decay_t<Setter>&, float> &&
             !std::is_same_v<std::decay_t<Setter>, std::function<void(float)>>)
  Tween To(std::function<float()> getter, Setter&& setter, float to, float duration, const Object* owner = nullptr);
  Tween DelayedCall(float seconds, std::function<void()> callback, bool ignoreTimeScale = false);
  Tween NewSequence();

  // Tweens whose target identity is `target` (sequence members excluded). Returns how many.
  int Kill(const void* target, bool complete = false);
  int Complete(const void* target) { return Kill(target, true); }
  void KillAll();

  // The tween step of one frame.
  void Update();
  std::size_t ActiveCount() const;

 private:
  friend class Tween;
  enum Flags : std::uint16_t {
    kAlive = 1 << 0,
    kStarted = 1 << 1,
    kIgnoreTimeScale = 1 << 2,
    kSequence = 1 << 3,
    kChild = 1 << 4,
    kListed = 1 << 5,       // its index is in active_; the slot is reused only once it leaves the list
    kDelayedCall = 1 << 6,  // failures of its callback are reported as a delayed call's
  };
  enum class Progress { Waiting, Running, Finished, Dead };
  // Marks a vacated entry of active_ while the tween step compacts the list.
  static constexpr std::uint32_t kNoSlot = ~0u;

  // How the tween step writes a one-float tween through its setter: `data` is the setter's bytes.
  using Writer = void (*)(const void* data, float value);
  // The largest setter kept beside the tween's values.
  static constexpr std::size_t kInlineSetter = 8;

  // What the tween step reads for a running tween of a transform or of a float: one cache line
  // per tween.
  struct alignas(64) Hot {
    double start = 0;
    float delay = 0, duration = 0;
    std::int32_t loops = 1;
    std::uint16_t flags = 0;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    std::uint8_t kind = 0;  // a transform property the tween step writes directly, or 0
    std::uint8_t dims = 0;
    std::uint32_t generation = 0;  // of the slot, against stale handles (in what was padding)
    void* target = nullptr;
    float from[3] = {0, 0, 0};  // the fourth value (a rotation's w) is in Warm
    float to[3] = {0, 0, 0};

    // A one-float tween uses from[0] and to[0] only. Written by the step itself (kind
    // kFieldProperty or kSetterProperty), it keeps in the spare from[1..2] its Writer and in the
    // spare to[1..2] the Writer's data or the address of the float it stores.
    Writer writer() const {
      Writer w;
      std::memcpy(&w, &from[1], sizeof w);
      return w;
    }
    void SetWriter(Writer w) { std::memcpy(&from[1], &w, sizeof w); }
    const void* data() const { return &to[1]; }
    void SetData(const void* bytes, std::size_t size) { std::memcpy(&to[1], bytes, size); }
    float* field() const {
      float* f;
      std::memcpy(&f, &to[1], sizeof f);
      return f;
    }
  };
  static_assert(sizeof(Writer) <= 2 * sizeof(float) && kInlineSetter <= 2 * sizeof(float) &&
                sizeof(float*) <= 2 * sizeof(float));
  // The rest of what plain tweens need, in a parallel array.
  struct Warm {
    const Liveness* life = nullptr;
    void (*apply)(void*, const float*) = nullptr;
    void (*read)(void*, float*) = nullptr;
    float fromW = 0, toW = 0;
    // A rotation's arc from `from` to `to`, set with `from`: the angle, its cosine, 1 / its sine.
    float arcTheta = 0, arcCos = 1, arcInvSin = 0;
    bool rotation = false;
    bool arcFlip = false;   // `to` is taken negated, for the shorter way round
    bool arcLinear = true;  // so close that a normalised straight blend serves
  };
  struct SeqItem {
    float at;
    std::int32_t tween;  // -1 for a callback
    std::function<void()> callback;
    bool fired = false;
  };
  // A getter/setter tween's functions, apart from Cold so that other tweens do not carry them.
  struct Accessor {
    std::function<float()> getter;
    std::function<void(float)> setter;
  };
  struct Cold {
    std::function<void()> onComplete;
    std::shared_ptr<Liveness> lifeHold;
    const void* identity = nullptr;
    std::int32_t accessor = -1;  // its getter and setter in accessors_, or -1
    std::vector<SeqItem> items;
    float lastAt = 0;
    std::int32_t seqLoop = 0;  // the loop of a sequence that its members have reached
  };

  std::uint32_t Allocate();
  void Free(std::uint32_t i);
  bool Valid(const Tween& t) const;
  // Sets the value of a plain tween at x seconds after its creation.
  Progress Goto(std::uint32_t i, double x);
  static float EasedProgress(const Hot& h, double t);
  static void WriteTransform(const Hot& h, float e);
  static void WriteRotation(const Hot& h, const Warm& w, float e);
  static Quat Slerp(const Hot& h, const Warm& w, float e);
  // Writes the value v (dims floats) of tween i to its target.
  void Write(std::uint32_t i, const float* v);
  // Writes a running tween of another property through its apply function, t seconds past its
  // delay; false when that failed (the failure reported) or found its target dead.
  bool ApplyRunning(std::uint32_t i, double t);
  // Calls the setter of running tween i with `value`; false as for ApplyRunning.
  bool CallSetter(std::uint32_t i, float value);
  // The getter/setter tween; its Writer is set by the caller.
  Tween NewAccessor(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
                    const Object* owner);
  template <class F>
  static void CallInline(const void* data, float value) {
    // A copy first: the setter may create tweens, which can move the bytes it was kept in.
    alignas(F) unsigned char copy[sizeof(F)];
    std::memcpy(copy, data, sizeof(F));
    (*std::launder(reinterpret_cast<F*>(copy)))(value);
  }
  // The same for a sequence; `toEnd` plays the current loop (all loops, when finite) to its end.
  Progress GotoSequence(std::uint32_t i, double x, bool toEnd = false);
  Progress GotoAny(std::uint32_t i, double x);
  // Advances active_[0..n) and compacts it; returns how many entries it kept. kLookAhead fetches
  // the targets of the tweens a few steps ahead, for lists of at least kLookAheadFrom tweens.
  template <bool kLookAhead>
  std::size_t Advance(std::size_t n, const double* now);
  static constexpr std::size_t kLookAheadFrom = 32768;
  [[gnu::noinline]] std::size_t StepSlow(std::size_t k, std::size_t kept, const double* now);
  // Runs Goto/GotoSequence, turning a failing getter or setter into the tween's death.
  template <class F>
  Progress Protect(F&& step);
  // Puts the members of sequence i back to their start values, for the next loop.
  void Rewind(std::uint32_t i);
  void ApplyEnd(std::uint32_t i);
  // All four start or end values of tween i.
  void From4(std::uint32_t i, float* v) const;
  void To4(std::uint32_t i, float* v) const;
  void SetFrom4(std::uint32_t i, const float* v);
  // Ends tween i: end value and callbacks when `complete`; frees it unless it is a child.
  void Finish(std::uint32_t i, bool complete);
  void RunCallback(std::function<void()> cb, const char* handler);
  void ReleaseAccessor(Cold& c);
  void Adopt(std::uint32_t seq, std::uint32_t child, float at);
  // One play of tween i (a sequence: its members' span), delay and loops excluded.
  float OneLoop(std::uint32_t i) const;
  float FullDuration(std::uint32_t i) const;

  World& world_;
  std::vector<Hot> hot_;
  std::vector<Warm> warm_;
  std::deque<Cold> cold_;
  std::deque<Accessor> accessors_;  // a deque: a running getter or setter lives here while tweens are created
  std::vector<std::uint32_t> freeAccessors_;
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> active_;
  bool updating_ = false;
  // Object::DeathCount() when the tween step last found every listed target checked.
  std::uint64_t checkedDeaths_ = ~std::uint64_t{0};
};

// Tweens of transforms and other common targets, against the current world.
struct Tweens {
  static Tween Move(Transform& t, Vec3 to, float duration);
  static Tween LocalMove(Transform& t, Vec3 to, float duration);
  static Tween Rotate(Transform& t, Quat to, float duration);
  static Tween Rotate(Transform& t, Vec3 toEuler, float duration);
  static Tween LocalRotate(Transform& t, Quat to, float duration);
  static Tween LocalRotate(Transform& t, Vec3 toEuler, float duration);
  static Tween Scale(Transform& t, Vec3 to, float duration);
  static Tween Scale(Transform& t, float to, float duration);
  static Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
  template <class Setter>
    requires(std::is_invocable_v<std::decay_t<Setter>&, float> &&
             !std::is_same_v<std::decay_t<Setter>, std::function<void(float)>>)
  static Tween To(std::function<float()> getter, Setter&& setter, float to, float duration);
  static Tween DelayedCall(float seconds, std::function<void()> callback, bool ignoreTimeScale = false);
  static Tween Sequence();
  static int Kill(const void* target, bool complete = false);
  static int Complete(const void* target);

 private:
  // The current world's tweens.
  static TweenSystem& Current();
};

template <class Setter>
  requires(std::is_invocable_v<std::decay_t<Setter>&, float> &&
           !std::is_same_v<std::decay_t<Setter>, std::function<void(float)>>)
Tween TweenSystem::To(std::function<float()> getter, Setter&& setter, float to, float duration,
                      const Object* owner) {
  using F = std::decay_t<Setter>;
  if constexpr (sizeof(F) <= kInlineSetter && alignof(F) <= alignof(void*) && std::is_trivially_copyable_v<F> &&
                std::is_trivially_destructible_v<F>) {
    bool null = false;
    if constexpr (std::is_pointer_v<F>) null = setter == nullptr;
    if (!null) {
      F kept(std::forward<Setter>(setter));
      Tween t = NewAccessor(std::move(getter), nullptr, to, duration, owner);
      Hot& h = hot_[t.index_];
      h.SetWriter(&CallInline<F>);
      h.SetData(&kept, sizeof(F));
      return t;
    }
  }
  return To(std::move(getter), std::function<void(float)>(std::forward<Setter>(setter)), to, duration, owner);
}

template <class Setter>
  requires(std::is_invocable_v<std::decay_t<Setter>&, float> &&
           !std::is_same_v<std::decay_t<Setter>, std::function<void(float)>>)
Tween Tweens::To(std::function<float()> getter, Setter&& setter, float to, float duration) {
  return Current().To(std::move(getter), std::forward<Setter>(setter), to, duration);
}

}  // namespace engine
