#include "minigames/spraying/Perfume.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/tween/TweenSystem.h"
#include "level/DataStore.h"
#include "minigames/spraying/PerfumeSprayController.h"

namespace game {

namespace {

// Tweens every cap's local position by `offset` from where it stands now. An empty entry in the
// designer's list is passed over, so the other caps and the callback still follow.
void MoveCaps(const Perfume& perfume, const engine::List<engine::Ref<engine::Transform>>& caps,
              engine::Vec3 offset) {
  for (const auto& cap : caps) {
    if (!cap) {
      engine::Log::Warning(perfume.DisplayText() + ": a cap of PerfumeCaps is missing");
      continue;
    }
    engine::Tweens::LocalMove(*cap, cap->localPosition() + offset, Perfume::CapAnimationTime);
  }
}

void SetCapsActive(const engine::List<engine::Ref<engine::Transform>>& caps, bool active) {
  for (const auto& cap : caps)
    if (cap) cap->gameObject().SetActive(active);
}

}  // namespace

void Perfume::Awake() {
  _perfumeSprayController = GetComponent<PerfumeSprayController>();
  _collider = GetComponent<engine::Collider>();
  // Not tappable until the spray reaction arms it.
  if (_collider) _collider->enabled = false;
}

void Perfume::PlugCapElementsActivity(bool activity) { SetCapsActive(PerfumeCaps, activity); }

void Perfume::UnPlugCapElements(Action completeAction) {
  MoveCaps(*this, PerfumeCaps, engine::Vec3{0, 1, 0});
  // The caps are hidden through their own handles, so the call back comes even if the bottle
  // went away meanwhile.
  engine::Tweens::DelayedCall(CapAnimationTime,
                              [caps = PerfumeCaps, completeAction = std::move(completeAction)] {
                                SetCapsActive(caps, false);
                                if (completeAction) completeAction();
                              });
}

void Perfume::PlugCapElements(Action completeAction) {
  PlugCapElementsActivity(true);
  MoveCaps(*this, PerfumeCaps, engine::Vec3{0, -1, 0});
  engine::Tweens::DelayedCall(CapAnimationTime, [completeAction = std::move(completeAction)] {
    if (completeAction) completeAction();
  });
}

engine::Color Perfume::SprayColorFor(bool isFail, const engine::List<engine::Color>& colors) const {
  if (isFail) return FailColor;
  if (colors.Empty()) {
    engine::Log::Warning(DisplayText() + ": the perfume has no flavour colour; spraying white");
    return engine::Color::White();
  }
  return colors[colors.Count() - 1];
}

void Perfume::EnableSpray(MiniGameType miniGameType, Action action, bool isFail) {
  _perfumeSprayController->RemoveObjects();
  _collider->enabled = true;
  _perfumeSprayController->Color = SprayColorFor(isFail, DataStore::Instance->PerfumeData.Colors);
  _perfumeSprayController->SprayEnable(miniGameType, std::move(action));
}

}  // namespace game
