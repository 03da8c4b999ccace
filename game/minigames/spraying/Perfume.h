#pragma once
// The perfume bottle the player fills and sprays. The flavour pick lifts its caps off before
// pouring and lowers them again after; the spray reactions arm it with EnableSpray, which hands
// the taps over to the PerfumeSprayController on the same object.

#include "core/SceneSingleton.h"
#include "engine/content/Field.h"
#include "engine/core/Component.h"
#include "engine/core/List.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Shared.h"
#include "engine/core/Transform.h"
#include "level/MiniGameType.h"
#include "level/records/PerfumeBottleSo.h"

namespace engine {
class Collider;
}

namespace game {

class PerfumeSprayController;

class Perfume : public engine::Behaviour {
 public:
  // The bottle's content record; its per-mini-game pose lists drive the spraying.
  engine::Shared<game::PerfumeBottleSo> PerfumeBottleSo;
  // The cap pieces, each on its own scene object.
  engine::List<engine::Ref<engine::Transform>> PerfumeCaps;
  // Spray colour of a failed perfume: opaque dark green unless designers say otherwise.
  engine::Color FailColor{0.0f, 0.5f, 0.0f, 1.0f};

  // Duration of every cap move, and the wait before a cap operation calls back.
  static constexpr float CapAnimationTime = 0.5f;

  // Shows the caps and lowers them one unit onto the bottle; calls `completeAction` (if set)
  // 0.5 s later.
  void PlugCapElements(Action completeAction = {});
  // Lifts the caps one unit, hides them after 0.5 s, then calls `completeAction` (if set).
  void UnPlugCapElements(Action completeAction = {});
  // Arms the bottle for the spray mini-game `miniGameType` (Arm or Chest): hides the spray
  // controller's remove objects, enables the collider, sets the spray colour (FailColor when
  // `isFail`, else the last flavour colour picked) and hands `action` to the controller, which
  // calls it once after the last spray.
  void EnableSpray(MiniGameType miniGameType, Action action, bool isFail);

  // The spray colour EnableSpray chooses for `isFail` and the perfume's flavour colours. A good
  // perfume without any flavour colour (nothing was poured) sprays plain white, with a warning,
  // instead of reading past the end of the list; the bottle is armed all the same.
  engine::Color SprayColorFor(bool isFail, const engine::List<engine::Color>& colors) const;

  void VisitFields(engine::FieldVisitor& v) override {
    v("PerfumeBottleSo", PerfumeBottleSo);
    v("PerfumeCaps", PerfumeCaps);
    v("FailColor", FailColor);
  }

 protected:
  void Awake() override;

 private:
  // Activates or deactivates every cap's scene object, in list order.
  void PlugCapElementsActivity(bool activity);

  engine::Ref<PerfumeSprayController> _perfumeSprayController;
  engine::Ref<engine::Collider> _collider;
};

}  // namespace game
