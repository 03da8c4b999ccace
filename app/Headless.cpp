#include "app/Headless.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>

#include "app/Autoplay.h"
#include "app/Recorder.h"
#include "app/SessionAnalytics.h"
#include "app/Trace.h"
#include "engine/core/Input.h"
#include "engine/physics/Taps.h"
#include "engine/ui/Ui.h"
#include "game/level/LevelManager.h"

namespace sillage {

namespace {

std::string Trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// "NAME#k" names the k-th active object of that name. False when k is too large for an index.
bool SplitName(const std::string& text, ScriptCommand& c) {
  auto hash = text.rfind('#');
  c.name = text;
  c.index = 0;
  if (hash != std::string::npos && hash + 1 < text.size()) {
    const std::string digits = text.substr(hash + 1);
    if (digits.find_first_not_of("0123456789") == std::string::npos) {
      long long k = 0;
      for (char d : digits) {
        k = k * 10 + (d - '0');
        if (k > std::numeric_limits<int>::max()) return false;
      }
      c.name = text.substr(0, hash);
      c.index = static_cast<int>(k);
    }
  }
  return true;
}

// Follows levels through the level events: when each starts and how it ends.
class LevelWatch {
 public:
  LevelWatch(engine::World& world, std::ostream& out, bool progress, int target)
      : world_(world), out_(out), progress_(progress), target_(target) {
    game::QuorGameManager::OnLevelStart.Add(start_);
    game::QuorGameManager::OnLevelComplete.Add(complete_);
    game::QuorGameManager::OnLevelFail.Add(fail_);
  }
  ~LevelWatch() {
    game::QuorGameManager::OnLevelStart.Remove(start_);
    game::QuorGameManager::OnLevelComplete.Remove(complete_);
    game::QuorGameManager::OnLevelFail.Remove(fail_);
  }

  int ended() const { return ended_; }
  // N levels ended and the level after the last ending was loaded.
  bool Finished() const { return ended_ >= target_ && startedAfterEnd_; }
  bool anyStarted() const { return started_ > 0; }
  std::string Describe() const {
    std::ostringstream s;
    s << "level " << level_ << " (record " << record_ << ")";
    return s.str();
  }

 private:
  void OnStart() {
    ++started_;
    startedAfterEnd_ = ended_ > 0;
    if (auto lm = game::LevelManager::Instance) {
      level_ = lm->GetLevel();
      record_ = lm->RecordIndexOf(level_);
    }
    startTime_ = world_.clock().time();
    running_ = true;
  }
  void OnEnd(bool success) {
    if (!running_) return;
    running_ = false;
    ++ended_;
    startedAfterEnd_ = false;  // until the level after this ending starts
    std::ostringstream line;
    line << Describe() << ": " << (success ? "success" : "fail") << " after " << std::fixed
         << std::setprecision(1) << world_.clock().time() - startTime_ << " s";
    if (progress_) std::fprintf(stderr, "\r\033[K");
    out_ << line.str() << std::endl;
    if (progress_) {
      int width = 30;
      int done = target_ > 0 ? ended_ * width / target_ : width;
      std::fprintf(stderr, "[%s%s] %d/%d", std::string(static_cast<std::size_t>(done), '#').c_str(),
                   std::string(static_cast<std::size_t>(width - done), ' ').c_str(), ended_, target_);
      std::fflush(stderr);
    }
  }

  engine::World& world_;
  std::ostream& out_;
  bool progress_;
  int target_;
  int started_ = 0, ended_ = 0;
  bool startedAfterEnd_ = false, running_ = false;
  int level_ = 0, record_ = 0;
  double startTime_ = 0;
  game::QuorGameManager::GameEvents start_{[this] { OnStart(); }};
  game::QuorGameManager::GameEvents complete_{[this] { OnEnd(true); }};
  game::QuorGameManager::GameEvents fail_{[this] { OnEnd(false); }};
};

}  // namespace

std::vector<ScriptCommand> ParseScript(std::istream& in, const std::string& file) {
  std::vector<ScriptCommand> out;
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // A comment starts with '#' at the beginning of a word (NAME#k keeps its '#').
    std::string line = raw;
    for (std::size_t i = 0; i < line.size(); ++i)
      if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
        line.resize(i);
        break;
      }
    line = Trim(line);
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string verb, arg, extra;
    words >> verb >> arg;
    std::getline(words, extra);
    auto fail = [&](const std::string& why) {
      throw std::runtime_error(file + ":" + std::to_string(lineNo) + ": " + why + ": " + line);
    };
    if (arg.empty() && verb != "release") fail("missing argument");
    if (!Trim(extra).empty()) fail("too many arguments");
    ScriptCommand c{};
    c.line = lineNo;
    if (verb == "wait" || verb == "timescale") {
      char* end = nullptr;
      c.value = std::strtod(arg.c_str(), &end);
      if (end == arg.c_str() || *end != '\0' || !std::isfinite(c.value) || c.value < 0)
        fail("expected a number >= 0");
      c.kind = verb == "wait" ? ScriptCommand::Kind::Wait : ScriptCommand::Kind::TimeScale;
    } else if (verb == "tap" || verb == "click" || verb == "press") {
      c.kind = verb == "tap"     ? ScriptCommand::Kind::Tap
               : verb == "click" ? ScriptCommand::Kind::Click
                                 : ScriptCommand::Kind::Press;
      if (!SplitName(arg, c)) fail("the number after '#' is too large");
    } else if (verb == "release") {
      c.kind = ScriptCommand::Kind::Release;
      if (!arg.empty() && !SplitName(arg, c)) fail("the number after '#' is too large");
    } else {
      fail("unknown command '" + verb + "'");
    }
    out.push_back(c);
  }
  return out;
}

ExitCode RunHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err) {
  std::vector<ScriptCommand> script;
  if (!options.scriptFile.empty()) {
    // A folder opens as a stream that reads as empty; it is refused rather than played as nothing.
    std::error_code ec;
    if (std::filesystem::is_directory(options.scriptFile, ec)) {
      err << "sillage: cannot read the script " << options.scriptFile << ": it is a folder\n";
      return ExitCode::Error;
    }
    std::ifstream in(options.scriptFile);
    if (!in) {
      err << "sillage: cannot read the script " << options.scriptFile << "\n";
      return ExitCode::Error;
    }
    try {
      script = ParseScript(in, options.scriptFile);
    } catch (const std::exception& e) {
      err << "sillage: " << e.what() << "\n";
      return ExitCode::Error;
    }
  }

  GameSession session(options.session);
  engine::World& world = session.world();
  std::unique_ptr<Trace> trace;
  if (!options.traceFile.empty()) {
    try {
      trace = std::make_unique<Trace>(world, options.traceFile);
    } catch (const std::exception& e) {
      err << "sillage: " << e.what() << "\n";
      return ExitCode::Error;
    }
    trace->Attach();
  }
  // The player hears about their progress on standard error: a damaged settings file, a save that
  // failed (tried again at the next save) and one that works again. Read after the trace is
  // attached, so that the warning about a damaged file is traced too.
  world.settings().SetNoticeHandler([&err](const engine::StoredSettings::Notice& n) {
    err << "sillage: " << (n.problem() ? "warning: " : "") << n.text << (n.detail.empty() ? "" : " (" + n.detail + ")")
        << std::endl;
  });
  session.OpenStoredSettings();
  // After the trace, so that its warnings are traced; before the scene, whose creation starts the SDKs.
  SessionAnalytics analytics(world, {options.session.dataDir, options.analyticsUrl, {}});
  for (const std::string& warning : analytics.warnings()) err << "sillage: warning: " << warning << "\n";
  LevelWatch levels(world, out, options.progress, options.levels);
  const bool settleEachFrame = analytics.forwarder() && !options.hooks.nextDelta;
  // What the run ends with: the progress still unsaved or a trace that could not be written make
  // it an error, whatever the levels did.
  auto finish = [&](ExitCode code) {
    if (world.settings().savePending() && !world.settings().Save()) {
      err << "sillage: error: the progress of this run is not saved (see the warning above)\n";
      code = ExitCode::Error;
    }
    if (trace) {
      if (std::string problem = trace->Close(); !problem.empty()) {
        err << "sillage: " << problem << "\n";
        code = ExitCode::Error;
      }
    }
    return code;
  };

  try {
    session.LoadMainScene();
  } catch (const engine::ContentError& e) {
    err << "sillage: " << e.what() << "\n";
    return ExitCode::Error;
  }
  if (options.hooks.started) options.hooks.started(world);

  std::unique_ptr<Autoplayer> player;
  if (!options.autoplay.empty()) {
    auto policy = ParseAutoplayPolicy(options.autoplay);
    if (!policy) {
      err << "sillage: --autoplay must be success, fail or random, got '" << options.autoplay << "'\n";
      return ExitCode::Error;
    }
    player = std::make_unique<Autoplayer>(world, *policy, options.session.seed, trace.get());
  }
  std::unique_ptr<Recorder> recorder;
  if (!options.recordFile.empty()) {
    try {
      recorder = std::make_unique<Recorder>(world, options.recordFile, options.fps, options.session.seed);
    } catch (const std::exception& e) {
      err << "sillage: " << e.what() << "\n";
      return ExitCode::Error;
    }
    recorder->Start();
    if (player) player->SetListener([&](const char* op, engine::GameObject& target) { recorder->Queued(op, target); });
  }

  const double dt = 1.0 / options.fps;
  const engine::Clock& clock = world.clock();
  // Game time is the limit; real time bounds a run whose time scale was set to 0.
  auto timedOut = [&] {
    return clock.time() >= options.maxSeconds || clock.realTime() >= 4 * options.maxSeconds;
  };
  // The built-in player looks at each frame's outcome and queues its input for the next one.
  bool stopped = false;  // by the afterFrame hook
  auto step = [&] {
    if (player) player->Tick();
    world.Step(options.hooks.nextDelta ? options.hooks.nextDelta() : dt);
    // Forwarding on the virtual clock: the frame's analytics rows are committed before the next
    // frame (one transaction a frame), so that when batches go out does not depend on the disk's
    // speed. Without a collector nothing waits for the writer; nor does a run paced in real time.
    if (settleEachFrame) analytics.Settle();
    if (options.hooks.afterFrame && options.hooks.afterFrame(world)) stopped = true;
    // A run with a window is watched as it goes: its trace reaches the file frame by frame.
    if (trace && options.hooks.afterFrame) trace->Flush();
  };

  bool pressOnInterface = false;  // where the script's last press went
  for (const ScriptCommand& c : script) {
    if (levels.Finished() || timedOut() || stopped) break;
    auto where = options.scriptFile + ":" + std::to_string(c.line);
    switch (c.kind) {
      case ScriptCommand::Kind::Wait: {
        double end = clock.realTime() + c.value;
        while (clock.realTime() < end - engine::kTimeEpsilon && !levels.Finished() && !timedOut() && !stopped)
          step();
        break;
      }
      case ScriptCommand::Kind::TimeScale:
        world.clock().SetTimeScale(c.value);
        break;
      case ScriptCommand::Kind::Tap:
      case ScriptCommand::Kind::Click:
      case ScriptCommand::Kind::Press:
      case ScriptCommand::Kind::Release: {
        engine::Ref<engine::GameObject> target;
        if (!c.name.empty()) {
          target = world.FindByName(c.name, c.index);
          if (!target) {
            err << "sillage: " << where << ": no active object called " << c.name
                << (c.index ? "#" + std::to_string(c.index) : "") << "\n";
            return ExitCode::Error;
          }
        }
        if (c.kind == ScriptCommand::Kind::Press || c.kind == ScriptCommand::Kind::Release) {
          // An interface element is pressed as a pointer over it would be; anything else on its
          // collider. A release ends the press before it, where that press went.
          if (c.kind == ScriptCommand::Kind::Press) pressOnInterface = static_cast<bool>(engine::CanvasOf(*target));
          if (pressOnInterface) {
            const bool down = c.kind == ScriptCommand::Kind::Press;
            world.QueueInput([target, down, &world] {
              auto& ui = engine::UiEvents::Of(world);
              if (down) {
                if (target) ui.PressObject(*target);
              } else {
                ui.ReleaseOver(target.get());
              }
            });
          } else if (c.kind == ScriptCommand::Kind::Release) {
            engine::Taps::ReleaseOver(world, target);
          } else if (auto result = engine::Taps::PressObject(*target); !result) {
            err << "sillage: " << where << ": " << result.message << "\n";
            return ExitCode::Error;
          }
          break;
        }
        bool tap = c.kind == ScriptCommand::Kind::Tap;
        std::vector<engine::PointerClickHandler*> buttons;
        for (auto& comp : target->components())
          if (auto* b = dynamic_cast<engine::PointerClickHandler*>(comp.get())) buttons.push_back(b);
        if (!tap && buttons.empty()) {
          err << "sillage: " << where << ": " << c.name << " has no button to click\n";
          return ExitCode::Error;
        }
        if (trace) trace->Input(tap ? "tap" : "click", target.get());
        if (tap) {
          // Press and release on the object's collider, in the next input step.
          if (auto result = engine::Taps::TapObject(*target); !result) {
            err << "sillage: " << where << ": " << result.message << "\n";
            return ExitCode::Error;
          }
        } else {
          // Press, release and click, as a finger on the button would.
          world.QueueInput([target, &world] {
            if (target) engine::UiEvents::Of(world).ClickObject(*target);
          });
        }
        if (recorder) recorder->Queued(tap ? "tap" : "click", *target);
        step();
        break;
      }
    }
  }

  while (!levels.Finished() && !timedOut() && !stopped) step();
  if (options.progress) std::fprintf(stderr, "\n");
  if (recorder) {
    recorder->Finish();
    if (recorder->misplaced())
      err << "sillage: warning: " << recorder->misplaced() << " input(s) in " << options.recordFile
          << " will not replay exactly (see the comments there)\n";
  }
  if (stopped) return finish(ExitCode::Done);
  if (!levels.Finished()) {
    out << "stopped after " << std::fixed << std::setprecision(1) << clock.time() << " s of game time: "
        << (levels.anyStarted() ? levels.Describe() + " has not ended" : std::string("no level started"))
        << "\n";
    return finish(ExitCode::TimedOut);
  }
  return finish(ExitCode::Done);
}

}  // namespace sillage
