#pragma once

#include "common/ModelObserverAdaptor.h"
#include "editors/CompositionModelObserver.h"
#include "editors/OverlifeTarget.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "qvtl/QvID.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QWidget>

class QAction;
class QMenu;

#include <memory>
#include <string>
#include <vector>

namespace kesp::ui::composition {

class CompositionModel;

/// The curve of one over-life property over a particle's life (0 birth to 1000 death, values -10
/// to 10), with its keyframes, the selected keyframe's handles, the hovered keyframe and dashed
/// background curves of other properties. The graph sits 3 pixels inside the widget on every
/// side; W and H are the widget's size minus 7.
class LifeTimeGraph : public QWidget, public CompositionModelObserver {
    Q_OBJECT
    Q_INTERFACES(kesp::ui::composition::CompositionModelObserver)
    Q_PROPERTY(QColor fillColor READ FillColor WRITE SetFillColor)
    Q_PROPERTY(QColor lineColor READ LineColor WRITE SetLineColor)
    Q_PROPERTY(QColor borderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(QColor inactiveColor READ InactiveColor WRITE SetInactiveColor)
    Q_PROPERTY(QColor invalidColor READ InvalidColor WRITE SetInvalidColor)

public:
    explicit LifeTimeGraph(QWidget* parent);
    ~LifeTimeGraph() override;

    void SetPanelID(const qvtl::QvID& id);
    /// Clears every edit state and takes the object; no signal, no repaint.
    void SetObject(const OverlifeTarget& target);
    /// Shows the property `key` (not a gradient property); nothing without a model or a target.
    void SetProperty(const std::string& key);
    /// The background curves and their colours; nothing without a model or a target.
    void SetOverlayCurves(const QList<std::string>& keys, const QList<QColor>& colors);

    QColor FillColor() const;
    void SetFillColor(const QColor& color);
    QColor LineColor() const;
    void SetLineColor(const QColor& color);
    QColor BorderColor() const;
    void SetBorderColor(const QColor& color);
    QColor InactiveColor() const;
    void SetInactiveColor(const QColor& color);
    QColor InvalidColor() const;
    void SetInvalidColor(const QColor& color);

    /// The mapping between life, value and graph pixels (add 3 for widget pixels).
    int GraphWidth() const;
    int GraphHeight() const;
    QPoint ToPixel(int location, float value) const;
    QPoint HandlePixel(int location, float value, float dt, float dv) const;
    int LocationAt(int x) const;
    float ValueAt(int y) const;
    /// The life locations that fall into a graph column, largest first.
    QList<int> LocationsInColumn(int location) const;
    /// The location of the keyframe under a widget point (the selected one first, then the
    /// smallest location), or -1.
    int KeyFrameAtPoint(const QPoint& point) const;
    /// 0 none, 1 the selected keyframe's incoming handle, 2 its outgoing one.
    int HandleAtPoint(const QPoint& point) const;
    /// The selected keyframe's location, or -1.
    int SelectedLocation() const;

    /// The panel's edits of the selected keyframe: a run of calls without `commit` previews,
    /// the call with it makes one undo step "Move Keyframe".
    void SetSelectedKeyFrameLocation(int location, bool commit);
    void SetSelectedKeyFrameValue(float value, bool commit);

    /// The context menu's actions, for the key handling and the tests.
    QAction* DeleteAction() const;
    QAction* SmoothAction() const;
    QAction* CornerAction() const;
    QAction* ResetAction() const;

public slots:
    void DeleteSelectedKeyFrame();
    void ConvertToSmooth();
    void ConvertToCorner();

signals:
    void SignalSelectedKeyFrameChanged(int32_t location, float value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    void OnMessage(const common::Message& message) override;
    void ModelChanged(const std::shared_ptr<CompositionModel>& oldModel,
                      const std::shared_ptr<CompositionModel>& newModel) override;

public:
    /// The graph's state (opaque).
    struct Private;

private:
    bool Ready() const;
    void FindNeighbours();
    float ClampHandleValue(float value, float offset) const;
    void ApplyHandles(ledra::KeyFrame::TemporalControlPoint in, ledra::KeyFrame::TemporalControlPoint out);
    void AdjustPreviousNeighbour();
    void AdjustNextNeighbour();
    void DropCollapsedHandles(ledra::KeyFrame& keyFrame) const;
    float SnapValue(int y, int location) const;
    void CommitKeyFrame(const std::shared_ptr<ledra::KeyFrame>& data, const qvtl::QvID& id);
    void ApplyEdit();
    void CommitNeighbours();
    void RemoveCollidingKeyFrames(int location);
    /// One panel edit of the selected keyframe to `location` and `value`: the first of a series
    /// (`starting`) detaches it, a `moving` one adjusts the neighbours it now sits between, and
    /// the one with `commit` makes the undo step "Move Keyframe" and starts the next series.
    void PanelEdit(bool& starting, ledra::TimeMs location, const ledra::PropertyValue& value, bool moving, bool commit);
    void InsertEditedKeyFrame();
    void RemoveSelectedKeyFrame();
    void DetachSelected();
    void ReattachSelected();
    /// Ends an unfinished gesture or panel series by putting the detached keyframe back.
    void AbandonEdit();
    void ClearSelection();
    void UpdateHover(const QPoint& position);

    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::composition
