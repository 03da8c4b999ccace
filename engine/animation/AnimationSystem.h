#pragma once
// The animation step of a world: every animator advances once per frame in the Animation stage
// (see World.h). One system per world, created on first use (an animator's creation step) and
// kept in World::services(); it adds itself as a FrameStage::Animation hook.

#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class World;
class Animator;

class AnimationSystem {
 public:
  explicit AnimationSystem(World& world) : world_(world) {}
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  static AnimationSystem& Of(World& world);
  // The world's system if it has one (teardown must not create it).
  static AnimationSystem* Find(World& world);

  void Add(Animator& animator);
  // Advances every live, active and enabled animator, in creation order.
  void Step();
  std::size_t animatorCount() const { return animators_.size(); }

 private:
  World& world_;
  std::vector<Ref<Animator>> animators_;
};

}  // namespace engine
