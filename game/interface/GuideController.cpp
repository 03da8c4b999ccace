/*
 * Drives the on-screen guidance by polling: instruction text, pointing hand, sprays left, flavour
 * tags and fail reason. Each Update finds the mini-game being played, resets the tracking state
 * through MiniGameStarted when it has changed, then works out whether the game is over, what to
 * ask for and whether the hand is still needed. It reads the state of other controllers instead of
 * being told of events. The steps share _current, where None means that there is nothing to ask.
 */
#include "interface/GuideController.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Screen.h"
#include "interface/CustomerUIController.h"
#include "interface/LevelCompleteCanvasController.h"
#include "level/DataStore.h"
#include "level/GameStatesManager.h"
#include "level/LevelManager.h"
#include "minigames/bottle_pick/PerfumeBottleUIItem.h"
#include "minigames/bottle_pick/PerfumeBottleUIPicker.h"
#include "minigames/flavour_pick/FlavorBottleItem.h"
#include "minigames/flavour_pick/FlavorBottleManager.h"
#include "minigames/label_pick/LabelElement.h"
#include "minigames/label_pick/LabelPickCanvasController.h"
#include "minigames/label_pick/LabelPickManager.h"
#include "minigames/spraying/Perfume.h"
#include "minigames/spraying/PerfumeSprayController.h"

namespace game {

namespace {

// Both spray games use the same bottle, so they share the instruction, the spray counter and the
// search for a first level.
bool IsSpray(MiniGameType type) { return type == MiniGameType::Arm || type == MiniGameType::Chest; }

// The centre of an object's collider (its position when it has none), in world space.
engine::Vec3 TapCentre(engine::GameObject& go) {
  // The collider's centre is in local space and has to go through the transform to become a world
  // point.
  if (auto* box = go.FindComponent<engine::BoxCollider>()) return go.transform().TransformPoint(box->center);
  return go.transform().position();
}

// A world point as the main camera shows it, in the layout units of a 720 x 1280 canvas.
bool CanvasPointOf(engine::World& world, engine::Vec3 at, engine::Vec2& point) {
  // The point is written only on success, so a caller must test the result before using it.
  auto camera = engine::Camera::MainOf(world);
  if (!camera) return false;
  const engine::Vec3 screen = camera->WorldToScreenPoint(at);
  // A point at or behind the camera has no meaningful place on the screen.
  if (screen.z <= 0) return false;
  const engine::Screen& s = engine::Screen::Of(world);
  const auto fit = engine::CanvasPlacement::Fit(engine::Canvas::kReferenceResolution,
                                                {static_cast<float>(s.width()), static_cast<float>(s.height())});
  point = fit.ToCanvas({screen.x, screen.y});
  return true;
}

// Null when there is no perfume, when its object is inactive or when it has no spray controller;
// callers treat these cases alike.
PerfumeSprayController* ArmedSpray() {
  if (!DataStore::Instance || !DataStore::Instance->PerfumeData.Perfume) return nullptr;
  auto& go = DataStore::Instance->PerfumeData.Perfume->gameObject();
  if (!go.activeInHierarchy()) return nullptr;
  return go.FindComponent<PerfumeSprayController>();
}

}  // namespace

std::string_view GuideController::InstructionFor(MiniGameType type) {
  switch (type) {
    case MiniGameType::FlavorPick:
      return "Tap a <b>flavour</b> to pour it";
    case MiniGameType::Arm:
    case MiniGameType::Chest:
      return "Tap the <b>perfume</b> to spray her";
    default:
      return {};  // the bottle and label panels carry their own titles
  }
}

// Index of the first level whose mini-games include the type, or -1 if there is none. Arm and
// Chest count as one: if index 2 has Chest and index 5 has Arm, a search for either gives 2. Empty
// slots are skipped but still take up an index.
int GuideController::FirstLevelWith(MiniGameType type) {
  if (!LevelManager::Instance || !LevelManager::Instance->LevelListSo) return -1;
  const auto& levels = LevelManager::Instance->LevelListSo->LevelSos;
  for (int i = 0; i < levels.Count(); ++i) {
    if (!levels[i]) continue;
    for (MiniGameType t : levels[i]->MiniGameTypes)
      if (t == type || (IsSpray(t) && IsSpray(type))) return i;
  }
  return -1;
}

// Gives -1 when there is no bottle to count for and 0 when the bottle is not armed, so only a
// value above 0 is a live count.
int GuideController::SpraysLeft() const {
  auto spray = ArmedSpray();
  if (!spray) return -1;
  if (!spray->armed()) return 0;
  // One spray per pose: each tap the bottle took since it was armed counts at once.
  return std::max(0, spray->bottleWaypoints().Count() - _spraysMade);
}

// Recognises a tap by comparing frames: the bottle was enabled last time and is not now. It has to
// run before SpraysLeft in the same frame, or the count shown would lag behind the tap.
void GuideController::CountSprays() {
  auto spray = ArmedSpray();
  const bool enabled = spray && spray->armed() && spray->IsEnable;
  // The last test keeps a bottle that has vanished from being counted as tapped.
  if (_sprayWasEnabled && !enabled && spray) ++_spraysMade;  // a tap disarms it until the next pose
  _sprayWasEnabled = enabled;
}

void GuideController::Awake() {
  if (InstructionGroup) InstructionGroup->alpha = 0;
  if (FailReasonGroup) FailReasonGroup->alpha = 0;
}

// Clears what was tracked for the previous game, so that the hand's delay, the spray count and the
// latches start afresh.
void GuideController::MiniGameStarted(MiniGame& game) {
  // Kept after the game is over, so that Update does not start the same game again once _current
  // is None.
  _currentGame = engine::Ref<engine::Behaviour>(&game);
  _current = game.Type;
  _startedAt = static_cast<float>(engine::Time::time());
  _acted = false;
  _flavoursOffered = false;
  _sprayArmed = false;
  _sprayWasEnabled = false;
  _spraysMade = 0;
  const std::string_view text = InstructionFor(_current);
  // An empty text is not assigned, so the old words stay in place while the group fades out.
  if (Instruction && !text.empty()) Instruction->text = text;
  _instructionAlpha = text.empty() ? 0.0f : 1.0f;
  if (InstructionGroup) engine::UiTweens::Fade(*InstructionGroup, _instructionAlpha, 0.3f);
}

// Tells from the scene whether the player has already done what the hand asks for. Update latches
// a true result in _acted, so a later false cannot bring the hand back within the same game.
bool GuideController::Acted() const {
  switch (_current) {
    case MiniGameType::PerfumeBottlePick: {
      auto picker = world().FindObjectOfType<PerfumeBottleUIPicker>();
      if (!picker || !picker->CompleteButton) return false;
      auto group = picker->CompleteButton->GetComponent<engine::CanvasGroup>();
      return group && group->alpha > 0;  // a bottle stands: it was picked
    }
    case MiniGameType::FlavorPick: {
      // Once the bottles have been offered, none taking taps means a pour has begun.
      bool takingTaps = false;
      world().VisitObjectsOfType<FlavorBottleItem>([&](const FlavorBottleItem& item) {
        takingTaps = item.IsEnable;
        // Stops at the first bottle that takes taps; going on would let a later bottle overwrite
        // the result.
        return !takingTaps;
      });
      // No bottle takes taps before the offer either, so the latch is needed to tell waiting from
      // pouring.
      return !takingTaps && _flavoursOffered;
    }
    case MiniGameType::LabelPick: {
      auto canvas = world().FindObjectOfType<LabelPickCanvasController>();
      return canvas && canvas->Button && canvas->Button->enabled();
    }
    case MiniGameType::Arm:
    case MiniGameType::Chest: {
      auto spray = ArmedSpray();
      return spray && spray->positionIndex() > 0;
    }
    default:
      return true;
  }
}

// Finds the hand's target in canvas units. Panel items use the centre of their own rect, while
// bottles in the world are projected through the camera. False means there is nothing to point at,
// and Update then hides the hand.
bool GuideController::HandPoint(engine::Vec2& point) const {
  switch (_current) {
    case MiniGameType::PerfumeBottlePick: {
      auto items = world().FindObjectsOfType<PerfumeBottleUIItem>();
      if (items.empty()) return false;
      auto rect = items.front()->GetComponent<engine::RectTransform>();
      if (!rect) return false;
      point = rect->rect().center();
      return true;
    }
    case MiniGameType::LabelPick: {
      auto items = world().FindObjectsOfType<LabelElement>();
      if (items.empty()) return false;
      auto rect = items.front()->GetComponent<engine::RectTransform>();
      if (!rect) return false;
      point = rect->rect().center();
      return true;
    }
    case MiniGameType::FlavorPick: {
      const FlavorBottleItem* offered = nullptr;
      world().VisitObjectsOfType<FlavorBottleItem>([&](const FlavorBottleItem& item) {
        if (item.IsEnable) offered = &item;
        return !offered;
      });
      return offered && CanvasPointOf(world(), TapCentre(offered->gameObject()), point);
    }
    case MiniGameType::Arm:
    case MiniGameType::Chest: {
      auto spray = ArmedSpray();
      return spray && CanvasPointOf(world(), TapCentre(spray->gameObject()), point);
    }
    default:
      return false;
  }
}

// Acts only on a change, because Update calls it every frame and would otherwise activate the
// tutorial again each time.
void GuideController::ShowHand(bool show) {
  if (!Tutorial || show == _handShown) return;
  _handShown = show;
  if (show)
    Tutorial->Activate();
  else
    Tutorial->Deactivate();
}

// The order matters: a new game is adopted first, taps are counted before the remaining sprays are
// read, and _acted is settled before the hand is decided.
void GuideController::Update() {
  auto* levels = LevelManager::Instance.get();
  GameStatesManager* states = levels ? levels->GetGamesStatesManager().get() : nullptr;
  // The number is taken before the level's mini-games start: a completed level advances the
  // stored index, and its ending still belongs to the level just played.
  if (LevelNumber && levels && (!states || !states->started()))
    LevelNumber->text = "Level " + std::to_string(static_cast<long long>(levels->GetLevel()) + 1);

  MiniGame* playing = nullptr;
  // An index past the last game leaves `playing` null, which counts as over further down.
  if (states && states->started() && states->index() < states->miniGames().Count())
    playing = states->miniGames()[states->index()].get();
  if (playing && playing != _currentGame.get()) MiniGameStarted(*playing);

  // The spray ends the level: once the last spray is made nothing more is asked.
  if (IsSpray(_current)) CountSprays();
  const int left = IsSpray(_current) ? SpraysLeft() : -1;
  // Before the bottle is armed SpraysLeft gives 0 or -1, which would look like the end of the
  // game; this latch rules that out.
  if (left > 0) _sprayArmed = true;
  const bool over = !playing || (IsSpray(_current) && _sprayArmed && left <= 0);
  if (over && InstructionGroup && _current != MiniGameType::None) {
    engine::UiTweens::Fade(*InstructionGroup, 0, 0.3f);
    _instructionAlpha = 0;
    // Keeps this block from starting a new fade every frame and switches off the later steps that
    // depend on the current game.
    _current = MiniGameType::None;
  }
  if (_current == MiniGameType::FlavorPick && !over) UpdateFlavorInstruction();
  // A count of 3 gives "3 sprays left", 1 gives "1 spray left", and 0 or -1 clears the text.
  if (Progress)
    Progress->text = left > 0 ? std::to_string(left) + (left == 1 ? " spray left" : " sprays left") : "";

  // Must come before the call to Acted below, which relies on this latch during the flavour pick.
  if (_current == MiniGameType::FlavorPick && !_flavoursOffered)
    world().VisitObjectsOfType<FlavorBottleItem>([&](const FlavorBottleItem& item) {
      _flavoursOffered = _flavoursOffered || item.IsEnable;
      return true;
    });
  if (!_acted && _current != MiniGameType::None && Acted()) _acted = true;
  // The hand is for the level that introduces a game: if the flavour pick first appears at index
  // 0, a player at index 1 does not see it there.
  const bool firstMeeting =
      _current != MiniGameType::None && levels && FirstLevelWith(_current) == levels->GetLevel();
  engine::Vec2 point;
  const bool due = static_cast<float>(engine::Time::time()) - _startedAt >=
                   (IsSpray(_current) ? SprayHandDelay : HandDelay);
  // HandPoint stands last, so the scene is searched only when all the other conditions already
  // hold.
  const bool wantHand = firstMeeting && !_acted && due && !over && HandPoint(point);
  if (wantHand && HandTarget) HandTarget->anchoredPosition = point;
  ShowHand(wantHand);

  UpdateFailReason();
  UpdateFlavorTags();
}

// Picks one of three outcomes: the DONE hint when the complete button is usable and more than half
// visible, the pour instruction when a bottle takes taps, or no text. The DONE hint wins if both
// of the first two apply.
void GuideController::UpdateFlavorInstruction() {
  // While a flavour pours nothing is asked; once she has all she asked for, DONE is the way on.
  bool offered = false;
  world().VisitObjectsOfType<FlavorBottleItem>([&](const FlavorBottleItem& item) {
    offered = offered || item.IsEnable;
    return true;
  });
  const auto& customer = CustomerUIController::Instance;
  const bool done = customer && customer->CompleteButton && customer->CompleteButton->IsInteractable() &&
                    engine::GroupAlpha(customer->CompleteButton->gameObject()) > 0.5f;
  // A view of a fixed text: assigned to the label (which keeps its storage), nothing is built.
  const std::string_view text = done ? "She has it all: tap <b>DONE</b>" : offered ? InstructionFor(_current) : "";
  if (Instruction && !text.empty()) Instruction->text = text;
  if (InstructionGroup) {
    const float want = text.empty() ? 0.0f : 1.0f;
    // A fade starts only when the wanted alpha changes; otherwise this per-frame call would keep
    // restarting it.
    if (want != _instructionAlpha) engine::UiTweens::Fade(*InstructionGroup, want, 0.3f);
    _instructionAlpha = want;
  }
}

// Pairs tag i with item i of this frame's search. Tags without an item, and every tag outside the
// flavour pick, are hidden because `show` stays false.
void GuideController::UpdateFlavorTags() {
  // A copy of the list, kept between frames for its storage: showing a tag changes the scene.
  auto& items = _tagItems;
  items.clear();
  if (_current == MiniGameType::FlavorPick) world().FindObjectsOfType(items);
  for (int i = 0; i < FlavorTags.Count(); ++i) {
    auto& tag = FlavorTags[i];
    if (!tag) continue;
    bool show = false;
    if (i < static_cast<int>(items.size()) && items[i]->IsEnable && items[i]->FlavorBottleSo &&
        items[i]->gameObject().activeInHierarchy()) {
      auto& go = items[i]->gameObject();
      // The tag sits just above the collider: with a centre at y 0.1 and a height of 0.2, the
      // local y is 0.1 + 0.1 + 0.01 = 0.21. Without a box collider the object's own position is
      // used.
      engine::Vec3 top = go.transform().position();
      if (auto* box = go.FindComponent<engine::BoxCollider>())
        top = go.transform().TransformPoint(box->center + engine::Vec3{0, box->size.y * 0.5f + 0.01f, 0});
      engine::Vec2 point;
      auto* rect = tag->gameObject().FindComponent<engine::RectTransform>();
      if (rect && CanvasPointOf(world(), top, point)) {
        rect->anchoredPosition = point;
        tag->sprite = items[i]->FlavorBottleSo->Icon;
        show = true;
      }
    }
    if (tag->gameObject().activeSelf() != show) tag->gameObject().SetActive(show);
  }
  items.clear();
}

void GuideController::UpdateFailReason() {
  if (!FailReasonGroup) return;
  const auto& screen = LevelCompleteCanvasController::Instance;
  // IsFail is set as soon as an allergic flavour is poured, well before the end screen, so the
  // screen's own text is tested as well.
  const bool failShown = screen && screen->InfoText &&
                         screen->InfoText->text == LevelCompleteCanvasController::FailText &&
                         DataStore::Instance && DataStore::Instance->PerfumeData.IsFail;
  if (!failShown) {
    FailReasonGroup->alpha = 0;
    return;
  }
  // The first allergic flavour poured is the one she reacted to.
  GameStatesManager* states =
      LevelManager::Instance ? LevelManager::Instance->GetGamesStatesManager().get() : nullptr;
  FlavorBottleManager* manager = states ? states->FlavorBottleManager.get() : nullptr;
  if (!manager || !manager->FlavorBottleListSo) return;
  // Follows the stored order and passes over flavours that are not allergic: for wanted, allergic,
  // allergic, the second entry is the one named.
  for (FlavorType type : DataStore::Instance->PerfumeData.FlavorTypes) {
    auto so = manager->FlavorBottleListSo->GetFlavorSo(type);
    if (!so || !so->IsAllergic) continue;
    // Built once for the screen (it stays the same while the screen shows), not every frame.
    if (FailReason) {
      static constexpr std::string_view kLead = "She is allergic to <b>", kTail = "</b>";
      const std::string& text = FailReason->text;
      // Compares the length and then the three pieces in place, so no string is built just to
      // learn that nothing changed. For the name "Rose" the length must be 22 + 4 + 4 = 30.
      const bool same = text.size() == kLead.size() + so->Name.size() + kTail.size() && text.starts_with(kLead) &&
                        text.compare(kLead.size(), so->Name.size(), so->Name) == 0 && text.ends_with(kTail);
      if (!same) FailReason->text = std::string(kLead) + so->Name + std::string(kTail);
    }
    if (FailReasonIcon) FailReasonIcon->sprite = so->Icon;
    FailReasonGroup->alpha = 1;  // beneath the level-complete screen, it fades with it
    return;
  }
}

}  // namespace game
