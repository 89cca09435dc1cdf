/*
 * Answers two questions about the processor through compiler builtins, each asked on first use and
 * then kept in a function-local static.
 */
#include "base/cpu_features.h"

namespace korvel {

bool cpuHasAvx2() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

bool cpuSplitsWideVectors() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  static const bool splits = (__builtin_cpu_init(), __builtin_cpu_is("znver1"));
  return splits;
#else
  return false;
#endif
}

}  // namespace korvel
