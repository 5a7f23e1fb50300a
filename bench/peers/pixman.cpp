// pixman on the peer workloads: the 50 % blend (OVER through a solid 50 %
// mask), rotation and zoom (a nearest-neighbour transform), the 3 x 3 box
// blur (a convolution filter), the 2 x present (r5g6b5 to x8r8g8b8 through a
// scale) and the fill. Pictures are 640 x 480 r5g6b5 unless said.
#include <pixman.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_support.h"

namespace {

using bench::Height;
using bench::Width;
constexpr size_t Pixels = static_cast<size_t>(Width) * Height;

// An image over 16-bit pixels (rows of 640 are whole 32-bit words); null when pixman refuses.
class Image {
 public:
  // The pixels are moved in first, so the pointer given to pixman is to storage this object owns.
  // The caller has to supply w * h pixels, and w has to be even because pixman wants a stride in
  // whole 32-bit words: 640 gives 1280 bytes.
  Image(std::vector<uint16_t> pixels, int32_t w, int32_t h) : pixels_(std::move(pixels)) {
    image_ = pixman_image_create_bits(PIXMAN_r5g6b5, w, h, reinterpret_cast<uint32_t*>(pixels_.data()), w * 2);
  }
  // The size is counted in 16-bit units: 1280 x 960 at 4 bytes needs 2457600 of them.
  Image(int32_t w, int32_t h, pixman_format_code_t format, int32_t bytesPerPixel)
      : pixels_(static_cast<size_t>(w) * h * bytesPerPixel / 2) {
    image_ = pixman_image_create_bits(format, w, h, reinterpret_cast<uint32_t*>(pixels_.data()), w * bytesPerPixel);
  }
  // A copy would release the same pixman image twice and share its pixel pointer.
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  // The image is released before pixels_ is destroyed, so pixman does not outlive the memory it
  // points to.
  ~Image() {
    if (image_) pixman_image_unref(image_);
  }
  pixman_image_t* get() const { return image_; }
  uint16_t* data() { return pixels_.data(); }

 private:
  std::vector<uint16_t> pixels_;
  pixman_image_t* image_ = nullptr;
};

void Blend(benchmark::State& state) {
  Image source(bench::RandomPixels(Pixels, 30, 7), Width, Height), dest(bench::RandomPixels(Pixels, 0, 11), Width, Height);
  // Only the alpha counts in this mask. The r5g6b5 source has no alpha of its own, so OVER gives
  // about half source plus half destination, and zero pixels are blended like the others.
  const pixman_color_t half{0, 0, 0, 0x8000};
  pixman_image_t* mask = pixman_image_create_solid_fill(&half);
  if (!source.get() || !dest.get() || !mask) return state.SkipWithError("pixman images could not be made");
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, source.get(), mask, dest.get(), 0, 0, 0, 0, 0, 0, Width, Height);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(mask);
}

void RotateZoom(benchmark::State& state) {
  Image sprite(bench::RandomPixels(256 * 256, 30, 4242), 256, 256), dest(bench::RandomPixels(Pixels, 0, 11), Width, Height);
  if (!sprite.get() || !dest.get()) return state.SkipWithError("pixman images could not be made");
  // Destination to source: the sprite's centre at the screen's, turned by 30 degrees, 1.5 times the size.
  const double a = 30.0 * 3.14159265358979323846 / 180.0, k = 1.0 / 1.5;
  // c is about 0.577 and s about 0.333. The offsets below send screen point (320, 240) to sprite
  // point (128, 128), while the corner (0, 0) lands near (-136.8, 96.1), outside the sprite.
  const double c = std::cos(a) * k, s = std::sin(a) * k;
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = pixman_double_to_fixed(c);
  t.matrix[0][1] = pixman_double_to_fixed(s);
  t.matrix[0][2] = pixman_double_to_fixed(128.0 - Width / 2.0 * c - Height / 2.0 * s);
  t.matrix[1][0] = pixman_double_to_fixed(-s);
  t.matrix[1][1] = pixman_double_to_fixed(c);
  t.matrix[1][2] = pixman_double_to_fixed(128.0 + Width / 2.0 * s - Height / 2.0 * c);
  pixman_image_set_transform(sprite.get(), &t);
  pixman_image_set_filter(sprite.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    // SRC replaces instead of blending, and points outside the sprite read as transparent black,
    // so the whole screen is written.
    pixman_image_composite32(PIXMAN_OP_SRC, sprite.get(), nullptr, dest.get(), 0, 0, 0, 0, 0, 0, Width, Height);
    benchmark::ClobberMemory();
  }
}

void BoxBlur(benchmark::State& state) {
  Image source(bench::RandomPixels(Pixels, 0, 7), Width, Height), dest(Width, Height, PIXMAN_r5g6b5, 2);
  if (!source.get() || !dest.get()) return state.SkipWithError("pixman images could not be made");
  // pixman expects the kernel's width and height ahead of its weights, hence 2 + 9 entries with
  // the first two overwritten below. Each weight is 7281 in 16.16 fixed point, so the nine sum to
  // 65529, just under 65536 for 1.0.
  std::vector<pixman_fixed_t> params(2 + 9, pixman_double_to_fixed(1.0 / 9.0));
  params[0] = pixman_int_to_fixed(3);
  params[1] = pixman_int_to_fixed(3);
  pixman_image_set_filter(source.get(), PIXMAN_FILTER_CONVOLUTION, params.data(), static_cast<int>(params.size()));
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, source.get(), nullptr, dest.get(), 0, 0, 0, 0, 0, 0, Width, Height);
    benchmark::ClobberMemory();
  }
}

void Present2x(benchmark::State& state) {
  Image source(bench::RandomPixels(Pixels, 0, 7), Width, Height), dest(2 * Width, 2 * Height, PIXMAN_x8r8g8b8, 4);
  if (!source.get() || !dest.get()) return state.SkipWithError("pixman images could not be made");
  pixman_transform_t t;
  // The transform maps destination to source, so doubling the size takes a factor of 0.5:
  // destination columns 100 and 101 both read source column 50.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(source.get(), &t);
  pixman_image_set_filter(source.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, source.get(), nullptr, dest.get(), 0, 0, 0, 0, 0, 0, 2 * Width, 2 * Height);
    benchmark::ClobberMemory();
  }
}

void Fill(benchmark::State& state) {
  std::vector<uint16_t> d(Pixels);
  for (auto _ : state) {
    // The stride is counted in 32-bit words, so a row of 640 16-bit pixels is 320.
    pixman_fill(reinterpret_cast<uint32_t*>(d.data()), Width / 2, 16, 0, 0, Width, Height, 0x1234);
    benchmark::DoNotOptimize(d.data());
    benchmark::ClobberMemory();
  }
}

// The keys have to match PeerWorkloads, or the benchmark runs without a ratio.
const bool Registered = [] {
  bench::AddPeer("blend", "pixman", Blend);
  bench::AddPeer("rotozoom", "pixman", RotateZoom);
  bench::AddPeer("boxblur", "pixman", BoxBlur);
  bench::AddPeer("present2x", "pixman", Present2x);
  bench::AddPeer("fill", "pixman", Fill);
  return true;
}();

}  // namespace
