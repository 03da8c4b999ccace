/*
 * Opens SDL windows with a GL context and turns SDL's events into WindowEvents in framebuffer
 * pixels. StartVideo brings SDL up through InitVideo; Open runs it again, then tries one kind of
 * context after the other. g_windows counts the live windows, and the destructor that brings it to
 * zero shuts SDL down through Quit. g_windows and g_driver have no lock, so windows must not be
 * opened or closed on two threads at once.
 */
#include "window/GameWindow.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "render/Gl.h"
#include "window/DriverPreload.h"

namespace window {

namespace {

// SDL is initialised once per process and shut down with the last window.
int g_windows = 0;
// The driver loading ahead, waited for before SDL shuts down.
std::future<void> g_driver;

// Waits so that SDL does not shut down while the preload thread is still loading libraries. wait()
// leaves the future valid, so a later InitVideo does not start the preload again.
void Quit() {
  if (g_driver.valid()) g_driver.wait();
  SDL_Quit();
}

bool InitVideo(const WindowOptions& options, std::string& error) {
  // After a separate StartVideo no window is counted yet, but SDL's video part is up, so the call
  // inside Open returns here.
  if (g_windows > 0 || SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // Touches arrive as touches; SDL's imitation mouse events would tap twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // SDL's first step loads and unloads D-Bus; the driver preload starts after it, so that the
  // two do not queue on the dynamic loader's lock, and runs while the video part connects to
  // the display.
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  if (options.preloadDriver && !g_driver.valid()) {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    // With the variable unset, the preload assumes a real display and loads the GLX library.
    g_driver = PreloadGlDriver(driver && std::strcmp(driver, "offscreen") == 0);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    Quit();
    return false;
  }
  return true;
}

// Must run before SDL_CreateWindow, which already uses these attributes to choose the window's
// pixel format. The reset clears what the previous attempt asked for.
void AskFor(bool es) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
}

}  // namespace

bool GameWindow::StartVideo(const WindowOptions& options, std::string& error) {
  if (!InitVideo(options, error)) return false;
  // Skipped while a window is open, since Quit would take SDL away from under it.
  if (options.needsDisplay && g_windows == 0) {
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none";
    if (driver == "offscreen" || driver == "dummy" || driver == "none") {
      error = "no display to open a window on (SDL's video driver is " + driver + ")";
      Quit();
      return false;
    }
  }
  return true;
}

std::unique_ptr<GameWindow> GameWindow::Open(const WindowOptions& options, std::string& error) {
  if (!StartVideo(options, error)) return nullptr;
  std::unique_ptr<GameWindow> w(new GameWindow());
  // The destructor lowers the count, so it has to go up before any return that destroys w.
  ++g_windows;
  w->title_ = options.title;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  std::string why;
  // SILLAGE_GL=es or =core asks for that kind of context only (to try the fallback).
  const char* only = std::getenv("SILLAGE_GL");
  for (bool es : {true, false}) {
    // Any value other than "core" or "es" skips neither attempt.
    if (only && ((std::strcmp(only, "core") == 0 && es) || (std::strcmp(only, "es") == 0 && !es))) continue;
    AskFor(es);
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.width, options.height, flags);
    if (!w->window_) {
      why = SDL_GetError();
      continue;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_) {
      w->es_ = es;
      break;
    }
    why = SDL_GetError();
    // A new attempt needs a new window made with its own attributes. Clearing the pointer keeps
    // the destructor from destroying this one twice if the next attempt fails.
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
  }
  if (!w->context_) {
    error = "cannot create an OpenGL ES 3.0 or OpenGL 3.3 context: " + why;
    return nullptr;  // the destructor shuts SDL down
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // The frame pacer keeps time; a swap never waits for a vertical blank.
  SDL_GL_SetSwapInterval(0);
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  w->glVersion_ = version ? version : "unknown";
  return w;
}

GameWindow::~GameWindow() {
  // After a failed Open both pointers are null, but the count still has to drop.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (--g_windows == 0) Quit();
}

std::vector<WindowEvent> GameWindow::PollEvents() {
  std::vector<WindowEvent> out;
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  // SDL gives mouse positions in window points. With a 720-point window and a 1440-pixel
  // framebuffer sx is 2, so a click at x 100 is reported at 200.
  const float sx = static_cast<float>(framebufferWidth()) / static_cast<float>(ww > 0 ? ww : 1);
  const float sy = static_cast<float>(framebufferHeight()) / static_cast<float>(wh > 0 ? wh : 1);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        out.push_back({WindowEvent::Kind::Quit});
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
          out.push_back({WindowEvent::Kind::Resized});
        else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
          out.push_back({WindowEvent::Kind::Quit});
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Mouse events that SDL makes from touches are dropped, as the finger events already
        // report them.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        out.push_back(
            {e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Kind::PointerDown : WindowEvent::Kind::PointerUp,
             static_cast<float>(e.button.x) * sx, static_cast<float>(e.button.y) * sy, 0});
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        out.push_back({WindowEvent::Kind::PointerMove, static_cast<float>(e.motion.x) * sx,
                       static_cast<float>(e.motion.y) * sy, 0});
        break;
      // The finger id is raised by one so that finger 0 does not share pointer 0 with the mouse.
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
        // Finger positions are fractions of the window.
        out.push_back(
            {e.type == SDL_FINGERDOWN ? WindowEvent::Kind::PointerDown : WindowEvent::Kind::PointerUp,
             e.tfinger.x * static_cast<float>(framebufferWidth()),
             e.tfinger.y * static_cast<float>(framebufferHeight()),
             static_cast<long long>(e.tfinger.fingerId) + 1});
        break;
      default:
        break;
    }
  }
  return out;
}

// A context can be current on one thread at a time, so this must finish before the other thread
// calls TakeContext.
void GameWindow::ReleaseContext() { SDL_GL_MakeCurrent(window_, nullptr); }
void GameWindow::TakeContext() { SDL_GL_MakeCurrent(window_, context_); }

void GameWindow::Swap() { SDL_GL_SwapWindow(window_); }

void GameWindow::SetTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  SDL_SetWindowTitle(window_, title.c_str());
}

int GameWindow::framebufferWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  // At least 1, so callers can divide by it.
  return w > 0 ? w : 1;
}

int GameWindow::framebufferHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h > 0 ? h : 1;
}

}  // namespace window
