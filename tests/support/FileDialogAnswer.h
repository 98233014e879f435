#pragma once

#include "ModalDialogAnswer.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <vector>

namespace zdtest {

/// While `run` runs, the first file dialog that shows modally is handed to `answer`, which
/// accepts or rejects it; a timer looks for it, so it may open in any nested event loop.
inline void AnswerFileDialog(const std::function<void(QFileDialog*)>& answer, const std::function<void()>& run)
{
    AnswerModalDialog<QFileDialog>(answer, run, false);
}

/// While `run` runs, the file dialogs that show modally one after another are handed in turn to
/// `answers`, one each; returns how many were answered. Each answer must close its dialog.
inline int AnswerFileDialogs(const std::vector<std::function<void(QFileDialog*)>>& answers,
                             const std::function<void()>& run)
{
    std::size_t next = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || next >= answers.size())
            return;
        answers[next++](dialog);
        if (next == answers.size())
            timer.stop();
    });
    timer.start(20);
    run();
    return int(next);
}

/// Types `text` into the file dialog's name field and accepts it, as the user choosing it.
inline void AcceptFileName(QFileDialog* dialog, const QString& text)
{
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(text);
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
}

} // namespace zdtest
