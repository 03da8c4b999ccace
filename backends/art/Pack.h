#pragma once
// The generated images baked into one file at build time (`art.pack`, next to the executable),
// so that a run reads its pictures instead of painting them. Layout: the line "sillage-art 1\n",
// a 32-bit count, then per image a 16-bit name length, the name, 32-bit width and height and
// width * height * 4 bytes of RGBA; integers little-endian.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "art/GeneratedImages.h"

namespace art {

// Paints `names` and writes them to `path`; false with `error` set when the file cannot be written.
bool WritePack(const std::filesystem::path& path, const std::vector<std::string>& names, std::string& error);
// The images of a pack; nothing, with `error` naming the file and what is wrong, for a missing,
// truncated or foreign file.
std::optional<std::map<std::string, Image>> ReadPack(const std::filesystem::path& path, std::string& error);

}  // namespace art
