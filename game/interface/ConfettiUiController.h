#pragma once
// The level-complete screen's confetti: a scene singleton holding its particle systems, which
// stand still from the first frame on. No game logic plays them; content may bind Play and Stop
// to interface events.

#include "core/SceneSingleton.h"
#include "engine/content/Field.h"
#include "engine/core/List.h"
#include "engine/particles/ParticleSystem.h"

namespace game {

class ConfettiUiController : public engine::Behaviour {
 public:
  inline static engine::Ref<ConfettiUiController> Instance;

  engine::List<engine::Ref<engine::ParticleSystem>> Confetti;

  // Rewinds every system (child systems too, clearing their particles) and plays it, in array
  // order.
  void Play();
  // Stops every system emitting (child systems too); particles in flight live out their lifetime.
  void Stop();

  void VisitFields(engine::FieldVisitor& v) override { v("Confetti", Confetti); }

 protected:
  void Awake() override;
  void Start() override;

 private:
  bool _discarded = false;  // a duplicate: destroyed at the end of its frame, does nothing more
};

}  // namespace game
