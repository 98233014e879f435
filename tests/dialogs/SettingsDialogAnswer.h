#pragma once

#include "media/CompositionSettingsDialog.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace zdtest {

/// While `run` runs, the first composite-shot settings dialog that shows is handed to `answer`
/// once it is on screen (a dialog closed before it is mapped upsets the X server).
inline void AnswerSettingsDialog(const std::function<void(kesp::ui::media::CompositionSettingsDialog*)>& answer,
                                 const std::function<void()>& run)
{
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<kesp::ui::media::CompositionSettingsDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        timer.stop();
        answer(dialog);
    });
    timer.start(20);
    run();
}

} // namespace zdtest
