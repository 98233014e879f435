/*
 * Times single matrix, point and quaternion operations, with inputs prepared before each loop. The
 * product and point loops feed each result into the next round, so no round can be skipped or run
 * ahead of the one before. DoNotOptimize keeps results that nothing else reads.
 */
#include "qvtl/matl/QvMatrix.h"
#include "qvtl/matl/QvQuaternion.h"

#include <benchmark/benchmark.h>

using namespace qvtl::matl;

static void MatrixProductFloat(benchmark::State& state)
{
    QvMatrix4_32f a;
    a.RotateZ(0.3f);
    QvMatrix4_32f b;
    b.RotateX(0.2f);
    for (auto _ : state) {
        a *= b;
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(MatrixProductFloat);

static void MatrixProductDouble(benchmark::State& state)
{
    QvMatrix4_64f a;
    a.RotateZ(0.3);
    QvMatrix4_64f b;
    b.RotateX(0.2);
    for (auto _ : state) {
        a *= b;
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(MatrixProductDouble);

static void MatrixInvert(benchmark::State& state)
{
    QvMatrix4_32f m;
    m.RotateY(0.4f);
    m[12] = 3.0f;
    for (auto _ : state) {
        // Invert works in place, so each round starts from a fresh copy; the time includes that
        // copy and the invertibility test.
        QvMatrix4_32f copy = m;
        if (copy.IsInvertible())
            copy.Invert();
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(MatrixInvert);

static void TransformPoint(benchmark::State& state)
{
    QvMatrix4_32f m;
    m.Ortho(0, 1920, 1080, 0, -1, 1);
    QvPoint3_32f p{10, 20, 0};
    for (auto _ : state) {
        p = m.TransformPoint(p);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(TransformPoint);

static void EulerAngles(benchmark::State& state)
{
    QvMatrix4_32f m;
    m.RotateX(0.3f);
    m.RotateY(0.2f);
    const QvQuaternion q = QuaternionFromMatrix(m);
    for (auto _ : state)
        benchmark::DoNotOptimize(QuaternionToEulerAngles(q));
}
BENCHMARK(EulerAngles);

BENCHMARK_MAIN();
