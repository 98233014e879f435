#pragma once

// The trimmer panel as the editor builds it, for the benchmarks that show real decoded movies:
// a document with a 25 fps project, the shortcuts controller and the playback library on the
// null output; the panel shown at 640 x 420; a movie added to the project and picked in the bin.

#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/tovel/Tovel.h"
#include "shell/TrimmerPanel.h"
#include "trimmer/TrimmerGpxItem.h"
#include "trimmer/TrimmerModel.h"
#include "trimmer/TrimmerWidget.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace zdbench {

/// Runs the event loop, waiting for events rather than polling, until `done` holds; false when
/// `timeoutMs` passed first.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    bool late = false;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, [&late] { late = true; });
    timeout.start(timeoutMs);
    while (!done() && !late)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

class TrimmerBenchPanel {
public:
    TrimmerBenchPanel()
    {
        qputenv("ZD_AUDIO_OUTPUT", "null");
        kesp::ledra::AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        project = kesp::ledra::Project::Create(settings);
        document = std::make_shared<kesp::ui::common::KespDocument>();
        document->SetShortcutsController(
            std::make_shared<kesp::ui::common::ShortcutsController>(document->ProductEdition(), true));
        document->SetProject(project);
        document->SetTovel(kesp::tovel::Tovel::Create());
        model = kesp::ui::trimmer::TrimmerModel::Create(document);
        bin = kesp::ui::trimmer::TrimmerModel::Create(document);
        panel = std::make_unique<kesp::ui::TrimmerPanel>(model, nullptr);
        panel->resize(640, 420);
        panel->show();
        if (!QTest::qWaitForWindowExposed(panel.get()))
            std::fprintf(stderr, "the trimmer panel was not shown\n");
    }
    ~TrimmerBenchPanel()
    {
        panel.reset();
        model.reset();
        bin.reset();
    }
    TrimmerBenchPanel(const TrimmerBenchPanel&) = delete;
    TrimmerBenchPanel& operator=(const TrimmerBenchPanel&) = delete;

    kesp::ui::trimmer::TrimmerWidget* Widget() const { return panel->Content(); }

    /// Opens the movie at `path`, adds it to the project, picks it in the bin and waits for its
    /// first picture in the trimmer; null when it did not show.
    std::shared_ptr<kesp::ledra::MediaAsset> Show(const QString& path)
    {
        auto media = kesp::ledra::MediaAsset::Create(path.toStdWString());
        media->Open(std::make_shared<tso::media::QvMediaBackend>());
        if (media->IsOffline() || !media->HasVideo()) {
            std::fprintf(stderr, "the movie did not open: %s\n", qPrintable(path));
            return nullptr;
        }
        project->Assets().All().PushBack(media);
        kesp::ui::common::SelectionChangedMsg message(kesp::ui::common::TypeMediaAsset, media->ID(),
                                                      qvtl::QvID::Null());
        bin->Notify(message);
        if (!WaitUntil([this] { return !Widget()->FrameItem()->Image().isNull(); }, 10000)) {
            std::fprintf(stderr, "the trimmer showed no picture of %s\n", qPrintable(path));
            return nullptr;
        }
        return media;
    }

    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ui::common::KespDocument> document;
    std::shared_ptr<kesp::ui::trimmer::TrimmerModel> model;
    /// The media bin's model, whose selection the trimmer follows.
    std::shared_ptr<kesp::ui::trimmer::TrimmerModel> bin;
    std::unique_ptr<kesp::ui::TrimmerPanel> panel;
};

} // namespace zdbench
