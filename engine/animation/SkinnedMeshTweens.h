#pragma once
// Tweens of blend-shape weights, against the current world. The target identity (for
// Tweens::Kill and Tweens::Complete) is the renderer; a tween of a destroyed renderer ends
// silently. Like any getter/setter tween, it starts from the weight it reads when it starts.

#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

struct SkinnedMeshTweens {
  static Tween BlendShapeWeight(SkinnedMeshRenderer& renderer, int index, float to, float duration);
};

}  // namespace engine
