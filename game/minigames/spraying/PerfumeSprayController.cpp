#include "minigames/spraying/PerfumeSprayController.h"

#include <algorithm>

#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/animation/SkinnedMeshTweens.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/services/Audio.h"
#include "engine/tween/TweenSystem.h"
#include "haptics/HapticUtility.h"
#include "level/DataStore.h"
#include "minigames/spraying/Perfume.h"
#include "scene/BottleWaypointManager.h"
#include "scene/EmitterController.h"

namespace game {

namespace {

// A copy of `shared` that belongs to one renderer only; empty stays empty.
engine::Shared<engine::Material> OwnCopy(const engine::Shared<engine::Material>& shared) {
  if (!shared) return {};
  return engine::MakeShared<engine::Material>(*shared);
}

}  // namespace

void PerfumeSprayController::Awake() {
  if (SprayObject)
    _sprayObjectBasePosition = SprayObject->localPosition();
  else
    engine::Log::Warning(DisplayText() + ": SprayObject is not set; sprays make no stroke");

  engine::Ref<engine::ParticleSystemRenderer> renderer;
  if (ParticleSystem) renderer = ParticleSystem->GetComponent<engine::ParticleSystemRenderer>();
  if (!renderer || renderer->materials.Count() < 2) {
    engine::Log::Warning(DisplayText() +
                         ": the mist needs a ParticleSystemRenderer with a mist and a spray-line material");
  }
  if (renderer) {
    auto& materials = renderer->materials;
    if (materials.Count() > 0) {
      _sprayMaterial = OwnCopy(materials[0]);
      materials[0] = _sprayMaterial;
    }
    if (materials.Count() > 1) {
      _sprayLineMaterial = OwnCopy(materials[1]);
      materials[1] = _sprayLineMaterial;
    }
  }
}

void PerfumeSprayController::SprayEnable(MiniGameType miniGameType, Action action) {
  InitializeBottleWaypoints(miniGameType);
  _sprayAction = std::move(action);
  IsEnable = true;
}

void PerfumeSprayController::RemoveObjects() {
  for (const auto& object : RemoveObjectList)
    if (object) object->gameObject().SetActive(false);
}

void PerfumeSprayController::InitializeBottleWaypoints(MiniGameType miniGameType) {
  auto& bottle = DataStore::Instance->PerfumeData.Perfume->PerfumeBottleSo;
  auto waypoints = bottle->GetBottleWaypointsOfMiniGame(miniGameType);
  if (waypoints) {
    _bottleWaypointAndTimeTuples = *waypoints;
  } else {
    // Without poses the first spray ends the spraying, so the level still reaches its end.
    engine::Log::Warning(DisplayText() + ": the bottle record has no poses for mini-game " +
                         engine::EnumName(miniGameType));
    _bottleWaypointAndTimeTuples.Clear();
  }
}

void PerfumeSprayController::OnTap() {
  if (!IsEnable) return;

  HapticUtility::Instance->ThreeStepHaptic(1.0f);
  engine::PlaySound(engine::Sound::Spray);

  // One fluid step per spray on every emitter; an emitter that cannot shrink is reported and
  // passed over, so it does not stop the spray.
  for (auto& emitter : world().FindObjectsOfType<EmitterController>())
    world().Guard(emitter.get(), "DecreaseParticleRadius", [&] { emitter->DecreaseParticleRadius(); });

  engine::Ref<PerfumeSprayController> self(this);
  Play([self] {
    if (!self) return;
    self->MovePerfumeBottle([self] {
      if (self) self->IsEnable = true;
    });
  });
  IsEnable = false;
}

engine::Color PerfumeSprayController::MistColor(engine::Color color) {
  // NaN alpha falls to the lower bound rather than spreading into the material.
  float alpha = color.a;
  if (!(alpha >= MinMistAlpha)) alpha = MinMistAlpha;
  color.a = std::min(alpha, MaxMistAlpha);
  return color;
}

void PerfumeSprayController::PlayParticle(engine::Color color) {
  const engine::Color mist = MistColor(color);
  if (_sprayMaterial) _sprayMaterial->color = mist;
  if (_sprayLineMaterial) _sprayLineMaterial->color = mist;
  if (ParticleSystem) ParticleSystem->Play();
}

void PerfumeSprayController::Play(Action finishAction) {
  PlayParticle(Color);

  switch (PerfumeCapType) {
    case CapType::Press:
      if (SprayObject) {
        engine::Tweens::LocalMove(*SprayObject, SprayValue, AnimationDuration);
        engine::Tweens::LocalMove(*SprayObject, _sprayObjectBasePosition, AnimationDuration)
            .SetDelay(AnimationDuration);
      }
      break;
    case CapType::Pump:
      if (SprayObject) {
        if (auto mesh = SprayObject->GetComponent<engine::SkinnedMeshRenderer>()) {
          engine::SkinnedMeshTweens::BlendShapeWeight(*mesh, 0, engine::SkinnedMeshRenderer::kMaxWeight,
                                                      AnimationDuration);
          engine::SkinnedMeshTweens::BlendShapeWeight(*mesh, 0, 0.0f, AnimationDuration)
              .SetDelay(AnimationDuration);
        }
      }
      break;
    default:
      throw engine::ArgumentOutOfRangeError("PerfumeCapType");
  }

  engine::Tweens::DelayedCall(AnimationDuration * 2, [finishAction = std::move(finishAction)] {
    if (finishAction) finishAction();
  });
}

void PerfumeSprayController::MovePerfumeBottle(Action callback) {
  if (_positionIndex >= _bottleWaypointAndTimeTuples.Count()) {
    // Taken out first: the action runs once for each arming, whatever it does.
    Action action = std::move(_sprayAction);
    _sprayAction = nullptr;
    IsEnable = false;
    if (action) action();
    return;
  }

  const BottleWaypointAndTimeTuple entry = _bottleWaypointAndTimeTuples[_positionIndex];
  ++_positionIndex;
  // A pose missing from the content is reported; the bottle stays put and tapping re-arms all the
  // same, so the spraying can still be finished.
  world().Guard(this, "MovePerfumeBottle", [&] {
    BottleWaypointManager::Instance->MoveWithTween(engine::Ref<engine::Transform>(transform()),
                                                   entry.BottleWaypoint, entry.AnimationTime);
  });
  engine::Tweens::DelayedCall(entry.AnimationTime, [callback = std::move(callback)] {
    if (callback) callback();
  });
}

}  // namespace game
