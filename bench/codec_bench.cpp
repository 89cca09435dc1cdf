// Decoding speed of each coding on 128 x 120 pictures of a moving test pattern, in
// nanoseconds per pixel, beside a plain copy of the same picture bytes (BM_Memcpy, the
// limit each kernel is held against).
#include <benchmark/benchmark.h>

#include <cstring>

#include "codec/frame_codecs.h"
#include "codec/raw_kernels.h"
#include "support/frame_encoder.h"

namespace korvel {
namespace {

constexpr uint32_t kWidth = 128, kHeight = 120, kPixels = kWidth * kHeight;

// Owns the input and the target of one decoding run. The benchmarks hand out raw pointers into
// these vectors, so a BenchFrame must outlive the loop and its vectors must not be resized
// meanwhile.
struct BenchFrame {
  std::vector<uint8_t> chunk;
  std::vector<uint16_t> previous;
  // Sized here because makeFrame fills only the other two members; the 16 entries past the last
  // pixel match those given to previous.
  std::vector<uint16_t> current = std::vector<uint16_t>(kPixels + 16, 0);
};

// Frame 8 of the pattern, coded against frame 7 as the decoder would hold it.
BenchFrame makeFrame(test::TestCoding coding) {
  std::vector<uint16_t> before = test::testPattern(kWidth, kHeight, 7);
  const std::vector<uint16_t> now = test::testPattern(kWidth, kHeight, 8);
  BenchFrame f;
  switch (coding) {
    case test::TestCoding::Raw:
      f.chunk = test::encodeRaw(now);
      break;
    case test::TestCoding::Nibble:
      f.chunk = test::encodeNibble(now, before, kWidth, kHeight);
      break;
    case test::TestCoding::Run:
      f.chunk = test::encodeRun(now, before, kWidth, kHeight);
      break;
    case test::TestCoding::Lub:
      // The reference goes through lubPicture before the encoder sees it, and the same converted
      // picture becomes f.previous below. Encoding against the unconverted one would leave the
      // chunk and the decoder's reference out of step.
      before = test::lubPicture(before);
      f.chunk = test::encodeLub(now, before, kWidth, kHeight);
      break;
  }
  // Must follow the switch, since the Lub case replaces before. The encoders work on the pictures
  // as generated, the decoders on this display form.
  f.previous = test::displayPicture(before, 0);
  f.previous.resize(kPixels + 16, 0);
  return f;
}

const PixelLut& lut() {
  static PixelLut table;
  // The comma expression fills the table while the static is initialised, so it is built on the
  // first call and shared by every later one.
  static bool built = (buildPixelLut(table, 0), true);
  (void)built;
  return table;
}

void perPixel(benchmark::State& state) {
  // The value is multiplied by the iterations, divided by the elapsed time and then inverted,
  // which leaves nanoseconds per pixel. One iteration has 15360 pixels, so the value is 1.536e-5;
  // at 7.68 microseconds an iteration the rate is 2 and the counter shows 0.5.
  state.counters["ns_per_pixel"] =
      benchmark::Counter(static_cast<double>(kPixels) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
  // A default for benchmarks without a chunk size to report; those that have one must set it after
  // calling perPixel, or this zero would overwrite it.
  state.counters["chunk_bytes"] = 0;
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint16_t> source(kPixels, 0x1234), target(kPixels);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), kPixels * 2);
    // Together with the clobber below, this makes the compiler treat the target as read, so it
    // cannot drop a copy whose result nobody uses.
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  perPixel(state);
}

void BM_ConvertRaw(benchmark::State& state) {
  BenchFrame f = makeFrame(test::TestCoding::Raw);
  for (auto _ : state) {
    convertRawFrame(f.chunk.data(), f.chunk.size(), f.current.data(), kWidth, kHeight, kWidth, lut());
    benchmark::DoNotOptimize(f.current.data());
    benchmark::ClobberMemory();
  }
  perPixel(state);
  state.counters["chunk_bytes"] = static_cast<double>(f.chunk.size());
}

// The same picture by one table load per pixel (the plain form) and by each arithmetic
// form this processor runs (0: portable, then SSE2, AVX2).
void BM_ConvertRawByTable(benchmark::State& state) {
  BenchFrame f = makeFrame(test::TestCoding::Raw);
  for (auto _ : state) {
    convertRawFrameByTable(f.chunk.data(), f.chunk.size(), f.current.data(), kWidth, kHeight, kWidth, lut());
    benchmark::DoNotOptimize(f.current.data());
    benchmark::ClobberMemory();
  }
  perPixel(state);
}

void BM_ConvertRawForm(benchmark::State& state) {
  const auto forms = rawRowForms();
  const std::size_t which = static_cast<std::size_t>(state.range(0));
  // The registered range is fixed at 0 to 2, but the number of forms depends on the processor, so
  // a missing form is skipped before forms is indexed.
  if (which >= forms.size()) {
    state.SkipWithError("form not available here");
    return;
  }
  state.SetLabel(forms[which].name);
  BenchFrame f = makeFrame(test::TestCoding::Raw);
  for (auto _ : state) {
    // The picture is contiguous, so all 15360 pixels go through as a single row and no per-row
    // call cost is counted.
    forms[which].convert(f.chunk.data(), f.current.data(), kPixels, 0);
    benchmark::DoNotOptimize(f.current.data());
    benchmark::ClobberMemory();
  }
  perPixel(state);
}

// The decoder is a template argument and not a runtime pointer, so each one gets its own loop with
// a direct call. Any function with this signature fits.
template <std::size_t (*Decode)(const uint8_t*, std::size_t, const CodecPictures&, const RefOffsetTable&,
                                const PixelLut&)>
void decodeBench(benchmark::State& state, test::TestCoding coding, ContainerKind container) {
  BenchFrame f = makeFrame(coding);
  RefOffsetTable refs;
  buildRefOffsets(refs, container, kWidth);
  // The two pictures are not swapped between iterations: each pass decodes the same chunk against
  // the same reference pointer, which keeps the work comparable.
  const CodecPictures pictures{f.current.data(), f.previous.data(), kWidth, kHeight};
  for (auto _ : state) {
    benchmark::DoNotOptimize(Decode(f.chunk.data(), f.chunk.size(), pictures, refs, lut()));
    benchmark::ClobberMemory();
  }
  perPixel(state);
  state.counters["chunk_bytes"] = static_cast<double>(f.chunk.size());
}

void BM_Nibble(benchmark::State& state) { decodeBench<decodeNibbleFrame>(state, test::TestCoding::Nibble, QEM); }
// The nibble decoder's block forms one by one (0: portable, 1: AVX2 where it runs).
std::size_t nibbleForm0(const uint8_t* chunk, std::size_t length, const CodecPictures& pictures,
                        const RefOffsetTable& refs, const PixelLut& table) {
  return decodeNibbleFrameForm(0, chunk, length, pictures, refs, table);
}
// The form number is bound here because decodeBench accepts only functions without a form
// parameter.
std::size_t nibbleForm1(const uint8_t* chunk, std::size_t length, const CodecPictures& pictures,
                        const RefOffsetTable& refs, const PixelLut& table) {
  return decodeNibbleFrameForm(1, chunk, length, pictures, refs, table);
}
void BM_NibbleForm(benchmark::State& state) {
  if (static_cast<std::size_t>(state.range(0)) >= decodeNibbleFrameForms()) {
    state.SkipWithError("form not available here");
    return;
  }
  // The form is a runtime argument but decodeBench needs a compile-time function, hence one branch
  // per form; a third form would need its own wrapper, a branch here and a wider range at
  // registration.
  if (state.range(0) == 0) {
    decodeBench<nibbleForm0>(state, test::TestCoding::Nibble, QEM);
  } else {
    decodeBench<nibbleForm1>(state, test::TestCoding::Nibble, QEM);
  }
}
void BM_Run(benchmark::State& state) { decodeBench<decodeRunFrame>(state, test::TestCoding::Run, QEM); }
// The container has to match the coding, as the reference offsets are built from it: LUB here, QEM
// for the nibble and run decoders.
void BM_Lub(benchmark::State& state) { decodeBench<decodeLubFrame>(state, test::TestCoding::Lub, LUB); }
// The plain forms, one table load per literal.
void BM_NibbleByTable(benchmark::State& state) {
  decodeBench<decodeNibbleFrameByTable>(state, test::TestCoding::Nibble, QEM);
}
void BM_RunByTable(benchmark::State& state) { decodeBench<decodeRunFrameByTable>(state, test::TestCoding::Run, QEM); }
void BM_LubByTable(benchmark::State& state) { decodeBench<decodeLubFrameByTable>(state, test::TestCoding::Lub, LUB); }

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_ConvertRaw);
BENCHMARK(BM_ConvertRawByTable);
BENCHMARK(BM_ConvertRawForm)->DenseRange(0, 2);
BENCHMARK(BM_Nibble);
BENCHMARK(BM_NibbleForm)->DenseRange(0, 1);
BENCHMARK(BM_Run);
BENCHMARK(BM_Lub);
BENCHMARK(BM_NibbleByTable);
BENCHMARK(BM_RunByTable);
BENCHMARK(BM_LubByTable);

}  // namespace
}  // namespace korvel

BENCHMARK_MAIN();
