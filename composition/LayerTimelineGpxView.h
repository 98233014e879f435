#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"
#include "composition/dragdrop/DropManager.h"
#include "timeline/AbstractTimelineGpxView.h"

#include <QPointer>

#include <memory>

namespace kesp::ui::common {
class PropertyTree;
class TreeItem;
} // namespace kesp::ui::common

namespace kesp::ui::composition {

/// The layer timeline of a composite shot, beside its property tree and scrolled with it: one
/// band per row the tree shows, the layers' bars on their rows and the key frames of each row
/// (a layer's row sums up the key frames of the rows below it).
class LayerTimelineGpxView : public common::AbstractTimelineGpxView,
                             public common::ModelObserverAdaptor<common::TimelineModel> {
    Q_OBJECT

public:
    /// What lies under a point: 2300 with the row for a key frame, else the row's DataType with
    /// the row, 1000 without a row.
    struct Hit {
        int dataType = 1000;
        std::shared_ptr<common::TreeItem> row;
    };
    /// How far from a key frame's centre a point still hits it, in pixels.
    static constexpr int KeyFrameHitRadius = 5;

    explicit LayerTimelineGpxView(QWidget* parent = nullptr);
    ~LayerTimelineGpxView() override;

    /// The tree whose rows the view shows.
    void SetPropertyTree(common::PropertyTree* tree);
    /// `pos` in viewport coordinates.
    Hit HitTest(const QPoint& pos) const;
    /// The frames of the key frames shown on a row.
    std::vector<int> KeyFrameFramesOf(const std::shared_ptr<common::TreeItem>& row) const;
    /// The scene x of a frame.
    double SceneXOfFrame(double frame) const;
    int TimelineType() const override { return 105; }

    /// The timeline's rate, length, in and out points and playhead.
    void OnMessage(const common::Message& message) override;
    void ModelChanged(const std::shared_ptr<common::TimelineModel>& oldModel,
                      const std::shared_ptr<common::TimelineModel>& newModel) override;

signals:
    void SignalDragAccepted();
    void SignalDragMoved(kesp::ui::common::DropManager::DropData data);
    void SignalDragRejected();
    void SignalDrop();

protected:
    /// The height of the tree's content.
    double ContentHeight() const;
    /// The content item takes the tree's height.
    void Relayout();
    void resizeEvent(QResizeEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    // Nothing is taken in by a drop on the layer timeline yet.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    /// The tree's viewport y of a point of this view's viewport.
    int TreeY(int y) const;

    QPointer<common::PropertyTree> m_tree;
};

} // namespace kesp::ui::composition
