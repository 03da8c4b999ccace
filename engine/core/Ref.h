#pragma once
// Ref<T>: a weak handle to a scene object or component.
//
// `if (ref)` is the engine's liveness test: false for an empty handle and for one whose object
// has been destroyed (destruction takes effect at the end of the frame). Dereferencing a dead or
// empty handle throws NullReferenceError, which aborts the current handler.

#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/Errors.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), life_(p ? p->life() : nullptr) {}
  Ref(T& p) : Ref(&p) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o)
      : ptr_(o.get_unchecked()), life_(o.life_token()) {}

  explicit operator bool() const { return ptr_ && life_ && life_->alive; }
  T* operator->() const { return &Deref(); }
  T& operator*() const { return Deref(); }

  // The object, or nullptr when it is empty or dead.
  T* get() const { return *this ? ptr_ : nullptr; }

  template <class U>
  Ref<U> As() const {
    if (!*this) return {};
    return Ref<U>(dynamic_cast<U*>(ptr_));
  }

  // Identity comparison (like comparing object references); a dead handle still equals itself.
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return static_cast<const void*>(ptr_) == static_cast<const void*>(o.get_unchecked());
  }
  // Comparing with nullptr is the liveness test.
  bool operator==(std::nullptr_t) const { return !*this; }

  T* get_unchecked() const { return ptr_; }
  const std::shared_ptr<Liveness>& life_token() const { return life_; }

 private:
  T& Deref() const {
    if (!*this) throw NullReferenceError("Dead or empty reference to " + FullTypeName<T>());
    return *ptr_;
  }
  T* ptr_ = nullptr;
  std::shared_ptr<Liveness> life_;
};

}  // namespace engine
