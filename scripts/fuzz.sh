#!/usr/bin/env bash
# Fuzzes the readers of outside input with clang's libFuzzer, by hand: builds the tree with clang,
# AddressSanitizer and libFuzzer's coverage into build-fuzz/ (the fuzz targets of tests/fuzz/ as
# libFuzzer programs), then runs each target for the given seconds from a copy of its seed corpus,
# keeping what it finds in build-fuzz/corpus/<target>/ and any crashing input in
# build-fuzz/crashes/<target>/.
# Usage: scripts/fuzz.sh [seconds per target, default 60] [target...]  (ZD_BUILD_JOBS: build jobs)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(ClientMessages ExportPreset ExportQueue FbxCameras HostWorkItems)
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
if ! command -v clang++ >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang
fi
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZD_FUZZ=ON \
    -DZD_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS="-fsanitize=address,fuzzer-no-link" -DCMAKE_CXX_FLAGS="-fsanitize=address,fuzzer-no-link" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address -shared-libsan" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address -shared-libsan"
fi
# The libraries are shared and linked without undefined symbols: they take clang's shared
# sanitizer runtime, which the programs find beside clang's own libraries.
runtime="$(dirname "$(clang -print-file-name=libclang_rt.asan-x86_64.so)")"
export LD_LIBRARY_PATH="$runtime${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
cmake --build "$build" --parallel "${ZD_BUILD_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"
# The shared runtime is loaded with the libraries, not first: the order check would stop the run.
options="detect_leaks=1:allocator_may_return_null=1:verify_asan_link_order=0"
# The suite's leak suppressions, and those of third-party code only fuzzing reaches.
cat "$root/scripts/lsan.supp" "$root/scripts/lsan-fuzz.supp" >"$build/lsan.supp"
export LSAN_OPTIONS="suppressions=$build/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  crashes="$build/crashes/$target"
  mkdir -p "$corpus" "$crashes"
  cp -n "$root/tests/fuzz/corpus/$target/"* "$corpus/" 2>/dev/null || true
  echo "== $target: $seconds s"
  # The FBX target's allocations are traced by the full unwinder: the system's libraries have no
  # frame pointers, so the fast one stops at operator new, above the assimp function its
  # suppression names. That costs the target nine tenths of its speed, and an input of many
  # allocations its seconds: it has a longer time per input. The others need no suppression
  # that names a function.
  unwind=""
  timeout=10
  if [ "$target" = FbxCameras ]; then
    unwind=":fast_unwind_on_malloc=0"
    timeout=60
  fi
  export ASAN_OPTIONS="$options$unwind"
  if ! "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout="$timeout" \
    -artifact_prefix="$crashes/" "$corpus"; then
    echo "$target found a fault: the input is in $crashes" >&2
    status=1
  fi
done
exit $status
