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
  // Throws std::runtime_error when a shader fails, unless `checkShadersLater`: then the shaders
  // compile while the caller goes on, and CheckShaders (or the first Render) waits for them.
  explicit GameRenderer(bool smoothEdges = false, bool checkShadersLater = false);
  ~GameRenderer();
  GameRenderer(const GameRenderer&) = delete;
  GameRenderer& operator=(const GameRenderer&) = delete;

  // Waits for the shaders the constructor started; throws std::runtime_error naming a failed
  // one of the scene's (the interface's is logged and the interface left out).
  void CheckShaders();
  // Asks GL for its errors every `frames` frames instead of after the scene and after the
  // interface of each (1, the default): in a browser each ask is a round trip to the GPU
  // process. The first ask is after the first frame; each reports what went wrong since the last.
  void CheckGlErrorsEvery(int frames) { glErrorEvery_ = frames < 1 ? 1 : frames; }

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

  // The GL errors of the last frame, scene and interface ("" when none); with CheckGlErrorsEvery,
  // those of the last frame that asked.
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
  int glErrorEvery_ = 1;
  bool artDone_ = false, shadersChecked_ = false;
};

}  // namespace render
