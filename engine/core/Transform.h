#pragma once
// Position, rotation and scale relative to the parent, and the hierarchy itself.
// See Math.h for the axes, the handedness and the Euler order.

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Transform final : public Component {
 public:
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  void SetLocalRotation(Quat q) { localRotation_ = q.Normalized(); }
  void SetLocalEulerAngles(Vec3 e) { localRotation_ = Quat::Euler(e); }
  void SetLocalScale(Vec3 s) { localScale_ = s; }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  Vec3 lossyScale() const;
  void SetPosition(Vec3 world);
  void SetRotation(Quat world);
  void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
  void SetPositionAndRotation(Vec3 p, Quat q) {
    SetPosition(p);
    SetRotation(q);
  }

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }

  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world pose is kept, otherwise the local one.
  // A null parent moves the object to the scene root (at the end of the root list).
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  // Throws IndexOutOfRangeError for a bad index.
  Transform& GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // Place among the parent's children, or among the scene roots for a root.
  int GetSiblingIndex() const;
  // A descendant by a "/"-separated path of names ("Canvas/Panel/Button"); nullptr if none.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;
  Transform& root();

 private:
  friend class World;
  friend class GameObject;
  // parent_ next to localPosition_: setting a position reads both, so keep them on one cache line
  // (bytes 40..59 of the object; the tween step prefetches bytes 32..63 of its targets).
  Transform* parent_ = nullptr;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  std::vector<Transform*> children_;
};

}  // namespace engine
