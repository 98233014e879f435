/*
 * Tests the dialog's frame and behaviour: outer size, title bar buttons, default button,
 * rejection, double clicks and dragging by the title bar. Most cases build a small form around a
 * real dialog, show it, send key or mouse events and then look at signals, visibility or position.
 * The dialog deletes itself on close, so the form tracks it through a guarded pointer, and tests
 * that close it check that pointer instead of touching the dialog again.
 */
#include "widgets/KespDialog.h"

#include "WindowInput.h"
#include "widgets/KespDialogTitleBar.h"
#include "widgets/WindowBorder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace kesp::ui::common;

namespace {

/// A dialog whose form is one line edit of a fixed size, OK and Cancel.
struct FormDialog {
    // Turns null when the dialog deletes itself on close. The widgets below are plain pointers to
    // children of the content widget, so they must not be used once the dialog is gone.
    QPointer<KespDialog> dialog;
    QLineEdit* edit = nullptr;
    QToolButton* ok = nullptr;
    QToolButton* cancel = nullptr;

    explicit FormDialog(FramelessFlags flags, const QString& title = "Project Settings")
        : dialog(new KespDialog(title, nullptr, flags))
    {
        QWidget* content = dialog->ContentWidget();
        // With the content fixed, the outer size depends only on what the dialog adds around it.
        content->setFixedSize(240, 120);
        auto* layout = new QVBoxLayout(content);
        edit = new QLineEdit(content);
        ok = new QToolButton(content);
        cancel = new QToolButton(content);
        layout->addWidget(edit);
        layout->addWidget(cancel);
        layout->addWidget(ok);
        QObject::connect(ok, &QToolButton::clicked, dialog.data(), &QDialog::accept);
        QObject::connect(cancel, &QToolButton::clicked, dialog.data(), &QDialog::reject);
    }
    ~FormDialog()
    {
        // A test may have closed the dialog already, hence the check. Closing posts a deferred
        // delete, which is flushed next; the final delete covers a dialog that is still alive and
        // does nothing on null.
        if (dialog)
            dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete dialog.data();
    }

    // Returns false if the window is not exposed in time, which callers turn into a test failure
    // before sending input.
    bool Show()
    {
        dialog->show();
        return QTest::qWaitForWindowExposed(dialog.data());
    }

    QList<WindowBorder*> Borders() const { return dialog->findChildren<WindowBorder*>(); }
};

struct SizeRow {
    FramelessFlags flags;
    bool stripsShown;
    QSize extra; // outer size minus the content's
};

class DialogChrome : public ::testing::TestWithParam<SizeRow> { };

TEST_P(DialogChrome, OuterSizeIsContentPlusTitleBarMarginsAndStrips)
{
    const SizeRow row = GetParam();
    FormDialog form(row.flags);
    ASSERT_TRUE(form.Show());

    EXPECT_EQ(form.dialog->size(), QSize(240, 120) + row.extra);
    EXPECT_EQ(form.dialog->TitleBar()->height(), 30);
    // The four strips exist with or without Resizable; the flag decides only whether they are
    // shown.
    ASSERT_EQ(form.Borders().size(), 4);
    for (WindowBorder* border : form.Borders()) {
        EXPECT_EQ(border->isVisible(), row.stripsShown);
        // Thickness is the height of a top or bottom strip but the width of a left or right one;
        // the other dimension runs along the window's edge.
        const bool horizontal = border->Position() == BorderTop || border->Position() == BorderBottom;
        EXPECT_EQ(horizontal ? border->height() : border->width(), 3);
    }
    // Compared as a whole, so an additional window hint fails the test too.
    EXPECT_EQ(form.dialog->windowFlags(), Qt::Dialog | Qt::FramelessWindowHint);
    EXPECT_EQ(form.dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(form.dialog->testAttribute(Qt::WA_DeleteOnClose));
}

// Without strips the dialog adds a margin of 1 on each side and the 30 high title bar: 240 + 2 =
// 242 by 120 + 32 = 152. Shown strips add 3 on each side, giving 248 x 158; hidden ones take no
// space.
INSTANTIATE_TEST_SUITE_P(Flags, DialogChrome,
                         ::testing::Values(SizeRow{NoFramelessFlags, false, QSize(2, 32)},
                                           SizeRow{Resizable, true, QSize(8, 38)}));

struct ButtonRow {
    // A plain number, so that a row can combine flags, as in 5 = 1 + 4 for dock and maximize; the
    // test casts it to FramelessFlags.
    unsigned flags;
    bool dock, minimize, maximize;
};

class TitleBarButtons : public ::testing::TestWithParam<ButtonRow> { };

TEST_P(TitleBarButtons, OnlyThePassedButtonsShowBesideClose)
{
    const ButtonRow row = GetParam();
    FormDialog form(static_cast<FramelessFlags>(row.flags));
    ASSERT_TRUE(form.Show());
    KespDialogTitleBar* bar = form.dialog->TitleBar();
    EXPECT_EQ(bar->DockButton()->isVisible(), row.dock);
    EXPECT_EQ(bar->MinimizeButton()->isVisible(), row.minimize);
    EXPECT_EQ(bar->MaximizeButton()->isVisible(), row.maximize);
    EXPECT_TRUE(bar->CloseButton()->isVisible());
    EXPECT_EQ(bar->property("fill-background").toString(), "dialog-title");
}

// The values 1, 2 and 4 each bring up one button, 5 brings up two, and 8 brings up none of the
// three.
INSTANTIATE_TEST_SUITE_P(Flags, TitleBarButtons,
                         ::testing::Values(ButtonRow{0, false, false, false}, ButtonRow{8, false, false, false},
                                           ButtonRow{1, true, false, false}, ButtonRow{2, false, true, false},
                                           ButtonRow{4, false, false, true}, ButtonRow{5, true, false, true}));

TEST(KespDialog, TitleBarKeepsTheConstructorsTitle)
{
    FormDialog form(NoFramelessFlags, "Edit Text");
    EXPECT_EQ(form.dialog->windowTitle(), "Edit Text");
    EXPECT_EQ(form.dialog->TitleBar()->TitleLabel()->text(), "Edit Text");
    // The label takes its text at construction and does not follow later changes of the window
    // title.
    form.dialog->setWindowTitle("Something Else");
    EXPECT_EQ(form.dialog->TitleBar()->TitleLabel()->text(), "Edit Text");
}

TEST(KespDialog, ReturnInALineEditClicksTheDefaultButton)
{
    FormDialog form(NoFramelessFlags);
    form.dialog->SetDefaultButton(form.ok);
    ASSERT_TRUE(form.Show());
    form.edit->setFocus();
    QSignalSpy clicked(form.ok, &QToolButton::clicked);
    QTest::keyClick(form.edit, Qt::Key_Return);
    // Return only starts the click: the button is down now, and clicked arrives later from the
    // event loop, hence the wait. Accepting then deletes the dialog together with the button, so
    // the last check uses only the QPointer.
    EXPECT_TRUE(form.ok->isDown()) << "the click is animated";
    ASSERT_TRUE(clicked.wait(20000));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(zdtest::WaitFor([&] { return form.dialog.isNull(); })) << "accepted, closed and deleted";
}

TEST(KespDialog, ReturnWithoutADefaultButtonDoesNothing)
{
    FormDialog form(NoFramelessFlags);
    ASSERT_TRUE(form.Show());
    form.edit->setFocus();
    QSignalSpy clicked(form.ok, &QToolButton::clicked);
    QTest::keyClick(form.edit, Qt::Key_Return);
    QTest::keyClick(form.edit, Qt::Key_Enter);
    // A default click would arrive with a delay, so counting right after the key presses would
    // prove nothing.
    QTest::qWait(200);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_TRUE(form.dialog->isVisible());
}

TEST(KespDialog, DefaultButtonDestroyedBeforeReturnIsSkipped)
{
    FormDialog form(NoFramelessFlags);
    form.dialog->SetDefaultButton(form.ok);
    // The dialog was told about this button and has to notice that it is gone, or Return would
    // click a destroyed widget.
    delete form.ok;
    ASSERT_TRUE(form.Show());
    form.edit->setFocus();
    QTest::keyClick(form.edit, Qt::Key_Return);
    EXPECT_TRUE(form.dialog->isVisible());
}

// Three ways to the same result: a key, the title bar's button and a form button connected to
// QDialog::reject.
enum class RejectBy { Escape, CloseButton, CancelButton };

struct RejectRow {
    RejectBy way;
    bool rejectEnabled;
};

class Rejection : public ::testing::TestWithParam<RejectRow> { };

TEST_P(Rejection, ClosesOnlyWhileRejectIsEnabled)
{
    const RejectRow row = GetParam();
    FormDialog form(NoFramelessFlags);
    form.dialog->SetRejectEnabled(row.rejectEnabled);
    ASSERT_TRUE(form.Show());
    QSignalSpy rejected(form.dialog.data(), &QDialog::rejected);
    switch (row.way) {
    case RejectBy::Escape: QTest::keyClick(form.dialog.data(), Qt::Key_Escape); break;
    case RejectBy::CloseButton: QTest::mouseClick(form.dialog->TitleBar()->CloseButton(), Qt::LeftButton); break;
    case RejectBy::CancelButton: QTest::mouseClick(form.cancel, Qt::LeftButton); break;
    }
    // Deletion on close is only posted, so it is carried out here before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (row.rejectEnabled) {
        EXPECT_EQ(rejected.count(), 1);
        EXPECT_TRUE(form.dialog.isNull()) << "deleted on close";
    } else {
        EXPECT_EQ(rejected.count(), 0);
        ASSERT_FALSE(form.dialog.isNull());
        EXPECT_TRUE(form.dialog->isVisible());
        // Allowed again so that the close() in the form's destructor is not held back.
        form.dialog->SetRejectEnabled(true);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, Rejection,
                         ::testing::Values(RejectRow{RejectBy::Escape, true}, RejectRow{RejectBy::Escape, false},
                                           RejectRow{RejectBy::CloseButton, true},
                                           RejectRow{RejectBy::CloseButton, false},
                                           RejectRow{RejectBy::CancelButton, true},
                                           RejectRow{RejectBy::CancelButton, false}));

/// Press, release, double-click and release: what the window system delivers for a double click.
void DoubleClick(QWidget* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
    if (!button)
        return;
    const QPoint centre = button->rect().center();
    // QWidget treats a double click as another press by default, so with the release that follows
    // a button could act a second time. sendEvent delivers at once, so the event can live on the
    // stack.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, centre, button->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(button, &dbl);
    if (button)
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, centre);
}

TEST(KespDialog, DoubleClickingATitleBarButtonActsOnce)
{
    FormDialog form(MinimizeButton);
    ASSERT_TRUE(form.Show());
    QSignalSpy minimized(form.dialog.data(), &KespDialog::SignalMinimizeWindow);
    DoubleClick(form.dialog->TitleBar()->MinimizeButton());
    // The whole sequence holds two presses and two releases, yet the window may be asked to
    // minimize only once.
    EXPECT_EQ(minimized.count(), 1);

    QSignalSpy finished(form.dialog.data(), &QDialog::finished);
    // Guarded, because the click closes the dialog and may take the button with it; the second
    // event is sent only if the button is still there.
    QPointer<QToolButton> close = form.dialog->TitleBar()->CloseButton();
    QTest::mouseClick(close, Qt::LeftButton);
    if (close) {
        const QPoint centre = close->rect().center();
        QMouseEvent dbl(QEvent::MouseButtonDblClick, centre, close->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(close, &dbl);
    }
    // The late double click reaches a dialog that has already finished and must not finish it
    // again.
    EXPECT_EQ(finished.count(), 1);
}

TEST(KespDialog, DockButtonIsReEmittedByTheDialog)
{
    FormDialog form(DockButton);
    ASSERT_TRUE(form.Show());
    // The button sits in the title bar, but the signal is expected from the dialog, once per
    // click.
    QSignalSpy docked(form.dialog.data(), &KespDialog::SignalDockWindow);
    QTest::mouseClick(form.dialog->TitleBar()->DockButton(), Qt::LeftButton);
    EXPECT_EQ(docked.count(), 1);
}

TEST(KespDialogTitleBar, MaximizedStateSwapsTheIconAndToolTip)
{
    // The bar works without a dialog around it, and its style selects a different background name
    // from the dialog's own title bar.
    KespDialogTitleBar bar("Container", MaximizeButton, nullptr, TitleStyle::ContainerTitle);
    EXPECT_EQ(bar.property("fill-background").toString(), "container-title");
    // Set and then cleared, so both the icon and the tool tip are seen to change in each
    // direction.
    bar.SetMaximized(true);
    EXPECT_EQ(bar.MaximizeButton()->property("icon-image").toString(), "restore-window");
    EXPECT_EQ(bar.MaximizeButton()->toolTip(), "Restore Down");
    bar.SetMaximized(false);
    EXPECT_EQ(bar.MaximizeButton()->property("icon-image").toString(), "maximize-window");
    EXPECT_EQ(bar.MaximizeButton()->toolTip(), "Maximize");
}

struct MoveRow {
    Qt::MouseButton button;
    bool moves;
};

class TitleBarDrag : public ::testing::TestWithParam<MoveRow> { };

TEST_P(TitleBarDrag, OnlyTheLeftButtonMovesTheWindow)
{
    const MoveRow row = GetParam();
    FormDialog form(NoFramelessFlags);
    form.dialog->move(300, 200);
    ASSERT_TRUE(form.Show());
    // Read after showing, since the window system may not place the window exactly where move()
    // asked.
    const QPoint start = form.dialog->pos();
    KespDialogTitleBar* bar = form.dialog->TitleBar();
    const QPoint grip(40, 15);
    const QPoint pressGlobal = bar->mapToGlobal(grip);

    zdtest::Press(bar, grip, row.button);
    zdtest::MoveGlobal(form.dialog, pressGlobal + QPoint(60, 40));
    // From (300, 200) a left drag by (60, 40) ends at (360, 240); with the right button the window
    // stays at its start.
    const QPoint expected = row.moves ? start + QPoint(60, 40) : start;
    EXPECT_TRUE(zdtest::WaitFor([&] { return form.dialog->pos() == expected; }, 20000))
        << form.dialog->pos().x() << "," << form.dialog->pos().y();
    // The same mouse point again must change nothing: adding the offset twice would end at (420,
    // 280).
    zdtest::MoveGlobal(form.dialog, pressGlobal + QPoint(60, 40));
    // The release goes to the native window, so the grip is converted from title bar to dialog
    // coordinates.
    QTest::mouseRelease(form.dialog->windowHandle(), row.button, Qt::NoModifier, bar->mapTo(form.dialog, grip));
    // With the right button the wait above succeeds at once, as the window is already at its
    // start, so this check also catches a move that comes later.
    EXPECT_EQ(form.dialog->pos(), expected);
}

INSTANTIATE_TEST_SUITE_P(Buttons, TitleBarDrag,
                         ::testing::Values(MoveRow{Qt::LeftButton, true}, MoveRow{Qt::RightButton, false}));

} // namespace
