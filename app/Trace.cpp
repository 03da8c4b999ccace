/*
 * Turns what happens in a running game into JSON lines. The constructor opens the output, and
 * Attach then hooks handlers into the log, the stored settings and, through AttachServices, the
 * game's level, panel and minigame events, the pointer events and the world's services. The
 * handlers capture this and end in Write, which stamps the line with the clock's frame and times.
 * The first write error is kept in writeErrno_ while the game runs on, and Close turns it into a
 * message.
 */
#include "app/Trace.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "backends/AnalyticsForwarder.h"
#include "engine/content/Enum.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/physics/Taps.h"
#include "engine/services/Audio.h"
#include "engine/services/HttpClient.h"
#include "engine/services/LocalSdks.h"
#include "engine/services/RecordingHaptics.h"
#include "engine/ui/Ui.h"
#include "game/interface/CanvasController.h"
#include "game/level/GameStatesManager.h"
#include "game/level/LevelManager.h"

namespace sillage {

Trace::Trace(engine::World& world, const std::string& path)
    : world_(world), path_(path), panelHandler_([this](const std::string& name, const char* op) {
        Write("panel", {{"name", name}, {"op", op}});
      }) {
  if (path == "-") {
    out_ = stdout;
    owned_ = false;
  } else {
    out_ = std::fopen(path.c_str(), "w");
    owned_ = true;
    // Throwing here skips the destructor, which is fine as nothing has been subscribed and no file
    // is open.
    if (!out_) throw std::runtime_error("cannot write the trace file " + path);
  }
}

Trace::~Trace() {
  // The game's events are static and the world outlives the trace, so a handler left behind would
  // call into a destroyed object.
  if (logSink_) world_.log().RemoveSink(logSink_);
  world_.settings().SetObserver(nullptr);
  game::CanvasController::PanelEvents.Remove(panelHandler_);
  game::QuorGameManager::OnLevelStart.Remove(levelStart_);
  game::QuorGameManager::OnLevelFail.Remove(levelFail_);
  game::QuorGameManager::OnLevelComplete.Remove(levelComplete_);
  game::GameStatesManager::MiniGameStarted.Remove(miniGameHandler_);
  engine::UiEvents::Of(world_).pointerEvents.Remove(uiPointer_);
  engine::Taps::PointerEvents(world_).Remove(scenePointer_);
  if (auto* haptics = dynamic_cast<engine::RecordingHaptics*>(world_.services().Get<engine::Haptics>()))
    haptics->SetListener(nullptr);
  if (auto* audio = dynamic_cast<engine::RecordingAudio*>(world_.services().Get<engine::Audio>()))
    audio->SetListener(nullptr);
  if (auto* http = world_.services().Get<engine::HttpClient>()) http->SetRequestObserver(nullptr);
  if (auto* sdk = world_.services().Get<engine::SdkEvents>(); sdk && sdkObserver_)
    sdk->RemoveObserver(sdkObserver_);
  // The message is dropped here; a caller that wants to report a failed write calls Close itself
  // before destroying the trace.
  Close();
}

std::string Trace::Close() {
  // The message is given once: a second call returns an empty string whatever the first one
  // reported.
  if (closed_) return {};
  closed_ = true;
  // Flushing first brings out errors of lines still in the buffer. EIO stands in when errno is 0,
  // because a zero writeErrno_ means success.
  if (std::fflush(out_) != 0 && !writeErrno_) writeErrno_ = errno ? errno : EIO;
  // Catches a failure that left only the stream's error flag set.
  if (std::ferror(out_) && !writeErrno_) writeErrno_ = EIO;
  // fclose comes before the writeErrno_ test so that the file is closed even when an earlier error
  // is already kept. Standard output is not owned and stays open for the rest of the program.
  if (owned_ && std::fclose(out_) != 0 && !writeErrno_) writeErrno_ = errno ? errno : EIO;
  // A null out_ is what makes later calls of Write and Flush do nothing.
  out_ = nullptr;
  if (!writeErrno_) return {};
  return "cannot write the trace file " + (path_ == "-" ? std::string("(standard output)") : path_) + " (" +
         std::error_code(writeErrno_, std::generic_category()).message() + "); the trace is incomplete";
}

void Trace::Write(const char* kind, nlohmann::json fields) {
  nlohmann::json line = {{"frame", world_.clock().frame()},
                         {"time", world_.clock().time()},
                         {"real", world_.clock().realTime()},
                         {"kind", kind}};
  // A field named like one of the four above replaces it, so callers have to keep clear of frame,
  // time, real and kind.
  for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  if (!out_) return;
  // An indent of -1 keeps the object on one line, and line breaks inside strings are escaped. With
  // the replace handler, bytes that are not valid UTF-8 become the replacement character; the
  // default handler would throw in the middle of a frame.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text.push_back('\n');
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() && !writeErrno_)
    writeErrno_ = errno ? errno : EIO;
}

void Trace::Input(const char* op, const engine::GameObject* target) {
  nlohmann::json fields = {{"op", op}};
  if (target) {
    fields["name"] = target->name();
    fields["index"] = world_.IndexByName(*target);
  }
  Write("input", std::move(fields));
}

// Call this once: a second call would overwrite logSink_ and sdkObserver_, and the destructor
// could no longer remove the first registrations.
void Trace::Attach() {
  AttachServices();
  logSink_ = world_.log().AddSink([this](engine::LogLevel level, const std::string& text) {
    Write("log", {{"level", engine::LogLevelName(level)}, {"text", text}});
  });
  world_.settings().SetObserver([this](engine::StoredSettings::Op op, const std::string& key, int value) {
    if (op == engine::StoredSettings::Op::Set) {
      Write("settings", {{"op", "set"}, {"key", key}, {"value", value}});
    } else {
      Write("settings", {{"op", "save"}});
    }
  });
}

void Trace::AttachServices() {
  game::CanvasController::PanelEvents.Add(panelHandler_);
  auto level = [this](const char* op) {
    nlohmann::json fields = {{"op", op}};
    // Without a LevelManager instance the line is still written, just with no level field.
    if (auto lm = game::LevelManager::Instance) fields["level"] = lm->GetLevel();
    Write("level", fields);
  };
  levelStart_ = engine::Delegate<>([level] { level("start"); });
  levelFail_ = engine::Delegate<>([level] { level("fail"); });
  levelComplete_ = engine::Delegate<>([level] { level("complete"); });
  game::QuorGameManager::OnLevelStart.Add(levelStart_);
  game::QuorGameManager::OnLevelFail.Add(levelFail_);
  game::QuorGameManager::OnLevelComplete.Add(levelComplete_);
  miniGameHandler_ = engine::Delegate<game::MiniGameType>([this](game::MiniGameType type) {
    Write("minigame", {{"op", "play"}, {"type", engine::EnumName(type)}});
  });
  game::GameStatesManager::MiniGameStarted.Add(miniGameHandler_);
  // Pointer presses and releases, from a window or a script's press and release.
  auto pointer = [this](bool down, engine::GameObject* target) { Input(down ? "press" : "release", target); };
  uiPointer_ = engine::Delegate<bool, engine::GameObject*>(pointer);
  scenePointer_ = engine::Delegate<bool, engine::GameObject*>(pointer);
  engine::UiEvents::Of(world_).pointerEvents.Add(uiPointer_);
  engine::Taps::PointerEvents(world_).Add(scenePointer_);
  // Only the recording implementation takes a listener. With another one, or with no haptics
  // service, the cast gives null and the trace has no haptic lines; audio below works the same
  // way.
  if (auto* haptics = dynamic_cast<engine::RecordingHaptics*>(world_.services().Get<engine::Haptics>())) {
    haptics->SetListener([this](const engine::HapticPulse& p) {
      Write("haptic", {{"strength", engine::HapticStrengthName(p.strength)}});
    });
  }
  if (auto* audio = dynamic_cast<engine::RecordingAudio*>(world_.services().Get<engine::Audio>())) {
    audio->SetListener([this](const engine::SoundEvent& e) {
      if (e.stop)
        Write("sound", {{"op", "stop"}});
      else
        Write("sound", {{"op", "play"}, {"sound", engine::SoundName(e.sound)}, {"seconds", e.seconds}});
    });
  }
  if (auto* http = world_.services().Get<engine::HttpClient>()) {
    http->SetRequestObserver([this](const engine::HttpRequest& r) {
      // As in messages, the query is left out: it may carry a key.
      Write("http", {{"method", "POST"}, {"url", engine::CollectorUrlForMessages(r.url)}, {"body", r.body}});
    });
  }
  if (auto* sdk = world_.services().Get<engine::SdkEvents>()) {
    sdkObserver_ = sdk->AddObserver([this](const engine::AnalyticsEvent& e) {
      nlohmann::json fields = {{"sdk", e.sdk}, {"event", e.event}};
      // The values sit beside sdk and event; should one be named like a field of the line, they
      // all go under "values" instead, so that none overwrites another.
      bool clash = !e.values.is_object();
      // Values that are not an object count as a clash from the start, since they have no keys to
      // iterate by. Values of {"level": 3} put level beside sdk and event, while {"level": 3,
      // "time": 12} goes whole under "values" because of time.
      if (!clash)
        for (auto it = e.values.begin(); it != e.values.end(); ++it)
          for (const char* key : {"frame", "time", "real", "kind", "sdk", "event"})
            clash = clash || it.key() == key;
      if (clash) {
        fields["values"] = e.values;
      } else {
        for (auto it = e.values.begin(); it != e.values.end(); ++it) fields[it.key()] = it.value();
      }
      Write("analytics", std::move(fields));
    });
  }
}

void Trace::Flush() {
  // A failure here is only remembered, for Close to report; after Close the null out_ makes this a
  // no-op.
  if (out_ && std::fflush(out_) != 0 && !writeErrno_) writeErrno_ = errno ? errno : EIO;
}

}  // namespace sillage
