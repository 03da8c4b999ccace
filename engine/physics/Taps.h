#pragma once
// Taps on 3D objects. A press and a release over the same collider is a tap: it calls OnTap()
// on every active and enabled behaviour of that collider's object, each inside the error
// boundary. Presses and releases are input events: they are queued and handled in the input
// step of the next frame (World.h, step 4), where a ray is cast from the main camera through
// the screen point (pixels from the bottom-left, see Screen.h).
//
// A backend calls PointerDown/PointerUp for pointers the interface did not take.

#include <string>

#include "engine/core/Delegate.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"

namespace engine {

class GameObject;
class World;

struct TapResult {
  bool ok = false;
  // Why the tap could not be made, naming the object.
  std::string message;
  explicit operator bool() const { return ok; }
};

struct Taps {
  // A press and a release at the same pixel, in one input event.
  static void TapAtScreen(Vec2 pixel);
  static void PointerDown(Vec2 pixel);
  static void PointerUp(Vec2 pixel);
  // Taps the object's collider directly, without a ray (the headless runner's tap), in the next
  // input step. Fails, tapping nothing, when the object is inactive or has no enabled collider.
  static TapResult TapObject(GameObject& go);
  // A press on the object's collider as a pointer over it would make, and a release over `over`
  // (empty: over nothing, so no tap), in the next input step: the headless runner's press and
  // release. PressObject fails like TapObject.
  static TapResult PressObject(GameObject& go);
  static void ReleaseOver(World& world, Ref<GameObject> over);
  // Every press that went down on a collider and every release that ended one, as they are
  // handled: (true, the collider's object) and (false, the object tapped, or null when the
  // release was not over the pressed collider).
  static Event<bool, GameObject*>& PointerEvents(World& world);

  // The collider under a screen point as seen by the main camera; empty when nothing is hit or
  // there is no camera.
  static Ref<Collider> ColliderAt(World& world, Vec2 pixel);
  // Delivers OnTap to the behaviours of the collider's object (now, not queued).
  static void Deliver(World& world, GameObject& go);
};

}  // namespace engine
