// The one entry point of bench_ledra; the other files of this folder only register benchmarks.
#include "ChildRun.h"

#include <benchmark/benchmark.h>

#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--peak-rss") == 0)
        return zdbench::RunPeakRssChild(argv[2], argv[3], argv[4]);
    if (argc == 5 && std::strcmp(argv[1], "--first-open") == 0)
        return zdbench::RunFirstOpenChild(argv[2], argv[3], argv[4]);
    zdbench::SetProgram(argv[0]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
