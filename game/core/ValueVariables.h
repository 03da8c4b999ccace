#pragma once
// Value records: each holds one designer-set value that scene objects share by pointing at the
// same record.

#include "engine/content/Field.h"
#include "engine/content/Record.h"
#include "engine/content/Template.h"
#include "engine/render/RenderData.h"

namespace game {

class BoolVar : public engine::Record {
 public:
  bool Value = false;
  void VisitFields(engine::FieldVisitor& v) override { v("Value", Value); }
};

class IntVar : public engine::Record {
 public:
  int Value = 0;
  void VisitFields(engine::FieldVisitor& v) override { v("Value", Value); }
};

class FloatVar : public engine::Record {
 public:
  float Value = 0;
  void VisitFields(engine::FieldVisitor& v) override { v("Value", Value); }
};

class Vector3Var : public engine::Record {
 public:
  engine::Vec3 Value{};
  void VisitFields(engine::FieldVisitor& v) override { v("Value", Value); }
};

class ColorVar : public engine::Record {
 public:
  engine::Color Value{0, 0, 0, 0};
  void VisitFields(engine::FieldVisitor& v) override { v("Value", Value); }
};

// A scene template (records live outside scenes, so a scene object cannot be named here).
class GameObjectVar : public engine::Record {
 public:
  engine::Shared<engine::Template> Value;
  void VisitFields(engine::FieldVisitor& v) override { v("Value", Value); }
};

class MaterialVar : public engine::Record {
 public:
  engine::Shared<engine::Material> Value;
  void Init(engine::LineRenderer& renderer) const { renderer.material = Value; }
  void Init(engine::MeshRenderer& renderer) const { renderer.material = Value; }
  void VisitFields(engine::FieldVisitor& v) override { v("Value", Value); }
};

class MeshVar : public engine::Record {
 public:
  engine::Shared<engine::Mesh> Value;
  engine::Shared<MaterialVar> Mat;
  // The filter gets the mesh, the renderer the material of `Mat` (a missing `Mat` is a
  // null reference; a `Mat` without a value leaves the renderer without material).
  void Init(engine::MeshFilter& filter, engine::MeshRenderer& renderer) const {
    filter.mesh = Value;
    renderer.material = Mat->Value;
  }
  void VisitFields(engine::FieldVisitor& v) override {
    v("Value", Value);
    v("Mat", Mat);
  }
};

class SpriteVar : public engine::Record {
 public:
  engine::Shared<engine::Sprite> Value;
  void Init(engine::SpriteRenderer& renderer) const { renderer.sprite = Value; }
  void VisitFields(engine::FieldVisitor& v) override { v("Value", Value); }
};

}  // namespace game
