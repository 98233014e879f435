// What drags over and drops on the composite-shot panel's tree cost with the panel shown, in
// shots of 10, 100 and 1,000 layers: a drag move of bin items (a real drag-move event through
// the drop manager) against the bare row look-up and block rectangle at the same points, and 50
// bin items dropped against pushing 50 ready layer inserts in one transaction.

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

// Goal: a move at most 2 times the bare look-up.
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
            row.bare = zdbench::MedianMs(101, [&] {
                const QPoint point(100, (++step * 7) % viewport->height());
                const QModelIndex index = shot.tree->indexAt(point);
                benchmark::DoNotOptimize(PropertyTree::SubtreeRect(shot.tree, index.sibling(index.row(), 0)));
            });
        });
        zdbench::PrintGrowth("A drag move of bin items over the tree against the row look-up and its block", rows, 2.0);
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
