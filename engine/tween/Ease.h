#pragma once
// Easing curves: Robert Penner's equations, plus the flash curves.
// Evaluate(ease, t) maps progress t in 0..1 to eased progress; 0 -> 0 and 1 -> 1 for every
// curve, with overshoot in between for Back and Elastic.

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class Ease : std::uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
  // Flash curves go from 0 to 1 and back `kFlashCount` times, ending at 1. With the default of
  // one flash, Flash is linear, InFlash accelerates like InQuad and OutFlash decelerates like
  // OutQuad; more flashes make a value blink between its ends.
  Flash,
  InFlash,
  OutFlash,
  InOutFlash,
};

// The ease a tween gets when none is set.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
// Overshoot of the Back curves and period of the Elastic ones (Penner's defaults). As in
// Penner's equations, InOutBack uses 1.525 times the overshoot and InOutElastic 1.5 times the period.
inline constexpr float kBackOvershoot = 1.70158f;
inline constexpr float kElasticPeriod = 0.3f;
inline constexpr int kFlashCount = 1;

float Evaluate(Ease ease, float t);
// Flash curves with another number of flashes (odd counts end at 1).
float EvaluateFlash(Ease ease, float t, int flashes);

std::string_view EaseName(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace engine
