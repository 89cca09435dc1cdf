// The portable form is plain arithmetic that compilers widen on their own (also to wasm
// SIMD); the x86 forms are written out for SSE2 (every x86-64) and AVX2 (chosen at run
// time), and only x86 builds carry them.
#include "codec/raw_kernels.h"

#include <vector>

#include "base/cpu_features.h"
#include "codec/stored_pixel.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__) && defined(__GNUC__)
#define KORVEL_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace korvel {

namespace {

void convertPortable(const uint8_t* in, uint16_t* out, std::size_t count, int32_t rgb555) {
  if (rgb555 != 0) {
    for (std::size_t i = 0; i < count; ++i) out[i] = convert555(storedValue(in + 2 * i));
  } else {
    for (std::size_t i = 0; i < count; ++i) out[i] = convert565(storedValue(in + 2 * i));
  }
}

#ifdef KORVEL_X86_KERNELS

// Eight pixels: the words as loaded are first byte low, so P is the word byte-swapped.
inline __m128i convert8Sse2(__m128i w, __m128i redMask, int redShift, __m128i greenMask, int greenShift) {
  const __m128i p = _mm_or_si128(_mm_slli_epi16(w, 8), _mm_srli_epi16(w, 8));
  const __m128i red = _mm_and_si128(_mm_sll_epi16(p, _mm_cvtsi32_si128(redShift)), redMask);
  const __m128i green = _mm_and_si128(_mm_srl_epi16(p, _mm_cvtsi32_si128(greenShift)), greenMask);
  const __m128i blue = _mm_and_si128(_mm_srli_epi16(p, 1), _mm_set1_epi16(0x001F));
  return _mm_or_si128(_mm_or_si128(red, green), blue);
}

void convertSse2(const uint8_t* in, uint16_t* out, std::size_t count, int32_t rgb555) {
  const __m128i redMask = _mm_set1_epi16(static_cast<short>(rgb555 ? 0x7C00 : 0xF820));
  const __m128i greenMask = _mm_set1_epi16(static_cast<short>(rgb555 ? 0x03E0 : 0x07C0));
  const int redShift = rgb555 ? 4 : 5, greenShift = rgb555 ? 6 : 5;
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), convert8Sse2(w, redMask, redShift, greenMask, greenShift));
  }
  convertPortable(in + 2 * i, out + i, count - i, rgb555);
}

struct Avx2Masks {
  __m256i swap, red, green, blue;
  __m128i redShift, greenShift;
};

__attribute__((target("avx2"))) inline __m256i convert16Avx2(__m256i w, const Avx2Masks& m) {
  const __m256i p = _mm256_shuffle_epi8(w, m.swap);
  const __m256i red = _mm256_and_si256(_mm256_sll_epi16(p, m.redShift), m.red);
  const __m256i green = _mm256_and_si256(_mm256_srl_epi16(p, m.greenShift), m.green);
  const __m256i blue = _mm256_and_si256(_mm256_srli_epi16(p, 1), m.blue);
  return _mm256_or_si256(_mm256_or_si256(red, green), blue);
}

__attribute__((target("avx2"))) void convertAvx2(const uint8_t* in, uint16_t* out, std::size_t count,
                                                 int32_t rgb555) {
  Avx2Masks m;
  m.swap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8,
                            11, 10, 13, 12, 15, 14);
  m.red = _mm256_set1_epi16(static_cast<short>(rgb555 ? 0x7C00 : 0xF820));
  m.green = _mm256_set1_epi16(static_cast<short>(rgb555 ? 0x03E0 : 0x07C0));
  m.blue = _mm256_set1_epi16(0x001F);
  m.redShift = _mm_cvtsi32_si128(rgb555 ? 4 : 5);
  m.greenShift = _mm_cvtsi32_si128(rgb555 ? 6 : 5);
  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), convert16Avx2(a, m));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 16), convert16Avx2(b, m));
  }
  for (; i + 16 <= count; i += 16) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), convert16Avx2(a, m));
  }
  convertSse2(in + 2 * i, out + i, count - i, rgb555);
}

#endif

std::vector<RawRowForm> availableForms() {
  std::vector<RawRowForm> forms{{"portable", convertPortable}};
#ifdef KORVEL_X86_KERNELS
  forms.push_back({"sse2", convertSse2});
  if (cpuHasAvx2()) forms.push_back({"avx2", convertAvx2});
#endif
  return forms;
}

}  // namespace

std::span<const RawRowForm> rawRowForms() {
  static const std::vector<RawRowForm> forms = availableForms();
  return forms;
}

RawRowKernel bestRawRowKernel() {
  static const RawRowKernel best = rawRowForms().back().convert;
  return best;
}

}  // namespace korvel
