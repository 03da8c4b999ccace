#pragma once
// The desktop window: an SDL2 window with a GL context, its events and its size. It asks for
// OpenGL ES 3.0 first (the WebGL2 subset the renderer is written to) and falls back to a desktop
// OpenGL 3.3 core context. High-DPI aware: the framebuffer may have more pixels than the window
// has points, and every position handed out here is in framebuffer pixels.
//
// With SDL_VIDEODRIVER=offscreen (screenshots, tests) the same code runs with no display.
// SILLAGE_GL=core (or =es) asks for one kind of context only, to try the fallback.

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace window {

struct WindowOptions {
  int width = 720;  // window size in points
  int height = 1280;
  std::string title = "Sillage";
  bool hidden = false;
  bool resizable = true;
  // Refuse SDL's display-less drivers (offscreen, dummy), which SDL may pick by itself when no
  // X or Wayland display is there: a window to play in must be seen.
  bool needsDisplay = false;
  // Load the GL driver on a thread while SDL's video part starts (see DriverPreload.h).
  bool preloadDriver = false;
};

// One thing that happened to the window. Positions are framebuffer pixels from the top-left.
struct WindowEvent {
  enum class Kind { Quit, Resized, PointerDown, PointerUp, PointerMove };
  Kind kind;
  float x = 0, y = 0;
  // The mouse is pointer 0; each finger on a touch screen gets its own number from 1.
  long long pointer = 0;
};

class GameWindow {
 public:
  // Opens the window and makes its context current; nullptr with `error` set when no display or
  // no GL context can be had.
  static std::unique_ptr<GameWindow> Open(const WindowOptions& options, std::string& error);
  // What Open does first: starts SDL's video part and checks for a display. After it, Open may
  // run on another thread while this one carries on (SDL is not started twice).
  static bool StartVideo(const WindowOptions& options, std::string& error);
  // A window opened on one thread and drawn on another: the opening thread lets go of the
  // context, the drawing thread takes it.
  void ReleaseContext();
  void TakeContext();
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // The events since the last call.
  std::vector<WindowEvent> PollEvents();
  void Swap();
  void SetTitle(const std::string& title);
  int framebufferWidth() const;
  int framebufferHeight() const;
  // "OpenGL ES 3.2 Mesa ..." or the desktop version string.
  const std::string& glVersion() const { return glVersion_; }
  bool isEs() const { return es_; }

 private:
  GameWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::string glVersion_;
  std::string title_;
  bool es_ = true;
};

}  // namespace window
