#pragma once

#include "composition/dragdrop/DropManager.h"
#include "qvtl/QvID.h"
#include "timeline/SnappingOverlayWidget.h"
#include "timeline/TreeItemTimelineGraphicsView.h"

#include <QBrush>
#include <QColor>

#include <QPointer>
#include <QTimer>

#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

namespace kesp::ledra {
class AbstractAsset;
class AbstractLayer;
class AssetLayer;
class AssetList;
} // namespace kesp::ledra

namespace kesp::ui::common {
class TreeItem;
} // namespace kesp::ui::common

namespace kesp::ui::composition {

class AssetLayerGraphicsItem;
class CompositionModel;
class LayerBarGpxItem;
class LayerWaveformManager;
class TimelineDragDelegate;
class TimelineDropDelegate;

/// The layer timeline of a composite shot, beside its property tree and scrolled with it: the
/// key-frame rows of the tree's rows, and the layers' bars on their rows. The bars follow the
/// model's messages; selecting bars and marks selects their layers and key frames in the model
/// and the other way round.
class LayerTimelineGpxView : public common::TreeItemTimelineGraphicsView {
    Q_OBJECT
    Q_PROPERTY(QColor layerItemBorderColor READ LayerItemBorderColor WRITE SetLayerItemBorderColor)
    Q_PROPERTY(QColor layerItemColor READ LayerItemColor WRITE SetLayerItemColor)
    Q_PROPERTY(QColor layerItemSelectedColor READ LayerItemSelectedColor WRITE SetLayerItemSelectedColor)
    Q_PROPERTY(QBrush assetBarBrush READ AssetBarBrush WRITE SetAssetBarBrush)
    Q_PROPERTY(QColor waveformColor READ WaveformColor WRITE SetWaveformColor)
    Q_PROPERTY(QColor waveformBackgroundColor READ WaveformBackgroundColor WRITE SetWaveformBackgroundColor)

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

    /// The property-tree row under a viewport point: a mark's row, a bar's layer row, a row.
    std::shared_ptr<common::TreeItem> RowItemAt(const QPoint& pos) const;
    /// The layer whose own row lies under a scene point; empty on any other row.
    std::shared_ptr<ledra::AbstractLayer> LayerAt(const QPointF& scenePos) const;
    /// The bar of a layer; null when the layer has none.
    LayerBarGpxItem* BarOf(const std::shared_ptr<ledra::AbstractLayer>& layer) const;
    /// The bar of the layer with this identifier, or null.
    LayerBarGpxItem* BarOfID(const qvtl::QvID& id) const;
    /// Makes the bar of a layer that has a row and none yet; the bar it has, or null without a row.
    LayerBarGpxItem* CreateBar(const std::shared_ptr<ledra::AbstractLayer>& layer);
    /// Makes the bars of the shot's layers that have a row and none yet.
    void SyncBars();

    /// The content strip of an asset layer; null when it has none.
    AssetLayerGraphicsItem* StripOf(const std::shared_ptr<ledra::AbstractLayer>& layer) const;
    /// Makes the strip of an asset layer of media or a composite shot on its row (the one it
    /// has, null for any other layer).
    AssetLayerGraphicsItem* CreateStrip(const std::shared_ptr<ledra::AbstractLayer>& layer, QGraphicsItem* rowItem);
    /// The length of the layer's content in composite-shot frames at `frameRate`: media the
    /// shorter of their picture and sound, a composite shot its frame count, at the layer's
    /// speed; -1 for other assets or none.
    static double LayerContentLength(const ledra::AssetLayer& layer, const ledra::AssetList& assets, double frameRate);
    /// Sizes the layer's strip and asks for its waveform again.
    void RefreshAssetStrip(const std::shared_ptr<ledra::AbstractLayer>& layer, bool force);
    /// Asks for the waveform of the part of the layer's strip on screen; `force` drops the kept one.
    void RefreshWaveform(const std::shared_ptr<ledra::AbstractLayer>& layer, bool force);
    /// The same for the shot's layers of an asset.
    void RefreshStripsOfAsset(const std::shared_ptr<ledra::AbstractAsset>& asset);
    void RefreshWaveformsOfAsset(const std::shared_ptr<ledra::AbstractAsset>& asset, bool force);
    /// A peak file of the asset (or of a proxy's sound) was made.
    void OnWaveformPreviewAvailable(const std::shared_ptr<ledra::AbstractAsset>& asset);
    LayerWaveformManager* WaveformManager() const { return m_waveforms.get(); }

    QBrush AssetBarBrush() const { return m_assetBarBrush; }
    void SetAssetBarBrush(const QBrush& brush) { m_assetBarBrush = brush; }
    QColor WaveformColor() const { return m_waveformColor; }
    void SetWaveformColor(const QColor& color) { m_waveformColor = color; }
    QColor WaveformBackgroundColor() const { return m_waveformBackgroundColor; }
    void SetWaveformBackgroundColor(const QColor& color) { m_waveformBackgroundColor = color; }

    /// Snaps the start of an object spanning [start, end) proposed at `frame` (a trim when
    /// `resizing`, else a move) to the shot's ends, in and out points, playhead and the edges of
    /// unselected layers, and records it for the indicators. Returns the snap flags, 0 for none.
    int SnapLayerStart(int frame, int start, int end, int* snappedFrame, bool resizing);
    /// The same for the end edge proposed at `frame`.
    int SnapLayerEnd(int frame, int start, int end, int* snappedFrame, bool resizing);
    /// The carets that mark the layer edges and in/out points of a snap record.
    QList<common::SnapMarker> SnapMarkers(const SnapRecord& record) const;
    common::SnappingOverlayWidget* SnappingOverlay() const { return m_overlay; }
    /// What decides and performs drops on the timeline.
    TimelineDragDelegate& DragDelegate() const { return *m_dragDelegate; }
    common::DropManager& Drops() const { return *m_dropManager; }

    QColor LayerItemBorderColor() const { return m_borderColor; }
    void SetLayerItemBorderColor(const QColor& color) { m_borderColor = color; }
    QColor LayerItemColor() const { return m_itemColor; }
    void SetLayerItemColor(const QColor& color) { m_itemColor = color; }
    QColor LayerItemSelectedColor() const { return m_selectedColor; }
    void SetLayerItemSelectedColor(const QColor& color) { m_selectedColor = color; }
    /// The hatch of locked layers' bars.
    QBrush LockBrush() const { return m_lockBrush; }

    bool IsItemInteractive(QGraphicsItem* item) override;
    void OnMessage(const common::Message& message) override;
    /// Selected bars and marks become the model's selection: the bars' layers, the marks' key
    /// frames and their property rows.
    void SceneSelectionChanged() override;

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
    /// Ctrl+Alt on a layer's row selects every layer of its colour label.
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    /// The edited layers' bars and key-frame marks catch up with the drag.
    void OnLayersFinishedEditing(const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers);
    /// The drop marks and tool tip of an accepted drag.
    void ShowDrop(const common::DropManager::DropData& data);
    /// The overlay's line and carets for one of the two snap records.
    void ShowSnap(bool start, const QPoint& globalPoint);
    /// The snap of the start edge or the end edge.
    int SnapEdge(bool startEdge, int frame, int start, int end, int* snappedFrame, bool resizing);
    /// Fills the other record when the object meets layers with its opposite edge too.
    void RecordOppositeEdge(bool startSnapped, int other, int length,
                            const QList<std::shared_ptr<ledra::AbstractLayer>>& atSnap);

    /// Selects the bars of the model's selected layers, telling nobody.
    void SelectBarsOfModel();
    /// The shot's layers that have a strip.
    std::vector<std::shared_ptr<ledra::AbstractLayer>> StripLayers() const;
    /// Makes the waveform manager of the model's shot and wires the refreshes.
    void ConnectWaveforms(const std::shared_ptr<CompositionModel>& model);

    QColor m_borderColor = Qt::black;
    QColor m_itemColor = Qt::cyan;
    QColor m_selectedColor = Qt::magenta;
    QBrush m_lockBrush = QBrush(QColor(255, 255, 255, 128), Qt::BDiagPattern);
    QPointer<common::SnappingOverlayWidget> m_overlay;
    std::unique_ptr<TimelineDragDelegate> m_dragDelegate;
    std::unique_ptr<TimelineDropDelegate> m_dropDelegate;
    common::DropManager* m_dropManager = nullptr;
    QBrush m_assetBarBrush = QBrush(QColor(64, 64, 64));
    QColor m_waveformColor = Qt::white;
    QColor m_waveformBackgroundColor = Qt::transparent;
    std::shared_ptr<LayerWaveformManager> m_waveforms;
    /// Collapses the refreshes of one pass of the event loop into one.
    QTimer m_refreshTimer;
    QList<QMetaObject::Connection> m_waveformConnections;
    /// The layers whose bars the last selection pass left selected or highlighted.
    std::unordered_set<qvtl::QvID> m_markedBars;
};

} // namespace kesp::ui::composition
