// The effects browser built and shown over N/10 plug-in categories of 10 plug-ins each (N = 100,
// 1,000, 10,000 plug-ins; 1,000 is the editor-sized case), the twelve built-in 3D effects and N/2
// preset files in 10 sub-folders, against a QStandardItemModel of the same labels filled by
// reading the same files with pugixml and shown through a QSortFilterProxyModel in a QTreeView.
// A typed search is timed against the same rows in that proxy, filtered as the browser searches: every
// typed word, ignoring case, in a row's label or keywords or in those of a row above it (the plug-ins
// carry their keywords, the 3D effects their names and keywords, the presets their files' names).
// Goals: building and showing at most 3 times the baseline; the search at most 3 times the
// baseline's filter; ten times the rows cost at most twelve times the time.
// Run under a virtual X server: xvfb-run build/bench/dazezov/bench_dazezov --benchmark_filter=Browser

#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "dazezov/DazezovPanelTreeWidget.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/zelk/EffectPlugin.h"
#include "engines/zelk/PluginManager.h"
#include "inspector/DazezovPropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <memory>

namespace {

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "bench_dazezov";
    static char* argv[] = {name, nullptr};
    // Never destroyed: a widget application torn down among the exit handlers crashes there.
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
    QCoreApplication::setOrganizationName("ZavoraBench");
    QCoreApplication::setApplicationName("EffectsBrowser");
}

struct Fixture {
    QTemporaryDir home;
    std::shared_ptr<kesp::zelk::PluginManager> plugins = std::make_shared<kesp::zelk::PluginManager>();
    std::shared_ptr<kesp::ui::common::KespDocument> document;

    explicit Fixture(int count)
    {
        EnsureApplication();
        QSettings().remove("Plugins");
        const QString presets = QDir(home.path()).filePath("presets");
        kesp::ui::common::KespUserPref::SetValue("Options", "PresetsPath", presets);
        for (int i = 0; i < count; ++i) {
            auto plugin = std::make_shared<kesp::zelk::EffectPlugin>(
                qvtl::QvID::Generate(), L"Effect " + std::to_wstring(i), kesp::ledra::AbstractPlugin::VisualEffect, 1,
                std::vector<kesp::zelk::ParameterDefinition>{}, nullptr);
            kesp::zelk::PluginDetails details;
            details.category = L"Category " + std::to_wstring(i / 10);
            details.keywords = L"word" + std::to_wstring(i % 7) + L" effect";
            plugin->SetDetails(details);
            plugins->AddPlugin(plugin);
        }
        for (int i = 0; i < count / 2; ++i) {
            const QString folder = QDir(presets).filePath(QString("Folder %1").arg(i % 10));
            QDir().mkpath(folder);
            QFile file(QDir(folder).filePath(QString("Preset %1.cvpr").arg(i)));
            file.open(QIODevice::WriteOnly);
            file.write(QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset Type=\"3D\" Version=\"1\" "
                               "Editable=\"1\"><ID>%1</ID><DazezovPreset Version=\"1\"/></Preset>")
                           .arg(QString::fromStdString(qvtl::QvID::Generate().ToStdString()))
                           .toUtf8());
        }
        document = std::make_shared<kesp::ui::common::KespDocument>();
        document->SetPluginManager(plugins);
    }
};

// The role of a baseline row's keywords, separated by spaces.
constexpr int KeywordsRole = Qt::UserRole + 1;

/// The plug-ins under one row per category, as the baseline lists them, with their keywords when
/// asked.
void AddCategories(QStandardItemModel& model, const kesp::zelk::PluginManager& plugins, bool keywords = false)
{
    std::map<std::wstring, QStandardItem*> categories;
    for (const auto& plugin : plugins.Plugins()) {
        const auto* own = dynamic_cast<const kesp::zelk::EffectPlugin*>(plugin.get());
        QStandardItem*& folder = categories[own->Details().category];
        if (!folder) {
            folder = new QStandardItem(QString::fromStdWString(own->Details().category));
            model.appendRow(folder);
        }
        auto* row = new QStandardItem(QString::fromStdWString(plugin->Name()));
        if (keywords)
            row->setData(QString::fromStdWString(own->Details().keywords), KeywordsRole);
        folder->appendRow(row);
    }
}

/// The presets found under `presets`, one row per sub-folder, each file read with pugixml.
void AddPresets(QStandardItem& presetsRow, const QString& presets)
{
    std::map<QString, QStandardItem*> folders;
    QDirIterator it(presets, {"*.cvpr"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        pugi::xml_document xml;
        if (!xml.load_file(path.toStdString().c_str()))
            continue;
        benchmark::DoNotOptimize(xml.child("Preset").child_value("ID"));
        QStandardItem*& folder = folders[QFileInfo(path).absolutePath()];
        if (!folder) {
            folder = new QStandardItem(QFileInfo(path).absoluteDir().dirName());
            presetsRow.appendRow(folder);
        }
        folder->appendRow(new QStandardItem(QFileInfo(path).completeBaseName()));
    }
}

/// The twelve built-in 3D effects with their names and keywords, in the browser's two folders.
void AddEffects3D(QStandardItemModel& model)
{
    auto row = [](const qvtl::QvID& id) {
        auto* item = new QStandardItem(QString::fromStdWString(kesp::pyxa::Pyxa::Effect3DName(id)));
        item->setData(QString::fromStdWString(kesp::pyxa::Pyxa::Effect3DKeywords(id)), KeywordsRole);
        return item;
    };
    using kesp::pyxa::EffectGUID;
    auto* particles = new QStandardItem("Particles & Simulation");
    model.appendRow(particles);
    particles->appendRow(row(EffectGUID::Particle3DEffect));
    particles->appendRow(row(EffectGUID::MuzzleFlash3DEffect));
    auto* deprecated = new QStandardItem("Deprecated");
    model.appendRow(deprecated);
    auto* quick = new QStandardItem("Quick 3D");
    deprecated->appendRow(quick);
    for (const qvtl::QvID* id :
         {&EffectGUID::Bonfire3DEffect, &EffectGUID::FlameExplosion3DEffect, &EffectGUID::SciFiShockwave3DEffect,
          &EffectGUID::FallingDebris3DEffect, &EffectGUID::Sparks3DEffect, &EffectGUID::FluffyCloud3DEffect,
          &EffectGUID::StormCloud3DEffect, &EffectGUID::Rain3DEffect, &EffectGUID::Smoke3DEffect,
          &EffectGUID::MissileSmoke3DEffect})
        quick->appendRow(row(*id));
}

/// A row is kept when every word of the search occurs, ignoring case, in its label or keywords or
/// in those of a row above it; the rows above a kept row are kept (recursive filtering).
class WordsProxy : public QSortFilterProxyModel {
public:
    void SetSearch(const QString& text)
    {
        words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
        for (const QString& word : words) {
            bool found = false;
            for (QModelIndex at = index; at.isValid() && !found; at = at.parent())
                found = at.data(Qt::DisplayRole).toString().contains(word, Qt::CaseInsensitive)
                    || at.data(KeywordsRole).toString().contains(word, Qt::CaseInsensitive);
            if (!found)
                return false;
        }
        return true;
    }

private:
    QStringList words;
};

void BrowserBuildAndShow(benchmark::State& state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        kesp::ui::effects::DazezovPanelTreeWidget panel(fixture.document);
        panel.resize(300, 600);
        panel.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(panel.Tree()->model()->rowCount());
    }
    state.SetComplexityN(state.range(0));
}

void BaselineBuildAndShow(benchmark::State& state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    const QString presets = kesp::ui::common::KespUserPref::PresetsPath();
    for (auto _ : state) {
        QStandardItemModel model;
        AddCategories(model, *fixture.plugins);
        auto* quick = new QStandardItem("Quick 3D");
        model.appendRow(quick);
        for (int i = 0; i < 12; ++i)
            quick->appendRow(new QStandardItem(QString("3D effect %1").arg(i)));
        auto* presetsRow = new QStandardItem("Presets");
        model.appendRow(presetsRow);
        AddPresets(*presetsRow, presets);
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.setRecursiveFilteringEnabled(true);
        proxy.sort(0);
        QTreeView view;
        view.setModel(&proxy);
        view.resize(300, 600);
        view.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(proxy.rowCount());
    }
    state.SetComplexityN(state.range(0));
}

void BrowserSearch(benchmark::State& state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    kesp::ui::effects::DazezovPanelTreeWidget panel(fixture.document);
    panel.resize(300, 600);
    panel.show();
    auto* proxy = panel.Tree()->FilterProxyModel();
    auto* line = panel.findChild<QLineEdit*>("lineEdit");
    // The filter pass itself is timed, not the typing delay.
    proxy->SetSearchDelay(0);
    int round = 0;
    for (auto _ : state) {
        line->setText(round++ % 2 ? "word3" : "effect 12");
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(proxy->rowCount());
    }
    state.SetComplexityN(state.range(0));
}

void BaselineSearch(benchmark::State& state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    QStandardItemModel model;
    AddCategories(model, *fixture.plugins, true);
    AddEffects3D(model);
    auto* presetsRow = new QStandardItem("Presets");
    model.appendRow(presetsRow);
    AddPresets(*presetsRow, kesp::ui::common::KespUserPref::PresetsPath());
    WordsProxy proxy;
    proxy.setSourceModel(&model);
    proxy.setRecursiveFilteringEnabled(true);
    QTreeView view;
    view.setModel(&proxy);
    view.resize(300, 600);
    view.show();
    int round = 0;
    for (auto _ : state) {
        proxy.SetSearch(round++ % 2 ? "word3" : "effect 12");
        view.expandAll();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(proxy.rowCount());
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BrowserBuildAndShow)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BaselineBuildAndShow)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BrowserSearch)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BaselineSearch)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
