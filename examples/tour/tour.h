// The framework tour: one scene per family of drawing operations. Each family
// lives in a file of its own and defines one TourScene; scenes.cpp lists them.
#pragma once
#include <cstdint>
#include <string>

namespace tour {

// The pictures every scene may use (drawing object numbers, loaded at start).
struct Pictures {
  int32_t photo = 0;    // 640 x 480 landscape, the usual backdrop
  int32_t cover = 0;    // 640 x 480 transition cover card
  int32_t sprite = 0;   // 128 x 128 ball and ring on black
  int32_t texture = 0;  // 256 x 256 bricks
  int32_t heat = 0;     // 256 x 256 soft red displacement waves, repeating every 128 rows
  int32_t glow = 0;     // 256 x 96 small sparkles on black
  int32_t tiles = 0;    // 640 x 48 strip of ten transition tiles
  int32_t night = 0;    // 640 x 480 the landscape at night
  int32_t emblem = 0;   // 128 x 128 a detailed badge, opaque
  int32_t star = 0;     // 128 x 128 a hard-edged star on black
  int32_t water = 0;    // 320 x 160 a pond, opaque
  int32_t strip = 0;    // 128 x 128 sea and sky with a lighthouse, opaque
  int32_t reel = 0;     // 128 x 160 five slot-machine symbols
};
extern Pictures Pics;

// The effect area below the caption and above the key line.
constexpr int32_t AreaTop = 56, AreaBottom = 456;

// What a scene gets each frame and fills in for the caption and the log.
struct Frame {
  float t = 0.0f;      // animation seconds of this scene (stops while paused)
  int32_t adjust = 0;  // Up/Down steps of the main parameter, -8..8
  bool paused = false;  // operations that keep their own motion are given no speed
  std::string values;  // the parameter values, shown under the titles
  std::string log;     // "name=value ..." for the checks (exact values passed)
};

struct Scene {
  const char* id;        // short name in the log and on the command line
  const char* english;   // what the scene shows
  const char* japanese;  // the same in Japanese
  void (*draw)(Frame&);  // draws the whole back buffer below the caption
};

// Helpers shared by the scenes.
float Wave(float t, float period);              // 0..1..0 triangle over `period` seconds
int32_t Cycle(float t, float seconds, int32_t n);  // 0..n-1, one step every `seconds`
void Backdrop();                                // the photo over the whole screen
// Ten 128 x 128 panels, five to a row: panel i's top-left corner; its label
// goes in the 16 rows below it.
struct Point {
  int32_t x, y;
};
Point Panel(int32_t i);
void Labels(const char* const* names, int32_t count);  // one label under each of the first `count` panels
void Label(int32_t x, int32_t y, const char* text);
uint16_t Raw(uint32_t r, uint32_t g, uint32_t b);  // the back buffer's pixel value for an 8-bit colour
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tour
