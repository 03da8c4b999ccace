#pragma once
// Ptr<T>: a non-owning pointer that may be null; using a null one throws NullReferenceError
// instead of crashing.

#include "engine/core/Errors.h"
#include "engine/core/TypeName.h"

namespace engine {

template <class T>
class Ptr {
 public:
  Ptr() = default;
  Ptr(std::nullptr_t) {}
  Ptr(T* p) : p_(p) {}
  explicit operator bool() const { return p_ != nullptr; }
  T* operator->() const { return &Deref(); }
  T& operator*() const { return Deref(); }
  T* get() const { return p_; }
  bool operator==(const Ptr&) const = default;

 private:
  T& Deref() const {
    if (!p_) throw NullReferenceError("Missing " + FullTypeName<T>());
    return *p_;
  }
  T* p_ = nullptr;
};

}  // namespace engine
