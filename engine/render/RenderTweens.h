#pragma once
// Tweens of renderers, against the current world. The target identity (for Tweens::Kill and
// Tweens::Complete) is the renderer component; a tween of a destroyed renderer ends silently.

#include "engine/render/RenderData.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

struct RenderTweens {
  // The alpha of the sprite renderer's colour; red, green and blue stay as they are.
  static Tween Fade(SpriteRenderer& renderer, float alpha, float duration);
};

}  // namespace engine
