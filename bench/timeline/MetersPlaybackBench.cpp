// Playback of a shot with four sound layers on the null output with meters open: the interface
// thread's processor time while the meters poll the library and repaint, against a bare 10 ms
// timer that reads an atomic frame and repaints the same bar rectangles (goal: at most 2x). Runs
// for 1, 10 and 100 meters, one second of playback each; prints the ratio and the growth.

#include "bench/support/MonoWav.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"
#include "timeline/AudioMetersWidget.h"

#include <QApplication>
#include <QDataStream>
#include <QEventLoop>
#include <QFile>
#include <QGridLayout>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace kesp::ledra;

// 250 frames at 25 fps make ten seconds of tone (480,000 samples), far more than the single second
// each run plays, so playback does not reach the end of the shot.
constexpr int Rate = 48000;
constexpr int Fps = 25;
constexpr int Frames = 250;

// Counts the processor time of the calling thread only: time asleep in the event loop and work
// done on other threads do not appear. A reading means something only as the difference from an
// earlier one on the same thread.
double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void WriteTone(const QString& path)
{
    // A tone whose level swells, so that the meters keep changing.
    zdbench::WriteMonoWav(path, Rate, Frames * Rate / Fps, 16383.0, [](int i) {
        // The first factor is the level: it starts at 0.5 and swings between 0 and 1 about every
        // 1.05 seconds (2 pi / 6), so a one-second run sees nearly a whole swell. The product
        // stays within -1 to 1.
        return (0.5 + 0.5 * std::sin(i * 6.0 / Rate)) * std::sin(2.0 * M_PI * 1000.0 * i / Rate);
    });
}

/// The bare baseline: two bars filled to a level read from an atomic.
class BareMeter : public QWidget {
public:
    // The counter is borrowed, not owned, and must outlive the widget.
    explicit BareMeter(std::atomic<int>* frame)
        : m_frame(frame)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The max keeps the remainder defined when the widget has no height. At 60 by 300 pixels
        // and frame 10, the level is 70 and each bar 16 wide; the green runs from y 209 to 279,
        // where the black bar also ends.
        const int level = (m_frame->load() * 7) % std::max(height(), 1);
        const int bar = (width() - 27) / 2;
        painter.fillRect(QRect(25, 31, bar, height() - 52), Qt::black);
        painter.fillRect(QRect(26 + bar, 31, bar, height() - 52), Qt::black);
        painter.fillRect(QRect(25, height() - 21 - level, bar, level), Qt::green);
        painter.fillRect(QRect(26 + bar, height() - 21 - level, bar, level), Qt::green);
    }

private:
    std::atomic<int>* m_frame;
};

/// Runs the event loop for a second; the interface thread's processor seconds.
double RunForASecond()
{
    // The one-shot timer ends the loop after a second of wall time, while the result holds only
    // the part of it this thread spent working. A caller must have its playback or timer running
    // already.
    const double start = ThreadCpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    return ThreadCpuSeconds() - start;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the application and the library are created, so that whatever reads the variable
    // during their construction finds it.
    qputenv("ZD_AUDIO_OUTPUT", "null");
    QApplication application(argc, argv);
    // Declared ahead of the project and the library, so the WAV is removed only after both local
    // handles are gone.
    QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("tone.wav"));
    WriteTone(wav);
    AudioVideoSettings settings;
    settings.SetFrameRate(Fps);
    settings.SetFrameCount(Frames);
    auto project = Project::Create(settings);
    auto shot = CompositionAsset::Create(L"Shot", settings);
    project->Assets().All().PushBack(shot);
    auto sound = MediaAsset::Create(wav.toStdWString());
    sound->SetMediaInfo(false, true, 0, 0, Fps, Frames);
    project->Assets().All().PushBack(sound);
    for (int i = 0; i < 4; ++i) {
        // The layers name the sound by its ID alone, which is why the sound was put in the
        // project's asset list first. All four share one file.
        auto layer = AssetLayer::Create(sound->ID(), L"Tone", 0, Frames, false, true);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(layer);
    }
    auto library = kesp::tovel::Tovel::Create();
    library->SetAudioOutput(std::make_shared<kesp::tovel::NullAudioOutput>());
    auto document = std::make_shared<kesp::ui::common::KespDocument>();
    document->SetTovel(library);
    const auto& playback = library->Playback();
    playback->Initialize(project, shot);
    // Done ahead of the measurements, so that decoding falls in none of the timed seconds.
    playback->PlayFrame(0); // decodes the tone once

    double previous = 0.0;
    std::printf("%8s %14s %14s %8s %8s\n", "meters", "meters ms", "bare ms", "ratio", "growth");
    for (const int count : {1, 10, 100}) {
        double metered = 0.0;
        {
            // Each half has its own scope: the window and its meters are destroyed at its end, so
            // they cannot add work to the next measurement.
            QWidget window;
            auto* grid = new QGridLayout(&window);
            for (int i = 0; i < count; ++i) {
                auto* meter = new kesp::ui::common::AudioMetersWidget(&window);
                meter->setFixedSize(60, 300);
                meter->SetDocument(document);
                grid->addWidget(meter, i / 20, i % 20);
            }
            window.show();
            // Lets the showing and first layout happen before the clock is read, as the start of
            // playback does below.
            QCoreApplication::processEvents();
            playback->PlayFromFrame(0, kesp::tovel::PlaybackDirection_Forward, 1, nullptr, nullptr);
            metered = RunForASecond();
            playback->Stop();
            QCoreApplication::processEvents();
        }
        double bare = 0.0;
        {
            // Declared before the window, so the counter is still alive while the meters that
            // point to it are destroyed.
            std::atomic<int> frame{0};
            QWidget window;
            auto* grid = new QGridLayout(&window);
            std::vector<BareMeter*> meters;
            for (int i = 0; i < count; ++i) {
                auto* meter = new BareMeter(&frame);
                meter->setFixedSize(60, 300);
                // From here the window owns the meter; the vector keeps plain pointers for the
                // timer to use.
                meter->setParent(&window);
                grid->addWidget(meter, i / 20, i % 20);
                meters.push_back(meter);
            }
            window.show();
            QCoreApplication::processEvents();
            QTimer timer;
            timer.setInterval(10);
            // Declared after the window, the timer is destroyed first and cannot fire into deleted
            // meters. A timeout only asks for repaints; the painting follows in the same event
            // loop and so is counted too.
            QObject::connect(&timer, &QTimer::timeout, [&] {
                frame.fetch_add(1);
                for (BareMeter* meter : meters)
                    meter->update();
            });
            timer.start();
            bare = RunForASecond();
        }
        // The floor of 1e-9 avoids a division by zero. The temporary byte array lives until the
        // whole call ends, so its text is valid while printing; the first row has no predecessor
        // and prints a dash.
        std::printf("%8d %14.2f %14.2f %8.2f %8s\n", count, metered * 1000.0, bare * 1000.0,
                    metered / std::max(bare, 1e-9),
                    previous > 0.0 ? QByteArray::number(metered / previous, 'f', 2).constData() : "-");
        previous = metered;
    }
    // The goal is printed for the reader and not enforced: the exit code is 0 whatever the ratios.
    std::printf("goal: meters at most 2x the bare timer's processor time\n");
    return 0;
}
