/*
 * Passes each message to the registered sinks in the order they were added. The static entry
 * points go through WriteCurrent, which picks the current world's log or falls back to standard
 * error. LogCapture is itself a sink: it stores what it hears, and its counting methods scan that
 * store.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/World.h"

namespace engine {

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

int Log::AddSink(Sink sink) {
  sinks_.emplace_back(nextId_, std::move(sink));
  // The stored and returned ids match because the counter moves only afterwards; ids start at 1
  // and are not reused after a removal.
  return nextId_++;
}

void Log::RemoveSink(int id) {
  std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

void Log::Write(LogLevel level, const std::string& text) {
  // Copy so that a sink may add or remove sinks.
  auto sinks = sinks_;
  // A sink removed during this loop still receives this message, and one added here hears only
  // later writes.
  for (auto& [id, sink] : sinks) sink(level, text);
}

namespace {
void WriteCurrent(LogLevel level, const std::string& text) {
  if (World* w = World::TryCurrent()) {
    w->log().Write(level, text);
  } else {
    std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), text.c_str());
  }
}
}  // namespace

void Log::Info(const std::string& text) { WriteCurrent(LogLevel::Info, text); }
void Log::Warning(const std::string& text) { WriteCurrent(LogLevel::Warning, text); }
void Log::Error(const std::string& text) { WriteCurrent(LogLevel::Error, text); }

LogCapture::LogCapture(Log& log) : log_(log) {
  // The sink keeps a pointer to this object, so the destructor must unregister it, and the log
  // must outlive the capture.
  id_ = log_.AddSink([this](LogLevel l, const std::string& t) { entries_.push_back({l, t}); });
}

LogCapture::~LogCapture() { log_.RemoveSink(id_); }

int LogCapture::Count(LogLevel level) const {
  return static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.level == level; }));
}

int LogCapture::Count(LogLevel level, std::string_view text) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
    return e.level == level && e.text == text;
  }));
}

int LogCapture::CountContaining(LogLevel level, std::string_view fragment) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
    return e.level == level && e.text.find(fragment) != std::string::npos;
  }));
}

}  // namespace engine
