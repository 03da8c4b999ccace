#pragma once
// Every generated image made once per process, ahead of the frames that show it: painting a
// picture takes up to tens of milliseconds, which would stall the frame that first needs it.
// StartPainting() opens the pack baked at build time (whose pictures are copied out on first
// request) or, when that is missing or damaged (with a warning) or lacks an image, paints them on
// worker threads, in the background; call it early so that this overlaps opening the window and
// loading content. Painted() waits for that and hands out the picture. Where there are no threads
// (a browser build without them) StartPainting opens the pack (the browser's holds the art of the
// first views), whose pictures are copied out of it, or uploaded straight from it, on first
// request; the others are painted elsewhere (the page's art worker) and handed in with Arrive(),
// and one asked for before it arrived is painted on request.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "art/GeneratedImages.h"

namespace art {

void StartPainting(const std::filesystem::path& pack = {});
// Whether the pictures are made ahead (on threads, or elsewhere after ExpectArrivals()); when
// false, renderers upload on first use.
bool PaintsAhead();
// Whether the image called `name` can be handed out without painting it here now: always with
// threads; else when the pack holds it, it has arrived or it was painted already.
bool Ready(const std::string& name);

// Where nothing paints ahead here: the known images the pack lacks, for a painter elsewhere.
std::vector<std::string> NotInPack();
// Tells that a painter elsewhere paints NotInPack(): from now on PaintsAhead() is true, and
// renderers upload each picture ahead once it is Ready().
void ExpectArrivals();
// An image painted elsewhere, copied in. Kept only for a known name that is not at hand yet (one
// handed out stays as it was), with `bytes` of `width` * `height` * 4; returns whether it was.
bool Arrive(const std::string& name, int width, int height, const std::uint8_t* rgba, std::size_t bytes);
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
