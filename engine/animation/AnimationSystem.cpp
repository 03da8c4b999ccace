/*
 * Holds a world's animators and advances them from a hook in the Animation stage. Animators are
 * added through Of, which builds and registers the system on first use. No call here removes one,
 * so Step drops the references that have gone null as it walks the list.
 */
#include "engine/animation/AnimationSystem.h"

#include <memory>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"

namespace engine {

AnimationSystem& AnimationSystem::Of(World& world) {
  if (AnimationSystem* s = Find(world)) return *s;
  auto s = std::make_shared<AnimationSystem>(world);
  world.services().Set<AnimationSystem>(s);
  AnimationSystem* raw = s.get();
  world.AddStageHook(FrameStage::Animation, [raw] { raw->Step(); });
  return *raw;
}

AnimationSystem* AnimationSystem::Find(World& world) { return world.services().Get<AnimationSystem>(); }

void AnimationSystem::Add(Animator& animator) { animators_.emplace_back(&animator); }

void AnimationSystem::Step() {
  const double now = world_.clock().time();
  // Advancing moves transforms only and never adds animators, so one pass both steps the live
  // ones and drops the dead.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < animators_.size(); ++i) {
    Animator* a = animators_[i].get();
    if (!a) continue;
    // Live entries slide down in order: with [A, dead, C], C moves to slot 1 and the list shrinks
    // to 2.
    if (kept != i) animators_[kept] = std::move(animators_[i]);
    ++kept;
    if (!a->isActiveAndEnabled()) continue;
    world_.Guard(a, "animation step", [&] { a->Advance(now); });
  }
  animators_.resize(kept);
}

}  // namespace engine
