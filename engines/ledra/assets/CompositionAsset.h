#pragma once

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/CompositionRenderSettings.h"
#include "engines/ledra/assets/CompositionTemplate.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LayerContainer.h"
#include "engines/ledra/observe/ListChangeObserver.h"
#include "engines/ledra/view/PanelRenderState.h"

#include <unordered_map>
#include <vector>

namespace kesp::ledra {

/// The 3D model layers of a shot's layer list, kept as the list changes.
class ModelLayerTally {
public:
    void Added(const LayerPtr& layer);
    void Removed(const LayerPtr& layer);
    void Cleared() { m_layers.clear(); }
    /// Each 3D model layer of the list once, in no particular order.
    template <typename Visit>
    void ForEach(Visit visit) const
    {
        for (const auto& [layer, count] : m_layers)
            visit(*layer);
    }
    bool IsEmpty() const { return m_layers.empty(); }

private:
    /// How many times the list holds each.
    std::unordered_map<const AbstractLayer*, std::size_t> m_layers;
};

/// A composite shot.
///
///   <CompositionAsset> common parts, <AudioVideoSettings/>, [<ThumbnailPath/>],
///   <TimelineSnapMode/> <SplitterPosition/> <TimelineZoom/> <Layers/>, then, each only when
///   it differs from its default, [<InPoint/>] [<OutPoint/>] [<CurrentFrame/>]
///   [<RenderSettings/>] [<IsPrimary/>] [<IsTemplate/>] [<TemplateParentCompositionID/>]
///
/// The editor reads "ID", "Name", "ParentFolderID", "IsHidden", "AudioVideoSettings"
/// ("Width", "Height"), "ThumbnailPath" and "Layers" by name.
/// The layers, top first, are written inside "Layers" (see `AbstractLayer`).
class CompositionAsset : public AbstractAsset, public LayerContainer {
public:
    using LayerList = ListChangeObserver<LayerPtr, ResponseDelegate::None, ModelLayerTally>;

    static std::shared_ptr<CompositionAsset> Create(const std::wstring& name, const AudioVideoSettings& settings);
    static std::shared_ptr<CompositionAsset> CreateFromXml(const XmlNode& element,
                                                           const std::shared_ptr<AbstractPluginManager>& plugins,
                                                           const std::shared_ptr<AbstractEffect3DEngine>& effects);

    AssetType Type() const override { return AssetType_Composition; }
    QString ElementName() const override;

    const AudioVideoSettings& Settings() const { return m_data->settings; }
    /// The settings to change in place.
    AudioVideoSettings& Settings() { return m_data.Mutable().settings; }
    void SetSettings(const AudioVideoSettings& settings) { m_data.Mutable().settings = settings; }
    int Width() const override { return m_data->settings.Width(); }
    int Height() const override { return m_data->settings.Height(); }
    double PixelAspectRatioValue() const override { return m_data->settings.PixelAspectRatioValue(); }
    bool HasVideo() const override { return true; }
    bool HasAudio() const override { return true; }

    const std::wstring& ThumbnailPath() const { return m_data->thumbnailPath; }
    void SetThumbnailPath(const std::wstring& path) { m_data.Mutable().thumbnailPath = path; }
    SnapMode TimelineSnapMode() const { return m_data->snapMode; }
    void SetTimelineSnapMode(SnapMode mode) { m_data.Mutable().snapMode = mode; }
    int SplitterPosition() const { return m_data->splitterPosition; }
    void SetSplitterPosition(int position) { m_data.Mutable().splitterPosition = position; }
    double TimelineZoom() const { return m_data->timelineZoom; }
    void SetTimelineZoom(double zoom) { m_data.Mutable().timelineZoom = zoom; }

    /// The layers, top first. A layer added here should be told its composite shot with
    /// `AbstractLayer::SetParentComposition`.
    LayerList& Layers() { return m_layers; }
    const LayerList& Layers() const { return m_layers; }
    LayerPtr FindLayerByID(const qvtl::QvID& id) const override { return m_layers.GetByID(id); }
    /// The 3D model layers among `Layers()`.
    const ModelLayerTally& ModelLayers() const { return m_layers.Kept(); }
    /// The top-most visible camera layer whose span holds `frame`; null when there is none.
    std::shared_ptr<CameraLayer> ActiveCameraLayer(FrameNumber frame) const;
    /// True when the composite shot holds a camera layer.
    bool Is3D() const;

    /// Runs the layer simulation of the shot at a fractional frame `subFrame` of its timeline
    /// and keeps each layer's resulting world matrix for that sub-frame. No behaviour effect
    /// runs yet, so the simulated transform of a layer is its keyframed world transform, read at
    /// the layer's own time of that moment. Every call simulates afresh, so a change of the
    /// layers is seen by the next call; the results of the most recent sub-frames are kept.
    void SimulateLayers(const std::shared_ptr<Project>& project, SubFrameNumber subFrame) const;
    /// Writes the kept simulated transform of a layer at a sub-frame into `transform` and
    /// returns true; returns false and leaves `transform` alone when that layer was not
    /// simulated at that sub-frame.
    bool GetCachedLayerTransform(const qvtl::QvID& layerId, SubFrameNumber subFrame, Matrix4& transform) const;
    double LayerFrameRate() const override { return m_data->settings.FrameRate(); }
    FrameNumber LayerPlayheadFrame() const override { return m_currentFrame; }
    /// The playhead.
    FrameNumber CurrentFrame() const { return m_currentFrame; }
    void SetCurrentFrame(FrameNumber frame) { m_currentFrame = frame; }
    /// The first frame of the in-out range.
    FrameNumber InPoint() const { return m_data->inPoint; }
    void SetInPoint(FrameNumber frame) { m_data.Mutable().inPoint = frame; }
    /// The end of the in-out range (exclusive).
    FrameNumber OutPoint() const { return m_data->outPoint; }
    void SetOutPoint(FrameNumber frame) { m_data.Mutable().outPoint = frame; }

    /// How the shot's timeline shows times (1000 time code, other values frame numbers); kept
    /// for the session, not written.
    int TimeFormat() const { return m_timeFormat; }
    void SetTimeFormat(int format) { m_timeFormat = format; }
    /// The nearest layer start or end, in or out point before `frame`; 0 when there is none.
    FrameNumber PreviousEditPoint(FrameNumber frame) const;
    /// The nearest layer start or end, in or out point after `frame`; the frame count when none.
    FrameNumber NextEditPoint(FrameNumber frame) const;

    /// The properties the composite shot publishes.
    const CompositionTemplate& Template() const { return m_data->compositionTemplate; }
    CompositionTemplate& Template() { return m_data.Mutable().compositionTemplate; }
    const CompositionRenderSettings& RenderSettings() const { return m_data->renderSettings; }
    /// The render settings to change in place.
    CompositionRenderSettings& RenderSettings() { return m_data.Mutable().renderSettings; }
    /// True for the composite shot that the project presents first.
    bool IsPrimary() const { return m_data->primary; }
    void SetPrimary(bool primary) { m_data.Mutable().primary = primary; }
    /// True for the copy of a template shot that a clip of the editing sequence plays; the copy
    /// keeps the identifier of the shot it was made from (null for any other shot).
    bool IsTemplate() const { return m_data->isTemplate; }
    void SetTemplate(bool isTemplate) { m_data.Mutable().isTemplate = isTemplate; }
    const qvtl::QvID& TemplateParentCompositionID() const { return m_data->templateParent; }
    void SetTemplateParentCompositionID(const qvtl::QvID& id) { m_data.Mutable().templateParent = id; }

    /// The render state of the shot's viewer panel and of its layer viewer (not saved).
    PanelRenderState& PanelState() { return m_panelState; }
    const PanelRenderState& PanelState() const { return m_panelState; }
    PanelRenderState& LayerPanelState() { return m_layerPanelState; }
    const PanelRenderState& LayerPanelState() const { return m_layerPanelState; }

    /// Copies hold copies of the layers (see `AbstractLayer::Copy`).
    std::shared_ptr<AbstractAsset> Copy(const std::shared_ptr<AbstractMediaBackend>& media,
                                        unsigned options) const override;

protected:
    bool SharesContentWith(const AbstractAsset& source, unsigned options) const override;
    void WriteContent(XmlNode& element) const override;
    void ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>& media,
                     const std::shared_ptr<AbstractPluginManager>& plugins,
                     const std::shared_ptr<AbstractEffect3DEngine>& effects, int creationOption) override;

private:
    friend class AbstractAsset;
    CompositionAsset() = default;
    CompositionAsset(const CompositionAsset& source, unsigned options);

    struct Data {
        AudioVideoSettings settings;
        std::wstring thumbnailPath;
        SnapMode snapMode = SnapMode_On;
        int splitterPosition = -1;
        double timelineZoom = 1.0;
        FrameNumber inPoint = 0;
        FrameNumber outPoint = 0;
        CompositionRenderSettings renderSettings;
        bool primary = false;
        bool isTemplate = false;
        qvtl::QvID templateParent = qvtl::QvID::Null();
        CompositionTemplate compositionTemplate;
    };

    SharedData<Data> m_data;
    LayerList m_layers;
    FrameNumber m_currentFrame = 0;
    int m_timeFormat = 1000;
    PanelRenderState m_panelState;
    PanelRenderState m_layerPanelState;
    /// Results of `SimulateLayers` by sub-frame, oldest first; not copied, not saved.
    struct SimulatedFrame {
        SubFrameNumber subFrame = 0.0;
        std::unordered_map<qvtl::QvID, Matrix4> transforms;
    };
    mutable std::vector<SimulatedFrame> m_simulated;
};

} // namespace kesp::ledra
