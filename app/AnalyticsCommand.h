#pragma once
// `sillage analytics [--data-dir DIR] [--json]`: what the local analytics store holds, per level
// number: how many times it was started, failed and completed, and its completion rate
// (completions per start). Counted from the publisher SDK's level events.
//
// A completion is reported with the stored level index already advanced (one more than its
// start), so each failure and completion is counted for the level of the start it ends: the
// most recent level start of the same session not yet ended. Without one (its start was
// forwarded and removed, say), a failure counts for its own number and a completion for its
// number minus one.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "backends/AnalyticsStore.h"

namespace sillage {

struct LevelStats {
  std::int64_t level = 0;
  std::int64_t starts = 0, failures = 0, completions = 0;
};

struct AnalyticsReport {
  std::vector<LevelStats> levels;  // by level number
  std::int64_t events = 0;         // every row, whatever its SDK
  std::int64_t sessions = 0;
  // Publisher level events left out because their level number could not be read.
  std::int64_t unreadable = 0;
};

// Takes the rows in the order they were recorded.
class AnalyticsReportBuilder {
 public:
  void Add(const engine::StoredAnalyticsEvent& row);
  AnalyticsReport Finish() const;

 private:
  std::map<std::int64_t, LevelStats> levels_;
  std::map<std::string, std::int64_t> openStart_;  // session -> level of its start not yet ended
  std::set<std::string> sessions_;
  std::int64_t events_ = 0, unreadable_ = 0;
};

AnalyticsReport BuildAnalyticsReport(const std::vector<engine::StoredAnalyticsEvent>& rows);

// {"levels": [{"level", "starts", "failures", "completions", "completionRate"}], "events",
// "sessions"}; completionRate is null for a level with no start.
nlohmann::json AnalyticsReportJson(const AnalyticsReport& report);
// An aligned table, one row per level.
void PrintAnalyticsTable(const AnalyticsReport& report, std::ostream& out);

// `args` are the words after "analytics". Exit codes: 0 a report (also of an empty or missing
// store); 1 a usage error or a store that cannot be read (message on `err` naming the flag or
// file).
int RunAnalytics(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sillage
