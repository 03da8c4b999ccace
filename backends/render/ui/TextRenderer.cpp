/*
 * Lays out runs of text as quads that point into a single glyph atlas texture. The constructor
 * loads a regular and a bold face. Layout decodes the runs, fetches glyphs through Find, which
 * calls Rasterise on a miss, then kerns, wraps, aligns and emits quads. When the atlas is full,
 * Layout calls beforeReset, empties the atlas and gathers again, so quads from earlier calls must
 * be drawn by then. The working buffers are members reused between calls, so Layout must not be
 * entered again from its callback.
 */
#include "render/ui/TextRenderer.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/core/Log.h"

// Static, so that another user of stb_truetype in the program cannot clash with these.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace render {

// A face with its file contents. stb_truetype keeps a pointer into data, so that buffer must stay
// unchanged for as long as info is used.
struct TextRenderer::Font {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
  std::map<std::uint32_t, int> glyphIndex;

  // Remembers the glyph number of each code point, including 0 for characters the font lacks, so
  // the font's tables are searched once per character.
  int Index(std::uint32_t codepoint) {
    auto it = glyphIndex.find(codepoint);
    if (it == glyphIndex.end())
      it = glyphIndex.emplace(codepoint, stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint))).first;
    return it->second;
  }
};

std::vector<std::uint32_t> DecodeUtf8(const std::string& text) {
  std::vector<std::uint32_t> out;
  AppendUtf8(text, out);
  return out;
}

// Adds to out without clearing it. Malformed input gives U+FFFD and moves on by one byte, so
// decoding always reaches the end.
void AppendUtf8(const std::string& text, std::vector<std::uint32_t>& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    std::size_t extra;
    std::uint32_t cp;
    if (c < 0x80) {
      extra = 0, cp = c;
    } else if ((c >> 5) == 0x6) {
      extra = 1, cp = c & 0x1fu;
    } else if ((c >> 4) == 0xe) {
      extra = 2, cp = c & 0x0fu;
    } else if ((c >> 3) == 0x1e) {
      extra = 3, cp = c & 0x07u;
    } else {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    bool ok = true;
    // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82 and ends as
    // 0x20AC, the euro sign. The length is tested before the byte is read, so a sequence cut off
    // at the end is not read past.
    for (std::size_t k = 1; ok && k <= extra; ++k) {
      if (i + k >= n || (s[i + k] & 0xc0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (s[i + k] & 0x3fu);
    }
    if (!ok) {
      out.push_back(0xfffd);
      // Only the lead byte is skipped, so a valid character after it survives: E2 41 gives U+FFFD
      // and then A.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
}

namespace {

// Returns a font that the caller must delete, or null when the file cannot be opened or parsed.
// Opening at the end lets tellg report the size.
TextRenderer::Font* LoadFont(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  auto* font = new TextRenderer::Font;
  // In one read: the fonts are over a megabyte together, and this runs before the first frame.
  font->data.resize(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(font->data.data()), static_cast<std::streamsize>(font->data.size())))
    font->data.clear();
  const int offset = stbtt_GetFontOffsetForIndex(font->data.data(), 0);
  if (font->data.empty() || offset < 0 || !stbtt_InitFont(&font->info, font->data.data(), offset)) {
    delete font;
    return nullptr;
  }
  stbtt_GetFontVMetrics(&font->info, &font->ascent, &font->descent, &font->lineGap);
  return font;
}

}  // namespace

TextRenderer::TextRenderer(std::string fontDirectory) {
  Font* regular = LoadFont(fontDirectory + "/DejaVuSans.ttf");
  Font* bold = LoadFont(fontDirectory + "/DejaVuSans-Bold.ttf");
  if (!regular) {
    engine::Log::Warning("cannot read the font " + fontDirectory +
                         "/DejaVuSans.ttf (package fonts-dejavu-core); labels are not drawn");
    // fonts_ does not hold the bold face yet, so the destructor would not free it.
    delete bold;
    return;
  }
  if (!bold)
    engine::Log::Warning("cannot read " + fontDirectory +
                         "/DejaVuSans-Bold.ttf; bold text uses the regular face");
  // Both slots are filled even without a bold file, so font index 1 stays valid; the destructor
  // compares the two to avoid deleting one face twice.
  fonts_ = {regular, bold ? bold : regular};
  loaded_ = true;
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  ResetAtlas();
}

TextRenderer::~TextRenderer() {
  if (texture_) glDeleteTextures(1, &texture_);
  if (fonts_.size() == 2 && fonts_[1] != fonts_[0]) delete fonts_[1];
  if (!fonts_.empty()) delete fonts_[0];
}

// Forgets the glyphs and blanks the texture under the same id. Texture coordinates handed out
// earlier no longer match after this.
void TextRenderer::ResetAtlas() {
  glyphs_.clear();
  shelfX_ = shelfY_ = shelfHeight_ = 0;
  const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(kAtlasSize * kAtlasSize), 0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, zeros.data());
}

// Fills in metrics and, for a visible glyph, its place in the atlas. Blank glyphs such as the
// space succeed with zero size and take no room; false means that the atlas is full.
bool TextRenderer::Rasterise(int font, int size, std::uint32_t codepoint, Glyph& out) {
  Font& f = *fonts_[static_cast<std::size_t>(font)];
  const float scale = stbtt_ScaleForMappingEmToPixels(&f.info, static_cast<float>(size));
  const int index = f.Index(codepoint);
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&f.info, index, &advance, &bearing);
  out.advance = static_cast<float>(advance) * scale;
  int x0, y0, x1, y1;
  stbtt_GetGlyphBitmapBox(&f.info, index, scale, scale, &x0, &y0, &x1, &y1);
  out.width = x1 - x0, out.height = y1 - y0;
  out.offsetX = x0, out.offsetY = y0;
  if (out.width <= 0 || out.height <= 0) {
    out.width = out.height = 0;
    return true;
  }
  // Shelf packing with a pixel of padding.
  if (shelfX_ + out.width + 1 > kAtlasSize) {
    // The row is full, so the next starts below its tallest glyph: a row at 0 with height 20 puts
    // the new one at 21.
    shelfY_ += shelfHeight_ + 1;
    shelfX_ = shelfHeight_ = 0;
  }
  if (shelfY_ + out.height + 1 > kAtlasSize || out.width + 1 > kAtlasSize) return false;
  out.x = shelfX_, out.y = shelfY_;
  std::vector<unsigned char>& pixels = pixels_;
  pixels.assign(static_cast<std::size_t>(out.width * out.height), 0);
  stbtt_MakeGlyphBitmap(&f.info, pixels.data(), out.width, out.height, out.width, scale, scale, index);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Rows are packed without padding. With GL's default alignment of 4, a glyph 13 pixels wide
  // would be read as rows of 16 bytes and come out skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, out.x, out.y, out.width, out.height, GL_RED, GL_UNSIGNED_BYTE,
                  pixels.data());
  shelfX_ += out.width + 1;
  shelfHeight_ = std::max(shelfHeight_, out.height);
  return true;
}

// Null means no room. The failure is not stored, so the same glyph can succeed after ResetAtlas.
const TextRenderer::Glyph* TextRenderer::Find(int font, int size, std::uint32_t codepoint) {
  const Key key{font, size, codepoint};
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  Glyph g;
  if (!Rasterise(font, size, codepoint, g)) return nullptr;
  return &glyphs_.emplace(key, g).first->second;
}

std::vector<TextRenderer::Quad> TextRenderer::Layout(const std::vector<Run>& runs, float pixelSize, Box box,
                                                     Align align, const std::function<void()>& beforeReset) {
  std::vector<Quad> quads;
  Layout(runs, pixelSize, box, align, beforeReset, quads);
  return quads;
}

void TextRenderer::Layout(std::span<const Run> runs, float pixelSize, Box box, Align align,
                          const std::function<void()>& beforeReset, std::vector<Quad>& quads) {
  quads.clear();
  if (!loaded_ || pixelSize < 1) return;
  // Glyphs are rasterised at whole pixel sizes up to a limit; beyond it they are scaled up.
  const int size = std::clamp(static_cast<int>(std::lround(pixelSize)), 1, 160);
  const float stretch = pixelSize / static_cast<float>(size);

  std::vector<Item>& items = items_;
  items.clear();
  for (std::size_t r = 0; r < runs.size(); ++r) {
    codepoints_.clear();
    AppendUtf8(runs[r].text, codepoints_);
    for (std::uint32_t cp : codepoints_) items.push_back({cp, static_cast<int>(r), runs[r].bold ? 1 : 0, 0});
  }

  // Every glyph in the atlas first; if they do not fit, empty it once and try again.
  auto gather = [&] {
    for (Item& it : items) {
      if (it.cp == '\n') continue;
      const Glyph* g = Find(it.font, size, it.cp);
      if (!g) return false;
      it.advance = g->advance * stretch;
    }
    return true;
  };
  // The second pass starts from the first item again, because the reset also threw away the glyphs
  // that had already been found.
  if (!gather()) {
    if (beforeReset) beforeReset();
    ResetAtlas();
    gather();  // what still does not fit is left out below
  }
  // Kerning between neighbours of one face.
  for (std::size_t i = 1; i < items.size(); ++i)
    if (items[i].font == items[i - 1].font && items[i].cp != '\n' && items[i - 1].cp != '\n') {
      // Kerning goes into the left item's advance, so wrapping and alignment see it too.
      // Neighbours from different runs are kerned as well, so a colour change inside a word does
      // not shift its letters.
      Font& f = *fonts_[static_cast<std::size_t>(items[i].font)];
      const float scale = stbtt_ScaleForMappingEmToPixels(&f.info, static_cast<float>(size)) * stretch;
      items[i - 1].advance += static_cast<float>(stbtt_GetGlyphKernAdvance(&f.info, f.Index(items[i - 1].cp),
                                                                           f.Index(items[i].cp))) *
                              scale;
    }

  // Greedy word wrap: break at the last space before the line would overflow.
  std::vector<Line>& lines = lines_;
  lines.clear();
  auto widthOf = [&](std::size_t b, std::size_t e) {
    while (e > b && items[e - 1].cp == ' ') --e;  // trailing spaces do not count
    float w = 0;
    for (std::size_t i = b; i < e; ++i) w += items[i].advance;
    return w;
  };
  // npos means that the line has no place to break yet, so a single word wider than the box runs
  // over it.
  std::size_t begin = 0, lastSpace = std::string::npos;
  float width = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].cp == '\n') {
      lines.push_back({begin, i, widthOf(begin, i)});
      begin = i + 1, lastSpace = std::string::npos, width = 0;
      continue;
    }
    if (items[i].cp == ' ') lastSpace = i;
    width += items[i].advance;
    // With advances of 10 and a box of 45, "aa bb" reaches 50 at the last b: the line ends before
    // the space with width 20, and the width restarts as 20 for "bb". A space itself does not
    // cause a break, since trailing spaces do not count.
    if (width > box.width && lastSpace != std::string::npos && lastSpace > begin && items[i].cp != ' ') {
      lines.push_back({begin, lastSpace, widthOf(begin, lastSpace)});
      begin = lastSpace + 1, lastSpace = std::string::npos;
      width = 0;
      for (std::size_t k = begin; k <= i; ++k) width += items[k].advance;
    }
  }
  lines.push_back({begin, items.size(), widthOf(begin, items.size())});

  // Line metrics come from the regular face even for bold runs, so mixing the two does not shift
  // lines.
  const Font& regular = *fonts_[0];
  const float vscale = stbtt_ScaleForMappingEmToPixels(&regular.info, static_cast<float>(size)) * stretch;
  const float ascent = static_cast<float>(regular.ascent) * vscale;
  const float lineHeight = static_cast<float>(regular.ascent - regular.descent + regular.lineGap) * vscale;
  // The descent is negative, so subtracting it above adds height. The gap after the last line is
  // left out: two lines of 24 with a gap of 4 make 44, which starts 28 below the top of a box 100
  // high.
  const float blockHeight =
      lineHeight * static_cast<float>(lines.size()) - static_cast<float>(regular.lineGap) * vscale;
  float baseline = box.y + (box.height - blockHeight) * 0.5f + ascent;
  const float inv = 1.0f / static_cast<float>(kAtlasSize);
  for (const Line& line : lines) {
    float pen = align == Align::Left    ? box.x
                : align == Align::Right ? box.x + box.width - line.width
                                        : box.x + (box.width - line.width) * 0.5f;
    // Only the drawn position is rounded, for sharp glyphs; baseline and pen keep their fractions,
    // so rounding errors do not add up along the text.
    const float y = std::round(baseline);
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const Item& it = items[i];
      // Glyphs without a picture or without room in the atlas give no quad, but their advance
      // still moves the pen.
      const auto found = glyphs_.find(Key{it.font, size, it.cp});
      if (found != glyphs_.end() && found->second.width > 0) {
        const Glyph& g = found->second;
        const float x0 = std::round(pen) + static_cast<float>(g.offsetX) * stretch;
        const float y0 = y + static_cast<float>(g.offsetY) * stretch;
        quads.push_back({x0, y0, x0 + static_cast<float>(g.width) * stretch,
                         y0 + static_cast<float>(g.height) * stretch, static_cast<float>(g.x) * inv,
                         static_cast<float>(g.y) * inv, static_cast<float>(g.x + g.width) * inv,
                         static_cast<float>(g.y + g.height) * inv,
                         runs[static_cast<std::size_t>(it.run)].colour});
      }
      pen += it.advance;
    }
    baseline += lineHeight;
  }
}

}  // namespace render
