// The rows of the export queue list: texts, fonts and flags of task rows, warning rows, and the
// repaints that task signals and the refresh timer cause.

#include "exportpanel/ExportTaskItemModel.h"

#include "common/rows/TreeItem.h"
#include "exporter/ExportTask.h"
#include "exporter/presets/MP4ExportPreset.h"

#include "support/PausableTask.h"

#include <QFont>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

using kesp::ui::common::AsyncTask;
using kesp::ui::exporter::ExportTask;
using kesp::ui::exporter::ExportTaskItemModel;

namespace {

// Gives a test a fresh model with its root item already set, so that rows inserted afterwards have
// a parent to hang from.
std::shared_ptr<ExportTaskItemModel> EmptyModel()
{
    auto model = ExportTaskItemModel::Create();
    model->SetRootItem(kesp::ui::common::TreeItem::CreateRoot());
    return model;
}

/// The (first, last) columns of each dataChanged the spy saw.
std::set<std::pair<int, int>> Spans(const QSignalSpy& spy)
{
    // A set drops order and repeats, so the tests compare which column ranges were repainted and
    // not how often. Two signals for column 5 alone still give just {5, 5}.
    std::set<std::pair<int, int>> spans;
    for (const QList<QVariant>& call : spy)
        spans.insert({call[0].toModelIndex().column(), call[1].toModelIndex().column()});
    return spans;
}

} // namespace

TEST(ExportTaskItemModel, HeadersGiveTextsTipsAndWidths)
{
    auto model = EmptyModel();
    const struct {
        const char* text;
        int width;
    } columns[] = {{"Name", 150},     {"Preset", 150}, {"Duration", 100},
                   {"Progress", 100}, {"Output", 300}, {"Elapsed", 100}};
    ASSERT_EQ(model->columnCount(), 6);
    for (int section = 0; section < 6; ++section) {
        SCOPED_TRACE(section);
        EXPECT_EQ(model->headerData(section, Qt::Horizontal).toString(), columns[section].text);
        EXPECT_EQ(model->headerData(section, Qt::Horizontal, Qt::SizeHintRole).toSize(),
                  QSize(columns[section].width, 22));
        EXPECT_FALSE(model->headerData(section, Qt::Vertical).isValid());
    }
    // Section 6 is one past the last column. It has no text, yet its size hint must still carry
    // the height of 22 that the real sections have.
    EXPECT_FALSE(model->headerData(6, Qt::Horizontal).isValid());
    EXPECT_EQ(model->headerData(6, Qt::Horizontal, Qt::SizeHintRole).toSize().height(), 22);
}

TEST(ExportTaskItemModel, TaskRowsShowTheTaskAndTheSameTipWhateverItHolds)
{
    auto model = EmptyModel();
    auto withProject = std::make_shared<ExportTask>("Shot 1", "project", "/tmp/out/shot.mp4");
    auto alone = std::make_shared<ExportTask>("Shot 2", "", "");
    auto preset = std::make_shared<kesp::ui::exporter::MP4ExportPreset>();
    preset->SetName("Web");
    withProject->SetPreset(preset);
    model->InsertTask(withProject, 0);
    const QModelIndex second = model->InsertTask(alone, 1);
    const QModelIndex first = model->IndexFromTask(withProject);
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(second.row(), 1);

    EXPECT_EQ(first.data().toString(), "project/Shot 1");
    EXPECT_EQ(second.data().toString(), "Shot 2");
    EXPECT_EQ(first.siblingAtColumn(1).data().toString(), preset->DisplayName());
    EXPECT_EQ(second.siblingAtColumn(1).data().toString(), "<No Preset>");
    EXPECT_EQ(first.siblingAtColumn(4).data().toString(), "/tmp/out/shot.mp4");
    EXPECT_EQ(second.siblingAtColumn(4).data().toString(), "-");
    EXPECT_FALSE(first.siblingAtColumn(3).data().isValid());
    // The two tasks differ in project, path and preset, so equal tips show that a tip depends on
    // the column and not on the task's data. Qt::EditRole stays empty because the cells are not
    // edited through the model.
    for (int column = 0; column < 6; ++column) {
        EXPECT_FALSE(first.siblingAtColumn(column).data(Qt::EditRole).isValid());
        EXPECT_EQ(first.siblingAtColumn(column).data(Qt::ToolTipRole),
                  second.siblingAtColumn(column).data(Qt::ToolTipRole));
    }
    EXPECT_EQ(first.siblingAtColumn(4).data(Qt::ToolTipRole).toString(),
              "The path to the file or directory to create for the export");
    // 33 is Qt::ItemIsSelectable (1) plus Qt::ItemIsEnabled (32). Neither the editable flag nor
    // the drag and drop flags may be set.
    EXPECT_EQ(model->flags(first), Qt::ItemFlags(33));
    EXPECT_EQ(model->TaskFromIndex(first.siblingAtColumn(2)), withProject);

    // A preset that goes leaves the row without one.
    preset.reset();
    // The reset dropped the test's own reference, so the cell can fall back only if neither the
    // task nor the model keeps the preset alive.
    EXPECT_EQ(first.siblingAtColumn(1).data().toString(), "<No Preset>");
    // A task that goes leaves a row without task.
    alone.reset();
    // The row outlives its task here. Callers of TaskFromIndex must therefore expect null even for
    // an index that the model itself handed out.
    EXPECT_EQ(model->TaskFromIndex(second), nullptr);
}

TEST(ExportTaskItemModel, TheOutputIsALinkWhileWaitingAndOnceFinished)
{
    const struct {
        AsyncTask::State state;
        const char* path;
        bool underlined;
    } cases[] = {
        {AsyncTask::State_Inactive, "/tmp/a.mp4", true}, {AsyncTask::State_Finished, "/tmp/a.mp4", true},
        {AsyncTask::State_Error, "/tmp/a.mp4", false},   {AsyncTask::State_Suspended, "/tmp/a.mp4", false},
        {AsyncTask::State_Inactive, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.path);
        auto model = EmptyModel();
        auto task = std::make_shared<ExportTask>("Shot", "", c.path);
        const QModelIndex row = model->InsertTask(task, 0);
        // A new task is already inactive, so only the other states are set. The qualified call
        // runs AsyncTask's own SetCurrentState, whatever ExportTask declares under that name.
        if (c.state != AsyncTask::State_Inactive)
            task->AsyncTask::SetCurrentState(c.state);
        const QVariant font = row.siblingAtColumn(4).data(Qt::FontRole);
        // A cell without a font counts as not underlined, so the model may either return no font
        // or a plain one.
        EXPECT_EQ(font.isValid() && font.value<QFont>().underline(), c.underlined);
        EXPECT_FALSE(row.siblingAtColumn(2).data(Qt::FontRole).isValid());
    }
}

TEST(ExportTaskItemModel, WarningLinesBecomeFullWidthRowsThatCannotBeSelected)
{
    auto model = EmptyModel();
    auto task = std::make_shared<ExportTask>("Shot", "", "");
    const QModelIndex row = model->InsertTask(task, 0);
    EXPECT_EQ(model->AddWarnings(task, "first").size(), 1);
    // Text made of line ends alone holds no line worth a row, so nothing is added and the
    // numbering of later rows stays as it was.
    EXPECT_TRUE(model->AddWarnings(task, "\r\n\n").isEmpty());
    // Both kinds of line end split the text and empty pieces are dropped: "a", "", "b", "" leaves
    // two rows. With "first" already at row 0, "a" becomes row 1 and "b" row 2.
    const QList<QModelIndex> added = model->AddWarnings(task, "a\r\n\r\nb\n");
    ASSERT_EQ(added.size(), 2);
    ASSERT_EQ(model->rowCount(row), 3);
    EXPECT_EQ(model->index(0, 0, row).data().toString(), "first");
    EXPECT_EQ(added[0].data().toString(), "a");
    EXPECT_EQ(added[1].data().toString(), "b");
    EXPECT_EQ(added[1].row(), 2);
    // 32 is Qt::ItemIsEnabled alone. Without Qt::ItemIsSelectable the row is drawn as normal but
    // cannot join a selection.
    EXPECT_EQ(model->flags(added[0]), Qt::ItemFlags(32));
    EXPECT_EQ(added[0].data(Qt::ToolTipRole).toString(), "a");
    EXPECT_EQ(model->TaskFromIndex(added[0]), nullptr);
    EXPECT_EQ(model->columnCount(added[0].siblingAtColumn(1)), 0);
    // A task that was never inserted has no row to hold warnings, so the call returns an empty
    // list.
    EXPECT_TRUE(model->AddWarnings(std::make_shared<ExportTask>("Other", "", ""), "x").isEmpty());
}

TEST(ExportTaskItemModel, StateChangesRepaintTheirColumnsAMomentLater)
{
    const struct {
        AsyncTask::State state;
        std::set<std::pair<int, int>> spans;
    } cases[] = {
        {AsyncTask::State_Starting, {{1, 3}}}, {AsyncTask::State_Cancelled, {{1, 4}}},
        {AsyncTask::State_Finished, {{1, 4}}}, {AsyncTask::State_Error, {{1, 4}}},
        {AsyncTask::State_Suspended, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        auto model = EmptyModel();
        auto task = std::make_shared<zdtest::PausableTask>();
        model->InsertTask(task, 0);
        // The spy is made after the insertion, so only signals that follow the state change are
        // counted.
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        task->AsyncTask::SetCurrentState(c.state);
        // No event loop has run since the state was set, so a count of zero shows that the repaint
        // is put off and not sent from inside the setter.
        EXPECT_EQ(changed.count(), 0);
        // "A moment later" is the next turns of the event loop, which a busy machine may take a
        // while to reach: the repaint is waited for, and a state that repaints nothing is given
        // the same time to show that it does not.
        if (c.spans.empty())
            QTest::qWait(200);
        else
            QTRY_COMPARE_WITH_TIMEOUT(Spans(changed), c.spans, 5000);
        // For the state with no spans this is the actual check, made after the 200 ms wait. An
        // empty set means that no dataChanged came at all.
        EXPECT_EQ(Spans(changed), c.spans);
    }
}

TEST(ExportTaskItemModel, ProgressRepaintsAtOnceAndTheTickOnlyTheElapsedColumn)
{
    auto model = EmptyModel();
    auto task = std::make_shared<zdtest::PausableTask>();
    auto other = std::make_shared<ExportTask>("Shot", "", "");
    model->InsertTask(task, 0);
    model->InsertTask(other, 1);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    task->SetProgressValue(40);
    // Unlike a state change, progress is checked without waiting: the signal must have been sent
    // by the time SetProgressValue returns, and for column 3 alone.
    EXPECT_EQ(Spans(changed), (std::set<std::pair<int, int>>{{3, 3}}));

    changed.clear();
    EXPECT_FALSE(model->RefreshTimer()->isActive());
    EXPECT_EQ(model->RefreshTimer()->interval(), 1000);
    // The interval is cut from 1000 to 5 ms so that two ticks arrive quickly. Since the timer was
    // idle until now, the repaints counted below come from these ticks.
    model->RefreshTimer()->setInterval(5);
    model->RefreshTimer()->start();
    QTRY_VERIFY(changed.count() >= 2);
    model->RefreshTimer()->stop();
    EXPECT_EQ(Spans(changed), (std::set<std::pair<int, int>>{{5, 5}}));

    // Elapsed time in the model's format: format 2 is days, hours, minutes and seconds.
    EXPECT_EQ(model->TimeDisplayFormat(), 2);
    // This task was never started, so its four fields, days first, are zero.
    EXPECT_EQ(model->IndexFromTask(other).siblingAtColumn(5).data().toString(), "00:00:00:00");
}
