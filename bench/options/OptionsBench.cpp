// What the options pages cost, each against the stock Qt work it stands on, in the same run and
// at three sizes 10 times apart (the number of pages built, or of OKs):
// - a page created, loaded from the preferences, mapped and shown, against a bare form of as
//   many rows of stock Qt widgets mapped by QDataWidgetMapper over a QStandardItemModel (goal: at
//   most 2 times);
// - OK over the General, Display, Prompts & Warnings and Interface pages, against writing as many
//   keys through KespUserPref::SetValue one by one (goal: at most 1.2 times);
// - the shortcut page's 129 key rows built and shown, against a QTreeWidget of label-and-button
//   item widgets (goal: at most 1.5 times);
// - the cache page's usage measurement over 100, 1,000 and 10,000 cache files of 4 KB, against a
//   bare QDirIterator summing the same files with the same filters (goal: at most 1.2 times);
// - the labels page with its 43 open editors, against a QTreeView holding as many persistent
//   QLineEdit and QComboBox editors (goal: at most 2 times).

#include "common/ColorLabelManager.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "common/settings/ShortcutSet.h"
#include "options/AutoSaveSettingsWidget.h"
#include "options/CacheSettingsModel.h"
#include "options/CacheSettingsWidget.h"
#include "options/ColorLabelSettingsWidget.h"
#include "options/DisplaySettingsWidget.h"
#include "options/ExportSettingsWidget.h"
#include "options/GeneralSettingsWidget.h"
#include "options/InterfaceSettingsWidget.h"
#include "options/ProxyAndPreRenderSettingsWidget.h"
#include "options/QualitySettingsWidget.h"
#include "options/RenderSettingsWidget.h"
#include "options/ShortcutsEditWidget.h"
#include "options/VoiceoverSettingsWidget.h"
#include "options/WarningSettingsWidget.h"
#include "resources/Resources.h"
#include "support/GrowthTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QDirIterator>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace kesp::ui::common;

constexpr int kRuns = 5;
/// The numbers of pages (or of OKs) measured: 1, 10 and 100, or those given after "--sizes" as
/// a comma-separated list (e.g. "--sizes 1,10" for a shorter run).
std::vector<int> g_sizes = {1, 10, 100};

void Settle()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// The size every page and every bare stand-in is shown at: about the page area of the options
/// dialog at its first size, so that both lay out and paint the same area.
constexpr QSize kShownSize(600, 540);

/// `count` top-level widgets made by `make`, shown at `kShownSize`, then destroyed.
double BuildAndShow(int count, const std::function<QWidget*()>& make)
{
    return zdbench::MedianMs(kRuns, [&] {
        std::vector<std::unique_ptr<QWidget>> shown;
        for (int i = 0; i < count; ++i) {
            shown.emplace_back(make());
            shown.back()->resize(kShownSize);
            shown.back()->show();
        }
        Settle();
        shown.clear();
        Settle();
    });
}

/// A form of `rows` rows alternating spin boxes and check boxes, mapped over a standard model.
QWidget* BareForm(int rows)
{
    auto* form = new QWidget;
    auto* layout = new QFormLayout(form);
    auto* model = new QStandardItemModel(rows, 1, form);
    auto* mapper = new QDataWidgetMapper(form);
    mapper->setModel(model);
    mapper->setOrientation(Qt::Vertical);
    for (int row = 0; row < rows; ++row) {
        model->setData(model->index(row, 0), row % 2 ? QVariant(true) : QVariant(row));
        QWidget* widget = row % 2 ? static_cast<QWidget*>(new QCheckBox(form)) : new QSpinBox(form);
        layout->addRow(new QLabel(QStringLiteral("Row %1:").arg(row), form), widget);
        mapper->addMapping(widget, row);
    }
    mapper->toFirst();
    return form;
}

QWidget* BareShortcutTree(int rows)
{
    auto* tree = new QTreeWidget;
    tree->setColumnCount(2);
    auto* top = new QTreeWidgetItem(tree, {QStringLiteral("Category")});
    for (int row = 0; row < rows; ++row) {
        auto* item = new QTreeWidgetItem(top, {QStringLiteral("Command %1").arg(row)});
        auto* field = new QWidget;
        auto* layout = new QHBoxLayout(field);
        layout->setContentsMargins(0, 0, 2, 0);
        layout->addWidget(new QLabel(QStringLiteral("Ctrl+%1").arg(row), field));
        auto* button = new QToolButton(field);
        button->setArrowType(Qt::LeftArrow);
        layout->addWidget(button);
        tree->setItemWidget(item, 1, field);
    }
    tree->expandAll();
    return tree;
}

/// A tree view of `rows` rows with a persistent line edit in column 1 and, from `comboFrom` on,
/// a combo box instead; the model and delegate are stock Qt's.
QWidget* BareEditorTree(int rows, int comboFrom)
{
    auto* tree = new QTreeView;
    auto* model = new QStandardItemModel(rows, 2, tree);
    tree->setModel(model);
    for (int row = 0; row < rows; ++row) {
        model->setData(model->index(row, 0), QStringLiteral("%1:").arg(row + 1));
        const QModelIndex cell = model->index(row, 1);
        if (row < comboFrom) {
            auto* edit = new QLineEdit(QStringLiteral("Label %1").arg(row));
            tree->setIndexWidget(cell, edit);
        } else {
            auto* box = new QComboBox;
            box->addItems({QStringLiteral("None"), QStringLiteral("Tomato")});
            tree->setIndexWidget(cell, box);
        }
    }
    return tree;
}

/// The sum of the sizes of the folder's files that match `filters`, as bare Qt finds it.
qint64 BareUsage(const QString& folder, const QStringList& filters)
{
    qint64 sum = 0;
    QDirIterator files(folder, filters, QDir::Files | QDir::NoSymLinks);
    while (files.hasNext()) {
        files.next();
        sum += files.fileInfo().size();
    }
    return sum;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int sizesAt = arguments.indexOf(QStringLiteral("--sizes"));
    if (sizesAt >= 0 && sizesAt + 1 < arguments.size()) {
        std::vector<int> sizes;
        for (const QString& size : arguments[sizesAt + 1].split(QLatin1Char(','))) {
            bool ok = false;
            const int value = size.toInt(&ok);
            if (!ok || value < 1) {
                std::fprintf(stderr, "--sizes takes positive whole numbers: %s\n", qPrintable(size));
                return 2;
            }
            sizes.push_back(value);
        }
        g_sizes = sizes;
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
    QCoreApplication::setApplicationName(QStringLiteral("Zavora Dazezov Bench"));
    kesp::ui::InitResources();
    auto document = std::make_shared<KespDocument>();
    document->SetProductEdition(5000);
    auto controller = ShortcutsController::Create(6000, true);
    document->SetShortcutsController(controller);
    auto labels = std::make_shared<ColorLabelManager>();
    document->SetColorLabelManager(labels);
    bool met = true;

    struct PageRow {
        const char* title;
        int rows;
        std::function<OptionsSettingsWidget*()> make;
    };
    const PageRow pages[] = {
        {"General page (11 rows)", 11, [&] { return new GeneralSettingsWidget(document, nullptr); }},
        {"Display page (16 rows)", 16, [&] { return new DisplaySettingsWidget(document, nullptr); }},
        {"Prompts & Warnings page (10 rows)", 10, [&] { return new WarningSettingsWidget(document, nullptr); }},
        {"Interface page (8 rows)", 8, [&] { return new InterfaceSettingsWidget(document, nullptr); }},
        {"Render page (8 rows)", 8, [&] { return new RenderSettingsWidget(document, nullptr); }},
        {"Quality Profiles page (24 rows)", 24, [&] { return new QualitySettingsWidget(document, nullptr); }},
        // Rows as the form shows them: a path, a spin box or a button row each.
        {"Cache page (11 rows)", 11, [&] { return new CacheSettingsWidget(document, nullptr); }},
        {"Proxies & Pre-Renders page (6 rows)", 6,
         [&] { return new ProxyAndPreRenderSettingsWidget(document, nullptr); }},
        {"Auto Save page (3 rows)", 3, [&] { return new AutoSaveSettingsWidget(document, nullptr); }},
        {"Export page (5 rows)", 5, [&] { return new ExportSettingsWidget(document, nullptr); }},
        {"Voiceover page (1 row)", 1, [&] { return new VoiceoverSettingsWidget(document, nullptr); }},
    };
    for (const PageRow& page : pages) {
        // Warm: the first of each kind loads fonts, styles and the template list's files.
        BuildAndShow(1, page.make);
        BuildAndShow(1, [&] { return BareForm(page.rows); });
        const auto rows = zdbench::MeasureSizes(g_sizes, [&](zdbench::GrowthRow& row) {
            row.measured = BuildAndShow(row.size, page.make);
            row.bare = BuildAndShow(row.size, [&] { return BareForm(page.rows); });
        });
        met = zdbench::PrintGrowth(std::string(page.title) + " built and shown, per number of pages", rows, 2.0) && met;
    }

    {
        std::vector<std::unique_ptr<OptionsSettingsWidget>> built;
        for (int i = 0; i < 4; ++i)
            built.emplace_back(pages[i].make());
        // The keys those commits write: 15 of General (its undo depth unchanged, five of the
        // template), 16 of Display, 10 of Prompts & Warnings, 2 of Interface (its setters write
        // only changed values, but for the colour picker and the wheel).
        constexpr int kKeys = 15 + 16 + 10 + 2;
        const auto rows = zdbench::MeasureSizes(g_sizes, [&](zdbench::GrowthRow& row) {
            row.measured = zdbench::MedianMs(kRuns, [&] {
                for (int i = 0; i < row.size; ++i)
                    for (const auto& page : built)
                        page->Commit();
            });
            row.bare = zdbench::MedianMs(kRuns, [&] {
                for (int i = 0; i < row.size; ++i)
                    for (int key = 0; key < kKeys; ++key)
                        KespUserPref::SetValue(QStringLiteral("Bench"), QStringLiteral("Key%1").arg(key), key + i);
            });
        });
        met = zdbench::PrintGrowth("OK over four pages, per number of OKs", rows, 1.2) && met;
    }

    {
        const auto makePage = [&] {
            auto* page = new ShortcutsEditWidget(controller, nullptr);
            ShortcutSetPtr set;
            ShortcutsController::ReadShortcutFile(controller->DefaultFilePath(), set);
            page->SetShortcutSet(set);
            page->findChild<QTreeWidget*>(QStringLiteral("treeWidgetShortcuts"))->expandAll();
            return static_cast<QWidget*>(page);
        };
        BuildAndShow(1, makePage);
        BuildAndShow(1, [] { return BareShortcutTree(129); });
        const auto rows = zdbench::MeasureSizes(g_sizes, [&](zdbench::GrowthRow& row) {
            row.measured = BuildAndShow(row.size, makePage);
            row.bare = BuildAndShow(row.size, [] { return BareShortcutTree(129); });
        });
        met =
            zdbench::PrintGrowth("Shortcut page (129 key rows) built and shown, per number of pages", rows, 1.5) && met;
    }

    {
        QTemporaryDir cache;
        const QByteArray block(4096, 'x');
        const QStringList filters = CacheSettingsModel::MediaFilters();
        const auto rows = zdbench::MeasureSizes({100, 1000, 10000}, [&](zdbench::GrowthRow& row) {
            const QString folder = cache.filePath(QString::number(row.size));
            QDir().mkpath(folder);
            for (int i = 0; i < row.size; ++i) {
                QFile file(QStringLiteral("%1/%2.cvmc").arg(folder).arg(i));
                file.open(QIODevice::WriteOnly);
                file.write(block);
            }
            BareUsage(folder, filters);
            row.measured = zdbench::MedianMs(kRuns, [&] { CacheSettingsModel::UsageText(folder, filters); });
            row.bare = zdbench::MedianMs(kRuns, [&] { BareUsage(folder, filters); });
        });
        met = zdbench::PrintGrowth("Cache usage measured, per number of 4 KB cache files", rows, 1.2) && met;
    }

    {
        // One manager per page, as in the editor, where one dialog shows one labels page: pages
        // sharing a manager would each follow the others' reloads.
        std::vector<std::shared_ptr<ColorLabelManager>> managers;
        const auto makePage = [&] {
            managers.push_back(std::make_shared<ColorLabelManager>());
            return static_cast<QWidget*>(new ColorLabelSettingsWidget(managers.back(), nullptr));
        };
        BuildAndShow(1, makePage);
        BuildAndShow(1, [] { return BareEditorTree(43, 32); });
        const auto rows = zdbench::MeasureSizes(g_sizes, [&](zdbench::GrowthRow& row) {
            row.measured = BuildAndShow(row.size, makePage);
            row.bare = BuildAndShow(row.size, [] { return BareEditorTree(43, 32); });
        });
        met = zdbench::PrintGrowth("Labels page (43 open editors) built and shown, per number of pages", rows, 2.0)
            && met;
    }
    return met ? 0 : 1;
}
