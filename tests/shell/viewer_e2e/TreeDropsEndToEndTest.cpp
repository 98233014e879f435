// Drops on the composite-shot panel's tree in the real main window, through the window system's
// own drag and drop: a bin item dragged onto the lower half of the first layer's row becomes the
// second layer, selected, and one undo takes it away; drags that are not this shot's or this
// edition's, or that are damaged, end with no drop and change nothing. A layer row pressed and
// dragged in the tree moves, with Ctrl held (by the window system's keyboard) it is copied, dragged
// quickly (one move, the pointer already at the drop) it moves all the same; the
// tree's payload dragged with the copy action is copied; another
// process's drag of this edition's payload inserts, the sibling edition's does not.

#include "ViewerE2EFixture.h"
#include "common/DataType.h"
#include "common/MimeFormat.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "composition/CompositionModel.h"
#include "dazezov/DazezovPanelTreeWidget.h"
#include "dazezov/UICallbacks.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/zelk/BuiltInEffects.h"
#include "engines/zelk/PluginManager.h"
#include "inspector/DazezovPropertyTree.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "shell/DazezovPanelManager.h"
#include "shell/PanelTypes.h"
#include "support/DragDriver.h"
#include "support/GLTestContext.h"

#include <QApplication>
#include <QCursor>
#include <QDataStream>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QUndoStack>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

QString Text(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

/// The bin's drag payload naming these assets.
QByteArray MediaDocument(const QList<qvtl::QvID>& ids)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><MediaData><Folders/><Assets>");
    for (const auto& id : ids)
        xml += QStringLiteral("<Asset Type=\"2\" ID=\"%1\"/>").arg(Text(id));
    return (xml + QStringLiteral("</Assets></MediaData>")).toUtf8();
}

struct Ids {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID layer = qvtl::QvID::Null();
    qvtl::QvID blue = qvtl::QvID::Null();
};

/// A 640 x 360 shot holding a red plane, and a blue plane in the bin only.
QString WriteProject(zdtest::TempFolder& folder, Ids& ids)
{
    Editor writer;
    const auto [shot, layer] = writer.NewRedPlaneShotProject();
    const auto blue = SolidAsset::Create(L"Blue", KespColor(0.0f, 0.0f, 1.0f, 1.0f, false), 120, 60, 1.0);
    writer.Project()->Assets().All().PushBack(blue);
    ids = {shot->ID(), layer->ID(), blue->ID()};
    const QString path = folder.Path("drops.zavpx");
    EXPECT_TRUE(writer.window->SaveProjectToFile(path));
    return path;
}

struct OpenedProject {
    zdtest::TempFolder folder;
    Ids ids;
    QString path = WriteProject(folder, ids);
    Editor editor;
    DazezovScreen* screen = OpenFixtureShot(editor, path, ids.shot);
    QWidget* shotPanel = screen ? screen->PanelManager().PanelByID(ids.shot) : nullptr;
    common::TimelinePropertyTree* tree =
        shotPanel ? shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties")) : nullptr;
};

TEST(TreeDropsEndToEnd, ABinItemDraggedOntoTheTreeBecomesALayerAndForeignDragsDropNothing)
{
    OpenedProject opened;
    ASSERT_TRUE(opened.screen && opened.tree);
    Editor& editor = opened.editor;
    common::TimelinePropertyTree* tree = opened.tree;
    const auto model = std::dynamic_pointer_cast<composition::CompositionModel>(tree->Model());
    ASSERT_TRUE(model);
    const auto shot = model->Composition();
    ASSERT_EQ(shot->Layers().size(), 1u);
    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible() && tree->viewport()->height() > 60, 10000);
    const QModelIndex row0 = tree->FilterProxyModel()->mapFromSource(
        model->PropertyTreeModel().IndexFromItem(model->Rows().FindByID(opened.ids.layer)));
    ASSERT_TRUE(row0.isValid());
    tree->collapse(row0);
    QCoreApplication::processEvents();
    const QRect block = common::PropertyTree::SubtreeRect(tree, row0);
    const QPoint lower(block.left() + 60, block.top() + block.height() * 3 / 4);
    QUndoStack* undo = editor.Undo();
    const int steps = undo->count();

    // Foreign drags: another edition's format, another shot's text, a damaged count, an asset
    // of no project here.
    QByteArray damaged;
    {
        QDataStream out(&damaged, QIODevice::WriteOnly);
        out << qint32(1508) << qint32(100000) << Text(opened.ids.layer);
    }
    const struct {
        const char* what;
        QString format;
        QByteArray bytes;
        QString text;
    } foreign[] = {
        {"another edition", QStringLiteral("application/kesp-media-tree-corvel"), MediaDocument({opened.ids.blue}),
         QString()},
        {"another shot's layers", common::MimeFormat::CompositionLayer(),
         common::MimeFormat::WriteIdentifierDragList(1508, {Text(opened.ids.layer)}), Text(qvtl::QvID::Generate())},
        {"a damaged count", common::MimeFormat::CompositionLayer(), damaged, Text(opened.ids.shot)},
        {"an unknown asset", common::MimeFormat::MediaTree(), MediaDocument({qvtl::QvID::Generate()}), QString()},
    };
    for (const auto& drag : foreign) {
        SCOPED_TRACE(drag.what);
        auto* mime = new QMimeData;
        mime->setData(drag.format, drag.bytes);
        if (!drag.text.isNull())
            mime->setText(drag.text);
        EXPECT_EQ(zdtest::RealDrag(tree->viewport(), lower, mime), Qt::IgnoreAction);
        EXPECT_EQ(undo->count(), steps);
        EXPECT_EQ(shot->Layers().size(), 1u);
    }

    // The bin's blue plane onto the lower half of the first layer's row: the second layer.
    auto* mime = new QMimeData;
    mime->setData(common::MimeFormat::MediaTree(), MediaDocument({opened.ids.blue}));
    EXPECT_EQ(zdtest::RealDrag(tree->viewport(), lower, mime), Qt::CopyAction);
    ASSERT_EQ(shot->Layers().size(), 2u);
    const auto added = std::dynamic_pointer_cast<AssetLayer>(shot->Layers().At(1));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->AssetID(), opened.ids.blue);
    EXPECT_EQ(model->Selection().value(common::TypeAssetLayer), QList<qvtl::QvID>{added->ID()});
    ASSERT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(undo->text(steps), QStringLiteral("Insert Layer(s)"));
    EXPECT_FALSE(tree->IsDropIndicatorShown());
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(shot->Layers().size(), 1u);
    EXPECT_EQ(shot->Layers().At(0)->ID(), opened.ids.layer);
}

TEST(TreeDropsEndToEnd, GaussianBlurDraggedFromTheBrowserOntoTheLayerGoesIntoItAsOneStep)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids);
    Editor editor;
    common::PluginHost::UICallbacks callbacks;
    const auto plugins = StartEffectRuntime(editor, callbacks);
    DazezovScreen* screen = nullptr;
    const ShownShot shown = LoadAndShowShot(editor, path, ids.shot, screen);
    ASSERT_TRUE(screen && shown.model);
    QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
    auto* tree =
        shotPanel ? shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties")) : nullptr;
    ASSERT_TRUE(tree);
    const auto model = std::dynamic_pointer_cast<composition::CompositionModel>(tree->Model());
    ASSERT_TRUE(model);
    const auto layer = model->Composition()->Layers().GetByID(ids.layer);
    ASSERT_TRUE(layer);

    // The browser's own payload for its "Gaussian Blur" entry.
    AbstractPanel* panel = screen->PanelManager().Panel(common::PanelTypeDazezov);
    auto* browser = panel ? panel->findChild<effects::DazezovPanelTreeWidget*>() : nullptr;
    ASSERT_TRUE(browser);
    QAbstractItemModel* entries = browser->Tree()->model();
    const QModelIndexList found = entries->match(entries->index(0, 0), Qt::DisplayRole, QStringLiteral("Gaussian Blur"),
                                                 1, Qt::MatchRecursive | Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    QMimeData* mime = entries->mimeData({found.front()});
    ASSERT_TRUE(mime);

    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible() && tree->viewport()->height() > 60, 10000);
    const QRect row = RowRect(tree, model, ids.layer);
    ASSERT_FALSE(row.isEmpty());
    QUndoStack* undo = editor.Undo();
    const int steps = undo->count();
    EXPECT_NE(zdtest::RealDrag(tree->viewport(), row.center(), mime), Qt::IgnoreAction);
    ASSERT_EQ(layer->Dazezov().size(), 1u);
    EXPECT_EQ(layer->Dazezov().At(0)->PluginID(), kesp::zelk::BuiltInEffects::GaussianBlurID);
    ASSERT_EQ(undo->count(), steps + 1);
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(layer->Dazezov().IsEmpty());
}

/// Where the first layer's row block of an opened project has its lower half, in the tree's
/// viewport; the row collapsed.
QPoint LowerHalfOfFirstRow(OpenedProject& opened, const std::shared_ptr<composition::CompositionModel>& model)
{
    common::TimelinePropertyTree* tree = opened.tree;
    const QModelIndex row0 = tree->FilterProxyModel()->mapFromSource(
        model->PropertyTreeModel().IndexFromItem(model->Rows().FindByID(opened.ids.layer)));
    if (!row0.isValid())
        return QPoint(-1, -1);
    tree->collapse(row0);
    QCoreApplication::processEvents();
    const QRect block = common::PropertyTree::SubtreeRect(tree, row0);
    return QPoint(block.left() + 60, block.top() + block.height() * 3 / 4);
}

TEST(TreeDropsEndToEnd, ALayerRowDraggedWithTheCopyActionIsCopiedBelowItAsOneStep)
{
    OpenedProject opened;
    ASSERT_TRUE(opened.screen && opened.tree);
    common::TimelinePropertyTree* tree = opened.tree;
    const auto model = std::dynamic_pointer_cast<composition::CompositionModel>(tree->Model());
    ASSERT_TRUE(model);
    const auto shot = model->Composition();
    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible() && tree->viewport()->height() > 60, 10000);
    const QPoint lower = LowerHalfOfFirstRow(opened, model);
    ASSERT_GE(lower.y(), 0);
    QUndoStack* undo = opened.editor.Undo();
    const int steps = undo->count();

    // The tree's own payload for its first layer row, as a drag from the row would carry it.
    const QModelIndex source = model->PropertyTreeModel().IndexFromItem(model->Rows().FindByID(opened.ids.layer));
    QMimeData* mime = model->PropertyTreeModel().mimeData({source});
    ASSERT_TRUE(mime);
    ASSERT_TRUE(mime->hasFormat(common::MimeFormat::CompositionLayer()));
    int code = 0;
    QStringList ids;
    ASSERT_TRUE(
        common::MimeFormat::ReadIdentifierDragList(mime->data(common::MimeFormat::CompositionLayer()), code, ids));
    EXPECT_EQ(code, 1508);
    EXPECT_EQ(ids, QStringList{Text(opened.ids.layer)});

    EXPECT_EQ(zdtest::RealDrag(tree->viewport(), lower, mime, Qt::CopyAction, Qt::CopyAction), Qt::CopyAction);
    ASSERT_EQ(shot->Layers().size(), 2u);
    EXPECT_EQ(shot->Layers().At(0)->ID(), opened.ids.layer);
    const auto original = std::dynamic_pointer_cast<AssetLayer>(shot->Layers().At(0));
    const auto copy = std::dynamic_pointer_cast<AssetLayer>(shot->Layers().At(1));
    ASSERT_TRUE(original && copy);
    EXPECT_NE(copy->ID(), original->ID());
    EXPECT_EQ(copy->AssetID(), original->AssetID());
    ASSERT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(undo->text(steps), QStringLiteral("Copy Layer(s)"));
    ASSERT_TRUE(opened.editor.UndoFromMenu()) << "Edit > Undo";
    ASSERT_EQ(shot->Layers().size(), 1u);
    EXPECT_EQ(shot->Layers().At(0)->ID(), opened.ids.layer);
}

/// The row block of a layer, collapsed, in the tree's viewport.
QRect LayerBlock(common::TimelinePropertyTree* tree, const std::shared_ptr<composition::CompositionModel>& model,
                 const qvtl::QvID& id)
{
    const QModelIndex index =
        tree->FilterProxyModel()->mapFromSource(model->PropertyTreeModel().IndexFromItem(model->Rows().FindByID(id)));
    if (!index.isValid())
        return QRect();
    tree->collapse(index);
    QCoreApplication::processEvents();
    return common::PropertyTree::SubtreeRect(tree, index);
}

/// Holds a key of the window system's keyboard down (another program's key press, as the
/// user's own hand would), and lets it go when it ends.
class HeldKey {
public:
    explicit HeldKey(const char* key)
        : m_key(QString::fromLatin1(key))
    {
        m_held = QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keydown"), m_key}) == 0;
    }
    ~HeldKey() { QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keyup"), m_key}); }
    bool Held() const { return m_held; }

private:
    QString m_key;
    bool m_held = false;
};

/// Presses on `from` in the tree's viewport and moves away, so that the tree starts its own
/// drag; the pointer is then carried to `to` and let go there.
void DragRowOfTree(common::TimelinePropertyTree* tree, const QPoint& from, const QPoint& to)
{
    QWidget* viewport = tree->viewport();
    QWindow* window = viewport->window()->windowHandle();
    const auto inWindow = [&](const QPoint& at) { return window->mapFromGlobal(viewport->mapToGlobal(at)); };
    QCursor::setPos(viewport->mapToGlobal(from));
    zdtest::DragSteer steer(viewport, to);
    steer.Start();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow(from));
    for (int step = 1; step <= 3; ++step)
        QTest::mouseMove(window, inWindow(from + QPoint(0, step * QApplication::startDragDistance())));
}

/// The same drag made quickly: the pointer already on `to`, as a fast hand leaves it, and one move
/// there after the press.
void DragRowOfTreeQuickly(common::TimelinePropertyTree* tree, const QPoint& from, const QPoint& to)
{
    QWidget* viewport = tree->viewport();
    QWindow* window = viewport->window()->windowHandle();
    const auto inWindow = [&](const QPoint& at) { return window->mapFromGlobal(viewport->mapToGlobal(at)); };
    QCursor::setPos(viewport->mapToGlobal(to));
    (void)QTest::qWaitFor([&] { return QCursor::pos() == viewport->mapToGlobal(to); }, 5000);
    QCoreApplication::processEvents();
    zdtest::DragSteer steer(viewport, to);
    steer.Start();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow(from));
    QTest::mouseMove(window, inWindow(to));
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow(to));
}

TEST(TreeDropsEndToEnd, ALayerRowDraggedInTheTreeMovesAndWithCtrlHeldIsCopiedEachAsOneStep)
{
    OpenedProject opened;
    ASSERT_TRUE(opened.screen && opened.tree);
    common::TimelinePropertyTree* tree = opened.tree;
    const auto model = std::dynamic_pointer_cast<composition::CompositionModel>(tree->Model());
    ASSERT_TRUE(model);
    const auto shot = model->Composition();
    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible() && tree->viewport()->height() > 60, 10000);
    const QPoint lower = LowerHalfOfFirstRow(opened, model);
    ASSERT_GE(lower.y(), 0);
    QUndoStack* undo = opened.editor.Undo();

    // A second layer from the bin, below the first.
    auto* bin = new QMimeData;
    bin->setData(common::MimeFormat::MediaTree(), MediaDocument({opened.ids.blue}));
    ASSERT_EQ(zdtest::RealDrag(tree->viewport(), lower, bin), Qt::CopyAction);
    ASSERT_EQ(shot->Layers().size(), 2u);
    const qvtl::QvID red = opened.ids.layer;
    const qvtl::QvID blue = shot->Layers().At(1)->ID();
    const auto order = [&] {
        QList<qvtl::QvID> ids;
        for (std::size_t i = 0; i < shot->Layers().size(); ++i)
            ids << shot->Layers().At(i)->ID();
        return ids;
    };
    // A point of the red layer's row where the row itself is pressed (not its name or a button).
    const auto redRow = [&] {
        const QRect block = LayerBlock(tree, model, red);
        const int y = tree->visualRect(tree->indexAt(block.topLeft() + QPoint(60, 2))).center().y();
        for (int x = 30; x < tree->viewport()->width(); x += 3) {
            const QWidget* under = QApplication::widgetAt(tree->viewport()->mapToGlobal(QPoint(x, y)));
            if (under && under->parentWidget() == tree->viewport())
                return QPoint(x, y);
        }
        return QPoint(-1, -1);
    };
    const auto belowBlue = [&] {
        const QRect block = LayerBlock(tree, model, blue);
        return QPoint(block.left() + 60, block.top() + block.height() * 3 / 4);
    };

    // Plainly dragged below the blue layer, the red one moves there.
    ASSERT_GE(redRow().x(), 0) << "no free spot on the row";
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, redRow());
    QTRY_COMPARE_WITH_TIMEOUT(model->Selection().value(common::TypeAssetLayer), QList<qvtl::QvID>{red}, 60000);
    const int steps = undo->count();
    DragRowOfTree(tree, redRow(), belowBlue());
    QTRY_COMPARE_WITH_TIMEOUT(undo->count(), steps + 1, 60000);
    EXPECT_EQ(undo->text(steps), QStringLiteral("Move Layer(s)"));
    EXPECT_EQ(order(), (QList<qvtl::QvID>{blue, red}));
    ASSERT_TRUE(opened.editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(order(), (QList<qvtl::QvID>{red, blue}));

    // With Ctrl held, the same drag copies the red layer there and leaves it where it was.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, redRow());
    QTRY_COMPARE_WITH_TIMEOUT(model->Selection().value(common::TypeAssetLayer), QList<qvtl::QvID>{red}, 60000);
    // The move's undone step is dropped by the next one: steps count by the stack's index.
    const int before = undo->index();
    {
        HeldKey ctrl("ctrl");
        ASSERT_TRUE(ctrl.Held()) << "xdotool is needed";
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier, 60000);
        DragRowOfTree(tree, redRow(), belowBlue());
    }
    ASSERT_EQ(undo->index(), before + 1);
    EXPECT_EQ(undo->text(before), QStringLiteral("Copy Layer(s)"));
    ASSERT_EQ(shot->Layers().size(), 3u);
    EXPECT_EQ(shot->Layers().At(0)->ID(), red);
    EXPECT_EQ(shot->Layers().At(1)->ID(), blue);
    EXPECT_NE(shot->Layers().At(2)->ID(), red);
    ASSERT_TRUE(opened.editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(order(), (QList<qvtl::QvID>{red, blue}));
    // Dragged quickly, the pressed row moves all the same.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, redRow());
    QTRY_COMPARE_WITH_TIMEOUT(model->Selection().value(common::TypeAssetLayer), QList<qvtl::QvID>{red}, 60000);
    const int quick = undo->index();
    DragRowOfTreeQuickly(tree, redRow(), belowBlue());
    ASSERT_EQ(undo->index(), quick + 1);
    EXPECT_EQ(undo->text(quick), QStringLiteral("Move Layer(s)"));
    EXPECT_EQ(order(), (QList<qvtl::QvID>{blue, red}));
}

// Run as a child process by AnotherProcessesDrag...: drags the payload it is given to a global
// point and prints the drop action the drag ended with.
TEST(TreeDropsEndToEnd, ChildDragSource)
{
    if (!qEnvironmentVariableIsSet("ZD_DRAG_CHILD_FORMAT"))
        GTEST_SKIP() << "run by AnotherProcessesDragOfThisEditionInsertsAndTheSiblingEditionsDropsNothing";
    const QPoint global(qEnvironmentVariableIntValue("ZD_DRAG_CHILD_X"),
                        qEnvironmentVariableIntValue("ZD_DRAG_CHILD_Y"));
    auto* mime = new QMimeData;
    mime->setData(qEnvironmentVariable("ZD_DRAG_CHILD_FORMAT"),
                  QByteArray::fromHex(qEnvironmentVariable("ZD_DRAG_CHILD_PAYLOAD").toLatin1()));
    const Qt::DropAction action = zdtest::RealDragToGlobal(global, mime);
    fprintf(stdout, "dropped %d\n", int(action));
    fflush(stdout);
}

TEST(TreeDropsEndToEnd, AnotherProcessesDragOfThisEditionInsertsAndTheSiblingEditionsDropsNothing)
{
    OpenedProject opened;
    ASSERT_TRUE(opened.screen && opened.tree);
    common::TimelinePropertyTree* tree = opened.tree;
    const auto model = std::dynamic_pointer_cast<composition::CompositionModel>(tree->Model());
    ASSERT_TRUE(model);
    const auto shot = model->Composition();
    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible() && tree->viewport()->height() > 60, 10000);
    const QPoint lower = LowerHalfOfFirstRow(opened, model);
    ASSERT_GE(lower.y(), 0);
    const QPoint global = tree->viewport()->mapToGlobal(lower);
    QUndoStack* undo = opened.editor.Undo();
    const int steps = undo->count();

    // The child drags from its own window; this process only answers the window system's drag
    // messages while it waits.
    const auto dragFromChild = [&](const QString& format, const QByteArray& payload) -> int {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZD_DRAG_CHILD_FORMAT"), format);
        environment.insert(QStringLiteral("ZD_DRAG_CHILD_PAYLOAD"), QString::fromLatin1(payload.toHex()));
        environment.insert(QStringLiteral("ZD_DRAG_CHILD_X"), QString::number(global.x()));
        environment.insert(QStringLiteral("ZD_DRAG_CHILD_Y"), QString::number(global.y()));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=TreeDropsEndToEnd.ChildDragSource")});
        EXPECT_TRUE(child.waitForStarted(60000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 60000));
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        const int at = out.indexOf(QStringLiteral("dropped "));
        return at < 0 ? -1 : out.mid(at + 8).section(QLatin1Char('\n'), 0, 0).toInt();
    };

    // The sibling edition's own format: refused, nothing changes.
    EXPECT_EQ(dragFromChild(QStringLiteral("application/kesp-media-tree-corvel"), MediaDocument({opened.ids.blue})),
              int(Qt::IgnoreAction));
    EXPECT_EQ(undo->count(), steps);
    EXPECT_EQ(shot->Layers().size(), 1u);

    // This edition's bin payload from the other process: the second layer, one step.
    EXPECT_EQ(dragFromChild(common::MimeFormat::MediaTree(), MediaDocument({opened.ids.blue})), int(Qt::CopyAction));
    ASSERT_EQ(shot->Layers().size(), 2u);
    const auto added = std::dynamic_pointer_cast<AssetLayer>(shot->Layers().At(1));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->AssetID(), opened.ids.blue);
    ASSERT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(undo->text(steps), QStringLiteral("Insert Layer(s)"));
    ASSERT_TRUE(opened.editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(shot->Layers().size(), 1u);
}

} // namespace
