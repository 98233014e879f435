// The rows of a sequence clip's effects in the real main window's Controls panel: "Invert"
// dragged from the effects browser onto a blue plane clip in the sequence panel's timeline is one
// undo step, and the viewer shows yellow; unticking the effect's row in the panel is one undo
// step and the viewer shows the plane's blue, undo brings the yellow back and ticks the row
// again. The clip's "Dazezov" row's "+" opens the effect menu for the sequence and makes the clip
// the selection; Escape closes the menu.

#include "SequenceEditingFixture.h"
#include "WindowSteps.h"

#include "common/AssetUtilities.h"
#include "common/DataType.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "common/settings/EditionConstants.h"
#include "dialogs/EffectTreeMenu.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/zelk/BuiltInEffects.h"
#include "engines/zelk/PluginManager.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "sequence/SequenceModel.h"
#include "sequence/tree/EffectGroupWidgets.h"
#include "sequence/tree/SequenceObjectPropertyTreeEffectWidget.h"
#include "shell/WindowHeaderWidget.h"

#include <QCheckBox>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <array>
#include <cmath>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

constexpr int kFrame = 10;

bool Near(const QColor& colour, const std::array<int, 3>& expected, int tolerance = 3)
{
    return std::abs(colour.red() - expected[0]) <= tolerance && std::abs(colour.green() - expected[1]) <= tolerance
        && std::abs(colour.blue() - expected[2]) <= tolerance;
}

std::string Text(const QColor& c)
{
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
}

/// A row widget of type `Row` that the panel shows and `pick` accepts; null while there is none.
template <class Row, class Pick>
Row* Shown(QWidget* panel, const Pick& pick)
{
    for (Row* row : panel->findChildren<Row*>())
        if (row->isVisible() && pick(*row))
            return row;
    return nullptr;
}

TEST(SequenceTreeRowsEndToEnd, UntickingAClipEffectsRowRevertsTheViewerAndThePlusSelectsTheClip)
{
    zdtest::TempFolder folder;
    qvtl::QvID sequenceId, clipId;
    QString path;
    // Mesa's software renderer offers no core profile to the panel of this layout that asks.
    zdtest::ExpectQtMessage noCoreProfile{QStringLiteral("An OpenGL Core Profile was requested")};
    {
        Editor editor{false, kEdition};
        EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
        const auto project = editor.Project();
        const auto sequence = project->Sequence();
        SetSequenceVideoFormat(*sequence);
        sequence->SetCurrentFrame(kFrame);
        auto plane = SolidAsset::Create(L"Plane", KespColor(0.0f, 0.0f, 1.0f, 1.0f, false), 64, 48, 1.0);
        project->Assets().All().PushBack(plane);
        auto clip = AssetVisualObject::Create(plane);
        clip->SetFrames(0, 50);
        sequence->VideoTracks().at(0)->InsertObject(clip);
        common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        sequenceId = sequence->ID();
        clipId = clip->ID();
        path = SaveShowingSequence(editor, folder, QStringLiteral("rows.zavpx"));
    }

    common::PluginHost::UICallbacks callbacks;
    Editor editor{false, kEdition};
    const auto runtime = StartEffectRuntime(editor, callbacks);
    QTRY_VERIFY_WITH_TIMEOUT(runtime->HasFinishedLoading(), 30000);
    ASSERT_TRUE(editor.OpenProjectFromMenu(path)) << "File > Open... and its dialog";
    EditorPanel opened;
    ASSERT_NO_FATAL_FAILURE(FindOpenedPanel(editor, opened));
    DazezovScreen* screen = opened.screen;
    const auto model = opened.model;
    const auto clip = model->SequenceObject(clipId);
    ASSERT_TRUE(clip);

    // The entry shows the panel, or closes it when it is open already.
    if (!screen->PanelManager().Contains(common::PanelTypeControls)) {
        ASSERT_TRUE(editor.PickFromMenuBar(editor.window->Header()->menuWindow, {QStringLiteral("Controls")}))
            << "Window > Controls";
    }
    QWidget* controls = screen->PanelManager().Panel(common::PanelTypeControls);
    ASSERT_TRUE(controls);
    viewer::OpenGLView* view = ShowSequenceInViewer(editor, screen, sequenceId);
    ASSERT_TRUE(view);
    // Read below and left of the centre, where the selected clip's controls are not drawn; the
    // points follow the view's size while the docks settle.
    const auto centre = [view] { return QPoint(view->width() / 2, view->height() / 2); };
    const auto at = [view, centre] {
        const QPoint probe(centre().x() - view->width() / 10, centre().y() + view->height() / 6);
        return view->grabFramebuffer().pixelColor(probe);
    };
    // Inverted blue is yellow.
    const std::array<int, 3> inverted{255, 255, 0};
    const std::array<int, 3> blue{0, 0, 255};
    QTRY_VERIFY2_WITH_TIMEOUT(Near(at(), blue), Text(at()).c_str(), 20000);

    // "Invert" dragged from the effects browser onto the clip in the sequence panel's timeline:
    // one step, the clip's one effect.
    sequence::VideoTimelineGpxView* timeline = ActivatePanel(editor, opened.panel);
    ASSERT_TRUE(timeline) << "the sequence panel in front";
    ASSERT_TRUE(ScrollTimelinesToStart(opened.panel->Content())) << "the timelines scrolled to the start";
    sequence::SequenceTrackGpxItem* trackRow = timeline->TrackRowItem(clip->ParentTrackID());
    ASSERT_TRUE(trackRow);
    const QPoint onClip(int(std::lround(timeline->ViewXOfFrame(kFrame + 0.5))),
                        timeline->mapFromScene(trackRow->sceneBoundingRect().center()).y());
    QUndoStack* undo = editor.Undo();
    const int added = undo->index();
    ASSERT_TRUE(DropInvertAt(screen, timeline->viewport(), onClip)) << "the clip takes the effect";
    ASSERT_EQ(undo->index(), added + 1);
    ASSERT_EQ(clip->Dazezov().Count(), 1u);
    const auto invert = clip->Dazezov()[0];
    ASSERT_EQ(invert->PluginID(), kesp::zelk::BuiltInEffects::InvertID);
    QTRY_VERIFY2_WITH_TIMEOUT(Near(at(), inverted), Text(at()).c_str(), 20000);

    // A click on the clip in the viewer brings its rows to the panel.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre());
    QTRY_COMPARE_WITH_TIMEOUT(model->Selection().value(common::TypeVisualClip), QList<qvtl::QvID>{clipId}, 5000);
    // Window > Controls brings the panel forward: the entry closes a panel the layout holds
    // already, and opens it again in front.
    if (!controls->isVisible()) {
        QMenu* window = editor.window->Header()->menuWindow;
        const auto contains = [&] { return screen->PanelManager().Contains(common::PanelTypeControls); };
        if (contains()) {
            ASSERT_TRUE(editor.PickFromMenuBar(window, {QStringLiteral("Controls")})) << "Window > Controls";
            QTRY_VERIFY(!contains());
        }
        ASSERT_TRUE(editor.PickFromMenuBar(window, {QStringLiteral("Controls")})) << "Window > Controls";
        QTRY_VERIFY(contains());
        controls = screen->PanelManager().Panel(common::PanelTypeControls);
        ASSERT_TRUE(controls);
    }
    QTRY_VERIFY_WITH_TIMEOUT(controls->isVisible(), 10000);
    // The user opens the clip's rows down to its effect.
    auto* tree = controls->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    ASSERT_TRUE(tree);
    const auto effectRow = model->Rows().FindByID(invert->ID());
    ASSERT_TRUE(effectRow);
    QTRY_COMPARE_WITH_TIMEOUT(tree->RootItem(), model->Rows().FindByID(clipId), 5000);
    // Its rows opened down to the effect's, each by its arrow, and the effect's row scrolled into
    // sight by the panel's scroll bar, where the tree opens its row widgets.
    const QModelIndex source = model->PropertyTreeModel().IndexFromItem(effectRow);
    const QModelIndex shownEffect = tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0));
    ASSERT_TRUE(shownEffect.isValid());
    ASSERT_TRUE(ScrollRowIntoView(tree, shownEffect.parent())) << "the effects' group in sight";
    ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(tree, shownEffect));
    ASSERT_TRUE(ScrollRowIntoView(tree, shownEffect)) << "the effect's row in sight";
    sequence::SequenceObjectPropertyTreeEffectWidget* row = nullptr;
    const auto isInvert = [&](const sequence::SequenceObjectPropertyTreeEffectWidget& each) {
        return each.Effect() == invert;
    };
    QTRY_VERIFY_WITH_TIMEOUT(
        (row = Shown<sequence::SequenceObjectPropertyTreeEffectWidget>(controls, isInvert)) != nullptr, 10000);
    EXPECT_TRUE(row->EnableBox()->isChecked());

    // Unticked in the panel: one step, the plane's own blue.
    const int before = undo->index();
    QTest::mouseClick(row->EnableBox(), Qt::LeftButton, {}, QPoint(4, row->EnableBox()->height() / 2));
    EXPECT_FALSE(invert->Enabled());
    EXPECT_EQ(undo->index(), before + 1);
    EXPECT_EQ(undo->text(before), QStringLiteral("Set Effect(s) Enabled"));
    QTRY_VERIFY2_WITH_TIMEOUT(Near(at(), blue), Text(at()).c_str(), 30000);

    // Undo: yellow again, the row ticked again.
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(invert->Enabled());
    QTRY_VERIFY2_WITH_TIMEOUT(Near(at(), inverted), Text(at()).c_str(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(
        (row = Shown<sequence::SequenceObjectPropertyTreeEffectWidget>(controls, isInvert)) != nullptr, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(row->EnableBox()->isChecked(), 5000);

    // The "Dazezov" row's "+": the effect menu for the sequence, the clip the selection.
    sequence::EffectGroupWidget* group = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (group = Shown<sequence::EffectGroupWidget>(controls, [&](const auto& each) { return each.Clip() == clip; }))
            != nullptr,
        10000);
    QTest::mouseClick(group->InsertButton(), Qt::LeftButton);
    const auto menu = editor.document->EffectTreeMenu();
    ASSERT_TRUE(menu);
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 5000);
    EXPECT_EQ(menu->TargetID(), model->ID());
    EXPECT_EQ(model->Selection().value(common::TypeVisualClip), QList<qvtl::QvID>{clipId});
    // Escape in its search field, which takes the keys, closes the menu.
    QTest::keyClick(menu->SearchField(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), 5000);
}

} // namespace
