#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>

namespace zdtest {

/// How long a dialog may stay open after its answer returned.
constexpr int kLeftOpenMs = 30000;

/// While `run` runs, the first dialog of type `Dialog` that shows modally and is on screen is
/// handed to `answer`, which accepts or rejects it; a timer looks for it, so it may open in any
/// nested event loop. Returns whether a dialog was answered. With `onScreen` false the dialog is
/// answered as soon as it is visible, before the X server maps it: focus then never leaves the
/// window below, which matters under Xvfb, where no window manager hands it back.
template <class Dialog>
bool AnswerModalDialog(const std::function<void(Dialog*)>& answer, const std::function<void()>& run,
                       bool onScreen = true)
{
    bool answered = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // On screen by default: some dialogs closed before they are mapped upset the X server.
        if (!dialog || !dialog->isVisible()
            || (onScreen && (!dialog->windowHandle() || !dialog->windowHandle()->isExposed())))
            return;
        timer.stop();
        answered = true;
        answer(dialog);
        // An answer that failed half-way (a check that stopped it) leaves the dialog open:
        // closed here after a grace, so that the test goes on to fail rather than wait forever.
        QPointer<QDialog> left = dialog;
        QTimer::singleShot(kLeftOpenMs, [left] {
            if (left && left->isVisible()) {
                std::fprintf(stderr, "A %s answered by a test was still open after %d ms: rejected\n",
                             left->metaObject()->className(), kLeftOpenMs);
                left->reject();
            }
        });
    });
    timer.start(20);
    run();
    return answered;
}

/// Clicks `button` in its middle, as the pointer does; false (and nothing clicked) when it is
/// hidden or disabled, as a user could not click it then.
inline bool ClickButton(QAbstractButton* button)
{
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    return true;
}

/// Types `text` into a field of a window (a line edit, or a spin box's text): a click into it,
/// its text selected with Ctrl+A, the keys, then `end` (Tab by default: the field takes the value
/// and the focus moves on, as after a user's typing). The keys go where the focus is once the
/// click has put it into the field, as a user's keys do. False when the field is hidden or
/// disabled or the click did not give it the focus; the keys are then not typed.
inline bool TypeIntoField(QWidget* field, const QString& text, Qt::Key end = Qt::Key_Tab)
{
    if (!field || !field->isVisible() || !field->isEnabled())
        return false;
    QWidget* line = qobject_cast<QLineEdit*>(field) ? field : field->findChild<QLineEdit*>();
    if (!line || !line->isVisible())
        return false;
    // A window shown with no window manager at hand is active once the click below lands on it.
    QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, line->rect().center());
    const auto inField = [field] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == field || field->isAncestorOf(focus));
    };
    if (!QTest::qWaitFor(inField, 5000))
        return false;
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focus, text);
    if (end != Qt::Key_unknown)
        QTest::keyClick(focus, end);
    return true;
}

} // namespace zdtest
