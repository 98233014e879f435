// The media bin's two costs that grow with the bin, beside bare baselines measured in the same run:
// - importing n files (a third each H.264 clips, WAVs and 1920 x 1080 PNGs) until every row shows
//   its thumbnail, against a sequential probe and first-frame decode of each clip, a probe of each
//   WAV, a scaled read of each PNG and a QTreeWidget of n rows with item widgets;
// - opening a bin of n assets in list mode, against a shown QTreeWidget of n rows with item widgets.
// Run under Xvfb: QT_QPA_PLATFORM=xcb xvfb-run -a ./bench_media

#include "../support/GrowthTable.h"

#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/qvmedia/QvMediaProbe.h"
#include "media/AbstractMediaWidget.h"
#include "media/MediaActions.h"
#include "media/MediaModel.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaPreviewer.h"
#include "media/MediaTreeWidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUndoStack>

#include <memory>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

const QString kFixtures = QStringLiteral(ZD_MEDIA_FIXTURES);

std::shared_ptr<Project> NewProject()
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    return Project::Create(settings);
}

/// n files in `folder`: clips, WAVs and 1080p PNGs in turn.
QStringList MakeFiles(const QString& folder, int n)
{
    const QString png = QDir(folder).filePath("frame.png");
    if (!QFile::exists(png)) {
        QImage image(1920, 1080, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        image.save(png);
    }
    QStringList files;
    for (int i = 0; i < n; ++i) {
        const int kind = i % 3;
        const QString name = QStringLiteral("%1_%2.%3")
                                 .arg(i)
                                 .arg(n)
                                 .arg(kind == 0       ? "mp4"
                                          : kind == 1 ? "wav"
                                                      : "png");
        const QString path = QDir(folder).filePath(QStringLiteral("f%1_%2").arg(n).arg(name));
        if (!QFile::exists(path))
            QFile::copy(kind == 0 ? kFixtures + "/clip.mp4" : kind == 1 ? kFixtures + "/tone.wav" : png, path);
        files << path;
    }
    return files;
}

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

/// A shown tree of n rows, each with a label widget: the floor of any bin view.
void BareTree(int n)
{
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    tree.resize(400, 800);
    for (int i = 0; i < n; ++i) {
        auto* item = new QTreeWidgetItem(&tree);
        auto* label = new QLabel(QStringLiteral("Asset %1").arg(i));
        tree.setItemWidget(item, 0, label);
    }
    tree.show();
    Settle();
}

double BareImportMs(const QStringList& files)
{
    return zdbench::MedianMs(1, [&] {
        tso::media::QvMediaBackend backend;
        for (const QString& path : files) {
            if (path.endsWith(".mp4")) {
                const auto reader = backend.OpenReader(path.toStdWString(), std::wstring());
                VideoFramePixels pixels;
                reader->ReadVideoFrame(0, pixels);
            } else if (path.endsWith(".wav")) {
                tso::media::QvMediaProbe::Probe(path);
            } else {
                QImageReader reader(path);
                QImage image = reader.read();
                image = image.scaled(106, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            }
        }
        BareTree(files.size());
    });
}

bool AllThumbnailsShown(media::MediaTreeWidget* tree)
{
    for (const auto& [id, asset] : tree->Model()->Assets()) {
        auto* row = tree->RowWidget(id);
        if (!row || !row->Thumbnail() || row->Thumbnail()->pixmap(Qt::ReturnByValue).isNull())
            return false;
    }
    return true;
}

double ImportMs(const QStringList& files)
{
    auto document = std::make_shared<common::KespDocument>();
    document->SetProject(NewProject());
    auto model = media::MediaModel::Create(document);
    media::MediaPanelWidget panel(model, qvtl::QvID::Generate(), nullptr);
    panel.resize(400, 800);
    panel.show();
    Settle();
    QElapsedTimer clock;
    clock.start();
    panel.Actions()->ImportFiles(files);
    while (!AllThumbnailsShown(panel.Tree()) && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    document->CommandProcessor().UndoStack()->clear();
    return ms;
}

double OpenListModeMs(int n)
{
    auto document = std::make_shared<common::KespDocument>();
    auto project = NewProject();
    for (int i = 0; i < n; ++i) {
        auto plane = SolidAsset::Create(QStringLiteral("Plane %1").arg(i).toStdWString(), KespColor(1, 0, 0, 1, false),
                                        64, 36, 1.0);
        project->Bin()->AppendAsset(plane);
        project->Assets().All().PushBack(plane);
    }
    project->Metadata().SetIntegerValue(project->ID(), 4600, 1000);
    document->SetProject(project);
    return zdbench::MedianMs(3, [&] {
        auto model = media::MediaModel::Create(document);
        media::MediaPanelWidget panel(model, qvtl::QvID::Generate(), nullptr);
        panel.resize(400, 800);
        panel.show();
        Settle();
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    AbstractMediaBackend::SetDefault(std::make_shared<tso::media::QvMediaBackend>());
    QTemporaryDir folder;
    bool met = true;

    // "open" as the first argument measures only the opening of a bin.
    const bool openOnly = argc > 1 && QByteArray(argv[1]) == "open";
    if (!openOnly) {
        const auto import = zdbench::MeasureSizes({3, 30, 300}, [&](zdbench::GrowthRow& row) {
            const QStringList files = MakeFiles(folder.path(), row.size);
            row.bare = BareImportMs(files);
            row.measured = ImportMs(files);
        });
        met = zdbench::PrintGrowth("Import until every thumbnail shows", import, 1.5) && met;
    }

    const auto open = zdbench::MeasureSizes({20, 200, 2000}, [&](zdbench::GrowthRow& row) {
        row.bare = zdbench::MedianMs(3, [&] { BareTree(row.size); });
        row.measured = OpenListModeMs(row.size);
    });
    met = zdbench::PrintGrowth("Opening a bin in list mode", open, 2.0) && met;
    AbstractMediaBackend::SetDefault(nullptr);
    return met ? 0 : 1;
}
