// Fuzzes the JSON text parser against nlohmann's own: on text within the depth limit both
// must agree on whether it parses and on the value; the parser must never throw or crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>
#include <algorithm>

#include "engine/content/JsonText.h"

namespace {

// Nesting of the value, counted as the parser counts it; without recursion, as the library's
// parser takes any depth.
int Depth(const nlohmann::json& j) {
  int deepest = 0;
  std::vector<std::pair<const nlohmann::json*, int>> todo{{&j, 0}};
  while (!todo.empty()) {
    auto [at, depth] = todo.back();
    todo.pop_back();
    if (!at->is_structured()) continue;
    deepest = std::max(deepest, depth + 1);
    for (const auto& item : *at) todo.emplace_back(&item, depth + 1);
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bool comments = size > 0 && data[0] == '/';
  nlohmann::json ours;
  engine::JsonTextError error;
  const bool parsed = engine::ParseJsonText(text, ours, error, comments);
  if (!parsed && error.message.empty()) std::abort();

  // The library's parser, told not to throw: numbers out of range are errors there too.
  nlohmann::json theirs = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false, comments);
  const bool theyParsed = !theirs.is_discarded();
  if (parsed && (!theyParsed || ours != theirs)) std::abort();
  if (!parsed && theyParsed && Depth(theirs) <= engine::kMaxJsonDepth) std::abort();
  return 0;
}
