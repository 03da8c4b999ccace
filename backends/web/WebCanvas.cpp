/*
 * Puts a WebGL2 context on a page canvas, matches its drawing buffer to the page and collects
 * touch and mouse input. Open sizes the canvas, makes the context, then registers handlers that
 * hold a raw pointer to the object. The handlers call Push, which scales CSS pixels by the ratio_
 * of the latest FitToPage, and TakeEvents hands the queue over. The destructor unhooks the
 * handlers before the object goes, so no event reaches a dead pointer.
 */
#include "web/WebCanvas.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

namespace web {

namespace {

// In CSS pixels; Push still scales it, so at a ratio of 2 the release lands at -2000000 on both
// axes.
constexpr double kFarAway = -1e6;

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  auto* canvas = static_cast<WebCanvas*>(user);
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    // The list also holds fingers that did not change. Without this test, a second finger going
    // down would push another Down for the first.
    if (!t.isChanged) continue;
    switch (type) {
      case EMSCRIPTEN_EVENT_TOUCHSTART:
        canvas->Push(PointerEvent::Kind::Down, t.identifier, t.targetX, t.targetY);
        break;
      case EMSCRIPTEN_EVENT_TOUCHMOVE:
        canvas->Push(PointerEvent::Kind::Move, t.identifier, t.targetX, t.targetY);
        break;
      case EMSCRIPTEN_EVENT_TOUCHEND:
        canvas->Push(PointerEvent::Kind::Up, t.identifier, t.targetX, t.targetY);
        break;
      case EMSCRIPTEN_EVENT_TOUCHCANCEL:
        canvas->Push(PointerEvent::Kind::Up, t.identifier, kFarAway, kFarAway);
        break;
    }
  }
  return EM_TRUE;  // no emulated mouse events, no scrolling or zooming
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  auto* canvas = static_cast<WebCanvas*>(user);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (e->button != 0) return EM_FALSE;
      canvas->mousePressed = true;
      canvas->Push(PointerEvent::Kind::Down, -1, e->targetX, e->targetY);
      return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      // Mouse releases are heard on the whole document, so one whose press did not start on the
      // canvas is left to the page.
      if (e->button != 0 || !canvas->mousePressed) return EM_FALSE;
      canvas->mousePressed = false;
      canvas->Push(PointerEvent::Kind::Up, -1, e->targetX, e->targetY);
      return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      canvas->Push(PointerEvent::Kind::Move, -1, e->targetX, e->targetY);
      return EM_FALSE;
  }
  return EM_FALSE;
}

}  // namespace

std::unique_ptr<WebCanvas> WebCanvas::Open(const std::string& selector, std::string& error,
                                           double maxPixelRatio) {
  std::unique_ptr<WebCanvas> canvas(new WebCanvas);
  canvas->selector_ = selector;
  // Zero, negative, NaN and infinite limits all fall back to the default.
  canvas->maxRatio_ = maxPixelRatio > 0 && std::isfinite(maxPixelRatio) ? maxPixelRatio : kDefaultMaxPixelRatio;
  // Sized before the context is made: a context made first would make its drawing buffer twice.
  canvas->FitToPage();
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.antialias = EM_TRUE;
  attrs.premultipliedAlpha = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  // The renderer needs nothing beyond WebGL2 itself; asking for every extension the browser
  // has costs a few milliseconds of the start-up.
  attrs.enableExtensionsByDefault = EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(selector.c_str(), &attrs);
  // Handles are positive; zero or less is an error code, which goes into the message.
  if (context <= 0) {
    error =
        "this browser gives no WebGL2 context on " + selector + " (error " + std::to_string(context) + ")";
    return nullptr;
  }
  if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
    // context_ is not set yet, so the destructor would not destroy this context.
    emscripten_webgl_destroy_context(context);
    error = "the WebGL2 context cannot be made current";
    return nullptr;
  }
  canvas->context_ = static_cast<int>(context);

  const char* target = canvas->selector_.c_str();
  // The object is on the heap, so this address still holds after the unique_ptr moves to the
  // caller.
  void* user = canvas.get();
  emscripten_set_touchstart_callback(target, user, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(target, user, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(target, user, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(target, user, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(target, user, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback(target, user, EM_TRUE, OnMouse);
  // A release outside the canvas still ends the press.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, user, EM_TRUE, OnMouse);
  return canvas;
}

WebCanvas::~WebCanvas() {
  const char* target = selector_.c_str();
  emscripten_set_touchstart_callback(target, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchmove_callback(target, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchend_callback(target, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchcancel_callback(target, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousedown_callback(target, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousemove_callback(target, nullptr, EM_TRUE, nullptr);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
  if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

bool WebCanvas::FitToPage() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(selector_.c_str(), &cssW, &cssH);
  double dpr = emscripten_get_device_pixel_ratio();
  if (!(dpr > 0) || !std::isfinite(dpr)) dpr = 1;
  dpr = std::min(dpr, maxRatio_);
  const int w = std::max(1, static_cast<int>(std::lround(cssW * dpr)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * dpr)));
  // Taken from the rounded width, so positions match the real buffer: 333 CSS pixels at 1.5 round
  // to 500, a ratio of about 1.5015. It is set before the early return because the ratio can
  // change while the size does not: 400 at 1 and 200 at 2 both give 400.
  ratio_ = cssW > 0 ? w / cssW : dpr;
  if (w == width_ && h == height_) return false;
  width_ = w;
  height_ = h;
  // The page may have sized the canvas already (web/page.js): setting the same size again would
  // still throw its drawing buffer away and make a new one.
  int elementW = 0, elementH = 0;
  emscripten_get_canvas_element_size(selector_.c_str(), &elementW, &elementH);
  if (elementW != w || elementH != h) emscripten_set_canvas_element_size(selector_.c_str(), w, h);
  return true;
}

void WebCanvas::Push(PointerEvent::Kind kind, long long pointer, double cssX, double cssY) {
  // Scaled on arrival, so events queued before a resize keep the ratio they came in with.
  events_.push_back({kind, pointer, static_cast<float>(cssX * ratio_), static_cast<float>(cssY * ratio_)});
}

std::vector<PointerEvent> WebCanvas::TakeEvents() {
  std::vector<PointerEvent> out;
  // The swap leaves the queue empty for the next call.
  out.swap(events_);
  return out;
}

}  // namespace web
