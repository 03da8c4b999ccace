#include "art/Pack.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace art {

namespace {

constexpr char kMagic[] = "sillage-art 1\n";
constexpr std::size_t kMagicSize = sizeof kMagic - 1;

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

struct Reader {
  const std::string& bytes;
  std::size_t at = 0;
  bool Take(std::size_t n) {
    if (bytes.size() - at < n) return false;
    at += n;
    return true;
  }
  bool U32(std::uint32_t& v, int size = 4) {
    if (bytes.size() - at < static_cast<std::size_t>(size)) return false;
    v = 0;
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

std::optional<std::map<std::string, Image>> ReadPack(const std::filesystem::path& path, std::string& error) {
  std::string bytes;
  {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      error = path.string() + ": cannot be read";
      return std::nullopt;
    }
    file.seekg(0, std::ios::end);
    bytes.resize(static_cast<std::size_t>(std::max<std::streamoff>(file.tellg(), 0)));
    file.seekg(0);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  if (bytes.compare(0, kMagicSize, kMagic) != 0) {
    error = path.string() + ": not an art pack";
    return std::nullopt;
  }
  Reader r{bytes, kMagicSize};
  std::uint32_t count = 0;
  std::map<std::string, Image> images;
  bool ok = r.U32(count);
  for (std::uint32_t i = 0; ok && i < count; ++i) {
    std::uint32_t length = 0, w = 0, h = 0;
    ok = r.U32(length, 2);
    const std::size_t nameAt = r.at;
    ok = ok && r.Take(length) && r.U32(w) && r.U32(h) && w > 0 && h > 0 && w <= 8192 && h <= 8192;
    const std::size_t size = static_cast<std::size_t>(w) * h * 4, pixelsAt = r.at;
    ok = ok && r.Take(size);
    if (!ok) break;
    Image& image = images[bytes.substr(nameAt, length)];
    image.width = static_cast<int>(w);
    image.height = static_cast<int>(h);
    image.rgba.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pixelsAt),
                      bytes.begin() + static_cast<std::ptrdiff_t>(pixelsAt + size));
  }
  if (!ok || r.at != bytes.size()) {
    error = path.string() + ": truncated or damaged at byte " + std::to_string(r.at);
    return std::nullopt;
  }
  return images;
}

}  // namespace art
