#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace zdtest {

/// Answers every message box that opens while it lives with a click on its `button`, noting its
/// text; a box without that button is closed as its window's close button does.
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
            QAbstractButton* answer = box->button(m_button);
            if (answer && answer->isVisible() && answer->isEnabled())
                QTest::mouseClick(answer, Qt::LeftButton, Qt::NoModifier, answer->rect().center());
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
