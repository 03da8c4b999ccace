#pragma once
// The generated images baked into one file at build time (`art.pack`, next to the executable),
// so that a run reads its pictures instead of painting them. Layout: the line "sillage-art 1\n",
// a 32-bit count, then per image a 16-bit name length, the name, 32-bit width and height and
// width * height * 4 bytes of RGBA; integers little-endian.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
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

// A pack read on demand: the file is mapped and its index checked as ReadPack checks it, and each
// image's pixels are copied out only when asked for, so that a run touches the memory of the
// pictures it shows and no more. Safe to use from several threads.
class PackFile {
 public:
  // Null, with `error` set as ReadPack sets it, for a missing, truncated or foreign file.
  static std::unique_ptr<PackFile> Open(const std::filesystem::path& path, std::string& error);
  ~PackFile();
  PackFile(const PackFile&) = delete;
  PackFile& operator=(const PackFile&) = delete;

  bool Has(const std::string& name) const { return entries_.count(name) > 0; }
  // The image called `name`; nothing when the pack has no such image.
  std::optional<Image> Take(const std::string& name) const;
  // Its pixels where they lie in the pack (valid while the pack is open), with its size; null
  // when the pack has no such image.
  const std::uint8_t* PixelsOf(const std::string& name, int& width, int& height) const;
  std::size_t size() const { return entries_.size(); }
  std::vector<std::string> Names() const;

 private:
  struct Entry {
    std::size_t at;  // of the pixels
    int width, height;
  };
  PackFile() = default;
  const unsigned char* bytes_ = nullptr;
  std::size_t length_ = 0;
  bool mapped_ = false;
  std::string copy_;  // the file's bytes where it could not be mapped
  std::map<std::string, Entry> entries_;
};

}  // namespace art
