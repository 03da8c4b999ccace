#pragma once
// One label button of the label-pick panel: shows a label record's picture and reports the
// record when pressed.

#include <functional>

#include "engine/ui/Ui.h"
#include "level/records/LabelSo.h"

namespace game {

class LabelElement : public engine::Behaviour {
 public:
  using SelectAction = std::function<void(engine::Shared<LabelSo>)>;

  // Stands for `labelSo`: shows its picture and adds a press handler that calls `buttonAction`
  // (when set) with it.
  void Initialize(engine::Shared<LabelSo> labelSo, SelectAction buttonAction);

  const engine::Shared<LabelSo>& labelSo() const { return _labelSo; }

 protected:
  // Takes the image and the button on its own object and clears the button's run-time handlers.
  void Awake() override;

 private:
  engine::Ref<engine::Image> _image;
  engine::Ref<engine::Button> _button;
  engine::Shared<LabelSo> _labelSo;
};

}  // namespace game
