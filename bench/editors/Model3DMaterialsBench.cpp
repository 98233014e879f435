// Showing the Materials tab of the 3D model dialog and expanding every material (each property
// row with its open editor) against a bare QTreeView over a QStandardItemModel that opens the
// same number of spin-box editors, at 1, 10 and 100 materials.

#include "bench/support/GrowthTable.h"

#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "media/model3d/Model3DMaterialsTree.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <benchmark/benchmark.h>

namespace {

using kesp::ui::common::Model3DMaterialsTree;

// Times how long a tree of materials takes to appear with all rows expanded, once with the
// application's own widget and once with plain Qt parts. ShowMaterials and ShowBare follow the
// same course: build the tree, show it, process events, expand, process events again. Each returns
// a median that the benchmark stores in the row for that number of materials.
const std::vector<int> kSizes = {1, 10, 100};
// Sets how many editors the bare tree opens: 37 per material, so 3,700 at 100 materials. It is a
// fixed number, not read from the real tree, so a change in that tree's rows must be carried over
// here by hand.
constexpr int kRowsPerMaterial = 37;

std::shared_ptr<kesp::ledra::Model3DAsset> Asset(int materials)
{
    auto asset = kesp::ledra::Model3DAsset::Create(L"/bench/model.obj");
    for (int i = 0; i < materials; ++i)
        asset->AppendMaterial(kesp::ledra::Model3DMaterial::Create(L"Material " + std::to_wstring(i)));
    return asset;
}

double ShowMaterials(int materials)
{
    // Made once outside the timing; the widget itself is built, filled and destroyed in every run.
    const auto asset = Asset(materials);
    return zdbench::MedianMs(3, [&] {
        Model3DMaterialsTree tree;
        tree.resize(500, 800);
        tree.SetAsset(nullptr, asset);
        tree.show();
        // Handles the events raised by showing the tree before it is expanded; the second call
        // does the same for the expansion.
        QCoreApplication::processEvents();
        tree.View()->expandAll();
        QCoreApplication::processEvents();
    });
}

class SpinDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The parent passed in by the view owns the spin box, so nothing here deletes it. The base
        // delegate then loads the cell's text "1" as its value.
        auto* spin = new QDoubleSpinBox(parent);
        spin->setRange(0.0, 100.0);
        return spin;
    }
};

double ShowBare(int materials)
{
    return zdbench::MedianMs(3, [&] {
        QStandardItemModel model;
        for (int m = 0; m < materials; ++m) {
            auto* top = new QStandardItem(QStringLiteral("Material %1").arg(m));
            for (int r = 0; r < kRowsPerMaterial; ++r)
                top->appendRow(
                    {new QStandardItem(QStringLiteral("Row %1").arg(r)), new QStandardItem(QStringLiteral("1"))});
            // The empty second item gives the top level two columns. The view takes its column
            // count from there, so without it the editors' column would not be shown.
            model.appendRow({top, new QStandardItem});
        }
        QTreeView view;
        // The view does not take ownership of its delegate or model, so both live on the stack
        // beside it.
        SpinDelegate delegate;
        view.setItemDelegate(&delegate);
        view.setModel(&model);
        view.resize(500, 800);
        view.show();
        QCoreApplication::processEvents();
        view.expandAll();
        for (int m = 0; m < materials; ++m) {
            const QModelIndex top = model.index(m, 0);
            // Rows are looked up under their material's index, and column 1 holds the value cells.
            for (int r = 0; r < kRowsPerMaterial; ++r)
                view.openPersistentEditor(model.index(r, 1, top));
        }
        QCoreApplication::processEvents();
    });
}

void BM_MaterialsTabGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes(kSizes, [](zdbench::GrowthRow& row) {
            row.measured = ShowMaterials(row.size);
            row.bare = ShowBare(row.size);
        });
        zdbench::PrintGrowth("Materials tab shown and expanded against a bare tree opening spin-box editors", rows,
                             2.0);
    }
}
BENCHMARK(BM_MaterialsTabGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
