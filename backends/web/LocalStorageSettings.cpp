#include "web/LocalStorageSettings.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "engine/settings/SettingsText.h"

// The stored text, or null when there is none or storage cannot be read (a malloc'ed UTF-8
// copy the caller frees). Reading may throw in some browsers (storage disabled): no store then.
// clang-format off
EM_JS(char*, sillage_storage_get, (const char* key), {
  var text = null;
  try {
    text = window.localStorage.getItem(UTF8ToString(key));
  } catch (e) {
    text = null;
  }
  if (text === null) return 0;
  var size = lengthBytesUTF8(text) + 1;
  var out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
// clang-format on

// 1 when written; 0 with the browser's reason in `reasonOut` (malloc'ed) otherwise.
// clang-format off
EM_JS(int, sillage_storage_set, (const char* key, const char* value, char** reasonOut), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 1;
  } catch (e) {
    var reason = String(e && e.message ? e.message : e);
    var size = lengthBytesUTF8(reason) + 1;
    var out = _malloc(size);
    stringToUTF8(reason, out, size);
    HEAPU32[reasonOut >> 2] = out;
    return 0;
  }
});
// clang-format on

namespace web {

std::map<std::string, int> LocalStorageSettings::Load(std::string& warning) {
  warning.clear();
  char* raw = sillage_storage_get(key_.c_str());
  if (!raw) return {};
  std::string text(raw);
  std::free(raw);
  return engine::ParseSettingsText(text, "local storage '" + key_ + "'", "entry", warning);
}

bool LocalStorageSettings::Store(const std::map<std::string, int>& values, std::string& error) {
  error.clear();
  const std::string text = engine::FormatSettingsText(values);
  char* reason = nullptr;
  if (sillage_storage_set(key_.c_str(), text.c_str(), &reason)) return true;
  error = "Cannot save settings to local storage '" + key_ + "'" + (reason ? std::string(": ") + reason : "");
  std::free(reason);
  return false;
}

}  // namespace web
