// Timing edits of the editing sequence in the real main window, with the sequence viewer
// showing them: a saved sequence holds two clips of an FFmpeg-made 25 fps video (frame n reads red
// n, green 3n, blue 128) with a gap between them, on one video track, with their sound linked on
// an audio track. Each edit of it is one undo step; after each the viewer shows the source frames
// the edit asks for, and undo and redo bring back each picture.

#include "SequenceVideoFixture.h"
#include "ViewerE2EFixture.h"

#include "common/AssetUtilities.h"
#include "common/CommandTransaction.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/settings/EditionConstants.h"
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "projectio/MediaHandler.h"
#include "sequence/RippleEditTools.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"
#include "sequence/drag/SequenceObjectManager.h"
#include "shell/WindowHeaderWidget.h"
#include "viewer/SequenceViewerPanelWidget.h"

#include <QAction>
#include <QFile>
#include <QTest>
#include <QUndoStack>

#include <array>
#include <cmath>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

template <typename Clip>
std::shared_ptr<Clip> Place(const std::shared_ptr<Project>& project,
                            const std::shared_ptr<AbstractSequenceTrack>& track,
                            const std::shared_ptr<AbstractAsset>& asset, int start, int end, int instanceStart)
{
    auto clip = Clip::Create(asset);
    clip->SetFrames(start, end);
    clip->AssetInstance()->SetInstanceStart(instanceStart);
    track->InsertObject(clip);
    common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
    return clip;
}

/// The edition whose layout places the sequence panel in the window, with its shortcut set.
constexpr int kEdition = kesp::ui::common::kCorvelEdition;

struct Ids {
    qvtl::QvID sequence = qvtl::QvID::Null();
    qvtl::QvID first = qvtl::QvID::Null();
    qvtl::QvID firstSound = qvtl::QvID::Null();
    qvtl::QvID second = qvtl::QvID::Null();
};

/// First clip 0 .. 20 from source frame 0; second clip 30 .. 60 from source frame 40.
QString WriteProject(zdtest::TempFolder& folder, Ids& ids)
{
    zdtest::ExpectQtMessage noCoreProfile{QStringLiteral("An OpenGL Core Profile was requested")};
    SequenceVideoProject made(MakeSequenceVideo(folder, QStringLiteral("av25.mkv"), true), kEdition);
    const auto& project = made.project;
    const auto& sequence = made.sequence;
    const auto& media = made.media;
    const auto& track = sequence->VideoTracks().at(0);
    const auto& audio = sequence->AudioTracks().at(0);
    const auto first = Place<AssetVisualObject>(project, track, media, 0, 20, 0);
    const auto firstSound = Place<AssetAudioObject>(project, audio, media, 0, 20, 0);
    first->SetLinkedObjectID(firstSound->ID());
    firstSound->SetLinkedObjectID(first->ID());
    const auto second = Place<AssetVisualObject>(project, track, media, 30, 60, 40);
    ids.sequence = sequence->ID();
    ids.first = first->ID();
    ids.firstSound = firstSound->ID();
    ids.second = second->ID();
    return made.Save(folder, QStringLiteral("ripple.zavpx"));
}

/// The colour of source frame n of the video.
std::array<double, 3> SourceFrame(int n) { return {double(n % 256), double((3 * n) % 256), 128.0}; }

bool Near(const QColor& colour, const std::array<double, 3>& expected)
{
    return std::abs(colour.red() - expected[0]) <= 3 && std::abs(colour.green() - expected[1]) <= 3
        && std::abs(colour.blue() - expected[2]) <= 3;
}

/// The source frame the sequence frame shows on a clip: the instance start counts in sequence
/// frames at the clip's speed; source and sequence share their rate.
int Expected(int frame, int clipStart, int instanceStart, double speed)
{
    return static_cast<int>(std::floor((instanceStart + (frame - clipStart)) * speed + 1e-9));
}

TEST(RippleEndToEnd, StartEdgeRippleAndSpeedShowTheirSourceFramesAndUndoStepByStep)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids);
    const auto backend = std::make_shared<tso::media::QvMediaBackend>();
    AbstractMediaBackend::SetDefault(backend);
    const std::shared_ptr<void> restore(nullptr, [](void*) { AbstractMediaBackend::SetDefault(nullptr); });
    // Mesa's software renderer offers no core profile to the panel of this layout that asks.
    zdtest::ExpectQtMessage noCoreProfile{QStringLiteral("An OpenGL Core Profile was requested")};
    Editor editor{false, kEdition};
    editor.document->SetMediaHandler(common::MediaHandler::Create());
    ASSERT_TRUE(OpenSavedProject(editor, path));
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    QApplication::setActiveWindow(editor.window.get());
    const auto model =
        std::dynamic_pointer_cast<sequence::SequenceModel>(screen->PanelManager().Model(common::PanelTypeEditor));
    ASSERT_TRUE(model);
    ASSERT_TRUE(WaitForLoadedMedia(editor)) << "the project's media loads in the background once it is open";
    // Window > Controls, as a user lays the window out before editing.
    ASSERT_TRUE(editor.PickFromMenuBar(editor.window->Header()->menuWindow, {QStringLiteral("Controls")}))
        << "Window > Controls";

    viewer::OpenGLView* view = ShowSequenceInViewer(editor, screen, ids.sequence);
    ASSERT_TRUE(view);
    const auto centre = [view] { return view->grabFramebuffer().pixelColor(view->width() / 2, view->height() / 2); };
    const auto shows = [&](int frame, int source, const char* what) {
        ASSERT_TRUE(MovePlayheadTo(editor, view, *model, frame))
            << what << ": the viewer's keys move the playhead to " << frame;
        const auto expected = SourceFrame(source);
        QTRY_VERIFY_WITH_TIMEOUT(Near(centre(), expected), 20000);
        const QColor c = centre();
        EXPECT_TRUE(Near(c, expected)) << what << ": frame " << frame << " reads " << c.red() << "," << c.green() << ","
                                       << c.blue() << ", source frame " << source << " expected";
    };

    const auto sequence = editor.Project()->Sequence();
    const auto second = sequence->FindObjectByID(ids.second);
    const auto first = sequence->FindObjectByID(ids.first);
    ASSERT_TRUE(second && first);
    QUndoStack& stack = *editor.document->CommandProcessor().UndoStack();
    const int base = stack.count();
    shows(35, Expected(35, 30, 40, 1.0), "as saved");

    // The second clip's start edge rippled 5 frames earlier: it keeps its start and shows 5
    // frames of its source earlier, its end and what follows 5 frames later.
    {
        auto edit = std::make_shared<sequence::RippleEditResizeItem>();
        edit->clip = second;
        edit->track = sequence->VideoTracks().at(0);
        edit->dataType = common::TypeVisualClip;
        edit->committedStart = 30;
        edit->previewStart = 25;
        edit->committedEnd = edit->previewEnd = 60;
        edit->previewLength = 35;
        sequence::SequenceEditRecords records;
        int maxCommitted = 0;
        int maxPreview = 0;
        const common::CommandTransaction step(model, QStringLiteral("Ripple Edit"));
        sequence::SequenceTools::OffsetClips(model, 5, 30, {}, false, true, records);
        sequence::RippleEditTools::RippleEdit(model, {edit}, sequence::SequenceCommon::DragRippleStart, 30, 5,
                                              sequence::RippleEditTools::AllTracks(*sequence), {}, maxCommitted,
                                              maxPreview, true, records);
    }
    ASSERT_EQ(stack.count(), base + 1);
    EXPECT_EQ(std::make_pair(int(second->StartFrame()), int(second->EndFrame())), std::make_pair(30, 65));
    EXPECT_EQ(second->AssetInstance()->InstanceStart(), 35);
    shows(35, Expected(35, 30, 35, 1.0), "rippled");

    // Speed 2x: the clip starts on the same source frame and runs through it twice as fast.
    sequence::SequenceEditRecords records;
    sequence::SequenceTools::EditSpeedDuration(model, {second}, 2.0, 0, true, false, true, records);
    ASSERT_EQ(stack.count(), base + 2);
    EXPECT_EQ(second->AssetInstance()->InstanceStart(), 18);
    shows(35, Expected(35, 30, 18, 2.0), "at 2x");

    // Undo and redo, step by step.
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    shows(35, Expected(35, 30, 35, 1.0), "speed undone");
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    shows(35, Expected(35, 30, 40, 1.0), "ripple undone");
    ASSERT_TRUE(editor.RedoFromMenu()) << "Edit > Redo";
    shows(35, Expected(35, 30, 35, 1.0), "ripple redone");
    ASSERT_TRUE(editor.RedoFromMenu()) << "Edit > Redo";
    shows(35, Expected(35, 30, 18, 2.0), "speed redone");
}

/// The project's one media asset.
std::shared_ptr<AbstractAsset> MediaOf(Editor& editor)
{
    for (const auto& asset : editor.Project()->Assets().All())
        if (std::dynamic_pointer_cast<MediaAsset>(asset))
            return asset;
    return nullptr;
}

/// The bytes of a file.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Slices, a ripple delete, a ripple delete of a gap, a roll, a slip, a slide, an insert and an
// overwrite of the saved sequence in the real window, each one undo step: after each the viewer
// shows the source frames the edit asks for at frames on both sides of the cuts, undo and redo
// bring back each picture, and the edited project saved and reopened shows the same frames and
// saves the same bytes again. The roll, slip and slide run through the clip drag manager as a
// handle's drag does, within the drag's limits.
TEST(RippleEndToEnd, EachTimingEditShowsItsSourceFramesUndoesAndSurvivesAReopen)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids);
    const auto backend = std::make_shared<tso::media::QvMediaBackend>();
    AbstractMediaBackend::SetDefault(backend);
    const std::shared_ptr<void> restore(nullptr, [](void*) { AbstractMediaBackend::SetDefault(nullptr); });
    const QString edited = folder.Path("edited.zavpx");
    // (sequence frame, source frame expected) after each step.
    using Frames = std::vector<std::pair<int, int>>;
    std::vector<Frames> expected;
    // Mesa's software renderer offers no core profile to the panel of this layout that asks.
    zdtest::ExpectQtMessage noCoreProfile{QStringLiteral("An OpenGL Core Profile was requested")};
    {
        Editor editor{false, kEdition};
        editor.document->SetMediaHandler(common::MediaHandler::Create());
        ASSERT_TRUE(OpenSavedProject(editor, path));
        DazezovScreen* screen = editor.window->ExistingDazezovScreen();
        ASSERT_TRUE(screen);
        QApplication::setActiveWindow(editor.window.get());
        const auto model =
            std::dynamic_pointer_cast<sequence::SequenceModel>(screen->PanelManager().Model(common::PanelTypeEditor));
        ASSERT_TRUE(model);
        ASSERT_TRUE(WaitForLoadedMedia(editor));
        viewer::OpenGLView* view = ShowSequenceInViewer(editor, screen, ids.sequence);
        ASSERT_TRUE(view);
        const auto centre = [view] {
            return view->grabFramebuffer().pixelColor(view->width() / 2, view->height() / 2);
        };
        // False at the first frame that does not show its source frame.
        const auto shows = [&](const Frames& frames, const std::string& what) {
            for (const auto& [frame, source] : frames) {
                if (!MovePlayheadTo(editor, view, *model, frame)) {
                    ADD_FAILURE() << what << ": the viewer's keys did not bring the playhead to " << frame;
                    return false;
                }
                const auto colour = SourceFrame(source);
                (void)QTest::qWaitFor([&] { return Near(centre(), colour); }, 60000);
                const QColor c = centre();
                if (!Near(c, colour)) {
                    ADD_FAILURE() << what << ": frame " << frame << " reads " << c.red() << "," << c.green() << ","
                                  << c.blue() << ", source frame " << source << " expected";
                    return false;
                }
            }
            return true;
        };
        const auto sequence = editor.Project()->Sequence();
        const auto first = sequence->FindObjectByID(ids.first);
        const auto second = sequence->FindObjectByID(ids.second);
        ASSERT_TRUE(first && second);
        const auto track = sequence->VideoTracks().at(0);
        QUndoStack& stack = *editor.document->CommandProcessor().UndoStack();
        const int base = stack.count();
        const auto select = [&](const std::shared_ptr<AbstractSequenceObject>& clip) {
            QHash<int, QList<qvtl::QvID>> selection;
            if (clip)
                selection[common::TypeVisualClip].append(clip->ID());
            common::SelectionChangedMsg message(selection, common::TypeNone, qvtl::QvID::Null(), 0, 0);
            model->Notify(message);
        };
        // A handle's drag: the limits at the press bound the move, which commits as one step.
        const auto drag = [&](const std::shared_ptr<AbstractSequenceObject>& clip, int operation, int delta) {
            select(clip);
            const auto limits = sequence::SequenceCommon::EditLimits(*model, operation, {clip}, clip);
            EXPECT_LE(-limits.left, delta);
            EXPECT_LE(delta, limits.right);
            auto& manager = model->ObjectManager();
            manager.Reset();
            manager.SetGrabbedClip(clip);
            manager.SetOperation(operation);
            manager.BeginDrag(operation);
            manager.DragMove(delta);
            manager.CommitDrag();
            // The viewer marks a selected clip's centre; the frames are read with none selected.
            select(nullptr);
        };

        expected.push_back({{10, 10}, {35, 45}, {50, 60}});
        ASSERT_TRUE(shows(expected.back(), "as saved"));

        // Sliced at 45: the piece goes on where the clip stops in the source.
        const auto piece = sequence::SequenceTools::SliceClip(model, second, 45);
        ASSERT_TRUE(piece);
        ASSERT_EQ(stack.count(), base + 1);
        EXPECT_EQ(second->EndFrame(), 45);
        EXPECT_EQ(piece->AssetInstance()->InstanceStart(), 55);
        expected.push_back({{35, 45}, {44, 54}, {45, 55}, {50, 60}});
        ASSERT_TRUE(shows(expected.back(), "sliced"));

        // The first half ripple-deleted: the piece moves into its place.
        sequence::SequenceEditRecords records;
        ASSERT_TRUE(sequence::RippleEditTools::RippleDeleteClips(model, sequence::RippleEditTools::AllTracks(*sequence),
                                                                 {second}, records));
        ASSERT_EQ(stack.count(), base + 2);
        EXPECT_EQ(std::make_pair(int(piece->StartFrame()), int(piece->EndFrame())), std::make_pair(30, 45));
        expected.push_back({{19, 19}, {30, 55}, {35, 60}});
        ASSERT_TRUE(shows(expected.back(), "ripple-deleted"));

        // The gap between the clips closed.
        ASSERT_TRUE(sequence::RippleEditTools::RippleDeleteGap(model, 25, track));
        ASSERT_EQ(stack.count(), base + 3);
        EXPECT_EQ(std::make_pair(int(piece->StartFrame()), int(piece->EndFrame())), std::make_pair(20, 35));
        expected.push_back({{19, 19}, {20, 55}, {22, 57}});
        ASSERT_TRUE(shows(expected.back(), "gap closed"));

        // The cut rolled 4 frames later: the first clip shows 4 more of its source, the piece 4
        // fewer from a later start.
        drag(first, sequence::SequenceCommon::DragRollEnd, 4);
        ASSERT_EQ(stack.count(), base + 4);
        EXPECT_EQ(first->EndFrame(), 24);
        EXPECT_EQ(piece->StartFrame(), 24);
        EXPECT_EQ(piece->AssetInstance()->InstanceStart(), 59);
        expected.push_back({{22, 22}, {23, 23}, {24, 59}, {30, 65}});
        ASSERT_TRUE(shows(expected.back(), "rolled"));

        // The piece slipped 3 frames right: it shows its source 3 frames earlier in place.
        drag(piece, sequence::SequenceCommon::DragSlip, 3);
        ASSERT_EQ(stack.count(), base + 5);
        EXPECT_EQ(std::make_pair(int(piece->StartFrame()), int(piece->EndFrame())), std::make_pair(24, 35));
        EXPECT_EQ(piece->AssetInstance()->InstanceStart(), 56);
        expected.push_back({{23, 23}, {24, 56}, {30, 62}});
        ASSERT_TRUE(shows(expected.back(), "slipped"));

        // Sliced again at 30, and the front half slid 2 frames earlier between its neighbours: it
        // shows the same frames, the first clip 2 fewer, the tail 2 more from an earlier source.
        const auto tail = sequence::SequenceTools::SliceClip(model, piece, 30);
        ASSERT_TRUE(tail);
        ASSERT_EQ(stack.count(), base + 6);
        EXPECT_EQ(tail->AssetInstance()->InstanceStart(), 62);
        expected.push_back({{27, 59}, {29, 61}, {30, 62}});
        ASSERT_TRUE(shows(expected.back(), "sliced again"));
        drag(piece, sequence::SequenceCommon::DragSlide, -2);
        ASSERT_EQ(stack.count(), base + 7);
        EXPECT_EQ(first->EndFrame(), 22);
        EXPECT_EQ(std::make_pair(int(piece->StartFrame()), int(piece->EndFrame())), std::make_pair(22, 28));
        EXPECT_EQ(std::make_pair(int(tail->StartFrame()), int(tail->EndFrame())), std::make_pair(28, 35));
        expected.push_back({{21, 21}, {22, 56}, {27, 61}, {28, 60}});
        ASSERT_TRUE(shows(expected.back(), "slid"));

        // The whole video inserted at 10 (its 100 frames from source 0): the first clip goes on
        // after it, everything later 100 frames later.
        sequence::SequenceTools::InsertClips(model, MediaOf(editor), 10);
        ASSERT_EQ(stack.count(), base + 8);
        select(nullptr);
        EXPECT_EQ(first->EndFrame(), 10);
        EXPECT_EQ(std::make_pair(int(piece->StartFrame()), int(piece->EndFrame())), std::make_pair(122, 128));
        expected.push_back({{9, 9}, {10, 0}, {60, 50}, {109, 99}, {110, 10}, {121, 21}, {122, 56}});
        ASSERT_TRUE(shows(expected.back(), "inserted"));

        // The video laid over 5 .. 105: what was there gives way, the rest stays in place.
        sequence::SequenceTools::OverlayClips(model, MediaOf(editor), 5, sequence->AudioTracks().at(0), track);
        ASSERT_EQ(stack.count(), base + 9);
        select(nullptr);
        EXPECT_EQ(first->EndFrame(), 5);
        expected.push_back({{4, 4}, {5, 0}, {104, 99}, {105, 95}, {109, 99}, {110, 10}, {122, 56}});
        ASSERT_TRUE(shows(expected.back(), "overlaid"));

        for (int step = static_cast<int>(expected.size()) - 2; step >= 0; --step) {
            ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
            ASSERT_TRUE(shows(expected[std::size_t(step)], "undone to step " + std::to_string(step)));
        }
        for (std::size_t step = 1; step < expected.size(); ++step) {
            ASSERT_TRUE(editor.RedoFromMenu()) << "Edit > Redo";
            ASSERT_TRUE(shows(expected[step], "redone step " + std::to_string(step)));
        }
        ASSERT_TRUE(editor.window->SaveProjectToFile(edited));
    }

    Editor reopened{false, kEdition};
    reopened.document->SetMediaHandler(common::MediaHandler::Create());
    GiveRenderServices(reopened);
    ASSERT_TRUE(reopened.window->LoadProject(edited, true, false));
    DazezovScreen* screen = reopened.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    const auto model =
        std::dynamic_pointer_cast<sequence::SequenceModel>(screen->PanelManager().Model(common::PanelTypeEditor));
    ASSERT_TRUE(model);
    ASSERT_TRUE(WaitForLoadedMedia(reopened));
    viewer::OpenGLView* view = ShowSequenceInViewer(reopened, screen, ids.sequence);
    ASSERT_TRUE(view);
    for (const auto& [frame, source] : expected.back()) {
        ASSERT_TRUE(MovePlayheadTo(reopened, view, *model, frame))
            << "the viewer's keys move the playhead to " << frame;
        QTRY_VERIFY_WITH_TIMEOUT(
            Near(view->grabFramebuffer().pixelColor(view->width() / 2, view->height() / 2), SourceFrame(source)),
            20000);
    }
    // Saved again in its place (the file names itself).
    const QList<QByteArray> savedLines = Bytes(edited).split('\n');
    ASSERT_TRUE(reopened.window->SaveProjectToFile(edited));
    const QList<QByteArray> againLines = Bytes(edited).split('\n');
    for (int i = 0; i < std::min(savedLines.size(), againLines.size()); ++i) {
        if (savedLines[i] != againLines[i]) {
            ADD_FAILURE() << "the reopened project saves what it read; line " << i + 1 << " was "
                          << savedLines[i].toStdString() << " and is " << againLines[i].toStdString();
            break;
        }
    }
    EXPECT_EQ(againLines.size(), savedLines.size());
}

} // namespace
