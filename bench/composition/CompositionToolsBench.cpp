// What the composite-shot tools cost in shots of 10, 100 and 1,000 layers, each layer with a
// four-point mask and an opacity key frame: copying every layer against serialising the same
// layers into one data stream; removing a tenth of the layers with the shot's panel shown and
// its tree collapsed, and undoing it, against a bare tree view over a plain item model removing
// and inserting the same rows one by one; duplicating a tenth of the layers with the panel shown
// against copying them and inserting the same rows into the bare model; and pasting 10, 100 and
// 1,000 copied layers with the panel shown against reading each layer's XML, building it and
// inserting as many rows into the bare model.

#include "common/ClipboardUtilities.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/MimeFormat.h"
#include "common/ModelManager.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/actions/PositionNudge.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"
#include "inspector/PropertyEditing.h"

#include "bench/composition/ShotFixtures.h"
#include "bench/support/GrowthTable.h"

#include <QApplication>
#include <QDataStream>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTreeView>
#include <QUndoStack>

#include <benchmark/benchmark.h>
#include <boost/variant/get.hpp>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using zdbench::ElapsedMs;
using zdbench::Median;

using namespace kesp::ledra;
using namespace kesp::ui::common;
using kesp::ui::composition::CompositionModel;
using Point3 = qvtl::matl::QvPoint<3, float>;
namespace Tools = kesp::ui::composition::CompositionTools;

struct ToolsShot : zdbench::MaskedShotModel {
    using MaskedShotModel::MaskedShotModel;
    using MaskedShotModel::Select;

    /// Selects every `step`-th layer (all with 1).
    std::vector<LayerPtr> Select(int step) const
    {
        std::vector<LayerPtr> layers;
        QHash<int, QList<qvtl::QvID>> selection;
        for (std::size_t i = 0; i < composition->Layers().size(); i += std::size_t(step)) {
            layers.push_back(composition->Layers().At(i));
            selection[TypeAssetLayer].append(layers.back()->ID());
        }
        Select(selection);
        return layers;
    }
};

/// A bare tree view over a plain model of `rows` top-level rows of four children each.
struct BareTree {
    explicit BareTree(int rows)
    {
        for (int i = 0; i < rows; ++i)
            plain.appendRow(Row());
        view.setModel(&plain);
        view.resize(1100, 600);
        view.show();
        zdbench::SettleEvents();
    }
    static QList<QStandardItem*> Row()
    {
        auto* item = new QStandardItem(QStringLiteral("Layer"));
        for (const char* child : {"Masks", "Transform", "Opacity", "Effects"})
            item->appendRow(new QStandardItem(QString::fromLatin1(child)));
        return {item};
    }
    QStandardItemModel plain;
    QTreeView view;
};

// Copying every layer of the shot against serialising the same layers (each its element and
// its text) into one data stream. Goal: at most 1.3 times the bare serialisation.
void BM_CopyLayersGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            ToolsShot shot(row.size);
            shot.Select(1);
            row.measured = zdbench::MedianMs(5, [&] { delete Tools::CopyToClipboard(shot.model); });
            row.bare = zdbench::MedianMs(5, [&] {
                QByteArray bytes;
                QDataStream stream(&bytes, QIODevice::WriteOnly);
                stream << qint32(shot.composition->Layers().size());
                for (const LayerPtr& layer : shot.composition->Layers()) {
                    XmlDocument document;
                    XmlNode root = document.AppendRootElementNode(QStringLiteral("Clipboard"));
                    stream << layer->Serialize(root).ToXmlString();
                }
                benchmark::DoNotOptimize(bytes.size());
            });
        });
        zdbench::PrintGrowth("Copying every layer against serialising them into one stream", rows, 1.3);
    }
}
BENCHMARK(BM_CopyLayersGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

// Removing every tenth layer with the shot's panel shown and its tree collapsed, then undoing
// it, against a bare tree view removing the same rows one by one and inserting them back.
// Goal: at most 3 times the bare removal, and its undo 3 times the bare insertion.
void BM_RemoveLayersGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<zdbench::GrowthRow> undoRows;
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            ToolsShot shot(row.size);
            auto* panel = new kesp::ui::composition::CompositionPanelWidget(shot.model, nullptr);
            panel->resize(1100, 600);
            panel->show();
            zdbench::SettleEvents();
            std::vector<double> removals, undos;
            for (int run = 0; run < 3; ++run) {
                const std::vector<LayerPtr> layers = shot.Select(10);
                auto start = std::chrono::steady_clock::now();
                Tools::RemoveLayers(shot.model, layers);
                zdbench::SettleEvents();
                removals.push_back(ElapsedMs(start));
                start = std::chrono::steady_clock::now();
                shot.Stack().undo();
                zdbench::SettleEvents();
                undos.push_back(ElapsedMs(start));
            }
            delete panel;
            std::vector<double> bareRemovals, bareInserts;
            for (int run = 0; run < 3; ++run) {
                BareTree bare(row.size);
                auto start = std::chrono::steady_clock::now();
                for (int i = (row.size - 1) / 10 * 10; i >= 0; i -= 10)
                    bare.plain.removeRow(i);
                zdbench::SettleEvents();
                bareRemovals.push_back(ElapsedMs(start));
                start = std::chrono::steady_clock::now();
                for (int i = 0; i < row.size; i += 10)
                    bare.plain.insertRow(i, BareTree::Row());
                zdbench::SettleEvents();
                bareInserts.push_back(ElapsedMs(start));
            }
            row.measured = Median(removals);
            row.bare = Median(bareRemovals);
            undoRows.push_back({row.size, Median(undos), Median(bareInserts)});
        });
        zdbench::PrintGrowth("Removing a tenth of the layers, panel shown, against a bare tree view", rows, 3.0);
        zdbench::PrintGrowth("Undoing that removal against inserting the rows back", undoRows, 3.0);
    }
}
BENCHMARK(BM_RemoveLayersGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

/// The median time of three runs of `step` (with the layouts and paints it leads to), each
/// undone after, while the shot's panel is shown; `before` runs untimed before each step.
double MedianStepOnShownPanel(ToolsShot& shot, const std::function<void()>& step,
                              const std::function<void()>& before = {})
{
    auto* panel = new kesp::ui::composition::CompositionPanelWidget(shot.model, nullptr);
    panel->resize(1100, 600);
    panel->show();
    zdbench::SettleEvents();
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
        if (before) {
            before();
            zdbench::SettleEvents();
        }
        const auto start = std::chrono::steady_clock::now();
        step();
        zdbench::SettleEvents();
        times.push_back(ElapsedMs(start));
        shot.Stack().undo();
        zdbench::SettleEvents();
    }
    delete panel;
    return Median(times);
}

// Duplicating every tenth layer with the shot's panel shown and its tree collapsed, as the
// removal runs, against copying the same layers and inserting as many rows into a bare tree
// view's model. Goal: at most 3 times the bare work.
void BM_DuplicateLayersGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            ToolsShot shot(row.size);
            const double duplicated = MedianStepOnShownPanel(
                shot, [&] { Tools::Duplicate(shot.model); }, [&] { shot.Select(10); });
            std::vector<double> bare;
            for (int run = 0; run < 3; ++run) {
                BareTree tree(row.size);
                const std::vector<LayerPtr> layers = shot.Select(10);
                // The copies are kept to the end of the step, as the shot keeps its duplicates.
                std::vector<LayerPtr> copies;
                copies.reserve(layers.size());
                const auto start = std::chrono::steady_clock::now();
                int at = 0;
                for (const LayerPtr& layer : layers) {
                    copies.push_back(AbstractLayer::Copy(layer, 0));
                    tree.plain.insertRow(at, BareTree::Row());
                    at += 11;
                }
                zdbench::SettleEvents();
                bare.push_back(ElapsedMs(start));
                benchmark::DoNotOptimize(copies.data());
            }
            row.measured = duplicated;
            row.bare = Median(bare);
        });
        zdbench::PrintGrowth("Duplicating a tenth of the layers against copying them and inserting bare rows", rows,
                             3.0);
    }
}
BENCHMARK(BM_DuplicateLayersGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

// Pasting copied layers (each of a plane in the project) into a shot of ten layers with its panel
// shown and its tree collapsed, against reading each layer's XML, building the layer and
// inserting as many rows into a bare tree view's model. Goal: at most 3 times the bare work.
void BM_PasteLayersGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            ToolsShot shot(10);
            const auto solid = SolidAsset::Create(L"Solid", KespColor(), 100, 100, 1.0);
            shot.project->Assets().All().PushBack(solid);
            QStringList texts;
            for (int i = 0; i < row.size; ++i) {
                auto layer = AssetLayer::Create(solid->ID(), L"Layer", 0, 250, true, true);
                texts << ClipboardUtilities::XmlText<AbstractLayer>(*layer);
            }
            QMimeData mime;
            mime.setData(MimeFormat::CompositionLayer(), ClipboardUtilities::WriteXmlTexts(texts));
            // A warning must not wait for a click here: it is printed.
            Tools::WarningBox = [](QWidget*, const QString& text, QMessageBox::StandardButtons, const QString&) {
                std::fprintf(stderr, "%s\n", qPrintable(text));
            };
            const double pasted = MedianStepOnShownPanel(shot, [&] { Tools::Paste(shot.model, &mime); });
            std::vector<double> bare;
            for (int run = 0; run < 3; ++run) {
                BareTree tree(10);
                // The layers built are kept to the end of the step, as the shot keeps those pasted.
                std::vector<LayerPtr> built;
                built.reserve(static_cast<std::size_t>(texts.size()));
                const auto start = std::chrono::steady_clock::now();
                for (const QString& text : texts) {
                    XmlDocument document;
                    document.Read(text);
                    built.push_back(AbstractLayer::CreateFromXml(document.RootElementNode()));
                    tree.plain.insertRow(0, BareTree::Row());
                }
                zdbench::SettleEvents();
                bare.push_back(ElapsedMs(start));
                benchmark::DoNotOptimize(built.data());
            }
            row.measured = pasted;
            row.bare = Median(bare);
        });
        zdbench::PrintGrowth("Pasting layers, panel shown, against reading, building and inserting bare rows", rows,
                             3.0);
    }
}
BENCHMARK(BM_PasteLayersGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Slicing every layer of the shot (each spans the cut) with the shot's panel shown and its tree
// collapsed, against copying the same layers and inserting as many rows into a bare tree view's
// model. Goal: at most 3 times the bare work.
void BM_SliceAllLayersGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            ToolsShot shot(row.size);
            const double sliced = MedianStepOnShownPanel(shot, [&] { Tools::SliceAllLayers(shot.model, 100); });
            std::vector<double> bare;
            for (int run = 0; run < 3; ++run) {
                BareTree tree(row.size);
                // The copies are kept to the end of the step, as the shot keeps the second halves.
                std::vector<LayerPtr> copies;
                copies.reserve(shot.composition->Layers().Count());
                const auto start = std::chrono::steady_clock::now();
                int at = 1;
                for (const LayerPtr& layer : shot.composition->Layers()) {
                    copies.push_back(AbstractLayer::Copy(layer, 0));
                    tree.plain.insertRow(at, BareTree::Row());
                    at += 2;
                }
                zdbench::SettleEvents();
                bare.push_back(ElapsedMs(start));
                benchmark::DoNotOptimize(copies.data());
            }
            row.measured = sliced;
            row.bare = Median(bare);
        });
        zdbench::PrintGrowth("Slicing every layer, panel shown, against copying them and inserting bare rows", rows,
                             3.0);
    }
}
BENCHMARK(BM_SliceAllLayersGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

// 100 nudges (right by 1) of 10, 100 and 1,000 selected layers against the same position writes
// made directly through the property-editing service. Goal: at most 1.5 times the direct writes.
void BM_NudgeLayersGrowth(benchmark::State& state)
{
    constexpr int kNudges = 100;
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            ToolsShot shot(row.size);
            const std::vector<LayerPtr> layers = shot.Select(1);
            row.measured = zdbench::MedianMs(3, [&] {
                for (int i = 0; i < kNudges; ++i)
                    kesp::ui::composition::NudgePosition(shot.model, 1);
            });
            row.bare = zdbench::MedianMs(3, [&] {
                for (int i = 0; i < kNudges; ++i) {
                    for (const LayerPtr& layer : layers) {
                        const int frame = layer->PlayheadRelativeTime(shot.project->Assets());
                        auto at = boost::get<Point3>(layer->Properties()->ValueAtTime("position", false, frame));
                        at.x += 1.0f;
                        PropertyEditing::SetValueAtFrame(shot.model, layer, "position", frame, at,
                                                         QStringLiteral("Position"));
                    }
                }
            });
        });
        zdbench::PrintGrowth("100 nudges of the selected layers against the same writes made directly", rows, 1.5);
    }
}
BENCHMARK(BM_NudgeLayersGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

// Select All over 10, 100 and 1,000 layers against building the same selection record (each
// layer's row looked up for its shown bit, as the record needs) and dispatching it as one
// selection message; each run first empties the selection. Goal: at most 2 times the bare work
// at 1,000 layers. (Without the row lookups the bare work is about a seventh of this at 1,000
// layers: the lookups over the model's many rows are most of Select All's time.) Both sides grow
// about 30 times from 100 to 1,000 layers while their work grows ten times: counted, Select All
// runs 8.5 times the instructions at 1,000 layers, but the shot's rows (about 60 a layer) then
// outgrow a core's 512 KiB cache, and the misses of each layer's object, row and index entry
// grow some 240 times. Each layer is still looked up once.
void BM_SelectAllGrowth(benchmark::State& state)
{
    constexpr int kRounds = 20;
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            ToolsShot shot(row.size);
            const QHash<int, QList<qvtl::QvID>> none;
            // One selection of every layer first: what the model builds once for a selected
            // layer is then built for both sides.
            kesp::ui::composition::CompositionTools::SelectAll(shot.model);
            row.measured = zdbench::MedianMs(3, [&] {
                for (int i = 0; i < kRounds; ++i) {
                    shot.Select(none);
                    kesp::ui::composition::CompositionTools::SelectAll(shot.model);
                }
            });
            row.bare = zdbench::MedianMs(3, [&] {
                for (int i = 0; i < kRounds; ++i) {
                    shot.Select(none);
                    QHash<int, QList<qvtl::QvID>> all;
                    for (const LayerPtr& layer : shot.composition->Layers())
                        all[kesp::ui::common::DataUtilities::LayerDataType(layer->Type())].append(layer->ID());
                    for (const LayerPtr& layer : shot.composition->Layers()) {
                        const auto row = shot.model->ItemForObject(layer->ID());
                        if (!row || !(row->State() & kesp::ui::common::TreeItem::StateAcceptedInTree))
                            all.clear();
                    }
                    (void)kesp::ui::composition::CompositionTools::EditedTextLayer(shot.model);
                    shot.Select(all);
                }
            });
        });
        zdbench::PrintGrowth("Select All against building and dispatching the same selection", rows, 2.0);
    }
}
BENCHMARK(BM_SelectAllGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
