// Channel arithmetic of the 16-bit effects in a form the compiler can run on
// many pixels at once. Each function gives exactly the bits of the table read
// it stands for (PixelSplitTable, FadeTable, AddTable, SubTable, GreyTable);
// the tests compare them over every index of those tables. Scalar code may
// read the tables; the vector loops use these.
#pragma once
#include <cmath>
#include <cstdint>
#include <optional>

#include "om/display.h"
#include "pixels/effect_frame.h"

namespace pixels {

// The pixel layout of a 5-6-5 or 5-5-5 back buffer, held as 16-bit values so
// that the loops stay in 16-bit lanes.
struct Format16 {
  uint16_t redShift, greenShift, blueShift;     // native
  uint16_t redMax, greenMax, blueMax;           // native maxima
  uint16_t red5Shift, green5Shift, blue5Shift;  // 5-bit placement
  uint16_t unused;                              // bits no pixel of the format has (0x8000 in 5-5-5)
  uint16_t halfMask;
};

inline Format16 CurrentFormat16() {
  const ScreenStateRecord& s = ScreenState;
  return {s.RedShift,
          s.GreenShift,
          s.BlueShift,
          static_cast<uint16_t>(s.RedMax),
          static_cast<uint16_t>(s.GreenMax),
          static_cast<uint16_t>(s.BlueMax),
          s.Red5Shift,
          s.Green5Shift,
          s.Blue5Shift,
          static_cast<uint16_t>(~s.WhitePixel),
          static_cast<uint16_t>(s.HalfMask)};
}

// The two layouts the effects are defined for, as constants: each effect's
// loop is compiled once per layout, with its shifts and masks known.
inline constexpr Format16 Rgb565{11, 5, 0, 31, 63, 31, 11, 6, 0, 0, 0x7BEF};
inline constexpr Format16 Rgb555{10, 5, 0, 31, 31, 31, 10, 5, 0, 0x8000, 0x3DEF};

// body.template operator()<F>() with F the screen's layout (SixteenBitScreen() must hold).
template <typename Body>
decltype(auto) WithFormat(Body&& body) {
  return ScreenState.GreenMax == 63 ? body.template operator()<Rgb565>() : body.template operator()<Rgb555>();
}

// 5-bit components, 0..31 each, as PixelSplitTable gives them: the top five
// bits of every channel; a value with a bit the format does not use splits to 0.
struct Split5 {
  uint16_t red, green, blue;
};
[[gnu::always_inline]] inline Split5 SplitPixel(uint16_t p, const Format16& f) {
  const uint16_t keep = (p & f.unused) == 0 ? 31 : 0;
  return {static_cast<uint16_t>((p >> f.red5Shift) & keep), static_cast<uint16_t>((p >> f.green5Shift) & keep),
          static_cast<uint16_t>((p >> f.blue5Shift) & keep)};
}
[[gnu::always_inline]] inline uint16_t Pack5(uint16_t r, uint16_t g, uint16_t b, const Format16& f) {
  return static_cast<uint16_t>((r << f.red5Shift) | (g << f.green5Shift) | (b << f.blue5Shift));
}

// Native components, in the channel's own width.
struct Native {
  uint16_t red, green, blue;
};
[[gnu::always_inline]] inline Native SplitNative(uint16_t p, const Format16& f) {
  return {static_cast<uint16_t>((p >> f.redShift) & f.redMax), static_cast<uint16_t>((p >> f.greenShift) & f.greenMax),
          static_cast<uint16_t>((p >> f.blueShift) & f.blueMax)};
}

// max(a - b, 0) without leaving 16 bits.
[[gnu::always_inline]] inline uint16_t LessClamped(uint16_t a, uint16_t b) {
  return static_cast<uint16_t>(a > b ? a - b : 0);
}

// FadeTable[q][R][J][L] before the shift: max(J - R, 0) + max(L - (31 - R), 0).
[[gnu::always_inline]] inline uint16_t FadeChannel(uint16_t R, uint16_t J, uint16_t L) {
  return static_cast<uint16_t>(LessClamped(J, R) + LessClamped(L, static_cast<uint16_t>(31 - R)));
}
// AddTable[q][R][J][L] before the shift: min(max(J - R, 0) + L, 31).
[[gnu::always_inline]] inline uint16_t AddChannel(uint16_t R, uint16_t J, uint16_t L) {
  const uint16_t v = static_cast<uint16_t>(LessClamped(J, R) + L);
  return v < 31 ? v : 31;
}
// SubTable[q][J][L] before the shift: max(J - L, 0).
[[gnu::always_inline]] inline uint16_t SubChannel(uint16_t J, uint16_t L) { return LessClamped(J, L); }
// GreyTable[s] for s = 0..93: s / 3 as a multiply and shift.
[[gnu::always_inline]] inline uint16_t GreyOf(uint16_t s) { return static_cast<uint16_t>((s * 171u) >> 9); }

// The box blur's sum / (n × n) for n = 1..45 and sums up to 31 × n × n, as a
// 32-bit multiply and shift: m = ceil(2^27 / d) keeps sum × m below 2^32 and
// its error below 1/d, so the quotient is exact.
struct BlurDivider {
  uint32_t m;
  explicit BlurDivider(uint32_t d) : m(((uint32_t{1} << 27) + d - 1) / d) {}
  [[gnu::always_inline]] uint16_t operator()(uint16_t sum) const { return static_cast<uint16_t>((sum * m) >> 27); }
};

// The same for a small window known at compile time, in 16 bits (a high-half
// multiply): m = ceil(2^16 / d) is exact while 31 × d × d < 2^16, n up to 6.
template <int32_t N>
[[gnu::always_inline]] inline uint16_t SmallBlurDivide(uint16_t sum) {
  constexpr uint32_t d = static_cast<uint32_t>(N * N);
  static_assert(N >= 1 && 31 * d * d < 65536);
  constexpr uint32_t m = (65536 + d - 1) / d;
  return static_cast<uint16_t>((sum * m) >> 16);
}

// The edge smoothing's sum / count for a count of 1..5 and sums up to 31 × count.
[[gnu::always_inline]] inline uint16_t DivideSmall(uint16_t sum, uint16_t count) {
  // m = ceil(2^16 / count) for counts 2..5, built from masks so that it stays in 16-bit lanes.
  const auto m = static_cast<uint16_t>((count == 2 ? 32768 : 0) | (count == 3 ? 21846 : 0) |
                                       (count == 4 ? 16384 : 0) | (count == 5 ? 13108 : 0));
  const auto q = static_cast<uint16_t>((static_cast<uint32_t>(sum) * m) >> 16);
  return count == 1 ? sum : q;
}

// The float blends' weights of one channel: s × source + d × dest, the
// products and their sum taken in double precision and truncated.
struct MixWeight {
  double source, dest;
};
[[gnu::always_inline]] inline uint16_t Mix(uint16_t s, uint16_t d, const MixWeight& w) {
  return static_cast<uint16_t>(static_cast<int32_t>(s * w.source + d * w.dest));
}

// The same weights as whole numbers over 2^26, for when the floats are exactly
// that (every float from 0.125 to 1 is). With channels of up to 6 bits,
// s × source + d × dest then stays below 2^32 and is the exact value of the
// double sum scaled by 2^26 (the double sum is exact too, being below 2^53),
// so its top bits are the truncated double result, in 32-bit lanes.
struct FixedMixWeight {
  uint32_t source, dest;
};
constexpr int32_t FixedMixShift = 26;
inline std::optional<uint32_t> FixedPart(double w) {
  const double scaled = std::ldexp(w, FixedMixShift);
  if (!(scaled >= 0.0 && scaled <= std::ldexp(1.0, FixedMixShift)) || scaled != std::trunc(scaled))
    return std::nullopt;
  return static_cast<uint32_t>(scaled);
}
inline std::optional<FixedMixWeight> FixedOf(const MixWeight& w) {
  const std::optional<uint32_t> s = FixedPart(w.source), d = FixedPart(w.dest);
  if (!s || !d || uint64_t{63} * (uint64_t{*s} + *d) >= (uint64_t{1} << 32)) return std::nullopt;
  return FixedMixWeight{*s, *d};
}
[[gnu::always_inline]] inline uint16_t Mix(uint16_t s, uint16_t d, const FixedMixWeight& w) {
  return static_cast<uint16_t>((s * w.source + d * w.dest) >> FixedMixShift);
}

// The safe forms of the parameters: a factor outside 0.0..1.0 (NaN included)
// would spill into the neighbouring channel or overflow the conversion back to
// an integer; a level outside 0..31 would index outside the tables.
inline float ClampFactor(float k) { return k >= 0.0f ? (k <= 1.0f ? k : 1.0f) : 0.0f; }
inline uint16_t ClampLevel(int32_t level) { return static_cast<uint16_t>(level < 0 ? 0 : level > 31 ? 31 : level); }

// The frames for the 16-bit effects: nothing drawn (result 1) on other
// screens; otherwise RunEffect or RunRowEffect with the rule compiled for the
// screen's layout: `rule.template operator()<F>(...)`, written as
// `[...]<Format16 f>(uint16_t s, uint16_t d) { ... }`.
template <typename Rule>
int32_t RunEffect16(int32_t x, int32_t y, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                    Rule rule) {
  if (!SixteenBitScreen()) return 1;
  return WithFormat([&]<Format16 F>() {
    return RunEffect(x, y, object, sx1, sy1, sx2, sy2,
                     [rule](uint16_t s, uint16_t d) { return rule.template operator()<F>(s, d); });
  });
}
template <typename RowRule>
int32_t RunRowEffect16(int32_t x, int32_t y, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                       RowRule&& rule) {
  if (!SixteenBitScreen()) return 1;
  return WithFormat([&]<Format16 F>() {
    return RunRowEffect(x, y, object, sx1, sy1, sx2, sy2,
                        [&](const EffectRows& rows, int32_t j) { rule.template operator()<F>(rows, j); });
  });
}

}  // namespace pixels
