// Binding the export queue into a shown queue list, to its first paint: ExportTaskTreeView::
// SetExportTaskManager over N waiting tasks against a bare QTreeView over a QStandardItemModel
// of N six-column rows with three index widgets per row added after the rows; goal: at most 2
// times the bare time. Then the one-second refresh of the Elapsed column against a bare
// dataChanged of column 5 of every row; goal: at most 2 times. At 20, 200 and 2000 tasks.
#include "GrowthTable.h"

#include "common/ShortcutsController.h"
#include "exporter/ExportTask.h"
#include "exporter/ExportTaskManager.h"
#include "exportpanel/ExportTaskActions.h"
#include "exportpanel/ExportTaskItemModel.h"
#include "exportpanel/ExportTaskTreeView.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

#include <memory>

using namespace kesp::ui::exporter;

namespace {

class IdleDelegate : public ExportTaskManager::Delegate {
public:
    void RunTask(ExportTask&) override { }
};

/// Shows the widget and waits for its first paint.
void ShowAndPaint(QWidget& widget)
{
    widget.resize(1200, 800);
    widget.show();
    widget.repaint();
    QApplication::processEvents();
}

/// The three widgets of each bare row, added after the rows.
void AddRowWidgets(QTreeView& view, const QStandardItemModel& model, int count)
{
    for (int i = 0; i < count; ++i) {
        view.setIndexWidget(model.index(i, 1), new QComboBox);
        view.setIndexWidget(model.index(i, 2), new QLabel(QStringLiteral("00:00:01:00")));
        view.setIndexWidget(model.index(i, 3), new QProgressBar);
    }
}

double BindPanel(int count)
{
    IdleDelegate idle;
    ExportTaskManager manager(5000, &idle);
    for (int i = 0; i < count; ++i)
        manager.AppendTask(std::make_shared<ExportTask>(QStringLiteral("Shot %1").arg(i), QStringLiteral("project"),
                                                        QStringLiteral("/tmp/out/shot%1.mp4").arg(i)));
    auto shortcuts = kesp::ui::common::ShortcutsController::Create(5000, true);
    auto actions = std::make_shared<ExportTaskActions>(*shortcuts);
    std::shared_ptr<ExportTaskManager> shared(&manager, [](ExportTaskManager*) {});
    return zdbench::MedianMs(3, [&] {
        ExportTaskTreeView view;
        view.SetExportTaskActions(actions);
        view.SetExportTaskManager(shared);
        ShowAndPaint(view);
    });
}

double BindBare(int count)
{
    return zdbench::MedianMs(3, [&] {
        QStandardItemModel model(0, 6);
        for (int i = 0; i < count; ++i) {
            QList<QStandardItem*> row;
            for (int c = 0; c < 6; ++c)
                row << new QStandardItem(QStringLiteral("cell %1").arg(c));
            model.appendRow(row);
        }
        QTreeView view;
        view.setModel(&model);
        AddRowWidgets(view, model, count);
        ShowAndPaint(view);
    });
}

double TickPanel(int count)
{
    IdleDelegate idle;
    ExportTaskManager manager(5000, &idle);
    for (int i = 0; i < count; ++i)
        manager.AppendTask(std::make_shared<ExportTask>(QStringLiteral("Shot %1").arg(i), QString(), QString()));
    auto shortcuts = kesp::ui::common::ShortcutsController::Create(5000, true);
    auto actions = std::make_shared<ExportTaskActions>(*shortcuts);
    std::shared_ptr<ExportTaskManager> shared(&manager, [](ExportTaskManager*) {});
    ExportTaskTreeView view;
    view.SetExportTaskActions(actions);
    view.SetExportTaskManager(shared);
    ShowAndPaint(view);
    QTimer* timer = view.Model()->RefreshTimer();
    return zdbench::MedianMs(15, [&] {
        // One tick of the refresh timer, as its timeout delivers it, and the repaint it causes.
        timer->setInterval(0);
        timer->start();
        QApplication::processEvents();
        timer->stop();
        view.repaint();
    });
}

double TickBare(int count)
{
    QStandardItemModel model(count, 6);
    QTreeView view;
    view.setModel(&model);
    // The list's rows carry three editors each; the bare rows carry the same three widgets.
    AddRowWidgets(view, model, count);
    ShowAndPaint(view);
    // The same timer round trip as the list's refresh, so that only the work differs.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &model, [&] {
        for (int i = 0; i < count; ++i)
            emit model.dataChanged(model.index(i, 5), model.index(i, 5));
    });
    return zdbench::MedianMs(15, [&] {
        timer.setInterval(0);
        timer.start();
        QApplication::processEvents();
        timer.stop();
        view.repaint();
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const std::vector<int> sizes{20, 200, 2000};
    const auto binding = zdbench::MeasureSizes(sizes, [](zdbench::GrowthRow& row) {
        row.measured = BindPanel(row.size);
        row.bare = BindBare(row.size);
    });
    const bool bindMet = zdbench::PrintGrowth("Binding N tasks into a shown queue list, to first paint", binding, 2.0);
    const auto ticks = zdbench::MeasureSizes(sizes, [](zdbench::GrowthRow& row) {
        row.measured = TickPanel(row.size);
        row.bare = TickBare(row.size);
    });
    const bool tickMet = zdbench::PrintGrowth("The one-second refresh of the Elapsed column", ticks, 2.0);
    return bindMet && tickMet ? 0 : 1;
}
