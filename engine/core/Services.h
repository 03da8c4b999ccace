#pragma once
// Services behind interfaces (haptics, HTTP, SDKs ...), one instance of each per world.

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace engine {

class ServiceRegistry {
 public:
  template <class T>
  void Set(std::shared_ptr<T> service) {
    services_[typeid(T)] = std::static_pointer_cast<void>(std::move(service));
  }
  // nullptr when none was set.
  template <class T>
  T* Get() const {
    auto it = services_.find(typeid(T));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
};

}  // namespace engine
