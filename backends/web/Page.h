#pragma once
// What the game tells its page (web/index.html): the first frame (the loading indicator goes),
// log lines (to the browser console), and readable state on `window.sillage`, which the page's
// own script creates: frames, the level, the mini-game, the last events ... for the player's
// eyes nowhere, for tests and for anyone looking in the console.

#include <string>

namespace web {

enum class ConsoleLevel { Debug, Info, Warning, Error };

struct Page {
  // A frame was drawn: `window.sillage.frames`, and on the first one the page shows the canvas.
  static void Frame(long long frames, double gameSeconds);
  // A line for the browser console, kept as `window.sillage.lastLog` too (and in `logs`).
  static void Log(ConsoleLevel level, const std::string& text);
  // `window.sillage[key] = JSON.parse(json)`.
  static void Set(const std::string& key, const std::string& json);
  // Appends JSON.parse(json) to `window.sillage.events`.
  static void Event(const std::string& json);
  // A small notice over the game for the player (`window.sillage.notice`), e.g. that their
  // progress is not being saved; it goes after `seconds` (0: it stays until the next notice).
  static void Notice(const std::string& message, bool problem, double seconds);
  // The loading indicator shows this message instead (the game cannot start).
  static void Fail(const std::string& message);
  // A named moment of the start-up on the page's performance timeline (performance.mark), so
  // that the time to the first frame can be taken apart in the browser's tools and the benchmark.
  static void Mark(const char* name);
  // `?name=value` of the page's address, "" when absent.
  static std::string Query(const std::string& name);
};

}  // namespace web
