#pragma once
// The flavour pick: the mini-game in which the player fills the chosen perfume bottle. On
// creation it gives its four bottles four different flavours, at least one of them allergic, and
// lifts the funnel out of sight. When played, the caps come off, the funnel comes down, the bottles
// rise and the customer's request shows; each tap on a bottle pours it (the others sink while it
// pours and rise again after). The complete button of the request panel ends it: the poured
// flavours and their colours, in pick order, go to the level's PerfumeData.
//
// Bottles take taps only once their rise has ended, so a tap can never land while a rise is still
// running: the end of a rise stops the bottle's body and enables it, which would stop a bottle
// that is already flying to pour and let a second bottle be picked during the pour.

#include "engine/content/Field.h"
#include "engine/core/List.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Shared.h"
#include "engine/core/Transform.h"
#include "level/MiniGame.h"
#include "level/enums/FlavorType.h"
#include "level/enums/Waypoint.h"
#include "level/records/FlavorBottleSo.h"
#include "minigames/flavour_pick/FlavorBottleItem.h"

namespace game {

class DataStore;
class Perfume;

class FlavorBottleManager : public MiniGame {
 public:
  // Every flavour record: at least four, at least one allergic, one per flavour type.
  engine::Shared<game::FlavorBottleListSo> FlavorBottleListSo;
  // The camera view to return to after each pour, and the one during a pour.
  Waypoint BaseWaypoint = Waypoint::FlavorPick;
  Waypoint EndWaypoint = Waypoint::FlavorZoomIn;

  void Play(Action action) override;
  // A bottle that took a tap: it pours, the others sink, nothing takes taps until it is done.
  void FlavorItemPicked(engine::Ref<FlavorBottleItem> flavorBottleItem);
  // The complete button: hands the poured flavours over, starts the next mini-game, then hides
  // the panel, the bottles and the funnel and puts the caps back on.
  void HideElements();

  // The bottles: in hierarchy order from creation, in the request's shuffled order once played.
  const engine::List<engine::Ref<FlavorBottleItem>>& flavorBottleItems() const { return _flavorBottleItems; }
  const engine::List<FlavorType>& chosenFlavorTypes() const { return _chosenFlavorTypes; }
  const engine::List<engine::Color>& chosenColors() const { return _chosenColors; }
  engine::Ref<FlavorBottleItem> activeItem() const { return _activeItem; }

  void VisitFields(engine::FieldVisitor& v) override {
    MiniGame::VisitFields(v);
    v("FlavorBottleListSo", FlavorBottleListSo);
    v("BaseWaypoint", BaseWaypoint);
    v("EndWaypoint", EndWaypoint);
  }

 protected:
  void Awake() override;

 private:
  void SetupFlavorBottles();
  void SetPerfumeBottle();
  void ShowCustomerUI();
  void SetBottleItemInteractable(bool isEnable);
  void SimulationFinished();

  engine::Ref<engine::Transform> _funnel;
  engine::List<engine::Ref<FlavorBottleItem>> _flavorBottleItems;
  engine::List<FlavorType> _chosenFlavorTypes;
  engine::List<engine::Color> _chosenColors;
  engine::Ref<FlavorBottleItem> _activeItem;
  engine::Ref<game::Perfume> _perfume;
  Action _finishAction;
  // Holds the level's PerfumeData; taken when played.
  engine::Ref<DataStore> _perfumeData;
};

}  // namespace game
