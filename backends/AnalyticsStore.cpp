#include "backends/AnalyticsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <system_error>
#include <utility>

namespace engine {

namespace {

constexpr int kSchemaVersion = 1;
// How long a statement waits for another connection's lock (a report, a second game) before it
// fails. Short, because the game's appends run on the main thread.
constexpr int kBusyTimeoutMs = 250;

constexpr const char* kCreate = R"(CREATE TABLE IF NOT EXISTS events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  time TEXT NOT NULL,
  session TEXT NOT NULL,
  sdk TEXT NOT NULL,
  event TEXT NOT NULL,
  values_json TEXT NOT NULL CHECK (json_valid(values_json))
))";
constexpr const char* kColumns = "id, time, session, sdk, event, values_json";

// Appends rather than "'" + s: GCC 12 at -O3 warns falsely (-Wrestrict) on that form.
std::string Quoted(const std::filesystem::path& p) {
  std::string out(1, '\'');
  out.append(p.string()).push_back('\'');
  return out;
}

bool IsCorruption(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// How an attempt to open went.
struct Attempt {
  sqlite3* db = nullptr;
  bool corrupt = false;
  bool locked = false;
  std::string error;  // empty when `db` is ready
};

void Close(sqlite3*& db) {
  if (db) sqlite3_close_v2(db);
  db = nullptr;
}

// Runs a statement without parameters that may return one text value (a pragma).
int Scalar(sqlite3* db, const char* sql, std::string* value) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    if (value) {
      const unsigned char* text = sqlite3_column_text(st, 0);
      *value = text ? reinterpret_cast<const char*>(text) : "";
    }
    rc = SQLITE_OK;
  } else if (rc == SQLITE_DONE) {
    rc = SQLITE_OK;
  }
  sqlite3_finalize(st);
  return rc;
}

// Runs the quick integrity check; sets `problem` to its first finding about the file's structure.
// Findings about row contents (a CHECK or NOT NULL constraint broken by a hand edit) are not
// damage: such a row is read as it is and the store stays in use.
int QuickCheck(sqlite3* db, std::string& problem) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* raw = sqlite3_column_text(st, 0);
    const std::string finding = raw ? reinterpret_cast<const char*>(raw) : "";
    if (finding == "ok" || finding.rfind("CHECK constraint failed", 0) == 0 ||
        finding.rfind("NOT NULL constraint failed", 0) == 0)
      continue;
    if (problem.empty()) problem = finding;
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// A new store is made without syncs; this makes it durable in one go. The database file's first
// page (which says it uses a write-ahead log) is synced, then the folder, so that the file and
// its log are both found after a power cut. The log's own frames (the table) are synced by the
// first commit of rows. A power cut before this leaves at most a damaged empty store, which the
// next start sets aside. Returns what failed, or empty.
std::string SyncNewFile(const std::filesystem::path& path) {
  auto sync = [](const std::filesystem::path& p, int flags) -> std::string {
    const int fd = ::open(p.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
      const int err = errno;
      return "cannot open " + Quoted(p) + " to sync it (" + std::generic_category().message(err) + ")";
    }
    // Some file systems cannot sync a folder (EINVAL): nothing more can be done there.
    const bool synced = ::fsync(fd) == 0 || (errno == EINVAL && (flags & O_DIRECTORY));
    const int err = errno;
    ::close(fd);
    return synced ? "" : "cannot sync " + Quoted(p) + " (" + std::generic_category().message(err) + ")";
  };
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  if (std::string why = sync(path, O_RDONLY); !why.empty()) return why;
  return sync(folder, O_RDONLY | O_DIRECTORY);
}

Attempt TryOpen(const std::filesystem::path& path, AnalyticsStore::Mode mode) {
  Attempt a;
  const bool write = mode == AnalyticsStore::Mode::ReadWrite;
  // A report opens without creating and refuses writes with query_only; it still opens for
  // writing where it may, so that closing tidies the write-ahead log away as the game's own
  // connection would (a read-only connection leaves the -wal and -shm files behind).
  const int flags = write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE;
  int rc = sqlite3_open_v2(path.c_str(), &a.db, flags, nullptr);
  auto fail = [&](int code) {
    a.corrupt = IsCorruption(code);
    a.locked = (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
    a.error = a.db ? sqlite3_errmsg(a.db) : sqlite3_errstr(code);
    Close(a.db);
    return a;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(a.db, 1);
  sqlite3_busy_timeout(a.db, kBusyTimeoutMs);
  if (!write)
    if (rc = Scalar(a.db, "PRAGMA query_only=ON", nullptr); rc != SQLITE_OK) return fail(rc);

  // The first read of the file is where a file that is not a database shows.
  std::string version;
  if (rc = Scalar(a.db, "PRAGMA user_version", &version); rc != SQLITE_OK) return fail(rc);
  // A file with no pages yet is new: made below with no disk syncs, then synced once as a whole
  // (see SyncNewFile): two syncs at the first start instead of nine.
  bool fresh = false;
  if (write) {
    std::string pages;
    if (rc = Scalar(a.db, "PRAGMA page_count", &pages); rc != SQLITE_OK) return fail(rc);
    fresh = pages == "0";
    // A new file frees the pages of pruned rows. Set before the switch to the write-ahead log,
    // which writes the file's first page: after that the setting would not take. An existing file
    // keeps its own, and is not written to before it is checked.
    if (fresh) {
      if (rc = Scalar(a.db, "PRAGMA synchronous=OFF", nullptr); rc != SQLITE_OK) return fail(rc);
      if (rc = Scalar(a.db, "PRAGMA auto_vacuum=INCREMENTAL", nullptr); rc != SQLITE_OK) return fail(rc);
    }
    std::string journal;
    if (rc = Scalar(a.db, "PRAGMA journal_mode=WAL", &journal); rc != SQLITE_OK) return fail(rc);
    // Every commit to a store in use is synced: a row is acknowledged only once it is on the disk.
    if (!fresh)
      if (rc = Scalar(a.db, "PRAGMA synchronous=FULL", nullptr); rc != SQLITE_OK) return fail(rc);
  }
  std::string problem;
  if (rc = QuickCheck(a.db, problem); rc != SQLITE_OK) return fail(rc);
  if (!problem.empty()) {
    a.corrupt = true;
    a.error = "integrity check: " + problem;
    Close(a.db);
    return a;
  }
  if (std::atoi(version.c_str()) > kSchemaVersion) {
    a.error = "written by a newer version of the game (schema " + version + ")";
    Close(a.db);
    return a;
  }
  if (write) {
    if (rc = Scalar(a.db, kCreate, nullptr); rc != SQLITE_OK) return fail(rc);
    // Written only when it changes: writing it again would be a transaction, and a disk sync, at
    // every start.
    if (std::atoi(version.c_str()) != kSchemaVersion) {
      const std::string setVersion = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
      if (rc = Scalar(a.db, setVersion.c_str(), nullptr); rc != SQLITE_OK) return fail(rc);
    }
    if (fresh) {
      if (rc = Scalar(a.db, "PRAGMA synchronous=FULL", nullptr); rc != SQLITE_OK) return fail(rc);
      if (std::string why = SyncNewFile(path); !why.empty()) {
        a.error = why;
        Close(a.db);
        return a;
      }
    }
  }
  return a;
}

// "20261223T101530Z": part of the name a corrupt file is set aside under.
std::string CompactUtc(std::chrono::system_clock::time_point when) {
  std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::array<char, 32> buffer{};
  std::strftime(buffer.data(), buffer.size(), "%Y%m%dT%H%M%SZ", &tm);
  return buffer.data();
}

// Renames the database and its -wal/-shm companions to a name of their own beside them.
// Returns the new name of the database, or empty with `error` set.
std::filesystem::path SetAside(const std::filesystem::path& path, std::string& error) {
  std::error_code ec;
  const std::string base = path.string() + ".corrupt-" + CompactUtc(std::chrono::system_clock::now());
  std::filesystem::path aside = base;
  for (int n = 1; std::filesystem::exists(aside, ec) && n < 1000; ++n) aside = base + "-" + std::to_string(n);
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    error = ec.message();
    return {};
  }
  // The write-ahead log may hold committed rows: it stays with its database.
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::filesystem::path from = path.string() + suffix;
    if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, aside.string() + suffix, ec);
  }
  return aside;
}

std::string Column(sqlite3_stmt* st, int i) {
  const unsigned char* text = sqlite3_column_text(st, i);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(st, i)))
              : std::string();
}

}  // namespace

AnalyticsStore::Opened AnalyticsStore::Open(const std::filesystem::path& dataDirectory, Mode mode) {
  const std::filesystem::path dir = dataDirectory.empty() ? std::filesystem::path(".") : dataDirectory;
  const std::filesystem::path path = dir / kFileName;
  const std::string notRecorded = "Analytics events are not recorded this run: ";
  Opened out;
  std::error_code ec;

  if (mode == Mode::ReadOnly) {
    if (!std::filesystem::exists(path, ec)) return out;
  } else {
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      out.warning = notRecorded + "cannot create the directory " + Quoted(dir) + " (" + ec.message() + ")";
      return out;
    }
  }

  Attempt a = TryOpen(path, mode);
  std::string note;
  if (!a.db && a.corrupt && mode == Mode::ReadWrite) {
    std::string renameError;
    std::filesystem::path aside = SetAside(path, renameError);
    if (aside.empty()) {
      out.warning = notRecorded + "the analytics store " + Quoted(path) + " is damaged (" + a.error +
                    ") and cannot be set aside (" + renameError + ")";
      return out;
    }
    note = "The analytics store " + Quoted(path) + " was damaged (" + a.error + "); it was set aside as " +
           Quoted(aside) + " and a new one was started";
    a = TryOpen(path, mode);
  }
  if (!a.db) {
    out.locked = a.locked;
    if (mode == Mode::ReadOnly) {
      out.warning = "Cannot read the analytics store " + Quoted(path) + " (" + a.error + ")";
    } else {
      out.warning = (note.empty() ? "" : note + ". ") + notRecorded + "cannot open the analytics store " +
                    Quoted(path) + " (" + a.error + ")";
    }
    return out;
  }

  std::unique_ptr<AnalyticsStore> store(new AnalyticsStore(a.db, path));
  std::string prepareError;
  if (!store->Prepare(prepareError)) {
    out.warning = mode == Mode::ReadOnly
                      ? "Cannot read the analytics store " + Quoted(path) + " (" + prepareError + ")"
                      : notRecorded + prepareError;
    return out;
  }
  out.store = std::move(store);
  out.warning = note;
  return out;
}

AnalyticsStore::AnalyticsStore(sqlite3* db, std::filesystem::path path) : db_(db), path_(std::move(path)) {}

AnalyticsStore::~AnalyticsStore() {
  for (sqlite3_stmt* st : {insert_, oldest_, all_, remove_, count_}) sqlite3_finalize(st);
  sqlite3_close_v2(db_);
}

bool AnalyticsStore::Prepare(std::string& error) {
  const std::string select = std::string("SELECT ") + kColumns + " FROM events";
  const std::pair<sqlite3_stmt**, std::string> statements[] = {
      {&insert_, "INSERT INTO events (time, session, sdk, event, values_json) VALUES (?1, ?2, ?3, ?4, ?5)"},
      {&oldest_, select + " WHERE id > ?1 ORDER BY id LIMIT ?2"},
      {&all_, select + " ORDER BY id"},
      {&remove_, "DELETE FROM events WHERE id = ?1"},
      {&count_, "SELECT count(*) FROM events"},
  };
  for (const auto& [slot, sql] : statements) {
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) != SQLITE_OK) {
      error = "the analytics store " + Quoted(path_) + " does not hold the expected events table (" +
              sqlite3_errmsg(db_) + ")";
      return false;
    }
  }
  return true;
}

std::string AnalyticsStore::Failure(const std::string& what) const {
  return "Cannot " + what + " the analytics store " + Quoted(path_) + " (" + sqlite3_errmsg(db_) + ")";
}

bool AnalyticsStore::Exec(const char* sql, std::string& error) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  error = Failure(std::string("run ") + sql + " on");
  return false;
}

bool AnalyticsStore::Append(const std::string& session, const AnalyticsEvent& event,
                            std::chrono::system_clock::time_point when, std::string& error) {
  return AppendAll(session, {Row{event, when}}, error);
}

bool AnalyticsStore::AppendAll(const std::string& session, const std::vector<Row>& rows, std::string& error) {
  if (rows.empty()) return true;
  if (!Exec("BEGIN IMMEDIATE", error)) return false;
  for (const Row& row : rows)
    if (!Insert(session, row.event, row.when, error)) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
  if (!Exec("COMMIT", error)) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

bool AnalyticsStore::Prune(std::int64_t keep, std::int64_t& dropped, std::string& error) {
  dropped = 0;
  std::int64_t count = 0;
  if (!Count(count, error)) return false;
  if (count <= keep) return true;
  const std::string sql = "DELETE FROM events WHERE id IN (SELECT id FROM events ORDER BY id LIMIT " +
                          std::to_string(count - keep) + ")";
  if (!Exec(sql.c_str(), error)) return false;
  dropped = count - keep;
  // Hands the freed pages back to the file system (a no-op for a file made without auto_vacuum).
  sqlite3_exec(db_, "PRAGMA incremental_vacuum", nullptr, nullptr, nullptr);
  return true;
}

bool AnalyticsStore::Insert(const std::string& session, const AnalyticsEvent& event,
                            std::chrono::system_clock::time_point when, std::string& error) {
  // Replace invalid UTF-8 rather than throw: the column must hold valid JSON.
  const std::string values = event.values.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const std::string time = FormatUtcTime(when);
  sqlite3_bind_text(insert_, 1, time.c_str(), static_cast<int>(time.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(insert_, 2, session.c_str(), static_cast<int>(session.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(insert_, 3, event.sdk.c_str(), static_cast<int>(event.sdk.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(insert_, 4, event.event.c_str(), static_cast<int>(event.event.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(insert_, 5, values.c_str(), static_cast<int>(values.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(insert_);
  if (rc != SQLITE_DONE) error = Failure("append to");
  sqlite3_reset(insert_);
  sqlite3_clear_bindings(insert_);
  return rc == SQLITE_DONE;
}

bool AnalyticsStore::Read(sqlite3_stmt* st, const std::function<void(const StoredAnalyticsEvent&)>& visit,
                          std::string& error) {
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    StoredAnalyticsEvent row;
    row.id = sqlite3_column_int64(st, 0);
    row.time = Column(st, 1);
    row.session = Column(st, 2);
    row.sdk = Column(st, 3);
    row.event = Column(st, 4);
    const std::string text = Column(st, 5);
    row.values = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (row.values.is_discarded()) {
      row.values = text;
      row.valuesReadable = false;
    }
    visit(row);
  }
  if (rc != SQLITE_DONE) error = Failure("read");
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return rc == SQLITE_DONE;
}

bool AnalyticsStore::Oldest(std::size_t limit, std::int64_t afterId, std::vector<StoredAnalyticsEvent>& rows,
                            std::string& error) {
  rows.clear();
  sqlite3_bind_int64(oldest_, 1, afterId);
  sqlite3_bind_int64(oldest_, 2, static_cast<sqlite3_int64>(limit));
  return Read(
      oldest_, [&](const StoredAnalyticsEvent& row) { rows.push_back(row); }, error);
}

bool AnalyticsStore::ForEach(const std::function<void(const StoredAnalyticsEvent&)>& visit,
                             std::string& error) {
  return Read(all_, visit, error);
}

bool AnalyticsStore::Delete(const std::vector<std::int64_t>& ids, std::string& error) {
  if (ids.empty()) return true;
  if (!Exec("BEGIN IMMEDIATE", error)) return false;
  for (std::int64_t id : ids) {
    sqlite3_bind_int64(remove_, 1, id);
    const int rc = sqlite3_step(remove_);
    sqlite3_reset(remove_);
    if (rc != SQLITE_DONE) {
      error = Failure("delete from");
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
  }
  if (!Exec("COMMIT", error)) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

bool AnalyticsStore::Count(std::int64_t& count, std::string& error) {
  const int rc = sqlite3_step(count_);
  if (rc == SQLITE_ROW) count = sqlite3_column_int64(count_, 0);
  if (rc != SQLITE_ROW) error = Failure("count the rows of");
  sqlite3_reset(count_);
  return rc == SQLITE_ROW;
}

std::string NewAnalyticsSessionId() {
  std::random_device entropy;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t word = entropy();
    for (int nibble = 0; nibble < 8; ++nibble) id.push_back(kHex[(word >> (nibble * 4)) & 0xf]);
  }
  return id;
}

std::string FormatUtcTime(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(when.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  long millis = static_cast<long>(ms % 1000);
  if (millis < 0) {
    millis += 1000;
    --seconds;
  }
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  std::array<char, 48> buffer{};
  const std::size_t n = std::strftime(buffer.data(), buffer.size(), "%Y-%m-%dT%H:%M:%S", &tm);
  std::snprintf(buffer.data() + n, buffer.size() - n, ".%03ldZ", millis);
  return buffer.data();
}

}  // namespace engine
