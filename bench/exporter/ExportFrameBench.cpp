// Writing an exported frame: the export frame action's write step (the request for the settings,
// then the PNG written beside the target and moved over it) against a bare QImage::save of the
// same buffer to the same path; goal: at most 1.2 times, at about 0.02, 0.2 and 2 megapixels
// (the last 1920 x 1080). The render that fills the buffer is the same snapshot in both and is
// not measured here.
#include "GrowthTable.h"

#include "engines/glarn/render/FrameRequest.h"
#include "exportpanel/ExportFrameAction.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <vector>

using namespace kesp::ui::exporter;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const struct {
        int width;
        int height;
    } sizes[] = {{192, 108}, {608, 342}, {1920, 1080}};
    std::vector<zdbench::GrowthRow> rows;
    for (const auto& size : sizes) {
        ExportFrameSettings settings;
        settings.format = ExportFrameSettings::Format_PNG;
        settings.channels = 0;
        settings.colorBitDepth = 1000;
        settings.overwrite = true;
        settings.outputPath = folder.filePath(QStringLiteral("frame.png"));
        zdbench::GrowthRow row;
        row.size = size.width * size.height;
        std::vector<std::uint8_t> bare(std::size_t(size.width) * size.height * 3);
        for (std::size_t i = 0; i < bare.size(); ++i)
            bare[i] = std::uint8_t((i * 31) ^ (i >> 7));
        const int runs = size.width >= 1920 ? 9 : 25;
        row.measured = zdbench::MedianMs(runs, [&] {
            std::vector<std::uint8_t> buffer;
            const auto request = ExportFrameAction::FrameRequestFor(settings, size.width, size.height, buffer);
            buffer = bare;
            auto filled = request;
            filled.buffer = buffer.data();
            if (ExportFrameAction::WriteImage(settings, filled).isEmpty())
                std::fprintf(stderr, "the write failed\n");
        });
        row.bare = zdbench::MedianMs(runs, [&] {
            const QImage image(bare.data(), size.width, size.height, size.width * 3, QImage::Format_RGB888);
            if (!image.save(settings.outputPath, "png"))
                std::fprintf(stderr, "the bare save failed\n");
        });
        rows.push_back(row);
    }
    const bool met = zdbench::PrintGrowth("Export frame write step, PNG, by pixels", rows, 1.2);
    return met ? 0 : 2;
}
