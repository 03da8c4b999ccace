#pragma once
// Rendering the shipped game offscreen (SDL's offscreen driver: no display needed) and
// comparing pictures with references kept in tests/data/render/reference/.
//
// Refreshing the references: run the render tests with SILLAGE_UPDATE_REFERENCES=1; every
// picture compared is written over its reference (and the test passes, saying so).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <unistd.h>

#include "app/GameSession.h"
#include "render/GameRenderer.h"
#include "render/Screenshot.h"
#include "window/GameWindow.h"

namespace rendertest {

// One hidden offscreen window with the renderer, shared by a test suite (shader compilation is
// the slow part of a first frame).
struct Offscreen {
  std::unique_ptr<window::GameWindow> window;
  std::unique_ptr<render::GameRenderer> renderer;
  std::string error;

  explicit Offscreen(int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    window::WindowOptions o;
    o.width = width;
    o.height = height;
    o.hidden = true;
    o.resizable = false;
    window = window::GameWindow::Open(o, error);
    // Pictures as a screenshot makes them, with smoothed edges.
    if (window) renderer = std::make_unique<render::GameRenderer>(/*smoothEdges=*/true);
  }
  ~Offscreen() {
    renderer.reset();
    window.reset();
  }
  int width() const { return window->framebufferWidth(); }
  int height() const { return window->framebufferHeight(); }
};

// The picture scaled down by whole blocks (box filter), for tolerant comparisons.
inline render::Picture Downscale(const render::Picture& p, int factor) {
  render::Picture out;
  out.width = p.width / factor;
  out.height = p.height / factor;
  out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int dy = 0; dy < factor; ++dy)
          for (int dx = 0; dx < factor; ++dx)
            sum += p.rgba[(static_cast<std::size_t>(y * factor + dy) * static_cast<std::size_t>(p.width) +
                           static_cast<std::size_t>(x * factor + dx)) *
                              4 +
                          static_cast<std::size_t>(c)];
        out.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                  static_cast<std::size_t>(x)) *
                     4 +
                 static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(sum / (factor * factor));
      }
  return out;
}

// Colours that differ in their top five bits per channel.
inline int DistinctColours(const render::Picture& p) {
  std::set<int> seen;
  for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4)
    seen.insert((p.rgba[i] >> 3) << 10 | (p.rgba[i + 1] >> 3) << 5 | (p.rgba[i + 2] >> 3));
  return static_cast<int>(seen.size());
}

// Mean absolute difference per channel (0..255) of two pictures of one size, RGB only.
inline double MeanDifference(const render::Picture& a, const render::Picture& b) {
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
    for (std::size_t c = 0; c < 3; ++c, ++n) sum += std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
  return n ? sum / static_cast<double>(n) : 255.0;
}

inline bool UpdatingReferences() {
  const char* v = std::getenv("SILLAGE_UPDATE_REFERENCES");
  return v && std::string(v) == "1";
}

inline std::filesystem::path ReferenceDir() {
  return std::filesystem::path(SILLAGE_TEST_DATA_DIR) / "render" / "reference";
}

// References are kept at half the rendered size; compared after a further 4x box filter, so
// that a pixel or two of shift or a little antialiasing change does not count.
constexpr int kReferenceFactor = 2;
constexpr int kCompareFactor = 4;
constexpr double kMaxMeanDifference = 6.0;

// Compares `picture` with the reference `name`.png (or writes it when refreshing).
inline void ExpectCloseToReference(const render::Picture& picture, const std::string& name) {
  const render::Picture small = Downscale(picture, kReferenceFactor);
  const std::filesystem::path file = ReferenceDir() / (name + ".png");
  std::string error;
  if (UpdatingReferences()) {
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(render::WritePng(file.string(), small, error)) << error;
    std::cout << "[ refreshed ] " << file.string() << "\n";
    return;
  }
  render::Picture reference;
  ASSERT_TRUE(render::ReadPng(file.string(), reference, error))
      << error << "\n(make it with SILLAGE_UPDATE_REFERENCES=1 build/debug/tests/render_tests)";
  ASSERT_EQ(reference.width, small.width) << file;
  ASSERT_EQ(reference.height, small.height) << file;
  const double diff = MeanDifference(Downscale(small, kCompareFactor), Downscale(reference, kCompareFactor));
  if (diff >= kMaxMeanDifference) {
    const std::filesystem::path actual =
        std::filesystem::temp_directory_path() / ("sillage-" + name + "-actual.png");
    render::WritePng(actual.string(), small, error);
    ADD_FAILURE() << name << " differs from its reference by " << diff << " per channel on average (limit "
                  << kMaxMeanDifference << "); the picture is in " << actual.string()
                  << "; if the change is meant, refresh with SILLAGE_UPDATE_REFERENCES=1";
  }
}

// A session on the shipped content with a data folder of its own: `name` and this process's
// id, emptied first, so that two runs of the tests on one machine never share one.
inline sillage::SessionOptions FreshSession(const std::string& name) {
  sillage::SessionOptions options;
  options.contentDir = SILLAGE_CONTENT_DIR;
  options.dataDir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(options.dataDir);
  return options;
}

}  // namespace rendertest
