// Dropping n still images on the Start panel until they are n composite shots in one undo step
// (the widget's drag events, its progress dialog and its transaction), against filing the same
// images and shots directly in one transaction, in the same run.
// Run under Xvfb: QT_QPA_PLATFORM=xcb xvfb-run -a ./bench_start_panel_drop

#include "../support/GrowthTable.h"

#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "media/MediaCommon.h"
#include "media/MediaModel.h"
#include "shell/StartPanelWidget.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

// Each run builds its own session, so no assets, shots or undo steps carry over from one timed run
// to the next.
struct Session {
    std::shared_ptr<common::KespDocument> document = std::make_shared<common::KespDocument>();
    std::shared_ptr<media::MediaModel> model;
    Session()
    {
        // 100 frames at 25 frames a second make a project of 4 seconds.
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        document->SetProject(Project::Create(settings));
        document->SetSignalSlotController(std::make_shared<common::SignalSlotController>());
        model = media::MediaModel::Create(document);
    }
    // The body runs before the members are destroyed, so the undo commands are deleted while the
    // model and the document still exist.
    ~Session() { document->CommandProcessor().UndoStack()->clear(); }
};

/// n distinct stills (different names, no shared sequence pattern).
QStringList WriteImages(const QTemporaryDir& folder, int n)
{
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QStringList paths;
    for (int i = 0; i < n; ++i) {
        const QString path = QDir(folder.path()).filePath(QStringLiteral("still-%1-x.png").arg(i));
        image.save(path);
        paths << path;
    }
    return paths;
}

// Takes its own copy because nth_element reorders it. The list must not be empty. Five times give
// index 2, the third smallest; an even count gives the upper of the two middle values.
double MedianOf(std::vector<double> times)
{
    std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 2), times.end());
    return times[times.size() / 2];
}

// Median of five drops in milliseconds. The session, the widget and the list of URLs are made
// before the clock starts, and sendEvent returns only once the event is handled, so the time
// covers just the work done inside the two handlers.
double DropMs(const QStringList& files)
{
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        Session session;
        common::StartPanelWidget widget(session.model, nullptr);
        widget.show();
        // Handles the events queued by show() now, so that they don't fall into the timed part.
        QCoreApplication::processEvents();
        // The drag events keep only a pointer to this object, so it has to outlive both.
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : files)
            urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        const auto start = std::chrono::steady_clock::now();
        // The enter has to come first: QApplication passes a drop on to the widget that accepted
        // the drag enter.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &enter);
        QDropEvent drop(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &drop);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return MedianOf(times);
}

double DirectMs(const QStringList& files)
{
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        Session session;
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::shared_ptr<AbstractAsset>> assets;
        {
            // The inner scope closes the transaction before the clock is read, so the cost of
            // ending it is counted too.
            common::CommandTransaction transaction(session.model, QStringLiteral("Make Composite Shots"));
            for (const QString& path : files) {
                auto image = ImageAsset::Create(path.toStdWString());
                common::AssetUtilities::RegisterAsset(session.model, nullptr, image, 1, 1);
                assets.push_back(image);
            }
            media::MediaCommon::MakeCompositeShots(session.model, assets, false);
        }
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return MedianOf(times);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTemporaryDir home;
    // Set before the first session or widget exists, so that whatever looks up HOME from then on
    // finds an empty folder, which is removed when main ends.
    qputenv("HOME", home.path().toUtf8());
    QTemporaryDir folder;
    const QStringList all = WriteImages(folder, 500);
    const auto rows = zdbench::MeasureSizes({5, 50, 500}, [&](zdbench::GrowthRow& row) {
        // The images are written once and each size takes a prefix: size 5 gets still-0-x.png to
        // still-4-x.png.
        const QStringList files = all.mid(0, row.size);
        // The result is dropped: this pass takes the cost of first use, which would otherwise
        // count against the direct side alone, as it is timed first.
        DirectMs(files); // warm
        row.bare = DirectMs(files);
        row.measured = DropMs(files);
    });
    // The exit code follows the table's result, 0 for true and 1 for false, so a calling script
    // can act on it.
    return zdbench::PrintGrowth("Dropping n stills on the Start panel until they are n composite shots", rows, 1.5) ? 0
                                                                                                                    : 1;
}
