#pragma once
// A GL context with no display: SDL's offscreen driver (set before SDL starts), OpenGL ES 3
// first and desktop GL 3.3 core if that fails; and a framebuffer object to draw into and read
// back. One context serves the whole test program.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "render/Gl.h"

namespace interface_render_test {

struct GlContext {
  bool ok = false;
  bool es = false;
  std::string version;  // GL_VERSION
  std::string error;    // why there is no context
};
// Opens the context on first use and keeps it current for the rest of the program.
const GlContext& SharedContext();

// An RGBA8 framebuffer of its own size, bound (with the viewport) while drawing.
class Framebuffer {
 public:
  Framebuffer(int width, int height);
  ~Framebuffer();
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;

  // Binds it, sets the viewport and clears it to `background`.
  void Begin(engine::Color background);
  // The pixels, top row first.
  std::vector<std::uint8_t> Read() const;
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;
  GLuint fbo_ = 0, colour_ = 0;
};

// Pixels read back, addressed from the top-left.
struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  struct Rgb {
    int r, g, b;
  };
  Rgb At(int x, int y) const;
  Rgb At(engine::Vec2 p) const { return At(static_cast<int>(p.x), static_cast<int>(p.y)); }
};

}  // namespace interface_render_test
