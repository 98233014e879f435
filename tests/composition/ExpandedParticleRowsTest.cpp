// Expanding the rows of a large particle effect one click at a time in the composite-shot
// panel: every row in sight shows its editors at its place, however far the tree was expanded
// or scrolled, and an expansion moves only the editors near the viewport, not every editor of
// the tree below it.

#include "support/QtTestEnvironment.h"
#include "support/ShotModelFixture.h"

#include "common/rows/TreeItem.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "inspector/TimelinePropertyTree.h"

#include <QApplication>
#include <QRubberBand>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <unordered_set>
#include <vector>

using namespace kesp::ledra;
using kesp::ui::common::TimelinePropertyTree;
using kesp::ui::common::TreeItem;
using kesp::ui::composition::CompositionPanelWidget;
namespace pyxa = kesp::pyxa;

namespace {

/// Counts the moves of the widgets standing in one viewport (the row editors).
class MoveCounter : public QObject {
public:
    explicit MoveCounter(QWidget* viewport)
        : m_viewport(viewport)
    {
        qApp->installEventFilter(this);
    }
    ~MoveCounter() override { qApp->removeEventFilter(this); }
    int moves = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->parentWidget() == m_viewport)
            ++moves;
        return false;
    }

private:
    QWidget* m_viewport;
};

class ExpandedParticleRowsTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 100);
        auto effect = std::static_pointer_cast<pyxa::Particle3DEffect>(
            pyxa::EffectTypes::Create(pyxa::EffectGUID::Particle3DEffect, L"Particles"));
        for (int e = 0; e < 2; ++e) {
            auto root = pyxa::RootEmitterSystem::Create(L"Emitter");
            for (int s = 0; s < 2; ++s)
                root->ParticleSystems().PushBack(pyxa::ParticleSystem::Create(L"System"));
            auto mobile = pyxa::FreeEmitterSystem::Create(L"Mobile Emitter");
            mobile->ParticleSystems().PushBack(pyxa::ParticleSystem::Create(L"System"));
            root->FreeEmitterSystems().PushBack(mobile);
            effect->RootEmitterSystems().PushBack(root);
        }
        AddLayer(Effect3DLayer::Create(L"Particles", effect, 640, 360, 0, 100));
        model->Reset();
        panel = std::make_unique<CompositionPanelWidget>(model, nullptr);
        panel->resize(1100, 600);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        tree = panel->findChild<TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
        ASSERT_TRUE(tree);
    }
    void TearDown() override { panel.reset(); }

    /// Clicks the expander of the row, brought into sight first.
    void ClickExpander(const QModelIndex& row)
    {
        tree->scrollTo(row);
        QApplication::processEvents();
        const QRect rect = tree->visualRect(row);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rect.left() - tree->indentation() / 2, rect.center().y()));
        QApplication::processEvents();
    }

    /// Expands every row, top down, one click each.
    void ExpandEveryRowByClicks()
    {
        for (QModelIndex at = tree->model()->index(0, 0, tree->rootIndex()); at.isValid(); at = tree->indexBelow(at)) {
            if (!tree->model()->hasChildren(at) || tree->isExpanded(at))
                continue;
            ClickExpander(at);
            ASSERT_TRUE(tree->isExpanded(at)) << at.data().toString().toStdString();
        }
    }

    /// Every row in sight shows its editors over its own place, and no other editor shows in
    /// sight.
    void ExpectEditorsAtTheirRows()
    {
        QApplication::processEvents();
        QWidget* viewport = tree->viewport();
        std::unordered_set<QWidget*> inSight;
        int rows = 0;
        QModelIndex at = tree->indexAt(QPoint(0, 0));
        for (; at.isValid() && tree->visualRect(at).top() < viewport->height(); at = tree->indexBelow(at)) {
            ++rows;
            for (int column = 0; column < tree->model()->columnCount(at.parent()); ++column) {
                const QModelIndex cell = at.sibling(at.row(), column);
                QWidget* editor = tree->indexWidget(cell);
                if (!editor)
                    continue;
                inSight.insert(editor);
                EXPECT_TRUE(editor->isVisible()) << cell.data().toString().toStdString();
                EXPECT_TRUE(tree->visualRect(cell).contains(editor->geometry().center()))
                    << cell.data().toString().toStdString();
            }
        }
        EXPECT_GT(rows, 10);
        EXPECT_GT(inSight.size(), 10u);
        for (QObject* child : viewport->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (!widget || !widget->isVisible() || qobject_cast<QRubberBand*>(widget)
                || !widget->geometry().intersects(viewport->rect()))
                continue;
            EXPECT_TRUE(inSight.count(widget))
                << widget->metaObject()->className() << " shows off its row at " << widget->geometry().y();
        }
    }

    std::unique_ptr<CompositionPanelWidget> panel;
    TimelinePropertyTree* tree = nullptr;
};

TEST_F(ExpandedParticleRowsTest, RowsExpandedOneClickAtATimeShowTheirEditorsAtTheirPlacesAndMoveOnlyThoseInSight)
{
    ExpandEveryRowByClicks();
    int editors = 0;
    for (QObject* child : tree->viewport()->children())
        editors += child->isWidgetType() && !qobject_cast<QRubberBand*>(child);
    // Far more editors than rows in sight.
    ASSERT_GT(editors, 500);

    tree->verticalScrollBar()->setValue(0);
    ExpectEditorsAtTheirRows();
    // Collapsing and expanding again a row near the top moves the rows below it: the editors of
    // those in sight follow, the others wait until they come near.
    QModelIndex near = tree->model()->index(0, 0, tree->rootIndex());
    for (int i = 0; i < 3 && near.isValid(); ++i)
        near = tree->indexBelow(near);
    while (near.isValid() && !tree->model()->hasChildren(near))
        near = tree->indexBelow(near);
    ASSERT_TRUE(near.isValid());
    {
        MoveCounter counter(tree->viewport());
        ClickExpander(near);
        ASSERT_FALSE(tree->isExpanded(near));
        ExpectEditorsAtTheirRows();
        ClickExpander(near);
        ASSERT_TRUE(tree->isExpanded(near));
        ExpectEditorsAtTheirRows();
        EXPECT_LT(counter.moves, editors / 4);
    }

    // Far down and back, and in the middle: the rows there show their editors at their places.
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
    ExpectEditorsAtTheirRows();
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum() / 2);
    ExpectEditorsAtTheirRows();
    tree->verticalScrollBar()->setValue(0);
    ExpectEditorsAtTheirRows();
}

TEST_F(ExpandedParticleRowsTest, OneClickShowingManyRowsOpensTheEditorsOfTheRowsNearTheViewportOnly)
{
    // Every row below the layer's marked expanded, the layer's row itself collapsed: one click on
    // its expander shows them all, many indented beyond the name column's width.
    QModelIndex layerRow = tree->model()->index(0, 0, tree->rootIndex());
    while (layerRow.isValid() && layerRow.data().toString() != QStringLiteral("Particles"))
        layerRow = layerRow.sibling(layerRow.row() + 1, 0);
    ASSERT_TRUE(layerRow.isValid());
    ASSERT_FALSE(tree->isExpanded(layerRow));
    const std::shared_ptr<TreeItem> layerItem = tree->ItemFromIndex(layerRow);
    std::vector<std::shared_ptr<TreeItem>> pending{layerItem};
    while (!pending.empty()) {
        const std::shared_ptr<TreeItem> row = pending.back();
        pending.pop_back();
        if (!row->Children().empty() && row != layerItem)
            row->SetStateFlags(tree->ExpansionStateBit(), true);
        pending.insert(pending.end(), row->Children().begin(), row->Children().end());
    }
    ClickExpander(layerRow);
    ASSERT_TRUE(tree->isExpanded(layerRow));
    QApplication::processEvents();

    // Shown all at once, deep rows among them.
    QWidget* viewport = tree->viewport();
    const int height = viewport->height();
    int rows = 0;
    int deepRows = 0;
    int farRowsWithEditors = 0;
    for (QModelIndex at = tree->model()->index(0, 0, tree->rootIndex()); at.isValid(); at = tree->indexBelow(at)) {
        ++rows;
        const QRect rect = tree->visualRect(at);
        deepRows += rect.height() > 0 && rect.width() <= 0;
        // Well beyond the rows whose editors open ahead of the wheel.
        if (rect.top() < 2 * height)
            continue;
        for (int column = 0; column < tree->model()->columnCount(at.parent()); ++column)
            farRowsWithEditors += tree->indexWidget(at.sibling(at.row(), column)) != nullptr;
    }
    ASSERT_GT(rows, 200);
    ASSERT_GT(deepRows, 50) << "rows indented beyond the name column";
    EXPECT_EQ(farRowsWithEditors, 0);
    EXPECT_GT(tree->WaitingRowEditorCount(), 100);
    ExpectEditorsAtTheirRows();

    // The deep rows far down get theirs as they come into sight.
    const int waiting = tree->WaitingRowEditorCount();
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
    ExpectEditorsAtTheirRows();
    EXPECT_LT(tree->WaitingRowEditorCount(), waiting);
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum() / 2);
    ExpectEditorsAtTheirRows();
}

} // namespace
