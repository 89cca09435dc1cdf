// The wide form of the row scalers (AVX2, x86 builds only, chosen at run time).
//
// Every target pixel is w/4 of one source pixel a plus (4 - w)/4 of another, b, per
// channel and rounded half up, or a plain copy of a: (x + 3y) / 4 is a = x, w = 1, b = y;
// (x + y) / 2 is w = 2. The row pattern repeats after a period of 16-pixel vectors (80
// target pixels at zoom 1 and 2, 240 at zoom 3); for each vector of the period a plan
// holds where its two 8-pixel halves load their source pixels and the byte shuffles
// that pick a and b for every target pixel. Red and blue are spread over one 16-bit word
// (blue in bits 0-6, red in 8-14) and green keeps its place in another, so four times a
// channel never reaches its neighbour. Copies take a itself, which keeps bit 15 of a
// 5-5-5 pixel as the plain form does. The part of a row that no whole vector covers is
// left to the plain form, from the last whole group on.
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
  uint8_t pickA[32], pickB[32];  // byte shuffles within each 8-pixel half
  int16_t weightA[16], weightB[16];
  int16_t copy[16];    // all ones where the target pixel is a copy of a
  int32_t load[2];     // first source pixel of each half's 8-pixel load, from the period's start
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
        const int32_t a = group + tap.a - load, b = group + tap.b - load;
        const int32_t lane = 8 * half + i;
        out.pickA[2 * lane] = static_cast<uint8_t>(2 * a);
        out.pickA[2 * lane + 1] = static_cast<uint8_t>(2 * a + 1);
        out.pickB[2 * lane] = static_cast<uint8_t>(2 * b);
        out.pickB[2 * lane + 1] = static_cast<uint8_t>(2 * b + 1);
        out.weightA[lane] = tap.w;
        out.weightB[lane] = static_cast<int16_t>(4 - tap.w);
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

struct Avx2Constants {
  __m256i rbLow, rbHigh, green, rbRound, greenRound;
  __m128i redShift;
};

template <int Rows>
__attribute__((target("avx2"))) void scaleRowAvx2(const Plan& plan, const uint16_t* source, uint16_t* target,
                                                  int32_t count, int32_t pitch, int32_t rgb555, PlainRow plain) {
  const Pattern& p = *plan.pattern;
  const int32_t needed = neededForRow(p, count);
  Avx2Constants c;
  c.rbLow = _mm256_set1_epi16(0x001F);
  c.rbHigh = _mm256_set1_epi16(0x1F00);
  c.green = _mm256_set1_epi16(static_cast<short>(rgb555 ? 0x03E0 : 0x07E0));
  c.rbRound = _mm256_set1_epi16(0x0202);
  c.greenRound = _mm256_set1_epi16(0x0040);
  c.redShift = _mm_cvtsi32_si128(rgb555 ? 2 : 3);
  const __m256i rbMask = _mm256_set1_epi16(0x1F1F);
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
      const __m256i x = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
      const __m256i rb = _mm256_or_si256(_mm256_and_si256(_mm256_srl_epi16(x, c.redShift), c.rbHigh),
                                         _mm256_and_si256(x, c.rbLow));
      const __m256i g = _mm256_and_si256(x, c.green);
      const __m256i pickA = _mm256_load_si256(reinterpret_cast<const __m256i*>(pv.pickA));
      const __m256i pickB = _mm256_load_si256(reinterpret_cast<const __m256i*>(pv.pickB));
      const __m256i wA = _mm256_load_si256(reinterpret_cast<const __m256i*>(pv.weightA));
      const __m256i wB = _mm256_load_si256(reinterpret_cast<const __m256i*>(pv.weightB));
      __m256i rbSum = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_shuffle_epi8(rb, pickA), wA),
                                       _mm256_mullo_epi16(_mm256_shuffle_epi8(rb, pickB), wB));
      __m256i gSum = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_shuffle_epi8(g, pickA), wA),
                                      _mm256_mullo_epi16(_mm256_shuffle_epi8(g, pickB), wB));
      rbSum = _mm256_and_si256(_mm256_srli_epi16(_mm256_add_epi16(rbSum, c.rbRound), 2), rbMask);
      gSum = _mm256_and_si256(_mm256_srli_epi16(_mm256_add_epi16(gSum, c.greenRound), 2), c.green);
      const __m256i blended = _mm256_or_si256(
          _mm256_or_si256(_mm256_sll_epi16(_mm256_and_si256(rbSum, c.rbHigh), c.redShift),
                          _mm256_and_si256(rbSum, c.rbLow)),
          gSum);
      const __m256i copy = _mm256_load_si256(reinterpret_cast<const __m256i*>(pv.copy));
      const __m256i out = _mm256_blendv_epi8(blended, _mm256_shuffle_epi8(x, pickA), copy);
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
