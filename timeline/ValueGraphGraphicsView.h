#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"
#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "qvtl/matl/QvVector.h"
#include "timeline/AbstractTimelineGpxView.h"
#include "timeline/TopLevelObject.h"

#include <memory>
#include <utility>
#include <vector>

namespace kesp::ui::common {

class GraphEditor;
class PropertyReference;
class TreeItem;
class ValueGraphCurveGraphicsItem;
class ValueGraphGridGraphicsItem;
class ValueGraphKeyFrameEditor;
class ValueGraphKeyFrameGraphicsItem;

/// The value graph of a timeline: the curves of the one selected property over time, its key
/// frames as points and the Bezier handles of the selected ones. Horizontally a timeline (40
/// scene units per frame); vertically the graph value, larger values higher (the view's own
/// transform is scale(1, -pixels per unit)). With auto zoom on, the shown range fills the view's
/// height and the view scrolls only sideways. Every edit is pushed as a command on the model.
class ValueGraphGraphicsView : public AbstractTimelineGpxView, public ModelObserverAdaptor<TimelineModel> {
    Q_OBJECT
    Q_PROPERTY(QColor gridColor READ GridColor WRITE SetGridColor)
    Q_PROPERTY(QColor textColor READ TextColor WRITE SetTextColor)

public:
    using Range = std::pair<double, double>;

    explicit ValueGraphGraphicsView(QWidget* parent = nullptr);
    ~ValueGraphGraphicsView() override;

    /// Stores the flag; when on, zooms to the fitted range. The vertical scroll bar and the
    /// vertical edge scrolling are enabled exactly when it is off.
    void SetAutoZoom(bool on);
    bool AutoZoom() const;
    /// While locked, a property of another top-level row (layer, clip) does not replace the shown one.
    void SetSelectionLocked(bool locked);

    QColor GridColor() const;
    void SetGridColor(const QColor& color);
    QColor TextColor() const;
    void SetTextColor(const QColor& color);

    void OnMessage(const Message& message) override;
    void ModelChanged(const std::shared_ptr<TimelineModel>& oldModel,
                      const std::shared_ptr<TimelineModel>& newModel) override;

    /// Shows a property row's curves; the same row again, or a button or label row, changes nothing.
    void ShowProperty(const std::shared_ptr<TreeItem>& row);
    void Clear();
    std::shared_ptr<TreeItem> ShownRow() const;

    void SetValueRange(double minimum, double maximum, double margin);
    void FitVerticalRange(double low, double high, double margin, bool apply);
    void ZoomToValueRange(double low, double high, double inset);
    /// Pixels per graph unit, at least the viewport height over the scene height, at most 4000.
    void SetVerticalScale(double pixelsPerUnit);
    double VerticalScale() const;
    void FitToKeyFrames(const std::vector<ledra::KeyFramePtr>& keyFrames, bool apply);
    Range FitRange() const;
    Range ValueBounds() const;

    std::vector<ValueGraphKeyFrameGraphicsItem*> KeyFrameItems(const ledra::KeyFramePtr& keyFrame) const;
    void LayoutKeyFrame(const ledra::KeyFramePtr& keyFrame);
    void LayoutAllKeyFrames();
    void UpdateGraph();
    void UpdateHandleVisibility();

    ValueGraphGridGraphicsItem* Grid() const;
    ValueGraphCurveGraphicsItem* Curve() const;
    const std::shared_ptr<GraphEditor>& Editor() const;
    const std::shared_ptr<ValueGraphKeyFrameEditor>& KeyFrameEditor() const;
    /// The shown property; null while nothing is shown.
    const PropertyReference* Reference() const;
    /// The text the tool tip of a key-frame point shows.
    QString KeyFrameToolTipText(const ValueGraphKeyFrameGraphicsItem& point) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    void OnEditStaticValue(const ledra::PropertyValue& newPropertyValue);
    void OnEditKeyFrameValue(const ledra::KeyFramePtr& keyFrame, const ledra::PropertyValue& newPropertyValue);
    void OnInsertKeyFrame(const ledra::KeyFramePtr& newKeyFrame);
    void OnKeyFrameValueWasChanged(const ledra::KeyFramePtr& keyFrame, const ledra::PropertyValue& newPropertyValue);
    void OnKeyFrameTimeWasChanged(const ledra::KeyFramePtr& keyFrame, ledra::RelativeTime newTimeMs);
    void OnHandleItemsWereChanged(const ledra::KeyFramePtr& keyFrame, const qvtl::matl::QvVector2_32f& incoming,
                                  const qvtl::matl::QvVector2_32f& outgoing);
    void OnSceneSelectionChanged();

    void OnFieldChange(const Message& message);
    void OnSelectionChanged();
    void CreateKeyFrameItems(const ledra::KeyFramePtr& keyFrame, const TopLevelObject& owner);
    void ReleaseKeyFrameItems(const ledra::KeyFramePtr& keyFrame);
    void ClearKeyFrameItems();
    bool IsEditing() const;
    bool IsShown() const;
    /// The fit rule without zooming: the range stored as FitVerticalRange would store it.
    void StoreFitRange(const Range& range);
    void SelectKeyFramesOfModel();
    void ShowKeyFrameToolTip(ValueGraphKeyFrameGraphicsItem* point);
    void ShowCurveToolTip(ValueGraphCurveGraphicsItem* curve, QPoint viewportPos);
    QString ToolTipText(int frame, const ledra::PropertyValue& value) const;
    void UpdateHandleVisibilityAfterTimeChange();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
