/*
 * Reads the command line and hands the run to a subcommand, the installed window runner or the
 * headless runner. The options are first gathered into a map by name, then checked one after
 * another and copied into HeadlessOptions and WindowRequest, so no run starts before all of them
 * have passed. Some checks lean on earlier ones: --at is compared with the time limit and --ratio
 * multiplies the size. The argc/argv form keeps the program's path for finding the content and
 * passes on the standard streams.
 */
#include "app/Cli.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <optional>

#include "app/AnalyticsCommand.h"
#include "app/GameSenseCommand.h"
#include "app/Headless.h"
#include "app/SoundsCommand.h"
#include "app/WindowRun.h"
#include "backends/AnalyticsForwarder.h"
#include "backends/FileSettingsStorage.h"

#ifndef SILLAGE_VERSION
// Used when the build defines no version of its own.
#define SILLAGE_VERSION "0.0.0"
#endif

namespace sillage {

namespace {

constexpr const char* kUsage = R"(Usage: sillage [options]
       sillage gamesense [--config PATH]   try the desktop mouse haptics (SteelSeries GameSense)
       sillage analytics [--data-dir DIR] [--json]
                                           report the levels' starts, failures and completions
       sillage sounds DIR                  write every sound of the game as DIR/NAME.wav

Sillage: make each customer a perfume she is not allergic to.

Options:
  --headless            run without a window (default: a window to play in, or headless
                        with the built-in player when no display can be opened)
  --levels N            stop after N levels have ended and the next was loaded (default 1)
  --autoplay POLICY     built-in player: success, fail or random
  --script FILE         play the commands of FILE (wait S, tap NAME, click NAME, press NAME,
                        release [NAME], timescale X; NAME#k is the k-th object of that name)
  --record FILE         write every tap, click, press and release as a script to FILE that
                        --script FILE (same seed, fps, content and stored progress) replays
                        frame for frame; a window that records steps its clock 1/60 s a frame
  --trace FILE          write the JSON-lines trace to FILE ("-" for standard output)
  --seed N              seed of the shared random generator (default 1)
  --fps N               frames per second of the virtual clock (default 60)
  --max-seconds S       stop with exit code 3 after S seconds of game time (default 600)
  --data-dir DIR        where stored settings and the analytics store live
                        (default: the user's data directory)
  --analytics-url URL   also send the analytics events to this collector (http:// only);
                        SILLAGE_ANALYTICS_URL sets it too, the flag wins
  --content DIR         the content root (default: the shipped content)
  --screenshot FILE     render offscreen (no display needed) after --at seconds of game time
                        of what --autoplay or --script plays, write a PNG and exit
  --at SECONDS          game time of the screenshot (default 0)
  --size WxH            screenshot size in pixels (default 720x1280)
  --ratio R             pixels per CSS pixel of the screenshot: --size 390x844 --ratio 3 is a
                        1170x2532 picture of a 390x844 phone at pixel ratio 3 (default 1)
  --help                show this help
  --version             show the version

Exit codes: 0 done, 1 content or usage error (or progress or trace not written), 3 --max-seconds reached.
)";

// What the parser has to know about an option before its value is looked at.
struct Flag {
  bool takesValue;
};

// The parser accepts only the names listed here. A new option needs an entry, its handling in
// RunCommandLine and a line in the usage text.
const std::map<std::string, Flag> kFlags = {
    {"--headless", {false}},     {"--levels", {true}},     {"--autoplay", {true}}, {"--script", {true}},
    {"--trace", {true}},         {"--seed", {true}},       {"--fps", {true}},      {"--max-seconds", {true}},
    {"--data-dir", {true}},      {"--content", {true}},    {"--help", {false}},    {"--version", {false}},
    {"--analytics-url", {true}}, {"--screenshot", {true}}, {"--at", {true}},       {"--size", {true}},
    {"--ratio", {true}},
    {"--record", {true}},
};

// The collector address when no --analytics-url is given.
constexpr const char* kAnalyticsUrlVariable = "SILLAGE_ANALYTICS_URL";

// The executable's own path, to find content installed beside it.
const char* g_argv0 = nullptr;

// The whole text has to be a number that fits the type: "", "12x", " 12" and "+5" all give
// nothing, and so does "-1" for an unsigned type. For double, "inf" and "nan" do parse, so callers
// have to rule them out themselves.
template <class T>
std::optional<T> ParseNumber(const std::string& s) {
  T v{};
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Subcommands are recognised only as the first word and parse the remaining words themselves.
  // After an option, as in "--seed 2 analytics", the word is reported as an unknown option.
  if (!args.empty() && args[0] == "gamesense")
    return RunGameSense(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  if (!args.empty() && args[0] == "analytics")
    return RunAnalytics(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  if (!args.empty() && args[0] == "sounds")
    return RunSounds(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  std::map<std::string, std::string> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i], value;
    bool inlineValue = false;
    // Splits at the first '=' only, so "--record=a=b.txt" yields the value "a=b.txt".
    if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = a.substr(eq + 1);
      a = a.substr(0, eq);
      inlineValue = true;
    }
    auto f = kFlags.find(a);
    if (f == kFlags.end()) {
      err << "sillage: unknown option '" << args[i] << "' (see --help)\n";
      return 1;
    }
    if (f->second.takesValue && !inlineValue) {
      if (i + 1 >= args.size()) {
        err << "sillage: " << a << " needs a value (see --help)\n";
        return 1;
      }
      // Takes the next word even when it starts with a dash, which is what lets "--trace -" work.
      // It also means that "--seed --fps" takes "--fps" as the seed, which the number check then
      // refuses.
      value = args[++i];
    } else if (!f->second.takesValue && inlineValue) {
      err << "sillage: " << a << " takes no value\n";
      return 1;
    }
    // A repeated option keeps its last value; options without a value are stored with an empty
    // one, and count() tells whether they were given.
    given[a] = value;
  }
  // Looked at after the whole line has been parsed: an unknown option still fails, but a bad value
  // such as "--levels 0" does not keep the help from showing.
  if (given.count("--help")) {
    out << kUsage;
    return 0;
  }
  if (given.count("--version")) {
    out << "sillage " << SILLAGE_VERSION << "\n";
    return 0;
  }

  HeadlessOptions o;
  // Returns the exit code for a usage error, so a check can report and leave in one statement.
  auto bad = [&](const std::string& flag, const std::string& what) {
    err << "sillage: " << flag << " " << what << ", got '" << given[flag] << "'\n";
    return 1;
  };
  if (given.count("--levels")) {
    auto v = ParseNumber<int>(given["--levels"]);
    if (!v || *v < 1) return bad("--levels", "needs a whole number of at least 1");
    o.levels = *v;
  }
  if (given.count("--seed")) {
    auto v = ParseNumber<std::uint64_t>(given["--seed"]);
    if (!v) return bad("--seed", "needs a whole number");
    o.session.seed = *v;
  }
  if (given.count("--fps")) {
    auto v = ParseNumber<int>(given["--fps"]);
    if (!v || *v < 1 || *v > 1000) return bad("--fps", "needs a whole number from 1 to 1000");
    o.fps = *v;
  }
  if (given.count("--max-seconds")) {
    auto v = ParseNumber<double>(given["--max-seconds"]);
    // Written as !(*v > 0) so that NaN fails too, since every comparison with it is false.
    // Infinity parses as a number and is refused here; only the window run below sets it.
    if (!v || !(*v > 0) || !std::isfinite(*v)) return bad("--max-seconds", "needs a finite number above 0");
    o.maxSeconds = *v;
  }
  if (given.count("--autoplay")) {
    const std::string& p = given["--autoplay"];
    // Repeats the names ParseAutoplayPolicy knows, because the option is passed on as text. A new
    // policy has to be added in both places.
    if (p != "success" && p != "fail" && p != "random")
      return bad("--autoplay", "must be success, fail or random");
    if (given.count("--script")) {
      err << "sillage: --autoplay and --script exclude each other\n";
      return 1;
    }
    o.autoplay = p;
  }
  if (given.count("--script")) o.scriptFile = given["--script"];
  if (given.count("--trace")) o.traceFile = given["--trace"];
  if (given.count("--record")) {
    o.recordFile = given["--record"];
    if (o.recordFile.empty()) return bad("--record", "needs a file name");
  }
  if (given.count("--analytics-url")) {
    // An empty answer means the address is accepted. The flag is handled first, so the environment
    // variable is not even read when the flag is given, and a bad flag ends the run where a bad
    // variable only warns.
    if (std::string why = engine::CheckCollectorUrl(given["--analytics-url"]); !why.empty()) {
      // Does not go through bad(), which would print the value as typed instead of the form meant
      // for messages.
      err << "sillage: --analytics-url " << why << ", got '"
          << engine::CollectorUrlForMessages(given["--analytics-url"]) << "'\n";
      return 1;
    }
    o.analyticsUrl = given["--analytics-url"];
  } else if (const char* url = std::getenv(kAnalyticsUrlVariable); url && *url) {
    // A bad setting does not stop the game: it runs on and keeps its events in the store.
    if (std::string why = engine::CheckCollectorUrl(url); !why.empty()) {
      err << "sillage: warning: " << kAnalyticsUrlVariable << " " << why << " (got '"
          << engine::CollectorUrlForMessages(url) << "'); analytics events stay in the store\n";
    } else {
      o.analyticsUrl = url;
    }
  }
  // The program path is null when this overload is called without the argc/argv one.
  o.session.contentDir =
      given.count("--content") ? std::filesystem::path(given["--content"]) : DefaultContentDirectory(g_argv0);
  // An empty path joined with a file name would mean the current folder, which has to be asked for
  // as ".".
  if (given.count("--data-dir") && given["--data-dir"].empty())
    return bad("--data-dir", "needs a folder name (\".\" for the current folder)");
  o.session.dataDir =
      given.count("--data-dir") ? std::filesystem::path(given["--data-dir"]) : engine::DefaultDataDirectory();
  // Checked for the default folder as well as for a given one, before any runner is started.
  if (!std::filesystem::exists(o.session.contentDir / "scenes" / "main.json")) {
    err << "sillage: --content " << o.session.contentDir.string() << " holds no scenes/main.json\n";
    return 1;
  }
  const bool shot = given.count("--screenshot") > 0;
  WindowRequest window;
  // Refused rather than ignored, since only a screenshot run reads these options.
  if (!shot && (given.count("--at") || given.count("--size") || given.count("--ratio"))) {
    err << "sillage: --at, --size and --ratio go with --screenshot\n";
    return 1;
  }
  if (shot) {
    window.screenshotFile = given["--screenshot"];
    if (window.screenshotFile.empty()) return bad("--screenshot", "needs a file name");
    if (given.count("--at")) {
      auto v = ParseNumber<double>(given["--at"]);
      // The picture has to fall before the time limit, so --max-seconds must have been read by
      // now. With a limit of 600, 599.5 passes and 600 does not. The negated comparison also
      // catches NaN.
      if (!v || !(*v >= 0) || *v >= o.maxSeconds)
        return bad("--at", "needs a number from 0 to below --max-seconds");
      window.at = *v;
    }
    if (given.count("--size")) {
      const std::string& size = given["--size"];
      // Split at the first lower-case 'x'. "720x1280x2" fails because "1280x2" is not a whole
      // number, and a size without an 'x' fails as a missing width and height.
      auto x = size.find('x');
      auto w = x == std::string::npos ? std::nullopt : ParseNumber<int>(size.substr(0, x));
      auto h = x == std::string::npos ? std::nullopt : ParseNumber<int>(size.substr(x + 1));
      if (!w || !h || *w < 1 || *h < 1 || *w > 8192 || *h > 8192)
        return bad("--size", "needs WIDTHxHEIGHT in pixels, each from 1 to 8192");
      window.width = *w;
      window.height = *h;
    }
    if (given.count("--ratio")) {
      auto r = ParseNumber<double>(given["--ratio"]);
      // Applied after --size, or to the default size without it: 720x1280 at 0.5 becomes 360x640,
      // while at 7 the height would be 8960 and is refused. The limits are checked on the doubles,
      // because converting one that does not fit an int is undefined.
      const double w = r ? std::round(window.width * *r) : 0, h = r ? std::round(window.height * *r) : 0;
      if (!r || !(*r > 0) || w < 1 || h < 1 || w > 8192 || h > 8192)
        return bad("--ratio", "needs a number above 0 that keeps the picture within 8192x8192 pixels");
      window.width = static_cast<int>(w);
      window.height = static_cast<int>(h);
    }
  }
  // A screenshot takes this way even together with --headless, as the headless runner is not used
  // to make pictures.
  if (shot || !given.count("--headless")) {
    if (const WindowRunner& runner = InstalledWindowRunner()) {
      // A window plays on until it is closed, unless told otherwise.
      window.headlessLevels = o.levels;
      window.headlessMaxSeconds = o.maxSeconds;
      // The limits are lifted only after headlessLevels and headlessMaxSeconds have taken their
      // values. The other way round, those two would receive the lifted limits as well.
      if (!shot && !given.count("--levels")) o.levels = std::numeric_limits<int>::max();
      if (!shot && !given.count("--max-seconds")) o.maxSeconds = std::numeric_limits<double>::infinity();
      return static_cast<int>(runner(o, window, out, err));
    }
    // There is no falling back for a screenshot, while a plain run goes on without a window.
    if (shot) {
      err << "sillage: this build has no renderer, so no screenshot can be made\n";
      return 1;
    }
    // Without a window nobody could play, so the built-in player plays unless told otherwise.
    const bool player = o.autoplay.empty() && o.scriptFile.empty();
    // A given --autoplay or --script is left as it is.
    if (player) o.autoplay = "success";
    err << "sillage: this build has no window; running the headless runner"
        << (player ? " with the built-in player (--autoplay success)" : "") << " instead\n";
  }
  // Progress is meant for someone watching a run of several levels: it stays off when standard
  // error is not a terminal, and also when the trace goes to standard output.
  o.progress = o.levels > 1 && isatty(STDERR_FILENO) && o.traceFile != "-";
  return static_cast<int>(RunHeadless(o, out, err));
}

int RunCommandLine(int argc, char** argv) {
  // Has to be set before the call below, which uses it to look for the default content.
  g_argv0 = argc > 0 ? argv[0] : nullptr;
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunCommandLine(args, std::cout, std::cerr);
}

}  // namespace sillage
