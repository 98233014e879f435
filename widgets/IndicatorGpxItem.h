#pragma once

#include <QGraphicsItem>

#include <memory>

namespace kesp::ui::common {

class TimelineItem;

/// Outlines the time range of one timeline item on the editing-sequence timeline while an edit
/// is prepared, coloured by the item's kind and red while the item is marked invalid (flag
/// value 2 clear). It ignores the view's transformations; its width follows the zoom.
class IndicatorGpxItem : public QGraphicsItem {
public:
    enum { Type = 66836 };
    /// Scene units per frame of the timeline.
    static constexpr int kUnitsPerFrame = 40;

    IndicatorGpxItem(const std::shared_ptr<TimelineItem>& item, QGraphicsItem* parent = nullptr);
    ~IndicatorGpxItem() override;

    void SetStartFrame(int frame);
    /// The item's length changed: the bar takes its new width.
    void LengthChanged();
    std::shared_ptr<TimelineItem> Item() const;
    /// The outline pen as painting would choose it now.
    QPen CurrentPen() const;
    QBrush Brush() const;

    int type() const override;
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
