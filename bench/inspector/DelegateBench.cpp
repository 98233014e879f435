// What the property tree's delegate costs, in the same run:
// - the editors of 500 shown rows of mixed kinds (whole numbers with sliders, decimals, check
//   boxes, colours, texts, lists) opened as persistent editors, against a plain styled delegate
//   opening a QDoubleSpinBox on each of 500 rows of a QStandardItemModel (goal: at most 2 times);
// - the same 500 editors shown again after a search parked them, against opening them anew
//   (goal: at most half).
// The same editors made by the delegate without a view show what the widgets themselves cost.

#include "common/rows/EditorDescriptors.h"
#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/core/KespColor.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/PropertyTreeItemDelegate.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace {

using namespace kesp::ui;
using namespace kesp::ui::common;

constexpr int RowCount = 500;

boost::any DescriptorOf(int row)
{
    switch (row % 6) {
    case 0: return IntegerEditor{0, 100, 0, 100, QString(), QStringLiteral("px"), true};
    case 1: return FloatEditor(0.f, 1.f, 2, QString(), QString());
    case 2: return kivo::BooleanEditor{};
    case 3: return kivo::ColorEditor{};
    case 4: return kivo::LineEditor{};
    default: return kivo::IntegerListEditor{{{QStringLiteral("One"), 1}, {QStringLiteral("Two"), 2}}};
    }
}

boost::any ValueOf(int row)
{
    switch (row % 6) {
    case 0: return 10;
    case 1: return 0.5f;
    case 2: return true;
    case 3: return kesp::ledra::KespColor(1.f, 0.5f, 0.f, 1.f, false);
    case 4: return std::wstring(L"text");
    default: return 2;
    }
}

/// 500 value rows under one object row, shown in a tree whose delegate reads them from a table.
struct MixedTree {
    MixedTree()
    {
        auto root = TreeItem::CreateRoot();
        auto object = TreeItem::CreateObjectItem(qvtl::QvID::Generate(), QStringLiteral("Layer"), 1500, 0x3);
        root->AppendChild(object);
        for (int row = 0; row < RowCount; ++row) {
            const std::string key = "p" + std::to_string(row);
            object->AppendChild(TreeItem::CreatePropertyItem(object->ID(), QStringLiteral("Value %1").arg(row), key,
                                                             DescriptorOf(row), 0x3));
            values[key] = ValueOf(row);
        }
        // A search for this row hides the others and keeps the object row.
        object->AppendChild(TreeItem::CreatePropertyItem(object->ID(), QStringLiteral("Marker"), "marker",
                                                         kivo::PlaceHolderEditor{QStringLiteral("-")}, 0x3));
        model.SetRootItem(root);
        tree.SetOptions(PropertyTree::OptionPersistentEditors);
        tree.SetSourceModel(&model);
        delegate = new PropertyTreeItemDelegate(
            &tree, &tree,
            [this](const std::shared_ptr<TreeItem>& item, const std::string&) { return values[item->PropertyKey()]; },
            [](const std::shared_ptr<TreeItem>&, const boost::any&, const std::string&) {}, RowCount);
        tree.setItemDelegate(delegate);
        tree.FilterProxyModel()->SetSearchText(&search);
        tree.resize(400, 800);
        tree.show();
        tree.expandAll();
        QApplication::processEvents();
    }

    void Close()
    {
        PropertyTree::CloseRowEditors(&tree, tree.model()->index(0, 0));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::map<std::string, boost::any> values;
    PropertyTreeItemModel model;
    PropertyTree tree;
    QLineEdit search;
    PropertyTreeItemDelegate* delegate = nullptr;
};

void BM_DelegateOpensMixedEditors(benchmark::State& state)
{
    MixedTree shown;
    for (auto _ : state) {
        shown.tree.OpenAllRowEditors();
        state.PauseTiming();
        shown.Close();
        state.ResumeTiming();
    }
    state.counters["rows"] = RowCount;
}
BENCHMARK(BM_DelegateOpensMixedEditors)->Unit(benchmark::kMillisecond);

// The same 500 editors made by the delegate without a view (what the widgets themselves cost).
void BM_MixedEditorsWithoutAView(benchmark::State& state)
{
    MixedTree shown;
    PropertyTree::CloseRowEditors(&shown.tree, shown.tree.model()->index(0, 0));
    QWidget parent;
    parent.resize(400, 800);
    parent.show();
    const QModelIndex object = shown.tree.model()->index(0, 0);
    for (auto _ : state) {
        std::vector<QWidget*> editors;
        for (int row = 0; row < RowCount; ++row) {
            const QModelIndex cell = shown.tree.model()->index(row, 1, object);
            QWidget* editor = shown.delegate->createEditor(&parent, QStyleOptionViewItem(), cell);
            shown.delegate->setEditorData(editor, cell);
            editor->show();
            editors.push_back(editor);
        }
        state.PauseTiming();
        qDeleteAll(editors);
        state.ResumeTiming();
    }
    state.counters["rows"] = RowCount;
}
BENCHMARK(BM_MixedEditorsWithoutAView)->Unit(benchmark::kMillisecond);

class SpinBoxDelegate : public QStyledItemDelegate {
public:
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* spin = new QDoubleSpinBox(parent);
        spin->setFixedHeight(23);
        return spin;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QDoubleSpinBox*>(editor)->setValue(index.data().toDouble());
    }
};

void BM_StyledDelegateOpensSpinBoxes(benchmark::State& state)
{
    QStandardItemModel model;
    QStandardItem* object = new QStandardItem(QStringLiteral("Layer"));
    for (int row = 0; row < RowCount; ++row)
        object->appendRow(
            {new QStandardItem(QStringLiteral("Value %1").arg(row)), new QStandardItem(QString::number(row))});
    model.invisibleRootItem()->appendRow({object, new QStandardItem()});
    QTreeView tree;
    SpinBoxDelegate delegate;
    tree.setItemDelegate(&delegate);
    tree.setModel(&model);
    tree.resize(400, 800);
    tree.show();
    tree.expandAll();
    QApplication::processEvents();
    const QModelIndex parent = model.index(0, 0);
    for (auto _ : state) {
        for (int row = 0; row < RowCount; ++row)
            tree.openPersistentEditor(model.index(row, 1, parent));
        state.PauseTiming();
        for (int row = 0; row < RowCount; ++row)
            tree.closePersistentEditor(model.index(row, 1, parent));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["rows"] = RowCount;
}
BENCHMARK(BM_StyledDelegateOpensSpinBoxes)->Unit(benchmark::kMillisecond);

/// Ends a search that hid the 500 value rows: the rows show again and get their editors, parked
/// ones when `parked`, new ones otherwise. Only the end of the search is timed.
void ShowAgain(benchmark::State& state, bool parked)
{
    MixedTree shown;
    for (auto _ : state) {
        state.PauseTiming();
        if (parked)
            shown.tree.OpenAllRowEditors();
        else
            shown.Close();
        shown.search.setText(QStringLiteral("Marker"));
        shown.tree.FilterProxyModel()->ApplyFilter();
        QApplication::processEvents();
        if (shown.delegate->ParkedEditorCount() != (parked ? RowCount : 0)) {
            state.SkipWithError("unexpected number of parked editors");
            break;
        }
        shown.search.setText(QString());
        state.ResumeTiming();
        shown.tree.FilterProxyModel()->ApplyFilter();
        shown.tree.expandAll();
        shown.tree.OpenAllRowEditors();
        state.PauseTiming();
        if (!shown.tree.indexWidget(shown.tree.model()->index(RowCount - 1, 1, shown.tree.model()->index(0, 0)))) {
            state.SkipWithError("the editors were not shown");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = RowCount;
}

void BM_ParkedEditorsShownAgain(benchmark::State& state) { ShowAgain(state, true); }
BENCHMARK(BM_ParkedEditorsShownAgain)->Unit(benchmark::kMillisecond);

void BM_NewEditorsAfterASearch(benchmark::State& state) { ShowAgain(state, false); }
BENCHMARK(BM_NewEditorsAfterASearch)->Unit(benchmark::kMillisecond);

} // namespace
