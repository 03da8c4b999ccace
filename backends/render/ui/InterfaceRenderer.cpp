/*
 * Turns a world's canvases into batches of textured triangles. InterfaceRenderer::Draw hands over
 * to Impl::Draw, which collects and sorts the canvases, finds the button under the pointer, sets
 * the GL state and walks the canvases with Visit. Visit carries the transform down and calls
 * DrawImage and DrawLabel, which map rectangles with ToPixels and queue them through Quad. Quad
 * gathers vertices until the texture or shader mode changes, then Flush draws them, so what is
 * queued later lies on top. The fit, the canvas area and the hovered button are shared state that
 * Draw sets before the helpers read it.
 */
#include "render/ui/InterfaceRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "art/GeneratedImages.h"
#include "art/Painted.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Ui.h"
#include "render/Gl.h"
#include "render/TextureUpload.h"
#include "render/Shader.h"
#include "render/ui/TextRenderer.h"

namespace render {

// ------------------------------------------------------------------ fitting and pointers

CanvasFit FitCanvas(engine::Vec2 reference, int framebufferWidth, int framebufferHeight) {
  // A zero or negative size is raised to 1, so the fit is not computed for an empty framebuffer
  // and callers can divide by its scale.
  const engine::CanvasPlacement p = engine::CanvasPlacement::Fit(
      reference, {static_cast<float>(std::max(framebufferWidth, 1)), static_cast<float>(std::max(framebufferHeight, 1))});
  return {p.scale, p.offsetX, p.offsetY};
}

// Flips y, takes off the margin, then divides by the scale. In a 1440 x 2560 window with a 720 x
// 1280 reference the scale is 2 and the offsets are 0, so window point (200, 100) becomes canvas
// point (100, 1230).
engine::Vec2 CanvasPointFromWindow(float x, float y, int width, int height, engine::Vec2 reference) {
  const CanvasFit fit = FitCanvas(reference, width, height);
  const float fromBottom = static_cast<float>(std::max(height, 1)) - y;
  return {(x - fit.offsetX) / fit.scale, (fromBottom - fit.offsetY) / fit.scale};
}

// Undoes CanvasPointFromWindow step by step with the same fit: (100, 1230) in that 1440 x 2560
// window gives x = 200 and y = 2560 - 2460 = 100.
engine::Vec2 WindowPointFromCanvas(engine::Vec2 point, int width, int height, engine::Vec2 reference) {
  const CanvasFit fit = FitCanvas(reference, width, height);
  return {fit.offsetX + point.x * fit.scale,
          static_cast<float>(std::max(height, 1)) - (fit.offsetY + point.y * fit.scale)};
}

// ------------------------------------------------------------------ the renderer

namespace {

// Positions arrive in framebuffer pixels with y down: pixel (0, 0) maps to clip (-1, 1), the
// top-left corner, and uViewport to (1, -1).
const char* kVertexShader = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColour;
void main() {
  vUv = aUv;
  vColour = aColour;
  gl_Position = vec4(aPosition.x / uViewport.x * 2.0 - 1.0, 1.0 - aPosition.y / uViewport.y * 2.0, 0.0, 1.0);
}
)";

// Textures hold premultiplied colour (no dark fringes where filtering meets transparency); the
// glyph atlas holds coverage only. Vertex colours are straight and premultiplied here.
const char* kFragmentShader = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
uniform int uCoverageOnly;
out vec4 fragColour;
void main() {
  vec4 t = texture(uTexture, vUv);
  if (uCoverageOnly == 1) t = vec4(t.r);
  fragColour = t * vec4(vColour.rgb * vColour.a, vColour.a);
}
)";

// Eight floats in this order: the attribute pointers set in Impl's constructor rely on the offsets
// 0, 2 and 4, so a change here needs one there. Colours are straight, not premultiplied.
struct Vertex {
  float x, y, u, v, r, g, b, a;
};

struct SpriteTexture {
  GLuint id = 0;
  int width = 1, height = 1;
  // Border width in image pixels for nine-slice drawing; 0 draws the picture as one quad.
  int slice = 0;
};

// Scale and offset in canvas units: where a subtree's transforms (local scale about the
// pivot, a pressed button's shrink) put its rectangles.
struct Affine {
  float sx = 1, sy = 1, tx = 0, ty = 0;
  engine::Vec2 Apply(engine::Vec2 p) const { return {sx * p.x + tx, sy * p.y + ty}; }
  // This, after scaling by s about p.
  Affine ScaledAbout(engine::Vec2 p, float kx, float ky) const {
    // Keeps p where it is: a scale of 2 about x = 100 gives tx = -100, so 100 stays at 100 and 150
    // goes to 200. The return line then applies the outer transform to that result.
    Affine local{kx, ky, p.x - kx * p.x, p.y - ky * p.y};
    return {sx * local.sx, sy * local.sy, sx * local.tx + tx, sy * local.ty + ty};
  }
  // Exact comparison is enough, since an object with no scaling on its path keeps the default
  // values untouched. ToPixels lets a rectangle bleed only in that case.
  bool Identity() const { return sx == 1 && sy == 1 && tx == 0 && ty == 0; }
};

}  // namespace

struct InterfaceRenderer::Impl {
  std::unique_ptr<Shader> shader;
  bool shaderChecked = false;
  GLuint vao = 0, vbo = 0, white = 0;
  GLint uViewport = -1, uTexture = -1, uCoverageOnly = -1;
  TextRenderer text;
  std::map<std::string, SpriteTexture> sprites;
  std::size_t preloaded = 0;  // art::KnownNames() before this index are uploaded
  std::vector<Vertex> batch;
  // Handed to TextRenderer::Layout, which calls it before it empties the glyph atlas. Kept as a
  // member so that it is not rebuilt for each label.
  std::function<void()> flushBatch = [this] { Flush(); };
  GLuint batchTexture = 0;
  bool batchCoverage = false;
  int drawCalls = 0;

  bool hasPointer = false, pressed = false;
  engine::Vec2 pointer{};
  engine::GameObject* hovered = nullptr;  // valid during a Draw only

  // The runs of each label drawn lately, parsed again only when its text or style changes, and
  // the buffers a label is laid out in: kept so that a steady frame allocates nothing.
  struct LabelRuns {
    std::string text;
    engine::Color color;
    bool bold = false;
    std::vector<engine::RichTextLabel::Run> runs;
    // The frame of the last drawing. 0 marks a fresh entry, since Draw raises the frame number to
    // at least 1 before any label is visited.
    std::uint64_t usedAt = 0;
  };
  // The address serves as a key and is not followed when old entries are erased. A new label at a
  // reused address is parsed again if its text or style differs.
  std::unordered_map<const engine::RichTextLabel*, LabelRuns> labelRuns;
  std::vector<TextRenderer::Run> runs;
  std::vector<TextRenderer::Quad> quads;
  std::uint64_t frame = 0;
  struct CanvasEntry {
    int order, sequence;
    engine::Canvas* canvas;
  };
  std::vector<CanvasEntry> canvases;

  int width = 1, height = 1;
  CanvasFit fit;
  engine::Rect canvasArea;  // the canvas being drawn, in its units

  // Waits for the shader the first time (see Shader.h); false when it failed, logged once, and
  // the interface is then not drawn.
  bool Ready() {
    // A null shader means that an earlier check failed; dropping it below is what keeps the error
    // from being logged on every frame.
    if (!shader) return false;
    if (shaderChecked) return true;
    try {
      shader->Check();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string(e.what()) + "; the interface is not drawn");
      shader.reset();
      return false;
    }
    uViewport = shader->Uniform("uViewport");
    uTexture = shader->Uniform("uTexture");
    uCoverageOnly = shader->Uniform("uCoverageOnly");
    shaderChecked = true;
    return true;
  }

  // Creates the GL objects but leaves the shader unchecked, so the wait for it falls on the first
  // Ready. The vertex array remembers the attribute layout and its buffer, so Draw only has to
  // bind it again.
  Impl() {
    shader = std::make_unique<Shader>("interface", kVertexShader, kFragmentShader);

    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);

    // One opaque white texel lets plain coloured rectangles use the same shader and batching as
    // sprites: multiplying by white leaves the vertex colour as it is.
    const std::uint8_t pixel[4] = {255, 255, 255, 255};
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }

  ~Impl() {
    for (auto& [name, s] : sprites) glDeleteTextures(1, &s.id);
    if (white) glDeleteTextures(1, &white);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
  }

  // Returns the cached texture or makes it on first use. References stay valid while more sprites
  // are added, because std::map does not move its elements.
  const SpriteTexture& Sprite(const std::string& name) {
    if (auto it = sprites.find(name); it != sprites.end()) return it->second;
    // Started after the cache lookup, so sprites found there are not counted, while the fetching
    // of pixels, premultiplying and upload are.
    ArtWorkTimer timer;
    const art::Pixels pixels = art::PaintedPixels(name);
    // Magenta stands in for a picture without pixels. It is cached like any other, so the name is
    // not tried again.
    art::Image image{1, 1, {255, 0, 255, 255}};
    if (pixels.width > 0 && pixels.height > 0 && pixels.rgba)
      image = {pixels.width, pixels.height,
               std::vector<std::uint8_t>(pixels.rgba, pixels.rgba + static_cast<std::size_t>(pixels.width) *
                                                                     static_cast<std::size_t>(pixels.height) * 4)};
    // Premultiplied on upload (see the fragment shader).
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
      // Done before the mipmaps are averaged, so transparent pixels add no colour to their
      // neighbours. The 127 rounds to nearest: 200 at alpha 128 becomes 25727 / 255 = 100, and
      // alpha 255 leaves a colour unchanged.
      const unsigned a = image.rgba[i + 3];
      for (std::size_t k = 0; k < 3; ++k)
        image.rgba[i + k] = static_cast<std::uint8_t>((image.rgba[i + k] * a + 127) / 255);
    }
    SpriteTexture s;
    s.width = std::max(image.width, 1), s.height = std::max(image.height, 1);
    s.slice = art::SliceBorder(name);
    glGenTextures(1, &s.id);
    // This can happen in the middle of a batch. The queued quads are unaffected, because Flush
    // binds its own texture again before drawing.
    glBindTexture(GL_TEXTURE_2D, s.id);
    UploadMipmapped(s.width, s.height, image.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return sprites.emplace(name, s).first->second;
  }

  // Draws the queued vertices in one call and empties the queue; an empty queue costs no draw
  // call. Relies on the program, vertex array and buffer that Draw has bound.
  void Flush() {
    if (batch.empty()) return;
    glBindTexture(GL_TEXTURE_2D, batchTexture);
    glUniform1i(uCoverageOnly, batchCoverage ? 1 : 0);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof(Vertex)), batch.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.size()));
    ++drawCalls;
    batch.clear();
  }

  // A quad in framebuffer pixels (y down).
  void Quad(GLuint texture, bool coverage, float x0, float y0, float x1, float y1, float u0, float v0,
            float u1, float v1, engine::Color c) {
    // Invisible or empty quads are dropped before the texture check, so they do not break up a
    // batch. This also removes the empty middle pieces of a tight nine-slice.
    if (c.a <= 0 || x1 <= x0 || y1 <= y0) return;
    // What is queued must go out under the old texture and mode before these change, which also
    // keeps the back-to-front order that blending needs.
    if (texture != batchTexture || coverage != batchCoverage) {
      Flush();
      batchTexture = texture, batchCoverage = coverage;
    }
    // Corners a, b, d and e are top left, top right, bottom left and bottom right. They form
    // triangles a-b-e and a-e-d; culling is off, so winding does not matter.
    const Vertex a{x0, y0, u0, v0, c.r, c.g, c.b, c.a}, b{x1, y0, u1, v0, c.r, c.g, c.b, c.a};
    const Vertex d{x0, y1, u0, v1, c.r, c.g, c.b, c.a}, e{x1, y1, u1, v1, c.r, c.g, c.b, c.a};
    batch.insert(batch.end(), {a, b, e, a, e, d});
  }

  float PixelX(float canvasX) const { return fit.offsetX + canvasX * fit.scale; }
  float PixelY(float canvasY) const {
    return static_cast<float>(height) - (fit.offsetY + canvasY * fit.scale);
  }

  // A rectangle in canvas units, through the subtree's transform, to pixels (x0 < x1, y0 < y1
  // with y down). Reports on which axes it spans the whole canvas and so bleeds.
  struct PixelRect {
    float x0, y0, x1, y1;
    bool bledX = false, bledY = false;
  };
  PixelRect ToPixels(const engine::Rect& r, const Affine& m) const {
    engine::Vec2 a = m.Apply({r.x, r.y}), b = m.Apply({r.x + r.width, r.y + r.height});
    // A negative scale swaps the corners. Sorting them keeps the rectangle's size positive, as
    // Quad would otherwise drop it.
    float cx0 = std::min(a.x, b.x), cx1 = std::max(a.x, b.x), cy0 = std::min(a.y, b.y),
          cy1 = std::max(a.y, b.y);
    PixelRect p;
    constexpr float kTolerance = 0.5f;
    // A scaled subtree does not bleed, so a panel that grows or shrinks moves as a whole instead
    // of having its background stuck to the window's edges.
    if (m.Identity()) {
      if (std::fabs(cx0 - canvasArea.x) < kTolerance &&
          std::fabs(cx1 - (canvasArea.x + canvasArea.width)) < kTolerance) {
        p.bledX = true;
        // The framebuffer's edges expressed in canvas units. With a 720 x 1280 canvas in a 1000 x
        // 1280 framebuffer, the scale is 1 and offsetX 140, so x runs from -140 to 860, which
        // PixelX turns into 0 to 1000.
        cx0 = -fit.offsetX / fit.scale;
        cx1 = (static_cast<float>(width) - fit.offsetX) / fit.scale;
      }
      if (std::fabs(cy0 - canvasArea.y) < kTolerance &&
          std::fabs(cy1 - (canvasArea.y + canvasArea.height)) < kTolerance) {
        p.bledY = true;
        cy0 = -fit.offsetY / fit.scale;
        cy1 = (static_cast<float>(height) - fit.offsetY) / fit.scale;
      }
    }
    // PixelY turns the axis over, so the upper canvas edge cy1 gives the smaller pixel value y0.
    p.x0 = PixelX(cx0), p.x1 = PixelX(cx1), p.y0 = PixelY(cy1), p.y1 = PixelY(cy0);
    return p;
  }

  // Draws a plain rectangle without a sprite, nine pieces for a sliced sprite, or else one quad,
  // cropped if it bleeds. The sprite's tint multiplies the colour passed in, which already holds
  // the group alpha and button state.
  void DrawImage(const engine::Image& image, const engine::RectTransform& rt, const Affine& m,
                 engine::Color colour) {
    const PixelRect p = ToPixels(rt.rect(), m);
    if (!image.sprite) {
      Quad(white, false, p.x0, p.y0, p.x1, p.y1, 0, 0, 1, 1, colour);
      return;
    }
    const engine::Color tint = image.sprite->tint;
    colour = {colour.r * tint.r, colour.g * tint.g, colour.b * tint.b, colour.a * tint.a};
    const SpriteTexture& s = Sprite(image.sprite->image);
    if (s.slice > 0) {
      // Nine slices: the corners keep their size (one image pixel per canvas point), shrunk
      // together when the rectangle is smaller than two borders.
      const float w = p.x1 - p.x0, h = p.y1 - p.y0;
      // A slice of 24 at fit scale 1.5 makes a 36-pixel border; in a rectangle 60 pixels wide it
      // is cut to 30, and the middle column vanishes.
      float border = static_cast<float>(s.slice) * fit.scale * std::fabs(m.sx);
      border = std::min({border, w * 0.5f, h * 0.5f});
      const float bu = static_cast<float>(s.slice) / static_cast<float>(s.width);
      const float bv = static_cast<float>(s.slice) / static_cast<float>(s.height);
      const float xs[4] = {p.x0, p.x0 + border, p.x1 - border, p.x1};
      const float ys[4] = {p.y0, p.y0 + border, p.y1 - border, p.y1};
      // Texture coordinates use the full slice even when the border on screen was cut, so corners
      // are shrunk rather than cropped.
      const float us[4] = {0, bu, 1 - bu, 1};
      const float vs[4] = {0, bv, 1 - bv, 1};
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
          Quad(s.id, false, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], colour);
      return;
    }
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (p.bledX || p.bledY) {
      // A full-screen picture keeps its proportions and is cropped to cover.
      const float rectAspect = (p.x1 - p.x0) / std::max(p.y1 - p.y0, 1.0f);
      const float imageAspect = static_cast<float>(s.width) / static_cast<float>(s.height);
      // The rectangle is wider than the picture, so rows are cut at top and bottom. A 1000 x 1280
      // rectangle (0.78125) with a 720 x 1280 image (0.5625) keeps 0.72 of the height, from v =
      // 0.14 to 0.86.
      if (rectAspect > imageAspect) {
        const float keep = imageAspect / rectAspect;
        v0 = 0.5f - keep * 0.5f, v1 = 0.5f + keep * 0.5f;
      } else {
        const float keep = rectAspect / imageAspect;
        u0 = 0.5f - keep * 0.5f, u1 = 0.5f + keep * 0.5f;
      }
    }
    Quad(s.id, false, p.x0, p.y0, p.x1, p.y1, u0, v0, u1, v1, colour);
  }

  // Parses the label if needed, lays it out, then queues outlines, shadows and letters in separate
  // passes, so that no letter is covered by the outline or shadow of its neighbour.
  void DrawLabel(const engine::RichTextLabel& label, const engine::RectTransform& rt, const Affine& m,
                 float alpha) {
    if (!text.loaded()) return;
    const PixelRect p = ToPixels(rt.rect(), m);
    LabelRuns& parsed = labelRuns[&label];
    const engine::Color lc = label.color;
    if (parsed.usedAt == 0 || parsed.text != label.text || parsed.bold != label.bold || parsed.color.r != lc.r ||
        parsed.color.g != lc.g || parsed.color.b != lc.b || parsed.color.a != lc.a) {
      parsed.text = label.text;
      parsed.color = lc;
      parsed.bold = label.bold;
      parsed.runs = label.Runs();
    }
    parsed.usedAt = frame;
    // Group alpha is applied to this copy and not to the cached runs, so a fading panel does not
    // force its labels to be parsed again.
    runs.resize(parsed.runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const auto& r = parsed.runs[i];
      runs[i].text = r.text;
      runs[i].colour = {r.color.r, r.color.g, r.color.b, r.color.a * alpha};
      runs[i].bold = r.bold;
    }
    // Any value other than "left" or "right" is centred.
    const TextRenderer::Align align = label.alignment == "left"    ? TextRenderer::Align::Left
                                      : label.alignment == "right" ? TextRenderer::Align::Right
                                                                   : TextRenderer::Align::Centre;
    const float pixelSize = label.fontSize * fit.scale * std::fabs(m.sy);
    // Laying out may empty the atlas, after which quads already queued would show the wrong
    // glyphs; flushBatch draws them first.
    text.Layout(runs, pixelSize, {p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0}, align, flushBatch, quads);
    // An outlined label gets a ring of its outline colour round every letter (eight offset
    // copies), so that it reads on any background.
    if (label.outlineColor.a > 0) {
      // At 40 pixels the ring is round(2.4) = 2 pixels wide, and at least 1 at small sizes. The
      // diagonal copies are moved by 0.7071 of it on both axes, so that all eight lie at the same
      // distance.
      const float w = std::max(1.0f, std::round(pixelSize * 0.06f));
      const engine::Color o = label.outlineColor;
      for (const auto& q : quads)
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) continue;
            const float k = (dx != 0 && dy != 0) ? 0.7071f : 1.0f;
            const float ox = dx * w * k, oy = dy * w * k;
            Quad(text.texture(), true, q.x0 + ox, q.y0 + oy, q.x1 + ox, q.y1 + oy, q.u0, q.v0, q.u1, q.v1,
                 {o.r, o.g, o.b, o.a * q.colour.a});
          }
    }
    // Light lettering gets a soft shadow beneath, so that it reads on bright pictures too.
    const float drop = std::max(1.0f, std::round(pixelSize * 0.04f));
    for (const auto& q : quads) {
      // Perceived brightness: white gives 1 and gets a shadow, pure red gives 0.3 and does not.
      const float luma = 0.3f * q.colour.r + 0.59f * q.colour.g + 0.11f * q.colour.b;
      if (luma > 0.6f && label.outlineColor.a <= 0)
        Quad(text.texture(), true, q.x0, q.y0 + drop, q.x1, q.y1 + drop, q.u0, q.v0, q.u1, q.v1,
             {0.2f, 0.1f, 0.05f, q.colour.a * 0.35f});
    }
    for (const auto& q : quads)
      Quad(text.texture(), true, q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, q.colour);
  }

  // Draws an object, then its children over it. The transform is passed by value, so a scale
  // reaches the subtree but not the siblings.
  void Visit(engine::GameObject& go, Affine m, bool isCanvasRoot) {
    if (!go.activeSelf()) return;
    // A nested canvas is drawn in its own turn.
    if (!isCanvasRoot && go.GetComponent<engine::Canvas>()) return;
    // Asked for afresh at each object, so no alpha is handed down through the recursion.
    const float alpha = engine::GroupAlpha(go);
    if (alpha <= 0) return;  // groups multiply down: the whole subtree is invisible
    auto rt = go.GetComponent<engine::RectTransform>();
    // A canvas root's own scale is left out: the fit alone decides how large the canvas appears.
    if (rt && !isCanvasRoot) {
      const engine::Vec3 s = go.transform().localScale();
      if (s.x != 1 || s.y != 1) {
        // The pivot is a fraction of the rectangle: x = 100, width 200 and pivot 0.5 scale about
        // 200.
        const engine::Rect r = rt->rect();
        m = m.ScaledAbout({r.x + r.width * rt->pivot.x, r.y + r.height * rt->pivot.y}, s.x, s.y);
      }
    }
    // A button answers the pointer: a little larger under it, smaller and darker pressed,
    // greyed and faded when it is switched off. A canvas group that holds back input (a panel
    // fading in or out) does not grey its buttons, so that panels do not flash grey.
    engine::Color state{1, 1, 1, 1};
    // The tint in state affects only the image on the button's own object, while the change to m
    // also moves and scales its label, its children and their text.
    if (auto button = go.GetComponent<engine::Button>(); button && button->isActiveAndEnabled() && rt) {
      const engine::Rect r = rt->rect();
      const engine::Vec2 centre = r.center();
      if (!button->interactable) {
        state = {0.78f, 0.78f, 0.78f, 0.5f};
      } else if (hovered == &go && button->IsInteractable()) {
        if (pressed) {
          state = {0.8f, 0.8f, 0.8f, 1};
          m = m.ScaledAbout(centre, 0.94f, 0.94f);
        } else {
          m = m.ScaledAbout(centre, 1.04f, 1.04f);
        }
      }
    }
    if (rt) {
      if (auto image = go.GetComponent<engine::Image>(); image && image->isActiveAndEnabled()) {
        const engine::Color c = image->color;
        DrawImage(*image, *rt, m, {c.r * state.r, c.g * state.g, c.b * state.b, c.a * state.a * alpha});
      }
      if (auto label = go.GetComponent<engine::RichTextLabel>(); label && label->isActiveAndEnabled())
        DrawLabel(*label, *rt, m, alpha);
    }
    // Drawing changes no hierarchy, so the children are walked in place.
    const auto& children = go.transform().children();
    for (std::size_t i = 0; i < children.size(); ++i) Visit(children[i]->gameObject(), m, false);
  }

  void Draw(engine::World& world, int framebufferWidth, int framebufferHeight) {
    // Reset before the early returns, so that a frame with nothing drawn reports 0.
    drawCalls = 0;
    if (!Ready()) return;
    width = std::max(framebufferWidth, 1), height = std::max(framebufferHeight, 1);

    ++frame;
    // Labels not drawn for a while are forgotten.
    if (frame % 600 == 0) std::erase_if(labelRuns, [&](const auto& e) { return frame - e.second.usedAt > 600; });
    canvases.clear();
    int sequence = 0;
    for (engine::GameObject* root : world.roots())
      root->Walk(false, [&](const engine::GameObject& go) {
        // Raw pointers are enough here: the list is refilled at each Draw, and drawing leaves the
        // hierarchy alone.
        if (auto c = go.GetComponent<engine::Canvas>(); c && c->isActiveAndEnabled())
          canvases.push_back({c->sortingOrder, sequence++, c.get()});
        return true;
      });
    if (canvases.empty()) return;
    // In sorting order, ties in the order found.
    std::sort(canvases.begin(), canvases.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
      // std::sort is not stable, so the sequence number is what keeps equal orders in the order
      // found.
      return a.order < b.order || (a.order == b.order && a.sequence < b.sequence);
    });

    // The hit may be an icon or a text inside a button, so the search climbs to the nearest
    // ancestor that has a Button. Without one, nothing is hovered.
    hovered = nullptr;
    if (hasPointer)
      if (auto hit = engine::UiEvents::Of(world).Raycast(pointer))
        for (engine::Transform* t = &hit->gameObject().transform(); t; t = t->parent())
          if (t->gameObject().GetComponent<engine::Button>()) {
            hovered = &t->gameObject();
            break;
          }

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // The fragment shader already multiplies colour by alpha, so the source factor is GL_ONE;
    // GL_SRC_ALPHA would apply alpha twice and darken soft edges.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    shader->Use();
    glUniform2f(uViewport, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(uTexture, 0);
    // Flush binds textures to whichever unit is active, so unit 0, the one the sampler reads, has
    // to be selected first.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    batchTexture = 0;

    for (const CanvasEntry& e : canvases) {
      // Canvases may differ in reference size, so the fit is set for each. A batch can run on from
      // one canvas to the next, because its vertices are already in pixels.
      fit = FitCanvas(e.canvas->referenceResolution, width, height);
      canvasArea = e.canvas->rect();
      Visit(e.canvas->gameObject(), {}, true);
    }
    // Quad flushes only on a change, so the last batch is still waiting here.
    Flush();
    hovered = nullptr;

    glBindVertexArray(0);
    glUseProgram(0);
    // Puts back blending for straight alpha, as the header promises to callers.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
};

InterfaceRenderer::InterfaceRenderer() : impl_(std::make_unique<Impl>()) {}
InterfaceRenderer::~InterfaceRenderer() = default;

void InterfaceRenderer::Draw(engine::World& world, int framebufferWidth, int framebufferHeight) {
  impl_->Draw(world, framebufferWidth, framebufferHeight);
}

// Only stores the state; the next Draw looks up the button. It holds for later frames until it is
// set again or cleared.
void InterfaceRenderer::SetPointer(engine::Vec2 canvasPoint, bool pressed) {
  impl_->hasPointer = true;
  impl_->pointer = canvasPoint;
  impl_->pressed = pressed;
}

void InterfaceRenderer::ClearPointer() {
  impl_->hasPointer = false;
  impl_->pressed = false;
}

// Walks the known names once over many calls, with preloaded as the position. The deadline is
// tested after an upload, so a call may overrun it by one sprite but makes progress even when it
// has already passed.
bool InterfaceRenderer::PreloadStep(std::chrono::steady_clock::time_point deadline) {
  static const std::vector<std::string> names = art::KnownNames();
  // A failed shader counts as finished, so that a caller waiting for the preload is not held up
  // for ever.
  if (!impl_->Ready()) return true;
  do {
    if (impl_->preloaded >= names.size()) return true;
    if (!art::Ready(names[impl_->preloaded])) return false;  // not painted yet: taken on a later frame
    // A sprite that was already drawn comes straight from the cache, and the position still moves
    // on.
    impl_->Sprite(names[impl_->preloaded++]);
  } while (std::chrono::steady_clock::now() < deadline);
  return impl_->preloaded >= names.size();
}

bool InterfaceRenderer::Ready() { return impl_->Ready(); }
bool InterfaceRenderer::fontsLoaded() const { return impl_->text.loaded(); }
int InterfaceRenderer::lastDrawCalls() const { return impl_->drawCalls; }

}  // namespace render
