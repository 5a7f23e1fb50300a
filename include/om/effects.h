// omDraw pixel effects: the effect tables and the software effects.
#pragma once
#include <cstdint>

#include "win/types.h"

// Clip wipe: 0 idle, 1 opening, 2 closing, -1 closed; WipeRect is the rectangle to come back to.
extern int32_t WipeState;
extern win::RECT WipeRect;

// The 5-bit components of a 16-bit pixel value.
struct PixelSplit {
  uint8_t red = 0, green = 0, blue = 0;
};

constexpr int32_t SineTableSize = 450;
constexpr int32_t FadeTableSize = 3 * 32 * 32 * 32;
constexpr int32_t SubTableSize = 3 * 32 * 32;
constexpr int32_t GreyTableSize = 94;
constexpr int32_t NoiseTableSize = 10000;

// sin(i degrees) × 360, truncated; the cosine of a is entry a + 90.
extern int32_t SineTable[SineTableSize];
extern PixelSplit PixelSplitTable[65536];
// Index q × 32768 + R × 1024 + J × 32 + L; values shifted into channel q's 5-bit place.
extern uint16_t FadeTable[FadeTableSize];
extern uint16_t AddTable[FadeTableSize];
// Index q × 1024 + J × 32 + L.
extern uint16_t SubTable[SubTableSize];
extern uint16_t GreyTable[GreyTableSize];
extern uint8_t NoiseTable[NoiseTableSize];

// Called by the screen set-up once the back buffer's pixel format is known.
void BuildEffectTables();
