// The preset dialog and the preset list against bare Qt views of the same rows.
//   - Opening the dialog on a QuickTime preset (rows built, persistent editors shown, first
//     paint) against a bare QTreeView over a QStandardItemModel of the same rows with 16
//     persistent combo and spin editors; goal: at most 2 times. Opened 1, 10 and 100 times in a
//     row: the cost of one opening must not grow with the openings before it.
//   - A codec change in an open dialog (the rules, the refresh of the Video rows) against the
//     bare view hiding 4 rows and re-opening 11 editors; goal: at most 2 times, at 1, 10 and
//     100 changes in a row.
//   - Listing 10, 100 and 1000 presets in the preset list, to first paint, against a bare
//     N x 5 QStandardItemModel tree; goal: at most 1.5 times.
// Needs a display (run under xvfb-run).
#include "GrowthTable.h"

#include "common/rows/TreeItem.h"
#include "exporter/presets/MOVExportPreset.h"
#include "exporter/presets/WAVExportPreset.h"
#include "exportpanel/ExportPresetDialog.h"
#include "exportpanel/ExportPresetItemModel.h"
#include "exportpanel/ExportPresetPropertiesItemModel.h"
#include "exportpanel/ExportPresetPropertiesTreeView.h"
#include "exportpanel/ExportPresetTreeView.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTreeView>

#include <memory>

using namespace kesp::ui::exporter;

namespace {

constexpr int kEditors = 16;

void Paint(QWidget& widget)
{
    widget.repaint();
    QApplication::processEvents();
}

double OpenDialogs(int count)
{
    const ExportPresetPtr preset = MOVExportPreset::Create();
    return zdbench::MedianMs(3, [&] {
        for (int i = 0; i < count; ++i) {
            ExportPresetDialog dialog(preset, nullptr);
            dialog.show();
            Paint(dialog);
        }
    });
}

/// The bare tree of the dialog's rows: two sections, 17 rows, 16 editors.
std::unique_ptr<QStandardItemModel> BareRows()
{
    auto model = std::make_unique<QStandardItemModel>(0, 3);
    for (int section = 0; section < 2; ++section) {
        auto* top = new QStandardItem(QStringLiteral("Section %1").arg(section));
        model->appendRow({top, new QStandardItem, new QStandardItem});
        for (int row = 0; row < (section == 0 ? 10 : 7); ++row)
            top->appendRow({new QStandardItem(QStringLiteral("Row %1").arg(row)),
                            new QStandardItem(QString::number(row)), new QStandardItem});
    }
    return model;
}

void OpenBareEditors(QTreeView& view, const QStandardItemModel& model, int count)
{
    int opened = 0;
    for (int section = 0; section < model.rowCount() && opened < count; ++section) {
        const QModelIndex top = model.index(section, 0);
        for (int row = 0; row < model.rowCount(top) && opened < count; ++row, ++opened) {
            QWidget* editor = opened % 2 ? static_cast<QWidget*>(new QSpinBox) : new QComboBox;
            view.setIndexWidget(model.index(row, 1, top), editor);
        }
    }
}

double OpenBare(int count)
{
    return zdbench::MedianMs(3, [&] {
        for (int i = 0; i < count; ++i) {
            const auto model = BareRows();
            QTreeView view;
            view.resize(500, 600);
            view.setModel(model.get());
            view.expandAll();
            OpenBareEditors(view, *model, kEditors);
            view.show();
            Paint(view);
        }
    });
}

double ChangeCodecs(int count)
{
    const ExportPresetPtr preset = MOVExportPreset::Create();
    ExportPresetDialog dialog(preset, nullptr);
    dialog.show();
    Paint(dialog);
    ExportPresetPropertiesTreeView* tree = dialog.PropertiesTree();
    const auto codecRow = kesp::ui::common::TreeItem::FindByKey(tree->PresetModel()->RootItem(), "videoCodec");
    int codec = 7;
    return zdbench::MedianMs(3, [&] {
        for (int i = 0; i < count; ++i) {
            codec = codec == 7 ? 3 : 7;
            tree->SetPresetValue(codecRow, codec, "videoCodec");
            QApplication::processEvents();
            Paint(dialog);
        }
    });
}

double ChangeBare(int count)
{
    const auto model = BareRows();
    QTreeView view;
    view.resize(500, 600);
    view.setModel(model.get());
    view.expandAll();
    OpenBareEditors(view, *model, kEditors);
    view.show();
    Paint(view);
    const QModelIndex video = model->index(0, 0);
    bool hidden = false;
    return zdbench::MedianMs(3, [&] {
        for (int i = 0; i < count; ++i) {
            hidden = !hidden;
            for (int row = 6; row < 10; ++row)
                view.setRowHidden(row, video, hidden);
            for (int row = 0; row < 10; ++row) {
                const QModelIndex cell = model->index(row, 1, video);
                view.setIndexWidget(cell, row % 2 ? static_cast<QWidget*>(new QSpinBox) : new QComboBox);
            }
            view.setIndexWidget(model->index(0, 1, model->index(1, 0)), new QComboBox);
            Paint(view);
        }
    });
}

double ListPresets(int count)
{
    std::vector<ExportPresetPtr> presets;
    for (int i = 0; i < count; ++i) {
        ExportPresetPtr preset =
            i % 2 ? MOVExportPreset::Create() : ExportPresetPtr(std::make_shared<WAVExportPreset>());
        preset->SetName(QStringLiteral("Preset %1").arg(i));
        presets.push_back(std::move(preset));
    }
    return zdbench::MedianMs(3, [&] {
        ExportPresetTreeView view;
        view.SetPresetManager(nullptr);
        view.resize(800, 600);
        view.show();
        for (const auto& preset : presets)
            view.PresetModel()->AddPreset(preset);
        view.expandAll();
        Paint(view);
    });
}

double ListBare(int count)
{
    return zdbench::MedianMs(3, [&] {
        QStandardItemModel model(0, 5);
        QStandardItem* folder = new QStandardItem(QStringLiteral("User Presets"));
        model.appendRow(folder);
        for (int i = 0; i < count; ++i) {
            QList<QStandardItem*> row;
            for (int c = 0; c < 5; ++c)
                row << new QStandardItem(QStringLiteral("cell %1 %2").arg(i).arg(c));
            folder->appendRow(row);
        }
        QTreeView view;
        view.resize(800, 600);
        view.setModel(&model);
        view.expandAll();
        view.show();
        Paint(view);
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const std::vector<int> repeats{1, 10, 100};
    const auto opening = zdbench::MeasureSizes(repeats, [](zdbench::GrowthRow& row) {
        row.measured = OpenDialogs(row.size);
        row.bare = OpenBare(row.size);
    });
    const bool openMet = zdbench::PrintGrowth("Opening the preset dialog on a QuickTime preset N times", opening, 2.0);
    const auto changes = zdbench::MeasureSizes(repeats, [](zdbench::GrowthRow& row) {
        row.measured = ChangeCodecs(row.size);
        row.bare = ChangeBare(row.size);
    });
    const bool changeMet = zdbench::PrintGrowth("N codec changes in the open dialog", changes, 2.0);
    const auto listing = zdbench::MeasureSizes({10, 100, 1000}, [](zdbench::GrowthRow& row) {
        row.measured = ListPresets(row.size);
        row.bare = ListBare(row.size);
    });
    const bool listMet = zdbench::PrintGrowth("Listing N presets in the preset list, to first paint", listing, 1.5);
    return openMet && changeMet && listMet ? 0 : 1;
}
