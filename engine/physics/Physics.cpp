#include "engine/physics/Physics.h"

#include <algorithm>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"

namespace engine {

PhysicsSystem::PhysicsSystem(World& world) : world_(world), stepTime_(world.clock().time()) {}

PhysicsSystem& PhysicsSystem::Of(World& world) {
  if (PhysicsSystem* s = world.services().Get<PhysicsSystem>()) return *s;
  auto s = std::make_shared<PhysicsSystem>(world);
  world.services().Set<PhysicsSystem>(s);
  PhysicsSystem* raw = s.get();
  world.AddStageHook(FrameStage::Physics, [raw] { raw->Step(); });
  return *raw;
}

void PhysicsSystem::Add(Rigidbody& body) { bodies_.emplace_back(&body); }

void PhysicsSystem::Step() {
  const double previous = stepTime_;
  const double now = world_.clock().time();
  stepTime_ = now;
  std::erase_if(bodies_, [](const Ref<Rigidbody>& b) { return !b; });
  // Over a copy: nothing a body does here adds bodies, but stay safe if it ever does. The copy
  // is a kept scratch list, so a frame allocates nothing once it has grown.
  stepping_.assign(bodies_.begin(), bodies_.end());
  for (auto& ref : stepping_) {
    Rigidbody* body = ref.get();
    if (!body) continue;
    if (body->isKinematic || !body->gameObject().activeInHierarchy()) {
      body->anchored_ = false;  // resumes from wherever it is when it moves again
      continue;
    }
    world_.Guard(body, "physics step", [&] { body->Integrate(now, previous, gravity); });
  }
  stepping_.clear();  // holds no bodies between steps
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
  return Raycast(World::Current(), ray, hit, maxDistance);
}

bool Physics::Raycast(World& world, const Ray& ray, RaycastHit& hit, float maxDistance) {
  bool found = false;
  RaycastHit best;
  best.distance = maxDistance;
  world.Walk(false, [&](const GameObject& go) {
    for (auto& c : go.GetComponents<Collider>()) {
      if (!c->IsHittable()) continue;
      RaycastHit h;
      if (c->Raycast(ray, best.distance, h) && (!found || h.distance < best.distance)) {
        best = h;
        found = true;
      }
    }
    return true;
  });
  if (found) hit = best;
  return found;
}

}  // namespace engine
