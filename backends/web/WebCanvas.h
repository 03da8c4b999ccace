#pragma once
// The page's canvas as the game's screen: a WebGL2 context on it (the OpenGL ES 3.0 subset the
// renderer is written to), its drawing buffer kept at its CSS size times the device pixel ratio
// up to a limit (2 unless set: a 3x phone at full density would fill three times the pixels of a
// 2x one for a picture that looks the same at arm's length), and its touch and mouse input as pointer
// events in drawing-buffer pixels from the top-left, as window::PointerRouter takes them.
//
// Touches are each their own pointer (the touch identifier); the mouse is pointer -1. Touch
// handlers cancel the browser's default action, so that a touch is not also reported as a mouse
// click, and the page neither scrolls nor zooms under a finger. A cancelled touch (the browser
// took it over) is released far outside the canvas, so it presses nothing.

#include <memory>
#include <string>
#include <vector>

namespace web {

struct PointerEvent {
  enum class Kind { Down, Up, Move };
  Kind kind;
  long long pointer;
  float x, y;  // drawing-buffer pixels from the top-left
};

class WebCanvas {
 public:
  // The canvas matching `selector` (e.g. "#canvas"). Null with a message when the browser has no
  // WebGL2 (or the canvas is missing).
  static std::unique_ptr<WebCanvas> Open(const std::string& selector, std::string& error,
                                         double maxPixelRatio = kDefaultMaxPixelRatio);
  static constexpr double kDefaultMaxPixelRatio = 2;
  ~WebCanvas();
  WebCanvas(const WebCanvas&) = delete;
  WebCanvas& operator=(const WebCanvas&) = delete;

  // Sizes the drawing buffer to the canvas's CSS size times the device pixel ratio (at most the
  // limit); true when the size changed.
  bool FitToPage();
  int width() const { return width_; }
  int height() const { return height_; }
  // Drawing-buffer pixels per CSS pixel.
  double pixelRatio() const { return ratio_; }

  // The input since the last call, oldest first.
  std::vector<PointerEvent> TakeEvents();

  // Called by the browser's event handlers (WebCanvas.cpp).
  void Push(PointerEvent::Kind kind, long long pointer, double cssX, double cssY);
  bool mousePressed = false;

 private:
  WebCanvas() = default;
  std::string selector_;
  int context_ = 0;
  int width_ = 1, height_ = 1;
  double ratio_ = 1;
  double maxRatio_ = kDefaultMaxPixelRatio;
  std::vector<PointerEvent> events_;
};

}  // namespace web
