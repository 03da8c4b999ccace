#pragma once
// A skinned mesh with blend shapes: the mesh record says how many shapes it has, the renderer
// holds one weight per shape, 0 to 100, all 0 at first. The renderer backend reads the weights;
// game code reads and writes them directly or tweens them (SkinnedMeshTweens).
//
// Bad input does not stop the game: an index outside the mesh's shapes reads 0 and writes
// nothing, a weight that is not a number is ignored, and each is reported once per renderer and
// index as a warning naming the object and the mesh. Weights outside 0..100 are clamped.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Field.h"
#include "engine/core/Component.h"
#include "engine/core/Shared.h"
#include "engine/render/RenderData.h"

namespace engine {

class SkinnedMeshRenderer : public Component {
 public:
  static constexpr float kMaxWeight = 100.0f;

  // --- designer fields ---
  Shared<Mesh> mesh;
  Shared<Material> material;

  void VisitFields(FieldVisitor& v) override {
    v("mesh", mesh);
    v("material", material);
  }

  const Shared<Mesh>& sharedMesh() const { return mesh; }
  // The mesh's blend shapes (0 without a mesh).
  int blendShapeCount() const;
  float GetBlendShapeWeight(int index) const;
  void SetBlendShapeWeight(int index, float weight);
  // The index of the shape of that name, or -1.
  int GetBlendShapeIndex(std::string_view shapeName) const;
  // One weight per blend shape, for the renderer.
  const std::vector<float>& blendShapeWeights() const;

 protected:
  void Awake() override;

 private:
  // Keeps one weight per shape of the current mesh.
  void Fit() const;
  bool CheckIndex(int index, const char* operation) const;

  mutable std::vector<float> weights_;
  mutable std::set<int> reported_;    // bad indexes already reported
  std::set<int> reportedNotANumber_;  // indexes already given a weight that is not a number
};

}  // namespace engine
