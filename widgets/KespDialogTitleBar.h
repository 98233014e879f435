#pragma once

#include "widgets/FramelessFlags.h"

#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;

namespace kesp::ui::common {

/// The 30-pixel title bar of a frameless window: the title and the window buttons. A left
/// press moves the window. It also lets a frameless tool window follow a widget of another
/// window (`SetAnchorWidget`).
class KespDialogTitleBar : public QWidget {
    Q_OBJECT

public:
    /// `flags` shows the dock (1), minimize (2) and maximize (4) buttons; the close button is
    /// always shown. When `parent` is given the title bar watches it (attached windows).
    KespDialogTitleBar(const QString& title, unsigned flags, QWidget* parent, TitleStyle style);
    ~KespDialogTitleBar() override;

    /// Shows the maximize button as "restore" while the window is maximized.
    void SetMaximized(bool maximized);
    /// Makes this title bar's window follow `widget`: it keeps its offset to the widget across
    /// moves and program runs, and shows and hides with it. Null detaches.
    void SetAnchorWidget(QWidget* widget);

    QLabel* TitleLabel() const;
    QToolButton* DockButton() const;
    QToolButton* MinimizeButton() const;
    QToolButton* MaximizeButton() const;
    QToolButton* CloseButton() const;

signals:
    void SignalMinimizeWindow();
    void SignalMaximizeWindow();
    void SignalDockWindow();
    void SignalCloseWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void RestoreAttachedPosition(QWidget* window);
    void FilterOwnWindow(QWidget* window, QEvent* event);
    void FilterAttached(QObject* watched, QEvent* event);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
