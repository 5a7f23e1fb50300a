// Shared set-up of the benchmarks: a 640 x 480 16-bit screen on the headless
// layer, and ratios printed at the end (the machine is noisy, so absolute times
// say less than ratios). Every ratio's baseline is memcpy of the bytes the
// workload writes, measured in the same process; both sides are the median CPU time of
// the repetitions (5 unless --benchmark_repetitions says otherwise).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "win/ddraw.h"

namespace bench {

constexpr int32_t Width = 640, Height = 480;

// Fills a surface with random 16-bit pixels, `transparentPercent` of them 0
// (black, the key), the same for the same seed on every run.
void PaintRandom(win::IDirectDrawSurface* surface, uint32_t transparentPercent, uint32_t seed);
constexpr size_t ScreenBytes = static_cast<size_t>(Width) * Height * 2;
// What one practice-game frame writes: the clear, the full-screen background and
// 106 areas of 30 x 30 pixels (96 board cells, the piece's 3 x 3, the mouse box).
constexpr size_t TileBytes = 30 * 30 * 2;
constexpr size_t PracticeFrameBytes = 2 * ScreenBytes + 106 * TileBytes;
// What the present writes on the headless layer: the back buffer into the
// primary surface, then the kept copy of the frame in 32-bit pixels.
constexpr size_t HeadlessPresentBytes = ScreenBytes + ScreenBytes * 2;

// A fresh headless layer with a 5-6-5 desktop, a main window and omDraw::Screen(640, 480, 1).
// Returns false (and the benchmark should skip) when the set-up fails.
bool OpenScreen();

// After the run, "label: benchmark / memcpy of bytesWritten bytes" is printed;
// the memcpy benchmark of that size ("Memcpy/bytes:N") is registered here.
void AddRatio(const std::string& label, const std::string& benchmark, size_t bytesWritten);

// After the run, "label: benchmark / baseline" (two benchmarks by name), times
// `scale`; prefer the form above, whose baseline is always the same kind.
void AddRatio(const std::string& label, const std::string& benchmark, const std::string& baseline,
              double scale = 1.0);

// The workloads run on the peer libraries too (bench/peers/): each peer's
// benchmark is "Peer/<key>/<library>", compared with the framework's own
// benchmark named here and with a plain scalar loop, "Peer/<key>/scalar".
struct PeerWorkload {
  const char* key;
  const char* label;
  const char* framework;
};
inline constexpr PeerWorkload PeerWorkloads[] = {
    {"blend", "50 % blend, 640 x 480", "Effect/HalfBlend"},
    {"rotozoom", "rotation and zoom: 256 x 256 sprite, 30 degrees, x 1.5", "RotateZoomSprite"},
    {"boxblur", "3 x 3 box blur, 640 x 480", "Effect/BoxBlur/3"},
    {"present2x", "5-6-5 to XRGB8888 at 2 x", "PresentConvert/scale:2"},
    {"tunnel", "tunnel lookup, 640 x 480 from 256 x 256", "DrawTunnel"},
    {"keyed", "keyed copy, 640 x 480", "DrawKeyed"},
    {"fill", "fill with a colour, 640 x 480", "FillColour"},
};

// Registers `run` as "Peer/<workload>/<library>" and its ratio to the
// framework's benchmark of that workload (the framework's lead).
void AddPeer(const std::string& workload, const std::string& library, void (*run)(benchmark::State&));

// Random 5-6-5 pixels, `zeroPercent` of them 0, the same for the same seed.
std::vector<uint16_t> RandomPixels(size_t count, uint32_t zeroPercent, uint32_t seed);

// A 256 x 256 texture's index for each pixel of the 640 x 480 tunnel (u in
// the low byte, v in the high byte): the cells of the framework's own map for
// DrawTunnel's benchmark (BuildTunnelMap(256, 256, 640, 480, -1, -1, -1, 0, 0, 0)).
std::vector<uint16_t> TunnelIndex();

}  // namespace bench
