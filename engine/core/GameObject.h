#pragma once
// A scene object: a name, an active flag, a Transform and further components. The world owns
// every scene object; everything else holds Ref<GameObject> or Ref<Component>.
//
// Lookups follow C++ inheritance (a search for a base class finds derived components) and walk
// the hierarchy depth-first, pre-order: the object itself, then each child's subtree in order.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/Transform.h"

namespace engine {

class GameObject final : public Object {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  World& world() const { return *world_; }
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  std::string DisplayText() const override { return name_; }

  Transform& transform() const { return *transform_; }
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  // Runs OnEnable/OnDisable (and Awake on first activation) across the subtree.
  void SetActive(bool active);

  // Adds a component; on an object that is active in the scene it runs Awake (and OnEnable)
  // at once, as a creation step does.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  Component& AddComponent(std::unique_ptr<Component> c) { return Attach(std::move(c)); }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  Ref<T> GetComponent() const {
    return Ref<T>(FindComponent<T>());
  }
  // The same as a plain pointer (null when there is none), for lookups that use the component
  // at once and keep nothing: no handle is made.
  template <class T>
  T* FindComponent() const {
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<Ref<T>> GetComponents() const {
    std::vector<Ref<T>> out;
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get())) out.emplace_back(t);
    return out;
  }
  // This object first, then its descendants; inactive objects only with includeInactive.
  template <class T>
  Ref<T> GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    Walk(includeInactive, [&](const GameObject& go) {
      found = go.FindComponent<T>();
      return !found;
    });
    return Ref<T>(found);
  }
  template <class T>
  std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<Ref<T>> out;
    Walk(includeInactive, [&](const GameObject& go) {
      for (auto& r : go.GetComponents<T>()) out.push_back(r);
      return true;
    });
    return out;
  }
  template <class T>
  Ref<T> GetComponentInParent() const {
    for (Transform* t = transform_; t; t = t->parent())
      if (auto* c = t->gameObject().template FindComponent<T>()) return Ref<T>(c);
    return {};
  }

  // Pre-order walk of the subtree; `visit` returns false to stop. Inactive subtrees are skipped
  // unless includeInactive. Returns false when stopped early.
  template <class F>
  bool Walk(bool includeInactive, F&& visit) const {
    if (!includeInactive && !activeInHierarchy()) return true;
    return WalkFrom(includeInactive, visit);
  }

  bool inScene() const { return inScene_; }

 private:
  friend class World;
  friend class Transform;
  Component& Attach(std::unique_ptr<Component> c);
  // Walk below an object already known to be visited: a child of an active object is active
  // when it is in the scene and active itself, so the parent chain is not climbed again.
  template <class F>
  bool WalkFrom(bool includeInactive, F& visit) const {
    if (!visit(*this)) return false;
    for (Transform* child : transform_->children()) {
      const GameObject& go = child->gameObject();
      if (!includeInactive && !(go.inScene_ && go.activeSelf_)) continue;
      if (!go.WalkFrom(includeInactive, visit)) return false;
    }
    return true;
  }

  World* world_;
  std::string name_;
  bool activeSelf_ = true;
  bool inScene_ = false;  // false while a template is being built
  bool destroyQueued_ = false;
  // activeInHierarchy() as of scene version activeAt_.
  mutable bool active_ = false;
  mutable std::uint64_t activeAt_ = ~std::uint64_t{0};
  std::vector<std::unique_ptr<Component>> components_;
  Transform* transform_;
};

template <class T>
Ref<T> Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <class T>
Ref<T> Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<Ref<T>> Component::GetComponentsInChildren(bool includeInactive) const {
  return owner_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
Ref<T> Component::GetComponentInParent() const {
  return owner_->GetComponentInParent<T>();
}

}  // namespace engine
