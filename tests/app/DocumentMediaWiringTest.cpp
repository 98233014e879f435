/*
 * Connects a KespDocument to a MediaHandler, a Tovel playback library, a render manager and a
 * project, in two different orders, and checks that the handler ends up with the same services
 * either way. Real audio then has to come through: the handler's signals for conformed samples and
 * waveform previews are counted by spies. These signals arrive while the event loop is pumped, so
 * the test waits for counts instead of checking at once.
 */
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/tovel/Tovel.h"
#include "projectio/MediaHandler.h"
#include "render/RenderManager.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

// The asset is opened with a media backend before it joins the project, so the project already
// holds readable audio when the document receives it.
std::shared_ptr<ledra::Project> ProjectWithAudio()
{
    ledra::AudioVideoSettings settings;
    settings.SetAudioSampleRate(ledra::AudioSamplingRate_48000);
    auto project = ledra::Project::Create(settings);
    const QString file = QDir::cleanPath(ZD_TEST_DATA_DIR "/../../engines/qvmedia/data/audio_only.wav");
    auto asset = ledra::MediaAsset::Create(file.toStdWString());
    asset->Open(std::make_shared<tso::media::QvMediaBackend>());
    project->Assets().All().PushBack(asset);
    return project;
}

// Processes events until the spy has seen the wanted number of signals or 20 seconds have passed.
// The count is a running total, and extra signals still satisfy it.
bool WaitFor(QSignalSpy& spy, int count)
{
    QElapsedTimer clock;
    clock.start();
    while (spy.count() < count && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return spy.count() >= count;
}

} // namespace

TEST(DocumentMediaWiring, TheHandlerGetsItsServicesInEitherOrderAndEachNewProjectsAudio)
{
    zdtest::TempFolder cache;
    for (const bool handlerFirst : {true, false}) {
        SCOPED_TRACE(handlerFirst ? "handler first" : "services first");
        auto document = std::make_shared<KespDocument>();
        auto tovel = kesp::tovel::Tovel::Create();
        // Each order has its own cache folder, so the second pass cannot be served from results of
        // the first.
        ASSERT_EQ(tovel->Initialize(cache.Path(handlerFirst ? "a" : "b")), kesp::tovel::Tovel::InitResult_Ok);
        auto renderManager = std::make_shared<kesp::ui::viewer::RenderManager>();
        auto handler = MediaHandler::Create();
        // The spies are attached before any setter runs; a signal sent during the wiring would
        // otherwise go uncounted.
        QSignalSpy conformed(handler.get(), &MediaHandler::AudioSamplesAvailable);
        QSignalSpy previewed(handler.get(), &MediaHandler::WaveformPreviewAvailable);
        const auto project = ProjectWithAudio();
        if (handlerFirst) {
            document->SetMediaHandler(handler);
            document->SetTovel(tovel);
            document->SetRenderManager(renderManager);
            document->SetProject(project);
        } else {
            document->SetTovel(tovel);
            document->SetRenderManager(renderManager);
            document->SetProject(project);
            document->SetMediaHandler(handler);
        }
        EXPECT_EQ(document->Tovel(), tovel);
        EXPECT_EQ(handler->PlaybackLibrary(), tovel);
        EXPECT_EQ(handler->RenderManager(), renderManager);
        EXPECT_EQ(handler->Signals(), document->Signals());
        EXPECT_EQ(handler->Project(), project);
        EXPECT_TRUE(WaitFor(conformed, 1));
        EXPECT_TRUE(WaitFor(previewed, 1));

        // A new project is conformed and previewed as well.
        const auto next = ProjectWithAudio();
        document->SetProject(next);
        EXPECT_EQ(handler->Project(), next);
        // The spies were not cleared, so 2 means one signal from the first project and at least
        // one more since.
        EXPECT_TRUE(WaitFor(conformed, 2));
        EXPECT_TRUE(WaitFor(previewed, 2));
        // Lets go of the project while the handler and its services are still alive.
        document->SetProject(nullptr);
    }
}
