#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "om/om.h"
#include "plat/display_test.h"
#include "plat/test.h"

namespace bench {
namespace {

win::LRESULT PlainProc(win::HWND w, win::UINT m, win::WPARAM wp, win::LPARAM lp) {
  return win::DefWindowProcA(w, m, wp, lp);
}

struct Ratio {
  std::string label, benchmark, baseline;
  double scale = 1.0;
};
std::vector<Ratio>& Ratios() {
  static std::vector<Ratio> ratios;
  return ratios;
}

// The console output as usual, plus the fastest time per iteration of every benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations == 0) continue;
      const double t = r.GetAdjustedRealTime();
      auto [it, fresh] = fastest_.try_emplace(r.run_name.str(), t);
      if (!fresh) it->second = std::min(it->second, t);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    bool header = false;
    for (const Ratio& q : Ratios()) {
      const auto b = fastest_.find(q.benchmark), base = fastest_.find(q.baseline);
      if (b == fastest_.end() || base == fastest_.end() || base->second <= 0) continue;
      if (!header) {
        std::printf("\n%-48s %10s\n", "ratio to memcpy of the same bytes (same run)", "x");
        header = true;
      }
      std::printf("%-48s %10.2f\n", q.label.c_str(), q.scale * b->second / base->second);
    }
  }

 private:
  std::map<std::string, double> fastest_;
};

}  // namespace

bool OpenScreen() {
  plat::test::Reset();
  plat::test::SetDesktopBitsForTest(16);
  ScreenState = ScreenStateRecord{};
  for (DrawObject& o : DrawObjectTable) o = DrawObject{};
  KeySetting = KeySettingRecord{};
  ClipRect = {};
  TransitionState = TransitionStateRecord{};
  OverlayState = OverlayStateRecord{};
  omSystem::InitState();
  ScreenState.Fullscreen = 0;
  win::WNDCLASSA wc;
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "DEFAULT";
  win::RegisterClassA(&wc);
  AppState.MainWindow = win::CreateWindowExA(0, "DEFAULT", "bench", win::WS_CAPTION | win::WS_SYSMENU, 100, 50, 646,
                                             505, nullptr, nullptr, nullptr, nullptr);
  return AppState.MainWindow && omDraw::Screen(Width, Height, 1) == 1;
}

void AddRatio(const std::string& label, const std::string& benchmark, const std::string& baseline, double scale) {
  Ratios().push_back({label, benchmark, baseline, scale});
}

}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
