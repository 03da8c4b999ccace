// The generated art: every image the shipped content names is drawn, each is a real picture
// (not one colour, transparent where it should be), the same name gives the same pixels, and
// an unknown name gives the placeholder with one warning.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "art/GeneratedImages.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "interface_render/PreviewSupport.h"

namespace {

// Every "image" and "texture" string anywhere in the content's JSON files.
std::set<std::string> NamesInContent() {
  std::set<std::string> names;
  std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      for (auto it = j.begin(); it != j.end(); ++it) {
        if ((it.key() == "image" || it.key() == "texture") && it->is_string() &&
            !it->get<std::string>().empty())
          names.insert(it->get<std::string>());
        visit(*it);
      }
    } else if (j.is_array()) {
      for (const auto& e : j) visit(e);
    }
  };
  for (const auto& entry : std::filesystem::recursive_directory_iterator(SILLAGE_CONTENT_DIR)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    visit(nlohmann::json::parse(in));
  }
  return names;
}

// Each image drawn once per run (drawing all of them takes a while in a debug build).
const art::Image& Drawn(const std::string& name) {
  static std::map<std::string, art::Image> drawn;
  auto it = drawn.find(name);
  if (it == drawn.end()) it = drawn.emplace(name, art::Generate(name)).first;
  return it->second;
}

struct Stats {
  int minAlpha = 255, maxAlpha = 0;
  int distinctColours = 0;  // quantised colour and alpha of the visible pixels
  double lumaSpread = 0;    // standard deviation of luminance over visible pixels
};

Stats Measure(const art::Image& image) {
  Stats s;
  std::set<int> colours;
  double sum = 0, sumSq = 0;
  int visible = 0;
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    const int a = image.rgba[i + 3];
    s.minAlpha = std::min(s.minAlpha, a);
    s.maxAlpha = std::max(s.maxAlpha, a);
    if (a < 32) continue;
    colours.insert((image.rgba[i] >> 4) << 12 | (image.rgba[i + 1] >> 4) << 8 |
                   (image.rgba[i + 2] >> 4) << 4 | (a >> 4));
    const double l = 0.3 * image.rgba[i] + 0.59 * image.rgba[i + 1] + 0.11 * image.rgba[i + 2];
    sum += l, sumSq += l * l, ++visible;
  }
  s.distinctColours = static_cast<int>(colours.size());
  if (visible > 0)
    s.lumaSpread = std::sqrt(std::max(0.0, sumSq / visible - (sum / visible) * (sum / visible)));
  return s;
}

// Mean absolute difference per channel of two images of the same size.
double Difference(const art::Image& a, const art::Image& b) {
  if (a.width != b.width || a.height != b.height) return 255;
  double sum = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
  return sum / static_cast<double>(a.rgba.size());
}

// Images that cover their whole area (screens, repeating surface textures, flavour labels).
const std::set<std::string> kOpaque{"background-rain", "background-sunburst", "tiles",        "stripes",        "mirror",        "wood",
                                    "paper",           "label-cactus",        "label-citrus", "label-peach",
                                    "label-peanut",    "label-wood"};
// Soft images whose strongest alpha is below full, but still visible.
const std::set<std::string> kSoft{"fog", "mist", "blush"};

TEST(GeneratedImages, EveryImageTheContentNamesIsDrawn) {
  const auto names = NamesInContent();
  ASSERT_GE(names.size(), 26u) << "the content scan found too few image names";
  for (const auto& name : names)
    EXPECT_TRUE(art::Known(name)) << name << " is named by the content but not drawn";
}

TEST(GeneratedImages, EachImageIsARealPictureWithAlphaWhereExpected) {
  for (const auto& name : art::KnownNames()) {
    SCOPED_TRACE(name);
    const art::Image& image = Drawn(name);
    ASSERT_GT(image.width, 0);
    ASSERT_GT(image.height, 0);
    ASSERT_EQ(image.rgba.size(), static_cast<std::size_t>(image.width * image.height * 4));
    const Stats s = Measure(image);
    if (kOpaque.count(name)) {
      EXPECT_EQ(s.minAlpha, 255) << "expected an opaque image";
    } else {
      EXPECT_EQ(s.minAlpha, 0) << "expected transparent surroundings";
      EXPECT_GE(s.maxAlpha, kSoft.count(name) ? 160 : 250);
    }
    // White images for tinting vary in alpha; pale surface textures may be quiet but not flat.
    if (kOpaque.count(name)) {
      EXPECT_GT(s.lumaSpread, 1.5) << "a flat surface";
    } else {
      EXPECT_GE(s.distinctColours, 8) << "a flat image";
    }
    interface_render_test::WritePreview("art-" + name, image.width, image.height, image.rgba);
  }
}

TEST(GeneratedImages, PicturesOfOneFamilyAreRichAndDistinct) {
  const std::vector<std::vector<std::string>> families{
      {"flavor-cactus", "flavor-citrus", "flavor-peach", "flavor-peanut", "flavor-rose", "flavor-wood"},
      {"label-gold", "label-ivory", "label-midnight", "label-rose"},
      {"bottle-aurevo", "bottle-marivelno5", "bottle-missvelmira", "bottle-perfume35"},
      {"button-next", "button-ok", "button-retry"},
      {"background-rain", "background-sunburst"},
  };
  for (const auto& family : families)
    for (std::size_t i = 0; i < family.size(); ++i) {
      const art::Image& a = Drawn(family[i]);
      EXPECT_GE(Measure(a).distinctColours, 24) << family[i] << " has too few colours for a picture";
      for (std::size_t j = i + 1; j < family.size(); ++j)
        EXPECT_GT(Difference(a, Drawn(family[j])), 12.0) << family[i] << " looks too much like " << family[j];
    }
}

TEST(GeneratedImages, SameNameSamePixels) {
  for (const auto& name : art::KnownNames()) {
    const art::Image& a = Drawn(name);
    const art::Image b = art::Generate(name);
    EXPECT_EQ(a.width, b.width) << name;
    EXPECT_TRUE(a.rgba == b.rgba) << name << " differs between two calls";
  }
}

TEST(GeneratedImages, UnknownNameGivesThePlaceholderAndOneWarning) {
  engine::World world;
  engine::LogCapture log(world.log());
  const std::string name = "no-such-image-for-the-placeholder-test";
  EXPECT_FALSE(art::Known(name));
  const art::Image first = art::Generate(name);
  const art::Image second = art::Generate(name);
  const art::Image other = art::Generate("another-image-nobody-drew");
  EXPECT_EQ(first.width, 16);
  EXPECT_EQ(first.rgba, second.rgba);
  EXPECT_EQ(first.rgba, other.rgba);
  // Magenta squares: unmistakably a placeholder.
  int magenta = 0;
  for (std::size_t i = 0; i < first.rgba.size(); i += 4)
    magenta += first.rgba[i] == 255 && first.rgba[i + 1] == 0 && first.rgba[i + 2] == 255;
  EXPECT_GT(magenta, 0);
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, name), 1);
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "another-image-nobody-drew"), 1);
}

TEST(GeneratedImages, OnlyThePanelIsNineSliced) {
  EXPECT_GT(art::SliceBorder("panel-rounded"), 0);
  EXPECT_LT(art::SliceBorder("panel-rounded") * 2, Drawn("panel-rounded").width);
  EXPECT_EQ(art::SliceBorder("button-ok"), 0);
  EXPECT_EQ(art::SliceBorder("no-such-image"), 0);
}

}  // namespace
