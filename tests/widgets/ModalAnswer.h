#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace zdtest {

/// Clicks a button of the next message box that shows modally, without blocking: a timer looks
/// for the box, so the box may open in any nested event loop. `pick` chooses the button;
/// `text`, when given, receives the box's text. Gives up after about ten seconds.
inline void AnswerNextMessageBox(std::function<QAbstractButton*(QMessageBox*)> pick, QString* text = nullptr)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, pick, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (++*tries > 400)
                timer->deleteLater();
            return;
        }
        timer->stop();
        timer->deleteLater();
        if (text)
            *text = box->text();
        if (QAbstractButton* button = pick(box))
            button->click();
    });
    timer->start(25);
}

inline void AnswerNextMessageBox(QMessageBox::StandardButton button, QString* text = nullptr)
{
    AnswerNextMessageBox([button](QMessageBox* box) { return box->button(button); }, text);
}

inline void AnswerNextMessageBox(const QString& buttonText, QString* text = nullptr)
{
    AnswerNextMessageBox(
        [buttonText](QMessageBox* box) -> QAbstractButton* {
            for (QAbstractButton* button : box->buttons())
                if (button->text() == buttonText)
                    return button;
            return nullptr;
        },
        text);
}

} // namespace zdtest
