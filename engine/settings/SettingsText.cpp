/*
 * Converts between a map of named integers and its JSON text. Blank text, invalid JSON and a
 * top-level value that is not an object each end parsing with an empty map and a warning. Past
 * those checks the entries are judged one by one, so a bad one costs only itself.
 */
#include "engine/settings/SettingsText.h"

#include "engine/content/JsonText.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace engine {

namespace {

// The value as an int, when it is a JSON integer within int's range.
std::optional<int> AsInt(const nlohmann::json& v) {
  // Tested first because nlohmann's is_number_integer is true for unsigned values too. Read as
  // int64, 18446744073709551615 would turn into -1 and pass the range test below.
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
  // Floats end here as well, so 3.0 is refused just like a string or a boolean.
  return std::nullopt;
}

}  // namespace

std::map<std::string, int> ParseSettingsText(const std::string& text, const std::string& where,
                                             const char* what, std::string& warning) {
  warning.clear();
  const std::string prefix = "Ignoring stored settings in " + where + ": the " + what;
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    warning = prefix + " is empty";
    return {};
  }
  nlohmann::json doc;
  if (JsonTextError error; !ParseJsonText(text, doc, error)) {
    warning = prefix + " is not valid JSON (" + error.message +
              (error.pointer.empty() ? std::string() : " at " + error.pointer) + ")";
    return {};
  }
  if (!doc.is_object()) {
    warning = prefix + " holds a JSON " + doc.type_name() + ", not an object";
    return {};
  }

  std::map<std::string, int> values;
  std::vector<std::string> rejected;
  for (auto& [key, value] : doc.items()) {
    if (std::optional<int> i = AsInt(value)) {
      values[key] = *i;
    } else {
      // Shortened: a damaged file may hold a value of any size.
      constexpr std::size_t kShown = 40;
      std::string shown = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      if (shown.size() > kShown) {
        // shown[cut] is the first byte dropped. With a two-byte character at bytes 39 and 40, cut
        // steps back to 39 and the character goes as a whole.
        std::size_t cut = kShown;
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;  // whole characters
        shown = shown.substr(0, cut) + "...";
      }
      rejected.push_back("\"" + key + "\" (" + shown + ")");
    }
  }
  if (!rejected.empty()) {
    warning = "Ignoring stored settings in " + where + " that are not integers: ";
    for (std::size_t i = 0; i < rejected.size(); ++i) warning += (i ? ", " : "") + rejected[i];
  }
  return values;
}

std::string FormatSettingsText(const std::map<std::string, int>& values) {
  // An explicit object makes an empty map print as {}; a default json value would print null,
  // which ParseSettingsText refuses.
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : values) doc[key] = value;
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace engine
