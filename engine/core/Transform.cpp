/*
 * Stores only local pose values and derives world ones by walking up the parents on each call,
 * with nothing cached. The world setters run the same conversion backwards to find the local
 * value. SetParent relinks the hierarchy together with the World, which keeps the list of roots.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// A flattened axis inverts to 0 instead of infinity, so points map back to 0 along it.
Vec3 SafeInverse(Vec3 s) {
  auto inv = [](float v) { return std::fabs(v) > 1e-12f ? 1.0f / v : 0.0f; };
  return {inv(s.x), inv(s.y), inv(s.z)};
}
}  // namespace

Vec3 Transform::TransformPoint(Vec3 local) const {
  // Scale, then rotate, then move. With scale 2, a 90 degree turn about Y and position (5, 0, 0),
  // the point (1, 0, 0) becomes (2, 0, 0), then (0, 0, -2), then (5, 0, -2).
  Vec3 inParent = localPosition_ + localRotation_ * Vec3::Scale(localScale_, local);
  return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  // Undoes the outermost ancestor first, then this transform's steps in reverse order.
  Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
  return Vec3::Scale(SafeInverse(localScale_), localRotation_.Inverse() * (inParent - localPosition_));
}

Vec3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
  return parent_ ? (parent_->rotation() * localRotation_).Normalized() : localRotation_;
}

Vec3 Transform::lossyScale() const {
  return parent_ ? Vec3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vec3 world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(Quat world) {
  localRotation_ = parent_ ? (parent_->rotation().Inverse() * world).Normalized() : world.Normalized();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // Starts at the new parent itself, so parenting to oneself is caught too, and throws before
  // anything has changed.
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) throw InvalidOperationError("Cannot make " + name() + " a child of its own descendant");
  // The world pose must be read before detaching, while the old parent chain still applies.
  Vec3 pos = position();
  Quat rot = rotation();
  Vec3 scale = lossyScale();
  GameObject& go = gameObject();
  World& w = go.world();
  w.DetachFromParent(go);
  if (parent) {
    parent_ = parent;
    parent->children_.push_back(this);
  } else if (go.inScene()) {
    w.roots_.push_back(&go);
  }
  w.SceneChanged();
  if (worldPositionStays) {
    SetPosition(pos);
    SetRotation(rot);
    // Worked out against the new parent: a world scale of 6 under a parent scale of 2 gives 3.
    localScale_ = parent_ ? Vec3::Scale(scale, SafeInverse(parent_->lossyScale())) : scale;
  }
  if (go.inScene()) w.RefreshActivation(go);
}

Transform& Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) throw IndexOutOfRangeError();
  return *children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (parent_) {
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    // 0 also stands for "not found", here and for roots.
    return it == parent_->children_.end() ? 0 : static_cast<int>(it - parent_->children_.begin());
  }
  // A scene root: its place among the roots.
  const auto& roots = gameObject().world().roots();
  auto it = std::find(roots.begin(), roots.end(), &gameObject());
  return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    // An empty path returns this transform. Each step takes the first child with a matching name
    // and never backtracks, so a later sibling of the same name is not searched.
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (Transform* c : at->children_)
      if (c->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<Transform*>(at);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  // The walk begins at this transform, so it counts as a child of itself.
  for (const Transform* p = this; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

}  // namespace engine
