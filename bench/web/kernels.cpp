// The pixel kernels as the browser edition builds them (the portable forms, widened by
// the compiler), timed without the benchmark library, which has no WebAssembly build:
// scripts/bench-web-kernels.sh compiles this with and without WebAssembly SIMD and runs
// it under node. Prints each kernel's ns per pixel beside memcpy of the same bytes, the
// median of 31 samples of 200 calls each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "codec/raw_kernels.h"
#include "display/scaler_kernels.h"

namespace {

template <class F>
double nsPerPixel(F&& run, double pixels) {
  std::vector<double> samples;
  for (int s = 0; s < 31; ++s) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < 200; ++k) run();
    samples.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                      200 / pixels);
  }
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// Keeps the compiler from dropping stores nothing reads.
void keep(const void* p) { asm volatile("" : : "r"(p) : "memory"); }

}  // namespace

int main() {
  using namespace korvel;
  constexpr int kWidth = 128, kHeight = 120, kPixels = kWidth * kHeight;
  std::mt19937 random(1);
  std::vector<uint8_t> stored(2 * kPixels);
  for (uint8_t& b : stored) b = static_cast<uint8_t>(random());
  std::vector<uint16_t> picture(kPixels), copy(kPixels);
  std::memcpy(picture.data(), stored.data(), stored.size());

  const double memcpyNs = nsPerPixel([&] { std::memcpy(copy.data(), stored.data(), stored.size()), keep(copy.data()); },
                                     kPixels);
  std::printf("%-22s %7.3f ns/pixel\n", "memcpy", memcpyNs);
  for (const RawRowForm& form : rawRowForms()) {
    const double ns = nsPerPixel([&] { form.convert(stored.data(), copy.data(), kPixels, 0), keep(copy.data()); },
                                 kPixels);
    std::printf("raw %-18s %7.3f ns/pixel  %5.1f x memcpy\n", form.name, ns, ns / memcpyNs);
  }
  for (int zoom = 1; zoom <= 3; ++zoom) {
    const int pitch = kWidth * 5 / 4 * zoom, rows = kHeight * zoom;
    const double targetPixels = double(pitch) * rows;
    std::vector<uint16_t> target(2 * std::size_t(pitch) * rows);
    const double copyNs = nsPerPixel(
        [&] { std::memcpy(target.data(), target.data() + pitch * rows, 2 * std::size_t(pitch) * rows), keep(target.data()); },
        targetPixels);
    for (const ScalerForm& form : scalerForms()) {
      const double ns = nsPerPixel(
          [&] { form.zoom[zoom - 1](picture.data(), kWidth, target.data(), pitch, pitch, kHeight, 0), keep(target.data()); },
          targetPixels);
      std::printf("zoom %d %-15s %7.3f ns/target pixel  %5.1f x memcpy (%.3f)\n", zoom, form.name, ns, ns / copyNs,
                  copyNs);
    }
  }
}
