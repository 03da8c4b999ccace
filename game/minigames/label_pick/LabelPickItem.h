#pragma once
// The label surface on a perfume bottle: shows no label until one is chosen in the label pick.

#include "engine/core/Component.h"
#include "engine/core/Shared.h"
#include "engine/render/RenderData.h"

namespace game {

class LabelPickItem : public engine::Behaviour {
 public:
  // Shows the surface with `material`.
  void UpdateMaterial(engine::Shared<engine::Material> material);

  engine::Ref<engine::MeshRenderer> meshRenderer() const { return _meshRenderer; }

 protected:
  // Takes the mesh renderer on its own object and hides it.
  void Awake() override;

 private:
  engine::Ref<engine::MeshRenderer> _meshRenderer;
};

}  // namespace game
