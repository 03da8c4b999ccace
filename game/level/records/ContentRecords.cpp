/*
 * Checks the content records of levels, labels and flavours, and answers lookups on the bottle
 * records. The checks report through the field context, under the path of the field at fault. The
 * level check goes furthest: it opens the scene template and confirms that the sequencer would
 * find something to play. The lookups are linear searches in which the first match wins.
 */
#include <string>

#include "engine/content/ContentLibrary.h"
#include "level/GameStatesManager.h"
#include "level/records/FlavorBottleSo.h"
#include "level/records/LabelSo.h"
#include "level/records/LevelSo.h"
#include "level/records/PerfumeBottleSo.h"

namespace game {

namespace {

// Refuses a list field with fewer than `minimum` entries or with an empty (null) entry.
template <class T>
void CheckRecordList(engine::FieldContext& ctx, const char* field, const engine::List<engine::Shared<T>>& list,
                     int minimum, const std::string& need) {
  engine::PathScope scope(ctx, field);
  if (list.Count() < minimum) ctx.Fail(need + " (the list has " + std::to_string(list.Count()) + ")");
  for (int i = 0; i < list.Count(); ++i)
    if (!list[i]) {
      engine::PathScope item(ctx, std::to_string(i));
      ctx.Fail("expected a record, not null");
    }
}

// Pre-order over the objects that will be active once the copy is in the scene (a staged copy
// is not active yet, so activeInHierarchy cannot tell).
template <class F>
void WalkActive(engine::GameObject& go, F&& visit) {
  // An inactive object ends the walk of its whole branch, since its children cannot be active in
  // the scene whatever their own flag says.
  if (!go.activeSelf()) return;
  visit(go);
  for (engine::Transform* child : go.transform().children()) WalkActive(child->gameObject(), visit);
}

}  // namespace

void LevelListSo::CheckContent(engine::FieldContext& ctx) const {
  CheckRecordList(ctx, "LevelSos", LevelSos, 1, "the level list needs at least one level");
}

void LabelListSo::CheckContent(engine::FieldContext& ctx) const {
  CheckRecordList(ctx, "LabelSos", LabelSos, 1, "the label pick needs at least one label");
}

void FlavorBottleListSo::CheckContent(engine::FieldContext& ctx) const {
  CheckRecordList(ctx, "FlavorBottleSos", FlavorBottleSos, 4,
                  "the flavour pick needs at least four flavours, one of them allergic");
  // The count alone does not settle this: four flavours with IsAllergic false pass it and are
  // refused here. The getter reads each entry without a null test, so the list check has to come
  // first.
  if (GetAllergicFlavorBottleSos().Empty()) {
    engine::PathScope scope(ctx, "FlavorBottleSos");
    ctx.Fail("the flavour pick needs at least one allergic flavour (IsAllergic)");
  }
}

void LevelSo::CheckContent(engine::FieldContext& ctx) const {
  if (MiniGameTypes.Empty()) {
    engine::PathScope scope(ctx, "MiniGameTypes");
    ctx.Fail("a level needs at least one mini-game");
  }
  if (!Prefab) {
    engine::PathScope scope(ctx, "Prefab");
    ctx.Fail("a level needs a scene template");
  }
  // Without a library the template cannot be opened, so only the field tests above apply.
  if (!ctx.library()) return;
  // What the level manager and the sequencer will find in a copy of the template.
  bool sequencer = false;
  bool playable = false;
  ctx.library()->Inspect(*Prefab, [&](engine::GameObject& root) {
    engine::GameObject* holder = nullptr;
    WalkActive(root, [&](engine::GameObject& go) {
      if (!holder && go.GetComponent<GameStatesManager>()) holder = &go;
    });
    // Both flags stay false here, so the lack of a sequencer is reported ahead of the lack of a
    // playable mini-game.
    if (!holder) return;
    sequencer = true;
    // The walk includes the holder itself. One match is enough: with Arm and Chest listed and only
    // Chest present the level passes, because the sequencer skips kinds it cannot find.
    WalkActive(*holder, [&](engine::GameObject& go) {
      for (auto& game : go.GetComponents<MiniGame>())
        for (MiniGameType type : MiniGameTypes) playable = playable || game->Type == type;
    });
  });
  if (!sequencer) {
    engine::PathScope scope(ctx, "Prefab");
    ctx.Fail("the level template '" + Prefab->path + "' has no GameStatesManager on an active object");
  }
  if (!playable) {
    engine::PathScope scope(ctx, "MiniGameTypes");
    ctx.Fail("none of these mini-games is on an active object below the GameStatesManager of '" + Prefab->path +
             "', so the level would never start playing");
  }
}

// Returns a pointer into this record's own list, not a copy, so it must not outlive the record.
// Null means no entry for the kind.
engine::Ptr<const engine::List<BottleWaypointAndTimeTuple>> PerfumeBottleSo::GetBottleWaypointsOfMiniGame(
    MiniGameType miniGameType) const {
  for (auto& entry : MiniGameAndBottleWaypointsList)
    if (entry.MiniGameType == miniGameType) return &entry.BottleWaypointSos;
  return nullptr;
}

// Null entries are passed over, and an empty result means that no record has this type, so callers
// must test it.
engine::Shared<PerfumeBottleSo> PerfumeBottleListSo::GetPerfumeBottleSo(game::BottleType bottleType) const {
  for (auto& so : PerfumeBottleSos)
    if (so && so->BottleType == bottleType) return so;
  return {};
}

engine::Shared<FlavorBottleSo> FlavorBottleListSo::GetFlavorSo(game::FlavorType flavorType) const {
  for (auto& so : FlavorBottleSos)
    if (so && so->FlavorType == flavorType) return so;
  return {};
}

// Keeps the list's order and shares the records. Unlike GetFlavorSo it needs a list free of null
// entries, which CheckContent demands.
engine::List<engine::Shared<FlavorBottleSo>> FlavorBottleListSo::GetNormalFlavorBottleSos() const {
  engine::List<engine::Shared<FlavorBottleSo>> out;
  for (auto& so : FlavorBottleSos)
    if (!so->IsAllergic) out.Add(so);
  return out;
}

// The complement of GetNormalFlavorBottleSos: each entry lands in exactly one of the two results.
engine::List<engine::Shared<FlavorBottleSo>> FlavorBottleListSo::GetAllergicFlavorBottleSos() const {
  engine::List<engine::Shared<FlavorBottleSo>> out;
  for (auto& so : FlavorBottleSos)
    if (so->IsAllergic) out.Add(so);
  return out;
}

}  // namespace game
