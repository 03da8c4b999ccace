// The settings button's gear and the menu's on/off switches.

#include "art/Catalog.h"
#include "art/Paint.h"

namespace art::draw {

Image Gear() {
  // A white gear with eight teeth on a soft dark disc, readable over any part of the scene.
  Canvas c(128, 128);
  const V2 o{64, 64};
  c.Fill([&](V2 p) { return SdCircle(p, o, 58); }, Rgba{0.16f, 0.1f, 0.13f, 0.55f});
  auto gear = [&](V2 p) {
    float d = SdCircle(p, o, 30);
    for (int k = 0; k < 8; ++k) {
      const V2 q = Rotate(p, o, static_cast<float>(k) * 45.0f);
      d = Union(d, SdBox(q, {64, 30}, {7.5f, 9}, 2.5f));
    }
    return Subtract(d, SdCircle(p, o, 12));
  };
  c.Fill(gear, Hex(0xffffff));
  c.DropShadow({0, 2}, 4, Rgba{0, 0, 0, 0.3f});
  return c.ToImage();
}

namespace {
Image Switch(bool on) {
  // A pill with its knob to the right on green (on) or to the left on grey (off).
  Canvas c(160, 96);
  auto pill = [](V2 p) { return SdBox(p, {80, 48}, {70, 36}, 36); };
  c.Fill(pill, on ? Hex(0x2fb55a) : Hex(0xa59ca0));
  const V2 knob{on ? 114.0f : 46.0f, 48};
  c.Fill([&](V2 p) { return SdCircle(p, knob + V2{0, 2}, 29); }, Rgba{0, 0, 0, 0.35f}, 5);
  c.Fill([&](V2 p) { return SdCircle(p, knob, 29); }, Hex(0xffffff));
  return c.ToImage();
}
}  // namespace

Image SwitchOn() { return Switch(true); }
Image SwitchOff() { return Switch(false); }

}  // namespace art::draw
