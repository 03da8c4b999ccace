/*
 * Turns rows of the analytics store into counts per level and prints them as a table or as JSON.
 * RunAnalytics reads the options, opens the store read-only and streams its rows into an
 * AnalyticsReportBuilder; the finished report then goes to one of the two printers. The builder
 * keeps, per session, the level of the latest start not yet ended, so rows have to arrive in
 * recorded order or ends are credited to the wrong level.
 */
#include "app/AnalyticsCommand.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <optional>
#include <sstream>

#include "backends/FileSettingsStorage.h"

namespace sillage {

namespace {

constexpr const char* kUsage = R"(Usage: sillage analytics [--data-dir DIR] [--json]

Reports the local analytics store: per level number, how many times it was started, failed and
completed, and its completion rate (completions per start).

Options:
  --data-dir DIR   where the store lives (default: the user's data directory)
  --json           print a JSON document instead of a table
  --help           show this help
)";

// Gives nothing when the values are no object, hold no "level", or hold it as text or as a
// fraction; 3.0 is refused too, being stored as a floating-point number.
std::optional<std::int64_t> LevelOf(const nlohmann::json& values) {
  if (!values.is_object()) return std::nullopt;
  auto it = values.find("level");
  if (it == values.end()) return std::nullopt;
  // Tested before the signed case because is_number_integer() is true for unsigned values as well.
  // Without the range check 9223372036854775808, one above the signed maximum, would turn into a
  // negative level.
  if (it->is_number_unsigned()) {
    const auto u = it->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  return std::nullopt;
}

std::string Count(std::int64_t n, const char* noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// 3 completions of 4 starts give "75.0%". The result can pass 100%, since completions without an
// open start are also counted. The dash avoids a division by zero.
std::string Percent(const LevelStats& s) {
  if (s.starts == 0) return "-";
  std::ostringstream text;
  text << std::fixed << std::setprecision(1)
       << 100.0 * static_cast<double>(s.completions) / static_cast<double>(s.starts) << "%";
  return text.str();
}

}  // namespace

void AnalyticsReportBuilder::Add(const engine::StoredAnalyticsEvent& row) {
  // Both totals are taken before the filters below, so they cover rows of other SDKs and other
  // events too.
  ++events_;
  sessions_.insert(row.session);
  if (row.sdk != "publisher") return;
  const bool started = row.event == "level_started";
  const bool failed = row.event == "level_failed";
  const bool completed = row.event == "level_completed";
  if (!started && !failed && !completed) return;
  const std::optional<std::int64_t> level = LevelOf(row.values);
  if (!level) {
    // The session's open start stays as it was, so a later readable end can still be matched to
    // it.
    ++unreadable_;
    return;
  }
  if (started) {
    LevelStats& s = levels_[*level];
    s.level = *level;
    ++s.starts;
    // A second start in the same session replaces the first, which then stays counted as a start
    // without an end.
    openStart_[row.session] = *level;
    return;
  }
  std::int64_t of;
  // With an open start the event's own number is not used: a start of 4 followed by a completion
  // carrying 5 counts for 4. Erasing the entry lets a start be ended only once.
  if (auto open = openStart_.find(row.session); open != openStart_.end()) {
    of = open->second;
    openStart_.erase(open);
  } else {
    // Without an open start, a completion carrying 5 counts for 4 and a failure carrying 5 for 5.
    // The smallest integer is kept as it is, because subtracting one from it would overflow.
    of = completed && *level > std::numeric_limits<std::int64_t>::min() ? *level - 1 : *level;
  }
  LevelStats& s = levels_[of];
  s.level = of;
  ++(completed ? s.completions : s.failures);
}

// Copies the counts without changing the builder. The map's order puts the levels in ascending
// order.
AnalyticsReport AnalyticsReportBuilder::Finish() const {
  AnalyticsReport report;
  for (const auto& [level, stats] : levels_) report.levels.push_back(stats);
  report.events = events_;
  report.sessions = static_cast<std::int64_t>(sessions_.size());
  report.unreadable = unreadable_;
  return report;
}

AnalyticsReport BuildAnalyticsReport(const std::vector<engine::StoredAnalyticsEvent>& rows) {
  AnalyticsReportBuilder builder;
  for (const auto& row : rows) builder.Add(row);
  return builder.Finish();
}

nlohmann::json AnalyticsReportJson(const AnalyticsReport& report) {
  nlohmann::json levels = nlohmann::json::array();
  for (const LevelStats& s : report.levels) {
    // Null keeps a level without a recorded start apart from one that was started but not
    // completed, whose rate is 0.
    nlohmann::json rate = nullptr;
    // A fraction here, not a percentage: 3 completions of 4 starts give 0.75.
    if (s.starts > 0) rate = static_cast<double>(s.completions) / static_cast<double>(s.starts);
    levels.push_back({{"level", s.level},
                      {"starts", s.starts},
                      {"failures", s.failures},
                      {"completions", s.completions},
                      {"completionRate", rate}});
  }
  nlohmann::json doc = {
      {"levels", std::move(levels)}, {"events", report.events}, {"sessions", report.sessions}};
  if (report.unreadable > 0) doc["unreadable"] = report.unreadable;
  return doc;
}

void PrintAnalyticsTable(const AnalyticsReport& report, std::ostream& out) {
  const std::vector<std::string> header = {"level", "starts", "failures", "completions", "completion rate"};
  std::vector<std::vector<std::string>> rows;
  for (const LevelStats& s : report.levels)
    rows.push_back({std::to_string(s.level), std::to_string(s.starts), std::to_string(s.failures),
                    std::to_string(s.completions), Percent(s)});
  // Each column is as wide as its longest cell, header included. That keeps the unsigned
  // subtraction in the padding below from wrapping.
  std::vector<std::size_t> width;
  for (const auto& h : header) width.push_back(h.size());
  for (const auto& row : rows)
    for (std::size_t i = 0; i < row.size(); ++i) width[i] = std::max(width[i], row[i].size());
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i) text += "  ";
      // Pads on the left, so numbers line up at their last digit: 12 under "level" gets three
      // spaces.
      text += std::string(width[i] - cells[i].size(), ' ') + cells[i];
    }
    out << text << "\n";
  };
  line(header);
  for (const auto& row : rows) line(row);
}

int RunAnalytics(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> dataDir;
  bool json = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes effect when reached, so a wrong option standing before it is reported instead.
    if (a == "--help") {
      out << kUsage;
      return 0;
    }
    if (a == "--json") {
      json = true;
    } else if (a.rfind("--json=", 0) == 0) {
      err << "sillage analytics: --json takes no value\n";
      return 1;
    } else if (a == "--data-dir") {
      if (i + 1 >= args.size()) {
        err << "sillage analytics: --data-dir needs a value (see --help)\n";
        return 1;
      }
      // The next word is taken whatever it looks like, even if it starts with dashes. When the
      // option is repeated, the last one wins.
      dataDir = args[++i];
    } else if (a.rfind("--data-dir=", 0) == 0) {
      dataDir = a.substr(11);
    } else {
      err << "sillage analytics: unknown option '" << a << "' (see --help)\n";
      return 1;
    }
  }
  // Reached by "--data-dir=" as well as by an empty word after the flag.
  if (dataDir && dataDir->empty()) {
    err << "sillage analytics: --data-dir needs a directory\n";
    return 1;
  }
  const std::filesystem::path dir =
      dataDir ? std::filesystem::path(*dataDir) : engine::DefaultDataDirectory();
  const std::filesystem::path file = dir / engine::AnalyticsStore::kFileName;

  engine::AnalyticsStore::Opened opened =
      engine::AnalyticsStore::Open(dir, engine::AnalyticsStore::Mode::ReadOnly);
  // No store but a warning is an error; no store and no warning means nothing has been recorded,
  // and the run goes on to an empty report.
  if (!opened.store && !opened.warning.empty()) {
    err << "sillage analytics: " << opened.warning << "\n";
    return 1;
  }
  AnalyticsReportBuilder builder;
  if (opened.store) {
    std::string error;
    // Nothing has been written to `out` yet, so a read error leaves no partial report behind.
    if (!opened.store->ForEach([&](const engine::StoredAnalyticsEvent& row) { builder.Add(row); }, error)) {
      err << "sillage analytics: " << error << "\n";
      return 1;
    }
  }
  const AnalyticsReport report = builder.Finish();

  // Comes before the messages for an empty store, so a reader of the JSON gets a document with an
  // empty "levels" array instead of a sentence.
  if (json) {
    out << AnalyticsReportJson(report).dump(2) << "\n";
    return 0;
  }
  if (!opened.store) {
    out << "No analytics recorded yet: there is no " << file.string() << "\n";
    return 0;
  }
  if (report.levels.empty()) {
    out << "No level events recorded yet in " << file.string() << " (" << Count(report.events, "event")
        << " in all)\n";
    return 0;
  }
  PrintAnalyticsTable(report, out);
  out << "\n"
      << Count(report.events, "event") << " from " << Count(report.sessions, "session") << " in "
      << file.string() << "\n";
  if (report.unreadable > 0)
    out << "note: " << report.unreadable
        << " publisher level events without a readable level number were left out\n";
  return 0;
}

}  // namespace sillage
