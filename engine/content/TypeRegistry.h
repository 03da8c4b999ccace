#pragma once
// The component and record types that content may name, by their registered names.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/content/Record.h"
#include "engine/core/Component.h"

namespace engine {

class TypeRegistry {
 public:
  struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
  };
  struct RecordType {
    std::string name;
    std::function<std::shared_ptr<Record>()> create;
  };

  // The registry the game fills at start-up.
  static TypeRegistry& Global();

  // Each type's own code is only its maker; the rest is compiled once (the game registers about
  // a hundred types at start-up, and in the browser every byte of code run then is compiled then).
  template <class T>
  void RegisterComponent(std::string name) {
    AddComponent(std::move(name), typeid(T), [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
  }
  template <class T>
  void RegisterRecord(std::string name) {
    AddRecord(std::move(name), typeid(T), [] { return std::shared_ptr<Record>(std::make_shared<T>()); });
  }

  // A method without arguments that content may bind to an event (a button's click).
  using Method = std::function<void(Component&)>;
  void RegisterMethod(const std::string& component, const std::string& method, Method call) {
    methods_[component + "." + method] = std::move(call);
  }
  template <class T>
  void RegisterMethod(const std::string& component, const std::string& method, void (T::*fn)()) {
    RegisterMethod(component, method, [fn](Component& c) { (dynamic_cast<T&>(c).*fn)(); });
  }
  const Method* FindMethod(const std::string& component, const std::string& method) const {
    auto it = methods_.find(component + "." + method);
    return it == methods_.end() ? nullptr : &it->second;
  }

  const ComponentType* FindComponent(std::string_view name) const;
  const RecordType* FindRecord(std::string_view name) const;
  // The registered name of an instance's dynamic type; empty when unregistered.
  std::string NameOf(const Component& c) const;
  std::string NameOf(const Record& r) const;
  std::string ComponentNames() const;

 private:
  void AddComponent(std::string name, std::type_index type, std::unique_ptr<Component> (*create)());
  void AddRecord(std::string name, std::type_index type, std::shared_ptr<Record> (*create)());

  std::map<std::string, ComponentType, std::less<>> components_;
  std::map<std::string, RecordType, std::less<>> records_;
  std::map<std::type_index, std::string> componentNames_;
  std::map<std::type_index, std::string> recordNames_;
  std::map<std::string, Method> methods_;
};

}  // namespace engine
