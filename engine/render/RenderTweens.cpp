/*
 * Fades a sprite renderer by tweening one float, its colour's alpha.
 */
#include "engine/render/RenderTweens.h"

#include "engine/core/World.h"

namespace engine {

namespace {
// Both casts rely on Fade passing a SpriteRenderer pointer as the tweened object.
const TweenProperty kSpriteAlpha{
    [](void* r, const float* v) { static_cast<SpriteRenderer*>(r)->color.a = v[0]; },
    [](void* r, float* v) { v[0] = static_cast<SpriteRenderer*>(r)->color.a; }, 1, false};
}  // namespace

Tween RenderTweens::Fade(SpriteRenderer& renderer, float alpha, float duration) {
  return World::Current().tweens().Create(kSpriteAlpha, &renderer, &renderer, &alpha, duration);
}

}  // namespace engine
