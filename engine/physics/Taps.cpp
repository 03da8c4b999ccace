/*
 * Turns pointer positions and direct requests into presses and releases of colliders, and a
 * matching pair into OnTap calls. The tap, press and release entry points queue a closure; when it
 * runs, it finds a collider by ray or from an object and passes it to PressCollider or
 * ReleaseCollider, which share one TapState per world. A press must be handled before its release,
 * which is compared with the stored collider. TapObject goes straight to Deliver, so it leaves
 * that state alone and raises no pointer event.
 */
#include "engine/physics/Taps.h"

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Camera.h"

namespace engine {

namespace {

// The collider a pointer went down on, one per world.
struct TapState {
  Ref<Collider> pressed;
  bool down = false;
  Event<bool, GameObject*> events;
};

TapState& StateOf(World& world) {
  if (TapState* s = world.services().Get<TapState>()) return *s;
  auto s = std::make_shared<TapState>();
  world.services().Set<TapState>(s);
  return *s;
}

bool HasEnabledCollider(const GameObject& go) {
  for (auto& c : go.GetComponents<Collider>())
    if (c->enabled) return true;
  return false;
}

Ref<Collider> FirstEnabledCollider(const GameObject& go) {
  for (auto& c : go.GetComponents<Collider>())
    if (c->enabled) return c;
  return {};
}

void PressCollider(World& world, Ref<Collider> collider) {
  TapState& s = StateOf(world);
  // A press on nothing is stored too: it replaces any earlier press, and the next release then
  // ends it without an event or a tap.
  s.pressed = collider;
  s.down = true;
  if (collider && !s.events.Empty()) s.events.Invoke(true, &collider->gameObject());
}

void ReleaseCollider(World& world, Ref<Collider> released) {
  TapState& s = StateOf(world);
  // Copied out and cleared before any listener or OnTap runs, so a handler that reaches this state
  // again finds no press left over.
  Ref<Collider> pressed = s.pressed;
  bool wasDown = s.down;
  s.pressed = {};
  s.down = false;
  if (!wasDown || !pressed) return;
  // Pressed on A and released over A: the event carries A's object, then OnTap runs. Released over
  // B or nothing: the event carries null and no OnTap follows.
  const bool tap = released && released == pressed;
  if (!s.events.Empty()) s.events.Invoke(false, tap ? &released->gameObject() : nullptr);
  if (tap) Taps::Deliver(world, released->gameObject());
}

void Press(World& world, Vec2 pixel) { PressCollider(world, Taps::ColliderAt(world, pixel)); }

void Release(World& world, Vec2 pixel) {
  TapState& s = StateOf(world);
  // Without a pressed collider no tap can follow, so no ray is cast; the call still clears `down`.
  if (!s.down || !s.pressed) {
    ReleaseCollider(world, {});
    return;
  }
  ReleaseCollider(world, Taps::ColliderAt(world, pixel));
}

}  // namespace

Ref<Collider> Taps::ColliderAt(World& world, Vec2 pixel) {
  Ref<Camera> camera = Camera::MainOf(world);
  if (!camera) {
    world.log().Write(LogLevel::Warning, "A tap at (" + std::to_string(pixel.x) + ", " +
                                             std::to_string(pixel.y) +
                                             ") found no active camera to look through");
    return {};
  }
  RaycastHit hit;
  if (!Physics::Raycast(world, camera->ScreenPointToRay(pixel), hit, camera->farClipPlane)) return {};
  return hit.collider;
}

void Taps::Deliver(World& world, GameObject& go) {
  // Collected first, because a handler that adds or removes components would change the list being
  // walked.
  std::vector<Ref<Behaviour>> targets;
  for (auto& c : go.components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) targets.emplace_back(b);
  // Each handler may disable, destroy or deactivate the others: checked just before each call.
  for (auto& b : targets)
    if (b && b->isActiveAndEnabled()) world.Guard(b.get(), "OnTap", [&] { b->OnTap(); });
}

void Taps::TapAtScreen(Vec2 pixel) {
  World& world = World::Current();
  // The world is fixed at the call, not looked up again when the event is handled.
  World* w = &world;
  world.QueueInput([w, pixel] {
    Press(*w, pixel);
    Release(*w, pixel);
  });
}

void Taps::PointerDown(Vec2 pixel) {
  World* w = &World::Current();
  w->QueueInput([w, pixel] { Press(*w, pixel); });
}

void Taps::PointerUp(Vec2 pixel) {
  World* w = &World::Current();
  w->QueueInput([w, pixel] { Release(*w, pixel); });
}

TapResult Taps::TapObject(GameObject& go) {
  if (!go.IsAlive()) return {false, "the object to tap has been destroyed"};
  if (!go.activeInHierarchy())
    return {false, go.name() + " is not active in the scene, so it cannot be tapped"};
  if (!HasEnabledCollider(go)) return {false, go.name() + " has no enabled collider to tap"};
  World* w = &go.world();
  // Held as a Ref, since the object may be destroyed before the queued closure runs; the checks
  // above only answer the caller.
  Ref<GameObject> target(&go);
  w->QueueInput([w, target] {
    // The object may have changed before the input step.
    if (!target || !target->activeInHierarchy() || !HasEnabledCollider(*target)) {
      w->log().Write(LogLevel::Warning, "A tap on " + (target ? target->name() : std::string("an object")) +
                                            " was dropped: it is gone, inactive or has no enabled collider");
      return;
    }
    Deliver(*w, *target);
  });
  return {true, ""};
}

TapResult Taps::PressObject(GameObject& go) {
  if (!go.IsAlive()) return {false, "the object to press has been destroyed"};
  if (!go.activeInHierarchy())
    return {false, go.name() + " is not active in the scene, so it cannot be pressed"};
  if (!HasEnabledCollider(go)) return {false, go.name() + " has no enabled collider to press"};
  World* w = &go.world();
  Ref<GameObject> target(&go);
  // A target lost by now still reaches PressCollider, as an empty collider, so an older press
  // cannot pair with the next release.
  w->QueueInput([w, target] {
    Ref<Collider> collider = target && target->activeInHierarchy() ? FirstEnabledCollider(*target) : Ref<Collider>{};
    if (!collider)
      w->log().Write(LogLevel::Warning, "A press on " + (target ? target->name() : std::string("an object")) +
                                            " went down on nothing: it is gone, inactive or has no enabled collider");
    PressCollider(*w, collider);
  });
  return {true, ""};
}

void Taps::ReleaseOver(World& world, Ref<GameObject> over) {
  World* w = &world;
  w->QueueInput([w, over] {
    TapState& s = StateOf(*w);
    // Over the pressed object: its pressed collider, as a ray to the same spot would find.
    Ref<Collider> released;
    // With colliders A and B on one object and B pressed, taking the first enabled one could give
    // A and lose the tap.
    if (over && over->activeInHierarchy())
      released = s.pressed && &s.pressed->gameObject() == over.get() ? s.pressed : FirstEnabledCollider(*over);
    ReleaseCollider(*w, released);
  });
}

// Creates the state if needed, so listeners can be added before the first press.
Event<bool, GameObject*>& Taps::PointerEvents(World& world) { return StateOf(world).events; }

}  // namespace engine
