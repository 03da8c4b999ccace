#pragma once
// On each fluid emitter of a flavour bottle: colours its liquid, re-parents it, and shrinks its
// drops each time the perfume is sprayed. Not a singleton.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/fluid/FluidParticleRenderer.h"

namespace game {

class EmitterController : public engine::Behaviour {
 public:
  static constexpr float DecreaseValue = 0.2f;

  // Fetches the particle renderer if it has none yet (so it works before the creation step,
  // on an emitter that has never been active), then sets its particle colour.
  void SetColor(engine::Color color);
  // Makes this emitter's object a child of `parent`, keeping its world pose. An empty handle
  // moves it to the scene root; a destroyed one is a NullReferenceError.
  void SetParent(engine::Ref<engine::Transform> parent);
  // Subtracts DecreaseValue from the radius scale, with no lower bound. Uses the renderer
  // fetched earlier: one never fetched is a NullReferenceError.
  void DecreaseParticleRadius();

 protected:
  void Awake() override;

 private:
  void FetchRenderer();
  engine::Ref<engine::FluidParticleRenderer> _particleRenderer;
};

}  // namespace game
