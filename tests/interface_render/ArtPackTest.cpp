// The art pack baked at build time: it holds every generated image exactly as painted now (a
// stale or partial pack would show old art), and a damaged file is refused with its name.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "art/Pack.h"

namespace {

namespace fs = std::filesystem;

TEST(ArtPack, TheBuiltPackHoldsEveryImageAsPaintedNow) {
  std::string error;
  auto images = art::ReadPack(SILLAGE_ART_PACK, error);
  ASSERT_TRUE(images) << error;
  EXPECT_EQ(images->size(), art::KnownNames().size());
  for (const std::string& name : art::KnownNames()) {
    auto it = images->find(name);
    ASSERT_NE(it, images->end()) << name;
    const art::Image painted = art::Generate(name);
    EXPECT_EQ(it->second.width, painted.width) << name;
    EXPECT_EQ(it->second.height, painted.height) << name;
    EXPECT_TRUE(it->second.rgba == painted.rgba) << name << " differs from its painting";
  }
}

TEST(ArtPack, DamagedFilesAreRefusedNamingTheFile) {
  const fs::path dir = fs::temp_directory_path() / ("sillage-art-pack-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string error;
  ASSERT_TRUE(art::WritePack(dir / "ok.pack", {"tick", "heart"}, error)) << error;
  ASSERT_TRUE(art::ReadPack(dir / "ok.pack", error)) << error;
  std::string bytes;
  {
    std::ifstream in(dir / "ok.pack", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const struct {
    const char* file;
    std::string content;
    const char* says;
  } cases[] = {
      {"cut.pack", bytes.substr(0, bytes.size() - 1), "truncated"},
      {"header.pack", bytes.substr(0, 16), "truncated"},
      {"longer.pack", bytes + "x", "truncated"},
      {"foreign.pack", "PNG\r\n" + bytes, "not an art pack"},
      {"empty.pack", "", "not an art pack"},
  };
  for (const auto& c : cases) {
    std::ofstream(dir / c.file, std::ios::binary) << c.content;
    error.clear();
    EXPECT_FALSE(art::ReadPack(dir / c.file, error)) << c.file;
    EXPECT_NE(error.find(c.file), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  EXPECT_FALSE(art::ReadPack(dir / "missing.pack", error));
  EXPECT_NE(error.find("missing.pack"), std::string::npos) << error;
  fs::remove_all(dir);
}

}  // namespace
