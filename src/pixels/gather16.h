// Eight 16-bit pixels at a time for the sampling effects (rotation, tunnel)
// with AVX2: there is no 16-bit gather, so each pixel is read as the low half
// of a 32-bit gather. The one pixel whose second half would lie past the
// surface (its very last one) is read as the high half of the word before it.
// Callers check HasAvx2() and keep a scalar loop for other machines and tails.
#pragma once
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>

namespace pixels::avx2 {

inline bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// The 16-bit pixels at base[index] of the lanes in `mask` (0 elsewhere), as
// 32-bit lanes. `last` is the index of the surface's final pixel from base.
[[gnu::target("avx2")]] inline __m256i Gather16(const uint16_t* base, __m256i index, __m256i mask, __m256i last) {
  const __m256i atLast = _mm256_cmpeq_epi32(index, last);
  index = _mm256_add_epi32(index, atLast);  // -1 where at the last pixel
  const __m256i words =
      _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(base), index, mask, 2);
  const __m256i shifted = _mm256_srlv_epi32(words, _mm256_and_si256(atLast, _mm256_set1_epi32(16)));
  return _mm256_and_si256(shifted, _mm256_set1_epi32(0xFFFF));
}

// Signed 32-bit division by 360 truncating toward zero, as the compiler does it
// for the scalar walk: the high half of u × 0xB60B60B7, plus u, shifted by 8,
// plus one for negative u.
[[gnu::target("avx2")]] inline __m256i Div360(__m256i u) {
  const __m256i m = _mm256_set1_epi32(static_cast<int32_t>(0xB60B60B7u));
  const __m256i even = _mm256_srli_epi64(_mm256_mul_epi32(u, m), 32);
  const __m256i odd = _mm256_mul_epi32(_mm256_srli_epi64(u, 32), m);
  const __m256i high = _mm256_blend_epi32(even, odd, 0xAA);
  const __m256i q = _mm256_srai_epi32(_mm256_add_epi32(high, u), 8);
  return _mm256_sub_epi32(q, _mm256_srai_epi32(u, 31));
}

// n mod d for n < 2^31 with m = floor((2^32 - 1) / d), as the scalar FastMod.
[[gnu::target("avx2")]] inline __m256i Mod(__m256i n, __m256i d, __m256i m) {
  const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(n, m), 32);
  const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(n, 32), m);
  const __m256i q = _mm256_blend_epi32(even, odd, 0xAA);
  __m256i r = _mm256_sub_epi32(n, _mm256_mullo_epi32(q, d));
  const __m256i over = _mm256_cmpeq_epi32(_mm256_max_epu32(r, d), r);
  return _mm256_sub_epi32(r, _mm256_and_si256(over, d));
}

// 0 <= v < limit per lane (limit positive).
[[gnu::target("avx2")]] inline __m256i Below(__m256i v, __m256i limit) {
  return _mm256_and_si256(_mm256_cmpgt_epi32(limit, v), _mm256_cmpgt_epi32(v, _mm256_set1_epi32(-1)));
}

// Eight 32-bit lanes (each 0..0xFFFF, or 0 / -1 for masks) as eight 16-bit values.
[[gnu::target("avx2")]] inline __m128i Narrow(__m256i v) {
  const __m256i packed = _mm256_packus_epi32(v, v);
  return _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08));
}
[[gnu::target("avx2")]] inline __m128i NarrowMask(__m256i v) {
  const __m256i packed = _mm256_packs_epi32(v, v);
  return _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08));
}

// d[0..7] = write ? p : d, for 32-bit lanes p and masks write.
[[gnu::target("avx2")]] inline void Store8(uint16_t* d, __m256i p, __m256i write) {
  const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  const __m128i out = _mm_blendv_epi8(old, Narrow(p), NarrowMask(write));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
}

}  // namespace pixels::avx2
#endif
