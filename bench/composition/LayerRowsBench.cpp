// What the layer rows of the composite-shot tree cost: building and showing the rows of a shot's
// layers (construction and a full refresh) against bare rows of the same widgets (four tool
// buttons, a line edit, a menu button and an 11-entry combo box); and one visibility click on a
// row of a shot whose layers are all selected against pushing the same field commands in one
// transaction directly.

#include "commands/SetFieldCmd.h"
#include "common/ColorLabelManager.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/rows/LayerPropertyTreeLayerWidget.h"
#include "engines/kivo/SlideToggleButton.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"

#include "bench/support/GrowthTable.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace kesp::ledra;
using namespace kesp::ui::common;
using kesp::ui::composition::CompositionModel;
using kesp::ui::composition::LayerPropertyTreeLayerWidget;

// A shot with a model but no panel. The constructor's order matters: the layers go into the
// composition and the project into the document before the model is created and reset, so that the
// rows can later be looked up by layer ID.
struct Shot {
    explicit Shot(int layers)
    {
        document->SetColorLabelManager(std::make_shared<ColorLabelManager>());
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(1000);
        project = Project::Create(settings);
        composition = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        for (int i = 0; i < layers; ++i) {
            // The asset ID is null, so no media has to be created or opened for these layers.
            auto layer = AssetLayer::Create(qvtl::QvID::Null(), L"Layer", 0, 300, true, true);
            layer->SetParentComposition(composition->ID(), std::static_pointer_cast<LayerContainer>(composition));
            composition->Layers().PushBack(layer);
        }
        document->SetProject(project);
        model = CompositionModel::Create(document, composition);
        model->SetDispatchMode(CommonModel::DispatchBroadcast);
        model->Reset();
    }

    // Sends one message with all the IDs under the one layer type, so selecting 1,000 layers costs
    // one notification and not 1,000.
    void SelectAll()
    {
        QHash<int, QList<qvtl::QvID>> selection;
        for (const auto& layer : composition->Layers())
            selection[TypeAssetLayer].append(layer->ID());
        SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> composition;
    std::shared_ptr<CompositionModel> model;
};

/// A row of the same widgets without any model behind them.
QWidget* BareRow(QWidget* parent)
{
    // The caller's parent owns the row, and the widgets made below hang under the row, so deleting
    // the host frees them all.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(3, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        auto* button = new QToolButton(row);
        button->setCheckable(true);
        layout->addWidget(button);
    }
    auto* edit = new QLineEdit(QStringLiteral("Layer"), row);
    layout->addWidget(edit);
    auto* menuButton = new QToolButton(row);
    auto* menu = new QMenu(menuButton);
    for (const char* text : {"2D", "3D Plane", "3D Unrolled"})
        menu->addAction(QString::fromLatin1(text))->setCheckable(true);
    menuButton->setMenu(menu);
    layout->addWidget(menuButton);
    auto* combo = new QComboBox(row);
    // The list keeps 11 entries whatever the shot's size, so the bare side grows with the number
    // of rows alone: 1,000 layers mean 1,000 rows and 11,000 entries.
    for (int i = 0; i < 11; ++i)
        combo->addItem(QStringLiteral("Layer %1").arg(i));
    combo->setFixedWidth(115);
    layout->addWidget(combo);
    row->setFixedHeight(23);
    return row;
}

// Goal: building and showing the layer rows at most 2 times the bare rows.
void BM_LayerRowsBuildGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            Shot shot(row.size);
            row.measured = zdbench::MedianMs(3, [&] {
                // The host lives inside the timed callback, so tearing down the rows is counted
                // too. The bare side does the same, which keeps the two comparable.
                QWidget host;
                auto* column = new QVBoxLayout(&host);
                for (const auto& layer : shot.composition->Layers()) {
                    // The look-up by ID is timed with the widget, so a look-up that slows down
                    // with the number of layers shows as growth. The host owns the widget.
                    auto* widget = new LayerPropertyTreeLayerWidget(layer, shot.model,
                                                                    shot.model->Rows().FindByID(layer->ID()), &host);
                    widget->UpdateAll();
                    column->addWidget(widget);
                }
                host.show();
                // Showing the host leaves part of the work to the event loop. Handling events here
                // brings the posted layout and paint work into the time.
                QApplication::processEvents();
            });
            row.bare = zdbench::MedianMs(3, [&] {
                QWidget host;
                auto* column = new QVBoxLayout(&host);
                for (int i = 0; i < row.size; ++i)
                    column->addWidget(BareRow(&host));
                host.show();
                QApplication::processEvents();
            });
        });
        zdbench::PrintGrowth("Building and showing layer rows against bare rows of the same widgets", rows, 2.0);
    }
}
BENCHMARK(BM_LayerRowsBuildGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

// Goal: a visibility click on every selected layer at most 1.5 times the same commands pushed
// in one transaction directly.
void BM_SelectedVisibilityClickGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            Shot shot(row.size);
            // Only the first layer gets a row widget. The click has to reach the other layers
            // through the selection, not through rows of their own.
            const auto first = shot.composition->Layers().At(0);
            QWidget host;
            auto* widget =
                new LayerPropertyTreeLayerWidget(first, shot.model, shot.model->Rows().FindByID(first->ID()), &host);
            host.show();
            QApplication::processEvents();
            QUndoStack* undo = shot.document->CommandProcessor().UndoStack();
            // A run selects, clicks and undoes, so that the next one starts from visible layers
            // again. Without the undo, the next click would start from a hidden layer and ask for
            // the opposite change.
            row.measured = zdbench::MedianMs(5, [&] {
                shot.SelectAll();
                widget->Controls().visibilityButton->click();
                undo->undo();
            });
            // After the last undo the first layer has to be visible again, or the runs did not
            // share one starting state. The message goes to stderr and the benchmark carries on.
            if (!first->IsVisible())
                std::fprintf(stderr, "the click was not undone\n");
            // The transaction, Push and the command are all given the model as its base class;
            // casting once keeps the conversion out of the timed loop.
            const auto self = std::static_pointer_cast<CommonModel>(shot.model);
            row.bare = zdbench::MedianMs(5, [&] {
                shot.SelectAll();
                {
                    // The enclosing block ends the transaction before undo() runs, so that the
                    // pushes form one step and a single undo takes them back: 1,000 commands for
                    // 1,000 layers.
                    const CommandTransaction step(self, QStringLiteral("Set Layer Visibility"));
                    for (const auto& layer : shot.composition->Layers())
                        CommonModel::Push(self,
                                          new SetFieldCmd(self, TypeAssetLayer, boost::any(layer), FieldLayerVisibility,
                                                          boost::any(false), boost::any(), nullptr));
                }
                undo->undo();
            });
        });
        zdbench::PrintGrowth("A visibility click on all selected layers against pushing their field commands", rows,
                             1.5);
    }
}
BENCHMARK(BM_SelectedVisibilityClickGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
