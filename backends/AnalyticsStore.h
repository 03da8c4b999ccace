#pragma once
// The local analytics store: every event the SDKs received, one row each, in an SQLite database
// <data directory>/analytics.sqlite3:
//
//   events(id INTEGER PRIMARY KEY AUTOINCREMENT,  -- never reused, so a collector can tell rows apart
//          time TEXT,     -- wall clock, UTC, "2026-12-23T10:15:30.123Z"
//          session TEXT,  -- the run that recorded it
//          sdk TEXT, event TEXT,
//          values_json TEXT CHECK (json_valid(values_json)))  -- the event's values, a JSON object
//
// Every statement is prepared once and takes its values as bound parameters. Each append is one
// transaction (write-ahead log, full sync), so a crash leaves every row whole or absent. A
// statement waits up to 250 ms for another connection's lock, then fails with a message. The
// game appends through AnalyticsRecorder, on a thread of its own, so that no frame waits for a
// sync or a lock.
//
// Opening never throws. A file that is not a database or fails its integrity check is renamed
// aside (analytics.sqlite3.corrupt-<UTC time>, with its -wal/-shm files) and a fresh one is
// started; a file that cannot be opened at all is left alone and the game runs without a store.
// Either way there is one warning naming the file. One thread at a time per store object.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/services/Sdks.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

struct StoredAnalyticsEvent {
  std::int64_t id = 0;
  std::string time;
  std::string session;
  std::string sdk;
  std::string event;
  // The stored object; when the stored text is not valid JSON (a file edited by hand), the text
  // itself as a JSON string, so that nothing is dropped.
  nlohmann::json values = nlohmann::json::object();
  // False when `values` holds unreadable text rather than the stored object.
  bool valuesReadable = true;
};

class AnalyticsStore {
 public:
  static constexpr const char* kFileName = "analytics.sqlite3";

  enum class Mode {
    // The game: creates the directory and the file, sets a corrupt file aside.
    ReadWrite,
    // Reports: never creates a file nor writes a row (closing may still fold the write-ahead log
    // into the file, as any connection does); a missing file is simply no store, a damaged one
    // is left as it is.
    ReadOnly,
  };

  struct Opened {
    std::unique_ptr<AnalyticsStore> store;  // empty when there is none to use
    std::string warning;                    // empty when all went well (or the file is just missing)
    // No store because another connection holds the file's lock: worth trying again later.
    bool locked = false;
  };

  // An event waiting to be appended, with the wall-clock time it was received.
  struct Row {
    AnalyticsEvent event;
    std::chrono::system_clock::time_point when;
  };

  static Opened Open(const std::filesystem::path& dataDirectory, Mode mode = Mode::ReadWrite);

  ~AnalyticsStore();
  AnalyticsStore(const AnalyticsStore&) = delete;
  AnalyticsStore& operator=(const AnalyticsStore&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Appends one row in its own transaction. On failure returns false with a message naming the
  // file; nothing of the row is stored then.
  bool Append(const std::string& session, const AnalyticsEvent& event,
              std::chrono::system_clock::time_point when, std::string& error);
  bool Append(const std::string& session, const AnalyticsEvent& event, std::string& error) {
    return Append(session, event, std::chrono::system_clock::now(), error);
  }

  // Appends the rows in one transaction: all of them or none.
  bool AppendAll(const std::string& session, const std::vector<Row>& rows, std::string& error);
  // Deletes the oldest rows beyond `keep`; `dropped` says how many went.
  bool Prune(std::int64_t keep, std::int64_t& dropped, std::string& error);

  // Up to `limit` rows whose id is above `afterId`, oldest first.
  bool Oldest(std::size_t limit, std::int64_t afterId, std::vector<StoredAnalyticsEvent>& rows,
              std::string& error);
  // Every row in id order (the order they were recorded).
  bool ForEach(const std::function<void(const StoredAnalyticsEvent&)>& visit, std::string& error);
  // Deletes these rows in one transaction: all of them or none.
  bool Delete(const std::vector<std::int64_t>& ids, std::string& error);
  bool Count(std::int64_t& count, std::string& error);

 private:
  AnalyticsStore(sqlite3* db, std::filesystem::path path);
  // Prepares the statements; false with `error` when the file's schema is not ours.
  bool Prepare(std::string& error);
  std::string Failure(const std::string& what) const;
  bool Exec(const char* sql, std::string& error);
  // Binds and steps the insert statement for one row (inside a transaction).
  bool Insert(const std::string& session, const AnalyticsEvent& event,
              std::chrono::system_clock::time_point when, std::string& error);
  bool Read(sqlite3_stmt* statement, const std::function<void(const StoredAnalyticsEvent&)>& visit,
            std::string& error);

  sqlite3* db_;
  std::filesystem::path path_;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* oldest_ = nullptr;
  sqlite3_stmt* all_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  sqlite3_stmt* count_ = nullptr;
};

// A fresh random session id: 32 hex digits from the system's entropy (never the game's seeded
// generator, which must stay deterministic).
std::string NewAnalyticsSessionId();

// "2026-12-23T10:15:30.123Z".
std::string FormatUtcTime(std::chrono::system_clock::time_point when);

}  // namespace engine
