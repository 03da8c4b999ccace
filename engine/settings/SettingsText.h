#pragma once
// The stored settings as text: a small JSON object of integers ({"LevelIndex": 3}), the same in
// the desktop's settings file and in the browser's local storage.

#include <map>
#include <string>

namespace engine {

// The values of a settings text. `where` names the store and `what` its kind ("file", "entry")
// in the warning, which is left empty when everything was read. Text that is not a JSON object
// gives a warning and no values; values that are not integers in int's range are left out and
// named in the warning.
std::map<std::string, int> ParseSettingsText(const std::string& text, const std::string& where,
                                             const char* what, std::string& warning);

// The text that ParseSettingsText reads back. Invalid UTF-8 in keys is replaced, so the text is
// always valid JSON.
std::string FormatSettingsText(const std::map<std::string, int>& values);

}  // namespace engine
