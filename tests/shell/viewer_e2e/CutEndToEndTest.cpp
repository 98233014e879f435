// Cut and duplicate in the real main window, end to end: a saved project's shot holds a green
// plane over the red one over a large blue one. Clicking the green and the red layer rows in the
// shot's panel and cutting them, as the Cut action does, puts them on the system clipboard,
// takes their rows out of the tree and their colours out of the viewer's read-back, where the
// blue plane shows through; one undo brings both back at their places and in the picture.
// Duplicating a selected mask adds its row, selected and expanded. With the panel focused, its
// keys and the main menu's Edit entries copy, paste, duplicate, remove, select and cut the
// clicked layers, one undo step each; a pasted mask is selected and opened into view; the
// arrow keys move the clicked layer; and F2 renames the clicked row.

#include "ViewerE2EFixture.h"
#include "WindowSteps.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/MimeFormat.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/actions/CompositionActions.h"
#include "composition/actions/EditActionSet.h"
#include "composition/tools/CompositionTools.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/PropertyTreeWidget.h"
#include "inspector/TimelinePropertyTree.h"
#include "shell/WindowHeaderWidget.h"
#include "viewer/OpenGLView.h"

#include <QAction>
#include <QClipboard>
#include <QDataStream>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUndoStack>

#include <algorithm>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

struct Ids {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID red = qvtl::QvID::Null();
    qvtl::QvID green = qvtl::QvID::Null();
    qvtl::QvID blue = qvtl::QvID::Null();
};

/// The 640 x 360 shot, top to bottom: a green plane of 100 x 50, the fixture's red 200 x 100
/// and a blue 400 x 200, all centred; the red plane has a mask of three points.
QString WriteProject(zdtest::TempFolder& folder, Ids& ids)
{
    Editor editor;
    const auto [shot, red] = editor.NewRedPlaneShotProject();
    ids.shot = shot->ID();
    ids.red = red->ID();
    auto green = editor.AddPlaneLayer(shot, L"Green", KespColor(0.0f, 1.0f, 0.0f, 1.0f, false), 100, 50, false);
    shot->Layers().Erase(shot->Layers().IndexOf(green));
    shot->Layers().Insert(0, green);
    ids.green = green->ID();
    ids.blue = editor.AddPlaneLayer(shot, L"Blue", KespColor(0.0f, 0.0f, 1.0f, 1.0f, false), 400, 200, false)->ID();
    // A mask that covers the whole plane, so that it changes nothing in the picture.
    auto mask = Mask::Create(red->ID(), L"Mask");
    for (const auto& at : {qvtl::matl::QvPoint<2, float>{-1000, -1000}, qvtl::matl::QvPoint<2, float>{1000, -1000},
                           qvtl::matl::QvPoint<2, float>{0, 1000}})
        mask->Path()->Points().PushBack(PathPoint::Create(mask->Path()->ID(), at));
    red->Masks().PushBack(mask);
    const QString path = folder.Path("cut.zavpx");
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

QColor At(viewer::OpenGLView* view, const QPointF& at) { return view->grabFramebuffer().pixelColor(at.toPoint()); }

/// Whether the colour is `r`, `g`, `b` within 2 steps of 8 bits (the shot's planes are straight
/// solid colours at full opacity, so each pixel is the colour of the top plane over it).
bool Near(const QColor& colour, int r, int g, int b)
{
    return std::abs(colour.red() - r) <= 2 && std::abs(colour.green() - g) <= 2 && std::abs(colour.blue() - b) <= 2;
}

/// The project written, then opened in a real main window with its shot shown in the viewer.
struct OpenedProject {
    zdtest::TempFolder folder;
    Ids ids;
    QString path = WriteProject(folder, ids);
    Editor editor;
    DazezovScreen* screen = OpenFixtureShot(editor, path, ids.shot);
    ShownShot shown = screen ? ShowShotInViewer(editor, screen, ids.shot) : ShownShot{};
    QWidget* shotPanel = screen ? screen->PanelManager().PanelByID(ids.shot) : nullptr;
    common::TimelinePropertyTree* tree =
        shotPanel ? shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties")) : nullptr;
};

TEST(CutEndToEnd, TwoClickedLayersAreCutToTheClipboardAndOneUndoBringsThemBack)
{
    OpenedProject opened;
    ASSERT_TRUE(opened.screen && opened.shown.view && opened.shown.model && opened.tree);
    Editor& editor = opened.editor;
    const Ids& ids = opened.ids;
    viewer::OpenGLView* view = opened.shown.view;
    const std::shared_ptr<composition::CompositionModel> model = opened.shown.model;
    common::TimelinePropertyTree* tree = opened.tree;

    QTRY_VERIFY_WITH_TIMEOUT(view->width() > 100 && view->height() > 100, 10000);
    QTest::qWait(500); // the docks settle the view's size
    const QPoint centre(view->width() / 2, view->height() / 2);
    QTRY_VERIFY_WITH_TIMEOUT(Near(At(view, centre), 0, 255, 0), 60000);
    const ViewMapping m = ReadMapping(view->grabFramebuffer());
    ASSERT_GT(m.scale, 0.2);
    // Shot points (origin at the centre, y up) inside the red plane but outside the green one,
    // and inside the blue one only.
    const QPointF onRed = m.ToView(75, 0);
    const QPointF onBlue = m.ToView(150, 0);
    EXPECT_TRUE(Near(At(view, onRed), 255, 0, 0));
    EXPECT_TRUE(Near(At(view, onBlue), 0, 0, 255));

    // Click the green row, then Ctrl+click the red one.
    const auto shot = model->Composition();
    QRect green, red;
    QTRY_VERIFY_WITH_TIMEOUT((green = RowRect(tree, model, ids.green)).isValid(), 10000);
    red = RowRect(tree, model, ids.red);
    ASSERT_TRUE(red.isValid());
    const QPoint greenAt(green.left() + 40, green.center().y());
    const QPoint redAt(red.left() + 40, red.center().y());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, greenAt);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, redAt);
    QTRY_COMPARE_WITH_TIMEOUT(composition::CompositionTools::SelectedLayers(*model).size(), std::size_t(2), 5000);

    // Ctrl+X in the tree the clicks focused: both layers go to the system clipboard.
    QUndoStack* undo = editor.Undo();
    const int before = undo->count();
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    QApplication::setActiveWindow(editor.window.get());
    QTRY_VERIFY_WITH_TIMEOUT(tree->hasFocus(), 5000);
    QTest::keyClick(tree, Qt::Key_X, Qt::ControlModifier);
    ASSERT_EQ(undo->count(), before + 1);
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Cut Layer(s)"));
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_TRUE(clip);
    QByteArray bytes = clip->data(common::MimeFormat::CompositionLayer());
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    qint32 count = 0;
    stream >> count;
    EXPECT_EQ(count, 2);
    ASSERT_EQ(shot->Layers().size(), 1u);
    EXPECT_EQ(shot->Layers().At(0)->ID(), ids.blue);
    EXPECT_FALSE(model->Rows().FindByID(ids.green));
    EXPECT_FALSE(model->Rows().FindByID(ids.red));
    QTRY_VERIFY_WITH_TIMEOUT(Near(At(view, centre), 0, 0, 255), 30000);
    EXPECT_TRUE(Near(At(view, onRed), 0, 0, 255));

    // One undo: both back at their places, in the tree and in the picture.
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    ASSERT_EQ(shot->Layers().size(), 3u);
    EXPECT_EQ(shot->Layers().At(0)->ID(), ids.green);
    EXPECT_EQ(shot->Layers().At(1)->ID(), ids.red);
    EXPECT_EQ(shot->Layers().At(2)->ID(), ids.blue);
    EXPECT_TRUE(model->Rows().FindByID(ids.green));
    EXPECT_TRUE(model->Rows().FindByID(ids.red));
    QTRY_VERIFY_WITH_TIMEOUT(Near(At(view, centre), 0, 255, 0), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(Near(At(view, onRed), 255, 0, 0), 30000);
    EXPECT_TRUE(Near(At(view, onBlue), 0, 0, 255));

    // Ctrl+D on the red plane's mask, its row clicked (the rows above it opened by their arrows):
    // a second mask row, selected, its rows shown.
    const auto redLayer = shot->Layers().At(1);
    ASSERT_EQ(redLayer->Masks().size(), 1u);
    const auto mask = redLayer->Masks().At(0);
    const std::shared_ptr<common::TreeItem> maskItem = model->Rows().FindByID(mask->ID());
    ASSERT_TRUE(maskItem);
    const QModelIndex maskSource = model->PropertyTreeModel().IndexFromItem(maskItem);
    const QModelIndex maskRow = tree->FilterProxyModel()->mapFromSource(maskSource.sibling(maskSource.row(), 0));
    ASSERT_TRUE(maskRow.isValid());
    ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(tree, maskRow));
    // The menu of the undo above closed, and with it the window system took the window's
    // activation back, which a click on it returns under a window manager.
    QApplication::setActiveWindow(editor.window.get());
    ClickRow(tree, model, mask->ID());
    QTRY_COMPARE_WITH_TIMEOUT(model->Selection().value(common::TypeMask), QList<qvtl::QvID>{mask->ID()}, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(tree->hasFocus(), 5000);
    QTest::keyClick(tree, Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(redLayer->Masks().size(), 2u);
    const auto copy = redLayer->Masks().At(1);
    EXPECT_EQ(model->Selection().value(common::TypeMask), QList<qvtl::QvID>{copy->ID()});
    const std::shared_ptr<common::TreeItem> copyRow = model->Rows().FindByID(copy->ID());
    ASSERT_TRUE(copyRow);
    QTRY_VERIFY_WITH_TIMEOUT(RowRect(tree, model, copy->ID()).isValid(), 10000);
    for (auto above = copyRow->Parent(); above && above->Parent(); above = above->Parent())
        EXPECT_TRUE(above->State() & common::TreeItem::StateExpanded) << above->Label().toStdString();
}

TEST(CutEndToEnd, ThePanelsKeysAndTheEditMenuCopyPasteDuplicateRemoveSelectAllAndCut)
{
    OpenedProject opened;
    ASSERT_TRUE(opened.screen && opened.shown.view && opened.shown.model && opened.tree);
    Editor& editor = opened.editor;
    const Ids& ids = opened.ids;
    viewer::OpenGLView* view = opened.shown.view;
    const std::shared_ptr<composition::CompositionModel> model = opened.shown.model;
    common::TimelinePropertyTree* tree = opened.tree;
    auto* header = editor.window->findChild<common::WindowHeaderWidget*>();
    ASSERT_TRUE(header);

    // The actions as the built-in shortcut set binds them.
    const composition::EditActionSet& edit = model->Actions()->EditActions();
    struct Expected {
        QAction* action;
        const char* text;
        const char* name;
        const char* keys;
    };
    for (const Expected& expected :
         {Expected{edit.cut, "Cut", "cut", "Ctrl+X"}, Expected{edit.copy, "Copy", "copy", "Ctrl+C"},
          Expected{edit.paste, "Paste", "paste", "Ctrl+V"}, Expected{edit.duplicate, "Duplicate", "", "Ctrl+D"},
          Expected{edit.rename, "Rename", "", "F2"}, Expected{edit.remove, "Remove", "remove", "Del"},
          Expected{edit.removeDazezov, "Remove Dazezov", "removeDazezov", "Ctrl+Alt+X"},
          Expected{edit.selectAll, "Select All", "selectAll", "Ctrl+A"}, Expected{edit.reset, "Reset", "", "Ctrl+R"},
          Expected{edit.removeAttributes, "Remove Attributes", "removeAttributes", "Ctrl+Shift+X"},
          Expected{edit.pasteAttributes, "Paste Attributes", "pasteAttributes", "Ctrl+Shift+V"},
          Expected{edit.publish, "Publish", "", ""}, Expected{edit.unpublish, "Unpublish", "", ""}}) {
        ASSERT_TRUE(expected.action) << expected.text;
        EXPECT_EQ(expected.action->text(), QString::fromLatin1(expected.text));
        EXPECT_EQ(expected.action->objectName(), QString::fromLatin1(expected.name));
        EXPECT_EQ(expected.action->shortcut(), QKeySequence(QString::fromLatin1(expected.keys))) << expected.text;
        // The composite-shot panel is the active one: the actions the controls panel shares reach
        // beyond it, the others stay within it.
        const std::vector<QAction*> shared = model->Actions()->ControlPanelActions();
        const bool wide = std::find(shared.begin(), shared.end(), expected.action) != shared.end();
        EXPECT_EQ(expected.action->shortcutContext(), wide ? Qt::ApplicationShortcut : Qt::WidgetWithChildrenShortcut)
            << expected.text;
        // Added to the panel widget, around the tree.
        const QList<QWidget*> widgets = expected.action->associatedWidgets();
        EXPECT_TRUE(std::any_of(widgets.begin(), widgets.end(), [tree](QWidget* w) {
            return w != tree && w->isAncestorOf(tree);
        })) << expected.text;
    }
    EXPECT_EQ(edit.cut->toolTip(), QStringLiteral("Cut (Ctrl+X)"));
    EXPECT_EQ(edit.reset->toolTip(), QStringLiteral("Reset (Ctrl+R)"));
    // Reached from menus only: no key and not on the panel.
    for (QAction* menuOnly :
         {static_cast<QAction*>(edit.convertToPointText), static_cast<QAction*>(edit.convertToParagraphText)}) {
        ASSERT_TRUE(menuOnly);
        EXPECT_TRUE(menuOnly->shortcut().isEmpty()) << menuOnly->text().toStdString();
        const QList<QWidget*> holders = menuOnly->associatedWidgets();
        EXPECT_TRUE(std::all_of(holders.begin(), holders.end(), [](QWidget* w) {
            return qobject_cast<QMenu*>(w) != nullptr;
        })) << menuOnly->text().toStdString();
    }

    QTRY_VERIFY_WITH_TIMEOUT(view->width() > 100 && view->height() > 100, 10000);
    QTest::qWait(500); // the docks settle the view's size
    const QPoint centre(view->width() / 2, view->height() / 2);
    QTRY_VERIFY_WITH_TIMEOUT(Near(At(view, centre), 0, 255, 0), 60000);

    const auto shot = model->Composition();
    QRect green;
    QTRY_VERIFY_WITH_TIMEOUT((green = RowRect(tree, model, ids.green)).isValid(), 10000);
    const auto click = [&](const qvtl::QvID& id) {
        const QRect row = RowRect(tree, model, id);
        ASSERT_TRUE(row.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.left() + 40, row.center().y()));
        QTRY_COMPARE_WITH_TIMEOUT(composition::CompositionTools::SelectedLayers(*model).size(), std::size_t(1), 5000);
        QTRY_VERIFY(tree->hasFocus());
    };
    editor.window->activateWindow();
    click(ids.green);
    QUndoStack* undo = editor.Undo();
    const int before = undo->count();

    // Ctrl+C: the clicked layer on the system clipboard, no undo step.
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_TRUE(clip);
    QByteArray bytes = clip->data(common::MimeFormat::CompositionLayer());
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    qint32 count = 0;
    stream >> count;
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(clip->hasFormat(common::MimeFormat::SingleLayer()));
    EXPECT_EQ(undo->count(), before);
    EXPECT_EQ(shot->Layers().size(), 3u);

    // Ctrl+D: a copy of it, one step; undone.
    QTest::keyClick(tree, Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(shot->Layers().size(), 4u);
    ASSERT_EQ(undo->count(), before + 1);
    EXPECT_EQ(undo->text(before), QStringLiteral("Duplicate Layer(s)"));
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    ASSERT_EQ(shot->Layers().size(), 3u);

    // Ctrl+C, Ctrl+V on the red layer: its copy lands on top, starting at the playhead,
    // selected, and covers the green plane at the centre; undone in one step.
    ASSERT_TRUE(MovePlayheadTo(editor, view, *model, 5)) << "the viewer's keys move the playhead to 5";
    click(ids.red);
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    const int beforePaste = undo->index();
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(shot->Layers().size(), 4u);
    const auto pasted = shot->Layers().At(0);
    EXPECT_EQ(pasted->Name(), shot->Layers().GetByID(ids.red)->Name());
    EXPECT_NE(pasted->ID(), ids.red);
    EXPECT_EQ(pasted->StartFrame(), 5);
    ASSERT_EQ(undo->index(), beforePaste + 1);
    EXPECT_EQ(undo->text(beforePaste), QStringLiteral("Paste Layer(s)"));
    EXPECT_EQ(composition::CompositionTools::SelectedLayers(*model),
              (std::set<std::shared_ptr<AbstractLayer>>{pasted}));
    QTRY_VERIFY_WITH_TIMEOUT(RowRect(tree, model, pasted->ID()).isValid(), 10000);
    // Read beside the centre, inside the green plane, where the selected copy's controls are not
    // drawn.
    const ViewMapping m = ReadMapping(view->grabFramebuffer());
    const QPointF onGreen = m.ToView(30, 15);
    QTRY_VERIFY_WITH_TIMEOUT(Near(At(view, onGreen), 255, 0, 0), 30000);
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    ASSERT_EQ(shot->Layers().size(), 3u);
    QTRY_VERIFY_WITH_TIMEOUT(Near(At(view, onGreen), 0, 255, 0), 30000);

    // The red plane's mask copied from its selected row and pasted onto the clicked green layer
    // while every row is closed: the new mask alone is selected and its row is opened into view;
    // undone in one step.
    {
        const auto redLayer = shot->Layers().GetByID(ids.red);
        const auto greenLayer = shot->Layers().GetByID(ids.green);
        ASSERT_EQ(redLayer->Masks().size(), 1u);
        ASSERT_EQ(greenLayer->Masks().size(), 0u);
        const qvtl::QvID maskId = redLayer->Masks().At(0)->ID();
        const std::shared_ptr<common::TreeItem> maskItem = model->Rows().FindByID(maskId);
        ASSERT_TRUE(maskItem);
        const QModelIndex maskSource = model->PropertyTreeModel().IndexFromItem(maskItem);
        const QModelIndex maskRow = tree->FilterProxyModel()->mapFromSource(maskSource.sibling(maskSource.row(), 0));
        ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(tree, maskRow));
        // The undo's menu closed: the window takes the activation back, as a click gives it.
        QApplication::setActiveWindow(editor.window.get());
        ClickRow(tree, model, maskId);
        QTRY_COMPARE_WITH_TIMEOUT(model->Selection().value(common::TypeMask), QList<qvtl::QvID>{maskId}, 5000);
        QTRY_VERIFY(tree->hasFocus());
        QTRY_VERIFY(edit.copy->isEnabled());
        QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* copiedMask = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        ASSERT_TRUE(copiedMask && copiedMask->hasFormat(common::MimeFormat::Mask()));
        ASSERT_TRUE(CloseOpenRows(tree)) << "every row closed by its arrow";
        click(ids.green);
        const int beforeMask = undo->index();
        QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(greenLayer->Masks().size(), 1u);
        ASSERT_EQ(undo->index(), beforeMask + 1);
        EXPECT_EQ(undo->text(beforeMask), QStringLiteral("Paste Mask(s)"));
        const auto pastedMask = greenLayer->Masks().At(0);
        EXPECT_EQ(model->Selection(), (QHash<int, QList<qvtl::QvID>>{{common::TypeMask, {pastedMask->ID()}}}));
        QTRY_VERIFY_WITH_TIMEOUT(RowRect(tree, model, pastedMask->ID()).isValid(), 10000);
        ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
        EXPECT_EQ(greenLayer->Masks().size(), 0u);
    }

    // Right moves the clicked green plane 1 to the right; Shift+Right five times 50 more, so
    // that its right edge passes a point that showed the red plane. Undone, it is back.
    {
        click(ids.green);
        const auto greenLayer = shot->Layers().GetByID(ids.green);
        const auto xOf = [&greenLayer] {
            return boost::get<qvtl::matl::QvPoint<3, float>>(greenLayer->Properties()->StaticValue("position")).x;
        };
        const float x0 = xOf();
        const QPointF beyondEdge = m.ToView(75, 0);
        QTRY_VERIFY_WITH_TIMEOUT(Near(At(view, beyondEdge), 255, 0, 0), 30000);
        const int beforeNudge = undo->index();
        QTest::keyClick(tree, Qt::Key_Right);
        EXPECT_FLOAT_EQ(xOf(), x0 + 1.0f);
        ASSERT_GT(undo->index(), beforeNudge);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(tree, Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_FLOAT_EQ(xOf(), x0 + 51.0f);
        QTRY_VERIFY_WITH_TIMEOUT(Near(At(view, beyondEdge), 0, 255, 0), 30000);
        while (undo->index() > beforeNudge)
            ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
        EXPECT_FLOAT_EQ(xOf(), x0);
        QTRY_VERIFY_WITH_TIMEOUT(Near(At(view, beyondEdge), 255, 0, 0), 30000);
    }

    // Del removes it, and the red plane shows at the centre; Ctrl+Z brings it back.
    click(ids.green);
    const int beforeRemove = undo->index();
    QTest::keyClick(tree, Qt::Key_Delete);
    ASSERT_EQ(shot->Layers().size(), 2u);
    EXPECT_FALSE(shot->Layers().GetByID(ids.green));
    ASSERT_EQ(undo->index(), beforeRemove + 1);
    EXPECT_EQ(undo->text(beforeRemove), QStringLiteral("Remove Layer(s)"));
    QTRY_VERIFY_WITH_TIMEOUT(Near(At(view, centre), 255, 0, 0), 30000);
    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(undo->index(), beforeRemove);
    ASSERT_EQ(shot->Layers().size(), 3u);
    EXPECT_EQ(shot->Layers().At(0)->ID(), ids.green);
    QTRY_VERIFY_WITH_TIMEOUT(Near(At(view, centre), 0, 255, 0), 30000);

    // Ctrl+A selects every layer but the locked one, in no undo step.
    shot->Layers().GetByID(ids.blue)->SetLocked(true);
    click(ids.green);
    const int beforeSelect = undo->count();
    QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
    const auto selected = composition::CompositionTools::SelectedLayers(*model);
    EXPECT_EQ(
        selected,
        (std::set<std::shared_ptr<AbstractLayer>>{shot->Layers().GetByID(ids.green), shot->Layers().GetByID(ids.red)}));
    EXPECT_EQ(undo->count(), beforeSelect);

    // Edit > Cut with the panel focused acts as Ctrl+X: both layers go in one step, the blue
    // plane shows; one undo brings them back.
    QTRY_VERIFY(header->actionCut->isEnabled());
    const int beforeCut = undo->index();
    ASSERT_TRUE(editor.PickFromMenuBar(header->menuEdit, {header->actionCut->text()})) << "Edit > Cut";
    ASSERT_EQ(shot->Layers().size(), 1u);
    ASSERT_EQ(undo->index(), beforeCut + 1);
    EXPECT_EQ(undo->text(beforeCut), QStringLiteral("Cut Layer(s)"));
    QTRY_VERIFY_WITH_TIMEOUT(Near(At(view, centre), 0, 0, 255), 30000);
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    ASSERT_EQ(shot->Layers().size(), 3u);
    QTRY_VERIFY_WITH_TIMEOUT(Near(At(view, centre), 0, 255, 0), 30000);

    // F2 starts renaming the clicked row in place.
    click(ids.green);
    QTest::keyClick(tree, Qt::Key_F2);
    common::PropertyTreeWidget* row = common::PropertyTree::RowWidgetAt(tree, tree->currentIndex());
    ASSERT_TRUE(row && row->NameEdit());
    EXPECT_TRUE(row->NameEdit()->IsEditing());
}

} // namespace
