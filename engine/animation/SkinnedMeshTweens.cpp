#include "engine/animation/SkinnedMeshTweens.h"

#include "engine/core/Ref.h"

namespace engine {

Tween SkinnedMeshTweens::BlendShapeWeight(SkinnedMeshRenderer& renderer, int index, float to,
                                          float duration) {
  // Through a handle: once the renderer is gone, the getter throws NullReferenceError, which ends
  // the tween without a message.
  Ref<SkinnedMeshRenderer> r(&renderer);
  return Tweens::To([r, index] { return r->GetBlendShapeWeight(index); },
                    [r, index](float w) { r->SetBlendShapeWeight(index, w); }, to, duration)
      .SetTarget(&renderer);
}

}  // namespace engine
