#pragma once

#include "composition/dragdrop/DropManager.h"
#include "timeline/TreeItemTimelineGraphicsView.h"

#include <memory>

namespace kesp::ui::common {
class TreeItem;
} // namespace kesp::ui::common

namespace kesp::ui::composition {

/// The layer timeline of a composite shot, beside its property tree and scrolled with it: the
/// key-frame rows of the tree's rows, and the layers' bars on their rows.
class LayerTimelineGpxView : public common::TreeItemTimelineGraphicsView {
    Q_OBJECT

public:
    /// What lies under a point: 2300 with the row for a key frame, else the row's DataType with
    /// the row, 1000 without a row.
    struct Hit {
        int dataType = 1000;
        std::shared_ptr<common::TreeItem> row;
    };

    explicit LayerTimelineGpxView(QWidget* parent = nullptr);
    ~LayerTimelineGpxView() override;

    /// `pos` in viewport coordinates.
    Hit HitTest(const QPoint& pos) const;
    /// The scene x of a frame.
    double SceneXOfFrame(double frame) const;
    int TimelineType() const override { return 105; }

    /// The rows start at the root of the shot's property tree.
    void ModelChanged(const std::shared_ptr<common::TimelineModel>& oldModel,
                      const std::shared_ptr<common::TimelineModel>& newModel) override;

signals:
    void SignalDragAccepted();
    void SignalDragMoved(kesp::ui::common::DropManager::DropData data);
    void SignalDragRejected();
    void SignalDrop();

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    // Nothing is taken in by a drop on the layer timeline yet.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace kesp::ui::composition
