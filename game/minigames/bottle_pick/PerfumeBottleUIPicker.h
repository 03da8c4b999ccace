#pragma once
// The bottle-pick mini-game: a panel with one button per bottle kind. Each press puts a bottle
// of that kind into the scene, replacing the standing one with a short shrink-and-grow; the
// complete button publishes the standing bottle in PerfumeData.Perfume and ends the mini-game.
//
// States: idle -> choosing (panel shown, no bottle) -> choosing with a bottle standing
// (complete button visible and bound) -> swapping (the old bottle shrinking) -> done (panel
// hidden, bottle published, finish callback called). A complete press while a swap is pending
// is not taken, so the bottle published is always one that stays in the scene; in the done
// state further presses do nothing.

#include "engine/content/Field.h"
#include "engine/content/Template.h"
#include "engine/core/List.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Ui.h"
#include "interface/CanvasController.h"
#include "level/MiniGame.h"
#include "level/enums/BottleType.h"
#include "level/enums/Waypoint.h"
#include "level/records/PerfumeBottleSo.h"

namespace game {

class Perfume;

class PerfumeBottleUIPicker : public MiniGame {
 public:
  // Seconds of the shrink of a bottle being replaced.
  static constexpr float ScaleAnimation = 0.25f;
  // Seconds of a new bottle's grow and of the complete button's fade-in.
  static constexpr float GrowAnimation = 0.3f;
  // Seconds of scaled game time after Play before the fog fades in.
  static constexpr float FogDelay = 0.2f;

  engine::Shared<game::PerfumeBottleListSo> PerfumeBottleListSo;
  engine::Shared<engine::Template> ElementPrefab;
  engine::Ref<engine::Transform> ElementParent;
  engine::Ref<CanvasController> BottlePickCanvasController;
  engine::Ref<engine::Button> CompleteButton;
  game::Waypoint BaseWaypoint = game::Waypoint::FlavorPick;

  // Shows the panel, fades the fog in 0.2 s later, sends the camera to BaseWaypoint and creates
  // one button per bottle kind in the enumeration's order (replacing an earlier Play's buttons).
  void Play(Action finishAction) override;

  // What stands in the scene now, for inspection.
  const engine::Ref<engine::Transform>& liveBottle() const { return _liveBottle; }
  game::BottleType liveBottleType() const { return _liveBottleType; }
  const engine::List<engine::Ref<engine::GameObject>>& elements() const { return _elements; }
  // The old bottle is still shrinking.
  bool swapPending() const { return _swap.IsActive(); }

  void VisitFields(engine::FieldVisitor& v) override {
    MiniGame::VisitFields(v);
    v("PerfumeBottleListSo", PerfumeBottleListSo);
    v("ElementPrefab", ElementPrefab);
    v("ElementParent", ElementParent);
    v("BottlePickCanvasController", BottlePickCanvasController);
    v("CompleteButton", CompleteButton);
    v("BaseWaypoint", BaseWaypoint);
  }

 protected:
  void Awake() override;
  // The standing bottle, confirmed or not, belongs to the picker and goes with it (and so with
  // the level, which holds the picker).
  void OnDestroy() override;

 private:
  void DestroyOldElements();
  void BottlePick(game::BottleType bottleType);
  void CreateNewBottle(game::BottleType bottleType);
  void BottlePickComplete();

  engine::List<game::BottleType> _targetBottleList;
  engine::List<engine::Ref<engine::GameObject>> _elements;
  engine::Ref<engine::Transform> _liveBottle;
  game::BottleType _liveBottleType = game::BottleType::Aurevo;
  engine::Ref<game::Perfume> _livePerfume;
  Action _finishAction;

  engine::Ref<engine::CanvasGroup> _completeButtonGroup;
  engine::Tween _swap;  // the shrink of the bottle being replaced
  bool _done = false;
};

}  // namespace game
