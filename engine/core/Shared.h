#pragma once
// Shared<T>: a reference to shared, read-only content (records, templates, materials). An empty
// one is a missing designer reference: using it throws NullReferenceError.

#include <memory>

#include "engine/core/Errors.h"
#include "engine/core/TypeName.h"

namespace engine {

template <class T>
class Shared {
 public:
  Shared() = default;
  Shared(std::nullptr_t) {}
  Shared(std::shared_ptr<T> p) : p_(std::move(p)) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Shared(const Shared<U>& o) : p_(o.ptr()) {}

  explicit operator bool() const { return static_cast<bool>(p_); }
  T* operator->() const { return &Deref(); }
  T& operator*() const { return Deref(); }
  T* get() const { return p_.get(); }
  const std::shared_ptr<T>& ptr() const { return p_; }
  bool operator==(const Shared& o) const { return p_ == o.p_; }
  bool operator==(std::nullptr_t) const { return !p_; }

 private:
  T& Deref() const {
    if (!p_) throw NullReferenceError("Missing reference to " + FullTypeName<T>());
    return *p_;
  }
  std::shared_ptr<T> p_;
};

template <class T, class... A>
Shared<T> MakeShared(A&&... a) {
  return Shared<T>(std::make_shared<T>(std::forward<A>(a)...));
}

}  // namespace engine
