/*
 * Polls the pickers each frame and carries the answer over to the mark and the button's scale.
 * Update asks IsPicked, which first lets FindButton refresh the cached references. No picked state
 * is stored, so the mark follows the pickers without being notified.
 */
#include "interface/PickedMark.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "minigames/bottle_pick/PerfumeBottleUIItem.h"
#include "minigames/bottle_pick/PerfumeBottleUIPicker.h"
#include "minigames/label_pick/LabelElement.h"
#include "minigames/label_pick/LabelPickManager.h"

namespace game {

void PickedMark::FindButton() const {
  const std::uint64_t version = world().sceneVersion();
  // foundAt_ starts at the largest 64-bit value, so the first call does the search.
  if (foundAt_ == version) return;
  item_ = GetComponentInChildren<PerfumeBottleUIItem>(false);
  // A bottle item takes precedence, so at most one of the two pairs is set.
  element_ = item_ ? engine::Ref<LabelElement>() : GetComponentInChildren<LabelElement>(false);
  picker_ = item_ ? world().FindObjectOfType<PerfumeBottleUIPicker>() : engine::Ref<PerfumeBottleUIPicker>();
  manager_ = element_ ? world().FindObjectOfType<LabelPickManager>() : engine::Ref<LabelPickManager>();
  foundAt_ = version;
}

bool PickedMark::IsPicked() const {
  FindButton();
  if (const auto& item = item_) {
    const auto& picker = picker_;
    // Types are compared, not buttons: two items sharing a BottleType would both be marked.
    return picker && picker->liveBottle() && item->PerfumeBottleSo &&
           item->PerfumeBottleSo->BottleType == picker->liveBottleType();
  }
  if (const auto& element = element_) {
    const auto& manager = manager_;
    // The null check keeps an element without a label from matching a manager without one.
    return manager && manager->liveLabelSo() && element->labelSo() == manager->liveLabelSo();
  }
  return false;
}

void PickedMark::Update() {
  const bool picked = IsPicked();
  if (Mark && Mark->gameObject().activeSelf() != picked) Mark->gameObject().SetActive(picked);
  // The press bounce of a button on this object ends at scale 1; the mark's scale is applied
  // once it has, so that the two never pull against each other.
  const float from = picked ? 1.0f : PickedScale, to = picked ? PickedScale : 1.0f;
  // With PickedScale 1.12, a picked button at 1 goes to 1.12 and is then left alone, as is one at
  // 1.05 in mid-bounce.
  if (transform().localScale().x == from) transform().SetLocalScale({to, to, 1});
}

}  // namespace game
