/*
 * Ties the names that content uses for the interface helpers to their C++ classes, and a few
 * method names to member functions.
 */
#include "interface/InterfaceHelperTypes.h"

#include "interface/BannerController.h"
#include "interface/ButtonAnimator.h"
#include "interface/CanvasContainerResizer.h"
#include "interface/CanvasContainerResizerManager.h"
#include "interface/GuideController.h"
#include "interface/HoveringTextCanvasController.h"
#include "interface/InfinityCanvasController.h"
#include "interface/PickedMark.h"
#include "interface/TypeText.h"

namespace game {

void RegisterInterfaceHelperTypes(engine::TypeRegistry& r) {
  // Screen texts.
  r.RegisterComponent<TypeText>("TypeText");
  // The strings are the content's side of the link: renaming the C++ method alone changes only the
  // pointer, while a changed string no longer matches content that uses the old one.
  r.RegisterMethod("TypeText", "OnStop", &TypeText::OnStop);
  r.RegisterComponent<HoveringTextCanvasController>("HoveringTextCanvasController");

  // The banner and the containers that make room for it.
  r.RegisterComponent<BannerController>("BannerController");
  r.RegisterMethod("BannerController", "Show", &BannerController::Show);
  r.RegisterMethod("BannerController", "Hide", &BannerController::Hide);
  r.RegisterComponent<CanvasContainerResizer>("CanvasContainerResizer");
  r.RegisterComponent<CanvasContainerResizerManager>("CanvasContainerResizerManager");

  // The button bounce and the tutorial hand.
  r.RegisterComponent<ButtonAnimator>("ButtonAnimator");
  r.RegisterComponent<InfinityCanvasController>("InfinityCanvasController");
  // Content can call this as well as code, so the overlay may be activated from more than one
  // place.
  r.RegisterMethod("InfinityCanvasController", "Activate", &InfinityCanvasController::Activate);
  r.RegisterMethod("InfinityCanvasController", "Deactivate", &InfinityCanvasController::Deactivate);
  // This type and PickedMark have no methods registered here, since both do their work in Update.
  r.RegisterComponent<GuideController>("GuideController");
  r.RegisterComponent<PickedMark>("PickedMark");
}

}  // namespace game
