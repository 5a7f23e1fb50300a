#include "ddraw/blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "plat/vector_clones.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace plat::blit {
namespace {

// Below this many pixels a row does not fill a wide vector register several
// times over, and the wide loop's head and tail would cost more than they save.
constexpr int32_t WideRowPixels = 64;

template <typename P>
inline void KeyRow(P* __restrict d, const P* __restrict s, int32_t n, P key) {
  for (int32_t i = 0; i < n; ++i) d[i] = (s[i] != key) ? s[i] : d[i];
}

template <typename P>
inline void FillRow(P* __restrict d, int32_t n, P v) {
  for (int32_t i = 0; i < n; ++i) d[i] = v;
}

OM_WIDE_CLONES void KeyRowsWide16(const Rows& r, uint16_t key) {
  for (int32_t y = 0; y < r.height; ++y)
    KeyRow(reinterpret_cast<uint16_t*>(r.dest + y * r.destPitch),
           reinterpret_cast<const uint16_t*>(r.source + y * r.sourcePitch), r.width, key);
}

OM_WIDE_CLONES void KeyRowsWide32(const Rows& r, uint32_t key) {
  for (int32_t y = 0; y < r.height; ++y)
    KeyRow(reinterpret_cast<uint32_t*>(r.dest + y * r.destPitch),
           reinterpret_cast<const uint32_t*>(r.source + y * r.sourcePitch), r.width, key);
}

OM_WIDE_CLONES void FillRowsWide16(const Rows& r, uint16_t v) {
  for (int32_t y = 0; y < r.height; ++y) FillRow(reinterpret_cast<uint16_t*>(r.dest + y * r.destPitch), r.width, v);
}

OM_WIDE_CLONES void FillRowsWide32(const Rows& r, uint32_t v) {
  for (int32_t y = 0; y < r.height; ++y) FillRow(reinterpret_cast<uint32_t*>(r.dest + y * r.destPitch), r.width, v);
}

template <typename P>
void KeyRowsShort(const Rows& r, P key) {
  for (int32_t y = 0; y < r.height; ++y)
    KeyRow(reinterpret_cast<P*>(r.dest + y * r.destPitch), reinterpret_cast<const P*>(r.source + y * r.sourcePitch),
           r.width, key);
}

template <typename P>
void FillRowsShort(const Rows& r, P v) {
  for (int32_t y = 0; y < r.height; ++y) FillRow(reinterpret_cast<P*>(r.dest + y * r.destPitch), r.width, v);
}

// One stretched row: the source row's pixels picked by the column table.
template <typename P>
void GatherRow(P* __restrict d, const P* __restrict s, const int32_t* __restrict column, int32_t n) {
  for (int32_t i = 0; i < n; ++i) d[i] = s[column[i]];
}

OM_WIDE_CLONES void KeyRowWide16(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n, uint16_t key) {
  KeyRow(d, s, n, key);
}
OM_WIDE_CLONES void KeyRowWide32(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t n, uint32_t key) {
  KeyRow(d, s, n, key);
}

#if defined(__x86_64__)
// Stretches of 16-bit pixels where every block of 32 destination pixels takes
// its pixels from at most 32 consecutive source pixels (any enlargement), with
// AVX-512: one masked load and one permute build a block, and one masked store
// (the key's test in the mask) draws it.
// GCC 12's AVX-512 intrinsics pass an undefined vector as the unused merge
// source and then warn of it at every use (fixed in GCC 13).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return has;
}

struct PermuteBlock {
  alignas(64) uint16_t index[32];  // source pixel of each lane, from `first`
  int32_t first;                   // the block's first source pixel
  uint32_t load, store;            // lanes read, lanes written
};

// The blocks of one column table; false when some block spans more than 32 source pixels.
bool PermuteBlocks(std::span<const int32_t> column, std::vector<PermuteBlock>& out) {
  const auto n = static_cast<int32_t>(column.size());
  out.resize(static_cast<size_t>((n + 31) / 32));
  for (int32_t b = 0; b * 32 < n; ++b) {
    PermuteBlock& k = out[static_cast<size_t>(b)];
    const int32_t count = std::min(32, n - 32 * b);
    k.first = column[static_cast<size_t>(32 * b)];
    const int32_t span = column[static_cast<size_t>(32 * b + count - 1)] - k.first + 1;
    if (span > 32 || span < 1) return false;
    for (int32_t i = 0; i < 32; ++i)
      k.index[i] = static_cast<uint16_t>(i < count ? column[static_cast<size_t>(32 * b + i)] - k.first : 0);
    k.load = span == 32 ? 0xFFFFFFFFu : (1u << span) - 1;
    k.store = count == 32 ? 0xFFFFFFFFu : (1u << count) - 1;
  }
  return true;
}

[[gnu::target("avx512f,avx512bw")]] void PermuteRows(const Rows& r, const std::vector<PermuteBlock>& blocks,
                                                     std::span<const int32_t> sourceRow, bool keyed, uint16_t key) {
  const __m512i k = _mm512_set1_epi16(static_cast<short>(key));
  for (int32_t y = 0; y < r.height; ++y) {
    const auto* s = reinterpret_cast<const uint16_t*>(r.source + sourceRow[static_cast<size_t>(y)] * r.sourcePitch);
    auto* d = reinterpret_cast<uint16_t*>(r.dest + y * r.destPitch);
    for (size_t b = 0; b < blocks.size(); ++b, d += 32) {
      const PermuteBlock& q = blocks[b];
      const __m512i from = _mm512_maskz_loadu_epi16(q.load, s + q.first);
      const __m512i p = _mm512_permutexvar_epi16(_mm512_load_si512(q.index), from);
      const __mmask32 write = keyed ? q.store & _mm512_cmpneq_epi16_mask(p, k) : q.store;
      _mm512_mask_storeu_epi16(d, write, p);
    }
  }
}
#pragma GCC diagnostic pop
#endif

// Rows of 2- or 4-byte pixels: each distinct source row is gathered once into
// `row`, then copied or drawn keyed (the select is a vector loop).
template <typename P>
void StretchRows(const Rows& r, std::span<const int32_t> column, std::span<const int32_t> sourceRow, bool keyed,
                 P key) {
  thread_local std::vector<P> row;
  row.resize(static_cast<size_t>(r.width));
  int64_t gathered = -1;
  for (int32_t y = 0; y < r.height; ++y) {
    const int32_t sy = sourceRow[static_cast<size_t>(y)];
    if (sy != gathered) {
      GatherRow(row.data(), reinterpret_cast<const P*>(r.source + sy * r.sourcePitch), column.data(), r.width);
      gathered = sy;
    }
    P* d = reinterpret_cast<P*>(r.dest + y * r.destPitch);
    if (!keyed) {
      std::memcpy(d, row.data(), static_cast<size_t>(r.width) * sizeof(P));
    } else if (r.width < WideRowPixels) {
      KeyRow(d, row.data(), r.width, key);
    } else if constexpr (sizeof(P) == 2) {
      KeyRowWide16(d, row.data(), r.width, key);
    } else {
      KeyRowWide32(d, row.data(), r.width, key);
    }
  }
}

}  // namespace

void StretchTable(int64_t first, int32_t from, int32_t to, std::span<int32_t> out) {
  if (to <= 0) return;
  // (first + i) × from = q × to + rem, stepped by from = whole × to + part.
  const int64_t start = first * from;
  int64_t q = start / to, rem = start % to;
  const int64_t whole = from / to, part = from % to;
  for (int32_t& v : out) {
    v = static_cast<int32_t>(q);
    q += whole;
    rem += part;
    if (rem >= to) {
      rem -= to;
      ++q;
    }
  }
}

void Stretch(const Rows& r, std::span<const int32_t> column, std::span<const int32_t> sourceRow, bool keyed,
             uint32_t key) {
  if (r.width <= 0 || r.height <= 0) return;
  // A key wider than the pixel matches none of them.
  if (r.bytesPerPixel == 2) {
    keyed = keyed && key <= 0xFFFF;
#if defined(__x86_64__)
    thread_local std::vector<PermuteBlock> blocks;
    if (HasAvx512() && PermuteBlocks(column, blocks))
      return PermuteRows(r, blocks, sourceRow, keyed, static_cast<uint16_t>(key));
#endif
    return StretchRows<uint16_t>(r, column, sourceRow, keyed, static_cast<uint16_t>(key));
  }
  if (r.bytesPerPixel == 4) return StretchRows<uint32_t>(r, column, sourceRow, keyed, key);
  // Other depths: the pixel's bytes one by one, the key over all of them.
  const auto bytes = static_cast<size_t>(r.bytesPerPixel);
  for (int32_t y = 0; y < r.height; ++y) {
    const uint8_t* s = r.source + sourceRow[static_cast<size_t>(y)] * r.sourcePitch;
    uint8_t* d = r.dest + y * r.destPitch;
    for (int32_t x = 0; x < r.width; ++x) {
      const uint8_t* p = s + static_cast<size_t>(column[static_cast<size_t>(x)]) * bytes;
      uint32_t v = 0;
      std::memcpy(&v, p, bytes);
      if (!keyed || v != key) std::memcpy(d + static_cast<size_t>(x) * bytes, p, bytes);
    }
  }
}

void Copy(const Rows& r) {
  if (r.width <= 0 || r.height <= 0) return;
  const size_t bytes = static_cast<size_t>(r.width) * static_cast<size_t>(r.bytesPerPixel);
  if (r.destPitch == r.sourcePitch && static_cast<int64_t>(bytes) == r.destPitch) {
    std::memmove(r.dest, r.source, bytes * static_cast<size_t>(r.height));
    return;
  }
  // Overlapping copies within one surface go bottom-up when the destination is below.
  if (r.dest > r.source) {
    for (int32_t y = r.height - 1; y >= 0; --y) std::memmove(r.dest + y * r.destPitch, r.source + y * r.sourcePitch, bytes);
  } else {
    for (int32_t y = 0; y < r.height; ++y) std::memmove(r.dest + y * r.destPitch, r.source + y * r.sourcePitch, bytes);
  }
}

void CopyKeyed(const Rows& r, uint32_t key) {
  if (r.width <= 0 || r.height <= 0) return;
  const bool wide = r.width >= WideRowPixels;
  if (r.bytesPerPixel == 4) {
    if (wide) KeyRowsWide32(r, key);
    else KeyRowsShort<uint32_t>(r, key);
  } else {
    if (wide) KeyRowsWide16(r, static_cast<uint16_t>(key));
    else KeyRowsShort<uint16_t>(r, static_cast<uint16_t>(key));
  }
}

void Fill(const Rows& r, uint32_t value) {
  if (r.width <= 0 || r.height <= 0) return;
  const size_t bytes = static_cast<size_t>(r.width) * static_cast<size_t>(r.bytesPerPixel);
  const bool bytewise = r.bytesPerPixel == 2 ? (value & 0xFF) == ((value >> 8) & 0xFF)
                                             : value == 0 || value == 0xFFFFFFFFu;
  if (bytewise) {
    if (static_cast<int64_t>(bytes) == r.destPitch) {
      std::memset(r.dest, static_cast<int>(value & 0xFF), bytes * static_cast<size_t>(r.height));
    } else {
      for (int32_t y = 0; y < r.height; ++y) std::memset(r.dest + y * r.destPitch, static_cast<int>(value & 0xFF), bytes);
    }
    return;
  }
  const bool wide = r.width >= WideRowPixels;
  if (r.bytesPerPixel == 4) {
    if (wide) FillRowsWide32(r, value);
    else FillRowsShort<uint32_t>(r, value);
  } else {
    if (wide) FillRowsWide16(r, static_cast<uint16_t>(value));
    else FillRowsShort<uint16_t>(r, static_cast<uint16_t>(value));
  }
}

}  // namespace plat::blit
