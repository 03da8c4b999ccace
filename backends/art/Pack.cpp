/*
 * Serialises generated images into a single pack and serves them back by name. Writing builds the
 * whole pack in memory before it touches the disk. Reading maps the file, or loads it where
 * mapping fails, and walks the records once to index each name with its size and the offset of its
 * pixels. Lookups then use only that index and the bytes behind it, so the PackFile must outlive
 * any pointer it hands out.
 */
#include "art/Pack.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace art {

namespace {

constexpr char kMagic[] = "sillage-art 1\n";
constexpr std::size_t kMagicSize = sizeof kMagic - 1;

// Shifting keeps the byte order independent of the machine: 300 goes out as 2c 01 00 00.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A cursor over the pack's bytes. `at` never passes the end, so `bytes.size() - at` cannot wrap
// below zero, and a failed read leaves the cursor where it was.
struct Reader {
  std::string_view bytes;
  std::size_t at = 0;
  bool Take(std::size_t n) {
    if (bytes.size() - at < n) return false;
    at += n;
    return true;
  }
  bool U32(std::uint32_t& v, int size = 4) {
    if (bytes.size() - at < static_cast<std::size_t>(size)) return false;
    v = 0;
    // The cast to unsigned char stops bytes of 0x80 and above from sign-extending into the higher
    // bits. With size 2, the bytes 2c 01 give 0x2c | 0x01 << 8 = 300.
    for (int i = 0; i < size; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    at += static_cast<std::size_t>(size);
    return true;
  }
};

}  // namespace

bool WritePack(const std::filesystem::path& path, const std::vector<std::string>& names, std::string& error) {
  std::string out(kMagic, kMagicSize);
  PutU32(out, static_cast<std::uint32_t>(names.size()));
  for (const std::string& name : names) {
    const Image image = Generate(name);
    out.push_back(static_cast<char>(name.size() & 0xff));
    out.push_back(static_cast<char>((name.size() >> 8) & 0xff));
    out += name;
    PutU32(out, static_cast<std::uint32_t>(image.width));
    PutU32(out, static_cast<std::uint32_t>(image.height));
    out.append(reinterpret_cast<const char*>(image.rgba.data()), image.rgba.size());
  }
  // Written beside the target and renamed at the end, so a failed write leaves an existing pack at
  // `path` as it was. The inner block closes the stream before the rename.
  const std::filesystem::path partial = path.string() + ".partial";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file.flush()) {
      error = "cannot write " + partial.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(partial, path, ec);
  if (ec) error = "cannot rename " + partial.string() + " to " + path.string() + ": " + ec.message();
  return !ec;
}

std::unique_ptr<PackFile> PackFile::Open(const std::filesystem::path& path, std::string& error) {
  std::unique_ptr<PackFile> pack(new PackFile());
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    error = path.string() + ": cannot be read";
    return nullptr;
  }
  pack->length_ = static_cast<std::size_t>(st.st_size);
  if (pack->length_ > 0) {
    void* at = ::mmap(nullptr, pack->length_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (at != MAP_FAILED) {
      pack->bytes_ = static_cast<const unsigned char*>(at);
      pack->mapped_ = true;
    } else {
      // Some file systems cannot map files: read it whole instead.
      std::ifstream file(path, std::ios::binary);
      pack->copy_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      pack->length_ = pack->copy_.size();
      pack->bytes_ = reinterpret_cast<const unsigned char*>(pack->copy_.data());
    }
  }
  ::close(fd);
  // An empty file gives a null pointer with length 0 here. It fails the comparison below, as does
  // a file shorter than the magic, because substr clamps to what there is.
  const std::string_view bytes(reinterpret_cast<const char*>(pack->bytes_), pack->length_);
  if (bytes.substr(0, kMagicSize) != std::string_view(kMagic, kMagicSize)) {
    error = path.string() + ": not an art pack";
    return nullptr;
  }
  Reader r{bytes, kMagicSize};
  std::uint32_t count = 0;
  bool ok = r.U32(count);
  for (std::uint32_t i = 0; ok && i < count; ++i) {
    std::uint32_t length = 0, w = 0, h = 0;
    ok = r.U32(length, 2);
    const std::size_t nameAt = r.at;
    // The size limits also keep the product below in range: 8192 * 8192 * 4 is 268435456, which
    // fits even a 32-bit size_t.
    ok = ok && r.Take(length) && r.U32(w) && r.U32(h) && w > 0 && h > 0 && w <= 8192 && h <= 8192;
    const std::size_t size = static_cast<std::size_t>(w) * h * 4, pixelsAt = r.at;
    ok = ok && r.Take(size);
    if (!ok) break;
    // Offsets count from the start of the file. If a name occurs twice, the later record replaces
    // the earlier one.
    pack->entries_[std::string(bytes.substr(nameAt, length))] = {pixelsAt, static_cast<int>(w), static_cast<int>(h)};
  }
  // Bytes left over after the last record are refused as well. The position reported is where the
  // cursor stopped, which is before a field that did not fit.
  if (!ok || r.at != bytes.size()) {
    error = path.string() + ": truncated or damaged at byte " + std::to_string(r.at);
    return nullptr;
  }
  return pack;
}

PackFile::~PackFile() {
  // Only a mapping needs releasing by hand, as `copy_` frees itself. This also runs when Open
  // gives up after mapping.
  if (mapped_) ::munmap(const_cast<unsigned char*>(bytes_), length_);
}

// For an unknown name `width` and `height` are left untouched.
const std::uint8_t* PackFile::PixelsOf(const std::string& name, int& width, int& height) const {
  const auto it = entries_.find(name);
  if (it == entries_.end()) return nullptr;
  width = it->second.width;
  height = it->second.height;
  return bytes_ + it->second.at;
}

std::optional<Image> PackFile::Take(const std::string& name) const {
  const auto it = entries_.find(name);
  if (it == entries_.end()) return std::nullopt;
  const Entry& e = it->second;
  Image image;
  image.width = e.width;
  image.height = e.height;
  const unsigned char* pixels = bytes_ + e.at;
  image.rgba.assign(pixels, pixels + static_cast<std::size_t>(e.width) * static_cast<std::size_t>(e.height) * 4);
  return image;
}

std::vector<std::string> PackFile::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, entry] : entries_) names.push_back(name);
  return names;
}

std::optional<std::map<std::string, Image>> ReadPack(const std::filesystem::path& path, std::string& error) {
  const std::unique_ptr<PackFile> pack = PackFile::Open(path, error);
  if (!pack) return std::nullopt;
  std::map<std::string, Image> images;
  // Take is dereferenced unchecked because each name comes from the same index it searches.
  for (const std::string& name : pack->Names()) images[name] = std::move(*pack->Take(name));
  return images;
}

}  // namespace art
