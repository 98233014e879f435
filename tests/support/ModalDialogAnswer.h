#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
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

} // namespace zdtest
