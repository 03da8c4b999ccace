#pragma once
// Singleton<T>: a generic base behaviour whose instance is found lazily in the scene.

#include "engine/core/Log.h"
#include "engine/core/TypeName.h"
#include "engine/core/World.h"

namespace game {

template <class T>
class Singleton : public engine::Behaviour {
 public:
  // The cached instance; when absent, the first active T of the scene, cached. Logs an error
  // when there is none, and returns the empty handle.
  static engine::Ref<T> Instance() {
    if (!instance_) instance_ = engine::FindObjectOfType<T>();
    if (!instance_)
      engine::Log::Error("An instance of " + engine::FullTypeName<T>() +
                         " is needed in the scene, but there is none.");
    return instance_;
  }

 private:
  inline static engine::Ref<T> instance_;
};

}  // namespace game
