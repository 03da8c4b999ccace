// The SQLite analytics store on real files: rows read back whole and in order, values kept as
// JSON, outside text never changing the SQL, rows whole after the writer is killed, and damaged
// or unusable files handled with one warning and never silently lost.

#include <dlfcn.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "AnalyticsTestSupport.h"

// The disk syncs of this process are counted: SQLite's calls land here before the C library's.
namespace {
// Drives AnalyticsStore on real SQLite files and checks the outcome by reopening the store,
// through a separate raw connection, or from the file's bytes. Many tests close a store by leaving
// an inner scope, because what remains on disk after closing is what they check. States the store
// would not produce itself are made with WriteBytes or Sql. The counter below is raised by this
// program's own fsync and fdatasync and read around a single Append, to show that the row was
// synced before the call returned.
std::atomic<int> g_syncs{0};
template <class Fn>
int Counted(const char* name, int fd) {
  static const auto real = reinterpret_cast<Fn*>(dlsym(RTLD_NEXT, name));
  // Raised before the call, so a sync that fails is counted too; atomic because syncs may come
  // from more than one thread.
  ++g_syncs;
  return real(fd);
}
}  // namespace
// C linkage keeps the plain symbol name that SQLite's calls are bound to; a mangled C++ name would
// leave the counter at zero.
extern "C" int fsync(int fd) { return Counted<int(int)>("fsync", fd); }
extern "C" int fdatasync(int fd) { return Counted<int(int)>("fdatasync", fd); }

namespace analytics_test {
namespace {

using engine::AnalyticsStore;
using Clock = std::chrono::system_clock;

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
// Replaces any earlier content, and the temporary stream closes at the end of the statement, so
// the bytes can be read back at once.
void WriteBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Runs SQL on the file directly, as a hand edit or another program would.
void Sql(const fs::path& file, const std::string& sql) {
  // sqlite3_open creates the file if there is none, and several tests rely on this to make a store
  // by hand.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

using AnalyticsStoreTest = TempDirTest;

TEST_F(AnalyticsStoreTest, RowsReadBackWholeInOrderAcrossReopening) {
  // A fixed instant makes the stored text predictable; the 45 milliseconds check that the fraction
  // is padded to three digits, .045.
  const Clock::time_point when = Clock::from_time_t(1798028130) + std::chrono::milliseconds(45);
  // Nesting, a non-ASCII letter and quotes would each show a fault in the trip through JSON text.
  const nlohmann::json params = {{"level", 3},
                                 {"params", {{"mode", "hard"}, {"note", "caf\u00e9 \"quoted\""}}}};
  {
    auto store = OpenStore(Data());  // the directory does not exist yet
    ASSERT_TRUE(store);
    std::string error;
    ASSERT_TRUE(store->Append("s1", {"social", "init"}, when, error)) << error;
    ASSERT_TRUE(store->Append("s1", {"publisher", "level_started", params}, when, error)) << error;
    ASSERT_TRUE(store->Append("s2",
                              {"game_analytics", "progression", {{"status", "fail"}, {"progression", "3"}}},
                              when + std::chrono::seconds(1), error))
        << error;
  }
  // The first store was closed by its scope, so these rows come from the file.
  auto store = OpenStore(Data());
  ASSERT_TRUE(store);
  auto rows = All(*store);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].id, 1);
  EXPECT_EQ(rows[1].id, 2);
  EXPECT_EQ(rows[2].id, 3);
  EXPECT_EQ(rows[0].time, "2026-12-23T12:15:30.045Z");
  EXPECT_EQ(rows[2].time, "2026-12-23T12:15:31.045Z");
  EXPECT_EQ(rows[0].session, "s1");
  EXPECT_EQ(rows[2].session, "s2");
  EXPECT_EQ(rows[0].sdk, "social");
  EXPECT_EQ(rows[0].event, "init");
  // An event appended without values reads back as an empty object, not null.
  EXPECT_EQ(rows[0].values, nlohmann::json::object());
  EXPECT_EQ(rows[1].values, params);
  EXPECT_TRUE(rows[1].valuesReadable);
  EXPECT_EQ(rows[2].values["status"], "fail");
  EXPECT_TRUE(fs::exists(Data() / "analytics.sqlite3"));
}

TEST_F(AnalyticsStoreTest, OldestAndDeleteWorkByIdAndDeleteIsAllOrNothing) {
  auto store = OpenStore(Data());
  ASSERT_TRUE(store);
  std::string error;
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(store->Append("s", Level("level_started", i), error)) << error;

  std::vector<engine::StoredAnalyticsEvent> rows;
  // The arguments are a limit and an id to start after: 3 rows after id 0 are ids 1 to 3, holding
  // levels 0 to 2.
  ASSERT_TRUE(store->Oldest(3, 0, rows, error)) << error;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows.front().id, 1);
  EXPECT_EQ(rows.back().values["level"], 2);
  // Only ids 6 and 7 lie after 5, so the limit of 10 is not reached. The vector held three rows
  // before and holds two now: each call replaces its content.
  ASSERT_TRUE(store->Oldest(10, 5, rows, error)) << error;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.front().id, 6);

  ASSERT_TRUE(store->Delete({1, 2, 3}, error)) << error;
  EXPECT_EQ(Count(*store), 4);
  ASSERT_TRUE(store->Oldest(1, 0, rows, error)) << error;
  EXPECT_EQ(rows.front().id, 4);

  // A deletion that cannot finish (another connection holds the write lock past the busy
  // timeout) removes nothing.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((Data() / "analytics.sqlite3").c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, without changing anything.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(store->Delete({4, 5}, error));
  EXPECT_NE(error.find("analytics.sqlite3"), std::string::npos) << error;
  // The lock has to be released here, or the deletion and the append below would fail as well.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(Count(*store), 4);

  // Ids are never reused, even for the newest row once deleted.
  ASSERT_TRUE(store->Delete({7}, error)) << error;
  ASSERT_TRUE(store->Append("s", Level("level_started", 9), error)) << error;
  // Row 7 is gone and the new row got id 8, so exactly one row lies after id 6.
  ASSERT_TRUE(store->Oldest(10, 6, rows, error)) << error;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.front().id, 8);
}

TEST_F(AnalyticsStoreTest, OutsideTextIsStoredVerbatimAndNeverChangesTheSql) {
  auto store = OpenStore(Data());
  ASSERT_TRUE(store);
  // Pasted into a statement, this would close the quoted text and drop the table. Bound as a value
  // it is only text, and the later append and read need the table to be there still.
  const std::string hostile = "x'); DROP TABLE events; --";
  std::string error;
  ASSERT_TRUE(store->Append(hostile, {hostile, hostile, {{hostile, hostile}}}, error)) << error;
  // Invalid UTF-8 is replaced, so the column still holds valid JSON.
  ASSERT_TRUE(
      store->Append("s", {"publisher", "level_started", {{"name", std::string("bad \xff byte")}}}, error))
      << error;
  auto rows = All(*store);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].session, hostile);
  EXPECT_EQ(rows[0].sdk, hostile);
  EXPECT_EQ(rows[0].event, hostile);
  EXPECT_EQ(rows[0].values[hostile], hostile);
  EXPECT_TRUE(rows[1].valuesReadable);
  // The byte ff is not valid UTF-8 and comes back as U+FFFD, whose encoding is the three bytes ef
  // bf bd.
  EXPECT_EQ(rows[1].values["name"], "bad \xef\xbf\xbd byte");
}

TEST_F(AnalyticsStoreTest, RowsAreWholeAfterTheWriterIsKilledMidStream) {
  {
    // The scope also closes the connection before the fork, since an SQLite connection must not be
    // carried into a child process.
    auto store = OpenStore(Data());  // made before the fork: the child only appends
    ASSERT_TRUE(store);
  }
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child appends for ever; after 50 rows it tells the parent, which kills it mid-stream.
    ::close(ready[0]);
    auto opened = AnalyticsStore::Open(Data());
    // _exit leaves without running the test framework's cleanup a second time in the child. The
    // codes 2, 3 and 4 tell a failed open, append and pipe write apart.
    if (!opened.store) ::_exit(2);
    const std::string padding(2000, 'p');  // rows span pages, so a torn write would show
    std::string error;
    for (int i = 0;; ++i) {
      if (!opened.store->Append("child", {"publisher", "level_started", {{"level", i}, {"pad", padding}}},
                                error))
        ::_exit(3);
      // Rows 0 to 50 have been appended by now, which is 51 rows and the least the parent expects
      // below.
      if (i == 50 && ::write(ready[1], "x", 1) != 1) ::_exit(4);
    }
  }
  ::close(ready[1]);
  char byte = 0;
  // Blocks until the child reports. If the child exits early, read returns 0 instead of hanging,
  // because the parent has closed its own copy of the write end.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child wrote its first rows";
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  // Waiting makes sure the child is gone, and its file locks with it, before the store is opened
  // again.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child was still appending when it was killed";

  auto store = OpenStore(Data());
  ASSERT_TRUE(store);
  auto rows = All(*store);
  ASSERT_GE(rows.size(), 51u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    // Ids start at 1 and levels at 0, so the row at index i must have id i + 1 and level i; a lost
    // or repeated row breaks the match.
    EXPECT_EQ(rows[i].id, static_cast<std::int64_t>(i + 1)) << "no gap, no half row";
    ASSERT_TRUE(rows[i].valuesReadable);
    EXPECT_EQ(rows[i].values["level"], static_cast<int>(i));
    EXPECT_EQ(rows[i].values["pad"].get<std::string>().size(), 2000u);
  }
  std::string error;
  EXPECT_TRUE(store->Append("parent", Level("level_started", 0), error)) << "still writable: " << error;
}

// A file that is not a database, or one whose pages were damaged, is renamed aside whole and
// a fresh store started; the warning names both files.
TEST_F(AnalyticsStoreTest, ADamagedFileIsSetAsideWithAWarningAndAFreshStoreStarts) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
  } cases[] = {
      {"text", [](const fs::path& f) { WriteBytes(f, "this is not a database\n"); }},
      {"header only",
       [](const fs::path& f) { WriteBytes(f, std::string("SQLite format 3\0", 16) + "junk"); }},
      {"damaged pages",
       [](const fs::path& f) {
         {
           // This case needs a real store with several pages; its scope closes it, so the bytes
           // read next are the whole database.
           auto store = OpenStore(f.parent_path());
           std::string error;
           for (int i = 0; i < 40; ++i)
             store->Append(
                 "s", {"publisher", "level_started", {{"level", i}, {"pad", std::string(500, 'x')}}}, error);
         }
         std::string bytes = ReadBytes(f);
         ASSERT_GT(bytes.size(), 3 * 4096u);
         // The first 4096 bytes stay intact, so the file still begins like a database and the
         // damage lies further in. From there each seventh byte is overwritten with the low byte
         // of i * 31: 0 at 4096, 217 at 4103. The pattern is the same on each run.
         for (std::size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i * 31);
         WriteBytes(f, bytes);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Data());
    fs::create_directories(Data());
    const fs::path file = Data() / "analytics.sqlite3";
    c.damage(file);
    // Taken after the damage and before the open, to compare with the file that is set aside.
    const std::string original = ReadBytes(file);

    // Called directly because OpenStore fails the test on any warning, and here a warning is
    // expected.
    AnalyticsStore::Opened opened = AnalyticsStore::Open(Data());
    ASSERT_TRUE(opened.store) << opened.warning;
    EXPECT_NE(opened.warning.find(file.string()), std::string::npos) << opened.warning;
    EXPECT_NE(opened.warning.find("set aside"), std::string::npos) << opened.warning;

    std::vector<fs::path> aside;
    // The whole name must match: the store's name, then a stamp of eight digits, T, six digits and
    // Z.
    const std::regex asideName(R"(analytics\.sqlite3\.corrupt-\d{8}T\d{6}Z)");
    for (const auto& entry : fs::directory_iterator(Data()))
      if (std::regex_match(entry.path().filename().string(), asideName)) aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(opened.warning.find(aside[0].string()), std::string::npos) << opened.warning;
    EXPECT_EQ(ReadBytes(aside[0]), original) << "the damaged file is kept as it was";

    std::string error;
    EXPECT_TRUE(opened.store->Append("s", Level("level_started", 0), error)) << error;
    // One row means the fresh store took nothing over from the damaged file.
    EXPECT_EQ(Count(*opened.store), 1);
  }
}

TEST_F(AnalyticsStoreTest, AStoreThatCannotBeOpenedIsLeftAloneWithAWarning) {
  struct Case {
    const char* name;
    std::function<fs::path()> make;  // returns the data directory to open
    const char* fragment;            // what the warning names
  } cases[] = {
      {"data directory is a file",
       [this] {
         // The data directory would lie below a plain file, so it cannot be created.
         WriteBytes(dir_ / "plain", "a file");
         return dir_ / "plain" / "data";
       },
       "cannot create the directory"},
      {"store is a directory",
       [this] {
         fs::create_directories(Data() / "analytics.sqlite3");
         return Data();
       },
       "analytics.sqlite3"},
      {"written by a newer game",
       [this] {
         fs::create_directories(Data());
         // The store writes version 1, so 99 can only come from a later format.
         Sql(Data() / "analytics.sqlite3", "PRAGMA user_version=99");
         return Data();
       },
       "newer version"},
      {"another program's table",
       [this] {
         fs::create_directories(Data());
         // The version is 0 here, as in a store from before versions were written, so it is the
         // table's columns that give it away.
         Sql(Data() / "analytics.sqlite3", "CREATE TABLE events (x INTEGER)");
         return Data();
       },
       "expected events table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Data());
    // Runs after the wipe, since most of these cases build their files inside Data().
    const fs::path dir = c.make();
    AnalyticsStore::Opened opened = AnalyticsStore::Open(dir);
    EXPECT_FALSE(opened.store);
    EXPECT_NE(opened.warning.find(c.fragment), std::string::npos) << opened.warning;
    EXPECT_NE(opened.warning.find("not recorded"), std::string::npos) << opened.warning;
    // In the first case the directory does not exist, and listing it would throw.
    if (fs::is_directory(dir)) {
      for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << "nothing set aside";
    }
  }
}

// A pragma's value on a connection of the test's own.
long long Pragma(sqlite3* db, const char* name) {
  sqlite3_stmt* st = nullptr;
  const std::string sql = std::string("PRAGMA ") + name;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
  const long long value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  // Without this the statement would stay open and keep sqlite3_close from closing the connection.
  sqlite3_finalize(st);
  return value;
}

TEST_F(AnalyticsStoreTest, TheSchemaVersionIsWrittenWhereItIsMissingAndACurrentStoreOpensWithoutAWrite) {
  // A store from before versions were written: the open brings its version up.
  fs::create_directories(Data());
  const fs::path file = Data() / "analytics.sqlite3";
  // SQLite gives a new file user_version 0, which here stands for a store without a version.
  Sql(file,
      "CREATE TABLE events (id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL, session TEXT NOT NULL, "
      "sdk TEXT NOT NULL, event TEXT NOT NULL, values_json TEXT NOT NULL CHECK (json_valid(values_json)))");
  // Kept open for the whole test, because data_version values can be compared only when read on
  // the same connection.
  sqlite3* watcher = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &watcher), SQLITE_OK);
  ASSERT_EQ(Pragma(watcher, "user_version"), 0);
  {
    AnalyticsStore::Opened opened = AnalyticsStore::Open(Data());
    ASSERT_TRUE(opened.store) << opened.warning;
    EXPECT_EQ(Pragma(watcher, "user_version"), 1);
  }
  // Opening it again commits nothing (another connection's commit would change data_version):
  // no transaction, so no disk sync, before the game's first frame.
  const long long before = Pragma(watcher, "data_version");
  {
    AnalyticsStore::Opened opened = AnalyticsStore::Open(Data());
    ASSERT_TRUE(opened.store) << opened.warning;
    EXPECT_EQ(Pragma(watcher, "data_version"), before);
  }
  sqlite3_close(watcher);
}

TEST_F(AnalyticsStoreTest, PruningANewStoreHandsItsPagesBack) {
  const fs::path file = Data() / "analytics.sqlite3";
  const std::string note(2000, 'x');
  {
    auto store = OpenStore(Data());
    ASSERT_TRUE(store);
    std::vector<AnalyticsStore::Row> rows;
    // 300 notes of 2000 characters come to at least 600,000 bytes, so the later drop in size is
    // easy to tell from fixed overhead.
    for (int i = 0; i < 300; ++i)
      rows.push_back({{"publisher", "level_started", {{"note", note}}}, Clock::now()});
    std::string error;
    ASSERT_TRUE(store->AppendAll("s1", rows, error)) << error;
  }
  // Measured after the scope has closed the store, so that the size does not miss rows still in
  // the log.
  const auto full = fs::file_size(file);
  {
    auto store = OpenStore(Data());
    ASSERT_TRUE(store);
    std::int64_t dropped = 0;
    std::string error;
    // Prune is told how many rows to keep, not how many to remove: 300 - 10 = 290 are dropped.
    ASSERT_TRUE(store->Prune(10, dropped, error)) << error;
    EXPECT_EQ(dropped, 290);
  }
  // Closed, the log is folded into the file: what the pruned rows held is gone from its size.
  EXPECT_LT(fs::file_size(file), full / 4) << "was " << full;
}

TEST_F(AnalyticsStoreTest, AnAppendIsOnTheDiskWhenItReturnsInANewStoreAsInAnOldOne) {
  for (const char* store : {"new", "old"}) {
    SCOPED_TRACE(store);
    auto opened = OpenStore(Data());  // made by the first round, opened again by the second
    ASSERT_TRUE(opened);
    // Read after the open, so that syncs made while creating or opening the store are not credited
    // to the append.
    const int before = g_syncs;
    std::string error;
    ASSERT_TRUE(opened->Append("s", Level("level_started", 1), error)) << error;
    EXPECT_GT(g_syncs - before, 0) << "an acknowledged row must survive a power cut";
  }
}

TEST_F(AnalyticsStoreTest, ReadOnlyNeverCreatesNorChangesAFile) {
  AnalyticsStore::Opened missing = AnalyticsStore::Open(Data(), AnalyticsStore::Mode::ReadOnly);
  EXPECT_FALSE(missing.store);
  // No store and no warning together mean nothing has been recorded yet, which a caller can tell
  // from a file that could not be read.
  EXPECT_EQ(missing.warning, "");
  EXPECT_FALSE(fs::exists(Data())) << "no directory made";

  fs::create_directories(Data());
  const fs::path file = Data() / "analytics.sqlite3";
  WriteBytes(file, "garbage");
  // A writing open would rename this file; a reading one reports it and leaves it where it is.
  AnalyticsStore::Opened damaged = AnalyticsStore::Open(Data(), AnalyticsStore::Mode::ReadOnly);
  EXPECT_FALSE(damaged.store);
  EXPECT_NE(damaged.warning.find(file.string()), std::string::npos) << damaged.warning;
  EXPECT_EQ(ReadBytes(file), "garbage");
  EXPECT_EQ(std::distance(fs::directory_iterator(Data()), fs::directory_iterator()), 1)
      << "nothing set aside";

  // The garbage has to go first, or the writer's open would set it aside with a warning and
  // OpenStore would fail the test.
  fs::remove(file);
  {
    auto writer = OpenStore(Data());
    std::string error;
    ASSERT_TRUE(writer->Append("s", Level("level_started", 1), error)) << error;
  }
  AnalyticsStore::Opened reader = AnalyticsStore::Open(Data(), AnalyticsStore::Mode::ReadOnly);
  ASSERT_TRUE(reader.store) << reader.warning;
  EXPECT_EQ(All(*reader.store).size(), 1u);
  std::string error;
  EXPECT_FALSE(reader.store->Append("s", Level("level_started", 2), error)) << "a reader never writes";
  // Closes the reader before the directory is listed, as SQLite may keep its side files while a
  // connection is open.
  reader.store.reset();
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(Data())) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"analytics.sqlite3"}) << "no -wal/-shm left behind";
}

TEST_F(AnalyticsStoreTest, AHandEditedRowWithBadJsonIsReadAsItsText) {
  { OpenStore(Data()); }
  Sql(Data() / "analytics.sqlite3",
      "PRAGMA ignore_check_constraints=ON; INSERT INTO events (time, session, sdk, event, values_json) "
      "VALUES ('t', 's', 'publisher', 'level_started', '{level: 3')");
  auto store = OpenStore(Data());
  ASSERT_TRUE(store);
  auto rows = All(*store);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_FALSE(rows[0].valuesReadable);
  // The values become a JSON string holding the raw text, the form the report test uses for one of
  // its rows without a level.
  EXPECT_EQ(rows[0].values, "{level: 3");
}

TEST(AnalyticsSessionId, IsThirtyTwoHexDigitsAndFreshEachTime) {
  const std::string a = engine::NewAnalyticsSessionId(), b = engine::NewAnalyticsSessionId();
  // regex_match covers the whole string, so a longer id, a dash or an upper-case digit would fail.
  EXPECT_TRUE(std::regex_match(a, std::regex("[0-9a-f]{32}"))) << a;
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace analytics_test
