/*
 * Reaches the object's transform, name and world through the owner pointer, which is null until
 * the component is attached, so these calls need an attached component.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeName.h"
#include "engine/core/World.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }
const std::string& Component::name() const { return owner_->name(); }

std::string Component::DisplayText() const {
  return owner_->name() + " (" + ShortTypeName(typeid(*this)) + ")";
}

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Outside the scene, as while a template is being built, only the flag changes.
  if (gameObject().inScene()) world().RefreshBehaviourEnabled(*this);
}

void Behaviour::Update() { inheritsUpdate_ = true; }

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  // Tests the object, not enabled_: a disabled behaviour on an active object still passes this
  // check.
  if (!gameObject().activeInHierarchy()) {
    throw InvalidOperationError("Routine couldn't be started because " + DisplayText() + " is inactive");
  }
  return world().routines().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) { world().routines().Stop(handle); }
void Behaviour::StopAllRoutines() { world().routines().StopAll(*this); }

}  // namespace engine
