/*
 * Drives the row editor's text dialog as a user would: opening, typing, leaving and reopening it.
 * EditText blocks while the dialog is open, so the tests hand their actions to Edit, which queues
 * them to run inside that call. Results are carried out in captured locals and checked once the
 * dialog has closed. The settings group is cleared before each test, since the dialog's geometry
 * is kept there.
 */
#include "widgets/StringEditorDialog.h"

#include "WindowInput.h"
#include "app/ScopedApplicationNames.h"
#include "common/settings/KespUserPref.h"
#include "inspector/StringEditorWidget.h"
#include "widgets/KespDialogTitleBar.h"
#include "widgets/WindowBorder.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSettings>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace kesp::ui::common;

namespace {

/// The row editor with a fresh settings store under the editor's names.
class StringEditing : public ::testing::Test {
protected:
    void SetUp() override { QSettings().remove("StringEditorDialog"); }

    /// Runs `step` on the shown dialog while `EditText` runs.
    bool Edit(std::function<void(StringEditorDialog*)> step)
    {
        StringEditorDialog* dialog = m_widget.Dialog();
        // Queued before EditText is entered, this runs once the dialog's event loop is turning.
        // The step must close the dialog, or EditText does not return.
        QTimer::singleShot(0, dialog, [dialog, step] {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            step(dialog);
        });
        return m_widget.EditText();
    }

    static QToolButton* Button(StringEditorDialog* dialog, const char* name)
    {
        return dialog->findChild<QToolButton*>(name);
    }

    // Declared before the widget, so the names are in force before it is built and until after it
    // is destroyed.
    ScopedApplicationNames m_names;
    StringEditorWidget m_widget;
};

TEST_F(StringEditing, DialogIsTheResizableEditTextForm)
{
    StringEditorDialog* dialog = m_widget.Dialog();
    EXPECT_EQ(dialog->objectName(), "StringEditorDialog");
    EXPECT_EQ(dialog->windowTitle(), "Edit Text");
    EXPECT_FALSE(dialog->testAttribute(Qt::WA_DeleteOnClose)) << "the row editor keeps its dialog";
    EXPECT_EQ(dialog->TextEdit()->lineWrapMode(), QPlainTextEdit::NoWrap);
    for (WindowBorder* border : dialog->findChildren<WindowBorder*>())
        EXPECT_FALSE(border->isHidden());
}

TEST_F(StringEditing, ALongLineStaysOnOneLineAndScrolls)
{
    m_widget.SetText(QString(400, QChar('x')));
    bool oneLine = false, scrolls = false;
    Edit([&](StringEditorDialog* dialog) {
        // The line layout and scroll range are read while the dialog is shown, because they depend
        // on its real size.
        QTextBlock block = dialog->TextEdit()->document()->firstBlock();
        oneLine = block.layout()->lineCount() == 1;
        scrolls = dialog->TextEdit()->horizontalScrollBar()->maximum() > 0;
        dialog->reject();
    });
    EXPECT_TRUE(oneLine);
    EXPECT_TRUE(scrolls);
}

TEST_F(StringEditing, ReturnAddsALineAndOnlyOkAccepts)
{
    m_widget.SetText("Title");
    bool openAfterReturn = false;
    const bool accepted = Edit([&](StringEditorDialog* dialog) {
        QPlainTextEdit* edit = dialog->TextEdit();
        edit->setFocus();
        // Both Return and the keypad's Enter must insert a line break. Starting from "Title", the
        // keys give "Title\nSecond\n".
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, "Second");
        QTest::keyClick(edit, Qt::Key_Enter);
        // Gives a close set off by either key time to happen before visibility is read.
        QTest::qWait(150);
        openAfterReturn = dialog->isVisible();
        QTest::mouseClick(Button(dialog, "toolButtonOK"), Qt::LeftButton);
    });
    EXPECT_TRUE(openAfterReturn);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(m_widget.Text(), "Title\nSecond\n") << "the cursor starts at the end of the text";
}

// The ways out of the dialog that must discard the edit; each runs as its own test case.
enum class LeaveBy { Cancel, Escape, CloseButton };

class StringEditingLeft : public StringEditing, public ::testing::WithParamInterface<LeaveBy> { };

TEST_P(StringEditingLeft, LeavesTheValueUnchanged)
{
    m_widget.SetText("keep me");
    const bool accepted = Edit([&](StringEditorDialog* dialog) {
        dialog->TextEdit()->setFocus();
        // The text is really altered first, otherwise an unchanged value would prove nothing.
        QTest::keyClicks(dialog->TextEdit(), " changed");
        switch (GetParam()) {
        case LeaveBy::Cancel: QTest::mouseClick(Button(dialog, "toolButtonCancel"), Qt::LeftButton); break;
        case LeaveBy::Escape: QTest::keyClick(dialog->TextEdit(), Qt::Key_Escape); break;
        case LeaveBy::CloseButton: QTest::mouseClick(dialog->TitleBar()->CloseButton(), Qt::LeftButton); break;
        }
    });
    EXPECT_FALSE(accepted);
    EXPECT_EQ(m_widget.Text(), "keep me");
    ASSERT_NE(m_widget.Dialog(), nullptr) << "the kept dialog survives its close";
}

INSTANTIATE_TEST_SUITE_P(Ways, StringEditingLeft,
                         ::testing::Values(LeaveBy::Cancel, LeaveBy::Escape, LeaveBy::CloseButton));

TEST_F(StringEditing, ReopensWithTheGeometryItHadWhenClosed)
{
    const QRect resized(140, 90, 420, 330);
    Edit([&](StringEditorDialog* dialog) {
        dialog->setGeometry(resized);
        // A window system may apply a new geometry late, so closing waits until it has arrived;
        // the geometry at closing is what gets stored.
        ASSERT_TRUE(zdtest::WaitFor([&] { return dialog->geometry() == resized; }));
        // Leaving by reject stores the geometry too; it does not take an accepted edit.
        dialog->reject();
    });
    EXPECT_TRUE(KespUserPref::Contains("StringEditorDialog", "Geometry"));

    // A new row editor, as after a restart of the program.
    StringEditorWidget other;
    QRect reopened;
    StringEditorDialog* dialog = other.Dialog();
    QTimer::singleShot(0, dialog, [&] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // The result of this wait is not checked here. The geometry is recorded either way and
        // compared after the dialog has closed, so a mismatch shows both rectangles.
        zdtest::WaitFor([&] { return dialog->geometry() == resized; }, 20000);
        reopened = dialog->geometry();
        dialog->accept();
    });
    other.EditText();
    EXPECT_EQ(reopened, resized);
}

TEST_F(StringEditing, DamagedStoredGeometryOpensWithTheDefaultSize)
{
    KespUserPref::SetValue("StringEditorDialog", "Geometry", "not a geometry");
    // A neighbour in the same group, to show that an unreadable geometry does not cost the other
    // stored values.
    KespUserPref::SetValue("StringEditorDialog", "Other", 7);
    QSize opened;
    Edit([&](StringEditorDialog* dialog) {
        opened = dialog->size();
        dialog->reject();
    });
    // Lower bounds only, so a larger opening size passes as well.
    EXPECT_GE(opened.width(), 280);
    EXPECT_GE(opened.height(), 271);
    EXPECT_EQ(KespUserPref::Value("StringEditorDialog", "Other").toInt(), 7);
}

} // namespace
