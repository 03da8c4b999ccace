#include "minigames/bottle_pick/PerfumeBottleUIPicker.h"

#include <algorithm>

#include "engine/content/ContentLibrary.h"
#include "engine/core/World.h"
#include "engine/services/Audio.h"
#include "haptics/TapticQuor.h"
#include "level/DataStore.h"
#include "minigames/bottle_pick/PerfumeBottleUIItem.h"
#include "minigames/spraying/Perfume.h"
#include "scene/CameraManager.h"
#include "scene/FogController.h"

namespace game {

namespace {
const engine::Object* Identity(const engine::Component& c) { return &c; }
}  // namespace

void PerfumeBottleUIPicker::Awake() {
  // The complete button stays invisible until a bottle stands in the scene.
  _completeButtonGroup = CompleteButton->GetComponent<engine::CanvasGroup>();
  _completeButtonGroup->alpha = 0;
}

void PerfumeBottleUIPicker::OnDestroy() {
  // The bottle stands at the scene root, outside the level's copy; confirmed or not, it goes
  // with the level whose pick created it (the level's end has hidden a confirmed one).
  if (_liveBottle) world().Destroy(&_liveBottle->gameObject());
}

void PerfumeBottleUIPicker::Play(Action finishAction) {
  _done = false;
  BottlePickCanvasController->Show(nullptr);
  engine::Tweens::DelayedCall(FogDelay, [] { FogController::Instance->SetAlpha(1); });
  CameraManager::Instance->GoToWaypoint(BaseWaypoint);
  _finishAction = std::move(finishAction);

  _targetBottleList.Clear();
  for (const auto& [value, name] : EnumEntries(game::BottleType{})) _targetBottleList.Add(value);
  std::sort(_targetBottleList.begin(), _targetBottleList.end());

  DestroyOldElements();
  engine::Ref<PerfumeBottleUIPicker> self(this);
  for (game::BottleType kind : _targetBottleList) {
    engine::Ref<engine::GameObject> element = engine::Instantiate(ElementPrefab, ElementParent.get());
    engine::Ref<PerfumeBottleUIItem> item = element->GetComponent<PerfumeBottleUIItem>();
    item->PerfumeBottleSo = PerfumeBottleListSo->GetPerfumeBottleSo(kind);
    item->Initialize([self](game::BottleType picked) {
      if (self) self->BottlePick(picked);
    });
    _elements.Add(element);
  }
}

void PerfumeBottleUIPicker::DestroyOldElements() {
  for (auto& element : _elements) engine::Destroy(element);
  _elements.Clear();
}

void PerfumeBottleUIPicker::BottlePick(game::BottleType bottleType) {
  if (_done) return;
  // During a swap the standing kind is still the one shrinking.
  if (_liveBottle && _liveBottleType == bottleType) return;
  TapticQuor::Light();
  engine::PlaySound(engine::Sound::BottlePick);

  // A swap still in progress is finished first: the old bottle goes, the kind chosen before
  // is created and its grow completed at once.
  if (_liveBottle) engine::Tweens::Complete(Identity(*_liveBottle));
  if (_liveBottle) engine::Tweens::Kill(Identity(*_liveBottle), /*complete=*/true);

  if (!_liveBottle) {
    CreateNewBottle(bottleType);
    return;
  }

  engine::Ref<engine::Transform> old = _liveBottle;
  engine::Ref<PerfumeBottleUIPicker> self(this);
  _swap = engine::Tweens::Scale(*old, 0.0f, ScaleAnimation).OnComplete([self, old, bottleType] {
    if (old) engine::Destroy(engine::Ref<engine::GameObject>(&old->gameObject()));
    if (self) self->CreateNewBottle(bottleType);
  });
}

void PerfumeBottleUIPicker::CreateNewBottle(game::BottleType bottleType) {
  _liveBottleType = bottleType;
  engine::Shared<game::PerfumeBottleSo> record = PerfumeBottleListSo->GetPerfumeBottleSo(bottleType);
  engine::Ref<engine::GameObject> bottle =
      engine::Instantiate(record->Bottle, record->Position, record->Rotation);
  _liveBottle = engine::Ref<engine::Transform>(&bottle->transform());
  _livePerfume = bottle->GetComponent<game::Perfume>();

  _liveBottle->SetLocalScale(engine::Vec3{0, 0, 0});
  engine::Tweens::Scale(*_liveBottle, record->Scale, GrowAnimation);
  engine::UiTweens::Fade(*_completeButtonGroup, 1, GrowAnimation);

  CompleteButton->onClick.RemoveAllListeners();
  engine::Ref<PerfumeBottleUIPicker> self(this);
  CompleteButton->onClick.AddListener([self] {
    if (self) self->BottlePickComplete();
  });
}

void PerfumeBottleUIPicker::BottlePickComplete() {
  // The bottle recorded as live during a swap is the one about to be destroyed.
  if (_done || swapPending()) return;
  BottlePickCanvasController->Hide();
  // The bottle confirmed in an earlier level (hidden since its level ended) is no longer reached
  // by anything once the new one replaces it: it goes, so that bottles do not pile up level after level.
  engine::Ref<game::Perfume>& handedOn = DataStore::Instance->PerfumeData.Perfume;
  if (handedOn && handedOn != _livePerfume) engine::Destroy(engine::Ref<engine::GameObject>(&handedOn->gameObject()));
  handedOn = _livePerfume;
  _done = true;
  if (_finishAction) _finishAction();
}

}  // namespace game
