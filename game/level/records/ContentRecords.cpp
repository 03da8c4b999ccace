#include "level/records/FlavorBottleSo.h"
#include "level/records/PerfumeBottleSo.h"

namespace game {

engine::Ptr<const engine::List<BottleWaypointAndTimeTuple>> PerfumeBottleSo::GetBottleWaypointsOfMiniGame(
    MiniGameType miniGameType) const {
  for (auto& entry : MiniGameAndBottleWaypointsList)
    if (entry.MiniGameType == miniGameType) return &entry.BottleWaypointSos;
  return nullptr;
}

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

engine::List<engine::Shared<FlavorBottleSo>> FlavorBottleListSo::GetNormalFlavorBottleSos() const {
  engine::List<engine::Shared<FlavorBottleSo>> out;
  for (auto& so : FlavorBottleSos)
    if (!so->IsAllergic) out.Add(so);
  return out;
}

engine::List<engine::Shared<FlavorBottleSo>> FlavorBottleListSo::GetAllergicFlavorBottleSos() const {
  engine::List<engine::Shared<FlavorBottleSo>> out;
  for (auto& so : FlavorBottleSos)
    if (so->IsAllergic) out.Add(so);
  return out;
}

}  // namespace game
