#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace kesp::ui::common {

/// Swallows the user's clicks, keys and context-menu requests while `window` is the active
/// window; every other event, and everything while another window is active, passes. Installed
/// on the application for its lifetime (kept on the stack while a project opens).
class BlockWindowUserEvents : public QObject {
    Q_OBJECT

public:
    explicit BlockWindowUserEvents(QWidget* window);
    ~BlockWindowUserEvents() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace kesp::ui::common
