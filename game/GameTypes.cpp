#include "GameTypes.h"

#include "audio/AudioTypes.h"
#include "characters/CharacterTypes.h"
#include "core/EventVar.h"
#include "core/ValueVariables.h"
#include "engine/fluid/FluidTypes.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Ui.h"
#include "haptics/HapticTypes.h"
#include "interface/InterfaceHelperTypes.h"
#include "interface/PanelAndPickerTypes.h"
#include "level/DataStore.h"
#include "level/GameStatesManager.h"
#include "level/LevelManager.h"
#include "level/records/BottleWaypointSo.h"
#include "level/records/FlavorBottleSo.h"
#include "level/records/LabelSo.h"
#include "level/records/LevelSo.h"
#include "level/records/PerfumeBottleSo.h"
#include "minigames/flavour_pick/FlavorPickTypes.h"
#include "minigames/spraying/SprayingTypes.h"
#include "publishing/App.h"
#include "publishing/QuorProjectConfig.h"
#include "scene/CameraSettings.h"
#include "scene/SceneServiceTypes.h"

namespace game {

void RegisterGameTypes(engine::TypeRegistry& r) {
  // Engine components and records.
  engine::RegisterUiTypes(r);
  r.RegisterComponent<engine::MeshFilter>("MeshFilter");
  r.RegisterComponent<engine::MeshRenderer>("MeshRenderer");
  r.RegisterComponent<engine::LineRenderer>("LineRenderer");
  r.RegisterComponent<engine::SpriteRenderer>("SpriteRenderer");
  r.RegisterComponent<engine::FigureLook>("FigureLook");
  engine::RegisterFluidTypes(r);
  r.RegisterRecord<engine::Material>("Material");
  r.RegisterRecord<engine::Sprite>("Sprite");
  r.RegisterRecord<engine::Mesh>("Mesh");

  // Shared values and project settings.
  r.RegisterRecord<BoolVar>("BoolVar");
  r.RegisterRecord<IntVar>("IntVar");
  r.RegisterRecord<FloatVar>("FloatVar");
  r.RegisterRecord<Vector3Var>("Vector3Var");
  r.RegisterRecord<ColorVar>("ColorVar");
  r.RegisterRecord<GameObjectVar>("GameObjectVar");
  r.RegisterRecord<MaterialVar>("MaterialVar");
  r.RegisterRecord<MeshVar>("MeshVar");
  r.RegisterRecord<SpriteVar>("SpriteVar");
  r.RegisterRecord<EventVar>("EventVar");
  r.RegisterRecord<CameraSettings>("CameraSettings");
  r.RegisterRecord<QuorProjectConfig>("QuorProjectConfig");

  // Content records.
  r.RegisterRecord<PerfumeBottleSo>("PerfumeBottleSo");
  r.RegisterRecord<PerfumeBottleListSo>("PerfumeBottleListSo");
  r.RegisterRecord<FlavorBottleSo>("FlavorBottleSo");
  r.RegisterRecord<FlavorBottleListSo>("FlavorBottleListSo");
  r.RegisterRecord<LabelSo>("LabelSo");
  r.RegisterRecord<LabelListSo>("LabelListSo");
  r.RegisterRecord<BottleWaypointSo>("BottleWaypointSo");
  r.RegisterRecord<BottleWaypointContainer>("BottleWaypointContainer");
  r.RegisterRecord<LevelSo>("LevelSo");
  r.RegisterRecord<LevelListSo>("LevelListSo");

  // Behaviours.
  r.RegisterComponent<LevelManager>("LevelManager");
  r.RegisterComponent<GameStatesManager>("GameStatesManager");
  r.RegisterComponent<DataStore>("DataStore");
  r.RegisterComponent<App>("App");
  RegisterHapticTypes(r);
  RegisterAudioTypes(r);

  // Fading panels, the level-complete screen and confetti, the bottle pick and the label pick.
  RegisterPanelAndPickerTypes(r);

  // Typewriter and hovering text, banner, button bounce, container resizing, tutorial hand.
  RegisterInterfaceHelperTypes(r);

  // The flavour pick, its bottles, and the customer request panel with its icons.
  RegisterFlavorPickTypes(r);

  // Camera and bottle waypoints, fog, light, emitters, environment; camera and physics.
  RegisterSceneServiceTypes(r);

  // Body animation, faces, ring boxes and the character facade; animators and particles.
  RegisterCharacterTypes(r);

  // The perfume bottle and its spray, the spray reactions and their effects.
  RegisterSprayingTypes(r);
}

}  // namespace game
