#pragma once
// The level-complete screen: shown at the end of each level with a success or a fail look, and
// one button that loads the level the stored index names (the next one after a success, the
// same one after a failure). It never hides itself: the level load hides it.

#include "engine/content/Field.h"
#include "engine/render/RenderData.h"
#include "interface/CanvasController.h"

namespace game {

class LevelCompleteCanvasController : public CanvasController {
 public:
  inline static engine::Ref<LevelCompleteCanvasController> Instance;
  static constexpr const char* SuccessText = "LEVEL SUCCESS!";
  static constexpr const char* FailText = "LEVEL FAIL!";

  engine::Ref<engine::Button> Button;
  engine::Ref<engine::RichTextLabel> InfoText;
  engine::Ref<engine::Image> BackGroundImage;
  engine::Shared<engine::Sprite> SuccessButton;
  engine::Shared<engine::Sprite> FailButton;
  engine::Shared<engine::Sprite> FailBackground;
  engine::Shared<engine::Sprite> SuccessBackground;

  // Dresses the screen for a success or a failure, leaves the button with this screen's one
  // run-time listener (RestartLevel on the level manager) and fades in.
  void Show(bool isSuccess);

  void VisitFields(engine::FieldVisitor& v) override {
    v("Button", Button);
    v("InfoText", InfoText);
    v("BackGroundImage", BackGroundImage);
    v("SuccessButton", SuccessButton);
    v("FailButton", FailButton);
    v("FailBackground", FailBackground);
    v("SuccessBackground", SuccessBackground);
  }

 protected:
  void Awake() override;

 private:
  // The image on Button's object, found on creation.
  engine::Ref<engine::Image> _buttonImage;
};

}  // namespace game
