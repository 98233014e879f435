// The editing sequence in the real main window, end to end: a saved sequence holds two blue plane
// clips with a transition between them on video track 1 and, above them, a clip of an FFmpeg-made
// video linked to its sound. Opened as the viewer's timeline, every track, clip and transition of
// the file has its row. A click on the video in the viewer selects its sound too; its "Opacity"
// set to 50 through its row is one undo step and the viewer shows the video half over the plane;
// hiding its track shows the plane alone; locking the track disables the clip's rows; undo brings
// back each.

#include "SequenceVideoFixture.h"
#include "ViewerE2EFixture.h"
#include "WindowSteps.h"

#include "common/AssetUtilities.h"
#include "common/DataType.h"
#include "common/settings/EditionConstants.h"
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "inspector/TimelinePropertyTree.h"
#include "projectio/MediaHandler.h"
#include "sequence/SequenceModel.h"
#include "sequence/timeline/headers/TrackListGpxView.h"
#include "sequence/timeline/headers/VideoTrackListGpxView.h"
#include "shell/SequenceTimelinePanel.h"
#include "shell/WindowHeaderWidget.h"
#include "viewer/SequenceViewerPanelWidget.h"

#include <QTest>
#include <QUndoStack>

#include <array>
#include <cmath>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

/// What the test finds again in the opened project: every track and clip, and the ones it edits.
struct Ids {
    std::vector<qvtl::QvID> tracks;
    std::vector<qvtl::QvID> clips;
    qvtl::QvID sequence = qvtl::QvID::Null();
    qvtl::QvID transition = qvtl::QvID::Null();
    qvtl::QvID upper = qvtl::QvID::Null();
    qvtl::QvID video = qvtl::QvID::Null();
    qvtl::QvID sound = qvtl::QvID::Null();
};

/// The edition whose layout places the sequence panel in the window, with its shortcut set.
constexpr int kEdition = kesp::ui::common::kCorvelEdition;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
/// The playhead of the checks, away from the transition.
constexpr int kFrame = 10;

template <typename Clip>
std::shared_ptr<Clip> Place(const std::shared_ptr<Project>& project,
                            const std::shared_ptr<AbstractSequenceTrack>& track,
                            const std::shared_ptr<AbstractAsset>& asset, int start, int end)
{
    auto clip = Clip::Create(asset);
    clip->SetFrames(start, end);
    track->InsertObject(clip);
    common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
    return clip;
}

QString WriteProject(zdtest::TempFolder& folder, Ids& ids)
{
    const QString video = MakeSequenceVideo(folder, QStringLiteral("av25.mkv"), true);
    zdtest::ExpectQtMessage noCoreProfile{QStringLiteral("An OpenGL Core Profile was requested")};
    Editor editor{false, kEdition};
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    const auto project = editor.Project();
    const auto sequence = project->Sequence();
    SetSequenceVideoFormat(*sequence);
    sequence->SetCurrentFrame(kFrame);

    auto plane = SolidAsset::Create(L"Plane", KespColor(0.0f, 0.0f, 1.0f, 1.0f, false), kWidth, kHeight, 1.0);
    project->Assets().All().PushBack(plane);
    const auto media = AddOpenedVideo(project, video);

    if (sequence->VideoTracks().size() < 2)
        sequence->InsertVideoTrack(sequence->VideoTracks().size(), VideoTrack::Create(sequence, L"Video 2"));
    const auto& lower = sequence->VideoTracks().at(0);
    const auto& upper = sequence->VideoTracks().at(1);
    const auto& audio = sequence->AudioTracks().at(0);
    const auto first = Place<AssetVisualObject>(project, lower, plane, 0, 50);
    const auto second = Place<AssetVisualObject>(project, lower, plane, 50, 100);
    auto transition = Transition::Create(qvtl::QvID::Generate(), 2, 4, -2);
    lower->AddTransition(transition, first, second);
    const auto shown = Place<AssetVisualObject>(project, upper, media, 0, 50);
    const auto heard = Place<AssetAudioObject>(project, audio, media, 0, 50);
    shown->SetLinkedObjectID(heard->ID());
    heard->SetLinkedObjectID(shown->ID());

    ids.sequence = sequence->ID();
    ids.upper = upper->ID();
    for (const auto& track : sequence->VideoTracks())
        ids.tracks.push_back(track->ID());
    for (const auto& track : sequence->AudioTracks())
        ids.tracks.push_back(track->ID());
    ids.clips = {first->ID(), second->ID(), shown->ID(), heard->ID()};
    ids.transition = transition->ID();
    ids.video = shown->ID();
    ids.sound = heard->ID();
    return SaveShowingSequence(editor, folder, QStringLiteral("sequence.zavpx"));
}

bool Near(const QColor& colour, const std::array<double, 3>& expected, double tolerance = 3.0)
{
    return std::abs(colour.red() - expected[0]) <= tolerance && std::abs(colour.green() - expected[1]) <= tolerance
        && std::abs(colour.blue() - expected[2]) <= tolerance;
}

std::string Text(const QColor& c)
{
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
}

/// Every row at and below `row` is enabled (or, with `enabled` false, disabled).
bool AllRows(const std::shared_ptr<common::TreeItem>& row, bool enabled)
{
    std::vector<std::shared_ptr<common::TreeItem>> pending{row};
    while (!pending.empty()) {
        const auto item = pending.back();
        pending.pop_back();
        if (item->IsEnabled() != enabled)
            return false;
        for (const auto& child : item->Children())
            if (child)
                pending.push_back(child);
    }
    return true;
}

TEST(SequenceEndToEnd, ClickOpacityVisibilityAndLockOnTheViewersSequenceAreUndoneStepByStep)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids);
    // The media services as the editor's start gives them (the reading library, the document's
    // media handler that opens a loaded project's media): without them the loaded video is
    // offline and the viewer draws the offline picture in its place.
    const auto media = std::make_shared<tso::media::QvMediaBackend>();
    AbstractMediaBackend::SetDefault(media);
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

    // Every object of the file has its row.
    for (const auto& id : ids.tracks)
        EXPECT_TRUE(model->Rows().FindByID(id));
    for (const auto& id : ids.clips)
        EXPECT_TRUE(model->Rows().FindByID(id));
    EXPECT_TRUE(model->Rows().FindByID(ids.transition));
    EXPECT_TRUE(model->IsSequenceObjectCached(ids.video));

    // The video is read in the background once the project is open.
    ASSERT_TRUE(WaitForLoadedMedia(editor)) << "the project's media loads in the background once it is open";

    // The Controls panel shows the clicked clip's groups; it follows the timeline brought up
    // below. Window > Controls opens it where the layout has none (the entry closes one it has).
    if (!screen->PanelManager().Contains(common::PanelTypeControls)) {
        ASSERT_TRUE(editor.PickFromMenuBar(editor.window->Header()->menuWindow, {QStringLiteral("Controls")}))
            << "Window > Controls";
    }
    AbstractPanel* controls = screen->PanelManager().Panel(common::PanelTypeControls);
    ASSERT_TRUE(controls);

    // The viewer shows the sequence.
    viewer::OpenGLView* view = ShowSequenceInViewer(editor, screen, ids.sequence);
    ASSERT_TRUE(view);
    QTest::qWait(500); // the docks settle the view's size
    const QPoint centre(view->width() / 2, view->height() / 2);
    // Read below and left of the centre, where the selected clip's controls are not drawn.
    const QPoint probe(centre.x() - view->width() / 10, centre.y() + view->height() / 6);
    const auto at = [view, probe] { return view->grabFramebuffer().pixelColor(probe); };
    const std::array<double, 3> planeColour{0.0, 0.0, 255.0};
    // The video covers the plane: frame n of the file reads red n, green 3n, blue 128.
    const std::array<double, 3> video{double(kFrame), 3.0 * kFrame, 128.0};
    QTRY_VERIFY2_WITH_TIMEOUT(Near(at(), video), Text(at()).c_str(), 20000);

    // A click on the video selects it and its sound.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre);
    QTRY_COMPARE_WITH_TIMEOUT(model->Selection().value(common::TypeVisualClip), QList<qvtl::QvID>{ids.video}, 5000);
    EXPECT_EQ(model->Selection().value(common::TypeAudioClip), QList<qvtl::QvID>{ids.sound});
    // The Controls panel, brought forward by its tab, shows the clicked clip's groups in their
    // order.
    ASSERT_TRUE(ShowPanelByItsTab(controls)) << "the Controls panel's tab";
    common::TimelinePropertyTree* tree = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (tree = controls->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"))), 10000);
    const auto videoRow = model->Rows().FindByID(ids.video);
    ASSERT_TRUE(videoRow);
    QTRY_COMPARE_WITH_TIMEOUT(tree->RootItem(), videoRow, 5000);
    // The clip's own row on top, its groups below it as an asset clip orders them.
    ASSERT_EQ(tree->model()->rowCount(), 1);
    const QModelIndex clipIndex = tree->model()->index(0, 0);
    EXPECT_EQ(clipIndex.data().toString(), QStringLiteral("av25.mkv"));
    QStringList shownGroups;
    for (int row = 0; row < tree->model()->rowCount(clipIndex); ++row)
        shownGroups << tree->model()->index(row, 0, clipIndex).data().toString();
    EXPECT_EQ(shownGroups, (QStringList{"Clip Properties", "Masks", "Dazezov", "Transform", "Behaviors"}));

    // "Opacity" 50 typed into its row: one step, the video half over the plane.
    QUndoStack* undo = editor.Undo();
    const int before = undo->index();
    const auto opacity = model->Rows().FindByKey(common::TreeItem::MakePropertyKey(ids.video, "opacity"));
    ASSERT_TRUE(opacity);
    const QModelIndex opacitySource = model->PropertyTreeModel().IndexFromItem(opacity);
    const QModelIndex opacityRow =
        tree->FilterProxyModel()->mapFromSource(opacitySource.sibling(opacitySource.row(), 0));
    ASSERT_TRUE(opacityRow.isValid()) << "the Controls tree shows the Opacity row";
    // The panel shows the clicked clip's groups open, its own row as the panel's head.
    ASSERT_TRUE(tree->viewport()->rect().contains(tree->visualRect(opacityRow).center()))
        << "the Opacity row is in sight";
    ASSERT_NO_FATAL_FAILURE(TypeIntoRow(tree, opacityRow, QStringLiteral("50")));
    QTRY_COMPARE_WITH_TIMEOUT(undo->index(), before + 1, 5000);
    std::array<double, 3> half;
    for (int c = 0; c < 3; ++c)
        half[c] = 0.5 * video[c] + 0.5 * planeColour[c];
    QTRY_VERIFY2_WITH_TIMEOUT(Near(at(), half), Text(at()).c_str(), 30000);

    // The upper track's header in the sequence panel, its row scrolled into sight by the
    // timeline's scroll bar; a click on one of its switches.
    auto* panel = dynamic_cast<SequenceTimelinePanel*>(screen->PanelManager().Panel(common::PanelTypeEditor));
    ASSERT_TRUE(panel && panel->Content());
    sequence::EditorSequenceWidget* content = panel->Content();
    ASSERT_TRUE(ScrollTrackIntoView(content->VideoTimeline(), ids.upper)) << "the upper track in sight";
    const auto upperTrack = editor.Project()->Sequence()->VideoTracks().at(1);
    ASSERT_EQ(upperTrack->ID(), ids.upper);
    auto* headers = static_cast<sequence::TrackListGpxView*>(content->VideoTrackList());
    const auto clickSwitch = [&](const char* name) {
        QWidget* header = headers->HeaderWidget(upperTrack);
        ASSERT_TRUE(header);
        auto* button = header->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        const QPoint on =
            headers->mapFromScene(headers->RowItem(upperTrack)->mapToScene(QRectF(button->geometry()).center()));
        ASSERT_TRUE(headers->viewport()->rect().contains(on)) << name << " is out of sight";
        ASSERT_TRUE(UserClick(headers->viewport(), on)) << "the click on " << name << " reaches the track headers";
    };

    // Its "Visible" switch unticked: the plane alone.
    const auto visible = model->Rows().FindByKey(common::TreeItem::MakeFieldKey(ids.upper, 1901));
    ASSERT_TRUE(visible);
    ASSERT_NO_FATAL_FAILURE(clickSwitch("toolButtonVisible"));
    QTRY_COMPARE_WITH_TIMEOUT(undo->index(), before + 2, 5000);
    EXPECT_FALSE(upperTrack->IsVisible());
    QTRY_VERIFY2_WITH_TIMEOUT(Near(at(), planeColour), Text(at()).c_str(), 30000);

    // Its lock: every row of its clip disabled.
    ASSERT_NO_FATAL_FAILURE(clickSwitch("toolButtonLock"));
    QTRY_COMPARE_WITH_TIMEOUT(undo->index(), before + 3, 5000);
    EXPECT_TRUE(upperTrack->IsLocked());
    const auto clipRow = model->Rows().FindByID(ids.video);
    ASSERT_TRUE(clipRow);
    EXPECT_TRUE(AllRows(clipRow, false));

    // Undo, step by step.
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(AllRows(clipRow, true));
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    QTRY_VERIFY2_WITH_TIMEOUT(Near(at(), half), Text(at()).c_str(), 30000);
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(undo->index(), before);
    QTRY_VERIFY2_WITH_TIMEOUT(Near(at(), video), Text(at()).c_str(), 30000);
}

} // namespace
