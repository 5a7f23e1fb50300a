// Shared set-up of the benchmarks: a 640 x 480 16-bit screen on the headless
// layer, and ratios between two benchmarks of the same run, printed at the end
// (the machine is noisy, so absolute times say less than ratios).
#pragma once
#include <cstdint>
#include <string>

namespace bench {

constexpr int32_t Width = 640, Height = 480;
constexpr size_t ScreenBytes = static_cast<size_t>(Width) * Height * 2;

// A fresh headless layer with a 5-6-5 desktop, a main window and omDraw::Screen(640, 480, 1).
// Returns false (and the benchmark should skip) when the set-up fails.
bool OpenScreen();

// After the run, "label: benchmark / baseline" is printed as a ratio of their
// fastest time per iteration, times `scale` (e.g. to compare per pixel when the
// two move different amounts).
void AddRatio(const std::string& label, const std::string& benchmark, const std::string& baseline,
              double scale = 1.0);

}  // namespace bench
