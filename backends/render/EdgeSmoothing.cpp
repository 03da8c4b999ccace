/*
 * Takes a frame through an offscreen framebuffer and a full-screen filter: Begin() binds the
 * target, the caller draws the scene, and Resolve() filters the result into the default
 * framebuffer. Whether this happens at all is settled once, on the first Begin(). After that a
 * non-zero `fbo_` is the sign both methods share that a target exists. The colour and depth
 * targets are rebuilt when the size changes, while the shader and vertex array are kept.
 */
#include "render/EdgeSmoothing.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "render/Shader.h"

namespace render {

namespace {

// A triangle that covers the screen, made from the vertex index alone.
constexpr const char* kVs = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Where the brightness of the four diagonal neighbours differs enough from the pixel's own, the
// edge runs across the gradient: the pixel is replaced by samples taken along the edge (near and
// farther), the farther ones only while they stay within the neighbourhood's range (a sample
// that left it crossed into another surface).
constexpr const char* kFs = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec3 centre = texture(uScene, vUv).rgb;
  float lc = Luma(centre);
  float nw = Luma(texture(uScene, vUv + vec2(-1.0, 1.0) * uTexel).rgb);
  float ne = Luma(texture(uScene, vUv + vec2(1.0, 1.0) * uTexel).rgb);
  float sw = Luma(texture(uScene, vUv + vec2(-1.0, -1.0) * uTexel).rgb);
  float se = Luma(texture(uScene, vUv + vec2(1.0, -1.0) * uTexel).rgb);
  float lo = min(lc, min(min(nw, ne), min(sw, se)));
  float hi = max(lc, max(max(nw, ne), max(sw, se)));
  if (hi - lo < max(0.05, hi * 0.12)) {
    fragColor = vec4(centre, 1.0);
    return;
  }
  vec2 dir = vec2((sw + se) - (nw + ne), (nw + sw) - (ne + se));
  float damp = max((nw + ne + sw + se) * 0.03125, 0.002);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + damp);
  dir = clamp(dir * scale, vec2(-6.0), vec2(6.0)) * uTexel;
  vec3 near = 0.5 * (texture(uScene, vUv - dir * (1.0 / 6.0)).rgb + texture(uScene, vUv + dir * (1.0 / 6.0)).rgb);
  vec3 far = near * 0.5 + 0.25 * (texture(uScene, vUv - dir * 0.5).rgb + texture(uScene, vUv + dir * 0.5).rgb);
  float lf = Luma(far);
  fragColor = vec4(lf < lo || lf > hi ? near : far, 1.0);
}
)";

// Whether the context draws on the CPU, where a full-screen pass is dear.
bool SoftwareRasteriser() {
  // The query gives null when no context is current; that counts as not being a software
  // rasteriser.
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!r) return false;
  const std::string name(r);
  return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
         name.find("SwiftShader") != std::string::npos;
}

}  // namespace

// Makes no GL calls, so an object can be built before the context exists; the choice waits for
// Begin().
EdgeSmoothing::EdgeSmoothing(Use use) : use_(use) {}
EdgeSmoothing::~EdgeSmoothing() {
  Release();
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Zeroing the names makes a second call harmless and has Resolve() do nothing until Begin() builds
// a new target.
void EdgeSmoothing::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colour_) glDeleteTextures(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  fbo_ = colour_ = depth_ = 0;
  width_ = height_ = 0;
}

// Sets neither the viewport nor clears anything; that is left to the caller. When smoothing is
// already ruled out, it returns 0 without touching the current binding.
GLuint EdgeSmoothing::Begin(int width, int height) {
  if (!decided_) {
    decided_ = true;
    Use use = use_;
    // The variable outranks the constructor's choice: "0" turns smoothing off, while "1" forces it
    // even on a software rasteriser, which is then not looked for.
    if (const char* env = std::getenv("SILLAGE_SMOOTH_EDGES"))
      use = std::strcmp(env, "0") == 0 ? Use::Never : Use::Always;
    unavailable_ = use == Use::Never || (use == Use::Auto && SoftwareRasteriser());
#ifdef __EMSCRIPTEN__
    // Placed after the override, so the variable cannot turn the pass on in a browser.
    unavailable_ = true;
#endif
  }
  if (unavailable_) return 0;
  if (fbo_ && width == width_ && height == height_) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return fbo_;
  }
  Release();
  if (!shader_) shader_ = std::make_unique<Shader>("edges", kVs, kFs);
  if (!vao_) glGenVertexArrays(1, &vao_);
  glGenTextures(1, &colour_);
  glBindTexture(GL_TEXTURE_2D, colour_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter expects mipmaps, which this texture lacks, and would leave it
  // incomplete. Linear filtering also lets the shader sample between pixels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Pixels on the border look up neighbours outside the picture; repeating would fetch them from
  // the opposite side.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    // Drawn without smoothing from now on rather than not at all.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Release();
    unavailable_ = true;
    return 0;
  }
  // Recorded only once the framebuffer is complete, so the reuse test above never matches a
  // half-built target.
  width_ = width;
  height_ = height;
  return fbo_;
}

// Leaves depth testing, blending and culling off, and its program and texture bound, so whoever
// draws next must set the state they need.
void EdgeSmoothing::Resolve() {
  if (!fbo_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width_, height_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  shader_->Use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, colour_);
  glUniform1i(shader_->Uniform("uScene"), 0);
  glUniform2f(shader_->Uniform("uTexel"), 1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_));
  glBindVertexArray(vao_);
  // Vertices 0, 1 and 2 land at (-1,-1), (3,-1) and (-1,3), which covers the screen without a
  // vertex buffer. A core profile still needs a vertex array bound, hence the empty one.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  // Depth clears obey this mask: left off, the next frame's clear would keep the old depths.
  glDepthMask(GL_TRUE);
}

}  // namespace render
