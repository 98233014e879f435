// From the trimmer's insert and overlay to the frames the sequence viewer shows: real FFmpeg-made
// videos opened through the media backend, the document's signals as the trimmer's buttons emit
// them, the editor panel's handling, the undo stack, the render thread and engine on Mesa, the
// copy an OpenGL view makes, and the project file written and read again.

#include "support/GLTestContext.h"
#include "support/ShotModelFixture.h"
#include "support/TempFolder.h"

#include "RenderThreadDoubles.h"
#include "engines/glarn/TestVideoWriter.h"

#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/KespSignals.h"
#include "common/MimeFormat.h"
#include "common/SignalSlotController.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "engines/glarn/Glarn.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/zelk/BuiltInEffects.h"
#include "inspector/TimelinePropertyTree.h"
#include "projectio/ProjectIO.h"
#include "projectio/ProjectLoadResult.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvTexture.h"
#include "render/GlarnJob.h"
#include "render/GlarnThread.h"
#include "render/TimelineProxies.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"
#include "sequence/TransitionTools.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "sequence/timeline/SequenceTrackGpxItem.h"
#include "shell/TimelineControlPanel.h"

#include <GL/glew.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QSplitter>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

using namespace kesp::ui::viewer;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kEdition = 5000;

using Rgb = std::array<int, 3>;

// The two fixtures' pictures: frame n of the 25 fps video is red n; frame n of the 50 fps one is
// red n / 2, green 200 on odd frames, blue 255.
Rgb Av25Frame(int n) { return {n, 0, 0}; }
Rgb Av50Frame(int n) { return {n / 2, n % 2 == 1 ? 200 : 0, 255}; }

QString WriteVideo(const zdtest::TempFolder& folder, const char* name, int rate, int frames, Rgb (*picture)(int))
{
    const QString path = folder.Path(name);
    zdtest::video::VideoSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.rate = rate;
    spec.frames = frames;
    std::string error;
    EXPECT_TRUE(zdtest::video::WriteVideo(
        path.toStdString(), spec,
        [picture](int n, AVFrame& frame) {
            const Rgb colour = picture(n);
            zdtest::video::FillBgr0(frame, colour[0], colour[1], colour[2]);
        },
        &error))
        << error;
    return path;
}

class SequenceEditFramesTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        context = zdtest::SharedGLContext();
        ASSERT_TRUE(kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0));
        document->SetRenderContext(context);
        BuildShot(0, 50);
        auto& settings = project->Sequence()->Settings();
        settings.SetWidth(kWidth);
        settings.SetHeight(kHeight);
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(1000);

        av25 = Open(WriteVideo(folder, "av25.mkv", 25, 200, Av25Frame));
        av50 = Open(WriteVideo(folder, "av50.mkv", 50, 400, Av50Frame));
        // 200 frames of the 50 fps video from the sequence's start.
        auto held = kesp::ledra::AssetVisualObject::Create(av50);
        held->SetFrames(0, 200);
        Track()->InsertObject(held);
        kesp::ui::common::AssetUtilities::AddAssetInstance(project->Assets(), held->AssetInstance());

        // The viewer shows the sequence.
        project->Metadata().SetIntegerValue(project->ID(), 11000, kesp::ui::common::TypeSequence);
        project->Metadata().SetQvIDValue(project->ID(), 11001, project->Sequence()->ID());
        sequenceModel = kesp::ui::sequence::SequenceModel::Create(document);
        sequenceModel->Reset();
        panel = std::make_unique<kesp::ui::sequence::EditorSequenceWidget>(sequenceModel, nullptr);
        proxy = MakeSequenceProxy(sequenceModel, project->Sequence(), nullptr);
        proxy->RecreateView(kWidth, kHeight, 1);
        proxy->SetCamera(kesp::glarn::GlarnCamera::CreateDefaultCamera(kWidth, kHeight, 1.0));

        plugins = std::make_shared<zdtest::RecordingPluginManager>();
        gui = kesp::glarn::Glarn::Create({}, nullptr, "test", "test", false, false, false);
        frameBuffer = qvtl::gl::QvFrameBuffer::Create();
        started = std::make_unique<zdtest::StartedThread>(plugins);
        started->thread->SetProject(project);
    }

    void TearDown() override
    {
        started.reset();
        panel.reset();
    }

    std::shared_ptr<kesp::ledra::MediaAsset> Open(const QString& path)
    {
        auto media = kesp::ledra::MediaAsset::Create(path.toStdWString());
        media->Open(std::make_shared<tso::media::QvMediaBackend>());
        EXPECT_FALSE(media->IsOffline());
        project->Assets().All().PushBack(media);
        return media;
    }

    const std::shared_ptr<kesp::ledra::VideoTrack>& Track() const { return project->Sequence()->VideoTracks().front(); }

    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }

    /// The centre pixel of the sequence view at `frame`, rendered by the render thread and
    /// copied as an OpenGL view copies it.
    Rgb Shown(int frame)
    {
        const std::vector<std::uint8_t> pixels = ShownPixels(frame);
        const std::size_t at = (static_cast<std::size_t>(kHeight / 2) * kWidth + kWidth / 2) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }

    /// Every pixel of the sequence view at `frame` (RGBA, bottom row first).
    std::vector<std::uint8_t> ShownPixels(int frame)
    {
        kesp::ui::viewer::GlarnThread& thread = *started->thread;
        auto job = std::make_shared<RenderSequenceViewJob>(plugins, project->Sequence()->ID(), frame, proxy);
        EXPECT_TRUE(thread.AddJob(job));
        EXPECT_FALSE(thread.Wait());
        auto target =
            std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE);
        std::int64_t setup = -1;
        std::int64_t render = -1;
        thread.CopyRenderResult(job->viewId, kWidth, kHeight, false, *frameBuffer, *gui->Shaders(),
                                *gui->VertexArrayObject(), *gui->VertexBufferObject(), target, setup, render);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->Name());
        frameBuffer->AttachColorTexture(target);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        frameBuffer->Detach(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return pixels;
    }

    /// The built-in transition dragged from the effects browser and dropped on the cut at frame
    /// 50 of `upper` in the sequence panel's timeline, which is shown at four pixels a frame.
    void DropOnTheCut(const kesp::ledra::VideoTrack& upper, const qvtl::QvID& plugin)
    {
        panel->resize(1400, 800);
        panel->Splitter()->setSizes({400, 400});
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        auto* view = panel->VideoTimeline();
        view->SetScalePower(std::log2(0.1), false); // four pixels a frame
        view->SetScrollPosition(0);
        QApplication::processEvents();
        // Just before the cut, over the upper track's row.
        auto* row = view->TrackRowItem(upper.ID());
        ASSERT_TRUE(row);
        const QPointF scene = view->ContentItem()->mapToScene(QPointF(49.6 * 40.0, 0));
        const QPoint at = view->mapFromScene(QPointF(scene.x(), row->sceneBoundingRect().center().y()));
        QMimeData mime;
        mime.setData(kesp::ui::common::MimeFormat::EffectsResource("visualtransition"),
                     kesp::ui::common::MimeFormat::WriteSingleString(QString::fromStdString(plugin.ToStdString())));
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        ASSERT_TRUE(move.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drop);
    }

    /// Checks each frame against the source picture it should show (within 1 of 255).
    void ExpectFrames(const std::vector<std::pair<int, Rgb>>& expected, const char* when)
    {
        for (const auto& [frame, colour] : expected) {
            const Rgb shown = Shown(frame);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(shown[c], colour[c], 1) << when << ": frame " << frame << ", channel " << c;
        }
    }

    /// The project file's bytes as saved now.
    QByteArray SavedBytes(const std::shared_ptr<kesp::ledra::Project>& saved, const char* name)
    {
        const QString path = folder.Path(name);
        QString error;
        EXPECT_TRUE(
            kesp::ui::common::ProjectIO::SaveProject(kEdition, path, saved, 2, QString(), QString(), false, &error))
            << error.toStdString();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    /// The bytes without the playhead, which moves outside the undo history.
    static QByteArray WithoutPlayhead(QByteArray bytes)
    {
        const int start = bytes.indexOf("<CurrentFrame>");
        const int end = bytes.indexOf("</CurrentFrame>", start);
        if (start >= 0 && end > start)
            bytes.remove(start, end - start);
        return bytes;
    }

    /// The project file saved, undone and redone: the step is `text`, the frames shown before
    /// come back with the undo, the frames after with the redo, and the bytes saved match (the redo
    /// exactly, the undo but for the playhead).
    void CheckStep(const QString& text, const QByteArray& before, const std::vector<std::pair<int, Rgb>>& framesBefore,
                   const std::vector<std::pair<int, Rgb>>& framesAfter)
    {
        ASSERT_GT(Stack().count(), 0);
        EXPECT_EQ(Stack().text(Stack().count() - 1), text);
        ExpectFrames(framesAfter, "done");
        const QByteArray after = SavedBytes(project, "after.zavpx");
        Stack().undo();
        EXPECT_EQ(WithoutPlayhead(SavedBytes(project, "undone.zavpx")), WithoutPlayhead(before))
            << "undo of " << text.toStdString();
        ExpectFrames(framesBefore, "undone");
        Stack().redo();
        EXPECT_EQ(SavedBytes(project, "redone.zavpx"), after) << "redo of " << text.toStdString();
        ExpectFrames(framesAfter, "redone");
    }

    zdtest::TempFolder folder;
    std::shared_ptr<kesp::ui::common::KespRenderContext> context;
    std::shared_ptr<kesp::ledra::MediaAsset> av25, av50;
    std::shared_ptr<kesp::ui::sequence::SequenceModel> sequenceModel;
    std::unique_ptr<kesp::ui::sequence::EditorSequenceWidget> panel;
    std::shared_ptr<SequenceProxy> proxy;
    std::shared_ptr<zdtest::RecordingPluginManager> plugins;
    std::shared_ptr<kesp::glarn::Glarn> gui;
    std::shared_ptr<qvtl::gl::QvFrameBuffer> frameBuffer;
    std::unique_ptr<zdtest::StartedThread> started;
};

} // namespace

// The trimmer's range inserted at the playhead cuts the held clip and pushes its right piece on,
// as one step; an overlay at the new playhead replaces what lies there, and a slice keeps every
// frame. Each step is undone and redone to the same frames and the same project file, and the
// file saved, read again and saved once more keeps its bytes and its frames.
TEST_F(SequenceEditFramesTest, InsertOverlayAndSliceShowTheirSourceFramesThroughUndoRedoAndReopen)
{
    // Before any edit the 200 frames of the held clip show the 50 fps video at twice the step.
    const std::vector<std::pair<int, Rgb>> untouched{{40, Av50Frame(80)}, {60, Av50Frame(120)}};
    ExpectFrames(untouched, "untouched");

    const auto& hub = document->Signals();
    av25->SetTrimmerInPoint(10);
    av25->SetTrimmerOutPoint(109);
    sequenceModel->SetPlayheadFrame(50, false);
    const int steps = Stack().count();
    QByteArray before = SavedBytes(project, "before.zavpx");
    emit hub->InsertTrimmerAsset(av25);
    ASSERT_EQ(Stack().count(), steps + 1) << "one step";
    EXPECT_EQ(sequenceModel->PlayheadFrame(), 150);
    // 0..50 held, 50..150 the trimmer's 10..109, 150..300 the held clip's right piece.
    const std::vector<std::pair<int, Rgb>> inserted{{40, Av50Frame(80)},   {50, Av25Frame(10)},
                                                    {60, Av25Frame(20)},   {149, Av25Frame(109)},
                                                    {150, Av50Frame(100)}, {160, Av50Frame(120)}};
    CheckStep(QStringLiteral("Insert Sequence Clip(s)"), before,
              {{40, Av50Frame(80)}, {60, Av50Frame(120)}, {160, Av50Frame(320)}}, inserted);

    // At the playhead (150) the overlay takes 150..250 from the held clip's right piece.
    before = SavedBytes(project, "before.zavpx");
    emit hub->OverlayTrimmerAsset(av25);
    ASSERT_EQ(Stack().count(), steps + 2);
    EXPECT_EQ(sequenceModel->PlayheadFrame(), 250);
    const std::vector<std::pair<int, Rgb>> overlaid{
        {60, Av25Frame(20)}, {160, Av25Frame(20)}, {249, Av25Frame(109)}, {250, Av50Frame(300)}};
    CheckStep(QStringLiteral("Overlay Sequence Clip(s)"), before, inserted, overlaid);

    // Slicing the inserted clip at 80 changes no frame: the right piece continues the source.
    const auto& clips = Track()->Objects();
    std::shared_ptr<kesp::ledra::AbstractSequenceObject> insertedClip;
    for (const auto& clip : clips)
        if (clip->StartFrame() == 50)
            insertedClip = clip;
    ASSERT_TRUE(insertedClip);
    before = SavedBytes(project, "before.zavpx");
    const auto piece = kesp::ui::sequence::SequenceTools::SliceClip(sequenceModel, insertedClip, 80);
    ASSERT_TRUE(piece);
    EXPECT_EQ(insertedClip->EndFrame(), 80);
    EXPECT_EQ(piece->StartFrame(), 80);
    EXPECT_EQ(piece->EndFrame(), 150);
    const std::vector<std::pair<int, Rgb>> sliced{
        {79, Av25Frame(39)}, {80, Av25Frame(40)}, {149, Av25Frame(109)}, {160, Av25Frame(20)}};
    CheckStep(QStringLiteral("Slice Clip"), before, sliced, sliced);

    // Saved, read again and saved: the same bytes.
    const QByteArray saved = SavedBytes(project, "edited.zavpx");
    kesp::ui::common::ProjectLoadResult result;
    kesp::ui::common::ProjectIO::LoadProjectTask(folder.Path("edited.zavpx"),
                                                 std::make_shared<kesp::ledra::testkit::TestPluginManager>(), nullptr,
                                                 nullptr, kEdition, result, nullptr);
    ASSERT_TRUE(result.succeeded) << result.errorText.toStdString();
    ASSERT_TRUE(result.project);
    EXPECT_EQ(SavedBytes(result.project, "reopened.zavpx"), saved);

    // The reopened project, its media opened again, shows the same frames.
    for (const auto& asset : result.project->Assets().All())
        if (const auto media = std::dynamic_pointer_cast<kesp::ledra::MediaAsset>(asset); media && media->IsOffline())
            media->Open(std::make_shared<tso::media::QvMediaBackend>());
    ASSERT_EQ(result.project->Sequence()->ID(), project->Sequence()->ID());
    project = result.project;
    started->thread->SetProject(project);
    ExpectFrames(sliced, "reopened");
    ExpectFrames({{40, Av50Frame(80)}, {250, Av50Frame(300)}}, "reopened");
}

// A transition over a cut shows both clips read on past their edges: the outgoing clip's source
// continues past its end (its last frame held past the file's), the incoming one's starts before
// its instance start (never before the file's first frame). A dissolve mixes them by
// p = (f - start + 0.5) / length; a wipe to the right shows the incoming clip left of an edge at
// p x 64 pixels, so the centre pixel (its centre 32.5 pixels in) turns once p passes 32.5 / 64.
TEST_F(SequenceEditFramesTest, ATransitionOverACutMixesBothClipsSourceFramesThroughUndoAndRedo)
{
    auto upper = kesp::ledra::VideoTrack::Create(project->Sequence(), L"Video 2");
    project->Sequence()->InsertVideoTrack(1, upper);
    // The 25 fps video's frames 145..194, then its frames 5..54.
    auto out = kesp::ledra::AssetVisualObject::Create(av25);
    out->SetFrames(0, 50);
    out->SetInstanceStart(145);
    auto in = kesp::ledra::AssetVisualObject::Create(av25);
    in->SetFrames(50, 100);
    in->SetInstanceStart(5);
    for (const auto& clip : {out, in}) {
        upper->InsertObject(clip);
        kesp::ui::common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
    }
    sequenceModel->Reset();
    const auto outSource = [](int f) { return std::min(199, 145 + f); };
    const auto inSource = [](int f) { return std::max(0, 5 + f - 50); };
    const std::vector<std::pair<int, Rgb>> cut{{39, Av25Frame(outSource(39))},
                                               {45, Av25Frame(outSource(45))},
                                               {55, Av25Frame(inSource(55))},
                                               {60, Av25Frame(inSource(60))}};
    ExpectFrames(cut, "a plain cut");

    struct Row {
        const char* name;
        qvtl::QvID plugin;
        std::vector<int> frames;
    };
    const Row rows[] = {
        {"dissolve", kesp::ledra::BuiltIn2DPluginQvID::CrossDissolvePluginID, {40, 44, 49, 50, 54, 59}},
        {"wipe", kesp::ledra::BuiltIn2DPluginQvID::WipePluginID, {40, 49, 50, 59}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const bool wipe = row.plugin == kesp::ledra::BuiltIn2DPluginQvID::WipePluginID;
        auto transition = kesp::ledra::Transition::Create(row.plugin, kesp::ledra::Transition::VideoTransition, 1, 0);
        if (wipe) {
            transition->Properties()->CreateProperty("direction", kesp::ledra::PropertyValue(1), 0);
            transition->Properties()->CreateProperty("softness", kesp::ledra::PropertyValue(0.0f), 0);
        }
        const QByteArray before = SavedBytes(project, "before.zavpx");
        QHash<int, QList<qvtl::QvID>> selection;
        kesp::ui::sequence::TransitionTools::InsertTransitions(sequenceModel, *project->Sequence(), transition, out, in,
                                                               20, selection);
        ASSERT_EQ(transition->StartFrame(), 40) << "20 frames centred on the cut";
        std::vector<std::pair<int, Rgb>> mixed{{39, Av25Frame(outSource(39))}, {60, Av25Frame(inSource(60))}};
        for (const int f : row.frames) {
            const double p = (f - 40 + 0.5) / 20.0;
            const double share = wipe ? (32.5 < p * kWidth ? 1.0 : 0.0) : p;
            const int red = static_cast<int>(std::lround((1.0 - share) * outSource(f) + share * inSource(f)));
            mixed.emplace_back(f, Rgb{red, 0, 0});
        }
        CheckStep(QStringLiteral("Insert Transition(s)"), before, cut, mixed);
        Stack().undo();
        ExpectFrames(cut, "taken back");
    }
}

// The built-in "Cross Dissolve" dragged from the effects browser and dropped on the cut of two
// clips in the sequence panel's timeline is one step, and the viewer shows its middle frame as
// the mix of both clips' source frames.
TEST_F(SequenceEditFramesTest, ACrossDissolveDroppedOnTheCutInThePanelShowsInTheViewer)
{
    for (const auto& plugin : kesp::zelk::BuiltInEffects::Create())
        plugins->AddPlugin(plugin);
    document->SetPluginManager(plugins);
    if (!document->SignalSlotController())
        document->SetSignalSlotController(std::make_shared<kesp::ui::common::SignalSlotController>());
    auto upper = kesp::ledra::VideoTrack::Create(project->Sequence(), L"Video 2");
    project->Sequence()->InsertVideoTrack(1, upper);
    auto out = kesp::ledra::AssetVisualObject::Create(av25);
    out->SetFrames(0, 50);
    out->SetInstanceStart(100);
    auto in = kesp::ledra::AssetVisualObject::Create(av25);
    in->SetFrames(50, 100);
    in->SetInstanceStart(10);
    for (const auto& clip : {out, in}) {
        upper->InsertObject(clip);
        kesp::ui::common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
    }
    sequenceModel->Reset();
    const int steps = Stack().count();
    DropOnTheCut(*upper, kesp::zelk::BuiltInEffects::CrossDissolveID);
    ASSERT_EQ(Stack().count(), steps + 1);
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Insert Transition(s)"));
    const auto transition = out->OutgoingTransition();
    ASSERT_TRUE(transition);
    EXPECT_EQ(transition, in->IncomingTransition());
    EXPECT_EQ(transition->PluginID(), kesp::zelk::BuiltInEffects::CrossDissolveID);
    const int start = static_cast<int>(transition->StartFrame());
    const int length = static_cast<int>(transition->Length());
    ASSERT_GT(length, 1);
    const int middle = start + length / 2;
    const double p = (middle - start + 0.5) / length;
    const int outFrame = std::min(199, 100 + middle);
    const int inFrame = std::max(0, 10 + middle - 50);
    const int red = static_cast<int>(std::lround((1.0 - p) * outFrame + p * inFrame));
    ExpectFrames({{middle, Rgb{red, 0, 0}},
                  {start - 1, Av25Frame(100 + start - 1)},
                  {start + length, Av25Frame(10 + start + length - 50)}},
                 "dropped");
    Stack().undo();
    ExpectFrames({{middle, middle < 50 ? Av25Frame(100 + middle) : Av25Frame(10 + middle - 50)}}, "taken back");
    panel->hide();
}

namespace {

// The incoming clip's share at a pixel whose centre lies `along` pixels from the edge a wipe
// leaves: the edge travels the picture's span and its soft width together, at progress p standing
// at p x (span + softness) - softness / 2; the incoming clip shows behind it, and over the
// softness the share falls along a smoothstep (a hard edge without softness).
double WipeShare(double p, double along, double span, double softness)
{
    const double edge = p * (span + softness) - softness / 2.0;
    if (softness <= 0.0)
        return along < edge ? 1.0 : 0.0;
    const double t = std::clamp((along - (edge - softness / 2.0)) / softness, 0.0, 1.0);
    return 1.0 - t * t * (3.0 - 2.0 * t);
}

} // namespace

// A "Wipe" dropped on the cut is selected, and the Controls panel shows its "Direction" and
// "Softness" rows; each edit made through a row is one step that changes the wipe drawn: the
// middle row of a frame is compared, pixel by pixel, with the wipe's rule computed here.
TEST_F(SequenceEditFramesTest, AWipesRowsInTheControlsPanelChangeHowItIsDrawn)
{
    for (const auto& plugin : kesp::zelk::BuiltInEffects::Create())
        plugins->AddPlugin(plugin);
    document->SetPluginManager(plugins);
    if (!document->SignalSlotController())
        document->SetSignalSlotController(std::make_shared<kesp::ui::common::SignalSlotController>());
    auto upper = kesp::ledra::VideoTrack::Create(project->Sequence(), L"Video 2");
    project->Sequence()->InsertVideoTrack(1, upper);
    auto out = kesp::ledra::AssetVisualObject::Create(av25);
    out->SetFrames(0, 50);
    out->SetInstanceStart(100);
    auto in = kesp::ledra::AssetVisualObject::Create(av25);
    in->SetFrames(50, 100);
    in->SetInstanceStart(10);
    for (const auto& clip : {out, in}) {
        upper->InsertObject(clip);
        kesp::ui::common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
    }
    sequenceModel->Reset();
    kesp::ui::common::TimelineControlPanel controls(qvtl::QvID::Generate(), nullptr, nullptr);
    controls.resize(900, 500);
    controls.SetModel(sequenceModel);
    controls.show();

    DropOnTheCut(*upper, kesp::zelk::BuiltInEffects::WipeID);
    ASSERT_FALSE(HasFatalFailure());
    const auto transition = out->OutgoingTransition();
    ASSERT_TRUE(transition);
    ASSERT_EQ(transition->PluginID(), kesp::zelk::BuiltInEffects::WipeID);
    EXPECT_EQ(sequenceModel->Selection().value(kesp::ui::common::TypeTransition), QList<qvtl::QvID>{transition->ID()});

    // The panel shows the wipe under its plug-in's name, with its two controls.
    const auto row = sequenceModel->Rows().FindByID(transition->ID());
    ASSERT_TRUE(row);
    QTRY_COMPARE_WITH_TIMEOUT(controls.CurrentRow(), row, 60000);
    EXPECT_EQ(row->Label(), QStringLiteral("Wipe"));
    auto* tree = controls.PropertyTree();
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->model()->rowCount(), 1);
    const QModelIndex top = tree->model()->index(0, 0);
    QStringList shown;
    for (int r = 0; r < tree->model()->rowCount(top); ++r)
        shown << tree->model()->index(r, 0, top).data().toString();
    EXPECT_EQ(shown, (QStringList{"Direction", "Softness"}));
    const auto direction =
        sequenceModel->Rows().FindByKey(kesp::ui::common::TreeItem::MakePropertyKey(transition->ID(), "direction"));
    const auto softness =
        sequenceModel->Rows().FindByKey(kesp::ui::common::TreeItem::MakePropertyKey(transition->ID(), "softness"));
    ASSERT_TRUE(direction);
    ASSERT_TRUE(softness);

    const int start = static_cast<int>(transition->StartFrame());
    const int length = static_cast<int>(transition->Length());
    ASSERT_GT(length, 1);
    const int frame = start + length / 2;
    const double p = (frame - start + 0.5) / length;
    const int outRed = std::min(199, 100 + frame);
    const int inRed = std::max(0, 10 + frame - 50);
    // The middle picture row as the wipe's rule draws it: red only, the incoming clip's share of it.
    const auto expectRow = [&](int way, double soft, const char* when) {
        const std::vector<std::uint8_t> pixels = ShownPixels(frame);
        int mixed = 0;
        for (int x = 0; x < kWidth; ++x) {
            const double along = way == kesp::zelk::BuiltInEffects::WipeLeft ? kWidth - (x + 0.5) : x + 0.5;
            const double share = WipeShare(p, along, kWidth, soft);
            const double red = (1.0 - share) * outRed + share * inRed;
            const std::size_t at = (static_cast<std::size_t>(kHeight / 2) * kWidth + x) * 4;
            EXPECT_NEAR(pixels[at], red, 1.5) << when << ": x " << x;
            EXPECT_EQ(pixels[at + 1], 0) << when << ": x " << x;
            mixed += share > 0.05 && share < 0.95 ? 1 : 0;
        }
        return mixed;
    };
    expectRow(kesp::zelk::BuiltInEffects::WipeLeft, 0.0, "as dropped");

    // Each edit through its row is one step; the drawn wipe follows it and undo takes it back.
    struct Edit {
        const char* name;
        std::shared_ptr<kesp::ui::common::TreeItem> row;
        boost::any value;
        int way;
        double soft;
    };
    const Edit edits[] = {
        {"direction Right", direction, boost::any(int(kesp::zelk::BuiltInEffects::WipeRight)),
         kesp::zelk::BuiltInEffects::WipeRight, 0.0},
        {"softness 24", softness, boost::any(24.0f), kesp::zelk::BuiltInEffects::WipeRight, 24.0},
    };
    int steps = Stack().count();
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        kesp::ui::common::TimelinePropertyTree::CommitRowValue(sequenceModel, edit.row, edit.value);
        // The button let go ends the edit, as a user's click on the row's editor does.
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton);
        ASSERT_EQ(Stack().count(), steps + 1) << "one step";
        const int mixed = expectRow(edit.way, edit.soft, "edited");
        if (edit.soft > 0) {
            EXPECT_GE(mixed, 8) << "a soft edge mixes the pixels under it";
        }
        steps = Stack().count();
    }
    EXPECT_EQ(boost::get<int>(transition->Properties()->StaticValue("direction")),
              int(kesp::zelk::BuiltInEffects::WipeRight));
    Stack().undo();
    expectRow(kesp::zelk::BuiltInEffects::WipeRight, 0.0, "softness undone");
    Stack().undo();
    expectRow(kesp::zelk::BuiltInEffects::WipeLeft, 0.0, "direction undone");
    Stack().redo();
    Stack().redo();
    expectRow(kesp::zelk::BuiltInEffects::WipeRight, 24.0, "redone");
    controls.hide();
    panel->hide();
}
