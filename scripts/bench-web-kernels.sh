#!/usr/bin/env bash
# The pixel kernels as the browser edition runs them: bench/web/kernels.cpp compiled by
# emscripten with WebAssembly SIMD (as the edition is built) and without, run under node.
# scripts/bench-web-kernels.sh [OUT_DIR]  (default build-web/bench)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh web
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
out=${1:-build-web/bench}
mkdir -p "$out"
sources=(bench/web/kernels.cpp codec/raw_kernels.cpp display/scaler_kernels.cpp display/frame_scalers.cpp
         base/cpu_features.cpp)
for form in simd plain; do
  flags=(-std=c++20 -O3 -I.)
  [ "$form" = simd ] && flags+=(-msimd128)
  em++ "${flags[@]}" "${sources[@]}" -o "$out/kernels-$form.js"
  echo "== WebAssembly ${form}"
  node --no-experimental-fetch "$out/kernels-$form.js"
done
