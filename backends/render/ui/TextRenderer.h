#pragma once
// Text for the interface: Debian's DejaVu Sans (regular and bold), read at run time and
// rasterised by stb_truetype at the exact pixel size a label is drawn at, into one glyph atlas
// texture shared by every label; and the layout of a label's styled runs into glyph quads
// (word wrap to the label's width, left/centre/right alignment, the block centred vertically).

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Math.h"
#include "render/Gl.h"

namespace render {

class TextRenderer {
 public:
  // The fonts are read from `fontDirectory`; a missing font gives one warning and no text.
  explicit TextRenderer(std::string fontDirectory = "/usr/share/fonts/truetype/dejavu");
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  bool loaded() const { return loaded_; }
  GLuint texture() const { return texture_; }

  struct Run {
    std::string text;  // UTF-8
    engine::Color colour;
    bool bold = false;
  };
  enum class Align { Left, Centre, Right };
  // A rectangle in framebuffer pixels, top-left origin, y down.
  struct Box {
    float x = 0, y = 0, width = 0, height = 0;
  };
  struct Quad {
    float x0, y0, x1, y1;  // pixels, y down
    float u0, v0, u1, v1;
    engine::Color colour;
  };
  // Lays the runs out in `box` at `pixelSize` (the em size in pixels). When the atlas must be
  // emptied to make room, `beforeReset` runs first so that the caller can draw the quads it
  // holds.
  std::vector<Quad> Layout(const std::vector<Run>& runs, float pixelSize, Box box, Align align,
                           const std::function<void()>& beforeReset);
  // The same into `quads` (emptied first); the working buffers are kept, so that laying out
  // text seen before allocates nothing.
  void Layout(std::span<const Run> runs, float pixelSize, Box box, Align align,
              const std::function<void()>& beforeReset, std::vector<Quad>& quads);

  // How many glyphs the atlas holds (tests).
  std::size_t cachedGlyphs() const { return glyphs_.size(); }

  struct Font;  // one face, read and parsed (TextRenderer.cpp)

 private:
  struct Glyph {
    int x = 0, y = 0, width = 0, height = 0;  // in the atlas
    int offsetX = 0, offsetY = 0;             // from the pen position on the baseline
    float advance = 0;
  };
  using Key = std::tuple<int, int, std::uint32_t>;  // font, pixel size, code point

  const Glyph* Find(int font, int size, std::uint32_t codepoint);
  bool Rasterise(int font, int size, std::uint32_t codepoint, Glyph& out);
  void ResetAtlas();

  std::vector<Font*> fonts_;  // regular, bold (bold falls back to regular)
  bool loaded_ = false;
  GLuint texture_ = 0;
  static constexpr int kAtlasSize = 1024;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  std::map<Key, Glyph> glyphs_;

  // Layout's working buffers.
  struct Item {
    std::uint32_t cp;
    int run;
    int font;
    float advance;
  };
  struct Line {
    std::size_t begin, end;
    float width;
  };
  std::vector<Item> items_;
  std::vector<Line> lines_;
  std::vector<std::uint32_t> codepoints_;
  std::vector<unsigned char> pixels_;
};

// The code points of a UTF-8 string; malformed bytes become U+FFFD.
std::vector<std::uint32_t> DecodeUtf8(const std::string& text);
// The same, added to `out`.
void AppendUtf8(const std::string& text, std::vector<std::uint32_t>& out);

}  // namespace render
