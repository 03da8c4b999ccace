/*
 * Binds each content name to its component class, so that a registry passed through here knows the
 * camera, rigid body and three colliders.
 */
#include "engine/scene/SceneTypes.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Camera.h"

namespace engine {

void RegisterSceneTypes(TypeRegistry& r) {
  r.RegisterComponent<Camera>("Camera");
  r.RegisterComponent<Rigidbody>("Rigidbody");
  r.RegisterComponent<BoxCollider>("BoxCollider");
  r.RegisterComponent<SphereCollider>("SphereCollider");
  r.RegisterComponent<CapsuleCollider>("CapsuleCollider");
}

}  // namespace engine
