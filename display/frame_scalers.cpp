/*
 * Widens 16-bit frames by 5/4 and zooms them 1, 2 or 3 times, blending neighbouring pixels where a
 * target pixel falls between two. The plain row functions work in groups, 4 source pixels to 5, 2
 * to 5 on two rows, or 4 to 15 on three, and finish a row with partialGroup. The other row
 * functions and scaleFrame pass the work to the kernels bestScalerForm selects. For playback,
 * scaleFrame checks the cell against the screen, locks the draw surface, scales and unlocks.
 */
#include "display/frame_scalers.h"

#include "display/display_device.h"
#include "display/scaler_kernels.h"
#include "display/surface_lock.h"
#include "movie/movie_info.h"
#include "settings/player_settings.h"

namespace korvel {

namespace {

// Red and blue are blended together in one word, green in another; the rounding
// constants add half of the divisor at each channel's lowest bit.
struct Blend {
  // Blue's weighted sum reaches at most 4 * 31 + 2 = 126, seven bits, so it cannot run into red,
  // which starts at bit 10 or 11. Red's sum grows past bit 15, which is why the arithmetic needs
  // 32-bit words.
  uint32_t rb, g, rbQuarter, rbHalf;

  explicit Blend(int32_t rgb555)
      : rb(rgb555 ? 0x7C1Fu : 0xF81Fu),
        g(rgb555 ? 0x03E0u : 0x07E0u),
        rbQuarter(rgb555 ? 0x0802u : 0x1002u),
        rbHalf(rgb555 ? 0x0401u : 0x0801u) {}

  // (x + 3y) / 4
  uint16_t quarter(uint32_t x, uint32_t y) const {
    // The second argument carries the greater weight: blue 0 and 31 give (0 + 93 + 2) >> 2 = 23.
    // The final masks drop fraction bits that the shift moves below each channel.
    return static_cast<uint16_t>(((((x & rb) + 3 * (y & rb) + rbQuarter) >> 2) & rb) |
                                 ((((x & g) + 3 * (y & g) + 0x40) >> 2) & g));
  }
  // (x + y) / 2
  uint16_t half(uint32_t x, uint32_t y) const {
    // Ties round up: blue 0 and 31 give (31 + 1) >> 1 = 16.
    return static_cast<uint16_t>(((((x & rb) + (y & rb) + rbHalf) >> 1) & rb) | ((((x & g) + (y & g) + 0x20) >> 1) & g));
  }
};

// One group's pattern, from up to four source pixels.
inline void pattern1x(const Blend& b, const uint16_t* s, uint16_t* t) {
  // Blue values 0, 4, 8, 12 become 0, 3, 6, 9, 12. The swapped arguments at t[3] keep the pattern
  // symmetric, with the inner pixel weighing three quarters.
  t[0] = s[0];
  t[1] = b.quarter(s[0], s[1]);
  t[2] = b.half(s[1], s[2]);
  t[3] = b.quarter(s[3], s[2]);
  t[4] = s[3];
}

inline void pattern2x(const Blend& b, const uint16_t* s, uint16_t* t) {
  t[0] = s[0];
  t[1] = s[0];
  t[2] = b.half(s[0], s[1]);
  t[3] = s[1];
  t[4] = s[1];
}

// Each source pixel fills three places and one blend stands between neighbours: blue 0, 4, 8, 12
// give blends of 1, 6 and 9.
inline void pattern3x(const Blend& b, const uint16_t* s, uint16_t* t) {
  t[0] = t[1] = t[2] = s[0];
  t[3] = b.quarter(s[1], s[0]);
  t[4] = t[5] = t[6] = s[1];
  t[7] = b.half(s[1], s[2]);
  t[8] = t[9] = t[10] = s[2];
  t[11] = b.quarter(s[3], s[2]);
  t[12] = t[13] = t[14] = s[3];
}

// Source pixels that the first r target pixels of a group use.
constexpr int32_t kNeeded1x[5] = {0, 1, 2, 3, 4};
constexpr int32_t kNeeded2x[5] = {0, 1, 1, 2, 2};
// Indexed by the pixels left over. With 7 left, two source pixels do; with 8, t[7] also needs
// s[2], so three are read. A larger entry could read past the row's end, a smaller one would blend
// in a zero.
constexpr int32_t kNeeded3x[15] = {0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4};

// The last, partial group: the pattern over a copy of the source pixels it uses (the
// others 0, never written), then its first rest pixels on each of rows rows.
template <typename Pattern>
void partialGroup(const Blend& b, const uint16_t* source, int32_t needed, uint16_t* target, int32_t rest,
                  int32_t rows, int32_t pitch, Pattern pattern) {
  // The pattern reads a full group, so it gets this padded copy; results that depend on the
  // padding lie at or beyond rest and are not copied out.
  uint16_t s[4] = {0, 0, 0, 0};
  for (int32_t i = 0; i < needed; ++i) s[i] = source[i];
  uint16_t t[15];
  pattern(b, s, t);
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t i = 0; i < rest; ++i) target[r * pitch + i] = t[i];
}

}  // namespace

uint16_t blendQuarter(uint16_t x, uint16_t y, int32_t rgb555) { return Blend(rgb555).quarter(x, y); }
uint16_t blendHalf(uint16_t x, uint16_t y, int32_t rgb555) { return Blend(rgb555).half(x, y); }

// The count is in target pixels. A 322-pixel row widens to 402: 80 full groups use 320 source
// pixels, and the 2 left over use the last two.
void scaleRow1xPlain(const uint16_t* source, uint16_t* target, int32_t count, int32_t rgb555) {
  const Blend b(rgb555);
  for (; count >= 5; count -= 5, source += 4, target += 5) pattern1x(b, source, target);
  if (count > 0) partialGroup(b, source, kNeeded1x[count], target, count, 1, 0, pattern1x);
}

void scaleRow2xPlain(const uint16_t* source, uint16_t* target, int32_t count, int32_t pitch, int32_t rgb555) {
  const Blend b(rgb555);
  uint16_t* second = target + pitch;
  for (; count >= 5; count -= 5, source += 2, target += 5, second += 5) {
    const uint16_t s0 = source[0], s1 = source[1];
    const uint16_t mid = b.half(s0, s1);
    target[0] = target[1] = second[0] = second[1] = s0;
    target[2] = second[2] = mid;
    target[3] = target[4] = second[3] = second[4] = s1;
  }
  if (count > 0) partialGroup(b, source, kNeeded2x[count], target, count, 2, pitch, pattern2x);
}

// The blend is computed once per group and copied to three rows; pitch is in pixels, and all three
// rows must lie within the target.
void scaleRow3xPlain(const uint16_t* source, uint16_t* target, int32_t count, int32_t pitch, int32_t rgb555) {
  const Blend b(rgb555);
  for (; count >= 15; count -= 15, source += 4, target += 15) {
    uint16_t t[15];
    pattern3x(b, source, t);
    uint16_t* r1 = target + pitch;
    uint16_t* r2 = r1 + pitch;
    for (int32_t i = 0; i < 15; ++i) target[i] = r1[i] = r2[i] = t[i];
  }
  if (count > 0) partialGroup(b, source, kNeeded3x[count], target, count, 3, pitch, pattern3x);
}

// The kernel index is the zoom minus one. With a single source row there is no next row to step
// to, so the steps are 0.
void scaleRow1x(const uint16_t* source, uint16_t* target, int32_t count, int32_t rgb555) {
  bestScalerForm().zoom[0](source, 0, target, 0, count, 1, rgb555);
}
void scaleRow2x(const uint16_t* source, uint16_t* target, int32_t count, int32_t pitch, int32_t rgb555) {
  bestScalerForm().zoom[1](source, 0, target, pitch, count, 1, rgb555);
}
void scaleRow3x(const uint16_t* source, uint16_t* target, int32_t count, int32_t pitch, int32_t rgb555) {
  bestScalerForm().zoom[2](source, 0, target, pitch, count, 1, rgb555);
}

void scaleFrame(const uint16_t* source, uint32_t width, uint32_t height, uint16_t* pixels, int32_t pitch,
                const DisplayLayout& layout, int32_t scale, int32_t rgb555) {
  if (source == nullptr || pixels == nullptr || scale < 1 || scale > 3) return;
  // Draws nothing unless the cell has exactly the size the kernels produce: 320 x 240 at zoom 2
  // needs 800 x 480. A cell cut down to fit the screen fails here instead of being overrun.
  if (int64_t{layout.copyWidth} != (int64_t{scale} * width * 5) / 4 || int64_t{layout.copyHeight} != int64_t{scale} * height)
    return;
  // The row offset is widened before multiplying, so it does not overflow 32 bits where pointers
  // are 64-bit.
  uint16_t* target = pixels + static_cast<ptrdiff_t>(layout.originY) * pitch + layout.originX;
  bestScalerForm().zoom[scale - 1](source, static_cast<int32_t>(width), target, pitch, layout.copyWidth,
                                   static_cast<int32_t>(height), rgb555);
}

void scaleFrame(const uint16_t* currentFrame) {
  const DisplayLayout& layout = displayLayout;
  int32_t screenW = 0, screenH = 0;
  visiblePictureSize(&screenW, &screenH);
  // The cell lies inside the screen-sized draw surface whenever the layout allows the
  // row scalers; anything else would write outside it.
  if (layout.originX < 0 || layout.originY < 0 || int64_t{layout.originX} + layout.copyWidth > screenW ||
      int64_t{layout.originY} + layout.copyHeight > screenH)
    return;
  uint16_t* pixels = nullptr;
  int32_t pitch = 0;
  // Without a lock the frame is skipped. Once locked, the unlock below is reached even if the
  // inner scaleFrame declines to draw.
  if (!lockRetrying(drawSurfaceLocker(), &pixels, &pitch)) return;
  scaleFrame(currentFrame, theMovie.info.width, theMovie.info.height, pixels, pitch, layout,
             playerSettings.scale, displayDevice.rgb555);
  unlockDrawSurface();
}

}  // namespace korvel
