// Fuzzes the stored settings reader with any text: it must never throw or crash, and what it
// keeps must survive a save and a read back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/settings/SettingsText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string warning;
  auto values = engine::ParseSettingsText(text, "'fuzz'", "file", warning);
  std::string again;
  if (engine::ParseSettingsText(engine::FormatSettingsText(values), "'fuzz'", "file", again) != values ||
      !again.empty())
    std::abort();
  return 0;
}
