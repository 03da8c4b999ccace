#pragma once
// One whole picture of the game: the 3D scene, the interface over it, and the screen cues that
// answer the player (a ripple where a pointer went down, a short glow at the screen's edges for
// each haptic pulse, stronger for a stronger pulse). Needs the GL context current.

#include <memory>
#include <string>
#include <vector>

#include "render/SceneRenderer.h"
#include "render/TextureUpload.h"

namespace engine {
class World;
}

namespace render {

class InterfaceRenderer;
class EdgeSmoothing;

class GameRenderer {
 public:
  // `smoothEdges`: always smooth the scene's edges (a screenshot), else only where it is cheap.
  explicit GameRenderer(bool smoothEdges = false);
  ~GameRenderer();
  GameRenderer(const GameRenderer&) = delete;
  GameRenderer& operator=(const GameRenderer&) = delete;

  void Render(engine::World& world, int framebufferWidth, int framebufferHeight);
  // A pointer went down at a framebuffer pixel (from the top-left) at the world's real time.
  void Ripple(engine::World& world, float x, float y, int framebufferHeight);
  // Where the pointer is (framebuffer pixels from the top-left) and whether it is pressed, for
  // the interface's hover and press looks.
  void Pointer(float x, float y, bool pressed, int framebufferWidth, int framebufferHeight);

  const SceneStats& sceneStats() const { return scene_.stats(); }
  // Textures made from generated art in the last Render, the between-frame uploads included:
  // the first frame makes what it shows, each later one at most about kArtMillisecondsPerFrame
  // of the rest until every picture is on the GPU, so no frame later stalls on a picture.
  const ArtWork& lastArtWork() const { return art_; }
  bool allArtUploaded() const { return artDone_; }
  static constexpr double kArtMillisecondsPerFrame = 1.0;

  // The GL errors of the last frame, scene and interface ("" when none).
  const std::string& lastGlError() const { return glError_; }

 private:
  struct Cues;
  SceneRenderer scene_;
  std::unique_ptr<InterfaceRenderer> ui_;
  std::unique_ptr<Cues> cues_;
  std::unique_ptr<EdgeSmoothing> edges_;
  std::string glError_;
  ArtWork art_;
  int frames_ = 0;
  bool artDone_ = false;
};

}  // namespace render
