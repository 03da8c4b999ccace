#pragma once
// Anti-aliased edges for the scene in the window: the scene is drawn into an offscreen colour
// texture, then copied to the default framebuffer through a pass that finds edges by the
// contrast of each pixel's neighbours and blends along them. It works whatever the window's
// framebuffer offers (the offscreen driver behind screenshots has no multisampling) and costs
// one full-screen pass: cheap on a GPU, but on a software rasteriser (Mesa's llvmpipe) it takes
// about half again the frame (see the render benchmark), so there it is left out of play unless
// asked for (a screenshot asks). In the browser the canvas is created with antialiasing and
// this is not used. SILLAGE_SMOOTH_EDGES=0 or =1 overrides. Needs the GL context current.

#include <memory>

#include "render/Gl.h"

namespace render {

class Shader;

class EdgeSmoothing {
 public:
  enum class Use { Auto, Always, Never };
  explicit EdgeSmoothing(Use use = Use::Auto);
  ~EdgeSmoothing();
  EdgeSmoothing(const EdgeSmoothing&) = delete;
  EdgeSmoothing& operator=(const EdgeSmoothing&) = delete;

  // The framebuffer to draw a frame of this size into: the offscreen one, (re)made for the
  // size, or 0 (the default framebuffer) where it is not available.
  GLuint Begin(int width, int height);
  // Draws the offscreen picture, smoothed, into the default framebuffer (nothing after Begin
  // gave 0). Leaves the default framebuffer bound.
  void Resolve();

 private:
  void Release();
  std::unique_ptr<Shader> shader_;
  GLuint fbo_ = 0, colour_ = 0, depth_ = 0, vao_ = 0;
  int width_ = 0, height_ = 0;
  Use use_;
  bool decided_ = false, unavailable_ = false;
};

}  // namespace render
