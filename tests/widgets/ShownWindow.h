/*
 * Puts a widget into a real window, so that tests can send it input or grab its pixels. The
 * constructor waits for exposure; check Exposed() before relying on the window.
 */
#pragma once

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace zdtest {

/// A top-level window holding one widget at a fixed size, shown and exposed.
class ShownWindow {
public:
    explicit ShownWindow(QWidget* content, const QSize& size, const QPoint& at = QPoint(200, 200))
        : m_window(std::make_unique<QWidget>())
    {
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(20, 20, 20, 20);
        content->setFixedSize(size);
        // The layout makes the content a child of the window, which deletes it, so pass a heap
        // object.
        layout->addWidget(content);
        m_window->move(at);
        m_window->show();
        m_exposed = QTest::qWaitForWindowExposed(m_window.get());
    }

    bool Exposed() const { return m_exposed; }
    QWidget* Window() const { return m_window.get(); }

private:
    std::unique_ptr<QWidget> m_window;
    bool m_exposed = false;
};

} // namespace zdtest
