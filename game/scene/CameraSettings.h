#pragma once
// Camera follow settings built from shared value records.

#include "core/ValueVariables.h"

namespace game {

class CameraSettings : public engine::Record {
 public:
  engine::Shared<FloatVar> height;
  engine::Shared<Vector3Var> offset;
  engine::Shared<FloatVar> followSpeed;
  engine::Shared<FloatVar> shakeSpeed;
  void VisitFields(engine::FieldVisitor& v) override {
    v("height", height);
    v("offset", offset);
    v("followSpeed", followSpeed);
    v("shakeSpeed", shakeSpeed);
  }
};

}  // namespace game
