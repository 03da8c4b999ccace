/*
 * Ties content names to the classes of the panels, the bottle pick and the label pick, with the
 * confetti's two methods as the only ones bound by name.
 */
#include "interface/PanelAndPickerTypes.h"

#include "interface/CanvasController.h"
#include "interface/ConfettiUiController.h"
#include "interface/LevelCompleteCanvasController.h"
#include "minigames/bottle_pick/PerfumeBottleUIItem.h"
#include "minigames/bottle_pick/PerfumeBottleUIPicker.h"
#include "minigames/label_pick/LabelElement.h"
#include "minigames/label_pick/LabelPickCanvasController.h"
#include "minigames/label_pick/LabelPickItem.h"
#include "minigames/label_pick/LabelPickManager.h"

namespace game {

void RegisterPanelAndPickerTypes(engine::TypeRegistry& r) {
  // Panels and the level-complete screen.
  r.RegisterComponent<CanvasController>("CanvasController");
  // No method is registered for its button, because Show adds the restart listener at run time.
  r.RegisterComponent<LevelCompleteCanvasController>("LevelCompleteCanvasController");
  r.RegisterComponent<ConfettiUiController>("ConfettiUiController");
  // Play and Stop need their own names because registering the component above passes only the
  // type's name.
  r.RegisterMethod("ConfettiUiController", "Play", &ConfettiUiController::Play);
  r.RegisterMethod("ConfettiUiController", "Stop", &ConfettiUiController::Stop);

  // Bottle pick.
  r.RegisterComponent<PerfumeBottleUIPicker>("PerfumeBottleUIPicker");
  r.RegisterComponent<PerfumeBottleUIItem>("PerfumeBottleUIItem");

  // Label pick; the label surface sits on the perfume bottle's template.
  r.RegisterComponent<LabelPickManager>("LabelPickManager");
  // Four types make up the label pick; a new one that content is to name needs its own line here.
  r.RegisterComponent<LabelPickCanvasController>("LabelPickCanvasController");
  r.RegisterComponent<LabelElement>("LabelElement");
  r.RegisterComponent<LabelPickItem>("LabelPickItem");
}

}  // namespace game
