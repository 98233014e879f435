#pragma once

#include <QLabel>

#include <memory>

namespace kesp::ui::common {

/// The editor's own tool-tip window, for views that compute their tip while the mouse moves.
/// At most one exists; `ShowText` creates, refreshes in place or hides it. It is styled by the
/// style sheet ("special-style" = "tooltip") and kept inside the available area of the screen
/// under the pointer. GUI thread only.
class TipLabel : public QLabel {
    Q_OBJECT

public:
    /// Shows `text` at `globalPos` for `widget` (required). An empty text hides a visible tip
    /// after the hide delay, unless a later call refreshes it first.
    static void ShowText(const QPoint& globalPos, const QString& text, QWidget* widget);
    /// Closes the tip at once and deletes it later; nothing when there is none.
    static void HideText();
    /// The current tip, or null.
    static TipLabel* Instance();
    /// How long a tip stays after its last refresh (10 000 ms); tests shorten it.
    static void SetExpireInterval(int milliseconds);
    static int ExpireInterval();

    TipLabel(const QString& text, QWidget* parent);
    ~TipLabel() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Refresh(const QString& text);
    void PlaceAt(const QPoint& globalPos);
    void HideDelayed();
    void CloseNow();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
