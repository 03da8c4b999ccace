#pragma once
// Parsing JSON text from files and stores that anyone may have edited. Beyond syntax errors, the
// parser refuses two things that would otherwise abort or crash the program later: numbers
// outside double's range (1e999, a 400-digit integer) and nesting deeper than a fixed limit
// (every later walk over the value, from copying it to printing it, recurses once per level).
// A refusal says where it happened as a JSON pointer.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

// Deeper than any content or settings file needs (the deepest shipped file nests 12 levels).
inline constexpr int kMaxJsonDepth = 100;

struct JsonTextError {
  std::string pointer;  // where the text went wrong ("/objects/0/position/1"); "" for the top
  std::string message;  // "number out of range (1e999)", "syntax error ... at line 1, column 5"
};

// Parses `text` into `out`. On failure returns false with `error` set and `out` untouched.
bool ParseJsonText(std::string_view text, nlohmann::json& out, JsonTextError& error, bool allowComments = false,
                   int maxDepth = kMaxJsonDepth);

}  // namespace engine
