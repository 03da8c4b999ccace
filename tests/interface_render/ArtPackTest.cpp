// The art pack baked at build time: it holds every generated image exactly as painted now (a
// stale or partial pack would show old art), and a damaged file is refused with its name.

#include <gtest/gtest.h>
#include <unistd.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "art/Pack.h"

namespace {

namespace fs = std::filesystem;

// The size check catches pack entries beyond the known names, which the lookups by name alone
// would miss.
TEST(ArtPack, TheBuiltPackHoldsEveryImageAsPaintedNow) {
  std::string error;
  auto images = art::ReadPack(SILLAGE_ART_PACK, error);
  ASSERT_TRUE(images) << error;
  EXPECT_EQ(images->size(), art::KnownNames().size());
  for (const std::string& name : art::KnownNames()) {
    auto it = images->find(name);
    // Fatal, because the lines below read through the iterator.
    ASSERT_NE(it, images->end()) << name;
    const art::Image painted = art::Generate(name);
    EXPECT_EQ(it->second.width, painted.width) << name;
    EXPECT_EQ(it->second.height, painted.height) << name;
    // Compared inside EXPECT_TRUE so that a failure prints the name and not the pixel bytes.
    EXPECT_TRUE(it->second.rgba == painted.rgba) << name << " differs from its painting";
  }
}

// A pack opened on demand hands out each picture as painted, copied or where it lies in the file.
TEST(ArtPack, AnOpenedPackHandsOutEachPictureAsPainted) {
  // The process id keeps parallel runs apart; clearing first removes what a run stopped by a
  // failed ASSERT left behind, since that skips the cleanup at the end.
  const fs::path dir = fs::temp_directory_path() / ("sillage-art-pack-open-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string error;
  ASSERT_TRUE(art::WritePack(dir / "two.pack", {"tick", "heart"}, error)) << error;
  const auto pack = art::PackFile::Open(dir / "two.pack", error);
  ASSERT_TRUE(pack) << error;
  EXPECT_EQ(pack->size(), 2u);
  for (const char* name : {"tick", "heart"}) {
    const art::Image painted = art::Generate(name);
    int w = 0, h = 0;
    const std::uint8_t* pixels = pack->PixelsOf(name, w, h);
    ASSERT_NE(pixels, nullptr) << name;
    EXPECT_EQ(w, painted.width) << name;
    EXPECT_EQ(h, painted.height) << name;
    // PixelsOf gives no length, so the painted buffer sets how many bytes are compared.
    EXPECT_TRUE(std::equal(painted.rgba.begin(), painted.rgba.end(), pixels)) << name;
    const auto copy = pack->Take(name);
    ASSERT_TRUE(copy) << name;
    EXPECT_TRUE(copy->rgba == painted.rgba) << name;
  }
  int w = 0, h = 0;
  // A name that was not written to this pack yields null, an empty result and false.
  EXPECT_EQ(pack->PixelsOf("star", w, h), nullptr);
  EXPECT_FALSE(pack->Take("star"));
  EXPECT_FALSE(pack->Has("star"));
  fs::remove_all(dir);
}

TEST(ArtPack, DamagedFilesAreRefusedNamingTheFile) {
  const fs::path dir = fs::temp_directory_path() / ("sillage-art-pack-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string error;
  ASSERT_TRUE(art::WritePack(dir / "ok.pack", {"tick", "heart"}, error)) << error;
  // The intact file must read first, so that the refusals below come from the damage alone.
  ASSERT_TRUE(art::ReadPack(dir / "ok.pack", error)) << error;
  std::string bytes;
  {
    std::ifstream in(dir / "ok.pack", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Each content derives from the intact bytes. One byte too many is refused as truncated just
  // like one too few, so the length must match exactly; five bytes put in front shift the start,
  // and the file no longer counts as a pack.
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
    // The temporary stream closes at the end of the statement, so the bytes are on file before
    // ReadPack opens it.
    std::ofstream(dir / c.file, std::ios::binary) << c.content;
    // Otherwise the previous case's message could satisfy the checks on the text.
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
