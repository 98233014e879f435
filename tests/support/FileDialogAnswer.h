#pragma once

#include "ModalDialogAnswer.h"

#include <QFileDialog>
#include <QLineEdit>

namespace zdtest {

/// While `run` runs, the first file dialog that shows modally is handed to `answer`, which
/// accepts or rejects it; a timer looks for it, so it may open in any nested event loop.
inline void AnswerFileDialog(const std::function<void(QFileDialog*)>& answer, const std::function<void()>& run)
{
    AnswerModalDialog<QFileDialog>(answer, run, false);
}

/// Types `text` into the file dialog's name field and accepts it, as the user choosing it.
inline void AcceptFileName(QFileDialog* dialog, const QString& text)
{
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(text);
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
}

} // namespace zdtest
