/*
 * Sends a picture and its CPU-built mipmaps to the bound texture, and provides the clock and the
 * shared tally behind the header's timer class. UploadMipmapped uploads level 0 as given, then
 * halves the size until both sides are 1, each level computed from the one before.
 */
#include "render/TextureUpload.h"

#include <time.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "render/Gl.h"

namespace render {

void UploadMipmapped(int width, int height, const std::uint8_t* rgba) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  std::vector<std::uint8_t> above(rgba, rgba + static_cast<std::size_t>(width) * height * 4), below;
  for (int level = 1; width > 1 || height > 1; ++level) {
    const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
    below.assign(static_cast<std::size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y) {
      // Clamping matters once a side has shrunk to 1: the second sample then falls on the first,
      // so a 4 x 1 level averages its row twice.
      const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
      for (int x = 0; x < w; ++x) {
        const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
        const std::uint8_t* a = &above[(static_cast<std::size_t>(y0) * width + x0) * 4];
        const std::uint8_t* b = &above[(static_cast<std::size_t>(y0) * width + x1) * 4];
        const std::uint8_t* c = &above[(static_cast<std::size_t>(y1) * width + x0) * 4];
        const std::uint8_t* d = &above[(static_cast<std::size_t>(y1) * width + x1) * 4];
        std::uint8_t* out = &below[(static_cast<std::size_t>(y) * w + x) * 4];
        // The 2 rounds to nearest: 10, 11, 11 and 11 sum to 43, and 45 / 4 gives 11 where 43 / 4
        // would give 10.
        for (int k = 0; k < 4; ++k) out[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
      }
    }
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, below.data());
    above.swap(below);
    width = w, height = h;
  }
}

double ArtWorkTimer::ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

ArtWork& ArtWorkCounter() {
  static ArtWork work;
  return work;
}

}  // namespace render
