#pragma once
// The scene-singleton convention: a manager publishes itself in its static `Instance` as the
// first thing of its creation step. What a second copy does is one of six fixed variants.
// Every test of `Instance` is the engine's liveness test, so a destroyed instance is absent.

#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace game {

// Callback without arguments; an empty one is skipped.
using Action = std::function<void()>;

enum class SingletonVariant {
  Warning,    // discard the new copy with a warning naming it
  Error,      // discard the new copy with "This Component was destroyed"
  Confetti,   // discard the new copy with the confetti controller's error
  Silent,     // discard the new copy quietly
  KeepFirst,  // keep the new copy alive, unpublished
  LastWins,   // the new copy always replaces the instance
};

// Registers `self` in `instance`. Returns true when `self` is a duplicate that was discarded
// or left unpublished (classes whose creation step stops for a duplicate return then).
// A discarded component is destroyed at the end of the frame; its object stays.
template <class T>
bool RegisterSceneSingleton(engine::Ref<T>& instance, T* self, SingletonVariant variant) {
  if (variant == SingletonVariant::LastWins) {
    instance = engine::Ref<T>(self);
    return false;
  }
  if (!instance) {
    instance = engine::Ref<T>(self);
    return false;
  }
  switch (variant) {
    case SingletonVariant::Warning:
      engine::Log::Warning(self->DisplayText() + " is already in the scene and previous one has destroyed.");
      break;
    case SingletonVariant::Error:
      engine::Log::Error("This Component was destroyed");
      break;
    case SingletonVariant::Confetti:
      engine::Log::Error("Multiple confetti controllers found. Make sure you have no duplicates.");
      break;
    case SingletonVariant::Silent:
      break;
    case SingletonVariant::KeepFirst:
      return true;
    case SingletonVariant::LastWins:
      break;
  }
  engine::Destroy(engine::Ref<T>(self));
  return true;
}

}  // namespace game
