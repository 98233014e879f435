// What the inspector's tree costs: 8,900 rows built, set as root and shown expanded through the
// search proxy against the same rows in a plain item model and tree view; one search pass over
// 10,000 rows against a recursive fixed-string filter; identifier look-ups against a hash; and
// the times of hostile search texts.

#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

using namespace kesp::ui::common;

// Every row of a model, asked for through the model (a proxy maps each one).
int CountRows(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    // Adds one for each row and the count of everything below it. A row without children adds just
    // itself, so an empty model gives 0. Only column 0 is asked for children.
    int count = 0;
    for (int row = 0; row < model.rowCount(parent); ++row)
        count += 1 + CountRows(model, model.index(row, 0, parent));
    return count;
}

// 100 objects × 8 groups × 10 properties (and the group and object rows): 8,900 rows.
std::shared_ptr<TreeItem> BuildRows(int objects, int groups, int properties, std::vector<qvtl::QvID>* ids = nullptr)
{
    auto root = TreeItem::CreateRoot();
    for (int o = 0; o < objects; ++o) {
        // One identifier per object: the object row and every property row below it are created
        // with it. The identifiers handed out through `ids` are the property rows' own, from
        // `ID()`.
        const qvtl::QvID id = qvtl::QvID::Generate();
        auto object = TreeItem::CreateObjectItem(id, QStringLiteral("Layer %1").arg(o), 1500, 0x1003);
        // Adds the expanded bit and keeps whatever state bits the new row already has.
        object->SetState(object->State() | TreeItem::StateExpanded);
        root->AppendChild(object);
        for (int g = 0; g < groups; ++g) {
            auto group = TreeItem::CreateGroupItem(QStringLiteral("Group %1").arg(g), 2102, 0x1003);
            object->AppendChild(group);
            for (int p = 0; p < properties; ++p) {
                // Labels cycle through three texts, so a search for "blur" concerns two rows in
                // three. With 10 properties, 0, 3, 6 and 9 are "Motion blur", 1, 4 and 7 "Blur
                // radius", and 2, 5 and 8 "Opacity".
                const QString label = p % 3 == 0
                    ? QStringLiteral("Motion blur %1").arg(p)
                    : (p % 3 == 1 ? QStringLiteral("Blur radius %1").arg(p) : QStringLiteral("Opacity %1").arg(p));
                auto row = TreeItem::CreatePropertyItem(id, label, "p" + std::to_string(p), {}, 0x03);
                group->AppendChild(row);
                // Only property rows are collected, in tree order; object and group rows are not.
                if (ids)
                    ids->push_back(row->ID());
            }
        }
    }
    return root;
}

// Building the rows is inside the timed loop, as it is in the plain model's benchmark, so the two
// times compare like with like. The model is declared before the tree, so the tree is destroyed
// first and never outlives its model.
void BM_PropertyTreeShowsRowsExpanded(benchmark::State& state)
{
    for (auto _ : state) {
        PropertyTreeItemModel model;
        PropertyTree tree;
        tree.SetSourceModel(&model);
        tree.resize(400, 600);
        tree.show();
        model.SetRootItem(BuildRows(100, 8, 10));
        tree.expandAll();
        // Layout and painting are only queued up to here. Processing the events brings them into
        // the measured time.
        QApplication::processEvents();
        benchmark::DoNotOptimize(tree.model()->rowCount());
    }
    // Written by hand to match `BuildRows(100, 8, 10)`: 8,000 properties, 800 groups and 100
    // objects. Change both together.
    state.counters["rows"] = 8900;
}
BENCHMARK(BM_PropertyTreeShowsRowsExpanded)->Unit(benchmark::kMillisecond);

// The same 100 × 8 × 10 shape in two columns. Items are made with a bare `new` because `appendRow`
// gives them to their parent, and the model deletes the whole tree with its root.
void BM_StandardModelShowsRowsExpanded(benchmark::State& state)
{
    for (auto _ : state) {
        QStandardItemModel model;
        QTreeView tree;
        tree.setModel(&model);
        tree.resize(400, 600);
        tree.show();
        QStandardItem* root = model.invisibleRootItem();
        for (int o = 0; o < 100; ++o) {
            auto* object = new QStandardItem(QStringLiteral("Layer %1").arg(o));
            for (int g = 0; g < 8; ++g) {
                auto* group = new QStandardItem(QStringLiteral("Group %1").arg(g));
                for (int p = 0; p < 10; ++p)
                    group->appendRow({new QStandardItem(QStringLiteral("Opacity %1").arg(p)), new QStandardItem()});
                object->appendRow({group, new QStandardItem()});
            }
            // Each object arrives with its groups already filled, so the shown view hears of 100
            // insertions, not of one for each row.
            root->appendRow({object, new QStandardItem()});
        }
        tree.expandAll();
        QApplication::processEvents();
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_StandardModelShowsRowsExpanded)->Unit(benchmark::kMillisecond);

// 10 × 10 × 100 properties: 10,000 property rows under 1,100 object and group rows.
void BM_SearchPass(benchmark::State& state)
{
    // Rows, tree and search field are made once, outside the loop, so only the search passes are
    // timed.
    PropertyTreeItemModel model;
    model.SetRootItem(BuildRows(10, 10, 100));
    PropertyTree tree;
    tree.SetSourceModel(&model);
    QLineEdit search;
    tree.FilterProxyModel()->SetSearchText(&search);
    int pass = 0;
    for (auto _ : state) {
        // Alternate two texts so that every pass decides every row again.
        tree.FilterProxyModel()->OnSearchTextChanged(pass++ % 2 ? QStringLiteral("blur - motion")
                                                                : QStringLiteral("blur - radius"));
        // No events are processed in this loop, so the pass applies the filter itself instead of
        // leaving it to the event loop.
        tree.FilterProxyModel()->ApplyFilter();
        benchmark::DoNotOptimize(CountRows(*tree.model()));
    }
}
BENCHMARK(BM_SearchPass)->Unit(benchmark::kMillisecond);

// Labels here are only of two kinds: of 100 properties in a group, 34 contain "Motion" and 66
// "radius". The first pass ("radius") therefore counts 6,600 properties plus 100 groups and 10
// layers, 6,710 rows; the second ("motion") counts 3,510.
void BM_FixedStringFilterPass(benchmark::State& state)
{
    QStandardItemModel model;
    for (int o = 0; o < 10; ++o) {
        auto* object = new QStandardItem(QStringLiteral("Layer %1").arg(o));
        for (int g = 0; g < 10; ++g) {
            auto* group = new QStandardItem(QStringLiteral("Group %1").arg(g));
            for (int p = 0; p < 100; ++p)
                group->appendRow(new QStandardItem(p % 3 == 0 ? QStringLiteral("Motion blur %1").arg(p)
                                                              : QStringLiteral("Blur radius %1").arg(p)));
            object->appendRow(group);
        }
        model.invisibleRootItem()->appendRow(object);
    }
    QSortFilterProxyModel proxy;
    // Keeps a parent when something below it matches. Without it no "Layer" row would pass, and
    // the count would be 0.
    proxy.setRecursiveFilteringEnabled(true);
    // The labels say "Motion" and the filter "motion", so a case-sensitive filter would find none
    // of them.
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setSourceModel(&model);
    int pass = 0;
    for (auto _ : state) {
        proxy.setFilterFixedString(pass++ % 2 ? QStringLiteral("motion") : QStringLiteral("radius"));
        // The proxy maps the children of a parent when they are first asked for, so the walk is
        // part of the filter's cost.
        benchmark::DoNotOptimize(CountRows(proxy));
    }
}
BENCHMARK(BM_FixedStringFilterPass)->Unit(benchmark::kMillisecond);

void BM_IndexFromIDHits(benchmark::State& state)
{
    std::vector<qvtl::QvID> ids;
    PropertyTreeItemModel model;
    model.SetRootItem(BuildRows(10, 10, 100, &ids));
    // Looks every identifier up once before timing, so that the timed loop measures repeated
    // look-ups only.
    for (const qvtl::QvID& id : ids)
        model.IndexFromID(id);
    for (auto _ : state) {
        // One iteration is a look-up of all identifiers: 1,000 µs for 10,000 of them means 0.1 µs
        // each.
        for (const qvtl::QvID& id : ids)
            benchmark::DoNotOptimize(model.IndexFromID(id));
    }
    state.counters["lookups"] = static_cast<double>(ids.size());
}
BENCHMARK(BM_IndexFromIDHits)->Unit(benchmark::kMicrosecond);

void BM_HashLookups(benchmark::State& state)
{
    // Only the identifiers are needed here; the rows themselves are dropped as soon as `BuildRows`
    // returns. The stored indexes are empty, because just the finding is timed.
    std::vector<qvtl::QvID> ids;
    BuildRows(10, 10, 100, &ids);
    std::unordered_map<qvtl::QvID, QModelIndex> hash;
    for (const qvtl::QvID& id : ids)
        hash.emplace(id, QModelIndex());
    for (auto _ : state) {
        for (const qvtl::QvID& id : ids)
            benchmark::DoNotOptimize(hash.find(id));
    }
}
BENCHMARK(BM_HashLookups)->Unit(benchmark::kMicrosecond);

void ReportHostileTexts()
{
    PropertyTreeItemModel model;
    model.SetRootItem(BuildRows(10, 10, 100));
    PropertyTree tree;
    tree.SetSourceModel(&model);
    QLineEdit search;
    tree.FilterProxyModel()->SetSearchText(&search);
    // The texts are 200,000 and 300,000 characters long. Each is run once, and the clock covers
    // both taking in the text and applying the filter.
    for (const QString& text : {QStringLiteral("a+").repeated(100000), QStringLiteral("(a+").repeated(100000)}) {
        QElapsedTimer clock;
        clock.start();
        tree.FilterProxyModel()->OnSearchTextChanged(text);
        tree.FilterProxyModel()->ApplyFilter();
        std::cout << "hostile text of " << text.size() << " characters over 11,100 rows: " << clock.elapsed()
                  << " ms\n";
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The application must exist before any widget is made, and the report below already makes
    // some. It also takes its own options out of `argv` before the benchmark library reads the
    // rest.
    QApplication application(argc, argv);
    // Not a registered benchmark, so it runs at every start, whatever benchmark filter is given.
    ReportHostileTexts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
