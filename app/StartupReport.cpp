/*
 * Shows a message box, or in recording mode writes it to standard error and answers it by clicking
 * a button, so that callers get the same kind of result either way.
 */
#include "app/StartupReport.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

namespace kesp::ui::common {
namespace {

void WriteLine(const QString& line)
{
    QString text = line;
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

// Only the presence of the variable counts; an empty value also turns recording on.
bool StartupReport::Recording() { return qEnvironmentVariableIsSet("ZD_STARTUP_RECORD"); }

int StartupReport::Exec(QMessageBox& box)
{
    if (!Recording())
        return box.exec();
    WriteLine(QStringLiteral("MESSAGE: %1|%2").arg(box.windowTitle(), box.text()));
    const QString wanted = qEnvironmentVariable("ZD_STARTUP_ANSWER");
    // The default button, else the one closing the box stands for.
    QAbstractButton* answer = box.defaultButton() ? box.defaultButton() : box.escapeButton();
    const QList<QAbstractButton*> buttons = box.buttons();
    for (QAbstractButton* button : buttons) {
        // An answer that matches no button leaves the default in place.
        if (!wanted.isEmpty() && button->text() == wanted)
            answer = button;
    }
    if (!answer && !buttons.isEmpty())
        answer = buttons.first();
    if (!answer)
        return QMessageBox::NoButton;
    // A click gives exactly what exec() would return: the standard button, or the position of
    // an added button.
    int code = QMessageBox::NoButton;
    bool finished = false;
    // The click emits finished before it returns, so the result is known right after it. The
    // lambda refers to locals, hence the disconnect before they go out of scope.
    const QMetaObject::Connection connection = QObject::connect(&box, &QDialog::finished, [&](int result) {
        code = result;
        finished = true;
    });
    answer->click();
    QObject::disconnect(connection);
    return finished ? code : box.result();
}

void StartupReport::Step(const QString& name)
{
    if (Recording())
        WriteLine(QStringLiteral("STEP: ") + name);
}

} // namespace kesp::ui::common
