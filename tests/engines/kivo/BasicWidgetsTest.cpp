/*
 * Checks small Qt widgets through what a user or caller can observe: displayed text, signals,
 * saved settings and the dialogs they open. The header tests share one QSettings group, which they
 * remove before and after use so that no layout leaks from one test or run into another. The
 * colour dialog tests click a swatch, and the click does not return until the dialog is closed, so
 * a polling timer started beforehand finds the dialog and answers it. The native-picker switch is
 * static state, so its test leaves it at the value it started from.
 */
#include "engines/kivo/ColorBlockWidget.h"
#include "engines/kivo/ColorPickerToolButton.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/kivo/KespTreeView.h"

#include <QApplication>
#include <QColorDialog>
#include <QHeaderView>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace kesp::ui::kivo;

namespace {

TEST(ElidedLabelTest, ElidesOnlyWhatDoesNotFit)
{
    ElidedLabel label;
    label.setText("short");
    label.resize(400, 20);
    EXPECT_EQ(label.DisplayedText(), "short");
    // The label is still 400 pixels wide, far too narrow for 200 wide letters, so the shown text
    // must end in the ellipsis character, U+2026.
    label.setText(QString(200, QChar('w')));
    EXPECT_TRUE(label.DisplayedText().endsWith(QChar(0x2026)));
    // It can shrink below the long text, and it never asks for more than its maximum width.
    EXPECT_LT(label.minimumSizeHint().width(), label.fontMetrics().horizontalAdvance(label.text()));
    // The long text is still set here, so the size hint would exceed 120 if the maximum were not
    // applied to it.
    label.setMaximumWidth(120);
    EXPECT_LE(label.sizeHint().width(), 120);
}

TEST(ColorBlockWidgetTest, SetColorIsSilentUnlessAsked)
{
    ColorBlockWidget block;
    QSignalSpy changed(&block, &ColorBlockWidget::ColorWasChanged);
    // Without the second argument the colour changes but no signal is sent; passing true, as
    // below, asks for the announcement.
    block.SetColor(Qt::red);
    EXPECT_EQ(block.Color(), QColor(Qt::red));
    EXPECT_EQ(changed.count(), 0);
    block.SetColor(Qt::blue, true);
    ASSERT_EQ(changed.count(), 1);
    // The signal's second argument tells a colour set by code (false) from one the user settled on
    // in the dialog (true).
    EXPECT_FALSE(changed.at(0).at(1).toBool());
    block.SetColor(Qt::blue, true);
    EXPECT_EQ(changed.count(), 1) << "an unchanged colour is not announced";
}

TEST(ColorPickerToolButtonTest, EscapeGivesUpThePick)
{
    auto button = std::make_unique<ColorPickerToolButton>();
    button->setGeometry(300, 300, 40, 30);
    // The button must be shown before the click, because windowHandle() is null until the native
    // window exists.
    button->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(button.get()));
    QSignalSpy cancelled(button.get(), &ColorPickerToolButton::PickCancelled);
    QTest::mouseClick(button->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    ASSERT_TRUE(button->IsPicking());
    QTest::keyClick(button.get(), Qt::Key_Escape);
    EXPECT_FALSE(button->IsPicking());
    EXPECT_EQ(cancelled.count(), 1);
}

TEST(KespTreeViewTest, FramelessWithUniformRows)
{
    KespTreeView view;
    EXPECT_EQ(view.frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(view.uniformRowHeights());
    EXPECT_EQ(view.verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
}

// The header layout is stored under its settings key on every change and restored by the next
// view that asks for that key; another key starts from the defaults.
TEST(KespTreeViewTest, TheHeaderLayoutIsKeptUnderItsKey)
{
    QStandardItemModel model(2, 3);
    // A layout left by an earlier run would be restored below and then be mistaken for the default
    // width.
    QSettings().remove("HeaderStateTest");
    int defaultWidth = 0;
    {
        KespTreeView view;
        view.setModel(&model);
        // Moving section 2 to the front leaves section 1 last. With stretching on, it would be
        // widened to fill the view and its width would no longer be the one set here.
        view.header()->setStretchLastSection(false);
        view.RestoreHeaderState("HeaderStateTest", "Tasks");
        defaultWidth = view.header()->sectionSize(1);
        view.header()->resizeSection(1, defaultWidth + 37);
        // The visual order goes from 0, 1, 2 to 2, 0, 1, which is why the restored header reports
        // logical index 2 at position 0.
        view.header()->moveSection(2, 0);
    }
    // The block above never turns the event loop, so the changes must have been stored by the time
    // the view is destroyed, not only on a later turn.
    EXPECT_TRUE(QSettings().contains("HeaderStateTest/Tasks"));
    KespTreeView again;
    again.setModel(&model);
    again.header()->setStretchLastSection(false);
    again.RestoreHeaderState("HeaderStateTest", "Tasks");
    EXPECT_EQ(again.header()->sectionSize(1), defaultWidth + 37);
    EXPECT_EQ(again.header()->logicalIndex(0), 2);
    KespTreeView other;
    other.setModel(&model);
    other.header()->setStretchLastSection(false);
    other.RestoreHeaderState("HeaderStateTest", "Presets");
    EXPECT_EQ(other.header()->sectionSize(1), defaultWidth);
    EXPECT_EQ(other.header()->logicalIndex(0), 0);
    QSettings().remove("HeaderStateTest");
}

// Changes of one turn of the event loop are stored together when it turns, and a turn that ends
// where the stored layout is writes nothing.
TEST(KespTreeViewTest, TheHeaderLayoutIsStoredOncePerTurnAndOnlyWhenItDiffers)
{
    QStandardItemModel model(2, 3);
    QSettings().remove("HeaderStateTest");
    KespTreeView view;
    view.setModel(&model);
    view.header()->setStretchLastSection(false);
    view.RestoreHeaderState("HeaderStateTest", "Turns");
    const int width = view.header()->sectionSize(1);
    view.header()->resizeSection(1, width + 10);
    view.header()->resizeSection(1, width + 20);
    // Both resizes happened in the current turn, so nothing may be stored until the events are
    // processed.
    EXPECT_FALSE(QSettings().contains("HeaderStateTest/Turns"));
    QCoreApplication::processEvents();
    const QByteArray stored = QSettings().value("HeaderStateTest/Turns").toByteArray();
    EXPECT_EQ(stored, view.header()->saveState());

    // There and back within one turn: the stored layout stands, nothing is written over the
    // marker.
    QSettings().setValue("HeaderStateTest/Turns", QByteArray("marker"));
    // The marker was written behind the view's back. It survives only if the view compares its
    // layout with the one it last stored itself; a comparison with the current settings value
    // would see a difference and overwrite it.
    view.header()->resizeSection(1, width);
    view.header()->resizeSection(1, width + 20);
    QCoreApplication::processEvents();
    EXPECT_EQ(QSettings().value("HeaderStateTest/Turns").toByteArray(), QByteArray("marker"));
    // This move makes the layout really differ from the last stored one, so the marker must now be
    // replaced.
    view.header()->moveSection(2, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(QSettings().value("HeaderStateTest/Turns").toByteArray(), view.header()->saveState());
    QSettings().remove("HeaderStateTest");
}

} // namespace

// The swatch's colour dialog follows the native-picker switch; a cancelled dialog changes nothing.
TEST(ColorBlockWidgetTest, TheDialogFollowsTheNativePickerSwitch)
{
    ASSERT_FALSE(ColorBlockWidget::UseNativeColorPicker());
    // Going back to false at the end checks that the switch works in both directions and restores
    // the default for later tests.
    for (bool native : {false, true, false}) {
        SCOPED_TRACE(native);
        ColorBlockWidget::SetUseNativeColorPicker(native);
        ColorBlockWidget block;
        block.resize(40, 20);
        block.show();
        QSignalSpy changed(&block, &ColorBlockWidget::ColorWasChanged);
        int dialogs = 0;
        bool dontUseNative = false;
        QTimer poll;
        // The timer fires inside the event loop that runs while the dialog is open. It waits for
        // the dialog's window to be exposed before answering, and once rejected the dialog is no
        // longer found, so the count stays at 1.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QColorDialog*>(widget);
                    dialog && dialog->windowHandle() && dialog->windowHandle()->isExposed()) {
                    ++dialogs;
                    dontUseNative = dialog->testOption(QColorDialog::DontUseNativeDialog);
                    dialog->reject();
                }
        });
        poll.start(20);
        QTest::mouseClick(&block, Qt::LeftButton, {}, QPoint(10, 10));
        poll.stop();
        EXPECT_EQ(dialogs, 1);
        // The dialog option is phrased as a negative, so it must be the opposite of the switch.
        EXPECT_EQ(dontUseNative, !native);
        EXPECT_EQ(changed.count(), 0);
    }
}

// Dialog option 1 offers the alpha channel, 2 (the default) does not; a chosen colour is shown
// and announced once as the user's own.
TEST(ColorBlockWidgetTest, DialogOptionsChooseTheAlphaChannel)
{
    struct Case {
        int options;
        bool alpha;
    };
    // The value 0 stands for not calling SetDialogOptions at all, which shows that the default
    // behaves like option 2.
    for (const Case& c : {Case{1, true}, Case{2, false}, Case{0, false}}) {
        SCOPED_TRACE(c.options);
        ColorBlockWidget block;
        if (c.options != 0)
            block.SetDialogOptions(c.options);
        block.resize(40, 20);
        block.show();
        QSignalSpy changed(&block, &ColorBlockWidget::ColorWasChanged);
        // Starting from the opposite of the expected value makes the check fail if no dialog was
        // ever seen.
        bool alpha = !c.alpha;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QColorDialog*>(widget);
                    dialog && dialog->windowHandle() && dialog->windowHandle()->isExposed()) {
                    alpha = dialog->testOption(QColorDialog::ShowAlphaChannel);
                    dialog->setCurrentColor(QColor(10, 20, 30));
                    dialog->accept();
                }
        });
        poll.start(20);
        QTest::mouseClick(&block, Qt::LeftButton, {}, QPoint(10, 10));
        poll.stop();
        EXPECT_EQ(alpha, c.alpha);
        // Without live preview, setting the dialog's current colour announces nothing; only
        // accepting it does. The assertion also guards the access to the first signal below.
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(block.Color(), QColor(10, 20, 30));
        EXPECT_TRUE(changed.at(0).at(1).toBool());
    }
}

// With the live preview, the dialog's colours are announced as tried (not final); accepting
// announces the chosen colour as final, cancelling the colour shown before.
TEST(ColorBlockWidgetTest, TheLivePreviewAnnouncesTriedColoursAndTheOutcome)
{
    struct Case {
        bool accept;
        QColor final;
    };
    const QColor before(200, 10, 10);
    // The dialog tries the same colour in both cases. Cancelling must end on the earlier (200, 10,
    // 10), accepting on the tried (10, 20, 30).
    for (const Case& c : {Case{false, before}, Case{true, QColor(10, 20, 30)}}) {
        SCOPED_TRACE(c.accept);
        ColorBlockWidget block;
        block.SetLivePreview(true);
        block.SetColor(before);
        block.resize(40, 20);
        block.show();
        // The spy is attached after the starting colour is set, so the first signal it records
        // comes from the dialog.
        QSignalSpy changed(&block, &ColorBlockWidget::ColorWasChanged);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QColorDialog*>(widget);
                    dialog && dialog->windowHandle() && dialog->windowHandle()->isExposed()) {
                    dialog->setCurrentColor(QColor(10, 20, 30));
                    c.accept ? dialog->accept() : dialog->reject();
                }
        });
        poll.start(20);
        QTest::mouseClick(&block, Qt::LeftButton, {}, QPoint(10, 10));
        poll.stop();
        // At least one tried colour and one outcome are needed. When cancelled, the first signal
        // carries (10, 20, 30) with false and the last (200, 10, 10) with true; further signals in
        // between are allowed.
        ASSERT_GE(changed.count(), 2);
        EXPECT_EQ(changed.at(0).at(0).value<QColor>(), QColor(10, 20, 30));
        EXPECT_FALSE(changed.at(0).at(1).toBool());
        EXPECT_EQ(changed.last().at(0).value<QColor>(), c.final);
        EXPECT_TRUE(changed.last().at(1).toBool());
        EXPECT_EQ(block.Color(), c.final);
    }
}
