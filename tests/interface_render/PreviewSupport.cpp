/*
 * Turns a rendered RGBA buffer into a PNG on disk, with one environment variable deciding both
 * whether that happens and where the file goes.
 */
#include "interface_render/PreviewSupport.h"

#include <cstdlib>

// Static, so that no other user of stb in the program clashes with these definitions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace interface_render_test {

std::filesystem::path PreviewFolder() {
  const char* dir = std::getenv("SILLAGE_WRITE_PREVIEWS");
  if (!dir || !*dir) return {};
  // Missing parent folders are made too, and a folder that already exists is accepted.
  std::filesystem::create_directories(dir);
  return dir;
}

void WritePreview(const std::string& name, int width, int height, const std::vector<std::uint8_t>& rgba) {
  const auto dir = PreviewFolder();
  if (dir.empty()) return;
  const auto path = dir / (name + ".png");
  // Rows are packed at four bytes a pixel, so a 720-pixel row advances 2880 bytes.
  stbi_write_png(path.string().c_str(), width, height, 4, rgba.data(), width * 4);
}

}  // namespace interface_render_test
