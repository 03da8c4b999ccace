#include "engine/core/GameObject.h"

#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
  auto t = std::make_unique<Transform>();
  t->owner_ = this;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  // Whatever it depends on (the active flags, the parent chain, being in the scene) moves the
  // scene version when it changes, so the answer holds until the version moves on.
  const std::uint64_t version = world_->sceneVersion();
  if (activeAt_ != version) {
    const Transform* p = transform_->parent();
    active_ = inScene_ && activeSelf_ && (!p || p->gameObject().activeInHierarchy());
    activeAt_ = version;
  }
  return active_;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->SceneChanged();
  if (inScene_) world_->RefreshActivation(*this);
}

Component& GameObject::Attach(std::unique_ptr<Component> c) {
  Component& ref = *c;
  ref.owner_ = this;
  components_.push_back(std::move(c));
  world_->SceneChanged();
  if (auto* b = ComponentCast<Behaviour>(&ref)) world_->behaviours_.push_back(b);
  if (activeInHierarchy()) world_->RefreshComponent(ref, true);
  return ref;
}

}  // namespace engine
