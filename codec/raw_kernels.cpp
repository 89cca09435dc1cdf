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

// Sixteen pixels, from the loaded word W (first byte B0 low, second B1 high) without
// swapping its bytes. Every field but blue moves by whole bytes' worth of bits that one
// multiply-add of the masked bytes can place (B0 * k0 + B1 * k1, no carries, no
// saturation), leaving one shift for red's top bits and one for blue. On CPUs with one
// vector shift pipe this takes two shifts instead of three and no byte shuffle.
//   5-6-5: green B0 7-3 -> 10-6 (B0 * 8); red's low bits B1 7-6 -> 12-11 and green's
//          sixth bit B1 0 -> 5 (B1 * 32); red's top bits B0 2-0 -> 15-13 (W << 13).
//   5-5-5: green B0 7-3 -> 9-5 (B0 * 4); red's low bits B1 7-6 -> 11-10 (B1 * 16);
//          red's top bits B0 2-0 -> 14-12 ((W << 12) without B0's bit 3).
//   Both: blue B1 5-1 -> 4-0 ((W >> 9) & 0x1F).
struct Avx2Constants {
  __m256i byteMask, byteWeights, blue;
};

template <int Layout>
__attribute__((target("avx2"))) inline __m256i convert16Avx2(__m256i w, const Avx2Constants& c) {
  const __m256i moved = _mm256_maddubs_epi16(_mm256_and_si256(w, c.byteMask), c.byteWeights);
  const __m256i blue = _mm256_and_si256(_mm256_srli_epi16(w, 9), c.blue);
  __m256i redTop;
  if constexpr (Layout == 0) {
    redTop = _mm256_slli_epi16(w, 13);
  } else {
    redTop = _mm256_and_si256(_mm256_slli_epi16(w, 12), _mm256_set1_epi16(0x7000));
  }
  return _mm256_or_si256(_mm256_or_si256(moved, redTop), blue);
}

template <int Layout>
__attribute__((target("avx2"))) void convertAvx2Layout(const uint8_t* in, uint16_t* out, std::size_t count) {
  Avx2Constants c;
  c.byteMask = _mm256_set1_epi16(static_cast<short>(Layout == 0 ? 0xC1F8 : 0xC0F8));
  c.byteWeights = _mm256_set1_epi16(static_cast<short>(Layout == 0 ? (32 << 8 | 8) : (16 << 8 | 4)));
  c.blue = _mm256_set1_epi16(0x001F);
  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), convert16Avx2<Layout>(a, c));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 16), convert16Avx2<Layout>(b, c));
  }
  for (; i + 16 <= count; i += 16) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), convert16Avx2<Layout>(a, c));
  }
  convertSse2(in + 2 * i, out + i, count - i, Layout);
}

void convertAvx2(const uint8_t* in, uint16_t* out, std::size_t count, int32_t rgb555) {
  if (rgb555 != 0) {
    convertAvx2Layout<1>(in, out, count);
  } else {
    convertAvx2Layout<0>(in, out, count);
  }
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
