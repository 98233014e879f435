#pragma once

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace zdtest {

/// While `run` runs, the first dialog of type `Dialog` that shows modally and is on screen is
/// handed to `answer`, which accepts or rejects it; a timer looks for it, so it may open in any
/// nested event loop. Returns whether a dialog was answered.
template <class Dialog>
bool AnswerModalDialog(const std::function<void(Dialog*)>& answer, const std::function<void()>& run)
{
    bool answered = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // Answered once it is on screen: a window closed before it is mapped upsets the X server.
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        timer.stop();
        answered = true;
        answer(dialog);
    });
    timer.start(20);
    run();
    return answered;
}

} // namespace zdtest
