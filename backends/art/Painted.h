#pragma once
// Every generated image made once per process, ahead of the frames that show it: painting a
// picture takes up to tens of milliseconds, which would stall the frame that first needs it.
// StartPainting() opens the pack baked at build time (whose pictures are copied out on first
// request) or, when that is missing or damaged (with a warning) or lacks an image, paints them on
// worker threads, in the background; call it early so that this overlaps opening the window and
// loading content. Painted() waits for that and hands out the picture. Where there are no threads
// (a browser build without them) StartPainting opens the pack (the browser's holds the art of the
// first views), whose pictures are copied out of it, or uploaded straight from it, on first
// request, and every other image is painted on first request.

#include <filesystem>
#include <string>
#include <vector>

#include "art/GeneratedImages.h"

namespace art {

void StartPainting(const std::filesystem::path& pack = {});
// Whether StartPainting paints ahead (on threads); when false, renderers upload on first use.
bool PaintsAhead();
// The image called `name` (a placeholder for unknown names, as Generate gives). The reference
// stays valid for the life of the process.
const Image& Painted(const std::string& name);
// The known images painted on request so far, in order (only where nothing paints ahead): those
// the pack lacked.
std::vector<std::string> PaintedOnRequest();

// The pixels of the image called `name` without a copy of them kept: straight from the pack when
// it holds the picture, else those of Painted(name). Valid for the life of the process; `rgba`
// is null for an image with no pixels.
struct Pixels {
  int width = 0, height = 0;
  const std::uint8_t* rgba = nullptr;  // width * height * 4 bytes, rows top to bottom
};
Pixels PaintedPixels(const std::string& name);

}  // namespace art
