#pragma once

#include "render/TimelineProxy.h"

namespace kesp::ledra {
class CompositionAsset;
class EditorSequence;
} // namespace kesp::ledra

namespace kesp::ui::viewer {

/// The editing-sequence viewer's proxy.
class SequenceProxy : public TimelineProxy {
public:
    SequenceProxy(const std::shared_ptr<common::CommonModel>& model,
                  const std::shared_ptr<ledra::EditorSequence>& sequence, QWidget* widget);
    ~SequenceProxy() override;

    /// Stores the code and keeps it in the project's metadata under key 4700.
    void SetToolModeCode(int code) override;
    int ProxyType() const override { return 0; }
    const ledra::PanelRenderState& PanelState() const override;
    ledra::PanelRenderState& PanelState() override;
    /// A field-change message (kind 1200) on the sequence.
    void NotifyTimelineFieldChanged(int field) override;
    /// A field-change message (kind 2204, field 1712) on the project carrying this proxy.
    void NotifyProxyChanged() override;
    bool IsToolModeAvailable(int code) const override;

    std::shared_ptr<ledra::EditorSequence> Sequence() const;

protected:
    ledra::AudioVideoSettings TimelineSettings() const override;

private:
    std::unique_ptr<std::weak_ptr<ledra::EditorSequence>> m_sequence;
};

/// The composite-shot viewer's proxy: it looks through the view's own camera, the shot's active
/// camera layer or the default camera.
class CompositionProxy : public TimelineProxy {
public:
    CompositionProxy(const std::shared_ptr<common::CommonModel>& model, unsigned activePosition, QWidget* widget);
    ~CompositionProxy() override;

    /// Stores the code and keeps it in the project's metadata under key 4700.
    void SetToolModeCode(int code) override;
    std::shared_ptr<ledra::AbstractLayer> ActiveCameraLayer() const override;
    int ProxyType() const override { return 1; }
    const ledra::PanelRenderState& PanelState() const override;
    ledra::PanelRenderState& PanelState() override;
    Matrix4d ClipEyeMatrix(bool flat) const override;
    Matrix4f EyeMatrix(bool flat) const override;
    /// For 3D effects (1603): the first 3D effect of the row the identifier belongs to.
    qvtl::QvID ObjectIdOfType(const qvtl::QvID& id, int dataType) const override;
    bool Is3D() const override;
    /// A field-change message (kind 1404) on the composite shot.
    void NotifyTimelineFieldChanged(int field) override;
    void NotifyProxyChanged() override;
    bool IsToolModeAvailable(int code) const override;

    /// The composite shot; std::bad_weak_ptr once it is gone (or was never found).
    std::shared_ptr<ledra::CompositionAsset> Composition() const;

protected:
    /// Key 4700 for the composite-shot viewer, 6100 for the layer viewer.
    virtual int ToolModeKey() const { return 4700; }
    void PersistToolMode(int code);

private:
    struct Refs;
    std::unique_ptr<Refs> m_refs;
};

/// The layer viewer's proxy: one layer of a composite shot on its own, always flat.
class LayerProxy : public CompositionProxy {
public:
    LayerProxy(const std::shared_ptr<common::CommonModel>& model, QWidget* widget);
    ~LayerProxy() override;

    /// The layer's own dimensions; 1 without a layer.
    int Width() const override;
    int Height() const override;
    double PixelAspectRatio() const override;
    int ProxyType() const override { return 2; }
    const ledra::PanelRenderState& PanelState() const override;
    ledra::PanelRenderState& PanelState() override;
    Matrix4d ClipEyeMatrix(bool flat) const override;
    Matrix4f EyeMatrix(bool flat) const override;
    bool IsToolModeAvailable(int code) const override;

    /// Shows another layer: a new engine view of the layer's size (at most 8192 and the largest
    /// texture a side). An empty layer only clears the reference.
    void SetLayer(const std::shared_ptr<ledra::AbstractLayer>& layer);
    std::shared_ptr<ledra::AbstractLayer> Layer() const;
    /// The model's current frame relative to the layer's start when it lies within the layer's
    /// span [start, end); otherwise, or without a layer, -1.
    int LayerRelativeFrame() const;

protected:
    int ToolModeKey() const override { return 6100; }

private:
    std::unique_ptr<std::weak_ptr<ledra::AbstractLayer>> m_layer;
};

std::shared_ptr<SequenceProxy> MakeSequenceProxy(const std::shared_ptr<common::CommonModel>& model,
                                                 const std::shared_ptr<ledra::EditorSequence>& sequence,
                                                 QWidget* widget);
std::shared_ptr<CompositionProxy> MakeCompositionProxy(const std::shared_ptr<common::CommonModel>& model,
                                                       unsigned activePosition, QWidget* widget);
std::shared_ptr<LayerProxy> MakeLayerProxy(const std::shared_ptr<common::CommonModel>& model, QWidget* widget);

} // namespace kesp::ui::viewer
