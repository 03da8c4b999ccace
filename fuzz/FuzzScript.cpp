// Fuzzes the headless runner's script parser: a bad script must be refused with a
// std::runtime_error naming the file and line; anything else escaping, or a crash, is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/Headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    for (const sillage::ScriptCommand& c : sillage::ParseScript(in, "fuzz.txt"))
      if (c.line < 1 || c.index < 0 || !(c.value >= 0)) std::abort();
  } catch (const std::runtime_error& e) {
    if (std::string(e.what()).rfind("fuzz.txt:", 0) != 0) std::abort();
  }
  return 0;
}
