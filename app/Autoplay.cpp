#include "app/Autoplay.h"

#include <algorithm>

#include "app/Trace.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Taps.h"
#include "engine/ui/Ui.h"
#include "game/interface/CustomerUIController.h"
#include "game/interface/LevelCompleteCanvasController.h"
#include "game/level/DataStore.h"
#include "game/level/GameStatesManager.h"
#include "game/level/LevelManager.h"
#include "game/minigames/bottle_pick/PerfumeBottleUIItem.h"
#include "game/minigames/bottle_pick/PerfumeBottleUIPicker.h"
#include "game/minigames/flavour_pick/FlavorBottleItem.h"
#include "game/minigames/flavour_pick/FlavorBottleManager.h"
#include "game/minigames/label_pick/LabelElement.h"
#include "game/minigames/label_pick/LabelPickCanvasController.h"
#include "game/minigames/label_pick/LabelPickManager.h"
#include "game/minigames/spraying/Perfume.h"
#include "game/minigames/spraying/PerfumeSprayController.h"

namespace sillage {

namespace {

// A fade counts as done a hair below 1, where the tween's last frame leaves it.
constexpr float kOpaque = 0.999f;
// How often a player changes her mind once: another bottle, another label.
constexpr float kSwapChance = 0.35f;
// How often the random player pours once more after the complete button has shown.
constexpr float kExtraPourChance = 0.25f;

// A panel that has faded in and takes input.
bool PanelReady(const game::CanvasController& panel) {
  const auto& canvas = panel.canvas();
  const auto& group = panel.canvasGroup();
  return panel.gameObject().activeInHierarchy() && canvas && canvas->enabled() && group &&
         group->alpha >= kOpaque && group->interactable;
}

// A button a player can see and press: active, opaque, interactable, on a canvas that is drawn,
// and bound to something by the game.
bool ButtonReady(const engine::Button& button) {
  const engine::GameObject& go = button.gameObject();
  if (!go.activeInHierarchy() || !button.IsInteractable()) return false;
  if (engine::GroupAlpha(go) < kOpaque) return false;
  auto canvas = engine::CanvasOf(go);
  if (!canvas || !canvas->enabled()) return false;
  return button.onClick.RuntimeCount() > 0;
}

bool ButtonReady(const engine::GameObject& go) {
  auto button = go.GetComponent<engine::Button>();
  return button && ButtonReady(*button);
}

// An object whose collider a tap would reach.
bool Tappable(const engine::GameObject& go) {
  if (!go.activeInHierarchy()) return false;
  for (auto& c : go.GetComponents<engine::Collider>())
    if (c->IsHittable()) return true;
  return false;
}

bool FlavorTappable(const game::FlavorBottleItem& item) {
  return item.IsEnable && !item.isCompleted() && item.FlavorBottleSo && Tappable(item.gameObject());
}

engine::Ref<engine::GameObject> Object(const engine::Component& c) {
  return engine::Ref<engine::GameObject>(&c.gameObject());
}

// A mini-game manager while its object is active (as a search of the active objects finds it).
template <class T>
T* LiveMiniGame(const engine::Ref<T>& manager) {
  T* live = manager.get();
  return live && live->gameObject().activeInHierarchy() ? live : nullptr;
}

}  // namespace

std::optional<AutoplayPolicy> ParseAutoplayPolicy(std::string_view text) {
  if (text == "success") return AutoplayPolicy::Success;
  if (text == "fail") return AutoplayPolicy::Fail;
  if (text == "random") return AutoplayPolicy::Random;
  return std::nullopt;
}

Autoplayer::Autoplayer(engine::World& world, AutoplayPolicy policy, std::uint64_t seed, Trace* trace)
    // Its own stream, told apart from the game's generator seeded with the same number.
    : world_(world), policy_(policy), random_(seed ^ 0x9e3779b97f4a7c15ull), trace_(trace) {}

void Autoplayer::FollowLevel() {
  const auto& manager = game::LevelManager::Instance;
  if (manager && manager->liveLevel() && level_ == manager->liveLevel()) return;
  level_ = manager ? manager->liveLevel() : engine::Ref<engine::Transform>{};
  bottlePresses_ = 0;
  bottlePressesPlanned_ = Chance(kSwapChance) ? 2 : 1;
  labelPresses_ = 0;
  labelPressesPlanned_ = Chance(kSwapChance) ? 2 : 1;
  pourPlannedAt_ = -1;
  pendingKind_ = Kind::None;
  pendingTarget_ = {};
}

void Autoplayer::FollowMiniGames() {
  const auto& manager = game::LevelManager::Instance;
  static const engine::Ref<game::GameStatesManager> kNone;
  const auto& states = manager ? manager->GetGamesStatesManager() : kNone;
  const int index = states ? states->index() : -1;
  const bool died = (games_.found[0] && !games_.bottles) || (games_.found[1] && !games_.labels) ||
                    (games_.found[2] && !games_.flavours);
  if (states == games_.states && index == games_.index && !died) return;
  games_ = {};
  games_.states = states;
  games_.index = index;
  if (!states) return;
  // Inactive ones too: a mini-game's objects are switched on as it starts.
  const engine::GameObject& root = states->gameObject();
  games_.bottles = root.GetComponentInChildren<game::PerfumeBottleUIPicker>(true);
  games_.labels = root.GetComponentInChildren<game::LabelPickManager>(true);
  games_.flavours = root.GetComponentInChildren<game::FlavorBottleManager>(true);
  games_.found[0] = static_cast<bool>(games_.bottles);
  games_.found[1] = static_cast<bool>(games_.labels);
  games_.found[2] = static_cast<bool>(games_.flavours);
}

void Autoplayer::Tick() {
  FollowLevel();
  FollowMiniGames();
  Choice choice = Decide();
  if (choice.kind == Kind::None || choice.candidates.empty()) {
    pendingKind_ = Kind::None;
    pendingTarget_ = {};
    return;
  }
  const double now = world_.clock().time();
  bool still = pendingKind_ == choice.kind && pendingTarget_ &&
               std::find(choice.candidates.begin(), choice.candidates.end(), pendingTarget_) !=
                   choice.candidates.end();
  if (!still) {
    // Something new to act on: pick it and think about it first.
    pendingKind_ = choice.kind;
    pendingTarget_ =
        choice
            .candidates[static_cast<std::size_t>(random_.Int(0, static_cast<int>(choice.candidates.size())))];
    actAt_ = now + random_.Float(kMinThink, kMaxThink);
    return;
  }
  if (now + engine::kTimeEpsilon < actAt_) return;
  engine::Ref<engine::GameObject> target = pendingTarget_;
  pendingKind_ = Kind::None;
  pendingTarget_ = {};
  Act(choice, *target);
}

void Autoplayer::Act(const Choice& choice, engine::GameObject& target) {
  if (actor_) {
    if (!actor_(target, choice.tap)) return;
  } else if (choice.tap) {
    if (trace_) trace_->Input("tap", &target);
    // Press and release on the object's collider in the next input step.
    if (!engine::Taps::TapObject(target)) return;
    if (listener_) listener_("tap", target);
  } else {
    if (trace_) trace_->Input("click", &target);
    if (listener_) listener_("click", target);
    engine::Ref<engine::GameObject> ref(&target);
    engine::World* world = &world_;
    world_.QueueInput([ref, world] {
      if (ref) engine::UiEvents::Of(*world).ClickObject(*ref);
    });
  }
  ++actions_;
  if (choice.kind == Kind::PickBottle) ++bottlePresses_;
  if (choice.kind == Kind::PickLabel) ++labelPresses_;
}

Autoplayer::Choice Autoplayer::Decide() {
  // The end of a level first: nothing else is live behind its screen.
  if (const auto& screen = game::LevelCompleteCanvasController::Instance) {
    if (PanelReady(*screen) && screen->Button && ButtonReady(*screen->Button))
      return {Kind::LevelComplete, {Object(*screen->Button)}};
  }
  const auto& manager = game::LevelManager::Instance;
  if (!manager || !manager->GetGamesStatesManager()) return {};

  if (Choice c = DecideBottlePick(); c.kind != Kind::None) return c;
  if (Choice c = DecideLabelPick(); c.kind != Kind::None) return c;
  if (Choice c = DecideFlavorPick(); c.kind != Kind::None) return c;

  // The spray: the bottle in play once it is armed, until the last spray disarms it.
  if (const auto& store = game::DataStore::Instance) {
    if (const auto& perfume = store->PerfumeData.Perfume) {
      auto* spray = perfume->gameObject().FindComponent<game::PerfumeSprayController>();
      if (spray && spray->IsEnable && Tappable(perfume->gameObject())) {
        Choice c{Kind::Spray, {Object(*perfume)}};
        c.tap = true;
        return c;
      }
    }
  }
  return {};
}

Autoplayer::Choice Autoplayer::DecideBottlePick() {
  auto* picker = LiveMiniGame(games_.bottles);
  if (!picker || !picker->BottlePickCanvasController || !PanelReady(*picker->BottlePickCanvasController))
    return {};
  // A swap still shrinking the old bottle is watched to its end.
  if (picker->swapPending()) return {Kind::PickBottle, {}};
  if (bottlePresses_ < bottlePressesPlanned_) {
    Choice c{Kind::PickBottle, {}};
    for (const auto& element : picker->elements()) {
      if (!element || !ButtonReady(*element)) continue;
      auto item = element->GetComponent<game::PerfumeBottleUIItem>();
      // The bottle standing already is not picked again.
      if (picker->liveBottle() && item && item->PerfumeBottleSo &&
          item->PerfumeBottleSo->BottleType == picker->liveBottleType())
        continue;
      c.candidates.push_back(element);
    }
    return c;
  }
  if (picker->liveBottle() && picker->CompleteButton && ButtonReady(*picker->CompleteButton))
    return {Kind::ConfirmBottle, {Object(*picker->CompleteButton)}};
  return {Kind::ConfirmBottle, {}};
}

Autoplayer::Choice Autoplayer::DecideLabelPick() {
  auto* labels = LiveMiniGame(games_.labels);
  if (!labels || !labels->LabelPickCanvasController || !PanelReady(*labels->LabelPickCanvasController))
    return {};
  if (labelPresses_ < labelPressesPlanned_) {
    Choice c{Kind::PickLabel, {}};
    // The label buttons in hierarchy order, as GetComponentsInChildren lists them, without the list.
    if (labels->LabelUIParent)
      labels->LabelUIParent->gameObject().Walk(false, [&](const engine::GameObject& go) {
        for (const auto& component : go.components())
          if (auto* element = engine::ComponentCast<game::LabelElement>(component.get()))
            if (ButtonReady(element->gameObject())) c.candidates.push_back(Object(*element));
        return true;
      });
    return c;
  }
  auto& button = labels->LabelPickCanvasController->Button;
  if (button && ButtonReady(*button)) return {Kind::ConfirmLabel, {Object(*button)}};
  return {Kind::ConfirmLabel, {}};
}

Autoplayer::Choice Autoplayer::DecideFlavorPick() {
  auto* pick = LiveMiniGame(games_.flavours);
  const auto& panel = game::CustomerUIController::Instance;
  if (!pick || !panel || !PanelReady(*panel)) return {};

  std::vector<engine::Ref<engine::GameObject>> normal, allergic;
  for (const auto& item : pick->flavorBottleItems()) {
    if (!item || !FlavorTappable(*item)) continue;
    (item->FlavorBottleSo->IsAllergic ? allergic : normal).push_back(Object(*item));
  }
  const int poured = pick->chosenFlavorTypes().Count();
  bool allergicPoured = false;
  for (game::FlavorType type : pick->chosenFlavorTypes()) {
    auto so = pick->FlavorBottleListSo ? pick->FlavorBottleListSo->GetFlavorSo(type)
                                       : engine::Shared<game::FlavorBottleSo>{};
    if (so && so->IsAllergic) allergicPoured = true;
  }
  const auto& complete = panel->CompleteButton;
  const bool completeReady = complete && panel->isButtonActive() && ButtonReady(*complete);

  if (pourPlannedAt_ != poured) {
    // One plan per pour, so that thinking over several frames does not change the mind.
    pourPlannedAt_ = poured;
    // Pours until the complete button shows: one per wanted flavour, allergic ones included.
    const int needed = std::max(1, panel->successFlavors().Count() - poured);
    pourAllergic_ = !allergicPoured && random_.Int(0, needed) == 0;
    pourExtra_ = Chance(kExtraPourChance);
  }

  Choice confirm{Kind::ConfirmFlavors, {}};
  if (completeReady) confirm.candidates.push_back(Object(*complete));
  Choice pour{Kind::PourFlavor, {}};
  pour.tap = true;

  switch (policy_) {
    case AutoplayPolicy::Success:
      if (completeReady) return confirm;
      pour.candidates = normal;
      return pour;
    case AutoplayPolicy::Fail:
      if (completeReady && allergicPoured) return confirm;
      pour.candidates = pourAllergic_ ? allergic : normal;
      return pour;
    case AutoplayPolicy::Random:
      if (completeReady && !(pourExtra_ && (!normal.empty() || !allergic.empty()))) return confirm;
      pour.candidates = normal;
      pour.candidates.insert(pour.candidates.end(), allergic.begin(), allergic.end());
      return pour;
  }
  return {};
}

}  // namespace sillage
