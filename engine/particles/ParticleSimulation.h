#pragma once
// The particle step of a world: every particle system advances once per frame in the Animation
// stage (see World.h). One per world, created on first use (a system's creation step) and kept
// in World::services(); it adds itself as a FrameStage::Animation hook.

#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class World;
class ParticleSystem;

class ParticleSimulation {
 public:
  explicit ParticleSimulation(World& world) : world_(world) {}
  ParticleSimulation(const ParticleSimulation&) = delete;
  ParticleSimulation& operator=(const ParticleSimulation&) = delete;

  static ParticleSimulation& Of(World& world);
  static ParticleSimulation* Find(World& world);

  void Add(ParticleSystem& system);
  // Advances every live, active and enabled system, in creation order.
  void Step();
  std::size_t systemCount() const { return systems_.size(); }

 private:
  World& world_;
  std::vector<Ref<ParticleSystem>> systems_;
};

}  // namespace engine
