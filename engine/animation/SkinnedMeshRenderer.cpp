/*
 * Keeps one weight per blend shape in step with whichever mesh is assigned. The mesh is a public
 * field that can change at any time, so the weight accessors call Fit before touching the vector
 * instead of trusting its size. Reads and writes by index go through CheckIndex, which fits first
 * and then tests the range.
 */
#include "engine/animation/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
std::string MeshName(const Shared<Mesh>& m) {
  if (!m) return "(none)";
  return "'" + (m->path.empty() ? m->name : m->path) + "'";
}
}  // namespace

void SkinnedMeshRenderer::Awake() {
  if (mesh && mesh->blendShapeCount < 0)
    Log::Warning("SkinnedMeshRenderer on '" + name() + "': mesh " + MeshName(mesh) +
                 " has a negative blendShapeCount (" + std::to_string(mesh->blendShapeCount) + "); using 0");
  Fit();
}

int SkinnedMeshRenderer::blendShapeCount() const { return mesh ? std::max(0, mesh->blendShapeCount) : 0; }

void SkinnedMeshRenderer::Fit() const {
  auto n = static_cast<std::size_t>(blendShapeCount());
  // Weights of surviving indexes are kept when the mesh changes: going from 5 shapes to 3 and back
  // leaves 0 to 2 as they were and sets 3 and 4 to 0.
  if (weights_.size() != n) weights_.resize(n, 0.0f);
}

const std::vector<float>& SkinnedMeshRenderer::blendShapeWeights() const {
  Fit();
  return weights_;
}

bool SkinnedMeshRenderer::CheckIndex(int index, const char* operation) const {
  Fit();
  if (index >= 0 && index < static_cast<int>(weights_.size())) return true;
  // Getter and setter share this set, so a bad index is logged once whichever of them meets it
  // first.
  if (reported_.insert(index).second)
    Log::Warning("SkinnedMeshRenderer on '" + name() + "': " + operation + "(" + std::to_string(index) +
                 "): mesh " + MeshName(mesh) + " has " + std::to_string(weights_.size()) + " blend shapes");
  return false;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  if (!CheckIndex(index, "GetBlendShapeWeight")) return 0;
  return weights_[static_cast<std::size_t>(index)];
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  if (!CheckIndex(index, "SetBlendShapeWeight")) return;
  // Must come before the clamp, which would let NaN through; infinities are dropped here as well,
  // not clamped to the limit.
  if (!std::isfinite(weight)) {
    if (reportedNotANumber_.insert(index).second)
      Log::Warning("SkinnedMeshRenderer on '" + name() + "': SetBlendShapeWeight(" + std::to_string(index) +
                   ") with a weight that is not a number; ignored");
    return;
  }
  weights_[static_cast<std::size_t>(index)] = std::clamp(weight, 0.0f, kMaxWeight);
}

int SkinnedMeshRenderer::GetBlendShapeIndex(std::string_view shapeName) const {
  if (!mesh) return -1;
  // Bounded by both counts, so a name beyond the shape count is not found and a returned index is
  // valid for the weights.
  int n = std::min(blendShapeCount(), mesh->blendShapeNames.Count());
  for (int i = 0; i < n; ++i)
    if (mesh->blendShapeNames[i] == shapeName) return i;
  return -1;
}

}  // namespace engine
