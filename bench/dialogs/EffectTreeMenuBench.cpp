// Building the effect menu over n effects in n/20 categories with n/10 favourites, showing it and
// filtering it by one word, against a QStandardItemModel of the same rows behind a recursive
// QSortFilterProxyModel in a QTreeView shown at the menu tree's size, the two taken in turn five
// times at each size. The goal: at most twice the plain view's time.
// Run under Xvfb: QT_QPA_PLATFORM=xcb xvfb-run -a ./bench_effect_tree_menu

#include "../support/GrowthTable.h"

#include "common/KespSignals.h"
#include "common/settings/DazezovFavoritesManager.h"
#include "dialogs/EffectTreeMenu.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/plugin/EffectMenuInterfaces.h"
#include "engines/ledra/testing/TestPlugin.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace kesp;

namespace {

/// n plug-ins named "Effect i word(i % 7)", in n / 20 categories.
class Catalogue : public ledra::AbstractPluginManager, public ledra::EffectMenuSource {
public:
    explicit Catalogue(int n)
    {
        for (int i = 0; i < n; ++i)
            m_plugins.push_back(std::make_shared<ledra::testkit::TestPlugin>(
                qvtl::QvID::Generate(), Name(i).toStdWString(), ledra::AbstractPlugin::VisualEffect, 1));
    }
    static QString Name(int i)
    {
        static const char* const words[] = {"blur", "glow", "tint", "wave", "noise", "edge", "warp"};
        return QStringLiteral("Effect %1 %2").arg(i).arg(QLatin1String(words[i % 7]));
    }
    int Categories() const { return std::max(1, int(m_plugins.size()) / 20); }
    std::shared_ptr<ledra::AbstractPlugin> FindPlugin(const qvtl::QvID&) const override { return nullptr; }
    std::vector<std::shared_ptr<ledra::AbstractPlugin>> Plugins() const override { return m_plugins; }
    bool HasFinishedLoading() const override { return true; }
    void ClearMissingPlugins() override { }
    void AddMissingPlugin(const std::wstring&) override { }
    std::vector<std::wstring> MissingPlugins() const override { return {}; }
    std::shared_ptr<ledra::Project> CurrentProject() const override { return nullptr; }
    void SetProject(const std::shared_ptr<ledra::Project>&) override { }
    std::shared_ptr<ledra::EffectMenuNode> EffectMenuRoot() const override
    {
        using Node = ledra::EffectMenuNode;
        auto root = std::make_shared<Node>();
        root->kind = Node::Group;
        std::vector<std::shared_ptr<Node>> folders;
        for (int c = 0; c < Categories(); ++c) {
            auto folder = std::make_shared<Node>();
            folder->kind = Node::Folder;
            folder->name = QStringLiteral("Category %1").arg(c).toStdWString();
            folders.push_back(folder);
            root->children.push_back(folder);
        }
        for (std::size_t i = 0; i < m_plugins.size(); ++i) {
            auto node = std::make_shared<Node>();
            node->kind = Node::Effect;
            node->name = m_plugins[i]->Name();
            node->plugin = m_plugins[i];
            folders[i % folders.size()]->children.push_back(node);
        }
        return root;
    }
    int HostEdition() const override { return 2500; }

    std::vector<std::shared_ptr<ledra::AbstractPlugin>> m_plugins;
};

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

/// One opening of the menu: made, shown, filtered by one word and closed.
void OpenMenu(const std::shared_ptr<Catalogue>& catalogue,
              const std::shared_ptr<ui::effects::DazezovFavoritesManager>& favourites,
              const std::shared_ptr<ui::common::KespSignals>& hub)
{
    ui::common::EffectTreeMenu menu;
    menu.Rebuild({}, catalogue, hub, nullptr, favourites);
    menu.show();
    Settle();
    menu.SearchField()->setText(QStringLiteral("glow"));
    menu.Tree()->FilterProxyModel()->SearchTimer()->stop();
    menu.Tree()->FilterProxyModel()->ApplyFilter();
    Settle();
}

/// Where the menu's time goes, printed for reading: the medians of five openings, phase by phase
/// (made and rebuilt, shown and painted, filtered and painted, closed and destroyed).
void PrintMenuPhases(int size, const std::shared_ptr<Catalogue>& catalogue,
                     const std::shared_ptr<ui::effects::DazezovFavoritesManager>& favourites,
                     const std::shared_ptr<ui::common::KespSignals>& hub)
{
    std::vector<double> build, show, filter, close;
    for (int i = 0; i < 5; ++i) {
        auto start = std::chrono::steady_clock::now();
        auto menu = std::make_unique<ui::common::EffectTreeMenu>();
        menu->Rebuild({}, catalogue, hub, nullptr, favourites);
        build.push_back(zdbench::ElapsedMs(start));
        start = std::chrono::steady_clock::now();
        menu->show();
        Settle();
        show.push_back(zdbench::ElapsedMs(start));
        start = std::chrono::steady_clock::now();
        menu->SearchField()->setText(QStringLiteral("glow"));
        menu->Tree()->FilterProxyModel()->SearchTimer()->stop();
        menu->Tree()->FilterProxyModel()->ApplyFilter();
        Settle();
        filter.push_back(zdbench::ElapsedMs(start));
        start = std::chrono::steady_clock::now();
        menu.reset();
        close.push_back(zdbench::ElapsedMs(start));
    }
    std::printf("  %5d effects: made %.2f ms, shown %.2f ms, filtered %.2f ms, destroyed %.2f ms\n", size,
                zdbench::Median(build), zdbench::Median(show), zdbench::Median(filter), zdbench::Median(close));
}

/// The same rows in a plain model behind a recursive filter in a shown view, filtered by the same
/// word. `viewSize` empty: the view at the size Qt gives it; otherwise shown at that size.
void OpenBare(const std::shared_ptr<Catalogue>& catalogue, int favourites, const QSize& viewSize = QSize())
{
    {
        QStandardItemModel model;
        auto* recents = new QStandardItem(QStringLiteral("Recents"));
        auto* favouriteRows = new QStandardItem(QStringLiteral("Favorites"));
        model.appendRow(recents);
        model.appendRow(favouriteRows);
        std::vector<QStandardItem*> folders;
        for (int c = 0; c < catalogue->Categories(); ++c) {
            folders.push_back(new QStandardItem(QStringLiteral("Category %1").arg(c)));
            model.appendRow(folders.back());
        }
        for (std::size_t i = 0; i < catalogue->m_plugins.size(); ++i) {
            const QString name = Catalogue::Name(int(i));
            folders[i % folders.size()]->appendRow({new QStandardItem(name), new QStandardItem, new QStandardItem});
            if (int(i) < favourites)
                favouriteRows->appendRow({new QStandardItem(name), new QStandardItem, new QStandardItem});
        }
        QSortFilterProxyModel proxy;
        proxy.setRecursiveFilteringEnabled(true);
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        proxy.setSourceModel(&model);
        QTreeView view;
        view.setModel(&proxy);
        if (viewSize.isValid())
            view.resize(viewSize);
        view.show();
        Settle();
        proxy.setFilterFixedString(QStringLiteral("glow"));
        view.expandAll();
        Settle();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    auto hub = std::make_shared<ui::common::KespSignals>();
    zdbench::PrintLoad();
    const auto rows = zdbench::MeasureSizes({100, 1000, 10000}, [&](zdbench::GrowthRow& row) {
        const auto catalogue = std::make_shared<Catalogue>(row.size);
        auto favourites = std::make_shared<ui::effects::DazezovFavoritesManager>(hub);
        qvtl::QvList<qvtl::QvID> ids;
        for (int i = 0; i < row.size / 10; ++i)
            ids.PushBack(catalogue->m_plugins[std::size_t(i)]->ID());
        favourites->AddFavorites(ids);
        // The menu's tree is 0.3 of the screen wide and 0.4 high: the plain view is shown at the
        // same size, so that it paints as many rows.
        QSize menuTree;
        {
            ui::common::EffectTreeMenu probe;
            probe.Rebuild({}, catalogue, hub, nullptr, favourites);
            probe.show();
            Settle();
            menuTree = probe.Tree()->size();
        }
        OpenBare(catalogue, row.size / 10, menuTree); // warm
        // Five runs of each, taken in turn, so that a busy machine weighs on both alike.
        zdbench::MeasureInterleaved(
            row, 5, [&] { OpenMenu(catalogue, favourites, hub); },
            [&] { OpenBare(catalogue, row.size / 10, menuTree); });
        PrintMenuPhases(row.size, catalogue, favourites, hub);
    });
    zdbench::PrintLoad();
    return zdbench::PrintGrowth("Effect menu over n effects, n/20 categories, n/10 favourites, built, shown and "
                                "filtered by one word, against the plain view at the menu tree's size",
                                rows, 2.0)
        ? 0
        : 1;
}
