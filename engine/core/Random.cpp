/*
 * Supplies random numbers from one of two sources, with the static facade forwarding to whichever
 * the current world holds. The seeded source expands a 64-bit seed into four state words, and its
 * integer and float draws both advance that state, so results depend on the order of calls. The
 * scripted source replays a queue instead.
 */
#include "engine/core/Random.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/World.h"

namespace engine {

namespace {
// Advances x through the reference, which is why two calls in a row give Seed different words.
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
// k must lie in 1..31, since a shift by 32 is undefined.
std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void SeededRandom::Seed(std::uint64_t seed) {
  std::uint64_t x = seed;
  std::uint64_t a = SplitMix(x), b = SplitMix(x);
  s_[0] = static_cast<std::uint32_t>(a);
  s_[1] = static_cast<std::uint32_t>(a >> 32);
  s_[2] = static_cast<std::uint32_t>(b);
  s_[3] = static_cast<std::uint32_t>(b >> 32);
}

std::uint32_t SeededRandom::NextU32() {
  std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  // Saved now because s_[1] is overwritten before t is used.
  std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

int SeededRandom::Int(int min, int max) {
  // An empty range returns without a draw and leaves the sequence where it was.
  if (max <= min) return min;
  // Subtracting in 64 bits avoids int overflow: the full int span gives 4294967295, which still
  // fits.
  std::uint32_t range = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
  // Lemire's multiply-and-reject: unbiased.
  std::uint64_t m = static_cast<std::uint64_t>(NextU32()) * range;
  std::uint32_t low = static_cast<std::uint32_t>(m);
  if (low < range) {
    // This is 2^32 mod range. For a range of 6 it is 4, so low values 0 to 3 are redrawn. It is
    // always below range, so the outer test skips the division for most small ranges.
    std::uint32_t threshold = -range % range;
    while (low < threshold) {
      m = static_cast<std::uint64_t>(NextU32()) * range;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<int>(min + static_cast<std::int64_t>(m >> 32));
}

float SeededRandom::Float(float min, float max) {
  // 24 random bits over 2^24 - 1 steps: both 0 and 1 are reachable.
  std::uint32_t bits = NextU32() >> 8;
  // The ends exactly, and nothing past them: min + (max - min) * u can round outside.
  if (bits == 0) return min;
  if (bits == 16777215u) return max;
  float u = static_cast<float>(bits) / 16777215.0f;
  float v = min + (max - min) * u;
  // The bounds are sorted because std::clamp needs low <= high, while min may exceed max here.
  return std::clamp(v, std::min(min, max), std::max(min, max));
}

int ScriptedRandom::Int(int min, int max) {
  // Counted before the check, so a draw that throws still counts but leaves the queue untouched.
  ++draws_;
  if (queue_.empty() || !std::holds_alternative<int>(queue_.front()))
    throw std::logic_error("ScriptedRandom: unexpected integer draw in [" + std::to_string(min) + ", " +
                           std::to_string(max) + ")");
  int v = std::get<int>(queue_.front());
  queue_.pop_front();
  return v;
}

float ScriptedRandom::Float(float min, float max) {
  ++draws_;
  if (queue_.empty() || !std::holds_alternative<float>(queue_.front()))
    throw std::logic_error("ScriptedRandom: unexpected float draw in [" + std::to_string(min) + ", " +
                           std::to_string(max) + "]");
  float v = std::get<float>(queue_.front());
  queue_.pop_front();
  return v;
}

int Random::Range(int min, int max) { return World::Current().random().Int(min, max); }
float Random::Range(float min, float max) { return World::Current().random().Float(min, max); }
float Random::value() { return Range(0.0f, 1.0f); }
void Random::InitState(std::uint64_t seed) { World::Current().SeedRandom(seed); }

}  // namespace engine
