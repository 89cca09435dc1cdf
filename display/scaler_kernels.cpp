// The wide form of the row scalers (AVX2, x86 builds only, chosen at run time).
//
// Every target pixel is a blend of two source pixels x and y, worked on whole pixels with
// each channel kept apart by masks: (x + y) / 2 rounded up is (x | y) - (((x ^ y) & M) >> 1)
// with M clearing each channel's lowest bit, and (x + 3y) / 4 rounded half up is the
// rounded-up average of the rounded-down average (x & y) + (((x ^ y) & M) >> 1) and y. A
// copy is either blend of a pixel with itself, which gives the pixel back whole. The row
// pattern repeats after a period of 16-pixel vectors (80 target pixels at zoom 1 and 2,
// 240 at zoom 3); for each vector of the period a plan holds where its two 8-pixel
// halves load their source pixels, the byte shuffles that pick x and y for every target
// pixel and which pixels take the quarter blend. In 5-5-5 a blended pixel has bit 15
// clear, a copied one keeps it, as in the plain form. The part of a row that no whole
// vector covers is left to the plain form, from the last whole group on.
#include "display/scaler_kernels.h"

#include <algorithm>
#include <vector>

#include "base/cpu_features.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__) && defined(__GNUC__)
#define KORVEL_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace korvel {

namespace {

#ifdef KORVEL_X86_KERNELS

// One target pixel of a group: source pixels a and b of the group, weight of a (4: a copy).
struct Tap {
  int8_t a, b, w;
};

struct Pattern {
  int32_t zoom, groupSource, groupTarget;
  Tap taps[15];
};

const Pattern kPatterns[3] = {
    {1, 4, 5, {{0, 0, 4}, {0, 1, 1}, {1, 2, 2}, {3, 2, 1}, {3, 3, 4}}},
    {2, 2, 5, {{0, 0, 4}, {0, 0, 4}, {0, 1, 2}, {1, 1, 4}, {1, 1, 4}}},
    {3,
     4,
     15,
     {{0, 0, 4}, {0, 0, 4}, {0, 0, 4}, {1, 0, 1}, {1, 1, 4}, {1, 1, 4}, {1, 1, 4}, {1, 2, 2}, {2, 2, 4}, {2, 2, 4},
      {2, 2, 4}, {3, 2, 1}, {3, 3, 4}, {3, 3, 4}, {3, 3, 4}}},
};

// Source pixels that the first r target pixels of a group use.
int32_t neededInGroup(const Pattern& p, int32_t r) {
  int32_t needed = 0;
  for (int32_t i = 0; i < r; ++i) needed = std::max<int32_t>(needed, std::max(p.taps[i].a, p.taps[i].b) + 1);
  return needed;
}

// Source pixels that a row of count target pixels reads.
int32_t neededForRow(const Pattern& p, int32_t count) {
  return count / p.groupTarget * p.groupSource + neededInGroup(p, count % p.groupTarget);
}

struct alignas(32) PlanVector {
  uint8_t pickX[32], pickY[32];  // byte shuffles within each 8-pixel half
  int16_t quarter[16];  // all ones where the target pixel is (x + 3y) / 4
  int16_t copy[16];     // all ones where it is a copy (x = y)
  int32_t load[2];      // first source pixel of each half's 8-pixel load, from the period's start
};

struct Plan {
  const Pattern* pattern;
  int32_t periodSource;
  std::vector<PlanVector> vectors;
};

Plan makePlan(const Pattern& p) {
  Plan plan;
  plan.pattern = &p;
  int32_t periodTarget = p.groupTarget;
  while (periodTarget % 16 != 0) periodTarget += p.groupTarget;
  plan.periodSource = periodTarget / p.groupTarget * p.groupSource;
  for (int32_t v = 0; v < periodTarget / 16; ++v) {
    PlanVector out{};
    for (int32_t half = 0; half < 2; ++half) {
      int32_t first = plan.periodSource;
      for (int32_t i = 0; i < 8; ++i) {
        const int32_t t = 16 * v + 8 * half + i;
        const Tap& tap = p.taps[t % p.groupTarget];
        const int32_t group = t / p.groupTarget * p.groupSource;
        first = std::min(first, group + std::min(tap.a, tap.b));
      }
      // Eight pixels from the first one used, kept inside the period.
      const int32_t load = std::min(first, plan.periodSource - 8);
      out.load[half] = load;
      for (int32_t i = 0; i < 8; ++i) {
        const int32_t t = 16 * v + 8 * half + i;
        const Tap& tap = p.taps[t % p.groupTarget];
        const int32_t group = t / p.groupTarget * p.groupSource;
        // w/4 of a: (a + 3b) / 4 is x = a, y = b; (3a + b) / 4 is x = b, y = a.
        const int32_t a = group + tap.a - load, b = group + tap.b - load;
        const int32_t x = tap.w == 3 ? b : a, y = tap.w == 3 ? a : tap.w == 4 ? a : b;
        const int32_t lane = 8 * half + i;
        out.pickX[2 * lane] = static_cast<uint8_t>(2 * x);
        out.pickX[2 * lane + 1] = static_cast<uint8_t>(2 * x + 1);
        out.pickY[2 * lane] = static_cast<uint8_t>(2 * y);
        out.pickY[2 * lane + 1] = static_cast<uint8_t>(2 * y + 1);
        out.quarter[lane] = tap.w == 1 || tap.w == 3 ? -1 : 0;
        out.copy[lane] = tap.w == 4 ? -1 : 0;
      }
    }
    plan.vectors.push_back(out);
  }
  return plan;
}

using PlainRow = void (*)(const uint16_t*, uint16_t*, int32_t, int32_t, int32_t);

void plain1x(const uint16_t* s, uint16_t* t, int32_t count, int32_t, int32_t rgb555) {
  scaleRow1xPlain(s, t, count, rgb555);
}

template <int Rows>
__attribute__((target("avx2"))) void scaleRowAvx2(const Plan& plan, const uint16_t* source, uint16_t* target,
                                                  int32_t count, int32_t pitch, int32_t rgb555, PlainRow plain) {
  const Pattern& p = *plan.pattern;
  const int32_t needed = neededForRow(p, count);
  // Every bit but each channel's lowest; 5-5-5 blends also clear bit 15.
  const __m256i lowless = _mm256_set1_epi16(static_cast<short>(rgb555 ? 0x7BDE : 0xF7DE));
  const __m256i blendKeep = _mm256_set1_epi16(static_cast<short>(rgb555 ? 0x7FFF : 0xFFFF));
  int32_t done = 0;      // target pixels written
  int32_t periodAt = 0;  // the period's first source pixel
  const PlanVector* vectors = plan.vectors.data();
  const std::size_t vectorCount = plan.vectors.size();
  for (;;) {
    std::size_t v = 0;
    for (; v < vectorCount; ++v) {
      const PlanVector& pv = vectors[v];
      if (done + 16 > count || periodAt + pv.load[1] + 8 > needed || periodAt + pv.load[0] + 8 > needed) break;
      const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + periodAt + pv.load[0]));
      const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + periodAt + pv.load[1]));
      const __m256i pixels = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
      const __m256i x = _mm256_shuffle_epi8(pixels, _mm256_load_si256(reinterpret_cast<const __m256i*>(pv.pickX)));
      const __m256i y = _mm256_shuffle_epi8(pixels, _mm256_load_si256(reinterpret_cast<const __m256i*>(pv.pickY)));
      const __m256i quarter = _mm256_load_si256(reinterpret_cast<const __m256i*>(pv.quarter));
      const __m256i copy = _mm256_load_si256(reinterpret_cast<const __m256i*>(pv.copy));
      // Quarter blends start from the rounded-down average of x and y, halves from x.
      const __m256i down = _mm256_add_epi16(_mm256_and_si256(x, y),
                                            _mm256_srli_epi16(_mm256_and_si256(_mm256_xor_si256(x, y), lowless), 1));
      const __m256i inner = _mm256_xor_si256(x, _mm256_and_si256(_mm256_xor_si256(x, down), quarter));
      // Then the rounded-up average with y.
      const __m256i up = _mm256_sub_epi16(_mm256_or_si256(inner, y),
                                          _mm256_srli_epi16(_mm256_and_si256(_mm256_xor_si256(inner, y), lowless), 1));
      const __m256i out = _mm256_and_si256(up, _mm256_or_si256(blendKeep, copy));
      for (int r = 0; r < Rows; ++r)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + static_cast<std::ptrdiff_t>(r) * pitch + done), out);
      done += 16;
    }
    if (v < vectorCount) break;
    periodAt += plan.periodSource;
  }
  // The rest of the row from the last whole group on (its first pixels again, the same).
  const int32_t groups = done / p.groupTarget;
  if (done < count) plain(source + groups * p.groupSource, target + groups * p.groupTarget,
                          count - groups * p.groupTarget, pitch, rgb555);
}

const Plan& plan(int zoom) {
  static const Plan plans[3] = {makePlan(kPatterns[0]), makePlan(kPatterns[1]), makePlan(kPatterns[2])};
  return plans[zoom - 1];
}

void row1xAvx2(const uint16_t* source, uint16_t* target, int32_t count, int32_t rgb555) {
  scaleRowAvx2<1>(plan(1), source, target, count, 0, rgb555, plain1x);
}
void row2xAvx2(const uint16_t* source, uint16_t* target, int32_t count, int32_t pitch, int32_t rgb555) {
  scaleRowAvx2<2>(plan(2), source, target, count, pitch, rgb555, scaleRow2xPlain);
}
void row3xAvx2(const uint16_t* source, uint16_t* target, int32_t count, int32_t pitch, int32_t rgb555) {
  scaleRowAvx2<3>(plan(3), source, target, count, pitch, rgb555, scaleRow3xPlain);
}

#endif

std::vector<ScalerForm> availableForms() {
  std::vector<ScalerForm> forms{{"plain", scaleRow1xPlain, scaleRow2xPlain, scaleRow3xPlain}};
#ifdef KORVEL_X86_KERNELS
  if (cpuHasAvx2()) forms.push_back({"avx2", row1xAvx2, row2xAvx2, row3xAvx2});
#endif
  return forms;
}

}  // namespace

std::span<const ScalerForm> scalerForms() {
  static const std::vector<ScalerForm> forms = availableForms();
  return forms;
}

const ScalerForm& bestScalerForm() {
  static const ScalerForm& best = scalerForms().back();
  return best;
}

}  // namespace korvel
