// Throughput of the 128-bit vector operations the row scalers are built from, alone and
// in the scalers' mix, so that what bounds a kernel on this processor can be read off
// rather than assumed. Each benchmark runs a block of 64 operations with no dependences
// between them; per_op is the time per operation. AddChain is 64 dependent scalar adds,
// one cycle each: its per_op is the processor's cycle, and per_op / that is the
// operation's share of a cycle (0.25: four a cycle).
//
// Read on the processor that chooses the 128-bit scaler form (four vector pipes): logic
// runs four a cycle, shuffles and averages two each but four together, shifts and
// multiplies one; the scalers' mix of 3 shuffles, 2 averages and 8 logic operations
// runs at four a cycle, and its load and store add a quarter of a cycle each, as any
// other operation would. So the zoom 1 loop (15 operations a vector) is bound by their
// number, not by the pipes they need.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/cpu_features.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)

namespace korvel {
namespace {

// Besides mean and median, the least time of the repetitions: other work on the core's
// sibling slows these blocks by up to half, never speeds them up.
double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

#define KORVEL_R4(x) x x x x
#define KORVEL_R16(x) KORVEL_R4(KORVEL_R4(x))

// 64 operations, each writing one of xmm0..xmm7 from xmm8 and xmm9 (never read back, so
// none waits for another); loads and stores go to a 128-byte buffer.
#define KORVEL_MIX(name, block)                                                                   \
  void BM_##name(benchmark::State& state) {                                                       \
    if (!cpuHasAvx2()) {                                                                          \
      state.SkipWithError("no AVX2");                                                             \
      return;                                                                                     \
    }                                                                                             \
    alignas(16) uint8_t buffer[128] = {};                                                         \
    for (auto _ : state)                                                                          \
      asm volatile(block                                                                          \
                   :                                                                              \
                   : "r"(buffer)                                                                  \
                   : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "memory");   \
    state.counters["per_op"] = benchmark::Counter(64.0 * static_cast<double>(state.iterations()), \
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert); \
  }                                                                                               \
  BENCHMARK(BM_##name)->ComputeStatistics("min", least)

#define AND(d) "vpand %%xmm9, %%xmm8, %%xmm" #d "\n"
#define SHUFFLE(d) "vpshufb %%xmm9, %%xmm8, %%xmm" #d "\n"
#define AVERAGE(d) "vpavgw %%xmm9, %%xmm8, %%xmm" #d "\n"
#define SHIFT(d) "vpsrlw $1, %%xmm8, %%xmm" #d "\n"
#define MULHIGH(d) "vpmulhuw %%xmm9, %%xmm8, %%xmm" #d "\n"
#define BLEND(d) "vpblendw $0x55, %%xmm9, %%xmm8, %%xmm" #d "\n"
#define LOAD(d) "vmovdqu 16*" #d "(%0), %%xmm" #d "\n"
#define STORE(d) "vmovdqu %%xmm8, 16*" #d "(%0)\n"
#define EIGHT(op) op(0) op(1) op(2) op(3) op(4) op(5) op(6) op(7)
#define PAIRS(x, y) x(0) y(1) x(2) y(3) x(4) y(5) x(6) y(7)

void BM_AddChain(benchmark::State& state) {
  uint64_t x = 0;
  for (auto _ : state) asm volatile(KORVEL_R16("add $1, %0\n" "add $1, %0\n" "add $1, %0\n" "add $1, %0\n") : "+r"(x));
  state.counters["per_op"] = benchmark::Counter(64.0 * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddChain)->ComputeStatistics("min", least);

KORVEL_MIX(And, EIGHT(AND) EIGHT(AND) EIGHT(AND) EIGHT(AND) EIGHT(AND) EIGHT(AND) EIGHT(AND) EIGHT(AND));
KORVEL_MIX(Shuffle, EIGHT(SHUFFLE) EIGHT(SHUFFLE) EIGHT(SHUFFLE) EIGHT(SHUFFLE) EIGHT(SHUFFLE) EIGHT(SHUFFLE)
                        EIGHT(SHUFFLE) EIGHT(SHUFFLE));
KORVEL_MIX(Average, EIGHT(AVERAGE) EIGHT(AVERAGE) EIGHT(AVERAGE) EIGHT(AVERAGE) EIGHT(AVERAGE) EIGHT(AVERAGE)
                        EIGHT(AVERAGE) EIGHT(AVERAGE));
KORVEL_MIX(Shift, EIGHT(SHIFT) EIGHT(SHIFT) EIGHT(SHIFT) EIGHT(SHIFT) EIGHT(SHIFT) EIGHT(SHIFT) EIGHT(SHIFT)
                      EIGHT(SHIFT));
KORVEL_MIX(MulHigh, EIGHT(MULHIGH) EIGHT(MULHIGH) EIGHT(MULHIGH) EIGHT(MULHIGH) EIGHT(MULHIGH) EIGHT(MULHIGH)
                        EIGHT(MULHIGH) EIGHT(MULHIGH));
KORVEL_MIX(Blend, EIGHT(BLEND) EIGHT(BLEND) EIGHT(BLEND) EIGHT(BLEND) EIGHT(BLEND) EIGHT(BLEND) EIGHT(BLEND)
                      EIGHT(BLEND));
KORVEL_MIX(Load, EIGHT(LOAD) EIGHT(LOAD) EIGHT(LOAD) EIGHT(LOAD) EIGHT(LOAD) EIGHT(LOAD) EIGHT(LOAD) EIGHT(LOAD));
KORVEL_MIX(Store, EIGHT(STORE) EIGHT(STORE) EIGHT(STORE) EIGHT(STORE) EIGHT(STORE) EIGHT(STORE) EIGHT(STORE)
                      EIGHT(STORE));

// Two kinds alternating: the pair runs at the rate of its slower half when they share
// pipes, at the sum of both rates when they do not.
KORVEL_MIX(ShuffleAverage, PAIRS(SHUFFLE, AVERAGE) PAIRS(SHUFFLE, AVERAGE) PAIRS(SHUFFLE, AVERAGE)
                               PAIRS(SHUFFLE, AVERAGE) PAIRS(SHUFFLE, AVERAGE) PAIRS(SHUFFLE, AVERAGE)
                                   PAIRS(SHUFFLE, AVERAGE) PAIRS(SHUFFLE, AVERAGE));
KORVEL_MIX(ShuffleShift, PAIRS(SHUFFLE, SHIFT) PAIRS(SHUFFLE, SHIFT) PAIRS(SHUFFLE, SHIFT) PAIRS(SHUFFLE, SHIFT)
                             PAIRS(SHUFFLE, SHIFT) PAIRS(SHUFFLE, SHIFT) PAIRS(SHUFFLE, SHIFT) PAIRS(SHUFFLE, SHIFT));
KORVEL_MIX(AverageMulHigh, PAIRS(AVERAGE, MULHIGH) PAIRS(AVERAGE, MULHIGH) PAIRS(AVERAGE, MULHIGH)
                               PAIRS(AVERAGE, MULHIGH) PAIRS(AVERAGE, MULHIGH) PAIRS(AVERAGE, MULHIGH)
                                   PAIRS(AVERAGE, MULHIGH) PAIRS(AVERAGE, MULHIGH));

// The zoom 1 scaler's vector: 3 shuffles, 2 averages and 8 logic operations (13, here 4
// vectors and 12 operations more to make 64), then the same with its load and store (15).
#define SCALER13(d, e) SHUFFLE(d) SHUFFLE(e) SHUFFLE(d) AVERAGE(e) AVERAGE(d) AND(e) AND(d) AND(e) AND(d) AND(e) AND(d) AND(e) AND(d)
#define SCALER15(d, e) LOAD(d) STORE(e) SCALER13(d, e)
KORVEL_MIX(ScalerMix, SCALER13(0, 1) SCALER13(2, 3) SCALER13(4, 5) SCALER13(6, 7) EIGHT(AND) AND(0) AND(1) AND(2)
                          AND(3));
KORVEL_MIX(ScalerMixLoadStore, SCALER15(0, 1) SCALER15(2, 3) SCALER15(4, 5) SCALER15(6, 7) AND(0) AND(1) AND(2)
                                   AND(3));

}  // namespace
}  // namespace korvel

#endif

BENCHMARK_MAIN();
