/*
 * Finds or lazily creates the world's particle stepper, then on each step advances the registered
 * systems to one shared clock time while squeezing dead references out of the list.
 */
#include "engine/particles/ParticleSimulation.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleSystem.h"

namespace engine {

ParticleSimulation& ParticleSimulation::Of(World& world) {
  if (ParticleSimulation* s = Find(world)) return *s;
  auto s = std::make_shared<ParticleSimulation>(world);
  world.services().Set<ParticleSimulation>(s);
  ParticleSimulation* raw = s.get();
  // The hook holds a bare pointer, so it relies on the services' shared_ptr to keep the object
  // alive while hooks run.
  world.AddStageHook(FrameStage::Animation, [raw] { raw->Step(); });
  return *raw;
}

ParticleSimulation* ParticleSimulation::Find(World& world) {
  return world.services().Get<ParticleSimulation>();
}

void ParticleSimulation::Add(ParticleSystem& system) { systems_.emplace_back(&system); }

void ParticleSimulation::Step() {
  const double now = world_.clock().time();
  // A step moves particles only and never adds systems: one pass steps and drops the dead.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    ParticleSystem* s = systems_[i].get();
    if (!s) continue;
    // Survivors shift down in order: from A, dead, C, C moves to slot 1 and the list ends at size
    // 2.
    if (kept != i) systems_[kept] = std::move(systems_[i]);
    ++kept;
    // An inactive system keeps its slot, so it resumes without being added again.
    if (!s->isActiveAndEnabled()) continue;
    world_.Guard(s, "particle step", [&] { s->Advance(now); });
  }
  systems_.resize(kept);
}

}  // namespace engine
