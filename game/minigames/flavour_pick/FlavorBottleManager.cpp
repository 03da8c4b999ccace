/*
 * Runs the flavour pick. Awake deals four flavours to the bottles and hides the funnel; Play opens
 * the perfume, lowers the funnel, raises the bottles and shows the customer panel. Each accepted
 * tap sinks the other bottles while the picked one pours, and the end of the pour raises them
 * again. Picks gather in two lists that HideElements copies into the shared PerfumeData, so Play
 * has to come first.
 */
#include "minigames/flavour_pick/FlavorBottleManager.h"

#include "characters/CharacterAnimationController.h"
#include "core/ListUtility.h"
#include "engine/core/GameObject.h"
#include "engine/services/Audio.h"
#include "engine/tween/TweenSystem.h"
#include "haptics/TapticQuor.h"
#include "interface/CustomerUIController.h"
#include "level/DataStore.h"
#include "minigames/spraying/Perfume.h"
#include "scene/EnvironmentController.h"

namespace game {

void FlavorBottleManager::Awake() {
  _funnel = engine::Ref<engine::Transform>(&EnvironmentController::Instance->Funnel->transform());
  SetupFlavorBottles();
  // Out of sight until played; the drop when played brings it back to its place.
  _funnel->SetLocalPosition(_funnel->localPosition() + engine::Vec3{0, 1, 0});
  _funnel->gameObject().SetActive(false);
}

void FlavorBottleManager::SetupFlavorBottles() {
  _flavorBottleItems =
      engine::List<engine::Ref<FlavorBottleItem>>(GetComponentsInChildren<FlavorBottleItem>(false));

  auto allergic = FlavorBottleListSo->GetAllergicFlavorBottleSos();
  auto normal = FlavorBottleListSo->GetNormalFlavorBottleSos();
  // One allergic flavour for sure, then three more of all the others, allergic or not.
  auto first = ListUtility::GetRandom(allergic, true);
  engine::List<engine::Shared<FlavorBottleSo>> others = allergic;
  for (auto& so : normal) others.Add(so);
  auto chosen = ListUtility::GetRandomListWithSize(others, 3);
  chosen.Add(first);
  ListUtility::Shuffle(chosen);

  // The three drawn flavours plus the one set aside make four, so at least four bottle items must
  // have been found. A fifth would keep its authored record.
  for (int i = 0; i < 4; ++i)
    _flavorBottleItems[i]->Initialize(FlavorBottleListSo->GetFlavorSo(chosen[i]->FlavorType));
  // Nothing takes taps before the rise of Play has ended, whatever the bottles were authored with.
  SetBottleItemInteractable(false);
}

void FlavorBottleManager::Play(Action action) {
  _finishAction = std::move(action);
  SetPerfumeBottle();
  _chosenFlavorTypes = {};
  _chosenColors = {};
  // Each bottle takes taps when its rise ends; until then none does.
  for (auto& item : _flavorBottleItems) item->PushObject(1.1f);
  SetBottleItemInteractable(false);
  ShowCustomerUI();
}

void FlavorBottleManager::SetPerfumeBottle() {
  _perfumeData = DataStore::Instance;
  _perfume = _perfumeData->PerfumeData.Perfume;
  engine::Ref<engine::Transform> funnel = _funnel;
  // The callback holds its own handle to the funnel, not the manager. Awake raised the funnel by
  // 1, so moving down 1 from its current height ends at the authored place.
  _perfume->UnPlugCapElements([funnel] {
    funnel->gameObject().SetActive(true);
    engine::Tweens::LocalMove(*funnel, funnel->localPosition() + engine::Vec3{0, -1, 0}, 1.0f);
  });
}

void FlavorBottleManager::ShowCustomerUI() {
  // This reorders the member list itself, so an index no longer tells which bottle is meant; later
  // loops compare items instead.
  ListUtility::Shuffle(_flavorBottleItems);
  engine::List<FlavorType> successFlavors;
  engine::List<FlavorType> failFlavorTypes;
  for (auto& item : _flavorBottleItems) {
    if (item->FlavorBottleSo->IsAllergic)
      failFlavorTypes.Add(item->FlavorBottleSo->FlavorType);
    else
      successFlavors.Add(item->FlavorBottleSo->FlavorType);
  }
  CustomerUIController::Instance->Show(successFlavors, failFlavorTypes);
}

void FlavorBottleManager::SetBottleItemInteractable(bool isEnable) {
  for (auto& item : _flavorBottleItems) item->IsEnable = isEnable;
}

void FlavorBottleManager::FlavorItemPicked(engine::Ref<FlavorBottleItem> flavorBottleItem) {
  // A bottle that is not one of this pick's would disable every bottle and pour none.
  if (!flavorBottleItem || !_flavorBottleItems.Contains(flavorBottleItem)) return;
  TapticQuor::Light();
  engine::PlaySound(engine::Sound::Pick);
  // Stays set after the pour, because SimulationFinished uses it to leave out the bottle that did
  // not sink.
  _activeItem = flavorBottleItem;
  SetBottleItemInteractable(false);
  CustomerUIController::Instance->ControlCompleteButtonActivity(false);

  engine::Ref<CustomerUIController> panel = CustomerUIController::Instance;
  engine::Ref<FlavorBottleManager> self(this);
  for (auto& item : _flavorBottleItems) {
    if (item != _activeItem) {
      item->PullObject(0.5f);
      continue;
    }
    // Recorded at the tap, not after the pour. Both lists grow together, so entry i of each
    // describes the same pick.
    _chosenFlavorTypes.Add(item->FlavorBottleSo->FlavorType);
    _chosenColors.Add(item->FlavorBottleSo->Color);
    StartRoutine(item->StartSimulation(
        BaseWaypoint, EndWaypoint, [panel](FlavorType flavorType) { panel->ItemPicked(flavorType); },
        [self] {
          if (self) self->SimulationFinished();
        }));
  }
  CharacterAnimationController::Instance->GirlIdleAnimation();
}

// The others sank at 0.5 for one second and now rise at 0.5 for one second, then take taps again.
// A bottle poured earlier is enabled too, but its completed flag still refuses the tap.
void FlavorBottleManager::SimulationFinished() {
  for (auto& item : _flavorBottleItems)
    if (item != _activeItem) item->PushObject(0.5f);
  CustomerUIController::Instance->ControlCompleteButtonActivity(true);
}

void FlavorBottleManager::HideElements() {
  // Published before the finish callback runs, so whatever that starts can already read the
  // flavours and colours.
  PerfumeData& perfumeData = _perfumeData->PerfumeData;
  perfumeData.FlavorTypes = _chosenFlavorTypes;
  perfumeData.Colors = _chosenColors;
  // The next mini-game starts before anything here disappears.
  if (_finishAction) {
    // Calling a copy keeps the running function alive even if _finishAction is replaced during the
    // call.
    Action finish = _finishAction;
    finish();
  }
  CustomerUIController::Instance->Hide();
  for (auto& item : _flavorBottleItems) item->gameObject().SetActive(false);
  _perfume->PlugCapElements(nullptr);
  _funnel->gameObject().SetActive(false);
}

}  // namespace game
