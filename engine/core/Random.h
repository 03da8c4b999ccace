#pragma once
// The shared random generator. Game code draws through the static facade `Random`, which uses
// the current world's source: a seeded generator in play, or a scripted source in tests.

#include <cstdint>
#include <deque>
#include <memory>
#include <variant>

namespace engine {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Uniform integer in [min, max); returns min when max <= min.
  virtual int Int(int min, int max) = 0;
  // Uniform float in [min, max], both ends included.
  virtual float Float(float min, float max) = 0;
};

// xoshiro128** seeded through splitmix64: the same sequence on every platform and compiler.
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(std::uint64_t seed = 1) { Seed(seed); }
  void Seed(std::uint64_t seed);
  int Int(int min, int max) override;
  float Float(float min, float max) override;
  std::uint32_t NextU32();

 private:
  std::uint32_t s_[4];
};

// Hands out queued values in order; for tests. A draw with nothing queued (or of the wrong kind)
// throws std::logic_error, so a test notices any draw it did not expect.
class ScriptedRandom final : public RandomSource {
 public:
  ScriptedRandom& PushInt(int v) {
    queue_.emplace_back(v);
    return *this;
  }
  ScriptedRandom& PushFloat(float v) {
    queue_.emplace_back(v);
    return *this;
  }
  int Int(int min, int max) override;
  float Float(float min, float max) override;
  std::size_t Remaining() const { return queue_.size(); }
  int Draws() const { return draws_; }

 private:
  std::deque<std::variant<int, float>> queue_;
  int draws_ = 0;
};

struct Random {
  static int Range(int min, int max);
  static float Range(float min, float max);
  // Uniform float in [0, 1].
  static float value();
  static void InitState(std::uint64_t seed);
};

}  // namespace engine
