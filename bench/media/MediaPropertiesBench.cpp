// Opening "Media Properties" (building the form, loading the model, laying it out and showing
// it) of a movie with 1, 10 and 100 audio streams, against a bare QDialog in the same run with
// 30 rows of the same widget kinds and the same number of stream entries in a list.
// Needs the ffmpeg program to make the movies. Run: ./bench_media_properties

#include "../support/GrowthTable.h"

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "media/MediaSettingsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

/// A short movie with `streams` audio streams.
bool MakeMovie(const QString& path, int streams)
{
    QStringList arguments{"-v",
                          "error",
                          "-y",
                          "-f",
                          "lavfi",
                          "-i",
                          "testsrc2=size=320x240:rate=25:duration=1",
                          "-f",
                          "lavfi",
                          "-i",
                          "sine=frequency=440:sample_rate=48000:duration=1",
                          "-map",
                          "0:v"};
    for (int i = 0; i < streams; ++i)
        arguments << "-map"
                  << "1:a";
    arguments << "-c:v"
              << "libx264"
              << "-pix_fmt"
              << "yuv420p"
              << "-c:a"
              << "pcm_s16le" << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

/// The same widget kinds in a plain grid: line edits, lists, check boxes and labels.
void OpenBare(int streams)
{
    QDialog dialog;
    auto* grid = new QGridLayout(&dialog);
    for (int row = 0; row < 30; ++row) {
        grid->addWidget(new QLabel(QStringLiteral("Caption %1:").arg(row)), row, 0);
        QWidget* editor = nullptr;
        switch (row % 4) {
        case 0: editor = new QLineEdit(QStringLiteral("value")); break;
        case 1: {
            auto* list = new QComboBox;
            for (int i = 0; i < (row == 29 ? streams : 4); ++i)
                list->addItem(QStringLiteral("Item %1").arg(i));
            editor = list;
            break;
        }
        case 2: editor = new QCheckBox(QStringLiteral("From File")); break;
        default: editor = new QLabel(QStringLiteral("value")); break;
        }
        grid->addWidget(editor, row, 1);
    }
    dialog.show();
    QApplication::processEvents();
}

void OpenProperties(const std::shared_ptr<MediaAsset>& asset)
{
    auto* dialog = new media::MediaSettingsDialog(asset, nullptr, nullptr);
    dialog->show();
    QApplication::processEvents();
    dialog->reject();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    const auto backend = std::make_shared<tso::media::QvMediaBackend>();
    const auto rows = zdbench::MeasureSizes({1, 10, 100}, [&](zdbench::GrowthRow& row) {
        const QString path = home.filePath(QStringLiteral("movie%1.mkv").arg(row.size));
        if (!MakeMovie(path, int(row.size))) {
            std::printf("ffmpeg could not make the movie\n");
            return;
        }
        const auto asset = MediaAsset::Create(path.toStdWString());
        asset->Open(backend);
        OpenProperties(asset); // warm up
        row.bare = zdbench::MedianMs(5, [&] { OpenBare(int(row.size)); });
        row.measured = zdbench::MedianMs(5, [&] { OpenProperties(asset); });
    });
    std::printf("sizes are audio streams of the movie\n");
    return zdbench::PrintGrowth("Opening Media Properties", rows, 3.0) ? 0 : 1;
}
