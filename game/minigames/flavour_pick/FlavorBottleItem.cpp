#include "minigames/flavour_pick/FlavorBottleItem.h"

#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/services/Audio.h"
#include "engine/tween/TweenSystem.h"
#include "haptics/HapticUtility.h"
#include "level/LevelManager.h"
#include "minigames/flavour_pick/FlavorBottleManager.h"
#include "scene/BottleWaypointManager.h"
#include "scene/CameraManager.h"
#include "scene/EmitterController.h"

namespace game {

namespace {

// The live level's flavour pick, which the bottles report to and hand their liquid to.
FlavorBottleManager& LiveFlavorPick() {
  return *LevelManager::Instance->GetGamesStatesManager()->FlavorBottleManager;
}

// Turns `t` about the world point `point` around the world axis `axis` by `degrees`: its position
// swings round the point and its rotation turns with it.
void RotateAroundPoint(engine::Transform& t, engine::Vec3 point, engine::Vec3 axis, float degrees) {
  engine::Quat turn = engine::Quat::AngleAxis(degrees, axis);
  t.SetPosition(point + turn * (t.position() - point));
  t.SetRotation(turn * t.rotation());
}

}  // namespace

void FlavorBottleItem::CollectComponents() {
  if (!_rigidbody) _rigidbody = GetComponent<engine::Rigidbody>();
  if (!_emitterController) _emitterController = GetComponentInChildren<EmitterController>(false);
}

void FlavorBottleItem::Initialize(engine::Shared<game::FlavorBottleSo> flavorBottleSo) {
  CollectComponents();
  FlavorBottleSo = std::move(flavorBottleSo);
  Label->material = FlavorBottleSo->Label;
  Stopper->material = FlavorBottleSo->IsAllergic ? AllergicStopper : NormalStopper;
  _emitterController->SetColor(FlavorBottleSo->Color);
}

void FlavorBottleItem::OnTap() {
  if (!IsEnable || _isCompleted) return;
  LiveFlavorPick().FlavorItemPicked(engine::Ref<FlavorBottleItem>(this));
}

void FlavorBottleItem::PullObject(float pullValue) {
  _rigidbody->SetVelocity({0, -pullValue, 0});
  engine::Ref<FlavorBottleItem> self(this);
  engine::Tweens::DelayedCall(1.0f, [self] {
    if (self) self->ResetVelocity();
  });
}

void FlavorBottleItem::PushObject(float pullValue) {
  _rigidbody->SetVelocity({0, pullValue, 0});
  engine::Ref<FlavorBottleItem> self(this);
  engine::Tweens::DelayedCall(1.0f, [self] {
    if (!self) return;
    self->ResetVelocity();
    self->IsEnable = true;
  });
}

void FlavorBottleItem::ResetVelocity() {
  _rigidbody->SetVelocity({});
  _rigidbody->SetAngularVelocity({});
}

void FlavorBottleItem::ResetRotation() {
  // The straightening runs beside the tilt. The tilt turns the bottle about a world axis, a turn
  // on the left of its rotation; the straightening brings the rotation the bottle had when it
  // began to upright by turns on the right. So the two add up: a tween that set the rotation
  // outright would undo the tilt's first steps.
  engine::Transform& t = transform();
  const engine::Quat from = t.localRotation();
  auto applied = std::make_shared<engine::Quat>(from);  // the part the straightening set last
  engine::Ref<engine::Transform> target(&t);
  engine::Tweens::To([] { return 0.0f; },
                     [target, from, applied](float progress) {
                       if (!target) return;
                       const engine::Quat next =
                           engine::Quat::SlerpUnclamped(from, engine::Quat::Identity(), progress);
                       target->SetLocalRotation(target->localRotation() * applied->Inverse() * next);
                       *applied = next;
                     },
                     1.0f, 0.1f)
      .SetTarget(static_cast<const engine::Object*>(&t));
}

void FlavorBottleItem::SetStopper() {
  engine::Transform& stopper = Stopper->transform();
  engine::Ref<engine::GameObject> stopperObject(&stopper.gameObject());
  engine::Tweens::LocalMove(stopper, stopper.localPosition() + engine::Vec3{0, 1, 0}, 0.25f)
      .OnComplete([stopperObject] {
        if (stopperObject) stopperObject->SetActive(false);
      });
}

engine::Routine FlavorBottleItem::RotateAround(bool isReverse, float time) {
  engine::Transform& pivot = IsLeft ? *LeftObject : *RightObject;
  float angle = IsLeft ? Degree : -Degree;
  if (isReverse) angle = -angle;
  StartRoutine(SimulateRotateAround(pivot.position(), angle / time, time));
  co_await engine::NextFrame{};
}

engine::Routine FlavorBottleItem::SimulateRotateAround(engine::Vec3 position, float degree,
                                                       float animationTime) {
  while (animationTime > 0) {
    RotateAroundPoint(transform(), position, engine::Vec3::Forward(), degree * engine::Time::deltaTime());
    co_await engine::NextFrame{};
    animationTime -= engine::Time::deltaTime();
  }
}

engine::Routine FlavorBottleItem::StartSimulation(Waypoint baseWaypoint, Waypoint endWaypoint,
                                                  FlavorAction mileStoneAction, Action finishAction) {
  // The routine runs on the manager: it must not touch a bottle that died meanwhile.
  engine::Ref<FlavorBottleItem> self(this);

  _basePosition = transform().position();
  _baseRotation = transform().rotation();
  // From now on the liquid belongs to the flavour pick: it stays where it was poured.
  _emitterController->SetParent(engine::Ref<engine::Transform>(&LiveFlavorPick().transform()));
  BottleWaypointManager::Instance->MoveWithPhysic(_rigidbody, BottleWaypoint.BottleWaypoint,
                                                  BottleWaypoint.AnimationTime);

  co_await engine::WaitSeconds{static_cast<double>(BottleWaypoint.AnimationTime) + 0.5};
  if (!self) co_return;
  CameraManager::Instance->GoToWaypoint(endWaypoint);
  ResetRotation();
  SetStopper();
  StartRoutine(RotateAround(false, Time));
  HapticUtility::Instance->OneStepHaptic(HapticUtility::HapticType::Light, 4.5f, 2.0f);
  // The liquid is heard while it runs: as the pulses of the pour, from 2 s on for 4.5 s.
  engine::Tweens::DelayedCall(2.0f, [] { engine::PlaySound(engine::Sound::Pour, 4.5f); });

  co_await engine::WaitSeconds{static_cast<double>(Time) + PourTime};
  if (!self) co_return;
  if (mileStoneAction) mileStoneAction(FlavorBottleSo->FlavorType);
  StartRoutine(RotateAround(true, ResetTime));
  CameraManager::Instance->GoToWaypoint(baseWaypoint);

  co_await engine::WaitSeconds{ResetTime};
  if (!self) co_return;
  engine::Tweens::Move(transform(), _basePosition, 0.4f);
  engine::Tweens::Rotate(transform(), _baseRotation, 0.4f);

  co_await engine::WaitSeconds{0.4};
  if (!self) co_return;
  _isCompleted = true;
  if (finishAction) finishAction();
}

}  // namespace game
