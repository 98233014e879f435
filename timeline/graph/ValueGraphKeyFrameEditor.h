#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "qvtl/matl/QvVector.h"
#include "timeline/TimelineKeyFrameGraphicsItem.h"

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class QGraphicsItem;

namespace kesp::ui::common {

class AbstractTimelineGpxView;
class GraphEditor;
class ValueGraphHandleGraphicsItem;
class ValueGraphKeyFrameGraphicsItem;

/// The drag logic behind the value graph's key-frame points and handles: makes and places the
/// points of a key frame, moves or time-scales a selection of key frames (snapping to whole
/// frames, clamping to the owner or the timeline), keeps handles on their side of their key, and
/// reports every accepted change through its signals. It never edits the data model itself.
/// GUI thread only: the validate signals of the items pass references and need direct calls.
class ValueGraphKeyFrameEditor : public QObject {
    Q_OBJECT

public:
    using ControlPoint = qvtl::matl::QvVector<2, float>;

    /// One dragged key frame.
    struct KeyFrameDragState {
        double fraction = 0.0;
        double startSubFrame = 0.0;
        double offset = 0.0;
        bool onWholeFrame = true;
        double ratio = 1.0;
        bool isAnchor = false;
        bool atPrimary = false;
        std::map<std::size_t, double> channelOffsets;
    };

    static std::shared_ptr<ValueGraphKeyFrameEditor> Create(AbstractTimelineGpxView* view,
                                                            std::shared_ptr<GraphEditor> editor);
    ~ValueGraphKeyFrameEditor() override;

    /// One point per component of the editor, in component order, under `parent`.
    std::vector<ValueGraphKeyFrameGraphicsItem*> CreateKeyFrameItems(const ledra::KeyFramePtr& keyFrame,
                                                                     const KeyFrameOwner& owner, QGraphicsItem* parent);
    void ConnectKeyFrameItem(ValueGraphKeyFrameGraphicsItem* point);
    void LayoutKeyFrameItems(const ledra::KeyFramePtr& keyFrame,
                             const std::vector<ValueGraphKeyFrameGraphicsItem*>& points);
    void UpdateHandlePositions(ValueGraphKeyFrameGraphicsItem* point);

    /// With `scale` (and more than two points, the primary at an end) the drag scales the times
    /// around the opposite end instead of moving them.
    void BeginKeyFrameDrag(ValueGraphKeyFrameGraphicsItem* primary,
                           const std::set<ValueGraphKeyFrameGraphicsItem*>& selected, bool scale);
    void BeginHandleDrag(QGraphicsItem* handle);
    void EndDrag();
    bool IsEditing() const;
    bool IsScaling() const { return m_scaleMode; }

    ControlPoint HandlePositionToControlPoint(ValueGraphKeyFrameGraphicsItem* point, QPointF handlePosition,
                                              bool incoming) const;
    QPointF ControlPointToHandlePosition(ValueGraphKeyFrameGraphicsItem* point, const ControlPoint& controlPoint) const;

    void SetClampToOwner(bool on) { m_clampToOwner = on; }
    /// The mapping of values to graph units that the next layouts and drags use; a view that
    /// shows several owners' curves hands over the owner's own before it acts on its key frames.
    void SetGraphEditor(std::shared_ptr<GraphEditor> editor) { m_editor = std::move(editor); }
    const std::shared_ptr<GraphEditor>& Editor() const { return m_editor; }

signals:
    void KeyFrameValueWasChanged(ledra::KeyFramePtr keyFrame, ledra::PropertyValue newPropertyValue);
    void KeyFrameTimeWasChanged(ledra::KeyFramePtr keyFrame, ledra::RelativeTime newTimeMs);
    void HandleItemsWereChanged(ledra::KeyFramePtr keyFrame, qvtl::matl::QvVector2_32f incomingVector,
                                qvtl::matl::QvVector2_32f outgoingVector);
    void UpdateGraph();

private:
    ValueGraphKeyFrameEditor(AbstractTimelineGpxView* view, std::shared_ptr<GraphEditor> editor);

    double FrameRate() const;
    KeyFrameDragState StateOf(ValueGraphKeyFrameGraphicsItem* point) const;
    void OnValidateKeyFramePosition(ValueGraphKeyFrameGraphicsItem* point, QPointF& position,
                                    ledra::SubFrameNumber& subFrame);
    void OnCommitKeyFramePosition(ValueGraphKeyFrameGraphicsItem* point, ledra::SubFrameNumber subFrame);
    void MoveStep(ValueGraphKeyFrameGraphicsItem* point, int primaryTime, double primarySubFrame);
    void ScaleStep(ValueGraphKeyFrameGraphicsItem* point, int primaryTime, double primarySubFrame);
    void OnValidateHandle(ValueGraphKeyFrameGraphicsItem* point, ValueGraphHandleGraphicsItem* handle,
                          QPointF& position, bool incoming);
    void OnCommitHandle(ValueGraphKeyFrameGraphicsItem* point, ValueGraphHandleGraphicsItem* handle, bool incoming);

    QPointer<AbstractTimelineGpxView> m_view;
    std::shared_ptr<GraphEditor> m_editor;
    std::vector<QPointer<ValueGraphKeyFrameGraphicsItem>> m_dragged;
    QPointer<ValueGraphKeyFrameGraphicsItem> m_primary;
    std::map<ledra::KeyFrame*, KeyFrameDragState> m_states;
    QGraphicsItem* m_handle = nullptr;
    bool m_scaleMode = false;
    double m_primaryStart = 0.0;
    double m_anchor = 0.0;
    bool m_clampToOwner = false;
};

} // namespace kesp::ui::common
