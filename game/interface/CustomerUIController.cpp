/*
 * Shows the requested flavours as icons and tracks the pours against them. Show stores both
 * flavour lists and builds the icons; ItemPicked then finds an icon by flavour, ticks it and
 * counts it until the complete button may appear. Pressing that button makes the flavour bottle
 * manager hide its elements. ResetUI must run between two requests, because Show adds icons
 * without destroying the earlier ones.
 */
#include "interface/CustomerUIController.h"

#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Enum.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenSystem.h"
#include "level/DataStore.h"
#include "level/LevelManager.h"
#include "minigames/flavour_pick/FlavorBottleManager.h"

namespace game {

void CustomerUIController::Awake() {
  // A duplicate is destroyed at the end of the frame; it still sets itself up until then.
  RegisterSceneSingleton(Instance, this, SingletonVariant::Error);
  CanvasController::Awake();
  ResetCompleteButton();
}

engine::CanvasGroup& CustomerUIController::CompleteButtonGroup() const {
  return *CompleteButton->GetComponent<engine::CanvasGroup>();
}

void CustomerUIController::ResetCompleteButton() {
  CompleteButton->onClick.RemoveAllListeners();
  engine::CanvasGroup& group = CompleteButtonGroup();
  // A fade-in still running from the previous level would make the unbound button visible.
  engine::Tweens::Kill(static_cast<const engine::Object*>(&group));
  group.alpha = 0;
}

void CustomerUIController::Show(const engine::List<FlavorType>& successFlavors,
                                const engine::List<FlavorType>& failFlavorTypes) {
  CanvasController::Show(nullptr);
  _failFlavors = failFlavorTypes;
  _successFlavors = successFlavors;
  CreateFlavorElements();
}

void CustomerUIController::CreateFlavorElements() {
  // Drops the references only; the icon objects stay under FlavorsParent until ResetUI destroys
  // them.
  _flavorUIElements = {};
  for (FlavorType type : _successFlavors) InstantiateFlavorElement(type, false);
  for (FlavorType type : _failFlavors) InstantiateFlavorElement(type, true);
}

void CustomerUIController::InstantiateFlavorElement(FlavorType successFlavor, bool isAllergic) {
  engine::Ref<engine::GameObject> copy = engine::Instantiate(FlavorElement, &*FlavorsParent);
  engine::Ref<FlavorUIElement> element = copy->GetComponent<FlavorUIElement>();
  element->Show(FlavorBottleListSo->GetFlavorSo(successFlavor), isAllergic);
  _flavorUIElements.Add(element);
}

engine::Ref<FlavorUIElement> CustomerUIController::GetFlavorUIElementFromList(FlavorType flavorType) const {
  // The first match wins, so a flavour in both lists resolves to its wanted icon, which was
  // created first.
  for (const auto& element : _flavorUIElements)
    if (element && element->FlavorBottleSo && element->FlavorBottleSo->FlavorType == flavorType)
      return element;
  return {};
}

void CustomerUIController::ItemPicked(FlavorType flavorType) {
  engine::Ref<FlavorUIElement> element = GetFlavorUIElementFromList(flavorType);
  if (!element)
    throw engine::NullReferenceError(DisplayText() + " shows no icon for the flavour " +
                                     engine::EnumName(flavorType));
  _chosenElements.Add(element);
  element->SetFinished();
  // The flavour record's own mark decides here, not the border colour the icon was given.
  if (element->FlavorBottleSo->IsAllergic) DataStore::Instance->PerfumeData.IsFail = true;

  // Pours count, wanted or not.
  if (_isButtonActive || _chosenElements.Count() < _successFlavors.Count()) return;
  // Reached once between resets. With three wanted flavours, the first two pours return above, the
  // third binds the button, and a fourth returns because the flag is set.
  CompleteButton->onClick.RemoveAllListeners();
  engine::Ref<CustomerUIController> self(this);
  CompleteButton->onClick.AddListener([self] {
    if (self) self->FlavorComplete();
  });
  engine::UiTweens::Fade(CompleteButtonGroup(), 1, CompleteButtonFadeDuration);
  _isButtonActive = true;
}

void CustomerUIController::FlavorComplete() {
  LevelManager::Instance->GetGamesStatesManager()->FlavorBottleManager->HideElements();
}

void CustomerUIController::ControlCompleteButtonActivity(bool isActive) {
  // Switches the whole object and leaves alone the alpha that ItemPicked and ResetCompleteButton
  // manage.
  CompleteButton->gameObject().SetActive(isActive);
}

void CustomerUIController::ResetUI() {
  // The loop walks its own vector, so it does not depend on the parent's child list while icons
  // are being destroyed.
  std::vector<engine::Transform*> icons = FlavorsParent->children();
  for (engine::Transform* icon : icons) engine::Destroy(engine::Ref<engine::GameObject>(&icon->gameObject()));
  _successFlavors = {};
  _failFlavors = {};
  _flavorUIElements = {};
  _chosenElements = {};
  ResetCompleteButton();
  // If this stayed true, ItemPicked would return early in the next level and never bind the
  // button.
  _isButtonActive = false;
}

}  // namespace game
