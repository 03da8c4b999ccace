// The game in a web page: the same world, content and renderer as the desktop, on the page's
// canvas (web/WebCanvas.h), stepped once per browser animation frame by emscripten's main loop.
//
// Each frame: the canvas follows the page's size, the pointer events since the last frame go to
// the interface first and then to 3D taps (window::PointerRouter), the world steps on the virtual
// clock by the real time since the last frame (at most 0.1 s, so that a tab coming back from the
// background does not leap), and the picture is drawn.
//
// Services: stored settings in local storage, haptic pulses to navigator.vibrate (each run of
// them merged into one vibration; and to the screen's glow cue), sounds to Web Audio, no HTTP (web/NoHttpClient.h), the local SDK stand-ins with their events on
// the console (the desktop's SQLite analytics store is not part of this build). Content and fonts
// come from the packed files: /content and /usr/share/fonts/truetype/dejavu, and the art of the
// first view from /art/first.pack (web/CMakeLists.txt); the rest of the art is painted by the
// page's art worker (web/ArtWorker.h) after the first frame.
//
// The page's address may carry, for tests and demonstrations:
//   ?seed=N              the shared random generator's seed (default: from the clock)
//   ?autoplay=POLICY     the built-in player plays (success, fail or random)
//   ?guide=POLICY        the built-in player only points: each action it would take is shown on
//                        window.sillage.hint (a canvas position in CSS pixels) for a real finger
//   ?record=1            the input is recorded as a script (app/Recorder.h) that the headless
//                        runner replays: window.sillage.record() returns it, and the page offers
//                        it as a file; the clock then steps a fixed 1/60 s per animation frame

#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/Recorder.h"
#include "art/Painted.h"
#include "engine/content/ContentError.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Enum.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Taps.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Screen.h"
#include "engine/services/Audio.h"
#include "engine/services/LocalSdks.h"
#include "engine/services/RecordingHaptics.h"
#include "engine/services/VibrationMerger.h"
#include "engine/ui/Ui.h"
#include "game/GameTypes.h"
#include "game/interface/CanvasController.h"
#include "game/level/GameStatesManager.h"
#include "game/level/LevelManager.h"
#include "render/GameRenderer.h"
#include "render/ui/InterfaceRenderer.h"
#include "web/ArtWorker.h"
#include "web/LocalStorageSettings.h"
#include "web/NoHttpClient.h"
#include "web/Page.h"
#include "web/VibrationHaptics.h"
#include "web/WebAudio.h"
#include "web/WebCanvas.h"
#include "window/PointerRouter.h"

namespace {

using nlohmann::json;

constexpr const char* kContentDir = "/content";
constexpr const char* kFirstViewArt = "/art/first.pack";
constexpr double kMaxDelta = 0.1;
constexpr int kFramesPerGlErrorCheck = 120;

std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

class WebGame {
 public:
  bool Start();
  void Frame();
  std::string ButtonsJson();
  std::string RecordText() const { return recorder_ ? recorder_->Text() : ""; }

 private:
  void Watch();
  bool ShowHint(engine::GameObject& target, bool tap);
  // Where a tap on the object's collider lands, in drawing-buffer pixels from the bottom-left.
  std::optional<engine::Vec2> TapPoint(engine::GameObject& go);
  void LevelEvent(const char* op);

  std::unique_ptr<web::WebCanvas> canvas_;
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<engine::ContentLibrary> content_;
  std::unique_ptr<render::GameRenderer> renderer_;
  std::unique_ptr<window::PointerRouter> router_;
  std::unique_ptr<sillage::Autoplayer> player_;
  std::unique_ptr<sillage::Recorder> recorder_;
  std::shared_ptr<web::WebAudio> speakers_;
  // A run of pulses (one a frame while a pattern lasts) is one long vibration.
  engine::VibrationMerger vibration_{[](int ms) {
    web::VibrationHaptics::Vibrate(ms);
    web::Page::Event(Dump({{"kind", "vibrate"}, {"ms", ms}}));
  }};
  double lastNow_ = 0;
  long long frames_ = 0;
  int hintSeq_ = 0;
  int levelsEnded_ = 0;
  int level_ = 0, record_ = 0;  // of the level being played
  double levelStartedAt_ = 0;
  bool levelRunning_ = false;
  std::string lastGlError_;

  engine::Delegate<const std::string&, const char*> panelHandler_;
  engine::Delegate<> levelStart_, levelFail_, levelComplete_;
  engine::Delegate<game::MiniGameType> miniGameHandler_;
};

bool WebGame::Start() {
  std::string error;
  // ?pixel-ratio=R sets the most drawing-buffer pixels per CSS pixel (0.5 to 8; default 2).
  double maxPixelRatio = web::WebCanvas::kDefaultMaxPixelRatio;
  if (const std::string text = web::Page::Query("pixel-ratio"); !text.empty()) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end && *end == '\0' && value >= 0.5 && value <= 8)
      maxPixelRatio = value;
    else
      web::Page::Log(web::ConsoleLevel::Warning,
                     "ignoring ?pixel-ratio=" + text + ": not a number from 0.5 to 8; drawing at most 2 pixels per point");
  }
  web::Page::Mark("sillage:main");
  canvas_ = web::WebCanvas::Open("#canvas", error, maxPixelRatio);
  if (!canvas_) {
    web::Page::Log(web::ConsoleLevel::Error, error);
    web::Page::Fail("Sillage cannot start: " + error);
    return false;
  }

  std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      std::chrono::system_clock::now().time_since_epoch())
                                                      .count());
  if (const std::string text = web::Page::Query("seed"); !text.empty()) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (end && *end == '\0' && text.find('-') == std::string::npos)
      seed = value;
    else
      web::Page::Log(web::ConsoleLevel::Warning, "ignoring ?seed=" + text + ": not a whole number");
  }

  web::Page::Mark("sillage:canvas");
  // The renderer first: its shaders compile in the GPU process while the services, the art and
  // the scene load; asking whether they did is left until then (each ask waits for the GPU
  // process).
  try {
    renderer_ = std::make_unique<render::GameRenderer>(/*smoothEdges=*/false, /*checkShadersLater=*/true);
  } catch (const std::exception& e) {
    web::Page::Log(web::ConsoleLevel::Error, std::string("the renderer cannot start: ") + e.what());
    web::Page::Fail(std::string("Sillage cannot draw here: ") + e.what());
    return false;
  }
  // Errors are asked for every 120th frame, about every two seconds: each ask is a round trip.
  renderer_->CheckGlErrorsEvery(kFramesPerGlErrorCheck);
  // GL calls wait in the page's command buffer until a flush or a call that needs an answer:
  // without this the shaders would reach the GPU process only when asked about.
  glFlush();
  web::Page::Mark("sillage:renderer");
  game::RegisterGameTypes(engine::TypeRegistry::Global());
  world_ = std::make_unique<engine::World>();
  engine::World& world = *world_;
  // The log first, so that a warning about the stored settings reaches the console.
  world.log().AddSink([](engine::LogLevel level, const std::string& text) {
    web::Page::Log(level == engine::LogLevel::Error     ? web::ConsoleLevel::Error
                   : level == engine::LogLevel::Warning ? web::ConsoleLevel::Warning
                                                        : web::ConsoleLevel::Info,
                   text);
  });
  world.SeedRandom(seed);
  world.platform() = engine::Platform::Detect();
  // The player hears about their progress on the console and in a small notice on the page: a
  // damaged store, a save the browser refused (tried again at the next save), a save that works again.
  world.settings().SetNoticeHandler([](const engine::StoredSettings::Notice& n) {
    using Kind = engine::StoredSettings::Notice::Kind;
    web::Page::Log(n.problem() ? web::ConsoleLevel::Warning : web::ConsoleLevel::Info,
                   n.detail.empty() ? n.text : n.text + " (" + n.detail + ")");
    // A save that fails stays on screen until one works; the others go after a while.
    web::Page::Notice(n.text, n.problem(), n.kind == Kind::NotSaved ? 0 : n.kind == Kind::Unreadable ? 8 : 4);
  });
  world.settings().UseStorage(std::make_shared<web::LocalStorageSettings>());
  world.settings().SetObserver([](engine::StoredSettings::Op op, const std::string& key, int value) {
    if (op == engine::StoredSettings::Op::Set)
      web::Page::Set("stored", Dump({{"key", key}, {"value", value}}));
  });
  // Pulses are recorded too: the renderer's glow cue reads them.
  auto haptics = std::make_shared<engine::RecordingHaptics>(world.clock(), engine::RecordingHaptics::kKeepForGame);
  haptics->SetListener([this](const engine::HapticPulse& p) {
    if (engine::VibrationOn(*world_))
      vibration_.Pulse(p.realTime, web::VibrationHaptics::PulseMilliseconds(p.strength));
    web::Page::Event(Dump({{"kind", "haptic"},
                           {"strength", engine::HapticStrengthName(p.strength)},
                           {"ms", web::VibrationHaptics::PulseMilliseconds(p.strength)}}));
  });
  world.services().Set<engine::Haptics>(haptics);
  // Sounds are recorded as on the desktop and played through Web Audio.
  auto sounds = std::make_shared<engine::RecordingAudio>(world.clock(), engine::RecordingAudio::kKeepForGame);
  speakers_ = std::make_shared<web::WebAudio>();
  sounds->SetOutput(speakers_);
  world.services().Set<engine::Audio>(sounds);
  world.services().Set<engine::HttpClient>(std::make_shared<web::NoHttpClient>(world));
  engine::LocalSdks sdks = engine::LocalSdks::Install(world);
  sdks.events->AddObserver([](const engine::AnalyticsEvent& e) {
    json line = {{"kind", "analytics"}, {"sdk", e.sdk}, {"event", e.event}, {"values", e.values}};
    web::Page::Log(web::ConsoleLevel::Debug, "analytics " + Dump(line));
    web::Page::Event(Dump(line));
  });
  // The first view's pictures from the packed data; the others are painted when first shown.
  art::StartPainting(kFirstViewArt);
  content_ = std::make_unique<engine::ContentLibrary>(kContentDir);
  engine::ContentLibrary::SetCurrent(content_.get());
  Watch();

  web::Page::Mark("sillage:services");
  try {
    content_->LoadScene(world, "scenes/main");
  } catch (const engine::ContentError& e) {
    web::Page::Log(web::ConsoleLevel::Error, e.what());
    web::Page::Fail(std::string("Sillage cannot load its content: ") + e.what());
    return false;
  }
  web::Page::Mark("sillage:scene");
  try {
    renderer_->CheckShaders();
  } catch (const std::exception& e) {
    web::Page::Log(web::ConsoleLevel::Error, std::string("the renderer cannot start: ") + e.what());
    web::Page::Fail(std::string("Sillage cannot draw here: ") + e.what());
    return false;
  }
  web::Page::Mark("sillage:shaders");
  engine::Screen::Of(world).SetSize(canvas_->width(), canvas_->height());
  router_ = std::make_unique<window::PointerRouter>(world);

  const std::string autoplay = web::Page::Query("autoplay"), guide = web::Page::Query("guide");
  const std::string& policyText = !autoplay.empty() ? autoplay : guide;
  if (!policyText.empty()) {
    if (auto policy = sillage::ParseAutoplayPolicy(policyText)) {
      player_ = std::make_unique<sillage::Autoplayer>(world, *policy, seed);
      if (autoplay.empty())
        player_->SetActor([this](engine::GameObject& go, bool tap) { return ShowHint(go, tap); });
      web::Page::Log(web::ConsoleLevel::Info, std::string(autoplay.empty() ? "showing" : "playing") +
                                                  " the built-in player (" + policyText + ")");
    } else {
      web::Page::Log(web::ConsoleLevel::Warning,
                     "ignoring the built-in player '" + policyText + "': it is success, fail or random");
    }
  }
  if (const std::string record = web::Page::Query("record"); !record.empty() && record != "0") {
    recorder_ = std::make_unique<sillage::Recorder>(world, "", 60, seed);
    recorder_->Start();
    if (player_)
      player_->SetListener([this](const char* op, engine::GameObject& target) { recorder_->Queued(op, target); });
    web::Page::Set("recording", "true");
  }
  web::Page::Set("seed", Dump(json(seed)));
  web::Page::Set("storedLevel", Dump(json(world.settings().GetInt(game::LevelManager::LevelPrefName, 0))));
  return true;
}

void WebGame::Watch() {
  panelHandler_ =
      engine::Delegate<const std::string&, const char*>([](const std::string& name, const char* op) {
        web::Page::Event(Dump({{"kind", "panel"}, {"name", name}, {"op", op}}));
      });
  game::CanvasController::PanelEvents.Add(panelHandler_);
  levelStart_ = engine::Delegate<>([this] { LevelEvent("start"); });
  levelFail_ = engine::Delegate<>([this] { LevelEvent("fail"); });
  levelComplete_ = engine::Delegate<>([this] { LevelEvent("complete"); });
  game::QuorGameManager::OnLevelStart.Add(levelStart_);
  game::QuorGameManager::OnLevelFail.Add(levelFail_);
  game::QuorGameManager::OnLevelComplete.Add(levelComplete_);
  miniGameHandler_ = engine::Delegate<game::MiniGameType>([](game::MiniGameType type) {
    const std::string name = engine::EnumName(type);
    web::Page::Set("minigame", Dump(json(name)));
    web::Page::Event(Dump({{"kind", "minigame"}, {"op", "play"}, {"type", name}}));
    web::Page::Log(web::ConsoleLevel::Info, "mini-game " + name);
  });
  game::GameStatesManager::MiniGameStarted.Add(miniGameHandler_);
}

void WebGame::LevelEvent(const char* op) {
  int level = 0;
  if (auto lm = game::LevelManager::Instance) level = lm->GetLevel();
  const std::string what = op;
  web::Page::Event(Dump({{"kind", "level"}, {"op", op}, {"level", level}}));
  if (what == "start") {
    levelRunning_ = true;
    levelStartedAt_ = world_->clock().time();
    level_ = level;
    record_ = game::LevelManager::Instance ? game::LevelManager::Instance->RecordIndexOf(level) : 0;
    web::Page::Set("level", Dump(json(level)));
    web::Page::Log(web::ConsoleLevel::Info,
                   "level " + std::to_string(level_) + " (record " + std::to_string(record_) + ") started");
    return;
  }
  if (!levelRunning_) return;
  levelRunning_ = false;
  ++levelsEnded_;
  // The same line as the desktop's: the level that started (a completion has already advanced
  // the stored index) and how it ended.
  std::ostringstream line;
  line << "level " << level_ << " (record " << record_ << "): " << (what == "complete" ? "success" : "fail")
       << " after " << std::fixed << std::setprecision(1) << world_->clock().time() - levelStartedAt_ << " s";
  web::Page::Log(web::ConsoleLevel::Info, line.str());
  web::Page::Set("levelsEnded", Dump(json(levelsEnded_)));
  web::Page::Set("lastOutcome", Dump(json(what == "complete" ? "success" : "fail")));
}

std::optional<engine::Vec2> WebGame::TapPoint(engine::GameObject& go) {
  engine::World& world = *world_;
  auto camera = engine::Camera::MainOf(world);
  if (!camera) return std::nullopt;
  auto hitsThis = [&](engine::Vec2 pixel) {
    auto hit = engine::Taps::ColliderAt(world, pixel);
    return hit && &hit->gameObject() == &go;
  };
  for (auto& collider : go.GetComponents<engine::Collider>()) {
    if (!collider->IsHittable()) continue;
    const engine::Vec3 s = camera->WorldToScreenPoint(go.transform().TransformPoint(collider->center));
    const engine::Vec2 centre{s.x, s.y};
    if (hitsThis(centre)) return centre;
    // Something in front of the centre (or a thin shape): look around it.
    const float step = 0.01f * static_cast<float>(std::min(canvas_->width(), canvas_->height()));
    for (int ring = 1; ring <= 6; ++ring)
      for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * 0.785398f;
        const engine::Vec2 p{centre.x + std::cos(a) * step * static_cast<float>(ring),
                             centre.y + std::sin(a) * step * static_cast<float>(ring)};
        if (hitsThis(p)) return p;
      }
  }
  return std::nullopt;
}

bool WebGame::ShowHint(engine::GameObject& go, bool tap) {
  const int w = canvas_->width(), h = canvas_->height();
  engine::Vec2 topLeft{};
  if (tap) {
    auto pixel = TapPoint(go);
    if (!pixel) return false;
    topLeft = {pixel->x, static_cast<float>(h) - pixel->y};
  } else {
    auto rect = go.GetComponent<engine::RectTransform>();
    if (!rect) return false;
    topLeft = render::WindowPointFromCanvas(rect->rect().center(), w, h);
  }
  const double ratio = canvas_->pixelRatio();
  web::Page::Set("hint", Dump({{"seq", ++hintSeq_},
                               {"name", go.name()},
                               {"kind", tap ? "tap" : "button"},
                               {"x", topLeft.x / ratio},
                               {"y", topLeft.y / ratio}}));
  return true;
}

std::string WebGame::ButtonsJson() {
  if (!world_ || !canvas_) return "[]";
  const int w = canvas_->width(), h = canvas_->height();
  const double ratio = canvas_->pixelRatio();
  json out = json::array();
  world_->Walk(false, [&](const engine::GameObject& go) {
    auto button = go.GetComponent<engine::Button>();
    auto rect = go.GetComponent<engine::RectTransform>();
    if (!button || !rect || !button->isActiveAndEnabled() || !button->IsInteractable()) return true;
    auto canvas = engine::CanvasOf(go);
    if (!canvas || !canvas->isActiveAndEnabled()) return true;
    const engine::Rect r = rect->rect();
    const engine::Vec2 a = render::WindowPointFromCanvas({r.x, r.y + r.height}, w, h);
    const engine::Vec2 b = render::WindowPointFromCanvas({r.x + r.width, r.y}, w, h);
    out.push_back({{"name", go.name()},
                   {"x", a.x / ratio},
                   {"y", a.y / ratio},
                   {"width", (b.x - a.x) / ratio},
                   {"height", (b.y - a.y) / ratio},
                   {"alpha", engine::GroupAlpha(go)},
                   {"bound", button->onClick.RuntimeCount() > 0}});
    return true;
  });
  return Dump(out);
}

void WebGame::Frame() {
  engine::World& world = *world_;
  const double now = emscripten_get_now() / 1000.0;
  double delta = lastNow_ > 0 ? now - lastNow_ : 1.0 / 60.0;
  lastNow_ = now;
  delta = std::clamp(delta, 0.0, kMaxDelta);
  // Recording: one fixed step per frame, the headless runner's at 60 frames per second.
  if (recorder_) delta = 1.0 / 60.0;

  // The audio context and the music wait until the first frame is on screen, and so does the art
  // worker, which paints the pictures of the later views while the player looks at this one.
  if (frames_ == 1) {
    speakers_->Open();
    web::ArtWorker::Start();
  }
  if (canvas_->FitToPage()) engine::Screen::Of(world).SetSize(canvas_->width(), canvas_->height());
  const int w = canvas_->width(), h = canvas_->height();
  for (const web::PointerEvent& e : canvas_->TakeEvents()) {
    switch (e.kind) {
      case web::PointerEvent::Kind::Down:
        router_->Down(e.pointer, e.x, e.y, w, h);
        renderer_->Ripple(world, e.x, e.y, h);
        renderer_->Pointer(e.x, e.y, true, w, h);
        break;
      case web::PointerEvent::Kind::Up:
        router_->Up(e.pointer, e.x, e.y, w, h);
        renderer_->Pointer(e.x, e.y, false, w, h);
        break;
      case web::PointerEvent::Kind::Move:
        renderer_->Pointer(e.x, e.y, e.pointer != -1 || canvas_->mousePressed, w, h);
        break;
    }
  }
  if (player_) player_->Tick();
  world.Step(delta);
  vibration_.EndFrame(world.clock().realTime());
  if (frames_ == 0) web::Page::Mark("sillage:stepped");
  renderer_->Render(world, w, h);
  if (frames_ == 0) {
    web::Page::Mark("sillage:drawn");
    // What the first frame had to paint (the pack of the first view lacked it): for the tests,
    // and a warning, since it delays the first frame by tens of milliseconds a picture.
    const std::vector<std::string> painted = art::PaintedOnRequest();
    web::Page::Set("firstFramePainted", Dump(json(painted)));
    if (!painted.empty()) {
      std::string names;
      for (const std::string& name : painted) names += (names.empty() ? "" : ", ") + name;
      web::Page::Log(web::ConsoleLevel::Warning, "the first frame painted " + names + ": not in " + kFirstViewArt);
    }
  }
  if (const std::string& gl = renderer_->lastGlError(); !gl.empty() && gl != lastGlError_)
    web::Page::Log(web::ConsoleLevel::Warning, gl);
  lastGlError_ = renderer_->lastGlError();
  web::Page::Frame(++frames_, world.clock().time());
}

WebGame* game_ = nullptr;

void RunFrame() {
  try {
    game_->Frame();
  } catch (const std::exception& e) {
    // The world guards every handler; whatever gets here is logged and the next frame comes.
    web::Page::Log(web::ConsoleLevel::Error, std::string("frame failed: ") + e.what());
  }
}

}  // namespace

// For the page and tests: the buttons that take presses now, with their rectangles in CSS
// pixels from the canvas's top-left (window.sillage.buttons() in web/page.js).
extern "C" EMSCRIPTEN_KEEPALIVE const char* sillage_buttons_json() {
  static std::string text;
  text = game_ ? game_->ButtonsJson() : "[]";
  return text.c_str();
}

// For the page and tests: how the pictures the packed data lacks were had so far
// (window.sillage.art()): those painted on the page's thread when first shown, in order, and how
// many the art worker handed in or sent in vain.
extern "C" EMSCRIPTEN_KEEPALIVE const char* sillage_art_json() {
  static std::string text;
  text = Dump(json{{"painted", art::PaintedOnRequest()},
                   {"arrived", web::ArtWorker::arrived()},
                   {"dropped", web::ArtWorker::dropped()}});
  return text.c_str();
}

// For the page: the input recorded so far as a script (window.sillage.record()); "" when the
// page was not opened with ?record=1.
extern "C" EMSCRIPTEN_KEEPALIVE const char* sillage_record_text() {
  static std::string text;
  text = game_ ? game_->RecordText() : "";
  return text.c_str();
}

int main() {
  // Lives for the page's lifetime: the main loop below never returns to tear it down.
  game_ = new WebGame;
  if (!game_->Start()) return 1;
  emscripten_set_main_loop(RunFrame, 0, 1);
  return 0;
}
