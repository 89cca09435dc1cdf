// The wide forms of the row scalers (AVX2, x86 builds only, chosen at run time).
//
// Every target pixel is t ⊔ c with t = a ⊓ b, for three source pixels a, b and c picked
// per target pixel, where ⊓ and ⊔ are the rounded-down and rounded-up averages of each
// channel, worked on whole pixels with the channels kept apart by a mask M that clears
// each channel's lowest bit:
//   a ⊓ b = (a & b) + (((a ^ b) & M) >> 1),   t ⊔ c = (t | c) - (((t ^ c) & M) >> 1).
// (x + 3y) / 4 rounded half up is (x ⊓ y) ⊔ y; (x + y) / 2 rounded up is (x ⊓ x) ⊔ y; a
// copy of x is (x ⊓ x) ⊔ x. Halving a value whose bit 0 is clear is done as an average
// with 0, which some processors run at twice the rate of a shift. In 5-5-5 a blended
// pixel has bit 15 clear, a copied one keeps it, as in the plain form.
//
// The row pattern repeats after a period of 16-pixel vectors (80 target pixels at zoom 1
// and 2, 240 at zoom 3). For every first target pixel of the period a plan vector holds
// where its two 8-pixel halves load their source pixels and the byte shuffles that pick
// a, b and c for every target pixel. A row is whole runs (a period of vectors, or half a
// period of halves for the 128-bit form), unrolled with their plans known when
// compiling; then whole vectors while their loads stay inside the source
// pixels the row reads; its end is one or two vectors more, the last one ending on the
// row's last pixel (it writes some pixels again, the same), with loads moved back where
// they would pass the row's last source pixel. Rows shorter than a vector, or reading
// fewer than 8 source pixels, take the plain form. At zoom 2 and 3 the 128-bit form
// starts its whole runs on the row's first 16-byte boundary (one vector from the
// row's start covers the pixels before it): those rows are mostly stores, and stores
// that straddle a boundary are slow on some processors.
//
// Two widths of the same operations: 16 pixels in 256-bit registers, and 8 pixels in
// 128-bit ones for processors that split 256-bit operations in two (there the narrow
// form saves the joins of the two loads and runs as fast or faster).
//
// A form takes a whole picture's rows in one call, so that its constants and the row's
// plan are set up once. At zoom 1 a vector costs 3 shuffles and 10 operations for its 8
// or 16 target pixels, and that is what bounds the row: blending in source order (every
// lane a useful blend) and placing each group's 4 blended pixels beside its copy with
// overlapping stores needs fewer operations, but the unaligned stores cost more than
// they save on the processors measured.
//
// Where the 128-bit form is chosen, the bound is the number of operations, not the pipes
// they need (bench/vector_ops_bench.cpp): the processor starts about four vector
// operations a cycle, a vector's load and store counted like the others, so a zoom 1
// vector (load, 3 shuffles, 10 operations, store) takes 3.75 cycles; the row runs at
// about 3.85. Halving by a multiply or by a shift instead of an average with 0 only moves
// work between pipes and changes nothing; running the rows' set-up once per block, or
// two rows at once, saves about 2 %. Going lower takes fewer operations a vector, and the
// layouts counted need as many or more: blending in source order (the source load as one
// operand, 2 shuffles for the others) gives 4 of a group's 5 target pixels for 12
// operations per 10 target pixels, but moving each group's blends past its copy then
// costs a shift, a blend and a store more per group (16 a vector), and sharing the
// quarters' first average between neighbouring vectors needs operands gathered from two
// registers (2 more a vector).
#include "display/scaler_kernels.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <utility>
#include <vector>

#include "base/cpu_features.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__) && defined(__GNUC__)
#define KORVEL_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace korvel {

namespace {

void plainRow(int zoom, const uint16_t* source, uint16_t* target, int32_t count, int32_t pitch, int32_t rgb555) {
  if (zoom == 1) scaleRow1xPlain(source, target, count, rgb555);
  if (zoom == 2) scaleRow2xPlain(source, target, count, pitch, rgb555);
  if (zoom == 3) scaleRow3xPlain(source, target, count, pitch, rgb555);
}

template <int Zoom>
void rowsPlain(const uint16_t* source, int32_t sourcePitch, uint16_t* target, int32_t pitch, int32_t count,
               int32_t rows, int32_t rgb555) {
  for (int32_t r = 0; r < rows; ++r, source += sourcePitch, target += static_cast<std::ptrdiff_t>(pitch) * Zoom)
    plainRow(Zoom, source, target, count, pitch, rgb555);
}

#ifdef KORVEL_X86_KERNELS

// One target pixel of a group: source pixels a and b of the group, weight of a (4: a copy).
struct Tap {
  int8_t a, b, w;
};

struct Pattern {
  int32_t groupSource, groupTarget;
  Tap taps[15];
};

constexpr Pattern kPatterns[3] = {
    {4, 5, {{0, 0, 4}, {0, 1, 1}, {1, 2, 2}, {3, 2, 1}, {3, 3, 4}}},
    {2, 5, {{0, 0, 4}, {0, 0, 4}, {0, 1, 2}, {1, 1, 4}, {1, 1, 4}}},
    {4,
     15,
     {{0, 0, 4}, {0, 0, 4}, {0, 0, 4}, {1, 0, 1}, {1, 1, 4}, {1, 1, 4}, {1, 1, 4}, {1, 2, 2}, {2, 2, 4}, {2, 2, 4},
      {2, 2, 4}, {3, 2, 1}, {3, 3, 4}, {3, 3, 4}, {3, 3, 4}}},
};

// One zoom's row: its pattern, and the period after which whole vectors of 16 target
// pixels line up with whole groups again.
template <int Zoom>
struct Shape {
  static constexpr const Pattern& pattern = kPatterns[Zoom - 1];
  static constexpr int32_t groupSource = pattern.groupSource, groupTarget = pattern.groupTarget;
  static constexpr int32_t periodTarget = groupTarget * 16 / std::gcd(groupTarget, 16);
  static constexpr int32_t periodSource = periodTarget / groupTarget * groupSource;
  static constexpr bool hasQuarter = [] {
    for (int32_t i = 0; i < groupTarget; ++i)
      if (pattern.taps[i].w != 4 && pattern.taps[i].w != 2) return true;
    return false;
  }();
  // Source pixels that the first r target pixels of a group use.
  static constexpr std::array<int32_t, 16> inGroup = [] {
    std::array<int32_t, 16> n{};
    for (int32_t r = 1; r <= groupTarget; ++r)
      n[r] = std::max<int32_t>(n[r - 1], std::max(pattern.taps[r - 1].a, pattern.taps[r - 1].b) + 1);
    return n;
  }();

  // Source pixels that a row of count target pixels reads.
  static int32_t needed(int32_t count) {
    return count / groupTarget * groupSource + inGroup[count % groupTarget];
  }
};

// One vector of 16 target pixels, from any first target pixel of the period on.
struct alignas(32) PlanVector {
  uint8_t pickA[32], pickB[32], pickC[32];  // byte shuffles within each 8-pixel half
  uint16_t keep555[16];                     // what a 5-5-5 pixel keeps: bit 15 only where it is a copy
  int32_t load[2];                          // first source pixel of each half's 8-pixel load, from the period's start
};

// A vector for every first target pixel of the period: whole runs use every 16th (or
// 8th), a row's end any of them.
template <int Zoom>
constexpr std::array<PlanVector, Shape<Zoom>::periodTarget> makePlan() {
  using S = Shape<Zoom>;
  std::array<PlanVector, S::periodTarget> plan{};
  for (int32_t phase = 0; phase < S::periodTarget; ++phase) {
    PlanVector& out = plan[phase];
    for (int32_t half = 0; half < 2; ++half) {
      int32_t first = INT32_MAX;
      for (int32_t i = 0; i < 8; ++i) {
        const int32_t t = phase + 8 * half + i;
        const Tap& tap = S::pattern.taps[t % S::groupTarget];
        first = std::min(first, t / S::groupTarget * S::groupSource + std::min(tap.a, tap.b));
      }
      // Pixels inside half a period (whole groups) read only that half's source pixels,
      // and a vector inside the period only the period's: loads stay there too, so that
      // a whole run reads no further than its own source pixels.
      const int32_t halfPeriod = S::periodTarget / 2, halfStart = phase + 8 * half;
      if (halfStart / halfPeriod == (halfStart + 7) / halfPeriod)
        first = std::min(first, (halfStart / halfPeriod + 1) * (S::periodSource / 2) - 8);
      else if (phase + 16 <= S::periodTarget)
        first = std::min(first, S::periodSource - 8);
      out.load[half] = first;
      for (int32_t i = 0; i < 8; ++i) {
        const int32_t t = phase + 8 * half + i;
        const Tap& tap = S::pattern.taps[t % S::groupTarget];
        const int32_t group = t / S::groupTarget * S::groupSource;
        const int32_t a = group + tap.a - first, b = group + tap.b - first;
        // w/4 of a: (a + 3b) / 4 is x = a, y = b; (3a + b) / 4 is x = b, y = a; (a + b) / 2
        // and copies are x = a, y = b. Then a, b, c are x, y, y for quarters, else x, x, y.
        const int32_t x = tap.w == 3 ? b : a, y = tap.w == 3 ? a : b;
        const int32_t picks[3] = {x, tap.w == 1 || tap.w == 3 ? y : x, y};
        const int32_t lane = 8 * half + i;
        uint8_t* rows[3] = {out.pickA, out.pickB, out.pickC};
        for (int32_t k = 0; k < 3; ++k) {
          rows[k][2 * lane] = static_cast<uint8_t>(2 * picks[k]);
          rows[k][2 * lane + 1] = static_cast<uint8_t>(2 * picks[k] + 1);
        }
        out.keep555[lane] = tap.w == 4 ? 0xFFFF : 0x7FFF;
      }
    }
  }
  return plan;
}

template <int Zoom>
constexpr std::array<PlanVector, Shape<Zoom>::periodTarget> kPlan = makePlan<Zoom>();

// Every half picks its pixels from its own 8-pixel load (bytes 0 to 15).
template <int Zoom>
constexpr bool planFits() {
  for (const PlanVector& v : kPlan<Zoom>)
    for (int32_t i = 0; i < 32; ++i)
      if (v.pickA[i] > 15 || v.pickB[i] > 15 || v.pickC[i] > 15) return false;
  return true;
}
static_assert(planFits<1>() && planFits<2>() && planFits<3>());

#define KORVEL_AVX2 __attribute__((target("avx2")))
#define KORVEL_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// The operations on 8 pixels and on 16.
KORVEL_AVX2_INLINE __m128i vAnd(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
KORVEL_AVX2_INLINE __m256i vAnd(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
KORVEL_AVX2_INLINE __m128i vOr(__m128i a, __m128i b) { return _mm_or_si128(a, b); }
KORVEL_AVX2_INLINE __m256i vOr(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
KORVEL_AVX2_INLINE __m128i vXor(__m128i a, __m128i b) { return _mm_xor_si128(a, b); }
KORVEL_AVX2_INLINE __m256i vXor(__m256i a, __m256i b) { return _mm256_xor_si256(a, b); }
KORVEL_AVX2_INLINE __m128i vAdd(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
KORVEL_AVX2_INLINE __m256i vAdd(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }
KORVEL_AVX2_INLINE __m128i vSub(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }
KORVEL_AVX2_INLINE __m256i vSub(__m256i a, __m256i b) { return _mm256_sub_epi16(a, b); }
KORVEL_AVX2_INLINE __m128i vHalve(__m128i a) { return _mm_avg_epu16(a, _mm_setzero_si128()); }
KORVEL_AVX2_INLINE __m256i vHalve(__m256i a) { return _mm256_avg_epu16(a, _mm256_setzero_si256()); }
KORVEL_AVX2_INLINE __m128i vPick(__m128i a, __m128i b) { return _mm_shuffle_epi8(a, b); }
KORVEL_AVX2_INLINE __m256i vPick(__m256i a, __m256i b) { return _mm256_shuffle_epi8(a, b); }
template <typename V>
KORVEL_AVX2_INLINE V vLoad(const void* p) {
  if constexpr (sizeof(V) == 16) return _mm_load_si128(static_cast<const __m128i*>(p));
  else return _mm256_load_si256(static_cast<const __m256i*>(p));
}
template <typename V>
KORVEL_AVX2_INLINE V vSplat(uint16_t v) {
  if constexpr (sizeof(V) == 16) return _mm_set1_epi16(static_cast<short>(v));
  else return _mm256_set1_epi16(static_cast<short>(v));
}

// The target pixels of pixels picked by the shuffles; keep: the plan's keep555 for them.
template <int Zoom, bool Is555, typename V>
KORVEL_AVX2_INLINE V blend(V pixels, V pickA, V pickB, V pickC, const uint16_t* keep) {
  const V lowless = vSplat<V>(Is555 ? 0x7BDE : 0xF7DE);
  const V a = vPick(pixels, pickA);
  const V c = vPick(pixels, pickC);
  V t = a;
  if constexpr (Shape<Zoom>::hasQuarter) {
    const V b = vPick(pixels, pickB);
    t = vAdd(vAnd(a, b), vHalve(vAnd(vXor(a, b), lowless)));
  }
  const V out = vSub(vOr(t, c), vHalve(vAnd(vXor(t, c), lowless)));
  if constexpr (Is555) return vAnd(out, vLoad<V>(keep));
  return out;
}

template <int Zoom, typename V>
KORVEL_AVX2_INLINE void storeRows(uint16_t* target, int32_t pitch, V out) {
  for (int r = 0; r < Zoom; ++r) {
    uint16_t* row = target + static_cast<std::ptrdiff_t>(r) * pitch;
    if constexpr (sizeof(V) == 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(row), out);
    else _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), out);
  }
}

KORVEL_AVX2_INLINE __m128i load8(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The 16 target pixels of plan vector pv on every row, its halves loaded from lo and hi,
// with its shuffles moved on by back (added to each byte of the half's shuffles).
template <int Zoom, bool Is555, bool Narrow>
KORVEL_AVX2_INLINE void writeVector(const PlanVector& pv, const uint16_t* lo, const uint16_t* hi, __m256i back,
                                    uint16_t* target, int32_t pitch) {
  const __m256i pickA = _mm256_add_epi8(vLoad<__m256i>(pv.pickA), back);
  const __m256i pickB = _mm256_add_epi8(vLoad<__m256i>(pv.pickB), back);
  const __m256i pickC = _mm256_add_epi8(vLoad<__m256i>(pv.pickC), back);
  if constexpr (Narrow) {
    storeRows<Zoom>(target, pitch,
                    blend<Zoom, Is555>(load8(lo), _mm256_castsi256_si128(pickA), _mm256_castsi256_si128(pickB),
                                       _mm256_castsi256_si128(pickC), pv.keep555));
    storeRows<Zoom>(target + 8, pitch,
                    blend<Zoom, Is555>(load8(hi), _mm256_extracti128_si256(pickA, 1),
                                       _mm256_extracti128_si256(pickB, 1), _mm256_extracti128_si256(pickC, 1),
                                       pv.keep555 + 8));
  } else {
    const __m256i pixels = _mm256_inserti128_si256(_mm256_castsi128_si256(load8(lo)), load8(hi), 1);
    storeRows<Zoom>(target, pitch, blend<Zoom, Is555>(pixels, pickA, pickB, pickC, pv.keep555));
  }
}

// The same with the plan's own shuffles.
template <int Zoom, bool Is555, bool Narrow>
KORVEL_AVX2_INLINE void writeVector(const PlanVector& pv, const uint16_t* lo, const uint16_t* hi, uint16_t* target,
                                    int32_t pitch) {
  if constexpr (Narrow) {
    storeRows<Zoom>(target, pitch,
                    blend<Zoom, Is555>(load8(lo), vLoad<__m128i>(pv.pickA), vLoad<__m128i>(pv.pickB),
                                       vLoad<__m128i>(pv.pickC), pv.keep555));
    storeRows<Zoom>(target + 8, pitch,
                    blend<Zoom, Is555>(load8(hi), vLoad<__m128i>(pv.pickA + 16), vLoad<__m128i>(pv.pickB + 16),
                                       vLoad<__m128i>(pv.pickC + 16), pv.keep555 + 8));
  } else {
    const __m256i pixels = _mm256_inserti128_si256(_mm256_castsi128_si256(load8(lo)), load8(hi), 1);
    storeRows<Zoom>(target, pitch,
                    blend<Zoom, Is555>(pixels, vLoad<__m256i>(pv.pickA), vLoad<__m256i>(pv.pickB),
                                       vLoad<__m256i>(pv.pickC), pv.keep555));
  }
}

// The unrolled runs of whole vectors: a period of 16-pixel vectors, or for the 128-bit
// form half a period of 8-pixel halves (which line up with whole groups again after half
// the period at every zoom).
template <int Zoom, bool Narrow>
struct Run {
  static constexpr int32_t unit = Narrow ? 8 : 16;
  static constexpr int32_t target = Narrow ? Shape<Zoom>::periodTarget / 2 : Shape<Zoom>::periodTarget;
  static constexpr int32_t source = target / Shape<Zoom>::groupTarget * Shape<Zoom>::groupSource;
  static_assert(target % unit == 0 && target % Shape<Zoom>::groupTarget == 0);
};

// Unit u of a run that starts at target pixel Start of the pattern's period.
template <int Zoom, bool Is555, bool Narrow, int32_t Start, std::size_t U>
KORVEL_AVX2_INLINE void runUnit(const uint16_t* source, uint16_t* target, int32_t pitch) {
  constexpr int32_t at = Start + Run<Zoom, Narrow>::unit * static_cast<int32_t>(U);
  constexpr const PlanVector& pv = kPlan<Zoom>[at];
  if constexpr (Narrow) {
    storeRows<Zoom>(target + at, pitch,
                    blend<Zoom, Is555>(load8(source + pv.load[0]), vLoad<__m128i>(pv.pickA), vLoad<__m128i>(pv.pickB),
                                       vLoad<__m128i>(pv.pickC), pv.keep555));
  } else {
    writeVector<Zoom, Is555, false>(pv, source + pv.load[0], source + pv.load[1], target + at, pitch);
  }
}

template <int Zoom, bool Is555, bool Narrow, int32_t Start, std::size_t... U>
KORVEL_AVX2_INLINE void wholeRun(const uint16_t* source, uint16_t* target, int32_t pitch, std::index_sequence<U...>) {
  (runUnit<Zoom, Is555, Narrow, Start, U>(source, target, pitch), ...);
}

// Source pixels that a run from target pixel Start on reads, from the period's start.
template <int Zoom, bool Narrow, int32_t Start>
constexpr int32_t runReach() {
  int32_t reach = 0;
  for (int32_t t = Start; t < Start + Run<Zoom, Narrow>::target; t += Run<Zoom, Narrow>::unit)
    reach = std::max(reach, kPlan<Zoom>[t].load[Narrow ? 0 : 1] + 8);
  return reach;
}

// Whole runs from target pixel Start on, as far as the row has their target pixels and
// their source pixels; returns the target pixels written up to there.
template <int Zoom, bool Is555, bool Narrow, int32_t Start>
KORVEL_AVX2_INLINE int32_t wholeRuns(const uint16_t* source, uint16_t* target, int32_t count, int32_t pitch,
                                        int32_t needed) {
  using R = Run<Zoom, Narrow>;
  constexpr int32_t reach = runReach<Zoom, Narrow, Start>();
  if (count < Start + R::target || needed < reach) return Start;
  const int32_t runs = std::min((count - Start) / R::target, (needed - reach) / R::source + 1);
  for (int32_t k = 0; k < runs; ++k)
    wholeRun<Zoom, Is555, Narrow, Start>(source + k * R::source, target + k * R::target, pitch,
                                         std::make_index_sequence<R::target / R::unit>());
  return Start + runs * R::target;
}

// Whole runs from target pixel start on (the 128-bit form at zoom 2 and 3), else from
// the row's start. The pixels before start are left to the caller.
template <int Zoom, bool Is555, bool Narrow>
KORVEL_AVX2_INLINE int32_t alignedRuns(const uint16_t* source, uint16_t* target, int32_t count, int32_t pitch,
                                          int32_t needed, int32_t start) {
  if constexpr (Narrow && Zoom > 1) {
    switch (start) {
      case 1: return wholeRuns<Zoom, Is555, Narrow, 1>(source, target, count, pitch, needed);
      case 2: return wholeRuns<Zoom, Is555, Narrow, 2>(source, target, count, pitch, needed);
      case 3: return wholeRuns<Zoom, Is555, Narrow, 3>(source, target, count, pitch, needed);
      case 4: return wholeRuns<Zoom, Is555, Narrow, 4>(source, target, count, pitch, needed);
      case 5: return wholeRuns<Zoom, Is555, Narrow, 5>(source, target, count, pitch, needed);
      case 6: return wholeRuns<Zoom, Is555, Narrow, 6>(source, target, count, pitch, needed);
      case 7: return wholeRuns<Zoom, Is555, Narrow, 7>(source, target, count, pitch, needed);
    }
  }
  (void)start;
  return wholeRuns<Zoom, Is555, Narrow, 0>(source, target, count, pitch, needed);
}

// The 16 target pixels from target pixel at on, anywhere in a row of needed source
// pixels: a load that would pass the row's last source pixel is moved back to end on it,
// and its half's shuffles forward as far.
template <int Zoom, bool Is555, bool Narrow>
KORVEL_AVX2_INLINE void vectorAt(const uint16_t* source, uint16_t* target, int32_t pitch, int32_t needed,
                                 int32_t at) {
  using S = Shape<Zoom>;
  const PlanVector& pv = kPlan<Zoom>[at % S::periodTarget];
  const int32_t from = at / S::periodTarget * S::periodSource;
  const int32_t lo = std::min(from + pv.load[0], needed - 8), hi = std::min(from + pv.load[1], needed - 8);
  const __m256i back = _mm256_setr_m128i(_mm_set1_epi8(static_cast<char>(2 * (from + pv.load[0] - lo))),
                                         _mm_set1_epi8(static_cast<char>(2 * (from + pv.load[1] - hi))));
  writeVector<Zoom, Is555, Narrow>(pv, source + lo, source + hi, back, target + at, pitch);
}

// One row of count target pixels that reads needed source pixels.
template <int Zoom, bool Is555, bool Narrow>
KORVEL_AVX2_INLINE void scaleRowWide(const uint16_t* source, uint16_t* target, int32_t count, int32_t pitch,
                                     int32_t needed) {
  using S = Shape<Zoom>;
  if (count < 16 || needed < 8) {
    plainRow(Zoom, source, target, count, pitch, Is555);
    return;
  }
  int32_t start = 0;
  if constexpr (Narrow && Zoom > 1) {
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(target);
    if (address % 2 == 0) start = static_cast<int32_t>((16 - address % 16) % 16 / 2);
  }
  // The pixels before the first period, one vector from the row's start.
  if (start > 0) vectorAt<Zoom, Is555, Narrow>(source, target, pitch, needed, 0);
  int32_t done = alignedRuns<Zoom, Is555, Narrow>(source, target, count, pitch, needed, start);
  // Then whole vectors; the first pixel of each half's load only grows along the row, so
  // the high half's load is the one to check.
  const PlanVector* plan = kPlan<Zoom>.data();
  int32_t phase = done % S::periodTarget, periodAt = done / S::periodTarget * S::periodSource;
  while (done + 16 <= count) {
    const PlanVector& pv = plan[phase];
    if (periodAt + pv.load[1] + 8 > needed) break;
    writeVector<Zoom, Is555, Narrow>(pv, source + periodAt + pv.load[0], source + periodAt + pv.load[1],
                                     target + done, pitch);
    done += 16;
    phase += 16;
    if (phase >= S::periodTarget) {
      phase -= S::periodTarget;
      periodAt += S::periodSource;
    }
  }
  // The row's end, its last vector ending on the row's last pixel.
  for (; done < count; done += 16)
    vectorAt<Zoom, Is555, Narrow>(source, target, pitch, needed, std::min(done, count - 16));
}

// The rows of a block, their constants and the row's plan set up once.
template <int Zoom, bool Is555, bool Narrow>
KORVEL_AVX2 void scaleRowsWide(const uint16_t* source, int32_t sourcePitch, uint16_t* target, int32_t pitch,
                               int32_t count, int32_t rows) {
  const int32_t needed = Shape<Zoom>::needed(count);
  for (int32_t r = 0; r < rows; ++r, source += sourcePitch, target += static_cast<std::ptrdiff_t>(pitch) * Zoom)
    scaleRowWide<Zoom, Is555, Narrow>(source, target, count, pitch, needed);
}

template <int Zoom, bool Narrow>
void rowsWide(const uint16_t* source, int32_t sourcePitch, uint16_t* target, int32_t pitch, int32_t count,
              int32_t rows, int32_t rgb555) {
  (rgb555 ? scaleRowsWide<Zoom, true, Narrow> : scaleRowsWide<Zoom, false, Narrow>)(source, sourcePitch, target,
                                                                                    pitch, count, rows);
}

#endif

std::vector<ScalerForm> availableForms() {
  std::vector<ScalerForm> forms{{"plain", {rowsPlain<1>, rowsPlain<2>, rowsPlain<3>}}};
#ifdef KORVEL_X86_KERNELS
  if (cpuHasAvx2()) {
    forms.push_back({"avx2", {rowsWide<1, false>, rowsWide<2, false>, rowsWide<3, false>}});
    forms.push_back({"avx2-128", {rowsWide<1, true>, rowsWide<2, true>, rowsWide<3, true>}});
  }
#endif
  return forms;
}

const ScalerForm& chooseBest(std::span<const ScalerForm> forms) {
  for (const ScalerForm& form : forms)
    if (std::string_view(form.name) == (cpuSplitsWideVectors() ? "avx2-128" : "avx2")) return form;
  return forms.front();
}

}  // namespace

std::span<const ScalerForm> scalerForms() {
  static const std::vector<ScalerForm> forms = availableForms();
  return forms;
}

const ScalerForm& bestScalerForm() {
  static const ScalerForm& best = chooseBest(scalerForms());
  return best;
}

}  // namespace korvel
