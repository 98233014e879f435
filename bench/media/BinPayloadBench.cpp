// Three costs of the bin's drags and search, each in turn with a bare baseline, medians of 7:
// - the drag form of n assets written and read back with every entry resolved in the project,
//   against pugixml writing and parsing a document of the same elements and identifier texts;
// - one search set and cleared over a shown bin of n assets grouped by media type, against a bare
//   QTreeWidget of n rows hidden by `QString::contains`;
// - a rubber band drawn with the mouse from below the rows over all n rows of a shown bin, against
//   selecting the n rows of a bare QTreeWidget one by one.
// Run under Xvfb: QT_QPA_PLATFORM=xcb xvfb-run -a ./bench_bin_payload

#include "../support/GrowthTable.h"

#include "common/application/KespDocument.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "media/MediaCommon.h"
#include "media/MediaModel.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaTreeWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

struct Bin {
    std::shared_ptr<common::KespDocument> document = std::make_shared<common::KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<media::MediaModel> model;
    std::vector<std::shared_ptr<AbstractAsset>> assets;

    explicit Bin(int n)
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        project = Project::Create(settings);
        for (int i = 0; i < n; ++i) {
            auto plane = SolidAsset::Create(QStringLiteral("plane %1").arg(i).toStdWString(),
                                            KespColor(0, 0, 1, 1, false), 32, 16, 1.0);
            project->Bin()->AppendAsset(plane);
            project->Assets().All().PushBack(plane);
            assets.push_back(plane);
        }
        document->SetProject(project);
        model = media::MediaModel::Create(document);
        // As the bin does when it opens: the model holds the project's folders and assets, which
        // a drag out of the bin finds its entries among.
        model->Reset();
    }
};

/// Writes the drag form and reads it back, every entry resolved (nothing moves: all lie at the top).
void PayloadRoundTrip(const Bin& bin)
{
    const QByteArray payload = media::MediaCommon::WriteReferencePayload({}, bin.assets);
    XmlDocument document;
    if (!document.Read(payload) || media::MediaCommon::PayloadMovesAnything(bin.model, document, nullptr))
        std::abort();
}

/// The same elements and identifier texts through pugixml alone.
void BarePayload(const Bin& bin)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("MediaData");
    root.append_child("Folders");
    pugi::xml_node assets = root.append_child("Assets");
    for (const auto& asset : bin.assets) {
        pugi::xml_node entry = assets.append_child("Asset");
        entry.append_attribute("Type") = "2";
        entry.append_attribute("ID") = asset->ID().ToStdString().c_str();
    }
    std::ostringstream text;
    document.save(text);
    pugi::xml_document parsed;
    const std::string bytes = text.str();
    if (!parsed.load_buffer(bytes.data(), bytes.size()))
        std::abort();
}

/// One search set and cleared over a shown bin of n assets grouped by media type, in turn with a
/// bare QTreeWidget of n rows filtered by `QString::contains`, both shown at once.
void MeasureSearch(zdbench::GrowthRow& row)
{
    const int n = row.size;
    Bin bin(n);
    media::MediaPanelWidget panel(bin.model, qvtl::QvID::Generate(), nullptr);
    panel.resize(400, 800);
    panel.show();
    // Grouped by media type, so that the search filters the rows where they are.
    auto* groupBy = panel.findChild<QComboBox*>(QStringLiteral("comboBoxGroupBy"));
    groupBy->setCurrentIndex(0);
    emit groupBy->activated(0);

    QTreeWidget tree;
    for (int i = 0; i < n; ++i)
        new QTreeWidgetItem(&tree, QStringList{QStringLiteral("plane %1").arg(i)});
    tree.resize(400, 800);
    tree.show();
    Settle();
    const auto filter = [&tree](const QString& text) {
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = tree.topLevelItem(i);
            item->setHidden(!text.isEmpty() && !item->text(0).contains(text, Qt::CaseInsensitive));
        }
    };
    int round = 0;
    int bareRound = 0;
    zdbench::MeasureInterleaved(
        row, 7,
        [&] {
            panel.Tree()->SetSearchText(QStringLiteral("plane %1").arg(++round));
            panel.Tree()->SetSearchText(QString());
        },
        [&] {
            filter(QStringLiteral("plane %1").arg(++bareRound));
            filter(QString());
        });
}

void SendMouse(QWidget* viewport, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, viewport->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

/// A shown bin tall enough for all n rows and some empty space below them; the band starts in
/// that space and ends above the first row, so one step takes every row.
double RubberBandMs(int n)
{
    Bin bin(n);
    media::MediaPanelWidget panel(bin.model, qvtl::QvID::Generate(), nullptr);
    panel.resize(400, 300);
    panel.show();
    Settle();
    // The list mode's short rows, so that a thousand fit into one window.
    panel.findChild<QToolButton*>(QStringLiteral("toolButtonFileListSmall"))->click();
    Settle();
    media::MediaTreeWidget* tree = panel.Tree();
    QTreeWidgetItem* first = tree->ItemForID(bin.assets.front()->ID());
    const int rowHeight = std::max(1, tree->visualItemRect(first).height());
    panel.resize(400, 300 + rowHeight * n);
    Settle();
    QWidget* viewport = tree->viewport();
    const QPoint below(100, viewport->height() - 10);
    const QPoint above(100, 1);
    int selected = 0;
    const double ms = zdbench::MedianMs(5, [&] {
        tree->clearSelection();
        SendMouse(viewport, QEvent::MouseButtonPress, below, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseMove, above, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseButtonRelease, above, Qt::NoButton);
        selected = tree->selectedItems().size();
    });
    if (selected < n) {
        std::fprintf(stderr, "band took %d of %d rows (viewport %d high, rows %d high)\n", selected, n,
                     viewport->height(), rowHeight);
        std::abort();
    }
    return ms;
}

double BareSelectionMs(int n)
{
    QTreeWidget tree;
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (int i = 0; i < n; ++i)
        new QTreeWidgetItem(&tree, QStringList{QStringLiteral("plane %1").arg(i)});
    tree.resize(400, 800);
    tree.show();
    Settle();
    return zdbench::MedianMs(5, [&] {
        tree.clearSelection();
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            tree.topLevelItem(i)->setSelected(true);
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    bool met = true;
    zdbench::PrintLoad();

    const auto payload = zdbench::MeasureSizes({100, 1000, 10000}, [&](zdbench::GrowthRow& row) {
        const Bin bin(row.size);
        PayloadRoundTrip(bin); // warm
        BarePayload(bin);
        zdbench::MeasureInterleaved(
            row, 7, [&] { PayloadRoundTrip(bin); }, [&] { BarePayload(bin); });
    });
    met = zdbench::PrintGrowth("Drag form of n assets written and read back", payload, 1.5) && met;

    const auto search = zdbench::MeasureSizes({100, 1000, 10000}, MeasureSearch);
    met = zdbench::PrintGrowth("Search over a bin of n assets grouped by type, set and cleared", search, 2.0) && met;

    const auto band = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
        row.bare = BareSelectionMs(row.size);
        row.measured = RubberBandMs(row.size);
    });
    met = zdbench::PrintGrowth("Rubber band over the n rows of a bin", band, 2.0) && met;
    zdbench::PrintLoad();
    return met ? 0 : 1;
}
