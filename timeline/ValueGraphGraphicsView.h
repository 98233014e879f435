#pragma once

#include "timeline/AbstractTimelineGpxView.h"

namespace kesp::ui::common {

/// The value graph of a timeline: the curves of the selected properties over time. With auto
/// zoom on, the shown value range fills the view's height and the view scrolls only sideways.
class ValueGraphGraphicsView : public AbstractTimelineGpxView {
    Q_OBJECT

public:
    explicit ValueGraphGraphicsView(QWidget* parent = nullptr);
    ~ValueGraphGraphicsView() override;

    /// Stores the flag; the vertical scroll bar is enabled exactly when it is off, and so is the
    /// vertical edge scrolling.
    void SetAutoZoom(bool on);
    bool AutoZoom() const { return m_autoZoom; }

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    bool m_autoZoom = true;
};

} // namespace kesp::ui::common
