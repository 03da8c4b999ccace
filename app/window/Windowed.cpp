#include "app/window/Windowed.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <limits>
#include <memory>
#include <vector>

#include "app/WindowLauncher.h"
#include "art/Painted.h"
#include "audio/LateSpeakers.h"
#include "audio/SdlAudio.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/scene/Screen.h"
#include "game/level/LevelManager.h"
#include "render/GameRenderer.h"
#include "render/Screenshot.h"
#include "window/FramePacer.h"
#include "window/GameWindow.h"
#include "window/PointerRouter.h"

namespace sillage {

namespace {

struct SpeakersOpened {
  std::shared_ptr<audio::SdlAudio> speakers;
  std::string error;
};

std::string TitleOf() {
  std::string title = "Sillage";
  // Counted from 1, in a wider type so that the top stored index does not overflow.
  if (auto lm = game::LevelManager::Instance)
    title += " - level " + std::to_string(static_cast<long long>(lm->GetLevel()) + 1);
  return title;
}

// The window and the renderer, opened on a thread of their own while the session reads its
// content and sets up the level (creating an SDL window and compiling shaders is mostly waiting
// on the X server and the GL driver). The drawing thread takes them over when the session starts.
class Stage {
 public:
  Stage(window::WindowOptions options, bool smoothEdges)
      : opening_(std::async(std::launch::async, [this, options, smoothEdges] { Open(options, smoothEdges); })) {}
  ~Stage() {
    if (opening_.valid()) opening_.wait();
    if (win_ && renderer_) {
      if (!taken_) win_->TakeContext();
      renderer_.reset();  // before the context goes
    }
  }
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  // Waits for the window and renderer and makes the context current here; false with `error`
  // set when either could not start.
  bool Ready(std::string& error) {
    if (opening_.valid()) opening_.get();
    if (!error_.empty()) {
      error = error_;
      return false;
    }
    win_->TakeContext();
    taken_ = true;
    return true;
  }
  window::GameWindow& win() { return *win_; }
  render::GameRenderer& renderer() { return *renderer_; }

 private:
  void Open(const window::WindowOptions& options, bool smoothEdges) {
    win_ = window::GameWindow::Open(options, error_);
    if (!win_) return;
    try {
      renderer_ = std::make_unique<render::GameRenderer>(smoothEdges);
    } catch (const std::exception& e) {
      error_ = "the renderer cannot start on " + win_->glVersion() + ": " + e.what();
    }
    win_->ReleaseContext();
  }

  std::unique_ptr<window::GameWindow> win_;
  std::unique_ptr<render::GameRenderer> renderer_;
  std::string error_;
  bool taken_ = false;
  std::future<void> opening_;  // last, so that the thread starts after the members it fills
};

ExitCode Screenshot(HeadlessOptions options, const WindowRequest& request, Stage& stage, std::ostream& out,
                    std::ostream& err) {
  // Play on until the picture is taken (or --max-seconds says stop).
  options.levels = std::numeric_limits<int>::max();
  bool taken = false, failed = false;
  options.hooks.started = [&](engine::World& world) {
    std::string error;
    if (!stage.Ready(error)) {
      err << "sillage: " << error << "\n";
      failed = true;
      return;
    }
    engine::Screen::Of(world).SetSize(stage.win().framebufferWidth(), stage.win().framebufferHeight());
  };
  options.hooks.afterFrame = [&](engine::World& world) {
    if (failed) return true;
    if (world.clock().time() < request.at - 1e-9) return false;
    render::GameRenderer& renderer = stage.renderer();
    const int w = stage.win().framebufferWidth(), h = stage.win().framebufferHeight();
    renderer.Render(world, w, h);
    if (!renderer.lastGlError().empty()) err << "sillage: warning: " << renderer.lastGlError() << "\n";
    std::string error;
    if (!render::WritePng(request.screenshotFile, render::ReadFramebuffer(w, h), error)) {
      err << "sillage: " << error << "\n";
      failed = true;
    }
    taken = true;
    return true;
  };
  ExitCode code = RunHeadless(options, out, err);
  if (failed) return ExitCode::Error;
  if (!taken && code == ExitCode::Done) {
    err << "sillage: the run ended before " << request.at << " s of game time; no screenshot was taken\n";
    return ExitCode::Error;
  }
  return code;
}

ExitCode Play(HeadlessOptions options, Stage& stage, std::future<SpeakersOpened> opening, std::ostream& out,
             std::ostream& err) {
  window::FramePacer pacer(60);
  bool pressed = false;  // the mouse button, for the interface's press look
  bool failed = false;
  std::unique_ptr<window::PointerRouter> router;
  // The sounds the session records reach the speakers too (none when there is no device); those
  // asked for before the device is open wait for it.
  const auto speakers = std::make_shared<audio::LateSpeakers>();
  const auto takeSpeakers = [&] {
    if (!opening.valid() || opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    SpeakersOpened opened = opening.get();
    if (!opened.speakers) err << "sillage: " << opened.error << "\n";
    speakers->Open(std::move(opened.speakers));
  };
  options.hooks.started = [&](engine::World& world) {
    std::string error;
    if (!stage.Ready(error)) {
      err << "sillage: " << error << "\n";
      failed = true;
      return;
    }
    engine::Screen::Of(world).SetSize(stage.win().framebufferWidth(), stage.win().framebufferHeight());
    router = std::make_unique<window::PointerRouter>(world);
    if (auto* recording = dynamic_cast<engine::RecordingAudio*>(world.services().Get<engine::Audio>()))
      recording->SetOutput(speakers);
  };
  // A recording window paces its frames on the wall clock like any other, but its game clock
  // steps a fixed 1/60 s each frame (a late frame slows the game instead of skipping time), so
  // that the headless runner at 60 frames per second replays the same frames.
  const bool fixedStep = !options.recordFile.empty();
  if (fixedStep) options.fps = 60;
  options.hooks.nextDelta = [&pacer, fixedStep] {
    const double real = pacer.Wait();
    return fixedStep ? pacer.period() : real;
  };
  options.hooks.afterFrame = [&](engine::World& world) {
    if (failed) return true;
    window::GameWindow& win = stage.win();
    render::GameRenderer& renderer = stage.renderer();
    const int w = win.framebufferWidth(), h = win.framebufferHeight();
    for (const window::WindowEvent& e : win.PollEvents()) {
      switch (e.kind) {
        case window::WindowEvent::Kind::Quit:
          return true;
        case window::WindowEvent::Kind::PointerDown:
          router->Down(e.pointer, e.x, e.y, w, h);
          renderer.Ripple(world, e.x, e.y, h);
          pressed = true;
          renderer.Pointer(e.x, e.y, true, w, h);
          break;
        case window::WindowEvent::Kind::PointerUp:
          router->Up(e.pointer, e.x, e.y, w, h);
          pressed = false;
          renderer.Pointer(e.x, e.y, false, w, h);
          break;
        case window::WindowEvent::Kind::PointerMove:
          renderer.Pointer(e.x, e.y, pressed, w, h);
          break;
        case window::WindowEvent::Kind::Resized:
          break;
      }
    }
    renderer.Render(world, w, h);
    win.Swap();
    win.SetTitle(TitleOf());
    takeSpeakers();
    return false;
  };
  ExitCode code = RunHeadless(options, out, err);
  // The world is gone: sounds still waiting are dropped and the device is closed here, before
  // the window shuts SDL down, even when the run ended before it opened.
  speakers->Open(nullptr);
  if (opening.valid()) opening.get();
  return failed ? ExitCode::Error : code;
}

}  // namespace

ExitCode RunWithWindow(HeadlessOptions options, const WindowRequest& request, std::ostream& out,
                       std::ostream& err, WindowExit exit) {
  const bool shot = !request.screenshotFile.empty();
  // The art is read (or painted) in the background while the window opens; the renderer waits for it.
  art::StartPainting(WindowExecutableNextToSelf().parent_path() / kArtPack);
  // No X server needed for a picture: SDL's offscreen driver gives a GL context of its own.
  if (shot) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  window::WindowOptions wo;
  wo.width = request.width;
  wo.height = request.height;
  wo.hidden = shot;
  wo.resizable = !shot;
  wo.needsDisplay = !shot;
  wo.preloadDriver = true;
  std::string error;
  // Whether there is a display is known here, before the session starts.
  if (!window::GameWindow::StartVideo(wo, error)) {
    if (shot) {
      err << "sillage: " << error << "\n";
      return ExitCode::Error;
    }
    const bool player = options.autoplay.empty() && options.scriptFile.empty();
    if (player) options.autoplay = "success";
    options.levels = request.headlessLevels;
    options.maxSeconds = request.headlessMaxSeconds;
    err << "sillage: " << error << "; running the headless runner"
        << (player ? " with the built-in player (--autoplay success)" : "") << " instead\n";
    return RunHeadless(options, out, err);
  }
  // The window first: it is what the first frame waits for.
  Stage stage(wo, /*smoothEdges=*/shot);
  // Opening the sound device takes SDL up to a tenth of a second (it probes the sound servers),
  // so it opens on a thread of its own while the window opens and the first frame is made. SDL's
  // video (and event) parts are up by now, so that thread only starts its audio part.
  std::future<SpeakersOpened> speakers;
  if (!shot)
    speakers = std::async(std::launch::async, [] {
      SpeakersOpened opened;
      opened.speakers = audio::SdlAudio::Open(opened.error);
      return opened;
    });
  const ExitCode code =
      shot ? Screenshot(options, request, stage, out, err) : Play(options, stage, std::move(speakers), out, err);
  if (exit == WindowExit::EndProcess) {
    // The session is over and its files are closed; only memory, GL objects and the display
    // connection are left, which the system frees faster than deleting them one by one.
    out.flush();
    err.flush();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(static_cast<int>(code));
  }
  return code;
}

void InstallWindowRunner(WindowExit exit) {
  SetWindowRunner([exit](HeadlessOptions options, const WindowRequest& request, std::ostream& out, std::ostream& err) {
    return RunWithWindow(std::move(options), request, out, err, exit);
  });
}

}  // namespace sillage
