// Cold start to the exposed main window: the editor (with private user folders, so every run is
// a first start) and a bare QApplication with a QMainWindow, five runs each; compare the medians.
// Run under the same X server as the tests (xvfb-run ... build/bench/app/bench_app).

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

/// Milliseconds from the start of `program` to its "STEP: main window exposed" line; -1 when
/// the line never came.
double TimeToExposedWindow(const QString& program)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
    environment.insert("XDG_DATA_HOME", home.path() + "/data");
    environment.insert("XDG_CACHE_HOME", home.path() + "/cache");
    environment.insert("XDG_RUNTIME_DIR", home.path());
    environment.insert("ZD_MACHINE_REGISTRY_DIR", home.path() + "/registry");
    environment.insert("ZD_AUDIO_OUTPUT", "null");
    environment.insert("ZD_STARTUP_RECORD", "1");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    process.start(program, QStringList());
    double elapsed = -1;
    QByteArray pending;
    while (process.waitForReadyRead(60000)) {
        pending += process.readAllStandardError();
        if (pending.contains("STEP: main window exposed")) {
            elapsed = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    process.kill();
    process.waitForFinished(30000);
    return elapsed;
}

void Measure(benchmark::State& state, const char* program)
{
    for (auto _ : state) {
        const double ms = TimeToExposedWindow(QString::fromLocal8Bit(program));
        if (ms < 0) {
            state.SkipWithError("the main window was never exposed");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

void BM_EditorColdStartToExposedWindow(benchmark::State& state) { Measure(state, ZD_EDITOR_PROGRAM); }
void BM_BareQtWindowToExposedWindow(benchmark::State& state) { Measure(state, ZD_BARE_PROGRAM); }

BENCHMARK(BM_EditorColdStartToExposedWindow)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQtWindowToExposedWindow)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
