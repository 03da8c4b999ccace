#pragma once
// Turns taps on the perfume bottle into sprays. Each accepted tap buzzes, draws the poured fluid a
// step smaller, presses the nozzle (or pumps it), puffs a mist in the perfume's colour and, 1.5 s
// later, moves the bottle on to the next spray pose of the current mini-game. After the spray at
// the last pose it calls the spray action once; tapping then stays off.
//
// The mist is the ParticleSystem field; the ParticleSystemRenderer on its object carries the mist
// material first and the spray-line material second. On creation this controller gives that
// renderer its own copies of both, so recolouring one bottle's mist never changes the shared
// material records.

#include <array>
#include <string_view>
#include <utility>

#include "core/SceneSingleton.h"
#include "engine/content/Field.h"
#include "engine/core/Component.h"
#include "engine/core/List.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Shared.h"
#include "engine/core/Transform.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/RenderData.h"
#include "level/MiniGameType.h"
#include "level/records/BottleWaypointAndTimeTuple.h"

namespace game {

class PerfumeSprayController : public engine::Behaviour {
 public:
  // How a spray stroke is animated.
  enum class CapType : int {
    Press = 0,  // SprayObject slides to SprayValue and back
    Pump = 1,   // blend shape 0 of SprayObject's skinned mesh goes to 100 and back to 0
  };

  // Duration of each half of a stroke, and the delay of the return half.
  static constexpr float AnimationDuration = 0.75f;
  // The mist's alpha is kept inside this range: never invisible, never opaque.
  static constexpr float MinMistAlpha = 0.2f;
  static constexpr float MaxMistAlpha = 0.5f;

  engine::Ref<engine::Transform> SprayObject;
  CapType PerfumeCapType = CapType::Press;
  // Local position of SprayObject when pressed (Press only).
  engine::Vec3 SprayValue{};
  // Objects of the bottle hidden when spraying is armed.
  engine::List<engine::Ref<engine::Transform>> RemoveObjectList;
  engine::Ref<engine::ParticleSystem> ParticleSystem;
  // The perfume's colour; written by Perfume::EnableSpray.
  engine::Color Color = engine::Color::White();
  // Whether a tap sprays.
  bool IsEnable = false;

  // Loads the poses of `miniGameType`, keeps `action` as the spray action and arms tapping.
  void SprayEnable(MiniGameType miniGameType, Action action);
  // Deactivates the scene object of every RemoveObjectList entry.
  void RemoveObjects();
  // One spray: mist and stroke; `finishAction` (if set) runs 1.5 s later.
  void Play(Action finishAction);

  void OnTap() override;

  // The mist colour for a perfume colour: alpha clamped into [MinMistAlpha, MaxMistAlpha].
  static engine::Color MistColor(engine::Color color);

  // This bottle's own mist and spray-line materials (empty when the renderer lacks them).
  const engine::Shared<engine::Material>& sprayMaterial() const { return _sprayMaterial; }
  const engine::Shared<engine::Material>& sprayLineMaterial() const { return _sprayLineMaterial; }
  const engine::List<BottleWaypointAndTimeTuple>& bottleWaypoints() const {
    return _bottleWaypointAndTimeTuples;
  }
  int positionIndex() const { return _positionIndex; }
  // True from SprayEnable until the last spray has handed over its action.
  bool armed() const { return static_cast<bool>(_sprayAction); }

  void VisitFields(engine::FieldVisitor& v) override {
    v("SprayObject", SprayObject);
    v("PerfumeCapType", PerfumeCapType);
    v("SprayValue", SprayValue);
    v("RemoveObjectList", RemoveObjectList);
    v("ParticleSystem", ParticleSystem);
    v("Color", Color);
    v("IsEnable", IsEnable);
  }

 protected:
  void Awake() override;

 private:
  void PlayParticle(engine::Color color);
  // Moves the bottle to the next pose and calls `callback` once it is there; after the last pose
  // calls the spray action instead.
  void MovePerfumeBottle(Action callback);
  void InitializeBottleWaypoints(MiniGameType miniGameType);

  engine::List<BottleWaypointAndTimeTuple> _bottleWaypointAndTimeTuples;
  engine::Vec3 _sprayObjectBasePosition{};
  engine::Shared<engine::Material> _sprayMaterial;
  engine::Shared<engine::Material> _sprayLineMaterial;
  Action _sprayAction;
  // The next pose to move to; pose 0 is where the reaction puts the bottle before the first tap.
  int _positionIndex = 1;
};

constexpr std::string_view EnumTypeName(PerfumeSprayController::CapType) { return "CapType"; }
constexpr auto EnumEntries(PerfumeSprayController::CapType) {
  using C = PerfumeSprayController::CapType;
  return std::array{std::pair{C::Press, std::string_view("Press")},
                    std::pair{C::Pump, std::string_view("Pump")}};
}

}  // namespace game
