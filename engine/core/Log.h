#pragma once
// The engine's log: info, warning and error messages, fanned out to any number of sinks
// (console, trace, test capture).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };
const char* LogLevelName(LogLevel level);

struct LogEntry {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(LogLevel, const std::string&)>;

  // Returns an id for RemoveSink.
  int AddSink(Sink sink);
  void RemoveSink(int id);
  void Write(LogLevel level, const std::string& text);

  // Static entry points used by game code; they write to the current world's log, or to
  // standard error when no world is running.
  static void Info(const std::string& text);
  static void Warning(const std::string& text);
  static void Error(const std::string& text);

 private:
  std::vector<std::pair<int, Sink>> sinks_;
  int nextId_ = 1;
};

// Records every entry while alive; for tests.
class LogCapture {
 public:
  explicit LogCapture(Log& log);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return entries_; }
  int Count(LogLevel level) const;
  // How many entries have exactly this level and text.
  int Count(LogLevel level, std::string_view text) const;
  // How many entries of this level contain the fragment.
  int CountContaining(LogLevel level, std::string_view fragment) const;
  void Clear() { entries_.clear(); }

 private:
  Log& log_;
  int id_;
  std::vector<LogEntry> entries_;
};

}  // namespace engine
