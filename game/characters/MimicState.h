#pragma once
// One blend-shape target inside a facial expression: which shape of the face mesh, and the
// weight (0..100) it is brought to.

#include <string>

#include "engine/content/Field.h"

namespace game {

struct MimicState {
  std::string MimicName;  // label of the shape; only the look-up by name uses it
  int Index = 0;          // blend-shape index on the face mesh
  float Value = 0;        // target weight

  void VisitFields(engine::FieldVisitor& v) {
    v("MimicName", MimicName);
    v("Index", Index);
    v("Value", Value);
  }
};

}  // namespace game
