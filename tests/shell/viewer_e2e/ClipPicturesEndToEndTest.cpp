// The pictures on a clip of real media in the real main window's editing panel: a saved project
// whose sequence shows a frame-coded video's clip with its first and last frames is opened, and
// the clip's bar shows, at its ends, the source frames the clip starts and ends on.

#include "ViewerE2EFixture.h"

#include "media/MediaEndToEnd.h"
#include "tests/sequence/timeline/previews/RecordingMediaBackend.h"

#include "common/AssetUtilities.h"
#include "common/settings/EditionConstants.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "shell/SequenceTimelinePanel.h"
#include "support/TempFolder.h"

#include <QImage>

using namespace kesp::ui;
using namespace kesp::ledra;

TEST(ClipPicturesEndToEnd, AClipOfRealMediaShowsTheSourceFramesItStartsAndEndsOnAtItsBarsEnds)
{
    zdtest::TempFolder folder;
    const QString video = folder.Path(QStringLiteral("framecoded.mkv"));
    ASSERT_TRUE(zdtest::MakeFrameCodedVideo(video)); // frame n is red 2n
    qvtl::QvID clipId = qvtl::QvID::Null();
    const QString path = folder.Path(QStringLiteral("pictures.zavpx"));
    {
        Editor writer;
        ASSERT_TRUE(writer.NewProjectFromMenu()) << "File > New...";
        const auto project = writer.Project();
        auto media = MediaAsset::Create(video.toStdWString());
        media->Open(std::make_shared<tso::media::QvMediaBackend>());
        ASSERT_FALSE(media->IsOffline());
        project->Assets().All().PushBack(media);
        project->Bin()->AppendAsset(media);
        const auto sequence = project->Sequence();
        sequence->SetSequenceVideoTrackPreviewSize(EditorSequence::PreviewSize_Large);
        sequence->SetSequenceTrackPreviewMode(EditorSequence::PreviewMode_StartEnd);
        // A sequence of 40 frames, at the video's size and rate.
        auto& settings = sequence->Settings();
        settings.SetWidth(64);
        settings.SetHeight(48);
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(40);
        // Frames 0..29 of the sequence show source frames 10..39.
        auto clip = AssetVisualObject::Create(media);
        clip->SetFrames(0, 29);
        clip->SetInstanceStart(10);
        sequence->VideoTracks().at(0)->InsertObject(clip);
        common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        clipId = clip->ID();
        ASSERT_TRUE(writer.window->SaveProjectToFile(path));
    }

    // The edition whose layout has the editing panel; Mesa's software renderer offers no core
    // profile to the panel of this layout that asks.
    zdtest::ExpectQtMessage noCoreProfile{QStringLiteral("An OpenGL Core Profile was requested")};
    Editor editor(false, common::kCorvelEdition);
    zdtest::MediaServices services(editor);
    ASSERT_TRUE(OpenSavedProject(editor, path));
    QApplication::setActiveWindow(editor.window.get());
    editor.window->resize(1900, 1060);
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    auto* panel = dynamic_cast<SequenceTimelinePanel*>(screen->PanelManager().Panel(common::PanelTypeEditor));
    ASSERT_TRUE(panel && panel->Content());
    ASSERT_TRUE(ShowPanelByItsTab(panel)) << "the editing panel's tab";
    auto* timeline = panel->Content()->VideoTimeline();
    ASSERT_TRUE(timeline);
    sequence::SequenceClipGpxItem* item = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return timeline->isVisible() && (item = timeline->ClipItem(clipId)) != nullptr; }, 10000))
        << "the clip's bar is shown";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            item = timeline->ClipItem(clipId);
            return item && !item->FrameThumbnail(0, 0).isNull() && !item->FrameThumbnail(1, 0).isNull();
        },
        30000))
        << "the clip's first and last pictures are read";
    const auto bar = [&] { return timeline->mapFromScene(item->sceneBoundingRect()).boundingRect(); };
    ASSERT_GT(bar().width(), 2 * item->FrameThumbnail(0, 1).width()) << "the bar leaves room for both frames";
    // The first source frame is 10 (red 20), the last 39 (red 78), at the bar's two ends.
    QImage shown;
    const auto redAt = [&](int x) { return qRed(shown.pixel(x, bar().center().y())); };
    QTRY_VERIFY_WITH_TIMEOUT((shown = timeline->viewport()->grab().toImage(),
                              qAbs(redAt(bar().left() + 4) - 20) <= 2 && qAbs(redAt(bar().right() - 4) - 78) <= 2),
                             10000);
    const QRgb left = shown.pixel(bar().left() + 4, bar().center().y());
    const QRgb right = shown.pixel(bar().right() - 4, bar().center().y());
    EXPECT_NEAR(qRed(left), 20, 2);
    EXPECT_NEAR(qGreen(left), 0, 2);
    EXPECT_NEAR(qRed(right), 78, 2);
    EXPECT_NEAR(qGreen(right), 0, 2);
}
