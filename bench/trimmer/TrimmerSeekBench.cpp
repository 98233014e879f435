// Scrubbing in the trimmer: its slider moved to n random frames of a 10 s 1080p H.264 movie, as a
// drag moves it, each seek timed until its picture is on the trimmer's frame item (decoded at
// full size through the asset's reader on the previewer's worker and handed to the GUI thread),
// against a bare FFmpeg program seeking, decoding and converting the same frames to BGRA in the
// same order: once decoding on one thread, once on the threads FFmpeg picks, as the media reader
// does. Goal: at most 1.3 times the bare program. The repaint that then puts the picture on
// screen is timed apart.

#include "bench/support/BareFfmpegDecoder.h"
#include "bench/support/GrowthTable.h"
#include "bench/support/TestMovie.h"
#include "bench/trimmer/TrimmerBenchPanel.h"

#include "trimmer/TrimmerGraphicsView.h"
#include "widgets/TrimmerSlider.h"

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kFrames = 250;

/// `count` frames of the movie in a fixed random order, never the same frame twice in a row
/// (the slider would not move).
std::vector<int> RandomFrames(int count)
{
    std::mt19937 random(113);
    std::uniform_int_distribution<int> pick(0, kFrames - 1);
    std::vector<int> frames;
    while (int(frames.size()) < count) {
        const int frame = pick(random);
        if (frames.empty() || frames.back() != frame)
            frames.push_back(frame);
    }
    return frames;
}

/// A frame away from `frame`, where each run starts so that its first seek moves the slider.
int Away(int frame) { return (frame + kFrames / 2) % kFrames; }

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QTemporaryDir folder;
    const QString movie = zdbench::MakeTestMovie(folder.path(), QStringLiteral("testsrc2_1080p.mp4"));
    if (movie.isEmpty())
        return 1;
    zdbench::TrimmerBenchPanel trimmer;
    if (!trimmer.Show(movie))
        return 1;
    kesp::ui::trimmer::TrimmerWidget* widget = trimmer.Widget();
    QSlider* slider = widget->Slider();
    QWidget* viewport = widget->View()->viewport();
    zdbench::BareFfmpegDecoder bare(movie.toStdString());
    zdbench::BareFfmpegDecoder threaded(movie.toStdString(), 0);
    if (!bare.IsOpen() || !threaded.IsOpen() || slider->maximum() != kFrames - 1) {
        std::fprintf(stderr, "the movie has %d frames in the trimmer; the bare decoder %s\n", slider->maximum() + 1,
                     bare.IsOpen() && threaded.IsOpen() ? "opened it" : "could not open it");
        return 1;
    }
    const int width = bare.Width();
    const int height = bare.Height();
    std::vector<std::uint8_t> buffer(std::size_t(width) * std::size_t(height) * 4);

    const std::vector<int> frames = RandomFrames(200);
    bool shown = true;
    // Moves the slider and waits for the picture: false when none came within 10 s.
    const auto seek = [&](int frame) {
        const qint64 before = widget->FrameItem()->Image().cacheKey();
        slider->setValue(frame);
        return zdbench::WaitUntil([&] { return widget->FrameItem()->Image().cacheKey() != before; }, 10000);
    };
    std::printf("  %8s %18s %18s %18s %18s\n", "seeks", "trimmer median ms", "bare median ms", "threaded median ms",
                "repaint median ms");
    std::vector<zdbench::GrowthRow> threadedRows;
    const auto rows = zdbench::MeasureSizes({2, 20, 200}, [&](zdbench::GrowthRow& row) {
        const std::vector<int> seeks(frames.begin(), frames.begin() + row.size);
        const int runs = row.size < 200 ? 3 : 1;
        std::vector<double> bareEach, threadedEach, trimmerEach, repaints, bareRuns, threadedRuns, trimmerRuns;
        // Decodes the run's frames with one bare decoder, from a frame away from the first.
        const auto bareRun = [&](zdbench::BareFfmpegDecoder& decoder, std::vector<double>& each,
                                 std::vector<double>& totals) {
            decoder.Frame(Away(seeks.front()), width, height, buffer.data(), width * 4);
            double total = 0.0;
            for (int frame : seeks) {
                const auto start = std::chrono::steady_clock::now();
                decoder.Frame(frame, width, height, buffer.data(), width * 4);
                const double took = zdbench::ElapsedMs(start);
                each.push_back(took);
                total += took;
            }
            totals.push_back(total);
        };
        // Each run starts from the same place on both sides, a frame away from the first seek,
        // and the two sides take turns, so that a change in the machine's load meets both.
        for (int run = 0; run < runs && shown; ++run) {
            bareRun(bare, bareEach, bareRuns);
            bareRun(threaded, threadedEach, threadedRuns);
            shown = seek(Away(seeks.front()));
            double total = 0.0;
            for (int frame : seeks) {
                if (!shown)
                    break;
                const auto start = std::chrono::steady_clock::now();
                shown = seek(frame);
                if (!shown)
                    std::fprintf(stderr, "no picture of frame %d came\n", frame);
                const double took = zdbench::ElapsedMs(start);
                trimmerEach.push_back(took);
                total += took;
                const auto paint = std::chrono::steady_clock::now();
                viewport->repaint();
                repaints.push_back(zdbench::ElapsedMs(paint));
            }
            trimmerRuns.push_back(total);
        }
        row.bare = zdbench::Median(bareRuns);
        row.measured = zdbench::Median(trimmerRuns);
        zdbench::GrowthRow threadedRow = row;
        threadedRow.bare = zdbench::Median(threadedRuns);
        threadedRows.push_back(threadedRow);
        std::printf("  %8d %18.2f %18.2f %18.2f %18.2f\n", row.size, zdbench::Median(trimmerEach),
                    zdbench::Median(bareEach), zdbench::Median(threadedEach), zdbench::Median(repaints));
    });
    if (!shown)
        return 1;
    const bool single = zdbench::PrintGrowth("Trimmer: the slider moved to n random frames of a 1080p movie, each "
                                             "until its picture is on the frame item, against a bare FFmpeg seek, "
                                             "decode on one thread and BGRA conversion of the same frames (all seeks "
                                             "of a run, ms)",
                                             rows, 1.3);
    const bool both = zdbench::PrintGrowth("The same seeks against the bare program decoding on the threads FFmpeg "
                                           "picks, as the media reader does",
                                           threadedRows, 1.3);
    return single && both ? 0 : 1;
}
