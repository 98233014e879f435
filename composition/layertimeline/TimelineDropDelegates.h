#pragma once

#include "composition/dragdrop/CompositionDropDelegate.h"
#include "composition/dragdrop/DropManager.h"

#include <QPointer>
#include <QRectF>
#include <QStringList>

#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
} // namespace kesp::ledra

namespace kesp::ui::composition {

class CompositionModel;
class LayerTimelineGpxView;

/// Whether a drag may be dropped on the layer timeline, and where: media-bin items, trimmer
/// clips, 3D effects and 3D presets insert new layers at a frame and a layer index; effects and
/// presets go onto the layer of the row under the cursor when that layer takes their kind.
class TimelineDragDelegate : public common::DropManager::Validator {
public:
    /// A layer row's drop mark: its layer index and its rectangle in scene coordinates.
    struct DropRow {
        long long index = 0;
        QRectF rect;
    };

    explicit TimelineDragDelegate(LayerTimelineGpxView* view);
    ~TimelineDragDelegate() override;

    /// The 21 formats, in order: media-tree, media-trimmer, then the effects browser's kinds.
    QStringList AcceptedFormats() const override;
    bool CanDrop(common::DropManager::DropData& data) override;
    /// Inserts: the row under the cursor (its lower half: below it), or after the last layer;
    /// effects: how many of their kind the layer holds.
    qint64 DropIndex(common::DropManager::DropData& data) override;
    /// Inserts: the snapped frame under the cursor (0 in the left margin).
    int DropFrame(common::DropManager::DropData& data) override;

    /// 0 the drop goes onto a layer, 1 it inserts new layers.
    int DropMode() const { return m_dropMode; }
    const std::vector<DropRow>& DropRows() const { return m_rows; }
    /// The insert kind offered first (media-tree, media-trimmer, effect3d, preset3d); empty when none.
    static QString InsertFormat(const QStringList& formats);

private:
    void UpdateDropIndicators();
    /// The layer of the row under a global point.
    std::shared_ptr<ledra::AbstractLayer> LayerUnder(const QPoint& globalPos) const;

    QPointer<LayerTimelineGpxView> m_view;
    int m_dropMode = 0;
    std::vector<DropRow> m_rows;
};

/// Performs a drop on the layer timeline as the composite shot's views share it: new layers at
/// the drop's frame and index, effects onto the layer of the row under the cursor.
class TimelineDropDelegate : public CompositionDropDelegate {
public:
    explicit TimelineDropDelegate(LayerTimelineGpxView* view);
    ~TimelineDropDelegate() override;

    void DropExternal(const common::DropManager::ObjectTable& objects, common::DropManager::DropData& data) override;
    int DropTargetType() const override { return 0; }
    std::shared_ptr<CompositionModel> Model() const override;
    std::shared_ptr<ledra::AbstractLayer> ItemAt(const QPoint& globalPos) const override;
    std::shared_ptr<ledra::Model3DAssetInstance> ModelInstanceAt(const QPoint&) const override { return nullptr; }

private:
    QPointer<LayerTimelineGpxView> m_view;
};

} // namespace kesp::ui::composition
