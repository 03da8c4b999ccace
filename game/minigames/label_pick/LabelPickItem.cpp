/*
 * Hides the label surface by switching its mesh renderer off in Awake; the first material switches
 * it on, and later ones just replace the material.
 */
#include "minigames/label_pick/LabelPickItem.h"

#include "engine/core/GameObject.h"

namespace game {

void LabelPickItem::Awake() {
  _meshRenderer = GetComponent<engine::MeshRenderer>();
  _meshRenderer->enabled = false;
}

void LabelPickItem::UpdateMaterial(engine::Shared<engine::Material> material) {
  _meshRenderer->enabled = true;
  _meshRenderer->material = std::move(material);
}

}  // namespace game
