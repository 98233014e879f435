#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"
#include "timeline/AbstractTimelineGpxView.h"

namespace kesp::ui::common {

/// The value graph of a timeline: the curves of the selected properties over time. With auto
/// zoom on, the shown value range fills the view's height and the view scrolls only sideways.
class ValueGraphGraphicsView : public AbstractTimelineGpxView, public ModelObserverAdaptor<TimelineModel> {
    Q_OBJECT

public:
    explicit ValueGraphGraphicsView(QWidget* parent = nullptr);
    ~ValueGraphGraphicsView() override;

    /// Stores the flag; the vertical scroll bar is enabled exactly when it is off, and so is the
    /// vertical edge scrolling.
    void SetAutoZoom(bool on);
    bool AutoZoom() const { return m_autoZoom; }

    /// The timeline's rate, length, in and out points and playhead.
    void OnMessage(const Message& message) override;
    void ModelChanged(const std::shared_ptr<TimelineModel>& oldModel,
                      const std::shared_ptr<TimelineModel>& newModel) override;

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// The content item fills the viewport's height.
    void Relayout();

    bool m_autoZoom = true;
};

} // namespace kesp::ui::common
