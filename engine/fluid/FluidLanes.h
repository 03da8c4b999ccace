#pragma once
// Four floats worked on at once, for the fluid's inner loops: SSE where the compiler has it, else
// a plain loop with the very same arithmetic per lane (every operation here is exactly rounded
// either way, and none is fused), so that both give the same liquid, and four lanes give what
// four scalar steps of the same expressions give.
//
// F4 holds the values, B4 the outcome of a comparison per lane (false for a NaN, as a scalar
// comparison is).

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#else
#include <algorithm>
#include <cmath>
#endif

// The fluid's hot loops are built twice on x86-64 with GCC, for AVX2 and for any x86-64, and
// the one the processor runs is picked when the program loads. AVX2 without FMA: the same
// operations in the same order, so both give the same liquid to the bit.
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__clang__)
#define SILLAGE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SILLAGE_CLONES
#endif

namespace engine::fluid_lanes {

#if defined(__SSE2__)
struct B4 {
  __m128 m;
  friend B4 operator&(B4 a, B4 b) { return {_mm_and_ps(a.m, b.m)}; }
  friend B4 operator|(B4 a, B4 b) { return {_mm_or_ps(a.m, b.m)}; }
  friend B4 operator~(B4 a) { return {_mm_xor_ps(a.m, _mm_castsi128_ps(_mm_set1_epi32(-1)))}; }
  // Bit k set where lane k holds.
  int Bits() const { return _mm_movemask_ps(m); }
  // Lane k holds where bit k is set.
  static B4 FromBits(int bits) {
    const __m128i lane = _mm_setr_epi32(1, 2, 4, 8);
    return {_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(bits), lane), lane))};
  }
};

struct F4 {
  __m128 v;
  static F4 All(float a) { return {_mm_set1_ps(a)}; }
  static F4 Load(const float* p) { return {_mm_loadu_ps(p)}; }
  static F4 Of(float a, float b, float c, float d) { return {_mm_setr_ps(a, b, c, d)}; }
  void Store(float* p) const { _mm_storeu_ps(p, v); }
  friend F4 operator+(F4 a, F4 b) { return {_mm_add_ps(a.v, b.v)}; }
  friend F4 operator-(F4 a, F4 b) { return {_mm_sub_ps(a.v, b.v)}; }
  friend F4 operator-(F4 a) { return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))}; }
  friend F4 operator*(F4 a, F4 b) { return {_mm_mul_ps(a.v, b.v)}; }
  friend F4 operator/(F4 a, F4 b) { return {_mm_div_ps(a.v, b.v)}; }
  friend F4 Sqrt(F4 a) { return {_mm_sqrt_ps(a.v)}; }
  // 1 where a < b (a <= b), else 0.
  friend F4 Less(F4 a, F4 b) { return {_mm_and_ps(_mm_cmplt_ps(a.v, b.v), _mm_set1_ps(1.0f))}; }
  friend F4 LessEqual(F4 a, F4 b) { return {_mm_and_ps(_mm_cmple_ps(a.v, b.v), _mm_set1_ps(1.0f))}; }
  friend B4 Lt(F4 a, F4 b) { return {_mm_cmplt_ps(a.v, b.v)}; }
  friend B4 Le(F4 a, F4 b) { return {_mm_cmple_ps(a.v, b.v)}; }
  friend B4 Gt(F4 a, F4 b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
  friend B4 Ge(F4 a, F4 b) { return {_mm_cmpge_ps(a.v, b.v)}; }
  // a where the lane holds, else b.
  friend F4 Select(B4 m, F4 a, F4 b) { return {_mm_or_ps(_mm_and_ps(m.m, a.v), _mm_andnot_ps(m.m, b.v))}; }
  // Bit k set where lane k is above zero.
  friend int Positive(F4 a) { return _mm_movemask_ps(_mm_cmpgt_ps(a.v, _mm_setzero_ps())); }
  friend void Transpose(F4& a, F4& b, F4& c, F4& d) { _MM_TRANSPOSE4_PS(a.v, b.v, c.v, d.v); }
  float Lane(int k) const {
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    return f[k];
  }
};
#else
struct B4 {
  bool v[4];
  friend B4 operator&(B4 a, B4 b) { return {{a.v[0] && b.v[0], a.v[1] && b.v[1], a.v[2] && b.v[2], a.v[3] && b.v[3]}}; }
  friend B4 operator|(B4 a, B4 b) { return {{a.v[0] || b.v[0], a.v[1] || b.v[1], a.v[2] || b.v[2], a.v[3] || b.v[3]}}; }
  friend B4 operator~(B4 a) { return {{!a.v[0], !a.v[1], !a.v[2], !a.v[3]}}; }
  int Bits() const { return (v[0] ? 1 : 0) | (v[1] ? 2 : 0) | (v[2] ? 4 : 0) | (v[3] ? 8 : 0); }
  static B4 FromBits(int bits) { return {{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0}}; }
};

struct F4 {
  float v[4];
  template <class Op>
  static F4 Map(F4 a, F4 b, Op op) {
    F4 r;
    for (int k = 0; k < 4; ++k) r.v[k] = op(a.v[k], b.v[k]);
    return r;
  }
  template <class Op>
  static B4 Test(F4 a, F4 b, Op op) {
    B4 r;
    for (int k = 0; k < 4; ++k) r.v[k] = op(a.v[k], b.v[k]);
    return r;
  }
  static F4 All(float a) { return {{a, a, a, a}}; }
  static F4 Load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
  static F4 Of(float a, float b, float c, float d) { return {{a, b, c, d}}; }
  void Store(float* p) const { std::copy(v, v + 4, p); }
  friend F4 operator+(F4 a, F4 b) { return Map(a, b, [](float x, float y) { return x + y; }); }
  friend F4 operator-(F4 a, F4 b) { return Map(a, b, [](float x, float y) { return x - y; }); }
  friend F4 operator-(F4 a) { return Map(a, a, [](float x, float) { return -x; }); }
  friend F4 operator*(F4 a, F4 b) { return Map(a, b, [](float x, float y) { return x * y; }); }
  friend F4 operator/(F4 a, F4 b) { return Map(a, b, [](float x, float y) { return x / y; }); }
  friend F4 Sqrt(F4 a) { return Map(a, a, [](float x, float) { return std::sqrt(x); }); }
  friend F4 Less(F4 a, F4 b) { return Map(a, b, [](float x, float y) { return x < y ? 1.0f : 0.0f; }); }
  friend F4 LessEqual(F4 a, F4 b) { return Map(a, b, [](float x, float y) { return x <= y ? 1.0f : 0.0f; }); }
  friend B4 Lt(F4 a, F4 b) { return Test(a, b, [](float x, float y) { return x < y; }); }
  friend B4 Le(F4 a, F4 b) { return Test(a, b, [](float x, float y) { return x <= y; }); }
  friend B4 Gt(F4 a, F4 b) { return Test(a, b, [](float x, float y) { return x > y; }); }
  friend B4 Ge(F4 a, F4 b) { return Test(a, b, [](float x, float y) { return x >= y; }); }
  friend F4 Select(B4 m, F4 a, F4 b) {
    F4 r;
    for (int k = 0; k < 4; ++k) r.v[k] = m.v[k] ? a.v[k] : b.v[k];
    return r;
  }
  friend int Positive(F4 a) {
    int bits = 0;
    for (int k = 0; k < 4; ++k) bits |= (a.v[k] > 0 ? 1 : 0) << k;
    return bits;
  }
  friend void Transpose(F4& a, F4& b, F4& c, F4& d) {
    F4 m[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 4; ++k) (i == 0 ? a : i == 1 ? b : i == 2 ? c : d).v[k] = m[k].v[i];
  }
  float Lane(int k) const { return v[k]; }
};
#endif

// Writes j + k for each lane k set in `keep` (bits 0 to 3), in order, to dst[0...], and returns
// how many: four values are always written, those past the count are to be written over.
inline int StoreKept(std::uint32_t* dst, std::uint32_t j, int keep) {
  struct Kept {
    alignas(16) std::uint32_t lane[4];
  };
  static constexpr Kept kKept[16] = {{{0, 0, 0, 0}}, {{0, 0, 0, 0}}, {{1, 0, 0, 0}}, {{0, 1, 0, 0}},
                                     {{2, 0, 0, 0}}, {{0, 2, 0, 0}}, {{1, 2, 0, 0}}, {{0, 1, 2, 0}},
                                     {{3, 0, 0, 0}}, {{0, 3, 0, 0}}, {{1, 3, 0, 0}}, {{0, 1, 3, 0}},
                                     {{2, 3, 0, 0}}, {{0, 2, 3, 0}}, {{1, 2, 3, 0}}, {{0, 1, 2, 3}}};
  static constexpr int kCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
#if defined(__SSE2__)
  const __m128i lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(kKept[keep].lane));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_add_epi32(_mm_set1_epi32(static_cast<int>(j)), lanes));
#else
  for (int k = 0; k < 4; ++k) dst[k] = j + kKept[keep].lane[k];
#endif
  return kCount[keep];
}

// The lanes' sum, always in the same order: (0 + 1) + (2 + 3).
#if defined(__SSE2__)
inline float Sum(F4 a) {
  const __m128 pairs = _mm_add_ps(a.v, _mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(2, 3, 0, 1)));  // 0+1, 1+0, 2+3, 3+2
  return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_movehl_ps(pairs, pairs)));
}
#else
inline float Sum(F4 a) { return (a.Lane(0) + a.Lane(1)) + (a.Lane(2) + a.Lane(3)); }
#endif

}  // namespace engine::fluid_lanes
