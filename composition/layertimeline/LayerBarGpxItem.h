#pragma once

#include "timeline/TrackObjects.h"

#include <QPointer>

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
} // namespace kesp::ledra

namespace kesp::ui::composition {

class LayerTimelineGpxView;

/// The bar of one layer on its row of the layer timeline: it spans the layer's frames, shows its
/// colour label, selection and lock state and where its content ends, and turns drags of its
/// start, body and end handles into moves, trims and rate stretches of the selected layers.
class LayerBarGpxItem : public common::AbstractTrackObject {
public:
    /// Handle width and height before the handles' own zoom rule.
    static constexpr int HandleWidth = 20;
    static constexpr int HandleHeight = 23;

    LayerBarGpxItem(const std::shared_ptr<ledra::AbstractLayer>& layer, LayerTimelineGpxView* view,
                    QGraphicsItem* rowItem);
    ~LayerBarGpxItem() override;

    /// UserType + 1500 + the layer's type.
    int type() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void CreateHandles() override;
    void ConstrainStart(int& frame) override;
    void ConstrainEnd(int& frame) override;
    void ConstrainMove(int& startFrame) override;
    bool SnapStart(int frame, int* snappedFrame) override;
    bool SnapEnd(int frame, int* snappedFrame) override;
    /// The selection is snapped as one block: its first start, else its last end.
    bool SnapMove(int frame, int* snappedFrame) override;
    void BeginEdit(int handleKind) override;
    void EndEdit(int handleKind) override;
    void StartChanged() override;
    void EndChanged() override;
    void Moved() override;
    void StartCommitted() override;
    void EndCommitted() override;
    void MoveCommitted() override;

    /// Brings the bar in line with its layer.
    void Refresh();
    /// A field of the layer or of the composite shot changed.
    void OnFieldChanged(int fieldId);
    void SetHighlighted(bool highlighted);
    /// How the bar's fill lies over a waveform under it: 0 covering, 1 added (dark styles),
    /// 2 multiplied (light styles).
    void SetWaveformBlend(int blend);
    int WaveformBlend() const;
    bool IsHighlighted() const;
    std::shared_ptr<ledra::AbstractLayer> Layer() const;
    /// How many frames of content the layer has from its first frame; 0 when it shows no timed
    /// content (or none is left).
    int ContentFrames() const;
    /// The travel allowed for the drag in progress (0 outside a drag).
    int LimitLeft() const;
    int LimitRight() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
    void Begin(int handleKind);
    /// One step of the drag (or its end) through the layer manager, guarded.
    void Edit(bool finish);
    void Update();
    void Finish();
};

} // namespace kesp::ui::composition
