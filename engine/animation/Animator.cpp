/*
 * Plays one controller state at a time, blends out of the previous one, and moves the transform by
 * the states' root motion. Play and CrossFade go through Find and Enter, which only swap what is
 * current and what is the source; time moves in Advance, which the animation system calls. Poses
 * and velocities are worked out on request from the elapsed times Advance left behind. Playing
 * states are pointers into the controller, so SyncController runs first wherever a different
 * controller could matter.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace {

// CurrentStateName returns a reference, so its empty answer needs a string that outlives the call.
const std::string kNoState;

// Seconds of [e0, e1] in which the state's clip is playing: all of them when it loops.
double ActiveSeconds(const AnimatorState& s, double e0, double e1) {
  if (s.loop) return e1 - e0;
  double length = s.SafeLength();
  // A one-second clip stepped from 0.9 to 1.1 yields 0.1; once both ends are past the length the
  // difference is negative and becomes 0.
  return std::max(0.0, std::min(e1, length) - std::max(e0, 0.0));
}

// The root motion of a state at a play time: none once a clip that does not loop has ended.
bool Moving(const AnimatorState& s, double elapsed) { return s.loop || elapsed < s.SafeLength(); }

double Clamp01d(double x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }

}  // namespace

std::string Animator::Who() const { return "Animator on '" + gameObject().name() + "'"; }

void Animator::Awake() {
  AnimationSystem::Of(world()).Add(*this);
  lastAdvance_ = world().clock().time();
  SyncController();
  if (!controller) world().log().Write(LogLevel::Warning, Who() + " has no controller");
}

void Animator::OnEnable() {
  // Time spent disabled is not played: everything goes on from where it stood.
  double now = world().clock().time();
  current_.since = now;
  source_.since = now;
  lastAdvance_ = now;
  held_ = false;
}

void Animator::OnDisable() {
  // All bones are copied before held_ is set, because from then on BonePose returns the stored
  // copy.
  for (int b = 0; b < kBoneCount; ++b) heldPose_[b] = BonePose(static_cast<Bone>(b));
  held_ = true;
}

void Animator::SyncController() {
  if (controller.ptr() == active_) return;
  active_ = controller.ptr();
  // Cleared before the early return below, so a null or empty controller leaves no state playing
  // and no blend reading the old controller's states.
  current_ = {};
  hasSource_ = sourceFrozen_ = fading_ = false;
  fadeDuration_ = 0;
  if (!active_ || active_->states.Empty()) return;
  const AnimatorState* first = &active_->states[0];
  const AnimatorState* start = first;
  if (!defaultState.empty()) {
    start = active_->FindState(defaultState);
    if (!start) {
      world().log().Write(LogLevel::Warning, Who() + ": field 'defaultState': controller " +
                                                 active_->Describe() + " has no state '" + defaultState +
                                                 "'; playing '" + first->name + "'");
      start = first;
    }
  }
  current_ = {start, 0, world().clock().time()};
}

const AnimatorState* Animator::Find(std::string_view state, const char* operation) {
  // Syncing first means a controller assigned just before Play is the one searched.
  SyncController();
  if (!active_) {
    world().log().Write(LogLevel::Warning,
                        Who() + ": " + operation + "('" + std::string(state) + "') but it has no controller");
    return nullptr;
  }
  const AnimatorState* s = active_->FindState(state);
  if (!s)
    world().log().Write(LogLevel::Warning, Who() + ": " + operation + ": controller " + active_->Describe() +
                                               " has no state '" + std::string(state) + "'");
  return s;
}

void Animator::Play(std::string_view state) {
  if (const AnimatorState* s = Find(state, "Play")) Enter(s, 0);
}

void Animator::CrossFade(std::string_view state, float normalizedTransition) {
  const AnimatorState* s = Find(state, "CrossFade");
  if (!s) return;
  if (!std::isfinite(normalizedTransition)) {
    world().log().Write(LogLevel::Warning, Who() + ": CrossFade('" + std::string(state) +
                                               "') with a transition that is not a number; cutting");
    normalizedTransition = 0;
  }
  // The transition is a fraction of the state being left, not of the one entered: 0.25 out of a
  // two-second state fades for 0.5 s. With nothing playing the fade is 0 s, which is a cut.
  double leaving = current_.state ? current_.state->SafeLength() : 0.0;
  Enter(s, std::max(0.0f, normalizedTransition) * leaving);
}

void Animator::Enter(const AnimatorState* state, double fadeSeconds) {
  const double now = world().clock().time();
  if (current_.state) {
    // hasSource_ without fading_ means a cut was made since the last Advance.
    if (fading_ || hasSource_) {
      // A blend is showing: freeze what it has reached and fade out of that.
      Frozen f;
      // Must run before current_ is replaced, since these getters read it. The local copy leaves
      // frozen_ intact while they may still be reading the earlier freeze.
      for (int b = 0; b < kBoneCount; ++b) f.pose[b] = BonePose(static_cast<Bone>(b));
      f.velocity = RootVelocity();
      f.turnRate = RootTurnRate();
      frozen_ = f;
      sourceFrozen_ = true;
      // Counting from the last Advance lets the frozen motion cover the part of the frame not yet
      // played.
      source_ = {nullptr, 0, std::min(lastAdvance_, now)};
    } else {
      source_ = current_;
      sourceFrozen_ = false;
    }
    hasSource_ = true;
  } else {
    hasSource_ = false;
  }
  current_ = {state, 0, now};
  fadeDuration_ = fadeSeconds;
  // A cut keeps the state it left only to carry the rest of this frame's root motion.
  fading_ = hasSource_ && fadeSeconds > kTimeEpsilon;
}

double Animator::Weight(double elapsed) const {
  if (!fading_ || fadeDuration_ <= 0) return 1;
  // Share of the current state in the blend: 0.1 s into a 0.4 s fade gives 0.25, leaving 0.75 to
  // the source.
  return Clamp01d(elapsed / fadeDuration_);
}

Quat Animator::SourcePose(Bone bone) const {
  if (sourceFrozen_) return frozen_.pose[static_cast<int>(bone)];
  return source_.state ? source_.state->Pose(bone, source_.elapsed) : Quat::Identity();
}

Vec3 Animator::SourceVelocity() const {
  if (sourceFrozen_) return frozen_.velocity;
  return source_.state && Moving(*source_.state, source_.elapsed) ? source_.state->velocity : Vec3{};
}

float Animator::SourceTurnRate() const {
  if (sourceFrozen_) return frozen_.turnRate;
  return source_.state && Moving(*source_.state, source_.elapsed) ? source_.state->turnRate : 0.0f;
}

Quat Animator::BonePose(Bone bone) const {
  if (held_) return heldPose_[static_cast<int>(bone)];
  if (!current_.state) return Quat::Identity();
  Quat pose = current_.state->Pose(bone, current_.elapsed);
  if (!fading_) return pose;
  return Quat::Slerp(SourcePose(bone), pose, static_cast<float>(Weight(current_.elapsed)));
}

Vec3 Animator::RootVelocity() const {
  if (!current_.state) return {};
  Vec3 v = Moving(*current_.state, current_.elapsed) ? current_.state->velocity : Vec3{};
  if (!fading_) return v;
  return Vec3::Lerp(SourceVelocity(), v, static_cast<float>(Weight(current_.elapsed)));
}

float Animator::RootTurnRate() const {
  if (!current_.state) return 0;
  float r = Moving(*current_.state, current_.elapsed) ? current_.state->turnRate : 0.0f;
  if (!fading_) return r;
  return Lerp(SourceTurnRate(), r, static_cast<float>(Weight(current_.elapsed)));
}

const std::string& Animator::CurrentStateName() const {
  return current_.state ? current_.state->name : kNoState;
}

float Animator::normalizedTime() const {
  // Not wrapped for loops: a two-second clip that has played 5 s reports 2.5.
  return current_.state ? static_cast<float>(current_.elapsed / current_.state->SafeLength()) : 0.0f;
}

bool Animator::HasState(std::string_view state) const {
  // Asks the assigned controller, not active_, so the answer is right even before the next sync.
  return controller && controller->FindState(state) != nullptr;
}

int Animator::GetInteger(const std::string& parameter) const {
  auto it = integers_.find(parameter);
  return it == integers_.end() ? 0 : it->second;
}

void Animator::Advance(double now) {
  SyncController();
  if (!current_.state) {
    lastAdvance_ = now;
    return;
  }
  // The clamp keeps elapsed time from running backwards if now is earlier than the stored start.
  const double c0 = current_.elapsed, c1 = c0 + std::max(0.0, now - current_.since);

  // The blend weight at the middle of the frame: exact for the linear ramp of a fade. A state
  // entered this frame has played nothing yet, so what was playing carries the whole frame.
  double w;
  if (fading_ && fadeDuration_ > 0) {
    // For a 0.4 s fade stepped from 0.1 to 0.2, the midpoint 0.15 gives 0.375, so of the 0.1 s
    // frame the current state contributes 0.0375 s of motion and the source 0.0625 s.
    w = Clamp01d(0.5 * (c0 + c1) / fadeDuration_);
  } else {
    w = c1 > c0 ? 1.0 : 0.0;
  }

  Vec3 move{};
  double turn = 0;
  {
    const AnimatorState& s = *current_.state;
    double a = ActiveSeconds(s, c0, c1) * w;
    move += s.velocity * static_cast<float>(a);
    turn += s.turnRate * a;
  }
  if (hasSource_) {
    double s0 = source_.elapsed, s1 = s0 + std::max(0.0, now - source_.since);
    double share = 1.0 - w;
    if (sourceFrozen_) {
      double a = (s1 - s0) * share;
      move += frozen_.velocity * static_cast<float>(a);
      turn += frozen_.turnRate * a;
    } else if (source_.state) {
      double a = ActiveSeconds(*source_.state, s0, s1) * share;
      move += source_.state->velocity * static_cast<float>(a);
      turn += source_.state->turnRate * a;
    }
    // The outgoing state keeps playing while it fades, so its pose moves on too; a frozen source
    // only uses this to measure the next frame.
    source_.elapsed = s1;
    source_.since = now;
  }
  current_.elapsed = c1;
  current_.since = now;
  lastAdvance_ = now;

  if (applyRootMotion) {
    Transform& t = transform();
    // The move is in the object's own space and is turned by its rotation before this frame's turn
    // is applied; swapping the two steps would change the path.
    if (move.x != 0 || move.y != 0 || move.z != 0) t.SetPosition(t.position() + t.rotation() * move);
    if (turn != 0)
      t.SetLocalRotation(t.localRotation() * Quat::AngleAxis(static_cast<float>(turn), Vec3::Up()));
  }

  if (fading_) {
    // The tolerance ends a fade that rounding left a hair short, instead of blending for one more
    // frame.
    if (current_.elapsed >= fadeDuration_ - kTimeEpsilon) fading_ = hasSource_ = sourceFrozen_ = false;
  } else {
    // After a cut the old state has now given its share of the frame, so it is dropped and the
    // next Enter can start from current_ alone.
    hasSource_ = sourceFrozen_ = false;
  }
}

}  // namespace engine
