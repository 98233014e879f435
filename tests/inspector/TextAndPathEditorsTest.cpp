// The text and path row editors: real files and folders, Qt's own file dialogs answered as the
// user would, and the remembered folders and dialog geometry in the private settings.

#include "app/ScopedApplicationNames.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/ElidedLineEdit.h"
#include "inspector/StringEditorWidget.h"
#include "inspector/editors/DirectoryPathEditorWidget.h"
#include "inspector/editors/FilePathEditorWidget.h"
#include "platform/KnownFolders.h"
#include "support/FileDialogAnswer.h"
#include "support/TempFolder.h"
#include "widgets/StringEditorDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kesp::ui;
using namespace kesp::ui::common;
namespace platform = kesp::platform;

namespace {

// Both kinds of editor are built with this key, and a browse stores its folder under it in the
// "RecentFolders" group. Editors made one after the other therefore share one remembered folder.
const QString kKey = QStringLiteral("FootageFolder");

// Each test starts with no remembered folders and its own folder tree holding two shots, so the
// folder a browse opens in depends on what the test itself shows or stores. Browse drives a whole
// dialog round trip and returns the folder the dialog opened in.
class PathEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder remembered by an earlier test would take the place of the desktop as the start
        // folder, so the whole group goes first.
        QSettings().remove("RecentFolders");
        // The desktop folder may be missing on a test machine, and a dialog cannot start in a
        // folder that does not exist.
        QDir().mkpath(Desktop());
        QDir(m_root.Path()).mkpath("Footage/Shot1");
        QDir(m_root.Path()).mkpath("Footage/Shot2");
        // Touch opens a file but makes no folders, so the mkpath calls must come first.
        Touch("Footage/Shot1/plate.exr");
        Touch("Footage/Shot2/plate.exr");
    }

    static QString Desktop() { return platform::KnownFolders::Path(platform::KnownFolder::Desktop); }
    // Cleaned so that it can be compared as a string with what the editors and the settings hold:
    // "/" as separator, no doubled or trailing ones.
    QString Path(const QString& relative) const { return QDir::cleanPath(m_root.Path(relative)); }
    void Touch(const QString& relative) const
    {
        // Opening for writing is enough to create the empty file. A failed assertion here leaves
        // Touch alone; SetUp goes on.
        QFile file(m_root.Path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    /// Clicks the browse button; the dialog that opens reports its folder and is answered by
    /// choosing `choice` (relative to the root), or cancelled when it is empty.
    template <typename Editor>
    QString Browse(Editor* editor, const QString& choice)
    {
        // Filled inside the first callback and returned once the dialog is done. It stays empty if
        // that callback never runs, so a comparison with a real folder then fails.
        QString startFolder;
        zdtest::AnswerFileDialog(
            [&](QFileDialog* dialog) {
                // Answered once it is on screen: closing a window before it is mapped upsets
                // the X server's focus handling.
                EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
                // Read before the dialog is answered, because accepting a name in another folder
                // could move the dialog there.
                startFolder = QDir::cleanPath(dialog->directory().absolutePath());
                if (choice.isEmpty())
                    dialog->reject();
                else
                    zdtest::AcceptFileName(dialog, Path(choice));
            },
            [&] { editor->template findChild<QToolButton*>(BrowseName(editor))->click(); });
        return startFolder;
    }
    // The overload is picked by the editor's type alone; the pointer is not used. Browse compiles
    // for a further editor class only once it has an overload here too.
    static const char* BrowseName(FilePathEditorWidget*) { return "toolButtonFile"; }
    static const char* BrowseName(DirectoryPathEditorWidget*) { return "toolButtonDirectory"; }

    // Being a member, it is in place before SetUp opens a default QSettings, which takes its
    // location from the application's names. As the first member it is also destroyed last.
    ScopedApplicationNames m_names;
    zdtest::TempFolder m_root;
};

// Takes the widget over and hands it back sized, shown and exposed. The check is an EXPECT because
// an ASSERT cannot be used in a function that returns a value.
template <typename W>
std::unique_ptr<W> ShownEditor(std::unique_ptr<W> widget)
{
    widget->resize(300, 22);
    widget->show();
    QApplication::setActiveWindow(widget.get());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    return widget;
}

// The mode is a plain int, so a test can also pass a number that the editor does not know.
std::unique_ptr<FilePathEditorWidget> FileEditor(int mode = FilePathEditorWidget::OpenFile)
{
    return ShownEditor(std::make_unique<FilePathEditorWidget>(mode, "Images (*.exr *.png)", kKey));
}

std::unique_ptr<DirectoryPathEditorWidget> DirectoryEditor()
{
    return ShownEditor(std::make_unique<DirectoryPathEditorWidget>(kKey));
}

bool IsValid(FilePathEditorWidget* editor)
{
    // A property that was never set reads as false, so a test that expects true also proves that
    // the editor has set it.
    return editor->findChild<kivo::ElidedLineEdit*>("filePathEdit")->property("valid").toBool();
}

} // namespace

TEST_F(PathEditors, TheFirstBrowseStartsOnTheDesktopAndAPickIsRememberedForTheKey)
{
    auto editor = FileEditor();
    QSignalSpy edited(editor.get(), &FilePathEditorWidget::PathEdited);
    // Nothing is shown and nothing is remembered yet, which leaves the desktop.
    EXPECT_EQ(Browse(editor.get(), "Footage/Shot1/plate.exr"), QDir::cleanPath(Desktop()));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(editor->Path(), Path("Footage/Shot1/plate.exr"));
    EXPECT_EQ(editor->findChild<kivo::ElidedLineEdit*>("filePathEdit")->text(), Path("Footage/Shot1/plate.exr"));
    EXPECT_TRUE(IsValid(editor.get()));
    // The folder is stored, not the file: picking Footage/Shot1/plate.exr leaves Footage/Shot1.
    EXPECT_EQ(KespUserPref::Value("RecentFolders", kKey).toString(), Path("Footage/Shot1"));

    // Another row of the same kind, showing nothing that exists, starts in the remembered folder.
    auto other = FileEditor();
    other->SetPath(Path("Gone/plate.exr"));
    EXPECT_FALSE(IsValid(other.get())) << "a missing file is marked";
    // An empty choice cancels the dialog, so this call just reads where it started.
    EXPECT_EQ(Browse(other.get(), ""), Path("Footage/Shot1"));
}

TEST_F(PathEditors, ABrowseStartsInTheShownPathsFolder)
{
    auto editor = FileEditor(FilePathEditorWidget::SaveFile);
    editor->SetPath(Path("Footage/Shot2/plate.exr"));
    // No folder is remembered at this point, so Shot2 can come from the shown path alone.
    EXPECT_EQ(Browse(editor.get(), "Footage/Shot2/out.png"), Path("Footage/Shot2"));
    EXPECT_EQ(editor->Path(), Path("Footage/Shot2/out.png"));
    EXPECT_FALSE(IsValid(editor.get())) << "a file still to be written does not exist yet";
}

TEST_F(PathEditors, CancelChangesNothing)
{
    auto editor = FileEditor();
    editor->SetPath(Path("Footage/Shot1/plate.exr"));
    QSignalSpy edited(editor.get(), &FilePathEditorWidget::PathEdited);
    Browse(editor.get(), "");
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(editor->Path(), Path("Footage/Shot1/plate.exr"));
    // A cancelled dialog must not store its folder, although it had opened in one that exists.
    EXPECT_FALSE(KespUserPref::Contains("RecentFolders", kKey));
}

TEST_F(PathEditors, AGoneRememberedFolderStartsOnTheDesktop)
{
    // "Removed" is never created below the root: the setting is there, but its folder is not.
    KespUserPref::SetValue("RecentFolders", kKey, Path("Removed"));
    auto editor = FileEditor();
    EXPECT_EQ(Browse(editor.get(), ""), QDir::cleanPath(Desktop()));
}

TEST_F(PathEditors, AnUnknownModeBrowsesNothing)
{
    auto editor = FileEditor(2);
    QSignalSpy edited(editor.get(), &FilePathEditorWidget::PathEdited);
    // Called directly instead of through the helper, which waits to answer a dialog that must not
    // appear here.
    EXPECT_FALSE(editor->Browse());
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(PathEditors, SetPathIsSilentAndClearAlwaysEmits)
{
    auto editor = FileEditor();
    QSignalSpy edited(editor.get(), &FilePathEditorWidget::PathEdited);
    editor->SetPath(Path("Footage/Shot1/plate.exr"));
    // The second call sets the same path again; neither a change nor a repetition may emit.
    editor->SetPath(Path("Footage/Shot1/plate.exr"));
    EXPECT_EQ(edited.count(), 0);
    // A path stored by another system keeps its form; "/" is the native separator here.
    editor->SetPath("C:\\Projects\\plate.exr");
    EXPECT_EQ(editor->Path(), "C:\\Projects\\plate.exr");
    EXPECT_FALSE(IsValid(editor.get()));

    // The first round clears a stored path, the second an empty one; the count must go from 1 to 2
    // all the same.
    for (int i = 0; i < 2; ++i) {
        editor->findChild<QToolButton*>("toolButtonClear")->click();
        EXPECT_EQ(edited.count(), i + 1) << "even when already empty";
        EXPECT_EQ(editor->Path(), "");
        EXPECT_TRUE(IsValid(editor.get())) << "an empty path is valid";
    }
}

TEST_F(PathEditors, TheDirectoryEditorRemembersTheChosenFoldersParent)
{
    auto editor = DirectoryEditor();
    QSignalSpy edited(editor.get(), &DirectoryPathEditorWidget::PathEdited);
    EXPECT_EQ(Browse(editor.get(), "Footage/Shot1"), QDir::cleanPath(Desktop()));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(editor->Path(), Path("Footage/Shot1"));
    const QString remembered = KespUserPref::Value("RecentFolders", kKey).toString();
    // Choosing Footage/Shot1 stores Footage, so the next browse opens where the chosen folder and
    // its neighbours are listed.
    EXPECT_EQ(remembered, Path("Footage"));
    EXPECT_FALSE(remembered.contains('\\'));

    auto other = DirectoryEditor();
    EXPECT_EQ(Browse(other.get(), ""), Path("Footage"));
    // A shown folder that exists starts the browse in its parent.
    other->SetPath(Path("Footage/Shot2"));
    EXPECT_EQ(Browse(other.get(), ""), Path("Footage"));
    other->findChild<QToolButton*>("toolButtonClear")->click();
    EXPECT_EQ(other->Path(), "");
}

// ---- text ----------------------------------------------------------------------------------

class StringEditor : public ::testing::Test {
protected:
    // Without this, geometry left by an earlier run would satisfy the check that cancelling stores
    // it.
    void SetUp() override { QSettings().remove("StringEditorDialog"); }

    /// Runs the dialog through the edit button; `step` answers it.
    void Edit(StringEditorWidget* widget, const std::function<void(StringEditorDialog*)>& step)
    {
        // The answer is queued before the click because the click does not return until the dialog
        // has closed; the timer fires in the dialog's own event loop. The step must therefore
        // accept or reject, or the test hangs.
        StringEditorDialog* dialog = widget->Dialog();
        QTimer::singleShot(0, dialog, [dialog, step] {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            step(dialog);
        });
        widget->findChild<QToolButton*>("getStringButton")->click();
    }

    ScopedApplicationNames m_names;
};

TEST_F(StringEditor, LinesShowAsOneLineAndTheDialogKeepsThem)
{
    auto widget = ShownEditor(std::make_unique<StringEditorWidget>("<NO DATA>"));
    EXPECT_EQ(widget->Text(), "<NO DATA>");
    QSignalSpy edited(widget.get(), &StringEditorWidget::StringEdited);
    widget->SetText("First line\nSecond  line\n");
    // The label turns each run of white space into one space and drops it at the end, while Text()
    // keeps the line breaks and the double space.
    EXPECT_EQ(widget->Label()->text(), "First line Second line");
    EXPECT_EQ(edited.count(), 0);

    QString shownInDialog;
    Edit(widget.get(), [&](StringEditorDialog* dialog) {
        shownInDialog = dialog->TextEdit()->toPlainText();
        dialog->TextEdit()->setPlainText("One\nTwo");
        dialog->accept();
    });
    EXPECT_EQ(shownInDialog, "First line\nSecond  line\n");
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(widget->Text(), "One\nTwo");
    EXPECT_EQ(widget->Label()->text(), "One Two");
}

TEST_F(StringEditor, ALongTextLosesItsMiddleAndWideningShowsMore)
{
    auto widget = ShownEditor(std::make_unique<StringEditorWidget>());
    widget->resize(200, 22);
    // Eighty wide letters cannot fit in 200 pixels but do fit in 2000. The distinct first and last
    // words show that the cut falls in the middle.
    const QString text = "Beginning " + QString(80, QChar('m')) + " End";
    widget->SetText(text);
    // Polled, since the label may be laid out again only when the event loop runs. 0x2026 is the
    // ellipsis character.
    QTRY_VERIFY(widget->Label()->text().contains(QChar(0x2026)));
    const QString narrow = widget->Label()->text();
    EXPECT_TRUE(narrow.startsWith("Beg")) << narrow.toStdString();
    EXPECT_TRUE(narrow.endsWith("End")) << narrow.toStdString();
    widget->resize(2000, 22);
    QTRY_COMPARE(widget->Label()->text(), text);
    EXPECT_EQ(widget->Text(), text);
}

TEST_F(StringEditor, CancelKeepsTheTextAndStoresTheGeometry)
{
    auto widget = ShownEditor(std::make_unique<StringEditorWidget>());
    widget->SetText("keep");
    QSignalSpy edited(widget.get(), &StringEditorWidget::StringEdited);
    Edit(widget.get(), [&](StringEditorDialog* dialog) {
        dialog->TextEdit()->setPlainText("changed");
        dialog->reject();
    });
    EXPECT_EQ(widget->Text(), "keep");
    EXPECT_EQ(edited.count(), 0);
    // The text is thrown away on cancel, but the size and place of the window are kept.
    EXPECT_TRUE(KespUserPref::Contains("StringEditorDialog", "Geometry"));
}

TEST_F(StringEditor, ClearAlwaysEmits)
{
    auto widget = ShownEditor(std::make_unique<StringEditorWidget>());
    widget->SetText("something");
    QSignalSpy edited(widget.get(), &StringEditorWidget::StringEdited);
    for (int i = 0; i < 2; ++i) {
        widget->findChild<QToolButton*>("clearButton")->click();
        EXPECT_EQ(edited.count(), i + 1);
        EXPECT_EQ(widget->Text(), "");
        EXPECT_EQ(widget->Label()->text(), "");
    }
}
