/*
 * Looks up a picture by name in one fixed table of painter functions and runs the painter it
 * finds. Generate, Known and KnownNames all read that table, so a new entry there reaches all
 * three at once. A name outside the table takes a separate path: one log warning, then a
 * checkerboard in place of the picture. Nothing drawn is kept, so each call to Generate paints
 * again. The only state that changes is the set of names already warned about, which a mutex
 * guards.
 */
#include "art/GeneratedImages.h"

#include <map>
#include <mutex>
#include <set>

#include "art/Catalog.h"
#include "engine/core/Log.h"

namespace art {

namespace {

using Painter = Image (*)();

const std::map<std::string, Painter>& Painters() {
  // Built on the first call and constant afterwards; C++ makes that initialisation thread-safe, so
  // lookups need no lock. The lambdas capture nothing, which lets them convert to the plain
  // Painter pointer while fixing an argument.
  static const std::map<std::string, Painter> painters{
      {"background-rain", draw::BackgroundRain},
      {"background-sunburst", draw::BackgroundSunburst},
      {"blush", draw::Blush},
      {"bottle-aurevo", draw::BottleAurevo},
      {"bottle-marivelno5", draw::BottleMarivelNo5},
      {"bottle-missvelmira", draw::BottleMissVelmira},
      {"bottle-perfume35", draw::BottlePerfume35},
      {"button-next", draw::ButtonNext},
      {"button-ok", draw::ButtonOk},
      {"button-retry", draw::ButtonRetry},
      {"confetti", [] { return draw::ConfettiPiece(false); }},
      {"confetti-piece", [] { return draw::ConfettiPiece(true); }},
      {"customer-photo", draw::CustomerPhoto},
      {"flavor-cactus", draw::FlavorCactus},
      {"flavor-citrus", draw::FlavorCitrus},
      {"flavor-peach", draw::FlavorPeach},
      {"flavor-peanut", draw::FlavorPeanut},
      {"flavor-rose", draw::FlavorRose},
      {"flavor-wood", draw::FlavorWood},
      {"fog", draw::Fog},
      {"hand", draw::PointingHand},
      {"heart", draw::Heart},
      {"icon-border", draw::IconBorder},
      {"icon-gear", draw::Gear},
      {"label-cactus", [] { return draw::FlavorLabel(draw::FlavorCactus); }},
      {"label-citrus", [] { return draw::FlavorLabel(draw::FlavorCitrus); }},
      {"label-gold", draw::LabelGold},
      {"label-ivory", draw::LabelIvory},
      {"label-midnight", draw::LabelMidnight},
      {"label-peach", [] { return draw::FlavorLabel(draw::FlavorPeach); }},
      {"label-peanut", [] { return draw::FlavorLabel(draw::FlavorPeanut); }},
      {"label-rose", draw::LabelRose},
      {"label-wood", [] { return draw::FlavorLabel(draw::FlavorWood); }},
      {"mirror", draw::Mirror},
      {"mist", draw::Mist},
      {"panel-rounded", draw::PanelRounded},
      {"paper", draw::Paper},
      {"select-frame", draw::SelectFrame},
      {"soft-dot", draw::SoftDot},
      {"spray-line", draw::SprayLine},
      {"stripes", draw::Stripes},
      {"switch-off", draw::SwitchOff},
      {"switch-on", draw::SwitchOn},
      {"tick", draw::Tick},
      {"tiles", draw::Tiles},
      {"wood", draw::WoodGrain},
  };
  return painters;
}

// A magenta and grey checkerboard: plainly not meant to be seen.
Image Placeholder() {
  Image image{16, 16, std::vector<std::uint8_t>(16 * 16 * 4)};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Cells are 4 pixels wide: x=5, y=2 gives 1+0, odd, so magenta; x=5, y=6 gives 1+1, even, so
      // grey.
      const bool odd = ((x / 4) + (y / 4)) % 2 != 0;
      std::uint8_t* p = &image.rgba[static_cast<std::size_t>((y * 16 + x) * 4)];
      p[0] = odd ? 255 : 96;
      p[1] = odd ? 0 : 96;
      p[2] = odd ? 255 : 96;
      p[3] = 255;
    }
  return image;
}

}  // namespace

Image Generate(const std::string& name) {
  const auto& painters = Painters();
  if (auto it = painters.find(name); it != painters.end()) return it->second();
  static std::mutex mutex;
  static std::set<std::string> warned;
  // Set under the lock, but the warning is logged after it is released, so no other thread waits
  // on the log.
  bool first;
  {
    std::lock_guard lock(mutex);
    // insert reports true only when the name was not in the set yet.
    first = warned.insert(name).second;
  }
  if (first) engine::Log::Warning("no generated image is called '" + name + "'; showing a placeholder");
  return Placeholder();
}

bool Known(const std::string& name) { return Painters().count(name) != 0; }

std::vector<std::string> KnownNames() {
  std::vector<std::string> names;
  // The map iterates in key order, which gives the sorted result without a sort.
  for (const auto& [name, painter] : Painters()) names.push_back(name);
  return names;
}

int SliceBorder(const std::string& name) {
  // An unknown name gets 0, so its placeholder stretches whole.
  return name == "panel-rounded" || name == "select-frame" ? draw::kPanelSlice : 0;
}

}  // namespace art
