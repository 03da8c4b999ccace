/*
 * Registers the components of the fading panels, the confetti and the bottle and label picks, so
 * that content can name them. For the confetti it also registers two methods, by component name
 * and method name. The bottle and label records are not here: RegisterGameTypes adds those itself,
 * before it calls this.
 */
#include "_game/Scripts/UI/PanelAndPickerTypes.h"

#include "CommonPackageFiles/Scripts/UI/ConfettiUiController.h"
#include "_game/Scripts/LabelPick/LabelElement.h"
#include "_game/Scripts/LabelPick/LabelPickCanvasController.h"
#include "_game/Scripts/LabelPick/LabelPickItem.h"
#include "_game/Scripts/LabelPick/LabelPickManager.h"
#include "_game/Scripts/UI/CanvasController.h"
#include "_game/Scripts/UI/LevelCompleteCanvasController.h"
#include "_game/Scripts/UI/PerfumeBottlePick/PerfumeBottleUIItem.h"
#include "_game/Scripts/UI/PerfumeBottlePick/PerfumeBottleUIPicker.h"

namespace game {

void RegisterPanelAndPickerTypes(engine::TypeRegistry& r) {
  // Panels and the level-complete screen.
  r.RegisterComponent<CanvasController>("CanvasController");
  r.RegisterComponent<LevelCompleteCanvasController>("LevelCompleteCanvasController");
  r.RegisterComponent<ConfettiUiController>("ConfettiUiController");
  // The first string repeats the component's registered name and the second names the method, so a
  // change to either must be matched in content that uses it.
  r.RegisterMethod("ConfettiUiController", "Play", &ConfettiUiController::Play);
  r.RegisterMethod("ConfettiUiController", "Stop", &ConfettiUiController::Stop);

  // Bottle pick.
  r.RegisterComponent<PerfumeBottleUIPicker>("PerfumeBottleUIPicker");
  r.RegisterComponent<PerfumeBottleUIItem>("PerfumeBottleUIItem");

  // Label pick; the label surface sits on the perfume bottle's template.
  r.RegisterComponent<LabelPickManager>("LabelPickManager");
  r.RegisterComponent<LabelPickCanvasController>("LabelPickCanvasController");
  r.RegisterComponent<LabelElement>("LabelElement");
  r.RegisterComponent<LabelPickItem>("LabelPickItem");
}

}  // namespace game
