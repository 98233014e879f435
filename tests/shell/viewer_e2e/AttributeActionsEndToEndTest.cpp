// The attribute and locking actions of a composite-shot panel in the real main window: the main
// menu's "Paste Attributes..." and the key of "Remove Attributes" reach the focused panel, whose dialogs
// make one undo step each, and the viewer's pixels follow; "Lock" locks the selected layer and
// clears the selection; "Properties" resizes a text box; "Profile..." shows the measured times of the selected effect's
// GL pass.

#include "ViewerE2EFixture.h"
#include "WindowSteps.h"
#include "support/ContextMenuPick.h"

#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "composition/actions/CompositionActions.h"
#include "composition/actions/EditActionSet.h"
#include "composition/actions/EffectPluginActionSet.h"
#include "dialogs/EffectProfilerDialog.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "inspector/TimelinePropertyTree.h"
#include "shell/CompositionTimelinePanel.h"
#include "shell/WindowHeaderWidget.h"

#include <QAction>
#include <QClipboard>
#include <QDataStream>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <array>
#include <cmath>
#include <functional>

using namespace kesp::ui;
using namespace kesp::ledra;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

constexpr int kLateFrame = 40; // 1600 ms at 25 frames per second
constexpr float kShift = 400.0f;

struct Ids {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID source = qvtl::QvID::Null();
    qvtl::QvID target = qvtl::QvID::Null();
};

/// What the fixture's shot holds besides its two planes.
enum class Extra {
    None,
    Text, // on top, a text layer whose box is 120 x 100
};

/// A 640 x 360 shot: on top a blue 200 x 100 plane (the target), below it the red plane (the
/// source) at opacity 50 % whose position moves 400 px to the right from frame 0 to frame 40;
/// with `extra`.
QString WriteFixture(zdtest::TempFolder& folder, Ids& ids, Extra extra)
{
    Editor editor;
    const auto [shot, red] = editor.NewRedPlaneShotProject();
    auto blue = SolidAsset::Create(L"Blue", KespColor(0.0f, 0.0f, 1.0f, 1.0f, false), 200, 100, 1.0);
    editor.Project()->Assets().All().PushBack(blue);
    auto target = AssetLayer::Create(blue->ID(), L"Blue", 0, 50, true, true);
    target->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().Insert(0, target);

    red->Properties()->SetStaticValue("opacity", PropertyValue(50.0f));
    const Point3 centre = boost::get<Point3>(red->Properties()->StaticValue("position"));
    red->Properties()->KeyFrames("position").Add(KeyFrame::Create(0, centre, 1));
    red->Properties()
        ->KeyFrames("position")
        .Add(KeyFrame::Create(kLateFrame * 40, Point3{centre.x + kShift, centre.y, centre.z}, 1));
    if (extra == Extra::Text) {
        auto layer = TextLayer::Create(L"Text", 10, 10, 0, 50);
        auto box = TextBox::Create(std::make_shared<TextTokenFormat>());
        box->SetMinX(-60);
        box->SetMaxX(60);
        box->SetMinY(-50);
        box->SetMaxY(50);
        layer->SetText(box);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().Insert(0, layer);
    }
    ids = {shot->ID(), red->ID(), target->ID()};
    const QString path = folder.Path("attributes.zavpx");
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

/// The CPU reference at the view's centre, 0..255 per channel, over the viewer's black: the blue
/// plane at opacity `blueOpacity` over the red one at 50 % when `redAtCentre`, each plane's colour
/// premultiplied by its opacity and composited "over".
std::array<double, 3> CentreReference(bool blueAtCentre, double blueOpacity, bool redAtCentre)
{
    std::array<double, 3> below{redAtCentre ? 0.5 : 0.0, 0.0, 0.0};
    const double a = blueAtCentre ? blueOpacity : 0.0;
    return {255 * (below[0] * (1 - a)), 0.0, 255 * (a + below[2] * (1 - a))};
}

/// The fixture written, then opened in a real main window with its shot's panel and shown in
/// the viewer.
/// The row of the layer named `name` in the shot's property tree right-clicked and `path` picked
/// from the menu that opens.
bool PickFromLayerRowMenu(QTreeView* tree, const QString& name, const QStringList& path)
{
    QAbstractItemModel* rows = tree->model();
    const QModelIndexList found =
        rows->match(rows->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return false;
    // Clear of the row's name, whose text field has a menu of its own.
    const QRect row = tree->visualRect(found.front());
    return zdtest::RightClickAndPick(tree, QPoint(row.left() + 3, row.center().y()), path);
}

/// What the editor is given before the fixture opens: the render services alone, or the effect
/// runtime as start-up makes it, with the renderer's own effects listed in the effects browser.
enum class Runtime {
    RenderServices,
    Effects,
};

struct OpenedFixture {
    explicit OpenedFixture(Extra extra = Extra::None, Runtime runtime = Runtime::RenderServices)
        : path(WriteFixture(folder, ids, extra))
        , screen(Open(runtime))
    {
    }
    DazezovScreen* Open(Runtime runtime)
    {
        if (runtime == Runtime::RenderServices)
            return OpenFixtureShot(editor, path, ids.shot);
        StartEffectRuntime(editor, callbacks);
        return OpenShotPanel(editor, path, ids.shot);
    }
    zdtest::TempFolder folder;
    Ids ids;
    QString path;
    // Before the editor, whose effect runtime reports through it until it goes.
    common::PluginHost::UICallbacks callbacks;
    Editor editor;
    DazezovScreen* screen = nullptr;
    ShownShot shown = screen ? ShowShotInViewer(editor, screen, ids.shot) : ShownShot{};
};

} // namespace

TEST(AttributeActionsEndToEnd, PasteAndRemoveAttributesFromTheMainMenuChangeTheViewerInOneStepEachAndLockClears)
{
    OpenedFixture opened;
    ASSERT_TRUE(opened.screen);
    Editor& editor = opened.editor;
    DazezovScreen* screen = opened.screen;
    const Ids& ids = opened.ids;
    const ShownShot& shown = opened.shown;
    ASSERT_TRUE(shown.view && shown.model);
    const auto& model = shown.model;
    viewer::OpenGLView* view = shown.view;
    const auto target = model->Composition()->Layers().GetByID(ids.target);
    const auto source = model->Composition()->Layers().GetByID(ids.source);
    ASSERT_TRUE(target && source);

    QTRY_VERIFY_WITH_TIMEOUT(view->width() > 100 && view->height() > 100, 10000);
    QTest::qWait(500); // the docks settle the view's size
    const auto centreIs = [view](const std::array<double, 3>& expected) {
        // An 8-bit canvas and a half-float blend: a few levels.
        const QColor c = view->grabFramebuffer().pixelColor(view->width() / 2, view->height() / 2);
        return std::abs(c.red() - expected[0]) <= 6 && c.green() <= 6 && std::abs(c.blue() - expected[2]) <= 6;
    };
    const auto showsAt = [&](int frame, const std::array<double, 3>& expected) {
        if (!MovePlayheadTo(editor, view, *model, frame)) {
            ADD_FAILURE() << "the viewer's keys did not bring the playhead to frame " << frame;
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        while (!centreIs(expected) && waited.elapsed() < 8000)
            QTest::qWait(20);
        const QColor c = view->grabFramebuffer().pixelColor(view->width() / 2, view->height() / 2);
        if (!centreIs(expected))
            ADD_FAILURE() << "frame " << frame << ": " << c.red() << "," << c.green() << "," << c.blue() << " against "
                          << expected[0] << ",0," << expected[2];
        return centreIs(expected);
    };
    const auto untouched = CentreReference(true, 1.0, true);
    ASSERT_TRUE(showsAt(0, untouched));

    auto* panel = dynamic_cast<CompositionTimelinePanel*>(screen->PanelManager().PanelByID(ids.shot));
    ASSERT_TRUE(panel);
    auto* tree = panel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    ASSERT_TRUE(tree);

    // The source layer's row clicked and copied with Ctrl+C: on the clipboard in the single-layer
    // format.
    QApplication::setActiveWindow(editor.window.get());
    ClickRow(tree, model, ids.source);
    QTRY_VERIFY(tree->hasFocus());
    QTRY_COMPARE(model->SelectionLayers().size(), std::size_t(1));
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_TRUE(copied && copied->hasFormat(composition::SingleLayerMimeFormat()));
    // The viewer draws the selected layer's controls at its centre: the pixels are read with
    // nothing selected. The target is selected by a click on its row, which gives the tree the
    // keys, and nothing by a click on the tree's empty space below the rows.
    const auto selectTarget = [&](bool selected) {
        QApplication::setActiveWindow(editor.window.get());
        if (selected) {
            ClickRow(tree, model, ids.target);
            QTRY_VERIFY(model->SelectionLayers().size() == 1
                        && (*model->SelectionLayers().begin())->ID() == ids.target);
        } else {
            ASSERT_TRUE(ClickBelowRows(editor, tree));
            QTRY_VERIFY(model->SelectionLayers().empty());
        }
        QTRY_VERIFY(tree->hasFocus());
    };
    selectTarget(true);

    // The user picks the main menu's entry with the tree's focus.
    auto* header = editor.window->findChild<common::WindowHeaderWidget*>();
    ASSERT_TRUE(header);
    QTRY_VERIFY(header->actionPasteAttributes->isEnabled());
    // The target has no attributes yet: there is nothing to remove.
    QTRY_VERIFY(!header->actionRemoveAttributes->isEnabled());

    QUndoStack* undo = editor.Undo();
    const int before = undo->count();
    QString title;
    AcceptNextDialog(title);
    ASSERT_TRUE(editor.PickFromMenuBar(header->menuEdit, {header->actionPasteAttributes->text()}))
        << "Edit > Paste Attributes...";
    EXPECT_EQ(title, QStringLiteral("Paste Attributes"));
    ASSERT_EQ(undo->count(), before + 1);
    EXPECT_EQ(undo->text(before), QStringLiteral("Paste Attribute(s)"));
    selectTarget(false);
    // The target took the opacity and the moving position: at frame 0 it covers the red plane at
    // half strength; at frame 40 both planes have moved off the centre.
    EXPECT_TRUE(showsAt(0, CentreReference(true, 0.5, true)));
    EXPECT_TRUE(showsAt(kLateFrame, CentreReference(false, 0.5, false)));
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(showsAt(kLateFrame, CentreReference(true, 1.0, false)));
    EXPECT_TRUE(showsAt(0, untouched));
    ASSERT_TRUE(editor.RedoFromMenu()) << "Edit > Redo";
    EXPECT_TRUE(showsAt(0, CentreReference(true, 0.5, true)));

    // Remove Attributes on the target resets what the paste set: the blue plane is back.
    selectTarget(true);
    QTRY_VERIFY(header->actionRemoveAttributes->isEnabled());
    // This time by its key, Ctrl+Shift+X, in the tree.
    AcceptNextDialog(title);
    QTest::keyClick(tree, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(title, QStringLiteral("Remove Attributes"));
    ASSERT_EQ(undo->count(), before + 2);
    EXPECT_EQ(undo->text(before + 1), QStringLiteral("Remove Attribute(s)"));
    selectTarget(false);
    EXPECT_TRUE(showsAt(kLateFrame, CentreReference(true, 1.0, false)));
    EXPECT_TRUE(showsAt(0, untouched));
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(showsAt(kLateFrame, CentreReference(false, 0.5, false)));

    // "Lock" of the layer's menu locks the selected layer and clears the selection.
    selectTarget(true);
    ASSERT_EQ(model->SelectionLayers().size(), std::size_t(1));
    QAction* lock = model->Actions()->EditActions().lock;
    ASSERT_TRUE(lock);
    const QString locking = model->Actions()->EditActions().lockingMenu->title();
    ASSERT_TRUE(PickFromLayerRowMenu(tree, QStringLiteral("Blue"), {locking, lock->text()})) << "Locking > Lock";
    EXPECT_TRUE(target->IsLocked());
    EXPECT_TRUE(model->SelectionLayers().empty());
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Lock Layer(s)"));
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_FALSE(target->IsLocked());

    // "Lock All" locks every layer in one step and then has nothing left to do; "Unlock All"
    // turns them back in one step.
    const composition::EditActionSet& set = model->Actions()->EditActions();
    ASSERT_TRUE(set.lockingMenu);
    EXPECT_EQ(set.lockingMenu->actions(), (QList<QAction*>{set.lock, set.lockAll, set.unlockAll}));
    // The undone lock is dropped by the next step: positions, not counts.
    const int beforeAll = undo->index();
    ASSERT_TRUE(PickFromLayerRowMenu(tree, QStringLiteral("Blue"), {locking, set.lockAll->text()}))
        << "Locking > Lock All";
    EXPECT_TRUE(target->IsLocked() && source->IsLocked());
    // A locked layer cannot be selected, so its row has no menu: the tree's own menu, opened by a
    // right click below the rows, offers the locking entries, Lock All greyed.
    const QPoint belowRows(tree->viewport()->width() / 2, tree->viewport()->height() - 5);
    ASSERT_FALSE(tree->indexAt(belowRows).isValid()) << "the rows fill the tree";
    EXPECT_FALSE(zdtest::RightClickAndPick(tree, belowRows, {locking, set.lockAll->text()}))
        << "Locking > Lock All is offered with every layer locked";
    EXPECT_FALSE(set.lockAll->isEnabled());
    ASSERT_EQ(undo->index(), beforeAll + 1);
    EXPECT_EQ(undo->text(beforeAll), QStringLiteral("Lock Layer(s)"));
    ASSERT_TRUE(zdtest::RightClickAndPick(tree, belowRows, {locking, set.unlockAll->text()}))
        << "Locking > Unlock All from the tree's menu";
    EXPECT_FALSE(target->IsLocked() || source->IsLocked());
    ASSERT_EQ(undo->index(), beforeAll + 2);
    EXPECT_EQ(undo->text(beforeAll + 1), QStringLiteral("Unlock Layer(s)"));
}

TEST(AttributeActionsEndToEnd, ProfileShowsTheMeasuredTimesOfTheSelectedEffectsGLPass)
{
    // The effect's menu offers its profile to a user who has the debug options on.
    KespUserPref::SetValue("Options", "EnableDebugOptions", true);
    OpenedFixture opened(Extra::None, Runtime::Effects);
    ASSERT_TRUE(opened.screen);
    Editor& editor = opened.editor;
    const Ids& ids = opened.ids;
    const ShownShot& shown = opened.shown;
    ASSERT_TRUE(shown.view && shown.model);
    const auto& model = shown.model;
    const auto target = model->Composition()->Layers().GetByID(ids.target);
    ASSERT_TRUE(target);
    auto* panel = dynamic_cast<CompositionTimelinePanel*>(opened.screen->PanelManager().PanelByID(ids.shot));
    ASSERT_TRUE(panel);
    auto* tree = panel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    ASSERT_TRUE(tree);

    // "Invert" dragged from the effects browser (found by its search field) onto the blue plane's
    // row: one GL pass of the renderer's effect passes, put in as one step.
    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible() && !RowRect(tree, model, ids.target).isEmpty(), 10000);
    const BrowserEntry entry = FindInBrowser(opened.screen, QStringLiteral("Invert"));
    ASSERT_TRUE(entry.entry.isValid());
    QUndoStack* undo = editor.Undo();
    const int steps = undo->index();
    QuickBrowserDrag(entry.list, entry.entry, tree->viewport(), RowRect(tree, model, ids.target).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return target->Dazezov().size() == 1u; }, 10000)) << "the effect went in";
    const auto invert = target->Dazezov().At(0);
    EXPECT_EQ(invert->PluginID(), BuiltIn2DPluginQvID::InvertPluginID);
    ASSERT_EQ(undo->index(), steps + 1) << "one undo step";
    EXPECT_EQ(undo->text(steps), QStringLiteral("Insert Effect(s)"));

    // The rows above the effect's opened by clicks on their arrows; "Profile..." is picked from
    // the effect's row menu.
    QAbstractItemModel* rows = tree->model();
    QModelIndex effectRow;
    QTRY_VERIFY((effectRow =
                     [rows] {
                         const QModelIndexList found =
                             rows->match(rows->index(0, 0), Qt::DisplayRole, QStringLiteral("Invert"), 1,
                                         Qt::MatchExactly | Qt::MatchRecursive);
                         return found.isEmpty() ? QModelIndex() : found.front();
                     }())
                    .isValid());
    OpenRowsAbove(tree, effectRow);
    QAction* profile = model->Actions()->EffectPluginActions().profile;
    ASSERT_TRUE(profile);
    ASSERT_TRUE(PickFromLayerRowMenu(tree, QStringLiteral("Invert"), {profile->text()})) << "Profile...";
    common::EffectProfilerDialog* dialog = common::EffectProfilerDialog::Current();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Invert Profiler"));

    // Frames that are not in the cache are rendered and measured.
    const auto runtime = std::dynamic_pointer_cast<kesp::zelk::PluginManager>(editor.document->PluginManager());
    ASSERT_TRUE(runtime);
    for (int frame = 1; frame <= 3; ++frame)
        ASSERT_TRUE(MovePlayheadTo(editor, shown.view, *model, frame)) << "the viewer's keys";
    QTRY_VERIFY_WITH_TIMEOUT(runtime->GetEffectProfiler().GetPerformanceData().size() >= 2, 30000);
    for (const auto& frame : runtime->GetEffectProfiler().GetPerformanceData()) {
        ASSERT_EQ(frame.passes.size(), 1u);
        EXPECT_DOUBLE_EQ(frame.passes[0].fraction, 1.0);
        EXPECT_GT(frame.passes[0].glTime, 0.0) << "timer queries of Mesa's llvmpipe";
        EXPECT_GT(frame.passes[0].cpuTime, 0.0);
        EXPECT_GE(frame.totalTime, frame.passes[0].cpuTime);
    }
    // The graph's scale follows the slowest measured frame.
    auto* top = dialog->findChild<QLabel*>(QStringLiteral("labelGraph100"));
    ASSERT_TRUE(top);
    QTRY_VERIFY_WITH_TIMEOUT(top->text() != QStringLiteral("20ms"), 10000);

    // Closing it by Escape stops the profiling.
    QApplication::setActiveWindow(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!common::EffectProfilerDialog::Current());
    EXPECT_FALSE(runtime->GetEffectProfiler().IsProfiled(*invert));
}

TEST(AttributeActionsEndToEnd, PropertiesOfATextLayerResizeItsBoxInOneStep)
{
    OpenedFixture opened(Extra::Text);
    ASSERT_TRUE(opened.screen);
    Editor& editor = opened.editor;
    const Ids& ids = opened.ids;
    const ShownShot& shown = opened.shown;
    ASSERT_TRUE(shown.model);
    const auto& model = shown.model;

    const auto layer = std::dynamic_pointer_cast<TextLayer>(model->Composition()->Layers().At(0));
    ASSERT_TRUE(layer) << "the saved text layer on top";
    const auto box = layer->Text();
    ASSERT_FLOAT_EQ(box->Width(), 120.0f);
    ASSERT_FLOAT_EQ(box->Height(), 100.0f);
    auto* panel = dynamic_cast<CompositionTimelinePanel*>(opened.screen->PanelManager().PanelByID(ids.shot));
    ASSERT_TRUE(panel);
    auto* tree = panel->findChild<QTreeView*>(QStringLiteral("treeViewProperties"));
    ASSERT_TRUE(tree);

    // The user picks Properties from the text layer's row menu, types 640 x 360 into "Text
    // Properties" and presses Return.
    QString title;
    AcceptNextDialog(title, [](QWidget* modal) {
        for (const auto& [name, value] :
             {std::pair{"doubleSpinBoxWidth", "640"}, std::pair{"doubleSpinBoxHeight", "360"}})
            if (auto* spin = modal->findChild<QDoubleSpinBox*>(QString::fromLatin1(name))) {
                // Clicked on its text, clear of its arrows, and its text replaced.
                QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, QPoint(spin->width() / 3, spin->height() / 2));
                QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(spin, QString::fromLatin1(value));
            }
    });
    QUndoStack* undo = editor.Undo();
    const int before = undo->count();
    QTRY_VERIFY(
        !tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, "Text", 1, Qt::MatchExactly).isEmpty());
    ASSERT_TRUE(PickFromLayerRowMenu(tree, QStringLiteral("Text"), {QStringLiteral("Properties")}))
        << "Properties from the text layer's row menu";
    EXPECT_EQ(title, QStringLiteral("Text Properties"));
    ASSERT_EQ(undo->count(), before + 1);
    EXPECT_EQ(undo->text(before), QStringLiteral("Edit Text Box"));
    EXPECT_FLOAT_EQ(box->Width(), 640.0f);
    EXPECT_FLOAT_EQ(box->Height(), 360.0f);
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_FLOAT_EQ(box->Width(), 120.0f);
    EXPECT_FLOAT_EQ(box->Height(), 100.0f);
}
