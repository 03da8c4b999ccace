#include "web/LocalStorageSettings.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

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

namespace {

std::optional<int> AsInt(const nlohmann::json& v) {
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
    return std::nullopt;
  }
  if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
      return static_cast<int>(i);
  }
  return std::nullopt;
}

}  // namespace

std::map<std::string, int> ParseSettingsText(const std::string& text, const std::string& where,
                                             std::string& warning) {
  warning.clear();
  const std::string prefix = "Ignoring stored settings in " + where + ": ";
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    warning = prefix + "the entry is empty";
    return {};
  }
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    warning = prefix + "the entry is not valid JSON";
    return {};
  }
  if (!doc.is_object()) {
    warning = prefix + "the entry holds a JSON " + doc.type_name() + ", not an object";
    return {};
  }
  std::map<std::string, int> values;
  std::vector<std::string> rejected;
  for (auto& [key, value] : doc.items()) {
    if (std::optional<int> i = AsInt(value)) {
      values[key] = *i;
    } else {
      rejected.push_back("\"" + key + "\" (" +
                         value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")");
    }
  }
  if (!rejected.empty()) {
    warning = "Ignoring stored settings in " + where + " that are not integers: ";
    for (std::size_t i = 0; i < rejected.size(); ++i) warning += (i ? ", " : "") + rejected[i];
  }
  return values;
}

std::map<std::string, int> LocalStorageSettings::Load(std::string& warning) {
  warning.clear();
  char* raw = sillage_storage_get(key_.c_str());
  if (!raw) return {};
  std::string text(raw);
  std::free(raw);
  return ParseSettingsText(text, "local storage '" + key_ + "'", warning);
}

bool LocalStorageSettings::Store(const std::map<std::string, int>& values, std::string& error) {
  error.clear();
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : values) doc[key] = value;
  const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  char* reason = nullptr;
  if (sillage_storage_set(key_.c_str(), text.c_str(), &reason)) return true;
  error = "Cannot save settings to local storage '" + key_ + "'" + (reason ? std::string(": ") + reason : "");
  std::free(reason);
  return false;
}

}  // namespace web
