// The preset list over a real preset manager and real preset files in the test's own folder:
// its two folders and columns, renaming in place, the default mark, which commands the
// selection allows and what they do to the files, and the list in the real export panel.

#include "exportpanel/ExportPresetTreeView.h"

#include "common/PanelType.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "exporter/ExportPresetManager.h"
#include "exporter/ExportTask.h"
#include "exporter/ExportTaskManager.h"
#include "exportpanel/ExportPanelWidget.h"
#include "exportpanel/ExportPresetActions.h"
#include "exportpanel/ExportPresetDialog.h"
#include "exportpanel/ExportPresetItemModel.h"
#include "exportpanel/ExportPresetPropertiesTreeView.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/editors/DimensionsEditorWidget.h"
#include "shell/ExportPanel.h"
#include "shell/PanelFamily.h"

#include "PresetFolderTest.h"
#include "support/BoxAnswerer.h"
#include "support/ModalDialogAnswer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using kesp::ui::common::DimensionsEditorWidget;
using kesp::ui::exporter::ExportPresetActions;
using kesp::ui::exporter::ExportPresetDialog;
using kesp::ui::exporter::ExportPresetItemModel;
using kesp::ui::exporter::ExportPresetManager;
using kesp::ui::exporter::ExportPresetPtr;
using kesp::ui::exporter::ExportPresetTreeView;
using kesp::ui::exporter::ExportTaskManager;

namespace {

/// Export tasks start and stay starting: no render client.
class IdleDelegate : public ExportTaskManager::Delegate {
public:
    // The empty body leaves a started task where StartTaskNow() put it, so the busy case of
    // WhatTheSelectionAllows holds until the test ends.
    void RunTask(kesp::ui::exporter::ExportTask&) override { }
};

// Holds a manager, shortcuts and actions from SetUp(), while the view waits for Open(). A test can
// therefore add presets before the view exists, to check what it picks up at the start, or
// afterwards, to check that it follows changes.
class ExportPresetTreeViewTest : public zdtest::PresetFolderTest {
protected:
    void SetUp() override
    {
        PresetFolderTest::SetUp();
        presets = std::make_shared<ExportPresetManager>();
        shortcuts = kesp::ui::common::ShortcutsController::Create(5000, true);
        actions = std::make_shared<ExportPresetActions>(*shortcuts);
    }

    void TearDown() override
    {
        // The view goes before the queue it was given, and both go before the base clears up. The
        // presets, shortcuts and actions stay until the fixture itself is destroyed.
        view.reset();
        tasks.reset();
        PresetFolderTest::TearDown();
    }

    /// The list over the manager, shown, with its actions and queue.
    void Open()
    {
        view = std::make_unique<ExportPresetTreeView>();
        view->SetActions(actions);
        view->SetPresetManager(presets);
        // Null in the tests that made no queue. A test that needs one must set tasks before
        // calling Open(), since the pointer is handed over here once.
        view->SetTaskManager(tasks);
        view->resize(800, 400);
        view->show();
        // ASSERT_ macros return from the function they stand in, which is why this helper returns
        // void.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    QModelIndex Row(const ExportPresetPtr& preset) const
    {
        // Translates from the preset model to the sorted and filtered rows the view shows.
        // Selections need this index, while checks on the model use IndexOfPreset() directly;
        // mixing the two addresses the wrong model. The result is invalid while the search hides
        // the preset, and should be taken again after rows change.
        return view->FilterProxyModel()->mapFromSource(view->PresetModel()->IndexOfPreset(preset));
    }

    void Select(std::initializer_list<QModelIndex> rows)
    {
        // Clearing first makes the listed rows the whole selection, and the loop then adds to it.
        // The Rows flag widens an index in one column to its full row. select() does not move the
        // current index.
        view->selectionModel()->clearSelection();
        for (const QModelIndex& row : rows)
            view->selectionModel()->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    std::shared_ptr<ExportPresetManager> presets;
    std::shared_ptr<kesp::ui::common::ShortcutsController> shortcuts;
    std::shared_ptr<ExportPresetActions> actions;
    // Null unless the test sets it before Open().
    std::shared_ptr<ExportTaskManager> tasks;
    // Null until Open(), and throughout the tests that build their own list or a whole panel.
    std::unique_ptr<ExportPresetTreeView> view;
};

} // namespace

TEST_F(ExportPresetTreeViewTest, TwoFoldersAndOneRowPerPresetInFiveColumns)
{
    // Opened over an empty manager, so the presets added further down must reach the model while
    // the view is already showing.
    Open();
    ExportPresetItemModel& model = *view->PresetModel();
    // Empty: the two folders, no rows, and the hint over the list.
    ASSERT_EQ(model.rowCount(), 2);
    // The order of the two folders is fixed: row 0 holds the shipped presets and row 1 the user's.
    // The parent and row count checks in these tests address the folders by these positions.
    EXPECT_EQ(model.index(0, 0).data().toString(), "Built-In Presets");
    EXPECT_EQ(model.index(1, 0).data().toString(), "User Presets");
    // Row counts are not negative, so a sum of 0 means that both folders are empty.
    EXPECT_EQ(model.rowCount(model.index(0, 0)) + model.rowCount(model.index(1, 0)), 0);
    EXPECT_TRUE(model.index(1, 0).data(Qt::ToolTipRole).toString() == "These presets may be edited or deleted");
    // A folder stands for no preset, so code that walks the selected rows has to expect null here.
    EXPECT_EQ(model.PresetAt(model.index(0, 0)), nullptr);
    EXPECT_TRUE(view->EmptyHint()->isVisible());
    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column)
        headers << model.headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"Name", "Format", "Resolution", "Framerate", "Comment"}));
    EXPECT_EQ(model.headerData(4, Qt::Horizontal, Qt::SizeHintRole).toSize(), QSize(400, 22));

    // The third argument makes it a shipped preset, as the IsUserCreated() check confirms; without
    // it AddPreset() makes a user preset.
    const ExportPresetPtr shipped = AddPreset(*presets, "MP4", true);
    const ExportPresetPtr wav = AddPreset(*presets, "WAV");
    ASSERT_TRUE(shipped && wav);
    ASSERT_FALSE(shipped->IsUserCreated());
    EXPECT_FALSE(view->EmptyHint()->isVisible());
    // Both indexes are taken after the second preset is in, because a plain QModelIndex is not
    // kept up to date when rows are inserted.
    const QModelIndex shippedRow = model.IndexOfPreset(shipped);
    const QModelIndex wavRow = model.IndexOfPreset(wav);
    EXPECT_EQ(shippedRow.parent(), model.index(0, 0));
    EXPECT_EQ(wavRow.parent(), model.index(1, 0));
    EXPECT_EQ(model.PresetAt(wavRow), wav);

    // Cells have a text to show and a separate value to sort by. The WAV preset has no picture, so
    // its size and rate show "-" but sort as -1, below the 0 of a video preset that takes its size
    // from the source. The name can be edited for the user preset and not for the shipped one.
    const struct {
        QModelIndex row;
        int column;
        QVariant shown;
        QVariant sortValue;
        bool editable;
    } cells[] = {
        {wavRow, 0, wav->Name(), wav->Name(), true},
        {wavRow, 1, wav->FormatInfo().label, wav->FormatInfo().label, false},
        {wavRow, 2, "-", -1, false},
        {wavRow, 3, "-", -1.0, false},
        {shippedRow, 0, shipped->Name(), shipped->Name(), false},
        {shippedRow, 1, shipped->FormatInfo().label, shipped->FormatInfo().label, false},
    };
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.column);
        // The row index lies in column 0; sibling() steps to the column under test within the same
        // folder.
        const QModelIndex index = cell.row.sibling(cell.row.row(), cell.column);
        EXPECT_EQ(index.data(), cell.shown);
        EXPECT_EQ(index.data(ExportPresetItemModel::SortRole), cell.sortValue);
        EXPECT_EQ(bool(index.flags() & Qt::ItemIsEditable), cell.editable);
        EXPECT_TRUE(index.flags() & Qt::ItemIsSelectable);
    }
    // A video preset of a fixed size and rate shows both.
    const QString resolution = shippedRow.sibling(shippedRow.row(), 2).data().toString();
    // A width of 0 stands for a size taken from the source and is shown in words; otherwise the
    // cell reads like "640x360".
    const auto output = shipped->OutputSettings();
    EXPECT_EQ(resolution,
              output.Width() == 0 ? QString("From Source") : QString("%1x%2").arg(output.Width()).arg(output.Height()));
    // Sizes sort by their number of pixels, not by their text: 640x360 gives 230400, and a size
    // from the source gives 0.
    EXPECT_EQ(shippedRow.sibling(shippedRow.row(), 2).data(ExportPresetItemModel::SortRole).toInt(),
              output.Width() * output.Height());

    // A reload lists the files again; a removed preset loses its row.
    ASSERT_TRUE(presets->Reload());
    // Looked up by name, because the manager has read the files anew and the pointer from before
    // the reload need not be the one it now holds.
    const ExportPresetPtr reread = presets->FindPreset(wav->Name());
    ASSERT_NE(reread, nullptr);
    EXPECT_TRUE(model.IndexOfPreset(reread).isValid());
    ASSERT_TRUE(presets->RemovePresets({reread}));
    EXPECT_FALSE(model.IndexOfPreset(reread).isValid());
    EXPECT_EQ(model.rowCount(model.index(1, 0)), 0);
}

TEST_F(ExportPresetTreeViewTest, RenamingInPlaceRenamesTheFile)
{
    const ExportPresetPtr first = AddPreset(*presets, "MP4");
    // A second preset in the same folder supplies the name that is already taken.
    const ExportPresetPtr second = AddPreset(*presets, "MP4");
    Open();
    ExportPresetItemModel& model = *view->PresetModel();
    const QModelIndex row = model.IndexOfPreset(first);
    // Counts the renames that were asked for, not those that succeeded: the refused name below
    // raises the count to 1, while the unchanged name leaves it at 0.
    QSignalSpy renamed(&model, &ExportPresetItemModel::UserRenamedPreset);

    // The same name: nothing asked. A taken name: refused, the row unchanged. A free one: the
    // file moves and the row shows it.
    EXPECT_FALSE(model.setData(row, first->Name()));
    EXPECT_EQ(renamed.count(), 0);
    const QString before = first->Name();
    EXPECT_FALSE(model.setData(row, second->Name()));
    EXPECT_EQ(renamed.count(), 1);
    EXPECT_EQ(first->Name(), before);
    EXPECT_EQ(row.data().toString(), before);
    EXPECT_TRUE(model.setData(row, "Renamed"));
    EXPECT_EQ(first->Name(), "Renamed");
    // The index is looked up again by preset instead of reusing row, since a new name may change
    // where the preset stands.
    EXPECT_EQ(model.IndexOfPreset(first).data().toString(), "Renamed");
    EXPECT_TRUE(QFile::exists(PresetFolder() + "/Renamed.cvxp"));
    EXPECT_FALSE(QFile::exists(PresetFolder() + "/" + before + ".cvxp"));

    // Rename Preset... opens the name's line edit on the row.
    Select({Row(first)});
    ASSERT_TRUE(actions->RenameAction()->isEnabled());
    actions->RenameAction()->trigger();
    // indexWidget() also returns an editor that is open on the index, and null when there is none;
    // qobject_cast passes that null on to the check below.
    auto* edit = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "Renamed");
    EXPECT_NE(edit->validator(), nullptr);
}

TEST_F(ExportPresetTreeViewTest, TheDefaultMarkMovesWithTheDefault)
{
    const ExportPresetPtr a = AddPreset(*presets, "MP4");
    const ExportPresetPtr b = AddPreset(*presets, "WAV");
    // The default is set before the view opens, so the first mark has to come from the manager's
    // state and not from a change signal.
    ASSERT_TRUE(presets->SetDefaultPreset(a));
    Open();
    ExportPresetItemModel& model = *view->PresetModel();
    // QIcon has no comparison, so the icon is drawn at a fixed 32x16 and the pixels are compared.
    // The lambda asks the model afresh at each call, so it sees the mark as it is at that moment.
    const auto image = [&](const ExportPresetPtr& preset) {
        return qvariant_cast<QIcon>(model.IndexOfPreset(preset).data(Qt::DecorationRole)).pixmap(32, 16).toImage();
    };
    // These two pictures are the references: after the default moves, b must look like marked and
    // a like plain.
    const QImage marked = image(a);
    const QImage plain = image(b);
    EXPECT_NE(marked, plain);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // A double click on another preset makes it the default; on the default it does nothing.
    Select({Row(b)});
    // Emitting the view's own signal runs what is connected to it without depending on row
    // positions or the double click interval.
    emit view->doubleClicked(Row(b));
    EXPECT_EQ(presets->DefaultPreset(), b);
    EXPECT_EQ(image(b), marked);
    EXPECT_EQ(image(a), plain);
    // Two rows change, the one that loses the mark and the one that gains it. More signals are
    // accepted, as the count says nothing about how they are grouped.
    EXPECT_GE(changed.count(), 2);
    view->UpdateActions();
    // The selected preset is now the default, so there is nothing left for the command to do.
    EXPECT_FALSE(actions->MakeDefaultAction()->isEnabled());
    emit view->doubleClicked(Row(b));
    EXPECT_EQ(presets->DefaultPreset(), b);

    // Set on the model and not through the manager, to check that null takes the mark off without
    // giving it to another row.
    model.SetDefaultPreset(nullptr);
    EXPECT_EQ(image(b), plain);
}

TEST_F(ExportPresetTreeViewTest, WhatTheSelectionAllows)
{
    IdleDelegate idle;
    tasks = std::make_shared<ExportTaskManager>(5000, &idle);
    const ExportPresetPtr shipped = AddPreset(*presets, "MP4", true);
    const ExportPresetPtr user = AddPreset(*presets, "WAV");
    // With no default preset, MakeDefault depends on the selection alone; it would be off for a
    // preset that is already the default, whatever else the case expects.
    ASSERT_TRUE(presets->SetDefaultPreset(nullptr));
    Open();
    // Taken from the view's model, which is the filtered one, because the selection below works on
    // its indexes.
    const QModelIndex folder = view->model()->index(0, 0);

    // One bit for each command packs the state of the seven into a single number, so one
    // comparison also catches a command that is wrongly enabled. The shipped case expects 2 + 8 +
    // 16 + 32 + 64 = 122, and the user case, with Rename and Delete as well, 127.
    enum { Rename = 1, MakeDefault = 2, Delete = 4, Duplicate = 8, SelectAll = 16, Edit = 32, Create = 64 };
    const auto enabled = [&] {
        // The enabled states are brought up to date with the selection before they are read.
        view->UpdateActions();
        return (actions->RenameAction()->isEnabled() ? Rename : 0)
            | (actions->MakeDefaultAction()->isEnabled() ? MakeDefault : 0)
            | (actions->DeleteAction()->isEnabled() ? Delete : 0)
            | (actions->DuplicateAction()->isEnabled() ? Duplicate : 0)
            | (actions->SelectAllAction()->isEnabled() ? SelectAll : 0)
            | (actions->EditAction()->isEnabled() ? Edit : 0)
            | (actions->CreatePresetMenu()->menuAction()->isEnabled() ? Create : 0);
    };
    // The busy row must stay last: it starts a task that nothing ends, so a row after it would run
    // during an export too. Selecting two presets takes away Edit and MakeDefault, while Delete
    // stays on because one of them is the user's: 1 + 4 + 8 + 16 + 64 = 93.
    const struct {
        const char* what;
        std::vector<QModelIndex> rows;
        bool busy;
        int allowed;
    } cases[] = {
        {"shipped", {Row(shipped)}, false, Edit | MakeDefault | Duplicate | SelectAll | Create},
        {"user", {Row(user)}, false, Rename | Edit | MakeDefault | Delete | Duplicate | SelectAll | Create},
        {"folder", {folder}, false, SelectAll | Create},
        // One of the two is a user preset: that one can be renamed.
        {"two", {Row(shipped), Row(user)}, false, Rename | Delete | Duplicate | SelectAll | Create},
        {"user while exporting", {Row(user)}, true, MakeDefault | Duplicate | SelectAll | Create},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // Starts the export once, when the first busy row is reached; a further busy row would
        // find it in progress and go on with it.
        if (row.busy && tasks->TasksInStates(ExportTaskManager::InProgress).empty()) {
            auto task = std::make_shared<kesp::ui::exporter::ExportTask>("Running", "", "");
            task->SetPreset(user);
            tasks->AppendTask(task);
            ASSERT_TRUE(tasks->StartTaskNow(task));
            // The state may follow from the event loop after StartTaskNow() returns, so it is
            // awaited before the commands are checked.
            QTRY_VERIFY(!tasks->TasksInStates(ExportTaskManager::InProgress).empty());
        }
        // Done by hand because Select() takes an initializer_list, which cannot be made from the
        // vector in the table.
        view->selectionModel()->clearSelection();
        for (const QModelIndex& index : row.rows)
            view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        EXPECT_EQ(enabled(), row.allowed);
        // Clicking a selected row is a second way to rename, past the Rename action, so it has to
        // be shut off during an export as well.
        EXPECT_EQ(view->editTriggers(),
                  row.busy ? QAbstractItemView::NoEditTriggers : QAbstractItemView::SelectedClicked);
    }
}

TEST_F(ExportPresetTreeViewTest, DeletingRemovesOnlyUserPresetsAfterTheQuestion)
{
    const ExportPresetPtr shipped = AddPreset(*presets, "MP4", true);
    const ExportPresetPtr user = AddPreset(*presets, "WAV");
    const ExportPresetPtr used = AddPreset(*presets, "MP4");
    // No delegate is needed, as the task just waits in the queue; a waiting task is enough to
    // count the preset as in use.
    tasks = std::make_shared<ExportTaskManager>(5000, nullptr);
    auto task = std::make_shared<kesp::ui::exporter::ExportTask>("Waiting", "", "");
    // The link is made in both directions: the task knows its preset, and the preset lists the
    // task. The ASSERT below checks the second, so that the in-use question has something to find.
    task->SetPreset(used);
    used->AddTask(task);
    tasks->AppendTask(task);
    ASSERT_FALSE(used->Tasks().empty());
    Open();
    const QString userFile = PresetFolder() + "/" + user->Name() + ".cvxp";
    ASSERT_TRUE(QFile::exists(userFile));

    {
        // The answerer lives for this block, so its answer and its collected texts apply to this
        // one question and the next block starts with a fresh one.
        zdtest::BoxAnswerer no(QMessageBox::No);
        Select({Row(shipped), Row(user)});
        view->UpdateActions();
        actions->DeleteAction()->trigger();
        // ASSERT and not EXPECT, because front() on an empty list is undefined.
        ASSERT_EQ(no.texts.size(), 1);
        EXPECT_EQ(no.texts.front(),
                  "Are you sure you want to delete the selected preset(s)?\n\nThis cannot be undone.");
        EXPECT_TRUE(QFile::exists(userFile));
    }
    {
        zdtest::BoxAnswerer yes(QMessageBox::Yes);
        // The shipped preset is selected along with the user's one, so the checks below show that
        // it is skipped and not that the whole command is refused.
        Select({Row(shipped), Row(user)});
        actions->DeleteAction()->trigger();
        EXPECT_FALSE(QFile::exists(userFile));
        EXPECT_FALSE(view->PresetModel()->IndexOfPreset(user).isValid());
        EXPECT_TRUE(view->PresetModel()->IndexOfPreset(shipped).isValid());
        EXPECT_NE(presets->FindPreset(shipped->Name()), nullptr);
    }
    {
        zdtest::BoxAnswerer no(QMessageBox::No);
        // A preset with a task in the queue brings up a different question. Its start is enough to
        // tell the two apart.
        Select({Row(used)});
        actions->DeleteAction()->trigger();
        ASSERT_EQ(no.texts.size(), 1);
        EXPECT_TRUE(no.texts.front().startsWith("One or more of the selected presets is in use in the queue."));
    }
}

TEST_F(ExportPresetTreeViewTest, DuplicatesAreUserPresetsAndEndUpSelected)
{
    const ExportPresetPtr shipped = AddPreset(*presets, "MP4", true);
    const ExportPresetPtr user = AddPreset(*presets, "WAV");
    Open();
    // One preset of either kind, to show that the copy of a shipped preset also becomes a user
    // preset.
    Select({Row(shipped), Row(user)});
    view->UpdateActions();
    actions->DuplicateAction()->trigger();
    const auto selected = view->SelectedPresets(ExportPresetTreeView::Every);
    ASSERT_EQ(selected.size(), 2u);
    for (const ExportPresetPtr& copy : selected) {
        EXPECT_TRUE(copy->IsUserCreated());
        // Compares the pointers, so the selection must hold new preset objects and not the
        // originals that were selected before.
        EXPECT_NE(copy, shipped);
        EXPECT_NE(copy, user);
        EXPECT_TRUE(QFile::exists(PresetFolder() + "/" + copy->Name() + ".cvxp")) << copy->Name().toStdString();
    }
    EXPECT_EQ(presets->Presets().size(), 4u);
    // The user's folder holds the original WAV preset and both copies, which makes 3; the shipped
    // preset stays alone in the other folder.
    EXPECT_EQ(view->PresetModel()->rowCount(view->PresetModel()->index(1, 0)), 3);
}

namespace {

/// The whole content of a file.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // A file that is missing or cannot be opened gives an empty array, so a later contains() check
    // fails on it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The preset dialog's size row, made to take the width typed here instead of the source's.
void TypeWidth(ExportPresetDialog* dialog, int width)
{
    // The dialog's tree is searched by the text of its first column and through its groups, so the
    // helper does not depend on where the row stands. It starts at the first row and stops at the
    // first hit.
    QAbstractItemModel& tree = *dialog->PropertiesTree()->model();
    const QModelIndexList found =
        tree.match(tree.index(0, 0), Qt::DisplayRole, "Dimensions", 1, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    const QModelIndex size = found.front().sibling(found.front().row(), 1);
    // Column 2 holds the check mark for taking the value from the source. It has to be cleared
    // first; this is what makes UsesSource("width") false for the saved copy.
    ASSERT_TRUE(tree.setData(size.sibling(size.row(), 2), Qt::Unchecked, Qt::CheckStateRole));
    DimensionsEditorWidget* editor = nullptr;
    // The editor in column 1 may appear after the change has been handled, so the lookup and
    // assignment are repeated until it gives a widget. The inner parentheses hold the assignment
    // that is also the condition.
    QTRY_VERIFY((editor = qobject_cast<DimensionsEditorWidget*>(dialog->PropertiesTree()->indexWidget(size))));
    editor->WidthSpinBox()->setValue(width);
}

} // namespace

TEST_F(ExportPresetTreeViewTest, EditingAShippedPresetSavesACopyAndEditingAUserOneRewritesItsFile)
{
    const ExportPresetPtr shipped = AddPreset(*presets, "MP4", true);
    ASSERT_TRUE(shipped && !shipped->IsUserCreated());
    const QString shippedPath = PresetFolder() + "/" + shipped->Name() + ".cvxp";
    // Kept from before the edit, to compare byte by byte afterwards.
    const QByteArray shippedBytes = FileBytes(shippedPath);
    Open();

    Select({Row(shipped)});
    view->UpdateActions();
    ASSERT_TRUE(actions->EditAction()->isEnabled());
    QString buttonText;
    // The second function triggers the command that opens the dialog and the first fills it in.
    // What the first learns about the dialog goes into buttonText, because the dialog is not
    // looked at again afterwards.
    const bool answered = zdtest::AnswerModalDialog<ExportPresetDialog>(
        [&](ExportPresetDialog* dialog) {
            buttonText = dialog->OkButton()->text();
            TypeWidth(dialog, 640);
            dialog->CommentEdit()->setText("small");
            dialog->OkButton()->click();
        },
        [&] { actions->EditAction()->trigger(); });
    ASSERT_TRUE(answered);
    EXPECT_EQ(buttonText, "Save a Copy");
    // A user copy under a free name, selected; the shipped preset and its file as they were.
    ASSERT_EQ(presets->Presets().size(), 2u);
    // The free name is made by appending a number in brackets, so a shipped preset "X" gives
    // "X[2]".
    const ExportPresetPtr copy = presets->FindPreset(shipped->Name() + "[2]");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsUserCreated());
    EXPECT_EQ(copy->Comment(), "small");
    EXPECT_FALSE(copy->UsesSource("width"));
    // boost::get throws if the property holds another type, so this checks that the width is an
    // int as well as its value.
    EXPECT_EQ(boost::get<int>(copy->Properties()->StaticValue("width")), 640);
    EXPECT_TRUE(FileBytes(PresetFolder() + "/" + copy->Name() + ".cvxp").contains("small"));
    EXPECT_EQ(FileBytes(shippedPath), shippedBytes);
    // The shipped preset still takes its width from the source, so the copy has properties of its
    // own and the edit did not reach the original in memory either.
    EXPECT_TRUE(shipped->UsesSource("width"));
    EXPECT_EQ(view->SelectedPresets(ExportPresetTreeView::Every), std::vector<ExportPresetPtr>{copy});

    // The user preset itself is edited: its file is written again, and renamed for a new name.
    const QString copyPath = PresetFolder() + "/" + copy->Name() + ".cvxp";
    // No Select() is needed: the copy is still selected from the save above, as just checked, so
    // the edit command acts on it.
    view->UpdateActions();
    ASSERT_TRUE(zdtest::AnswerModalDialog<ExportPresetDialog>(
        [&](ExportPresetDialog* dialog) {
            buttonText = dialog->OkButton()->text();
            dialog->CommentEdit()->setText("smaller");
            dialog->NameEdit()->setText("Web Small");
            dialog->OkButton()->click();
        },
        [&] { actions->EditAction()->trigger(); }));
    EXPECT_EQ(buttonText, "OK");
    // Still two presets, and the same copy pointer carries the new name: a user preset is changed
    // in place, where the shipped one gained a copy.
    EXPECT_EQ(presets->Presets().size(), 2u);
    EXPECT_EQ(copy->Name(), "Web Small");
    EXPECT_FALSE(QFile::exists(copyPath));
    // The new comment is longer than the old "small", so finding "smaller" proves that the file
    // was written again and not just renamed.
    EXPECT_TRUE(FileBytes(PresetFolder() + "/Web Small.cvxp").contains("smaller"));
    const QModelIndex row = Row(copy);
    EXPECT_EQ(row.sibling(row.row(), 0).data().toString(), "Web Small");
    EXPECT_EQ(row.sibling(row.row(), 4).data().toString(), "smaller");
}

TEST_F(ExportPresetTreeViewTest, CreatingAPresetAddsOneOfTheChosenFormatOnlyOnOk)
{
    Open();
    view->UpdateActions();
    ASSERT_TRUE(actions->CreatePresetMenu()->menuAction()->isEnabled());
    QAction* avi = nullptr;
    for (QAction* entry : actions->CreatePresetMenu()->actions()) {
        // The menu entries carry their format as data, so the entry is found by its type and not
        // by its place in the menu.
        if (entry->data().value<kesp::ui::exporter::PresetFormat>().type == "AVI")
            avi = entry;
    }
    ASSERT_NE(avi, nullptr);
    const struct {
        const char* what;
        bool ok;
        std::size_t presetsAfter;
    } cases[] = {{"cancelled", false, 0}, {"confirmed", true, 1}};
    // Both rows work on the same manager, so the counts build up: cancelling leaves 0 presets, and
    // confirming then gives 1.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        QString format;
        ASSERT_TRUE(zdtest::AnswerModalDialog<ExportPresetDialog>(
            [&](ExportPresetDialog* dialog) {
                // Read before the click, while the dialog is still open, and compared with the
                // menu entry afterwards.
                format = dialog->findChild<QLabel*>("labelFormat")->text();
                (row.ok ? dialog->OkButton() : dialog->CancelButton())->click();
            },
            [&] { avi->trigger(); }));
        EXPECT_EQ(format, avi->text());
        ASSERT_EQ(presets->Presets().size(), row.presetsAfter);
    }
    const ExportPresetPtr added = presets->Presets().front();
    EXPECT_EQ(added->FormatInfo().type, "AVI");
    EXPECT_TRUE(QFile::exists(PresetFolder() + "/" + added->Name() + ".cvxp"));
    EXPECT_EQ(view->SelectedPresets(ExportPresetTreeView::Every), std::vector<ExportPresetPtr>{added});
    EXPECT_FALSE(view->EmptyHint()->isVisible());
}

TEST_F(ExportPresetTreeViewTest, ANewPresetHiddenByTheSearchClearsIt)
{
    const ExportPresetPtr existing = AddPreset(*presets, "MP4");
    Open();
    QLineEdit search;
    // The filter is given the line edit itself and follows its text, which is how it can also
    // empty the field later.
    view->FilterProxyModel()->SetSearchText(&search);
    search.setText("zzz-nothing");
    // The filter may take up the typed text with a delay, so the test waits until the preset is
    // really hidden; otherwise the new one would be added to an unfiltered list.
    QTRY_VERIFY(!Row(existing).isValid());
    const ExportPresetPtr added = AddPreset(*presets, "WAV");
    ASSERT_NE(added, nullptr);
    // The field must be empty as soon as the preset has been added, whereas the row is awaited
    // below, since the filter may catch up later.
    EXPECT_TRUE(view->FilterProxyModel()->TypedSearchText().isEmpty());
    QTRY_VERIFY(Row(added).isValid());
    EXPECT_EQ(view->SelectedPresets(ExportPresetTreeView::Every), std::vector<ExportPresetPtr>{added});
}

TEST_F(ExportPresetTreeViewTest, TheExportPanelsPresetsTabListsTheDocumentsPresets)
{
    // The document brings its own preset manager, so this test uses that one and leaves the
    // fixture's manager and view alone.
    auto document = std::make_shared<kesp::ui::common::KespDocument>();
    document->SetProductEdition(5000);
    document->SetShortcutsController(kesp::ui::common::ShortcutsController::Create(5000, true));
    document->SetExportTaskManager(std::make_shared<ExportTaskManager>(5000, nullptr));
    const ExportPresetPtr user = AddPreset(*document->ExportPresetManager(), "WAV");
    std::unique_ptr<kesp::ui::ExportPanel> panel(dynamic_cast<kesp::ui::ExportPanel*>(
        kesp::ui::PanelFamily::Create(kesp::ui::common::PanelTypeExport, nullptr, nullptr, document)));
    ASSERT_NE(panel, nullptr);
    panel->resize(900, 500);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    auto* tabs = panel->findChild<QTabWidget*>("tabWidget");
    ASSERT_NE(tabs, nullptr);
    // The list is on the second tab, and a widget on a hidden tab is not visible.
    tabs->setCurrentIndex(1);

    auto* list = panel->findChild<ExportPresetTreeView*>("treeViewPresets");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(list->PresetModel()->IndexOfPreset(user).isValid());
    auto* remove = panel->findChild<QToolButton*>("toolButtonDeletePreset");
    auto* add = panel->findChild<QToolButton*>("toolButtonAddPreset");
    ASSERT_TRUE(remove && add);
    auto* content = panel->findChild<kesp::ui::exporter::ExportPanelWidget*>();
    ASSERT_NE(content, nullptr);
    // The button and the menu share one QAction, so text, enabled state and effect cannot differ
    // between them.
    EXPECT_EQ(remove->defaultAction(), content->PresetActions()->DeleteAction());
    EXPECT_EQ(add->menu(), content->PresetActions()->CreatePresetMenu());
    QStringList entries;
    for (QAction* action : content->PresetActions()->Menu()->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(entries,
              QStringList({"Create Preset", "Rename Preset...", "Edit Preset...", "-", "Make Default", "-",
                           "Delete Preset(s)", "Duplicate Preset(s)", "-", "Select All"}));
    EXPECT_EQ(content->PresetActions()->RenameAction()->shortcut(), QKeySequence(Qt::Key_F2));

    // Selecting the user preset in the tab and pressing the delete button removes its file.
    list->selectionModel()->select(list->FilterProxyModel()->mapFromSource(list->PresetModel()->IndexOfPreset(user)),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The selection alone has to enable the button here, since the test does not call
    // UpdateActions().
    ASSERT_TRUE(remove->isEnabled());
    zdtest::BoxAnswerer yes(QMessageBox::Yes);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(document->ExportPresetManager()->FindPreset(user->Name()), nullptr);
    EXPECT_EQ(yes.texts.size(), 1);

    // The add button's menu opens the preset dialog on a new preset of the picked format; its
    // name as typed there is the new preset's.
    QTimer pick;
    // Clicking the button does not return while its menu is open, so the entry is picked from a
    // timer that runs inside the menu's own event loop. The timer must be running before the
    // click; it returns without effect until the menu is showing.
    QObject::connect(&pick, &QTimer::timeout, [&pick] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        for (QAction* entry : menu->actions()) {
            if (entry->text() == "MPEG-4 (.mp4)") {
                // Stopped before the click, because the click leads to a modal dialog whose event
                // loop would let the timer fire again.
                pick.stop();
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
            }
        }
    });
    pick.start(20);
    ASSERT_TRUE(zdtest::AnswerModalDialog<ExportPresetDialog>(
        [](ExportPresetDialog* dialog) {
            dialog->NameEdit()->setText("From The Panel");
            dialog->OkButton()->click();
        },
        [&] { QTest::mouseClick(add, Qt::LeftButton); }));
    const ExportPresetPtr made = document->ExportPresetManager()->FindPreset("From The Panel");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->FormatInfo().type, "MP4");
    EXPECT_TRUE(QFile::exists(PresetFolder() + "/From The Panel.cvxp"));
    EXPECT_EQ(list->SelectedPresets(ExportPresetTreeView::Every), std::vector<ExportPresetPtr>{made});
}

TEST_F(ExportPresetTreeViewTest, TheKeysActOnlyWhileTheListHasFocus)
{
    const ExportPresetPtr user = AddPreset(*presets, "WAV");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(other);
    // The window owns the list: a failed check leaves nothing deleted twice.
    auto* list = new ExportPresetTreeView(&window);
    layout->addWidget(list);
    list->SetActions(actions);
    list->SetPresetManager(presets);
    window.resize(800, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Other programs on the shared X server may take its focus at any time: the window is made
    // Qt's active one again until the widget holds the focus.
    const auto focusOn = [&window](QWidget* widget) {
        // Up to 100 tries with a wait of 10 ms, so about a second at most, and no wait when the
        // focus is already there. The result is checked again at the end, because the last try may
        // have succeeded.
        for (int i = 0; i < 100 && !widget->hasFocus(); ++i) {
            QApplication::setActiveWindow(&window);
            widget->setFocus();
            QTest::qWait(10);
        }
        return widget->hasFocus();
    };
    list->UpdateActions();
    // The action has to be enabled beforehand; otherwise the first key press would leave the list
    // unselected for the wrong reason.
    ASSERT_TRUE(actions->SelectAllAction()->isEnabled());
    ASSERT_EQ(actions->SelectAllAction()->shortcut(), QKeySequence(QKeySequence::SelectAll));

    ASSERT_TRUE(focusOn(other));
    // With the focus in the line edit the same keys must not reach the list, although the action
    // is enabled and both widgets share a window.
    QTest::keyClick(other, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(list->SelectedPresets(ExportPresetTreeView::Every).empty());

    ASSERT_TRUE(focusOn(list));
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list->SelectedPresets(ExportPresetTreeView::Every), std::vector<ExportPresetPtr>{user});
}
