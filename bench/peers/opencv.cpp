// OpenCV on the peer workloads. Where OpenCV has no 5-6-5 arithmetic (the
// blend, the blur) it works on 8-bit BGR, its own format for them; the
// rotation, the tunnel's remap, the keyed copy and the fill work on the 16-bit
// pixels as single-channel values (nearest neighbour, so the same pixels move).
#include <benchmark/benchmark.h>

#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench_support.h"

namespace {

using bench::Height;
using bench::Width;
constexpr size_t Pixels = static_cast<size_t>(Width) * Height;

cv::Mat Random16(int32_t w, int32_t h, uint32_t zeroPercent, uint32_t seed) {
  const std::vector<uint16_t> p = bench::RandomPixels(static_cast<size_t>(w) * h, zeroPercent, seed);
  return cv::Mat(h, w, CV_16UC1, const_cast<uint16_t*>(p.data())).clone();
}
cv::Mat RandomBgr(uint32_t seed) {
  cv::Mat m(Height, Width, CV_8UC3);
  cv::theRNG().state = seed;
  cv::randu(m, cv::Scalar::all(0), cv::Scalar::all(256));
  return m;
}

void Blend(benchmark::State& state) {
  const cv::Mat a = RandomBgr(7), b = RandomBgr(11);
  cv::Mat d;
  for (auto _ : state) {
    cv::addWeighted(a, 0.5, b, 0.5, 0.0, d);
    benchmark::ClobberMemory();
  }
}

void RotateZoom(benchmark::State& state) {
  const cv::Mat sprite = Random16(256, 256, 30, 4242);
  cv::Mat screen = Random16(Width, Height, 0, 11);
  const double a = 30.0 * 3.14159265358979323846 / 180.0, k = 1.0 / 1.5;
  const double c = std::cos(a) * k, s = std::sin(a) * k;
  // Destination to source, as the framework's walk.
  const cv::Mat m = (cv::Mat_<double>(2, 3) << c, s, 128.0 - Width / 2.0 * c - Height / 2.0 * s, -s, c,
                     128.0 + Width / 2.0 * s - Height / 2.0 * c);
  for (auto _ : state) {
    cv::warpAffine(sprite, screen, m, screen.size(), cv::INTER_NEAREST | cv::WARP_INVERSE_MAP, cv::BORDER_TRANSPARENT);
    benchmark::ClobberMemory();
  }
}

void BoxBlur(benchmark::State& state) {
  const cv::Mat a = RandomBgr(7);
  cv::Mat d;
  for (auto _ : state) {
    cv::blur(a, d, cv::Size(3, 3));
    benchmark::ClobberMemory();
  }
}

void Present2x(benchmark::State& state) {
  const std::vector<uint16_t> p = bench::RandomPixels(Pixels, 0, 7);
  const cv::Mat source(Height, Width, CV_8UC2, const_cast<uint16_t*>(p.data()));
  cv::Mat wide, big;
  for (auto _ : state) {
    cv::cvtColor(source, wide, cv::COLOR_BGR5652BGRA);
    cv::resize(wide, big, cv::Size(2 * Width, 2 * Height), 0, 0, cv::INTER_NEAREST);
    benchmark::ClobberMemory();
  }
}

// The tunnel's fixed map (the framework scrolls its offsets on top; remap's map is used as it is).
void Tunnel(benchmark::State& state) {
  const cv::Mat texture = Random16(256, 256, 0, 7);
  const std::vector<uint16_t> index = bench::TunnelIndex();
  cv::Mat mapX(Height, Width, CV_32FC1), mapY(Height, Width, CV_32FC1), d;
  for (size_t i = 0; i < Pixels; ++i) {
    mapX.at<float>(static_cast<int>(i)) = static_cast<float>(index[i] & 0xFF);
    mapY.at<float>(static_cast<int>(i)) = static_cast<float>(index[i] >> 8);
  }
  for (auto _ : state) {
    cv::remap(texture, d, mapX, mapY, cv::INTER_NEAREST, cv::BORDER_WRAP);
    benchmark::ClobberMemory();
  }
}

void Keyed(benchmark::State& state) {
  const cv::Mat source = Random16(Width, Height, 30, 7);
  cv::Mat dest = Random16(Width, Height, 0, 11), mask;
  for (auto _ : state) {
    cv::compare(source, 0, mask, cv::CMP_NE);
    source.copyTo(dest, mask);
    benchmark::ClobberMemory();
  }
}

void Fill(benchmark::State& state) {
  cv::Mat dest(Height, Width, CV_16UC1);
  for (auto _ : state) {
    dest.setTo(cv::Scalar(0x1234));
    benchmark::ClobberMemory();
  }
}

const bool Registered = [] {
  cv::setNumThreads(1);  // one core, as the framework
  bench::AddPeer("blend", "OpenCV", Blend);
  bench::AddPeer("rotozoom", "OpenCV", RotateZoom);
  bench::AddPeer("boxblur", "OpenCV", BoxBlur);
  bench::AddPeer("present2x", "OpenCV", Present2x);
  bench::AddPeer("tunnel", "OpenCV", Tunnel);
  bench::AddPeer("keyed", "OpenCV", Keyed);
  bench::AddPeer("fill", "OpenCV", Fill);
  return true;
}();

}  // namespace
