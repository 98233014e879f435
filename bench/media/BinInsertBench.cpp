// Filing n planes into the media bin in one step (as an import of n files does), the bin shown
// and sorted by name, against a bare QTreeWidget taking the same n names in one insert, a label
// widget each, and sorting them once. Sizes 100, 1,000 and 10,000; the names come in an order unlike
// the bin's. Linear filing grows about 10x per 10x; the goal is at most 12x per 10x.
// Then the filled bin scrolled over its whole length in 40 jumps of its scroll bar, each repainted
// at once, against the bare tree doing the same: the work is the same at every size, so the goal
// is that it grows at most 2x per 10x rows.
// Run under Xvfb: QT_QPA_PLATFORM=xcb xvfb-run -a ./bench_bin_insert

#include "../support/GrowthTable.h"

#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "media/MediaModel.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaTreeWidget.h"

#include <QApplication>
#include <QCollator>
#include <QLabel>
#include <QScrollBar>
#include <QTreeWidget>
#include <QUndoStack>

#include <cstdio>
#include <functional>
#include <memory>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

/// n names that sort in an order other than the one they come in.
QStringList Names(int n)
{
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << QStringLiteral("Plane %1").arg((i * 7919) % n);
    return names;
}

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

/// The rows the bin takes in, in a plain tree: one label widget each, sorted once by the same
/// numeric collation.
struct BareItem : QTreeWidgetItem {
    explicit BareItem(const QCollator& collator)
        : collator(collator)
    {
    }
    bool operator<(const QTreeWidgetItem& other) const override { return collator.compare(text(0), other.text(0)) < 0; }
    const QCollator& collator;
};

void BareFiling(const QStringList& names)
{
    QCollator collator;
    collator.setNumericMode(true);
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    tree.resize(400, 800);
    tree.show();
    Settle();
    // Plain Qt's cheapest way: the rows in one insert, then their widgets, then one sort.
    QList<QTreeWidgetItem*> items;
    for (const QString& name : names) {
        auto* item = new BareItem(collator);
        item->setText(0, name);
        items << item;
    }
    tree.addTopLevelItems(items);
    for (int i = 0; i < items.size(); ++i)
        tree.setItemWidget(items[i], 0, new QLabel(names[i]));
    tree.sortItems(0, Qt::AscendingOrder);
    Settle();
}

/// Jumps the tree's scroll bar over its whole length in 40 steps, repainting the viewport at each.
void ScrollThrough(QAbstractItemView& view)
{
    QScrollBar* bar = view.verticalScrollBar();
    constexpr int steps = 40;
    for (int step = 1; step <= steps; ++step) {
        bar->setValue(bar->maximum() * step / steps);
        view.viewport()->repaint();
    }
    bar->setValue(0);
    QCoreApplication::processEvents();
}

void BareScrolling(const QStringList& names, const std::function<void(QTreeWidget&)>& scroll)
{
    QCollator collator;
    collator.setNumericMode(true);
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    tree.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tree.resize(400, 800);
    tree.show();
    Settle();
    QList<QTreeWidgetItem*> items;
    for (const QString& name : names) {
        auto* item = new BareItem(collator);
        item->setText(0, name);
        items << item;
    }
    tree.addTopLevelItems(items);
    for (int i = 0; i < items.size(); ++i)
        tree.setItemWidget(items[i], 0, new QLabel(names[i]));
    tree.sortItems(0, Qt::AscendingOrder);
    Settle();
    scroll(tree);
}

/// A shown bin filled with `names` in one step, handed to `use`.
void WithFilledBin(const QStringList& names, const std::function<void(media::MediaPanelWidget&)>& use)
{
    auto document = std::make_shared<common::KespDocument>();
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    document->SetProject(Project::Create(settings));
    auto model = media::MediaModel::Create(document);
    media::MediaPanelWidget panel(model, qvtl::QvID::Generate(), nullptr);
    panel.resize(400, 800);
    panel.show();
    Settle();
    {
        common::CommandTransaction transaction(model, QStringLiteral("File Planes"));
        for (const QString& name : names)
            common::AssetUtilities::RegisterAsset(
                model, nullptr, SolidAsset::Create(name.toStdWString(), KespColor(0, 0, 1, 1, false), 32, 16, 1.0), 0,
                1);
    }
    Settle();
    use(panel);
    document->CommandProcessor().UndoStack()->clear();
}

void Filing(const QStringList& names)
{
    auto document = std::make_shared<common::KespDocument>();
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    document->SetProject(Project::Create(settings));
    auto model = media::MediaModel::Create(document);
    media::MediaPanelWidget panel(model, qvtl::QvID::Generate(), nullptr);
    panel.resize(400, 800);
    panel.show();
    Settle();
    {
        common::CommandTransaction transaction(model, QStringLiteral("File Planes"));
        for (const QString& name : names)
            common::AssetUtilities::RegisterAsset(
                model, nullptr, SolidAsset::Create(name.toStdWString(), KespColor(0, 0, 1, 1, false), 32, 16, 1.0), 0,
                1);
    }
    Settle();
    if (panel.Tree()->AssetRowCount() != names.size())
        std::fprintf(stderr, "the bin shows %d rows of %d\n", panel.Tree()->AssetRowCount(), int(names.size()));
    document->CommandProcessor().UndoStack()->clear();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // A first argument caps the largest size (the sizes stay 10 times apart).
    const int largest = argc > 1 ? std::atoi(argv[1]) : 10000;
    std::vector<int> sizes;
    for (int size : {100, 1000, 10000})
        if (size <= largest)
            sizes.push_back(size);
    zdbench::PrintLoad();
    const auto rows = zdbench::MeasureSizes(sizes, [](zdbench::GrowthRow& row) {
        const QStringList names = Names(row.size);
        zdbench::MeasureInterleaved(
            row, 5, [&] { Filing(names); }, [&] { BareFiling(names); });
    });
    // The bin's row widgets cost more than a label, at every size alike: the goal is the growth.
    bool met = zdbench::PrintSizeGrowth("Filing n planes into the shown bin in one step (medians of 5)", rows, 1.2);
    zdbench::PrintLoad();

    // Scrolling: the bin and the bare tree are filled once per size, outside the timing.
    std::vector<zdbench::GrowthRow> scrolls;
    for (int size : sizes) {
        zdbench::GrowthRow row;
        row.size = size;
        const QStringList names = Names(size);
        std::vector<double> measured, bare;
        WithFilledBin(names, [&](media::MediaPanelWidget& panel) {
            for (int round = 0; round < 5; ++round)
                measured.push_back(zdbench::TimeMs([&] { ScrollThrough(*panel.Tree()); }));
        });
        BareScrolling(names, [&](QTreeWidget& tree) {
            for (int round = 0; round < 5; ++round)
                bare.push_back(zdbench::TimeMs([&] { ScrollThrough(tree); }));
        });
        row.measured = zdbench::Median(measured);
        row.bare = zdbench::Median(bare);
        scrolls.push_back(row);
    }
    zdbench::PrintGrowth("Scrolling the filled bin over its length in 40 repainted jumps (medians of 5)", scrolls, 0.0);
    bool scrollMet = true;
    for (std::size_t i = 1; i < scrolls.size(); ++i)
        scrollMet = scrollMet && scrolls[i].measured <= 2.0 * scrolls[i - 1].measured;
    std::printf("scrolling grows at most 2x per 10x rows: %s\n", scrollMet ? "met" : "NOT met");
    zdbench::PrintLoad();
    return met && scrollMet ? 0 : 1;
}
