#pragma once
// Components live on scene objects. Behaviours are components with an enabled flag and the
// lifecycle handlers the engine calls:
//
//   Awake      creation step: when the component first becomes active in the hierarchy
//              (inside Instantiate of an active template, or when an inactive object is
//              activated). Loading the main scene runs every Awake before any Start.
//   OnEnable   each time the behaviour becomes active and enabled.
//   Start      once, in the frame's start step, before its first Update.
//   Update     every frame while active and enabled. A class without an Update of its own
//              costs nothing per frame: the base version, met once, takes the behaviour off
//              the world's update list (so an override does not call it).
//   OnTap      a press and release over its object's collider.
//   OnDisable  each time it stops being active and enabled (also before destruction).
//   OnDestroy  at the end-of-frame destruction, if it had run Awake.
//
// Every handler runs inside the engine's error boundary: a ScriptError (or any other
// std::exception) aborts that handler only, is logged at error level, and the game runs on.

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class FieldVisitor;

class Component : public Object {
 public:
  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  World& world() const;
  const std::string& name() const;

  // "<object name> (<Type>)".
  std::string DisplayText() const override;
  // The registered designer fields. Each class lists its own fields after its base's.
  virtual void VisitFields(FieldVisitor&) {}

  template <class T>
  Ref<T> GetComponent() const;
  template <class T>
  Ref<T> GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  Ref<T> GetComponentInParent() const;

  bool awoken() const { return awoken_; }

 protected:
  virtual void Awake() {}
  virtual void OnDestroy() {}

 private:
  friend class World;
  friend class GameObject;
  GameObject* owner_ = nullptr;
  bool awoken_ = false;
  bool destroyQueued_ = false;
};

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Handlers for input; called by the engine's input step.
  virtual void OnTap() {}

 protected:
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update();
  virtual void OnDisable() {}

 private:
  friend class World;
  bool enabled_ = true;
  bool enableDelivered_ = false;  // OnEnable ran and OnDisable has not run since
  bool started_ = false;
  bool startQueued_ = false;
  bool inheritsUpdate_ = false;  // the base Update ran: the class has none of its own
};

}  // namespace engine
