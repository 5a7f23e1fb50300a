/*
 * Gives the benchmarks reproducible pictures, a fresh screen and a table of time ratios, and holds
 * the program's entry point. AddRatio and AddPeer are called while static objects are initialised:
 * they register benchmarks and append to one shared list. main then runs the benchmarks through
 * RatioReporter, which gathers seconds by run name in ReportRuns and divides the listed pairs in
 * Finalize. Names are the only link between the two stages, so a listed name has to equal the
 * registered one exactly. OpenScreen resets the framework's global state, so objects have to be
 * created after it.
 */
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "om/om.h"
#include "plat/display_test.h"
#include "plat/test.h"

namespace bench {

// The generator steps once per visible pixel and skips row padding, so the picture depends on seed
// and size, not on lPitch. Seed 7 at 30 % gives state 1025555898 and r = 4006077; 77 is not below
// 30, so the first pixel is 1 + 31297 = 31298. A failed lock leaves the surface untouched.
void PaintRandom(win::IDirectDrawSurface* s, uint32_t transparentPercent, uint32_t seed) {
  win::DDSURFACEDESC d;
  if (s->Lock(nullptr, &d, win::DDLOCK_WAIT, nullptr) != win::DD_OK) return;
  uint32_t state = seed;
  for (uint32_t y = 0; y < d.dwHeight; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d.lpSurface) + static_cast<std::ptrdiff_t>(y) * d.lPitch);
    for (uint32_t x = 0; x < d.dwWidth; ++x) {
      state = state * 1664525u + 1013904223u;
      const uint32_t r = state >> 8;
      // The 1 + keeps opaque pixels within 1 to 0xFFFE, so none of them turns into the key by
      // chance.
      row[x] = r % 100 < transparentPercent ? 0 : static_cast<uint16_t>(1 + (r >> 7) % 0xFFFE);
    }
  }
  s->Unlock(d.lpSurface);
}
namespace {

win::LRESULT PlainProc(win::HWND w, win::UINT m, win::WPARAM wp, win::LPARAM lp) {
  return win::DefWindowProcA(w, m, wp, lp);
}

struct Ratio {
  std::string label, benchmark, baseline;
  double scale = 1.0;
};
// A function-local static is built on first use, so static initialisers in other source files can
// append whatever order they run in.
std::vector<Ratio>& Ratios() {
  static std::vector<Ratio> ratios;
  return ratios;
}

// The console output as usual, plus each benchmark's median CPU time per
// iteration (in seconds; on a shared machine the time spent waiting for a core
// is not the workload's, and every benchmark here runs on the calling thread): the median aggregate when there were repetitions, else the one run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // With a path, the ratios also go there, one a line: label, ratio, benchmark,
  // baseline, their median seconds (tab-separated), for bench/report.py.
  explicit RatioReporter(std::string ratiosPath) : ratiosPath_(std::move(ratiosPath)) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const double seconds = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      // run_name carries no "_median" suffix, so both maps share the same keys.
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") median_[r.run_name.str()] = seconds;
      else if (r.run_type == Run::RT_Iteration && r.iterations > 0) single_.try_emplace(r.run_name.str(), seconds);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    bool header = false;
    std::FILE* out = ratiosPath_.empty() ? nullptr : std::fopen(ratiosPath_.c_str(), "w");
    if (!ratiosPath_.empty() && !out) std::fprintf(stderr, "cannot write %s\n", ratiosPath_.c_str());
    for (const Ratio& q : Ratios()) {
      const double b = Median(q.benchmark), base = Median(q.baseline);
      // Median gives 0 for a benchmark that was filtered out or failed; skipping the pair also
      // avoids dividing by zero.
      if (b <= 0 || base <= 0) continue;
      if (out)
        std::fprintf(out, "%s\t%.6g\t%s\t%s\t%.6g\t%.6g\n", q.label.c_str(), q.scale * b / base, q.benchmark.c_str(),
                     q.baseline.c_str(), b, base);
      if (!header) {
        std::printf("\n%-56s %10s  %s\n", "ratio (median of repetitions, same run)", "x", "baseline");
        header = true;
      }
      std::printf("%-56s %10.2f  %s\n", q.label.c_str(), q.scale * b / base, q.baseline.c_str());
    }
    if (out) std::fclose(out);
  }

 private:
  double Median(const std::string& name) const {
    if (const auto m = median_.find(name); m != median_.end()) return m->second;
    if (const auto s = single_.find(name); s != single_.end()) return s->second;
    return 0;
  }
  std::map<std::string, double> median_, single_;
  std::string ratiosPath_;
};

void MemcpyBytes(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0));
  // Both buffers are written here, so their memory is already touched before timing starts.
  std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

}  // namespace

// Each call starts from default state, so object numbers from an earlier benchmark no longer mean
// anything afterwards.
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

void AddRatio(const std::string& label, const std::string& benchmark, size_t bytesWritten) {
  static std::set<size_t> registered;
  const std::string baseline = "Memcpy/bytes:" + std::to_string(bytesWritten);
  // insert reports true only for a new size, so workloads writing the same 614400 bytes share one
  // baseline. Name, ArgName and Arg together have to spell the string in baseline.
  if (registered.insert(bytesWritten).second)
    benchmark::RegisterBenchmark("Memcpy", MemcpyBytes)->ArgName("bytes")->Arg(static_cast<int64_t>(bytesWritten));
  Ratios().push_back({label, benchmark, baseline, 1.0});
}

void AddRatio(const std::string& label, const std::string& benchmark, const std::string& baseline, double scale) {
  Ratios().push_back({label, benchmark, baseline, scale});
}

// A ratio above 1 means the library took longer than the framework. A workload key not in
// PeerWorkloads still runs but gets no ratio.
void AddPeer(const std::string& workload, const std::string& library, void (*run)(benchmark::State&)) {
  const std::string name = "Peer/" + workload + "/" + library;
  benchmark::RegisterBenchmark(name.c_str(), run);
  for (const PeerWorkload& w : PeerWorkloads)
    if (workload == w.key) AddRatio("peer " + workload + ": " + library + " / framework", name, w.framework);
}

// Uses the same generator as PaintRandom, so equal seed, percentage and pixel count give equal
// pixels in a surface and in a vector.
std::vector<uint16_t> RandomPixels(size_t count, uint32_t zeroPercent, uint32_t seed) {
  std::vector<uint16_t> out(count);
  uint32_t state = seed;
  for (uint16_t& p : out) {
    state = state * 1664525u + 1013904223u;
    const uint32_t r = state >> 8;
    p = r % 100 < zeroPercent ? 0 : static_cast<uint16_t>(1 + (r >> 7) % 0xFFFE);
  }
  return out;
}

std::vector<uint16_t> TunnelIndex() {
  // The framework's own map of the benchmark's tunnel, so that every library looks up the same cells.
  omDraw::BuildTunnelMap(256, 256, Width, Height, -1, -1, -1, 0, 0, 0);
  std::vector<uint16_t> index(static_cast<size_t>(Width) * Height);
  // Masking wraps both coordinates into the 256 x 256 texture: u = 5, v = 3 becomes 0x0305.
  for (size_t i = 0; i < index.size(); ++i)
    index[i] = static_cast<uint16_t>((TunnelMap[i].v & 0xFF) << 8 | (TunnelMap[i].u & 0xFF));
  return index;
}

}  // namespace bench

int main(int argc, char** argv) {
  // --ratios_out=PATH also writes the ratios to PATH (see RatioReporter).
  // Five repetitions, interleaved in random order (so a workload and its
  // baseline see the same drift of a noisy machine), and their aggregates by
  // default; the command line can say otherwise.
  std::vector<char*> args;
  std::string ratiosPath;
  const std::string ratiosFlag = "--ratios_out=";
  for (int i = 0; i < argc; ++i) {
    // The flag is taken out here because ReportUnrecognizedArguments would otherwise reject it.
    if (std::strncmp(argv[i], ratiosFlag.c_str(), ratiosFlag.size()) == 0) ratiosPath = argv[i] + ratiosFlag.size();
    else args.push_back(argv[i]);
  }
  static char repetitions[] = "--benchmark_repetitions=5";
  static char interleaved[] = "--benchmark_enable_random_interleaving=true";
  static char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";
  // The defaults go right after the program name: flags are read in order and the last one wins,
  // so the user's own come later and override them.
  args.insert(args.begin() + 1, {repetitions, interleaved, aggregatesOnly});
  args.push_back(nullptr);
  // The closing null is not counted: with no user arguments there are 5 entries and argc is 4.
  argc = static_cast<int>(args.size()) - 1;
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter(ratiosPath);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
