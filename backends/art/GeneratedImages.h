#pragma once
// Our art, generated in code: every image a sprite or material names ("flavor-rose",
// "button-next", "fog" ...) is drawn here into an RGBA picture. Names nobody drew give a
// visible placeholder (and one warning per name), never a crash.

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

// The image called `name`. Deterministic: the same name gives the same pixels.
Image Generate(const std::string& name);
// Whether `name` is one of ours (false: Generate gives the placeholder).
bool Known(const std::string& name);
// Every name Known accepts, sorted.
std::vector<std::string> KnownNames();

// For images drawn to be stretched as nine slices (panels): how many pixels of each edge keep
// their size. 0 for images that stretch as a whole.
int SliceBorder(const std::string& name);

}  // namespace art
