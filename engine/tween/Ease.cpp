/*
 * Maps progress to eased progress with pure functions that share no state. Most families are
 * written only as their in-curve; Out and InOut build the other two forms from it, and Evaluate
 * picks the combination. Flash curves cut the progress into segments that run up and down in turn.
 * A name table, ordered like the enum, turns curves into text and back.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

namespace {

// Four parabolas of equal steepness. As n is d squared, the first reaches 1 at t = 1/d; the others
// start and end at 1 and dip to 0.75, 0.9375 and 0.984375 at their middles.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// In-curve of a power; the out and in-out forms are derived from it.
float Pow(float t, int p) {
  float r = 1;
  for (int i = 0; i < p; ++i) r *= t;
  return r;
}

float InElasticWith(float t, float period) {
  // Without this the curve would not start at 0: with a period of 0.3 the formula gives about
  // -0.0005 at t = 0.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // A shift of a quarter period puts the sine at -1 when t = 1, so the negated product ends at 1.
  const float s = period / 4;
  float u = t - 1;
  return -(std::pow(2.0f, 10 * u) * std::sin((u - s) * (2 * kPi) / period));
}
float InElastic(float t) { return InElasticWith(t, kElasticPeriod); }
// Penner's in-out forms stretch the period by 1.5 and the overshoot by 1.525.
float InElasticWide(float t) { return InElasticWith(t, kElasticPeriod * 1.5f); }

// Turns the in-curve half a turn about its centre: InCubic at t = 0.25 gives 1 - 0.75^3 =
// 0.578125.
float Out(float (*in)(float), float t) { return 1 - in(1 - t); }
// Two half-size copies that meet at 0.5, which needs in(1) to be 1. InQuad at t = 0.75 gives 1 -
// 0.25 / 2 = 0.875.
float InOut(float (*in)(float), float t) { return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2; }

float InSine(float t) { return 1 - std::cos(t * kPi / 2); }
float InExpo(float t) { return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1)); }
// The max keeps the root from giving NaN when t is a little above 1.
float InCirc(float t) { return 1 - std::sqrt(std::max(0.0f, 1 - t * t)); }
// Negative while t is below s / (s + 1), about 0.63 for the default overshoot; at t = 1 it is 1
// for any s.
float InBackWith(float t, float s) { return t * t * ((s + 1) * t - s); }
float InBack(float t) { return InBackWith(t, kBackOvershoot); }
float InBackWide(float t) { return InBackWith(t, kBackOvershoot * 1.525f); }
float InBounce(float t) { return 1 - OutBounce(1 - t); }
float InQuad(float t) { return t * t; }
float InCubic(float t) { return Pow(t, 3); }
float InQuart(float t) { return Pow(t, 4); }
float InQuint(float t) { return Pow(t, 5); }
float Linear(float t) { return t; }
float OutQuadF(float t) { return 1 - (1 - t) * (1 - t); }

}  // namespace

float EvaluateFlash(Ease ease, float t, int flashes) {
  if (flashes < 1) flashes = 1;
  if (t <= 0) return 0;
  // Given directly, because s would equal flashes here and open a segment past the last one.
  if (t >= 1) return flashes % 2 == 1 ? 1.0f : 0.0f;
  // With 3 flashes and t = 0.4, s is 1.2: segment 1, 0.2 of the way in. That segment runs back, so
  // the linear shape gives 0.8.
  float s = t * static_cast<float>(flashes);
  float k = std::floor(s);
  float f = s - k;
  float (*shape)(float) = Linear;
  switch (ease) {
    case Ease::InFlash:
      shape = InQuad;
      break;
    case Ease::OutFlash:
      shape = OutQuadF;
      break;
    case Ease::InOutFlash:
      shape = [](float x) { return InOut(InQuad, x); };
      break;
    default:
      break;
  }
  float v = shape(f);
  // Odd segments run back from 1 to 0.
  return static_cast<int>(k) % 2 == 0 ? v : 1 - v;
}

float Evaluate(Ease ease, float t) {
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return InSine(t);
    case Ease::OutSine:
      return Out(InSine, t);
    case Ease::InOutSine:
      return InOut(InSine, t);
    case Ease::InQuad:
      return InQuad(t);
    case Ease::OutQuad:
      return OutQuadF(t);
    case Ease::InOutQuad:
      return InOut(InQuad, t);
    case Ease::InCubic:
      return InCubic(t);
    case Ease::OutCubic:
      return Out(InCubic, t);
    case Ease::InOutCubic:
      return InOut(InCubic, t);
    case Ease::InQuart:
      return InQuart(t);
    case Ease::OutQuart:
      return Out(InQuart, t);
    case Ease::InOutQuart:
      return InOut(InQuart, t);
    case Ease::InQuint:
      return InQuint(t);
    case Ease::OutQuint:
      return Out(InQuint, t);
    case Ease::InOutQuint:
      return InOut(InQuint, t);
    case Ease::InExpo:
      // InExpo pins only its low end and keeps growing past 1, so the upper end is held here;
      // OutExpo, being mirrored, needs the same at 0.
      return t >= 1 ? 1 : InExpo(t);
    case Ease::OutExpo:
      return t <= 0 ? 0 : Out(InExpo, t);
    case Ease::InOutExpo:
      return t <= 0 ? 0 : t >= 1 ? 1 : InOut(InExpo, t);
    case Ease::InCirc:
      return InCirc(t);
    case Ease::OutCirc:
      return Out(InCirc, t);
    case Ease::InOutCirc:
      return InOut(InCirc, t);
    case Ease::InElastic:
      return InElastic(t);
    case Ease::OutElastic:
      return Out(InElastic, t);
    case Ease::InOutElastic:
      return InOut(InElasticWide, t);
    case Ease::InBack:
      return InBack(t);
    case Ease::OutBack:
      return Out(InBack, t);
    case Ease::InOutBack:
      return InOut(InBackWide, t);
    case Ease::InBounce:
      return InBounce(t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return InOut(InBounce, t);
    case Ease::Flash:
    case Ease::InFlash:
    case Ease::OutFlash:
    case Ease::InOutFlash:
      return EvaluateFlash(ease, t, kFlashCount);
  }
  // Reached only by a value that is none of the enumerators, which then eases linearly.
  return t;
}

namespace {
// Must keep the order of the Ease enumerators: EaseName indexes it by value and EaseFromName casts
// the position back. A new curve needs its name at the same place and a larger array size.
constexpr std::array<std::string_view, 35> kNames = {
    "Linear",    "InSine",     "OutSine",     "InOutSine",    "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",      "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InElastic",  "OutElastic",  "InOutElastic", "InBack",    "OutBack",    "InOutBack",
    "InBounce",  "OutBounce",  "InOutBounce", "Flash",        "InFlash",   "OutFlash",   "InOutFlash"};
}

std::string_view EaseName(Ease ease) { return kNames[static_cast<std::size_t>(ease)]; }

std::optional<Ease> EaseFromName(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<Ease>(i);
  return std::nullopt;
}

}  // namespace engine
