#include "inspector/DazezovPropertyTree.h"

#include "../WindowInput.h"
#include "common/rows/TreeItem.h"
#include "dazezov/DazezovPanelTreeWidget.h"
#include "dazezov/EffectTreeItemModel.h"
#include "engines/ledra/testing/TestPlugin.h"

#include <QApplication>
#include <QCursor>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using kesp::ui::common::DazezovPropertyTree;
using kesp::ui::common::TreeItem;
using kesp::ui::effects::DazezovPanelTreeWidget;
using kesp::ui::effects::EffectTreeItemModel;

namespace {

/// The browser's model, counting the rows it was asked to carry.
class CountingModel : public EffectTreeItemModel {
public:
    mutable QList<int> requests;
    mutable QStringList formats;

    QMimeData* mimeData(const QModelIndexList& rows) const override
    {
        requests.append(rows.size());
        QMimeData* data = EffectTreeItemModel::mimeData(rows);
        if (data)
            formats = data->formats();
        return data;
    }
};

class TreeDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.SetRootItem(TreeItem::CreateRoot());
        for (int i = 0; i < 4; ++i) {
            plugins.push_back(std::make_shared<kesp::ledra::testkit::TestPlugin>(
                qvtl::QvID(), L"Effect " + std::to_wstring(i), kesp::ledra::AbstractPlugin::VisualEffect, 1));
            model.AddPluginEffect(model.RootItem(), plugins.back(), 5000);
        }
        model.AddFolder(model.RootItem(), "Folder", false, 0);
        tree = std::make_unique<DazezovPropertyTree>();
        tree->setModel(&model);
        // The real pointer is moved here: keep to an area that the other GUI tests, which share
        // the X server, leave alone, so that their windows get no crossing events from it.
        tree->setGeometry(1400, 120, 240, 300);
        tree->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
        tree->raise();
    }

    void TearDown() override { tree.reset(); }

    QPoint RowCentre(int row) const { return tree->visualRect(model.index(row, 0)).center(); }

    void SelectRows(std::initializer_list<int> rows)
    {
        for (int r : rows)
            tree->selectionModel()->select(model.index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    /// Puts the real pointer at a viewport position and waits until the window system has it.
    void PointerAt(const QPoint& viewportPos)
    {
        const QPoint global = tree->viewport()->mapToGlobal(viewportPos);
        QCursor::setPos(global);
        QTRY_COMPARE(QCursor::pos(), global);
        QCoreApplication::processEvents();
    }

    /// Presses at a viewport point and moves through `moves` (offsets from it), far enough to
    /// start a drag; the release comes at the last one (in the drag's own loop, where the drop is
    /// refused, when a drag started).
    void DragAt(const QPoint& start, std::initializer_list<QPoint> moves)
    {
        QWidget* viewport = tree->viewport();
        const QPoint end = start + *(moves.end() - 1);
        QTimer::singleShot(200, tree.get(), [viewport, end] { zdtest::Release(viewport, end); });
        // Never hang the run: give up the drag when the window system does not deliver it.
        QTimer::singleShot(5000, tree.get(), [this] { QTest::keyClick(tree->windowHandle(), Qt::Key_Escape); });
        zdtest::Press(viewport, start);
        for (const QPoint& move : moves)
            zdtest::Move(viewport, start + move);
    }

    /// Presses on a row and moves far enough to start a drag; the drop is refused.
    void DragFrom(int row) { DragAt(RowCentre(row), {QPoint(2, 0), QPoint(40, 0), QPoint(60, 0)}); }

    std::vector<std::shared_ptr<kesp::ledra::AbstractPlugin>> plugins;
    CountingModel model;
    std::unique_ptr<DazezovPropertyTree> tree;
};

TEST_F(TreeDrag, CarriesEverySelectedEntryAndReportsTheEndOnce)
{
    SelectRows({0, 1, 2});
    PointerAt(RowCentre(1));
    QSignalSpy complete(tree.get(), &DazezovPropertyTree::DragComplete);
    DragFrom(1);
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, 8000);
    ASSERT_EQ(model.requests.size(), 1);
    EXPECT_EQ(model.requests.at(0), 3);
    EXPECT_EQ(model.formats, QStringList{EffectTreeItemModel::ResourceFormat("visualeffect")});
    zdtest::Release(tree->viewport(), RowCentre(1));
    EXPECT_EQ(complete.count(), 1);
}

TEST_F(TreeDrag, AFastDragCarriesThePressedEntriesWhereverThePointerIsByThen)
{
    // The pointer already below every entry, and one move there: a hand faster than the events.
    SelectRows({0, 1});
    const QPoint below(20, tree->viewport()->height() - 5);
    ASSERT_FALSE(tree->indexAt(below).isValid());
    PointerAt(below);
    QSignalSpy complete(tree.get(), &DazezovPropertyTree::DragComplete);
    DragAt(RowCentre(1), {below - RowCentre(1)});
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, 8000);
    ASSERT_EQ(model.requests.size(), 1);
    EXPECT_EQ(model.requests.at(0), 2);
}

TEST_F(TreeDrag, APressOutsideEveryEntryStartsNothing)
{
    SelectRows({0, 1});
    const QPoint below(20, tree->viewport()->height() - 5);
    ASSERT_FALSE(tree->indexAt(below).isValid());
    PointerAt(RowCentre(1));
    QSignalSpy complete(tree.get(), &DazezovPropertyTree::DragComplete);
    DragAt(below, {QPoint(2, 0), QPoint(40, -60), QPoint(60, -120)});
    QTRY_VERIFY(!(QGuiApplication::mouseButtons() & Qt::LeftButton));
    EXPECT_EQ(complete.count(), 0);
    EXPECT_TRUE(model.requests.isEmpty());
}

TEST_F(TreeDrag, EntriesWithoutResourceFormatsStartNothing)
{
    SelectRows({4});
    tree->selectionModel()->setCurrentIndex(model.index(4, 0), QItemSelectionModel::NoUpdate);
    EXPECT_FALSE(model.flags(model.index(4, 0)) & Qt::ItemIsDragEnabled);
    QMimeData* data = model.EffectTreeItemModel::mimeData({model.index(4, 0)});
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->formats().isEmpty());
    delete data;
    EXPECT_EQ(model.EffectTreeItemModel::mimeData({}), nullptr);
}

TEST(EffectsPanel, HoldsTheDraggableTreeOverItsModel)
{
    DazezovPanelTreeWidget panel(nullptr);
    ASSERT_TRUE(panel.Tree());
    EXPECT_EQ(panel.Tree()->SourceModel(), panel.Model());
    EXPECT_TRUE(panel.Tree()->dragEnabled());
}

} // namespace
