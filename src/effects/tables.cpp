// The effect tables, built once per screen set-up so that the per-pixel work
// of the effects is table reads.
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "om/display.h"
#include "om/effects.h"
#include "om/shell.h"

// Fills a sine table indexed in degrees at any colour depth, then, on 15- and 16-bit displays
// only, tables that split pixels and blend 5-bit channel values. ScreenState must already describe
// the pixel layout, because its maxima and shifts shape the entries. Blend results are stored
// shifted into their channel's position, one block per channel.
int32_t SineTable[SineTableSize];
PixelSplit PixelSplitTable[65536];
uint16_t FadeTable[FadeTableSize];
uint16_t AddTable[FadeTableSize];
uint16_t SubTable[SubTableSize];
uint16_t GreyTable[GreyTableSize];
uint8_t NoiseTable[NoiseTableSize];

void BuildEffectTables() {
  for (int32_t i = 0; i < SineTableSize; ++i)
    SineTable[i] = static_cast<int32_t>(std::trunc(std::sin(2.0 * std::numbers::pi * i / 360.0) * 360.0));
  // A 5-5-5 desktop is a 16-bit display too.
  if (const int32_t bits = omSystem::GetDisplayBits(); bits != 16 && bits != 15) return;

  const ScreenStateRecord& s = ScreenState;
  // Values that no channel combination reaches, such as those with bit 15 set on 5-5-5, stay zero;
  // DisplaceByRed relies on this.
  for (PixelSplit& p : PixelSplitTable) p = {};
  const uint32_t rw = s.RedMax == 63 ? 64 : 32, gw = s.GreenMax == 63 ? 64 : 32, bw = s.BlueMax == 63 ? 64 : 32;
  for (uint32_t r = 0; r < rw; ++r)
    for (uint32_t g = 0; g < gw; ++g)
      for (uint32_t b = 0; b < bw; ++b) {
        const uint32_t index = ((r << s.RedShift) + (g << s.GreenShift) + b) & 0xFFFF;
        // A 6-bit channel is halved so every component fits 0 to 31: green 63 becomes 31.
        PixelSplitTable[index] = {static_cast<uint8_t>(rw == 64 ? r >> 1 : r), static_cast<uint8_t>(gw == 64 ? g >> 1 : g),
                                  static_cast<uint8_t>(bw == 64 ? b >> 1 : b)};
      }

  const uint16_t shift5[3] = {s.Red5Shift, s.Green5Shift, s.Blue5Shift};
  for (int32_t q = 0; q < 3; ++q)
    for (int32_t R = 0; R < 32; ++R)
      for (int32_t J = 0; J < 32; ++J)
        for (int32_t L = 0; L < 32; ++L) {
          const int32_t at = q * 32768 + R * 1024 + J * 32 + L;
          int32_t v = 0;
          if (J - R >= 0) v += J - R;
          if (L - (31 - R) >= 0) v += L - (31 - R);
          // The two terms peak at 31 - R and R, so v needs no clamp: R = 10, J = 20, L = 25 gives
          // 10 + 4 = 14.
          FadeTable[at] = static_cast<uint16_t>(v << shift5[q]);
          int32_t a = J - R > 0 ? J - R : 0;
          a += L;
          if (a > 31) a = 31;
          // The same inputs give 10 + 25 = 35 here, held to 31 so the sum cannot spill into the
          // neighbouring channel.
          AddTable[at] = static_cast<uint16_t>(a << shift5[q]);
        }
  for (int32_t q = 0; q < 3; ++q)
    for (int32_t J = 0; J < 32; ++J)
      for (int32_t L = 0; L < 32; ++L) {
        const int32_t v = J - L > 0 ? J - L : 0;
        SubTable[q * 1024 + J * 32 + L] = static_cast<uint16_t>(v << shift5[q]);
      }
  for (int32_t sum = 0; sum < GreyTableSize; ++sum) GreyTable[sum] = static_cast<uint16_t>(sum / 3);
  for (uint8_t& n : NoiseTable) n = static_cast<uint8_t>(std::rand() % 3);
}
