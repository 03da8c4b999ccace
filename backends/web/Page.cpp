/*
 * Carries the game's state, log lines and messages to the page as properties of window.sillage,
 * and reads values from the page's address. Each Page method forwards to one small script
 * function. Those that write state create the object when it is missing, and a page hook is called
 * only if it is a function. UTF8ToString copies the text, so what the page keeps does not point
 * into the program's memory.
 */
#include "web/Page.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

// The page's script (web/page.js) creates window.sillage before the program starts; these keep
// working without it, so that the program runs on any page.
// clang-format off
EM_JS(void, sillage_page_frame, (double frames, double seconds), {
  var s = window.sillage || (window.sillage = {});
  s.frames = frames;
  s.time = seconds;
  if (frames === 1) {
    // Tied to a count of exactly 1, so a caller that skips that number never triggers the
    // first-frame hook.
    s.firstFrameAt = performance.now();
    if (typeof s.onFirstFrame === "function") s.onFirstFrame();
  }
});
// clang-format on

// clang-format off
EM_JS(void, sillage_page_log, (int level, const char* text), {
  var s = window.sillage || (window.sillage = {});
  var line = UTF8ToString(text);
  var log = s.logs || (s.logs = []);
  log.push(line);
  if (log.length > 500) log.splice(0, log.length - 500);
  s.lastLog = line;
  var out = [ console.debug, console.info, console.warn, console.error ][level] || console.log;
  out.call(console, "sillage: " + line);
});
// clang-format on

// clang-format off
EM_JS(void, sillage_page_set, (const char* key, const char* json), {
  var s = window.sillage || (window.sillage = {});
  s[UTF8ToString(key)] = JSON.parse(UTF8ToString(json));
});
// clang-format on

// clang-format off
EM_JS(void, sillage_page_event, (const char* json), {
  var s = window.sillage || (window.sillage = {});
  var events = s.events || (s.events = []);
  events.push(JSON.parse(UTF8ToString(json)));
  if (events.length > 1000) events.splice(0, events.length - 1000);
});
// clang-format on

// clang-format off
EM_JS(void, sillage_page_fail, (const char* text), {
  var s = window.sillage || (window.sillage = {});
  s.error = UTF8ToString(text);
  if (typeof s.onFailure === "function") s.onFailure(s.error);
});
// clang-format on

// clang-format off
EM_JS(void, sillage_page_notice, (const char* text, int problem, double seconds), {
  var s = window.sillage || (window.sillage = {});
  s.notice = { text: UTF8ToString(text), problem: !!problem, seconds: seconds };
  if (typeof s.onNotice === "function") s.onNotice(s.notice);
});
// clang-format on

// clang-format off
EM_JS(char*, sillage_page_query, (const char* name), {
  var value = null;
  try {
    // Gives the decoded value, and the first one when a name is repeated: "?a=1&a=2" yields "1"
    // for "a".
    value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
  } catch (e) {
    value = null;
  }
  if (value === null) return 0;
  var size = lengthBytesUTF8(value) + 1;
  var out = _malloc(size);
  stringToUTF8(value, out, size);
  return out;
});
// clang-format on

// clang-format off
EM_JS(void, sillage_page_mark, (const char* name), {
  if (window.performance && performance.mark) performance.mark(UTF8ToString(name));
});
// clang-format on

namespace web {

void Page::Mark(const char* name) { sillage_page_mark(name); }

// The count crosses as a double, a plain number to the script, exact up to 2^53.
void Page::Frame(long long frames, double gameSeconds) {
  sillage_page_frame(static_cast<double>(frames), gameSeconds);
}

// The level's number indexes the script's list of console functions, so the enumerators must keep
// their order: Warning is 2 and reaches console.warn.
void Page::Log(ConsoleLevel level, const std::string& text) {
  sillage_page_log(static_cast<int>(level), text.c_str());
}

// The value must be valid JSON, so plain text needs its own quotes inside the string.
void Page::Set(const std::string& key, const std::string& json) {
  sillage_page_set(key.c_str(), json.c_str());
}

void Page::Event(const std::string& json) { sillage_page_event(json.c_str()); }

void Page::Notice(const std::string& message, bool problem, double seconds) {
  sillage_page_notice(message.c_str(), problem ? 1 : 0, seconds);
}

void Page::Fail(const std::string& message) { sillage_page_fail(message.c_str()); }

std::string Page::Query(const std::string& name) {
  char* raw = sillage_page_query(name.c_str());
  // A null pointer means the name is absent; "?name=" gives an empty copy instead, and both come
  // back as "".
  if (!raw) return "";
  std::string value(raw);
  std::free(raw);
  return value;
}

}  // namespace web
