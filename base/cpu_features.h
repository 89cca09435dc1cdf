// What the processor offers beyond the build's baseline, asked once at run time, so that
// a kernel can pick a wider form where it runs and keep its portable form everywhere else.
#pragma once

namespace korvel {

// 1 on an x86 processor with AVX2 (and the system saving its registers), else 0. Always
// 0 on other targets, whose builds carry only the portable kernels.
bool cpuHasAvx2();

// 1 where the processor runs a 256-bit vector operation as two 128-bit halves (AMD's
// first Zen cores), so that kernels may prefer their 128-bit form there; else 0.
bool cpuSplitsWideVectors();

}  // namespace korvel
