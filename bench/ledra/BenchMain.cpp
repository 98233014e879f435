// The one entry point of bench_ledra; the other files of this folder only register benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
