#pragma once
#include <string>
#include <typeinfo>

namespace engine {

// Readable name of a C++ type, e.g. "game::LevelManager".
std::string DemangledName(const std::type_info& type);
// The same without namespaces, e.g. "LevelManager".
std::string ShortTypeName(const std::type_info& type);

template <class T>
std::string FullTypeName() {
  return DemangledName(typeid(T));
}

}  // namespace engine
