#pragma once
// Draws the 3D scene of a world as its content describes it, through the main camera (pose,
// vertical field of view, clip planes) into the bound framebuffer:
//   - mesh renderers with their procedural meshes and materials (colour, generated texture),
//     lit by the key light (the object holding the light's FluidShadowMap; its +Z is the light's
//     direction) with a soft ramp, a sky/ground ambient, a rim light and gentle depth fog
//     (SceneShaders.h);
//   - the characters: a smooth figure posed by each Animator's rig and dressed by its looks
//     (Figure.h, FigureLooks.h), a face drawn from each SkinnedMeshRenderer's blend-shape weights
//     (turning with the head, drawn larger than the face mesh), a pump head pressed down by its
//     "Pressed" shape;
//   - soft contact shadows under whatever stands on a floor, table or shelf, and under figures
//     and their feet;
//   - the fluid particles of every particle renderer the main camera's CameraFluidRenderer holds,
//     under one smooth surface in their colours' mix, kept inside the cups that hold them
//     (LiquidSurface.h), a little see-through;
//   - transparent things last, back to front: glass (both faces, tinted, with a rim and
//     highlights), sprite renderers (the fog overlay) and particle systems (camera-facing, fading
//     at the end of their lives, soft discs or their material's texture; Billboards.h).
// Needs the GL context current for its whole life. Content it cannot draw (a mesh renderer
// without a mesh, an unknown shape) draws a placeholder and warns once in the world's log.

#include <chrono>
#include <memory>
#include <string>

namespace engine {
class World;
}

namespace render {

struct SceneStats {
  int opaque = 0;       // opaque mesh draws (figure and face parts included)
  int transparent = 0;  // transparent mesh and sprite draws
  int figures = 0;
  int faces = 0;
  int particles = 0;  // particle billboards
  int fluid = 0;      // fluid particles
  int liquidTriangles = 0;  // triangles of the liquid's surface
  int liquidBuilds = 0;     // 1 when the surface was built this frame, 0 when last frame's held
  int shadows = 0;
  int culled = 0;        // mesh, figure and face parts left out as off screen
  int meshesMade = 0;    // meshes built and uploaded this frame
  int meshesCached = 0;  // meshes held on the GPU after the frame
  // Figure and face parts are drawn in batches of at most kFigureBatchVertices vertices.
  int batchDraws = 0;
  int batchVertices = 0;      // theirs this frame
  int batchVerticesKept = 0;  // room kept for them between frames
};

// The most vertices of figure and face parts put in one draw (unless one part alone has more),
// and so the most kept for them.
inline constexpr int kFigureBatchVertices = 65536;

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Clears the framebuffer `target` (0: the default one) and draws the scene. Also sets the
  // world's Screen to the size, so that taps and screen conversions agree with the picture.
  void Render(engine::World& world, int framebufferWidth, int framebufferHeight, unsigned target = 0);
  // Waits for its shader programs, made by the constructor (Render does it when not done yet);
  // throws std::runtime_error naming the one that failed.
  void CheckShaders();
  // Whether each Render asks GL for its errors (on by default): in a browser every ask is a
  // round trip to the GPU process.
  void CheckGlErrors(bool on);

  // Uploads textures of generated images not drawn yet until `deadline`; true when all are.
  bool PreloadStep(std::chrono::steady_clock::time_point deadline);

  const SceneStats& stats() const;
  // The GL errors of the last frame ("" when none, or not asked).
  const std::string& lastGlError() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace render
