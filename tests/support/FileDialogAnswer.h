#pragma once

#include "ModalDialogAnswer.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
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

/// Types `text` into the file dialog's name field, key by key (the field clicked and its text
/// selected with Ctrl+A first), closes the completer's list if it shows and clicks the dialog's
/// `button`. The keys wait for the dialog's window to be the active one and the field to hold the
/// focus, as a user's typing does: keys that reach a field without the focus let the dialog's
/// selection of the typed file write its own name over the path typed. The dialog may still be
/// listing its folder as the first keys arrive: the text is typed again until the dialog takes
/// it, five times at most. False when the dialog has no such field or button, or did not take
/// the text (it is then rejected).
inline bool TypeIntoFileDialog(QFileDialog* dialog, const QString& text, QDialogButtonBox::StandardButton button)
{
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* take = buttons ? buttons->button(button) : nullptr;
    if (!name || !take) {
        dialog->reject();
        return false;
    }
    // A window shown with no window manager at hand waits for the first click on it to be
    // activated.
    if (!QTest::qWaitForWindowActive(dialog, 2000)) {
        dialog->activateWindow();
        // Still inactive, the clicks below activate it.
        (void)QTest::qWaitForWindowActive(dialog, 5000);
    }
    for (int attempt = 0; attempt < 5 && dialog->isVisible(); ++attempt) {
        QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, name->rect().center());
        // A field the click did not focus is typed into all the same; the text is checked below.
        (void)QTest::qWaitFor([name] { return name->hasFocus(); }, 2000);
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, text);
        if (QWidget* list = QApplication::activePopupWidget())
            QTest::keyClick(list, Qt::Key_Escape);
        if (name->text() == text && take->isEnabled())
            QTest::mouseClick(take, Qt::LeftButton);
        // A box of the dialog's own (a file that is there already) is answered by whatever
        // follows.
        if (QTest::qWaitFor([dialog] { return !dialog->isVisible() || QApplication::activeModalWidget() != dialog; },
                            2000))
            return true;
    }
    if (dialog->isVisible() && QApplication::activeModalWidget() == dialog)
        dialog->reject();
    return false;
}

/// Sets the file dialog's name field to `text` and accepts the dialog. (TypeIntoFileDialog gives
/// the text as a user does.)
inline void AcceptFileName(QFileDialog* dialog, const QString& text)
{
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(text);
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
}

/// The row of the file called `name` in the folder a file dialog's list shows, or an invalid
/// index while the list does not show it.
inline QModelIndex FileDialogRow(const QListView* files, const QString& name)
{
    const QAbstractItemModel* model = files->model();
    for (int row = 0; row < model->rowCount(files->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, files->rootIndex());
        if (index.data().toString() == name)
            return index;
    }
    return QModelIndex();
}

} // namespace zdtest
