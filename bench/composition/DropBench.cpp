// What drags over and drops on the composite-shot panel's tree cost with the panel shown, in
// shots of 10, 100 and 1,000 layers: a drag move of bin items (a real drag-move event through
// the drop manager) against the same drag-move event delivered to a bare widget that takes drags
// and looks up the row and its block rectangle at the same points, and 50 bin items dropped
// against pushing 50 ready layer inserts in one transaction.

#include "commands/InsertLayerCmd.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/MimeFormat.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "inspector/PropertyTree.h"
#include "inspector/TimelinePropertyTree.h"

#include "bench/composition/ShotFixtures.h"
#include "bench/support/GrowthTable.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kesp::ledra;
using namespace kesp::ui::common;
using kesp::ui::composition::CompositionModel;

struct DropShot : zdbench::PlaneShotPanel {
    using PlaneShotPanel::PlaneShotPanel;

    /// The bin's payload naming the plane `count` times.
    QByteArray Payload(int count) const
    {
        QString xml = QStringLiteral("<?xml version=\"1.0\"?><MediaData><Folders/><Assets>");
        for (int i = 0; i < count; ++i)
            xml +=
                QStringLiteral("<Asset Type=\"2\" ID=\"%1\"/>").arg(QString::fromStdString(plane->ID().ToStdString()));
        return (xml + QStringLiteral("</Assets></MediaData>")).toUtf8();
    }
};

/// The least a widget does for a drag move over the tree's rows: it takes drags and, at each
/// move Qt delivers to it, looks up the row under the point and the row's block rectangle (where
/// a drop mark would stand). A user's drag reaches any widget only as such an event, built and
/// delivered by Qt; so the bare side of a move builds and delivers the same event as the
/// product's side, through the same application.
class BareDragTarget : public QWidget {
public:
    explicit BareDragTarget(PropertyTree* tree)
        : m_tree(tree)
    {
        setAcceptDrops(true);
        resize(tree->viewport()->size());
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        const QModelIndex index = m_tree->indexAt(event->pos());
        benchmark::DoNotOptimize(PropertyTree::SubtreeRect(m_tree, index.sibling(index.row(), 0)));
        event->acceptProposedAction();
    }

private:
    PropertyTree* m_tree;
};

// Goal: a move at most 2 times the bare one.
void BM_DragMoveOverTheTreeGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            DropShot shot(row.size);
            QWidget* viewport = shot.tree->viewport();
            QMimeData data;
            data.setData(MimeFormat::MediaTree(), shot.Payload(1));
            const QPoint at(100, viewport->height() / 2);
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &enter);
            int step = 0;
            row.measured = zdbench::MedianMs(101, [&] {
                const QPoint point(100, (++step * 7) % viewport->height());
                QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(viewport, &move);
            });
            QDragLeaveEvent leave;
            QApplication::sendEvent(viewport, &leave);
            BareDragTarget bare(shot.tree);
            QDragEnterEvent bareEnter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&bare, &bareEnter);
            row.bare = zdbench::MedianMs(101, [&] {
                const QPoint point(100, (++step * 7) % viewport->height());
                QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(&bare, &move);
            });
            QDragLeaveEvent bareLeave;
            QApplication::sendEvent(&bare, &bareLeave);
        });
        zdbench::PrintGrowth("A drag move of bin items over the tree against a bare widget's row look-up and block",
                             rows, 2.0);
    }
}
BENCHMARK(BM_DragMoveOverTheTreeGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

// Goal (a guess): 50 dropped items at most 2 times 50 ready inserts in one transaction.
void BM_FiftyItemsDroppedGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            DropShot shot(row.size);
            QWidget* viewport = shot.tree->viewport();
            QUndoStack* undo = shot.document->CommandProcessor().UndoStack();
            QMimeData data;
            data.setData(MimeFormat::MediaTree(), shot.Payload(50));
            const QPoint at(100, 5);
            row.measured = zdbench::MedianMs(5, [&] {
                QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(viewport, &enter);
                QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(viewport, &drop);
                QApplication::processEvents();
            });
            while (undo->canUndo())
                undo->undo();
            row.bare = zdbench::MedianMs(5, [&] {
                {
                    CommandTransaction transaction(shot.model, QStringLiteral("Insert Layer(s)"));
                    for (int i = 0; i < 50; ++i) {
                        auto layer = AssetLayer::Create(shot.plane->ID(), L"Plane", 0, 1000, true, false);
                        CommonModel::Push(shot.model, new InsertLayerCmd(shot.model, layer, shot.composition, i));
                    }
                }
                QApplication::processEvents();
            });
        });
        zdbench::PrintGrowth("50 bin items dropped on the tree against 50 ready inserts in one step", rows, 2.0);
    }
}
BENCHMARK(BM_FiftyItemsDroppedGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
