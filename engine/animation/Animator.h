#pragma once
// Plays an AnimatorController's states on a scene object: hard cuts (Play), cross-fades
// (CrossFade), root motion, integer parameters, and the blended pose of the rig.
//
// Timing. Every animator of a world advances once per frame in the Animation stage (see
// World.h), on scaled game time. A state entered at clock time t has played x seconds at clock
// time t + x; a cross-fade entered at t ends in the first frame whose time is at or past
// t + normalizedTransition x (length of the state being left), less kTimeEpsilon. So a 0.25
// fade out of a 2 s state asked for at time 0 is over in the frame at 0.5 s (frame 30 at 60 fps).
//
// Root motion. While applyRootMotion is on, each frame moves the object by its states' velocity
// (local space, m/s) and turns it about its own Y axis by their turn rate (degrees/s), each state
// weighted by the blend. A clip that does not loop carries motion only while it plays. The part
// of a frame played before a state change is carried by the state that was playing.
//
// Enabled. A disabled animator (or one on an inactive object) holds its pose, does not advance
// and does not move its object; on enabling it goes on from where it stood. State changes asked
// for while disabled take effect, and show, once it is enabled again.
//
// An interrupted cross-fade freezes the pose and root motion it had reached, and fades from
// that into the new state over the given fraction of the length of the state it was entering.
//
// A state name the controller does not hold is reported as a warning naming the object, the
// controller and the state; nothing changes.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/animation/AnimatorController.h"
#include "engine/content/Field.h"
#include "engine/core/Component.h"
#include "engine/core/Shared.h"

namespace engine {

class Animator : public Behaviour {
 public:
  // --- designer fields ---
  Shared<AnimatorController> controller;
  // The state played on creation; empty for the controller's first state.
  std::string defaultState;
  bool applyRootMotion = false;

  void VisitFields(FieldVisitor& v) override {
    v("controller", controller);
    v("defaultState", defaultState);
    v("applyRootMotion", applyRootMotion);
  }

  // Cuts to `state` at its start.
  void Play(std::string_view state);
  // Blends into `state` (from its start) over `normalizedTransition` x the length of the state
  // being left. 0 (or less) is a cut.
  void CrossFade(std::string_view state, float normalizedTransition);

  // The state playing, or being faded into; empty when none.
  const std::string& CurrentStateName() const;
  bool IsInTransition() const { return fading_; }
  // Seconds the running cross-fade lasts (0 when none).
  double TransitionDuration() const { return fading_ ? fadeDuration_ : 0.0; }
  // Play time of the current state over its length; grows past 1 (its integer part counts loops).
  float normalizedTime() const;
  bool HasState(std::string_view state) const;

  void SetInteger(const std::string& parameter, int value) { integers_[parameter] = value; }
  // 0 for a parameter that was never set.
  int GetInteger(const std::string& parameter) const;

  // The blended local rotation of `bone` at the current play times.
  Quat BonePose(Bone bone) const;
  // The blended root motion the current play times carry (local m/s, degrees/s).
  Vec3 RootVelocity() const;
  float RootTurnRate() const;

  // The animation step of one frame; called by the world's AnimationSystem.
  void Advance(double now);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // One playing clip, or a frozen blend (an interrupted fade) when `state` is null.
  struct Track {
    const AnimatorState* state = nullptr;
    double elapsed = 0;  // seconds played
    double since = 0;    // clock time up to which `elapsed` is counted
  };
  struct Frozen {
    std::array<Quat, kBoneCount> pose{};
    Vec3 velocity{};
    float turnRate = 0;
  };

  const AnimatorState* Find(std::string_view state, const char* operation);
  // Makes sure the states point into the current controller record.
  void SyncController();
  void Enter(const AnimatorState* state, double fadeSeconds);
  // Weight of the current state after it has played `elapsed` seconds.
  double Weight(double elapsed) const;
  Quat SourcePose(Bone bone) const;
  Vec3 SourceVelocity() const;
  float SourceTurnRate() const;
  std::string Who() const;

  std::shared_ptr<AnimatorController> active_;  // the record the state pointers point into
  Track current_;
  bool hasSource_ = false;  // a state being left (or the rest of a cut frame)
  bool sourceFrozen_ = false;
  Track source_;
  Frozen frozen_;
  bool fading_ = false;
  double fadeDuration_ = 0;
  double lastAdvance_ = 0;
  bool held_ = false;  // disabled: the pose below is shown
  std::array<Quat, kBoneCount> heldPose_{};
  std::map<std::string, int, std::less<>> integers_;
};

}  // namespace engine
