#include "render/GameRenderer.h"

#include <algorithm>
#include <cmath>

#include "art/Painted.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/services/Audio.h"
#include "engine/services/RecordingHaptics.h"
#include "render/EdgeSmoothing.h"
#include "render/Shader.h"
#include "render/ui/InterfaceRenderer.h"

namespace render {

namespace {

constexpr const char* kCueVs = R"(
layout(location = 0) in vec2 aCorner;
uniform vec2 uSize;
out vec2 vPixel;
void main() {
  vPixel = (aCorner * 0.5 + 0.5) * uSize;
  gl_Position = vec4(aCorner, 0.0, 1.0);
}
)";

// Pixels from the bottom-left. uRipples: x, y, radius, alpha.
constexpr const char* kCueFs = R"(
in vec2 vPixel;
uniform vec2 uSize;
uniform float uGlow;
uniform vec4 uRipples[4];
out vec4 fragColor;
void main() {
  float edge = min(min(vPixel.x, uSize.x - vPixel.x), min(vPixel.y, uSize.y - vPixel.y));
  float glow = exp(-edge / (0.03 * min(uSize.x, uSize.y))) * uGlow;
  float ring = 0.0;
  float width = 0.006 * min(uSize.x, uSize.y) + 1.5;
  for (int i = 0; i < 4; ++i) {
    vec4 r = uRipples[i];
    if (r.w <= 0.0) continue;
    float d = abs(length(vPixel - r.xy) - r.z);
    ring = max(ring, (1.0 - smoothstep(0.0, width, d)) * r.w);
  }
  float a = max(glow * 0.55, ring * 0.7);
  if (a < 0.003) discard;
  fragColor = vec4(1.0, 0.96, 0.98, a);
}
)";

constexpr double kRippleSeconds = 0.35;
constexpr double kGlowSeconds = 0.16;

}  // namespace

struct GameRenderer::Cues {
  // The GL side, made when a cue is first drawn or after the first frame, whichever comes first:
  // the first frame has none to draw and need not wait for its shader.
  struct Gl {
    Shader shader{"cues", kCueVs, kCueFs};
    GLuint vao = 0, vbo = 0;
    Gl() {
      MakeScreenQuad(vao, vbo);
      glBindVertexArray(0);
    }
    ~Gl() {
      glDeleteBuffers(1, &vbo);
      glDeleteVertexArrays(1, &vao);
    }
  };
  std::unique_ptr<Gl> gl;
  struct Ripple {
    float x, y;  // from the bottom-left
    double at;
  };
  std::vector<Ripple> ripples;

  void Prepare() {
    if (!gl) gl = std::make_unique<Gl>();
  }

  void Draw(engine::World& world, int w, int h) {
    const double now = world.clock().realTime();
    // The latest pulse glows briefly; a heavy one more than a light one. The glow stands for
    // the vibration, so the vibration switch turns it off too.
    float glow = 0;
    auto* haptics = dynamic_cast<engine::RecordingHaptics*>(world.services().Get<engine::Haptics>());
    if (haptics && engine::VibrationOn(world)) {
      const auto& pulses = haptics->pulses();
      if (!pulses.empty()) {
        const auto& p = pulses.back();
        const double age = now - p.realTime;
        const float strength = p.strength == engine::HapticStrength::Heavy    ? 1.0f
                               : p.strength == engine::HapticStrength::Medium ? 0.65f
                                                                              : 0.4f;
        if (age >= 0 && age < kGlowSeconds) glow = strength * static_cast<float>(1 - age / kGlowSeconds);
      }
    }
    std::erase_if(ripples, [&](const Ripple& r) { return now - r.at > kRippleSeconds || now < r.at; });
    if (glow <= 0 && ripples.empty()) return;
    float data[16] = {};
    const float scale = static_cast<float>(std::min(w, h));
    for (std::size_t i = 0; i < ripples.size() && i < 4; ++i) {
      const Ripple& r = ripples[ripples.size() - 1 - i];
      const float t = static_cast<float>((now - r.at) / kRippleSeconds);
      data[i * 4 + 0] = r.x;
      data[i * 4 + 1] = r.y;
      data[i * 4 + 2] = scale * (0.02f + 0.07f * std::sqrt(t));
      data[i * 4 + 3] = 1 - t;
    }
    Prepare();
    Shader& shader = gl->shader;
    shader.Use();
    glUniform2f(shader.Uniform("uSize"), static_cast<float>(w), static_cast<float>(h));
    glUniform1f(shader.Uniform("uGlow"), glow);
    glUniform4fv(shader.Uniform("uRipples"), 4, data);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(gl->vao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
  }
};

GameRenderer::GameRenderer(bool smoothEdges, bool checkShadersLater)
    : ui_(std::make_unique<InterfaceRenderer>()),
      cues_(std::make_unique<Cues>()),
      edges_(std::make_unique<EdgeSmoothing>(smoothEdges ? EdgeSmoothing::Use::Always
                                                          : EdgeSmoothing::Use::Auto)) {
  if (!checkShadersLater) CheckShaders();
}
GameRenderer::~GameRenderer() = default;

void GameRenderer::CheckShaders() {
  if (shadersChecked_) return;
  scene_.CheckShaders();
  ui_->Ready();
  shadersChecked_ = true;
}

void GameRenderer::Render(engine::World& world, int w, int h) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  ArtWorkCounter() = {};
  CheckShaders();
  // Every frame: the scene's errors and the interface's told apart. Else one ask on the frames
  // that check, after the first, for everything since the last.
  const bool everyFrame = glErrorEvery_ == 1;
  scene_.CheckGlErrors(everyFrame);
  // The scene with smoothed edges; the interface's own art is smooth already and is drawn
  // straight over the resolved picture.
  const GLuint target = edges_->Begin(w, h);
  scene_.Render(world, w, h, target);
  edges_->Resolve();
  if (everyFrame) {
    glError_ = scene_.lastGlError();
    TakeGlError();
  }
  ui_->Draw(world, w, h);
  // The interface may leave any state but the framebuffer and viewport (see its header).
  glViewport(0, 0, w, h);
  cues_->Draw(world, w, h);
  if (everyFrame) {
    const std::string late = TakeGlError();
    if (glError_.empty() && !late.empty()) glError_ = late + " (interface or screen cues)";
  } else if (frames_ % glErrorEvery_ == 1) {
    const std::string error = TakeGlError();
    const int frames = frames_ == 1 ? 2 : glErrorEvery_;
    glError_ = error.empty() ? "" : error + " (in the last " + std::to_string(frames) + " frames)";
  }
  // The cues' shader after the first frame; then the pictures not shown yet go up a few at a time.
  if (frames_ > 0) cues_->Prepare();
  if (frames_++ > 0 && !artDone_ && art::PaintsAhead()) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::microseconds(static_cast<int>(kArtMillisecondsPerFrame * 1000));
    const bool sceneDone = scene_.PreloadStep(deadline);
    // The interface's turn once the scene's are all up and time is left.
    artDone_ = sceneDone && (std::chrono::steady_clock::now() >= deadline ? false : ui_->PreloadStep(deadline));
  }
  art_ = ArtWorkCounter();
}

void GameRenderer::Pointer(float x, float y, bool pressed, int w, int h) {
  ui_->SetPointer(CanvasPointFromWindow(x, y, w, h), pressed);
}

void GameRenderer::Ripple(engine::World& world, float x, float y, int framebufferHeight) {
  cues_->ripples.push_back({x, static_cast<float>(framebufferHeight) - y, world.clock().realTime()});
}

}  // namespace render
