#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QWindow>

namespace zdtest {

/// Answers every message box that opens while it lives with `button`, noting its text.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton button)
        : m_button(button)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Answered once it is on screen: a box closed before it is mapped upsets the X server.
            if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
                return;
            texts << box->text();
            if (QAbstractButton* answer = box->button(m_button))
                answer->click();
            else
                box->close();
        });
        m_timer.start();
    }

    QStringList texts;

private:
    QMessageBox::StandardButton m_button;
    QTimer m_timer;
};

} // namespace zdtest
