#pragma once

#include <QTreeWidget>

#include <memory>

class QRubberBand;

namespace kesp::ui::common {

class TreeWidgetOverlay;

/// The base of the media bin's tree: a rubber-band selection that keeps working while the view
/// scrolls, auto-scroll while the pointer is held near or beyond the edges (during a rubber band
/// and during a drag over the viewport), Tab walking only the editors inside the rows, navigation
/// keys left to the parent, and a drop-highlight overlay. GUI thread only.
class AbstractTreeWidget : public QTreeWidget {
    Q_OBJECT

public:
    explicit AbstractTreeWidget(QWidget* parent = nullptr);
    ~AbstractTreeWidget() override;

    /// Scrolls the item into view with its right edge at the viewport's right edge.
    void ScrollToItem(QTreeWidgetItem* item);

    QRubberBand* RubberBand() const;
    TreeWidgetOverlay* Overlay() const;
    bool IsAutoScrolling() const;
    void SetRubberBandEnabled(bool enabled);
    /// When set (the default), a release outside the tree is swallowed.
    void SetKeepReleaseInside(bool keep);
    /// The auto-scroll timer's interval, 10 ms.
    int AutoScrollInterval() const;

    /// One auto-scroll step for a point in widget coordinates.
    void AutoScrollStep(const QPoint& pos);

protected:
    virtual bool HasPrivateFlag() const;
    /// Called with the rubber band's rectangle (viewport coordinates) whenever it changes.
    virtual void SelectInRubberBand(const QRect& rect);
    /// Whether a press at a position (viewport coordinates) may start a rubber band.
    virtual bool CanStartRubberBand(const QPoint& pos);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void UpdateRubberBand(const QPoint& pos);
    QRect InnerArea() const;
    int VerticalBarWidth() const;
    int HorizontalBarHeight() const;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
