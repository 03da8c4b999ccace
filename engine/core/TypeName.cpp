/*
 * Turns type information into readable names, falling back to the raw name when demangling fails.
 */
#include "engine/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string DemangledName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string ShortTypeName(const std::type_info& type) {
  std::string full = DemangledName(type);
  // Strip namespaces but keep template arguments intact.
  std::size_t angle = full.find('<');
  // Searching back from the first "<" ignores "::" inside template arguments:
  // "engine::Ref<engine::Door>" becomes "Ref<engine::Door>".
  std::size_t cut = full.rfind("::", angle == std::string::npos ? std::string::npos : angle);
  return cut == std::string::npos ? full : full.substr(cut + 2);
}

}  // namespace engine
