#pragma once

#include "timeline/AbstractTimelineGpxView.h"

#include <QColor>
#include <QPointer>

namespace kesp::ui::common {

class TimebarRulerItem;
class TimebarInOutMarker;
class TimebarPlayheadHandle;

/// The 30-pixel strip above a timeline: the time ruler, the draggable in/out range and the
/// playhead handle. A click on the ruler moves the playhead, the view pages to follow the
/// playhead, and the user's edits go to the three operations subclasses fill in.
class AbstractTimebarGpxView : public AbstractTimelineGpxView {
    Q_OBJECT
    Q_PROPERTY(QColor rulerBackGroundColor READ RulerBackGroundColor WRITE SetRulerBackGroundColor)
    Q_PROPERTY(QColor rulerMajorMarkerColor READ RulerMajorMarkerColor WRITE SetRulerMajorMarkerColor)
    Q_PROPERTY(QColor rulerMinorMarkerColor READ RulerMinorMarkerColor WRITE SetRulerMinorMarkerColor)
    Q_PROPERTY(QColor rulerColor READ RulerColor WRITE SetRulerColor)
    Q_PROPERTY(QColor rulerCacheColor READ RulerCacheColor WRITE SetRulerCacheColor)

public:
    explicit AbstractTimebarGpxView(QWidget* parent);
    ~AbstractTimebarGpxView() override;

    virtual void PlayheadFrameChanged(int frame) = 0;
    virtual void InOutFramesChanged(int inFrame, int outFrame) = 0;
    virtual void InOutFramesCommitted(int inFrame, int outFrame) = 0;

    void SetInOutPoints(int inPoint, int outPoint) override;
    void SetPlayhead(int frame) override;
    /// Centres the view on the playhead handle.
    void CenterOnPlayhead();

    TimebarRulerItem* RulerItem() const { return m_ruler; }
    TimebarInOutMarker* InOutMarker() const { return m_inOutMarker; }
    TimebarPlayheadHandle* PlayheadHandle() const;

    QColor RulerBackGroundColor() const;
    void SetRulerBackGroundColor(const QColor& color);
    QColor RulerMajorMarkerColor() const;
    void SetRulerMajorMarkerColor(const QColor& color);
    QColor RulerMinorMarkerColor() const;
    void SetRulerMinorMarkerColor(const QColor& color);
    QColor RulerColor() const;
    void SetRulerColor(const QColor& color);
    QColor RulerCacheColor() const;
    void SetRulerCacheColor(const QColor& color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void DrawPlayhead(QPainter* painter, bool snapped) override;

private:
    TimebarRulerItem* m_ruler = nullptr;
    TimebarInOutMarker* m_inOutMarker = nullptr;
    QPointer<TimebarPlayheadHandle> m_playheadHandle;
    bool m_updatingFromItem = false;
};

} // namespace kesp::ui::common
