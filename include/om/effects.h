// omDraw pixel effects: the effect tables and the software effects.
#pragma once
#include <cstdint>

#include "win/types.h"

// Clip wipe: 0 idle, 1 opening, 2 closing, -1 closed; WipeRect is the rectangle to come back to.
extern int32_t WipeState;
extern win::RECT WipeRect;
// The last start's arguments (closing 0 = opening; kind 1..9; pixels per second;
// band size of kinds 8 and 9) and the completion flags, cleared by every start.
extern int32_t WipeClosing;
extern int32_t WipeKind;
extern float WipeSpeed;
extern int32_t WipeBand;
extern int32_t WipeOpened;
extern int32_t WipeClosed;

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

// ---- Blends and fades ----
// Every effect below draws source rectangle (sx1, sy1)-(sx2, sy2) of an object
// onto the back buffer at (x, y) within ClipRect; source pixels of value 0 are
// transparent. 1 when drawn or clipped away (and on screens that are not 16
// bits, where nothing is drawn), 0 when a surface could not be locked. Factors
// are held to 0.0..1.0 and levels to 0..31.
namespace omDraw {

int32_t HalfBlend(int32_t x, int32_t y, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int32_t AlphaBlend(int32_t x, int32_t y, float a, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int32_t AlphaBlendRGB(int32_t x, int32_t y, float aRed, float aGreen, float aBlue, int32_t object, int32_t sx1,
                      int32_t sy1, int32_t sx2, int32_t sy2);
// The source weight grows by 1/32 every `step` rows (vertical != 0) or columns past `start`.
int32_t AlphaGradient(int32_t x, int32_t y, float aRed, float aGreen, float aBlue, int32_t vertical, uint16_t start,
                      int32_t step, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int32_t FadeBlend(int32_t x, int32_t y, int32_t level, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2,
                  int32_t sy2);
int32_t FadeBlendRGB(int32_t x, int32_t y, int32_t levelRed, int32_t levelGreen, int32_t levelBlue, int32_t object,
                     int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
// The level grows by 1 every `step` rows (vertical != 0) or columns past `start`.
int32_t FadeGradient(int32_t x, int32_t y, int32_t levelRed, int32_t levelGreen, int32_t levelBlue, int32_t vertical,
                     uint16_t start, int32_t step, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);

}  // namespace omDraw

// ---- Light and colour effects ----
// Same calling shape and results as the blends.
namespace omDraw {

int32_t AddBlend(int32_t x, int32_t y, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int32_t AddBlendLevel(int32_t x, int32_t y, float k, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2,
                      int32_t sy2);
int32_t SubBlend(int32_t x, int32_t y, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int32_t MaskChannels(int32_t x, int32_t y, int32_t keepRed, int32_t keepGreen, int32_t keepBlue, int32_t object,
                     int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int32_t ScaleBright(int32_t x, int32_t y, float k, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int32_t ScaleBrightRGB(int32_t x, int32_t y, float kRed, float kGreen, float kBlue, int32_t object, int32_t sx1,
                       int32_t sy1, int32_t sx2, int32_t sy2);
int32_t Darken(int32_t x, int32_t y, int32_t level, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int32_t DarkenRGB(int32_t x, int32_t y, int32_t levelRed, int32_t levelGreen, int32_t levelBlue, int32_t object,
                  int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int32_t GreyBlt(int32_t x, int32_t y, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);

}  // namespace omDraw

// ---- Neighbourhood filters and glow ----
// The next NoiseTable entry GlowRays uses, 0..9999; kept from call to call.
extern int32_t NoisePosition;

// The directions argument of GlowRays.
namespace GlowDirection {
constexpr int32_t DownLeft = 0x01, Down = 0x02, DownRight = 0x04, Left = 0x08, Right = 0x10, UpLeft = 0x20,
                  Up = 0x40, UpRight = 0x80;
}

namespace omDraw {

// Edge pixels averaged with the background seen through transparent neighbours.
int32_t SmoothEdges(int32_t x, int32_t y, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
// An n × n box average of the source; n from 1 to 45 and no larger than the
// clipped rectangle, other sizes draw nothing.
int32_t BoxBlur(int32_t x, int32_t y, int32_t n, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
// Rays of each pixel's light (5-bit channels shifted right by the shifts, less
// a little noise) added around it in the given directions, within ClipRect.
int32_t GlowRays(int32_t x, int32_t y, int32_t shiftRed, int32_t shiftGreen, int32_t shiftBlue, int32_t directions,
                 int32_t drawSource, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);

}  // namespace omDraw

// ---- Rotation and zoom blits ----
// Destination rectangle (right, bottom exclusive), angle in degrees, own
// parameters, source object and rectangle. 1 when drawn or clipped away, 0 when
// a lock failed.
namespace omDraw {
int32_t RotateBlt(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t angle, int32_t object, int32_t sx1,
                  int32_t sy1, int32_t sx2, int32_t sy2);
int32_t RotateTile(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t angle, int32_t object, int32_t sx1,
                   int32_t sy1, int32_t sx2, int32_t sy2);
int32_t RotateZoomBlt(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t angle, float zoom, int32_t object,
                      int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int32_t RotateZoomTile(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t angle, float zoom, int32_t object,
                       int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int32_t RowZoomTile(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t angle, float zoomX, float zoomXStep,
                    float zoomY, float zoomYStep, float kRed, float kGreen, float kBlue, int32_t object, int32_t sx1,
                    int32_t sy1, int32_t sx2, int32_t sy2);
}  // namespace omDraw

// ---- Clip wipes ----
namespace omDraw {
// 0 while a wipe is opening or closing (nothing changed), else 1; kind 0 picks one at random.
int32_t StartWipe(int32_t closing, int32_t kind, float speed, int32_t band);
// One frame of the running wipe; 0 when none runs, else 1 (also on the completing step).
int32_t StepWipe();
// Saves ClipRect in WipeRect, empties it and marks the wipe closed.
void CloseWipe();
}  // namespace omDraw

// ---- Warps ----
namespace omDraw {
int32_t RippleBlt(int32_t x, int32_t y, int32_t amplitude, int32_t frequency, int32_t step, float scale, float skew,
                  int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
// mode 0 right, 1 left, 2 down, 3 up; edge: the low 16 bits are the column or row held.
int32_t StretchEdge(int32_t x, int32_t y, int32_t mode, int32_t edge, int32_t object, int32_t sx1, int32_t sy1,
                    int32_t sx2, int32_t sy2);
int32_t DisplaceByRed(int32_t x, int32_t y, float strength, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2,
                      int32_t sy2);
}  // namespace omDraw

// ---- Tunnel map ----
// Texture column and row of one grid cell; cell (i, j) is entry i × gridW + j.
struct TunnelCell {
  int16_t u = 0, v = 0;
};
constexpr int32_t TunnelMapCells = 640 * 480;
extern TunnelCell TunnelMap[TunnelMapCells];
// The sizes the map was built for, used by DrawTunnel.
struct TunnelSizesRecord {
  int32_t texW = 0, texH = 0, gridW = 0, gridH = 0;
};
extern TunnelSizesRecord TunnelSizes;

namespace omDraw {
// cx, cy -1: the grid's middle; view: field of view π / view (-1: 8, below 2: 2).
void BuildTunnelMap(int32_t texW, int32_t texH, int32_t gridW, int32_t gridH, int32_t cx, int32_t cy, int32_t view,
                    int32_t motion, int32_t distKind, int32_t depthKind);
int32_t DrawTunnel(int32_t x, int32_t y, int32_t du, int32_t dv, int32_t object);
}  // namespace omDraw
