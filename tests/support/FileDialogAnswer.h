#pragma once

#include "ModalDialogAnswer.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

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

/// Chooses `text` in the file dialog. A save dialog takes it as a user gives it: the name field
/// clicked, its text selected with Ctrl+A and typed over, and the Save button clicked (the name
/// field's completer lists what the typed folder holds once the folder has been read, which may
/// come after the typing; a click while that list shows only closes it, as it does for a user,
/// who then clicks again). An open dialog's name field is set and the dialog accepted: typed
/// there, a path's folders are completed against whatever folder the dialog shows.
inline void AcceptFileName(QFileDialog* dialog, const QString& text)
{
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!name || !buttons) {
        ADD_FAILURE() << "a file dialog without its name field or buttons";
        dialog->reject();
        return;
    }
    if (dialog->acceptMode() != QFileDialog::AcceptSave) {
        name->setText(text);
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        return;
    }
    QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, name->rect().center());
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, text);
    QPushButton* save = buttons->button(QDialogButtonBox::Save);
    if (!save || !save->isEnabled()) {
        ADD_FAILURE() << "the file dialog takes no \"" << text.toStdString() << "\"";
        dialog->reject();
        return;
    }
    for (int attempt = 0; attempt < 5 && dialog->isVisible(); ++attempt) {
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
        // The click may open a box of the dialog's own (a file that is there already): whatever
        // follows answers it.
        if (!save->isVisible() || !save->isEnabled() || QApplication::activeModalWidget() != dialog)
            break;
        QTest::mouseClick(save, Qt::LeftButton);
        if (QTest::qWaitFor([dialog] { return !dialog->isVisible() || QApplication::activeModalWidget() != dialog; },
                            2000))
            break;
    }
}

} // namespace zdtest
