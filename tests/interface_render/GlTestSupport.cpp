/*
 * Gives the rendering tests a place to draw and a way to look at the result. The context is opened
 * once, behind a function-local static, and has to exist before a Framebuffer is built, because
 * its constructor calls GL straight away. A test then calls Begin, draws, and calls Read, which
 * copies the pixels out and turns them the right way up for Pixels to address.
 */
#include "interface_render/GlTestSupport.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

namespace interface_render_test {

namespace {

GlContext Open() {
  GlContext c;
  // No display here (CI runs without one): the offscreen driver gives a real GL context.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    c.error = std::string("SDL_Init: ") + SDL_GetError();
    return c;
  }
  struct Attempt {
    int profile, major, minor;
    bool es;
  };
  // `error` keeps the message of the last attempt that failed, even when a later one succeeds, so
  // callers must test `ok` and not whether `error` is empty.
  for (const Attempt& a :
       {Attempt{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}, Attempt{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}}) {
    // Attributes only affect windows and contexts created afterwards, so they are cleared and set
    // before SDL_CreateWindow in both attempts.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    SDL_Window* window =
        SDL_CreateWindow("interface tests", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
      c.error = std::string("SDL_CreateWindow: ") + SDL_GetError();
      continue;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
      c.error = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
      SDL_DestroyWindow(window);
      continue;
    }
    SDL_GL_MakeCurrent(window, context);
    c.ok = true;
    c.es = a.es;
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    c.version = version ? version : "";
    // Window and context live as long as the program.
    return c;
  }
  return c;
}

}  // namespace

const GlContext& SharedContext() {
  // A failed attempt is kept as well: later calls return the same error without trying again.
  static const GlContext context = Open();
  return context;
}

Framebuffer::Framebuffer(int width, int height) : width_(width), height_(height) {
  glGenRenderbuffers(1, &colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
}

Framebuffer::~Framebuffer() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo_);
  glDeleteRenderbuffers(1, &colour_);
}

void Framebuffer::Begin(engine::Color background) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
  glClearColor(background.r, background.g, background.b, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

std::vector<std::uint8_t> Framebuffer::Read() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width_ * height_ * 4));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<std::uint8_t> topDown(bottomUp.size());
  // glReadPixels delivers the bottom row first. With a height of 64, output row 0 is copied from
  // row 63.
  const std::size_t row = static_cast<std::size_t>(width_ * 4);
  for (int y = 0; y < height_; ++y)
    std::copy_n(&bottomUp[static_cast<std::size_t>(height_ - 1 - y) * row], row,
                &topDown[static_cast<std::size_t>(y) * row]);
  return topDown;
}

Pixels::Rgb Pixels::At(int x, int y) const {
  // Points outside the picture read the nearest edge pixel.
  x = std::clamp(x, 0, width - 1), y = std::clamp(y, 0, height - 1);
  const std::uint8_t* p = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
  return {p[0], p[1], p[2]};
}

}  // namespace interface_render_test
