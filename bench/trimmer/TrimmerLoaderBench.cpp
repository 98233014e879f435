// The trimmer's frame loader handing over N frames of a 1080p H.264 clip in order, as forward
// playback takes them (each asked for 1 ms after the last), against a bare FFmpeg program decoding the same frames one
// after another into one reused BGRA buffer. Frames the loader could not hand over in time are counted.

#include "bench/support/BareFfmpegDecoder.h"
#include "bench/support/GrowthTable.h"
#include "bench/support/TestMovie.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "trimmer/TrimmerFrameLoader.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    const QString video = zdbench::MakeTestMovie(folder.path(), QStringLiteral("testsrc2_1080p.mp4"));
    const auto asset = kesp::ledra::MediaAsset::Create(video.toStdWString());
    asset->Open(std::make_shared<tso::media::QvMediaBackend>());
    int skipped = 0;
    const auto rows = zdbench::MeasureSizes({2, 20, 200}, [&](zdbench::GrowthRow& row) {
        const int count = row.size;
        std::vector<std::uint8_t> buffer(std::size_t(1920) * 1080 * 4);
        row.bare = zdbench::MedianMs(3, [&] {
            zdbench::BareFfmpegDecoder decoder(video.toStdString());
            for (int frame = 0; frame < count; ++frame)
                decoder.Frame(frame, 1920, 1080, buffer.data(), 1920 * 4);
        });
        kesp::ui::trimmer::TrimmerFrameLoader loader;
        loader.SetAsset(asset);
        if (!loader.HasReader())
            std::fprintf(stderr, "the loader has no reader: %s\n", asset->IsOffline() ? "offline" : "online");
        row.measured = zdbench::MedianMs(3, [&] {
            // The request's own 200 ms head start is the loader's design and counted in.
            loader.Request(0, count, 2);
            // A playing engine asks a frame period after the last frame; here 1 ms after it, so
            // that the worker has taken up the next frame when it is asked for.
            for (int frame = 0; frame < count; ++frame) {
                if (!loader.TakeFrame(frame))
                    ++skipped;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            loader.Stop();
        });
    });
    std::printf("frames the loader did not hand over in time: %d\n", skipped);
    return zdbench::PrintGrowth("The trimmer's frame loader handing over N 1080p frames in order, against a bare "
                                "FFmpeg sequential decode into one reused BGRA buffer",
                                rows, 1.25)
        ? 0
        : 1;
}
