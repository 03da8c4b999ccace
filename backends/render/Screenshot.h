#pragma once
// Reading the framebuffer back and PNG files (stb_image_write), for screenshots and tests.

#include <cstdint>
#include <string>
#include <vector>

namespace render {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom
};

// The bound framebuffer's pixels, rows turned top to bottom.
Picture ReadFramebuffer(int width, int height);
// False (with `error`) when the file cannot be written.
bool WritePng(const std::string& path, const Picture& picture, std::string& error);
// False (with `error`) when the file is missing or not an image.
bool ReadPng(const std::string& path, Picture& picture, std::string& error);

}  // namespace render
