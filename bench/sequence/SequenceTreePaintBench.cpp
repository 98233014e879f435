// Repainting the clip rows of the editing sequence's property tree (50, 500 and 5,000 clips)
// through the tree's own delegate, against a bare delegate that fills the same rectangles, draws
// the same bottom line and lets Qt's styled delegate draw the content (goal: at most 1.3 times).

#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "sequence/SequenceModel.h"

#include "bench/sequence/SequenceBenchProject.h"
#include "bench/support/GrowthTable.h"

#include <QImage>
#include <QPainter>
#include <QStyledItemDelegate>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace kesp::ledra;
namespace common = kesp::ui::common;
using kesp::ui::sequence::SequenceModel;

constexpr int kTracks = 10;
constexpr int kRowHeight = 23;
// Forty rows of 23 pixels make the image 920 pixels high.
constexpr int kRowsOnImage = 40;

/// What a delegate has to do at the least for a row in the tree's colours.
class BareDelegate : public QStyledItemDelegate {
public:
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The option passed in is const and lacks the index's own data, so a copy is completed
        // with the text, font and other roles.
        QStyleOptionViewItem complete(option);
        initStyleOption(&complete, index);
        painter->save();
        // The fill ends half a pixel above the row's bottom, where the line is drawn: a row at y
        // 23 is filled down to 45.5.
        const QRectF rect(complete.rect.x(), complete.rect.y(), complete.rect.width(), complete.rect.height() - 0.5);
        painter->fillRect(rect, QColor(60, 60, 60));
        QStyledItemDelegate::paint(painter, complete, index);
        QPen pen = painter->pen();
        pen.setCosmetic(true);
        pen.setColor(Qt::black);
        painter->setPen(pen);
        painter->drawLine(QPointF(rect.x(), rect.y() + rect.height()),
                          QPointF(rect.x() + rect.width() + 0.5, rect.y() + rect.height()));
        // One painter serves all rows, so the changed pen must not carry over into the next one.
        painter->restore();
    }
};

// A sequence of `count` named clips spread over ten video tracks, with a property tree on its
// model and the proxy index of each clip's row.
struct ClipRows : zdbench::SequenceBenchProject {
    explicit ClipRows(int count)
        : SequenceBenchProject(count * 10 / kTracks + 10, kTracks, 0)
    {
        const auto sequence = project->Sequence();
        std::vector<std::shared_ptr<AssetVisualObject>> clips;
        for (int i = 0; i < count; ++i) {
            // Ten clips in a row share a start, one on each track. Of 50 clips, number 49 goes on
            // track 9 at frames 40 to 49, within the 60 frames asked for above.
            auto clip = MakeClip<AssetVisualObject>((i / kTracks) * 10, (i / kTracks) * 10 + 9);
            clip->SetName(L"Clip " + std::to_wstring(i));
            Place(*sequence->VideoTracks()[std::size_t(i % kTracks)], clip, true);
            clips.push_back(clip);
        }
        Open();
        model->Reset();
        tree = std::make_unique<common::TimelinePropertyTree>();
        tree->SetTimelineModel(model);
        tree->resize(400, 600);
        for (const auto& clip : clips) {
            const QModelIndex source = model->PropertyTreeModel().IndexFromItem(model->Rows().FindByID(clip->ID()));
            indexes.push_back(tree->FilterProxyModel()->mapFromSource(source));
        }
    }

    /// Paints every clip row with `delegate`, forty rows to an image height.
    void Paint(const QStyledItemDelegate& delegate)
    {
        QPainter painter(&image);
        QStyleOptionViewItem option;
        // Palette, font metrics and state come from the tree. The rectangle is replaced for each
        // row below.
        option.initFrom(tree.get());
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            // Rows wrap round to the top of the image: row 39 is at y 897, and row 40 paints over
            // row 0. N rows thus cost N paint calls on an image of fixed size.
            option.rect = QRect(0, int(i % kRowsOnImage) * kRowHeight, image.width(), kRowHeight);
            delegate.paint(&painter, option, indexes[i]);
        }
    }

    std::unique_ptr<common::TimelinePropertyTree> tree;
    // Plain model indexes, valid only as long as the model and the proxy keep their rows. They are
    // taken after the reset and must be taken again after any change.
    std::vector<QModelIndex> indexes;
    QImage image{300, kRowsOnImage* kRowHeight, QImage::Format_ARGB32_Premultiplied};
};

// The delegates are called directly on an image, so neither the tree's layout nor its scrolling
// enters the times. Both paint the same indexes with the same option.
void BM_ClipRowRepaintGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({50, 500, 5000}, [](zdbench::GrowthRow& row) {
            ClipRows clips(row.size);
            const QStyledItemDelegate* own = qobject_cast<const QStyledItemDelegate*>(clips.tree->itemDelegate());
            BareDelegate bare;
            clips.Paint(*own); // warm-up: fonts, style caches
            clips.Paint(bare);
            row.measured = zdbench::MedianMs(7, [&] { clips.Paint(*own); });
            row.bare = zdbench::MedianMs(7, [&] { clips.Paint(bare); });
        });
        zdbench::PrintGrowth("Repainting N clip rows of the sequence's tree through its delegate, against a bare "
                             "delegate filling the same rects with the line and the styled content",
                             rows, 1.3);
    }
}
BENCHMARK(BM_ClipRowRepaintGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
