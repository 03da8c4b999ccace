#pragma once
// The customer's request panel, shown during the flavour pick: one icon per flavour bottle, the
// wanted flavours (green border) first, then the ones she is allergic to (red border). Each pour
// ticks its icon at the pour's milestone; a poured allergic flavour fails the level
// (PerfumeData.IsFail). Once as many flavours have been poured as she wants, the complete button
// is bound and fades in; pressing it ends the flavour pick.
//
// A fading panel of the persistent scene and a scene singleton (error variant); the level
// manager resets it at every level load.

#include "core/SceneSingleton.h"
#include "engine/content/Field.h"
#include "engine/content/Template.h"
#include "engine/core/List.h"
#include "engine/core/Ref.h"
#include "engine/core/Shared.h"
#include "engine/core/Transform.h"
#include "engine/ui/Ui.h"
#include "interface/CanvasController.h"
#include "interface/FlavorUIElement.h"
#include "level/enums/FlavorType.h"
#include "level/records/FlavorBottleSo.h"

namespace game {

class CustomerUIController : public CanvasController {
 public:
  inline static engine::Ref<CustomerUIController> Instance;

  static constexpr float CompleteButtonFadeDuration = 0.5f;

  // The customer's picture; nothing changes it.
  engine::Ref<engine::Image> ProfilePhoto;
  // Where the icons are created.
  engine::Ref<engine::Transform> FlavorsParent;
  // The template of one icon; its root carries a FlavorUIElement.
  engine::Shared<engine::Template> FlavorElement;
  engine::Shared<game::FlavorBottleListSo> FlavorBottleListSo;
  // Carries a canvas group on its own object.
  engine::Ref<engine::Button> CompleteButton;

  // Fades the panel in with one icon per flavour: the wanted ones, then the allergic ones.
  void Show(const engine::List<FlavorType>& successFlavors, const engine::List<FlavorType>& failFlavorTypes);
  // A pour's milestone: ticks the flavour's icon, fails the level for an allergic flavour, and
  // binds and fades in the complete button once the pours reach the number of wanted flavours.
  void ItemPicked(FlavorType flavorType);
  // Shows or hides the complete button's object.
  void ControlCompleteButtonActivity(bool isActive);
  // At every level load: no icons, nothing chosen, the complete button transparent and unbound.
  void ResetUI();

  const engine::List<engine::Ref<FlavorUIElement>>& flavorUIElements() const { return _flavorUIElements; }
  const engine::List<engine::Ref<FlavorUIElement>>& chosenElements() const { return _chosenElements; }
  const engine::List<FlavorType>& successFlavors() const { return _successFlavors; }
  const engine::List<FlavorType>& failFlavors() const { return _failFlavors; }
  bool isButtonActive() const { return _isButtonActive; }

  void VisitFields(engine::FieldVisitor& v) override {
    CanvasController::VisitFields(v);
    v("ProfilePhoto", ProfilePhoto);
    v("FlavorsParent", FlavorsParent);
    v("FlavorElement", FlavorElement);
    v("FlavorBottleListSo", FlavorBottleListSo);
    v("CompleteButton", CompleteButton);
  }

 protected:
  void Awake() override;

 private:
  void CreateFlavorElements();
  void InstantiateFlavorElement(FlavorType successFlavor, bool isAllergic);
  void FlavorComplete();
  engine::Ref<FlavorUIElement> GetFlavorUIElementFromList(FlavorType flavorType) const;
  // The complete button as it is after creation: no press handler, transparent.
  void ResetCompleteButton();
  engine::CanvasGroup& CompleteButtonGroup() const;

  engine::List<FlavorType> _successFlavors;
  engine::List<FlavorType> _failFlavors;
  engine::List<engine::Ref<FlavorUIElement>> _flavorUIElements;
  engine::List<engine::Ref<FlavorUIElement>> _chosenElements;
  bool _isButtonActive = false;
};

}  // namespace game
