#include "render/Screenshot.h"

#include <cstring>

#include <zlib.h>

#include <cstdlib>

#include "render/Gl.h"

namespace {
// stb's own deflate took longer than rendering a frame; zlib's fastest level squeezes a frame
// several times quicker into a file of about the same size. The buffer is stb's to free.
unsigned char* Deflate(unsigned char* data, int length, int* outLength, int /*quality*/) {
  uLongf size = compressBound(static_cast<uLong>(length));
  auto* out = static_cast<unsigned char*>(std::malloc(size));
  if (!out) return nullptr;
  if (compress2(out, &size, data, static_cast<uLong>(length), Z_BEST_SPEED) != Z_OK) {
    std::free(out);
    return nullptr;
  }
  *outLength = static_cast<int>(size);
  return out;
}
}  // namespace

#define STBIW_ZLIB_COMPRESS Deflate
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace render {

Picture ReadFramebuffer(int width, int height) {
  Picture p;
  p.width = width;
  p.height = height;
  p.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
  // GL's rows go bottom to top.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> tmp(row);
  for (int y = 0; y < height / 2; ++y) {
    std::uint8_t* a = p.rgba.data() + static_cast<std::size_t>(y) * row;
    std::uint8_t* b = p.rgba.data() + static_cast<std::size_t>(height - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  // The picture is opaque whatever the framebuffer's alpha holds.
  for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
  return p;
}

bool WritePng(const std::string& path, const Picture& p, std::string& error) {
  // One fixed row filter and light compression: trying every filter on every row at the highest
  // level took longer than rendering the frame, for files about a fifth smaller.
  stbi_write_force_png_filter = 4;
  stbi_write_png_compression_level = 1;
  if (p.width <= 0 || p.height <= 0 ||
      !stbi_write_png(path.c_str(), p.width, p.height, 4, p.rgba.data(), p.width * 4)) {
    error = "cannot write the PNG file " + path;
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, Picture& p, std::string& error) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    error = "cannot read the PNG file " + path + ": " +
            (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    return false;
  }
  p.width = w;
  p.height = h;
  p.rgba.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(data);
  return true;
}

}  // namespace render
