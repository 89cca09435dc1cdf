// Speed of the display path: the row scalers, a raw picture converted into a surface,
// the grid composition and one SDL flip,
// beside memcpy of the same bytes. The counter per_pixel is the time per target pixel.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_backend.h"
#include "platform/memory/memory_backend.h"
#include "codec/frame_codecs.h"
#include "codec/pixel_lut.h"
#include "display/compose.h"
#include "display/surface_lock.h"
#include "display/display_device.h"
#include "display/display_layout.h"
#include "display/frame_scalers.h"
#include "display/scaler_kernels.h"
#include "movie/movie_info.h"
#include "platform/display.h"
#include "platform/window.h"
#include "settings/player_settings.h"
#include "support/xvfb_session.h"
#include "editions/linux/linux_backends.h"

namespace korvel {
namespace {

std::vector<uint16_t> pattern(size_t n) {
  std::vector<uint16_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint16_t>(i * 0x9E37u);
  return v;
}

void perPixel(benchmark::State& state, int64_t pixels) {
  // Seconds per target pixel, printed with an SI prefix (n: nanoseconds).
  state.counters["per_pixel"] = benchmark::Counter(static_cast<double>(pixels) * state.iterations(),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A 128 × 120 wide-source frame zoomed 1 to 3 times into a 1280 × 1024 surface, the
// cell at column originX.
void scaleFrameAt(benchmark::State& state, int32_t originX) {
  const int32_t zoom = static_cast<int32_t>(state.range(0));
  const std::vector<uint16_t> frame = pattern(128 * 120);
  const int32_t pitch = 1280 + 32;
  std::vector<uint16_t> surface(static_cast<size_t>(pitch) * 1024);
  const DisplayLayout layout{zoom * 160, zoom * 120, originX, 0, 1};
  for (auto _ : state) {
    scaleFrame(frame.data(), 128, 120, surface.data(), pitch, layout, zoom, 0);
    benchmark::ClobberMemory();
  }
  perPixel(state, int64_t{layout.copyWidth} * layout.copyHeight);
}

void BM_ScaleFrame(benchmark::State& state) { scaleFrameAt(state, 0); }
BENCHMARK(BM_ScaleFrame)->Arg(1)->Arg(2)->Arg(3);

// The same on an odd column, as a centred cell can be: no row starts on a 16-byte boundary.
void BM_ScaleFrameOddColumn(benchmark::State& state) { scaleFrameAt(state, 1); }
BENCHMARK(BM_ScaleFrameOddColumn)->Arg(1)->Arg(2)->Arg(3);

// The same picture through each form of the row scalers (0: plain, then the wider ones
// this processor runs), the whole picture in one call as scaleFrame draws it.
void BM_ScaleRows(benchmark::State& state) {
  const auto forms = scalerForms();
  const std::size_t which = static_cast<std::size_t>(state.range(0));
  const int32_t zoom = static_cast<int32_t>(state.range(1));
  if (which >= forms.size()) {
    state.SkipWithError("form not available here");
    return;
  }
  const ScalerForm& form = forms[which];
  state.SetLabel(form.name);
  const std::vector<uint16_t> frame = pattern(128 * 120);
  const int32_t pitch = 1280 + 32;
  std::vector<uint16_t> surface(static_cast<size_t>(pitch) * 1024);
  const int32_t count = zoom * 160;
  for (auto _ : state) {
    form.zoom[zoom - 1](frame.data(), 128, surface.data(), pitch, count, 120, 0);
    benchmark::ClobberMemory();
  }
  perPixel(state, int64_t{count} * 120 * zoom);
}
BENCHMARK(BM_ScaleRows)->ArgsProduct({{0, 1, 2}, {1, 2, 3}});

// memcpy of as many bytes as a benchmark above writes.
void BM_Memcpy(benchmark::State& state) {
  const size_t pixels = static_cast<size_t>(state.range(0));
  const std::vector<uint16_t> from = pattern(pixels);
  std::vector<uint16_t> to(pixels);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), pixels * 2);
    benchmark::ClobberMemory();
  }
  perPixel(state, static_cast<int64_t>(pixels));
}
BENCHMARK(BM_Memcpy)->Arg(128 * 120)->Arg(160 * 120)->Arg(320 * 240)->Arg(480 * 360)->Arg(1280 * 1024);

// A 128 × 120 movie on the memory backend with playerSettings as the caller set them:
// display opened, surfaces made, cleared and given their roles.
bool openMemoryDisplay(benchmark::State& state) {
  theMovie.info.width = 128;
  theMovie.info.height = 120;
  theMovie.info.wideSource = 0;
  computeLayout();
  if (!openDisplay(nullptr) || !createSurfaces(128, 120) || !detectPixelFormat() || !prepareSurfaces()) {
    state.SkipWithError("display setup failed");
    return false;
  }
  assignSurfaceRoles();
  return true;
}

// The grid of 6 × 6 with the cascade over a 1280 × 1024 screen (memory backend),
// composed and flipped once per iteration.
void BM_ComposeCascade(benchmark::State& state) {
  useDisplayOps(memoryDisplayOps());
  resetSettings(playerSettings);
  playerSettings.screenWidth = 1280;
  playerSettings.screenHeight = 1024;
  playerSettings.gridSide = 6;
  playerSettings.cascade = 1;
  playerSettings.wide = 1;
  if (!openMemoryDisplay(state)) return;
  for (auto _ : state) {
    composeScreen(0, 1);
    presentScreen();
  }
  perPixel(state, int64_t{36} * displayLayout.copyWidth * displayLayout.copyHeight);
  closeDisplay();
}
BENCHMARK(BM_ComposeCascade);

// A raw 128 × 120 picture converted through the pixel table straight into the locked
// frame surface (memory backend, flip mode), lock and unlock included.
void BM_ConvertRawIntoSurface(benchmark::State& state) {
  useDisplayOps(memoryDisplayOps());
  resetSettings(playerSettings);
  if (!openMemoryDisplay(state)) return;
  PixelLut lut;
  buildPixelLut(lut, displayDevice.rgb555);
  std::vector<uint8_t> chunk(128 * 120 * 2);
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 37 + (i >> 8));
  for (auto _ : state) {
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;
    if (!lockFrameSurface(&pixels, &pitch)) {
      state.SkipWithError("lock failed");
      break;
    }
    convertRawFrame(chunk.data(), chunk.size(), pixels, 128, 120, pitch, lut);
    unlockFrameSurface();
    benchmark::ClobberMemory();
  }
  perPixel(state, 128 * 120);
  closeDisplay();
}
BENCHMARK(BM_ConvertRawIntoSurface);

// One window for the flips of one driver: SDL 2.26 cannot bring its X11 driver up a
// third time in one process, so the window is made once per driver, as the player does.
Window* benchWindow(const char* driver, const char* display) {
  static Window* window = nullptr;
  static std::string current;
  if (window != nullptr && current == driver) return window;
  windowDestroy(window);
  setenv("SDL_VIDEODRIVER", driver, 1);
  if (display != nullptr) setenv("DISPLAY", display, 1);
  useWindowOps(sdlWindowOps());
  window = windowCreate();
  current = driver;
  if (window != nullptr) windowShowFullScreen(window);
  return window;
}

// One flip through the SDL backend: upload of the visible picture and present.
void sdlFlip(benchmark::State& state, const char* driver, const char* display) {
  Window* window = benchWindow(driver, display);
  if (window == nullptr || !windowHasDisplay(window)) {
    state.SkipWithError("no SDL window");
    return;
  }
  useDisplayOps(sdlDisplayOps());
  resetSettings(playerSettings);
  playerSettings.screenWidth = static_cast<int32_t>(state.range(0));
  playerSettings.screenHeight = static_cast<int32_t>(state.range(1));
  theMovie.info.width = 128;
  theMovie.info.height = 120;
  computeLayout();
  if (!openDisplay(window) || !createSurfaces(128, 120) || !detectPixelFormat() || !prepareSurfaces()) {
    state.SkipWithError("display setup failed");
  } else {
    assignSurfaceRoles();
    for (auto _ : state) presentScreen();
    perPixel(state, state.range(0) * state.range(1));
  }
  closeDisplay();
  useDisplayOps(nullptr);
}

void BM_SdlFlipDummy(benchmark::State& state) { sdlFlip(state, "dummy", nullptr); }
BENCHMARK(BM_SdlFlipDummy)->Args({320, 240})->Args({1280, 1024})->Unit(benchmark::kMicrosecond);

void BM_SdlFlipXvfb(benchmark::State& state) {
  static std::unique_ptr<XvfbSession> x = std::make_unique<XvfbSession>("1280x1024x24", false);
  if (!x->started()) {
    state.SkipWithError("no Xvfb");
    return;
  }
  sdlFlip(state, "x11", x->display().c_str());
}
BENCHMARK(BM_SdlFlipXvfb)->Args({320, 240})->Args({1280, 1024})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvel

BENCHMARK_MAIN();
