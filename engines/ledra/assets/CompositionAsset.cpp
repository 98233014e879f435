/*
 * Keeps a composite shot's ordered layers beside a data block that copies can share, and copies,
 * reads, writes and queries them. Layer order carries meaning: it is the order in the file, it
 * decides which camera wins, and the copy constructor pairs source and copied layers by position.
 * SimulateLayers fills a small cache of world transforms that GetCachedLayerTransform only reads,
 * so a sub-frame has to be simulated before it can be looked up. WriteContent and ReadContent must
 * agree on element names and on the defaults of optional values.
 */
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/assets/XmlFields.h"

#include "engines/ledra/assets/OptionalValueXml.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/xml/ValueXml.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

// Counts per layer object, so a layer added twice has to be removed twice before it leaves the
// tally. Null and layers of other types are ignored.
void ModelLayerTally::Added(const LayerPtr& layer)
{
    if (layer && layer->Type() == LayerType_Model3D)
        ++m_layers[layer.get()];
}

void ModelLayerTally::Removed(const LayerPtr& layer)
{
    if (!layer || layer->Type() != LayerType_Model3D)
        return;
    const auto held = m_layers.find(layer.get());
    // The lookup is tested before the count is lowered, so removing a layer that was never added
    // changes nothing. An entry goes away at zero, which leaves only layers still held in the map.
    if (held != m_layers.end() && --held->second == 0)
        m_layers.erase(held);
}

std::shared_ptr<CompositionAsset> CompositionAsset::Create(const std::wstring& name, const AudioVideoSettings& settings)
{
    std::shared_ptr<CompositionAsset> asset(new CompositionAsset());
    asset->AssignNewID();
    asset->SetName(name);
    asset->m_data.Mutable().settings = settings;
    return asset;
}

std::shared_ptr<CompositionAsset> CompositionAsset::CreateFromXml(
    const XmlNode& element, const std::shared_ptr<AbstractPluginManager>& plugins,
    const std::shared_ptr<AbstractEffect3DEngine>& effects)
{
    // Checked first because the cast below is not: another kind of asset element would otherwise
    // end up behind a pointer of the wrong type. The null media backend is fine here, as
    // ReadContent does not use that argument.
    XmlHelper::ExpectNodeName(element, QStringLiteral("CompositionAsset"));
    return std::static_pointer_cast<CompositionAsset>(
        AbstractAsset::CreateFromXml(element, nullptr, plugins, effects, CreationOption_Detached));
}

CompositionAsset::CompositionAsset(const CompositionAsset& source, unsigned options)
    : AbstractAsset(source, options)
    , m_data(source.m_data)
    , m_currentFrame(source.m_currentFrame)
    , m_panelState(source.m_panelState)
    , m_layerPanelState(source.m_layerPanelState)
{
    // The renderer's copy is drawn from a ready pre-render as its source is.
    if (auto record = DrawingCopyOf(PreRenderOf(source), options))
        SetPreRender(*this, std::move(record));
    // Maps each source layer's identifier to that of its copy. References are rewritten in a
    // second pass because a layer may refer to one further down the list: if the first layer
    // refers to the third, the third has no copy yet when the first is made.
    LayerIdMap copiedIds;
    for (const LayerPtr& layer : source.m_layers) {
        LayerPtr copy = AbstractLayer::Copy(*layer, options);
        copy->SetParentCompositionID(ID());
        copiedIds.emplace(layer->ID(), copy->ID());
        m_layers.PushBack(copy);
    }
    // Layers of the copy refer to each other, not to the layers of the source.
    for (const LayerPtr& layer : m_layers)
        layer->RemapLayerReferences(copiedIds);
    // So do its published properties: they name the copy's layers, masks and effects.
    if (!source.m_data->compositionTemplate.HasPublishedProperties() || (options & CopyOption_KeepIdentifiers))
        return;
    // Masks and effects have identifiers of their own, so they need a second map. Source and copy
    // are paired by index, which holds because the layers were appended in source order; the inner
    // loops stop at the shorter of two lists.
    LayerIdMap copiedSubObjects;
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        const AbstractLayer& from = *source.m_layers[i];
        const AbstractLayer& to = *m_layers[i];
        for (std::size_t k = 0; k < from.Masks().size() && k < to.Masks().size(); ++k)
            copiedSubObjects.emplace(from.Masks()[k]->ID(), to.Masks()[k]->ID());
        const std::pair<const AbstractLayer::EffectList*, const AbstractLayer::EffectList*> lists[] = {
            {&from.Dazezov(), &to.Dazezov()},
            {&from.GeometryDazezov(), &to.GeometryDazezov()},
            {&from.BehaviorDazezov(), &to.BehaviorDazezov()}};
        for (const auto& [fromList, toList] : lists)
            for (std::size_t k = 0; k < fromList->size() && k < toList->size(); ++k)
                copiedSubObjects.emplace((*fromList)[k]->ID(), (*toList)[k]->ID());
    }
    // The data block has been shared with the source up to here. Mutable is called only after the
    // early return above, so a copy that needs no remapping goes on sharing it.
    m_data.Mutable().compositionTemplate.RemapIdentifiers(copiedIds, copiedSubObjects);
}

bool CompositionAsset::SharesContentWith(const AbstractAsset& source, unsigned) const
{
    // Layers are copied, never shared, and may change after the copy: only a composite shot
    // without layers can be taken as unchanged.
    const auto& composition = static_cast<const CompositionAsset&>(source);
    return m_data.SharesWith(composition.m_data) && m_layers.IsEmpty() && composition.m_layers.IsEmpty();
}

std::shared_ptr<CameraLayer> CompositionAsset::ActiveCameraLayer(FrameNumber frame) const
{
    // The first match in list order wins, so of two overlapping cameras the one earlier in the
    // list is used. The end frame is exclusive: a camera from 10 to 20 is active at 10 and at 19
    // but not at 20.
    for (const LayerPtr& layer : m_layers) {
        if (layer->Type() == LayerType_Camera && layer->IsVisible() && layer->StartFrame() <= frame
            && frame < layer->EndFrame())
            return std::static_pointer_cast<CameraLayer>(layer);
    }
    return nullptr;
}

namespace {
// Sub-frames whose simulated transforms are kept: a paint asks a handful of times (the
// playhead and the motion path's samples around it).
constexpr std::size_t SimulatedFramesKept = 64;
} // namespace

// Computes the world transform of each layer at one sub-frame and stores them as one cache entry.
// The entry is built aside and put in at the end, so if a transform throws, the cache is left as
// it was. The method is const yet changes the cache.
void CompositionAsset::SimulateLayers(const std::shared_ptr<Project>& project, SubFrameNumber subFrame) const
{
    SimulatedFrame result;
    result.subFrame = subFrame;
    result.transforms.reserve(static_cast<std::size_t>(m_layers.Count()));
    KespTime time(m_data->settings);
    // One time object is set anew for each layer: at sub-frame 12 a layer starting at 10 is asked
    // for its own sub-frame 2. Hidden layers and layers outside their range are simulated too, as
    // nothing here filters them.
    for (const LayerPtr& layer : m_layers) {
        // The layer's own time of the sub-frame: the part of it after the layer's start.
        time.SetSubFrame(subFrame - static_cast<SubFrameNumber>(layer->StartFrame()));
        result.transforms.emplace(
            layer->ID(),
            layer->WorldTransformationAtTime(time.Milliseconds(), project, true, true, qvtl::QvID::Null(), false));
    }
    // Removing an earlier result keeps one entry per sub-frame, and the new one goes to the back
    // as the most recent. The loop ends right after the erase, which invalidates the iterator.
    for (auto it = m_simulated.begin(); it != m_simulated.end(); ++it) {
        if (it->subFrame == subFrame) {
            m_simulated.erase(it);
            break;
        }
    }
    // The front is the entry simulated longest ago. With 64 kept, a 65th distinct sub-frame pushes
    // it out.
    if (m_simulated.size() >= SimulatedFramesKept)
        m_simulated.erase(m_simulated.begin());
    m_simulated.push_back(std::move(result));
}

// Searches from the newest entry and needs an exact match; nothing is interpolated between
// sub-frames. On false, `transform` is left untouched, and the caller has to get the value another
// way.
bool CompositionAsset::GetCachedLayerTransform(const qvtl::QvID& layerId, SubFrameNumber subFrame,
                                               Matrix4& transform) const
{
    for (auto it = m_simulated.rbegin(); it != m_simulated.rend(); ++it) {
        if (it->subFrame != subFrame)
            continue;
        const auto found = it->transforms.find(layerId);
        // The sub-frame was simulated without this layer, for example before it was added. There
        // is one entry per sub-frame, so looking further would find nothing.
        if (found == it->transforms.end())
            return false;
        transform = found->second;
        return true;
    }
    return false;
}

// Any camera counts here, even a hidden one or one outside the current frame, so the answer can be
// true while ActiveCameraLayer returns null.
bool CompositionAsset::Is3D() const
{
    for (const LayerPtr& layer : m_layers) {
        if (layer->Type() == LayerType_Camera)
            return true;
    }
    return false;
}

QString CompositionAsset::ElementName() const { return QStringLiteral("CompositionAsset"); }

std::shared_ptr<AbstractAsset> CompositionAsset::Copy(const std::shared_ptr<AbstractMediaBackend>&,
                                                      unsigned options) const
{
    return std::shared_ptr<CompositionAsset>(new CompositionAsset(*this, options));
}

// The values given last to the optional elements are their defaults, and ReadContent must assume
// the same ones (0 for the frames, false for the flags), or a value left out would come back
// changed.
void CompositionAsset::WriteContent(XmlNode& element) const
{
    const Data& data = *m_data;
    ValueXml::Append(element, QStringLiteral("AudioVideoSettings"), data.settings);
    if (!data.thumbnailPath.empty())
        XmlHelper::Append(element, QStringLiteral("ThumbnailPath"), data.thumbnailPath);
    XmlHelper::Append(element, QStringLiteral("TimelineSnapMode"), static_cast<int>(data.snapMode));
    XmlHelper::Append(element, QStringLiteral("SplitterPosition"), data.splitterPosition);
    XmlHelper::Append(element, QStringLiteral("TimelineZoom"), data.timelineZoom);
    XmlNode layers = element.AppendElementNode(QStringLiteral("Layers"));
    for (const LayerPtr& layer : m_layers)
        layer->Serialize(layers);
    OptionalValueXml::Append(element, QStringLiteral("InPoint"), data.inPoint, 0);
    OptionalValueXml::Append(element, QStringLiteral("OutPoint"), data.outPoint, 0);
    OptionalValueXml::Append(element, QStringLiteral("CurrentFrame"), m_currentFrame, 0);
    data.renderSettings.Serialize(element);
    OptionalValueXml::Append(element, QStringLiteral("IsPrimary"), data.primary, false);
    OptionalValueXml::Append(element, QStringLiteral("IsTemplate"), data.isTemplate, false);
    if (!data.templateParent.IsNull())
        XmlHelper::Append(element, QStringLiteral("TemplateParentCompositionID"), data.templateParent);
    data.compositionTemplate.Serialize(element);
    // The viewers' panel states, written only once a viewer has made them, so files of the
    // first format write back unchanged.
    if (!m_panelState.IsEmpty())
        m_panelState.Serialize(element, QStringLiteral("PanelRenderState"));
    if (!m_layerPanelState.IsEmpty())
        m_layerPanelState.Serialize(element, QStringLiteral("LayerPanelRenderState"));
    // A ready pre-render marked to be kept is written with its state and its two files.
    if (const std::shared_ptr<AssetProxy> saved = PreRenderOf(*this); saved && saved->SaveWithProject()
        && saved->State() == AssetProxy::ProxyState_Ready && !saved->VideoAssetPath().empty()
        && !saved->AudioAssetPath().empty()) {
        // Both paths are known to be filled at this point. ReadContent makes a record only if both
        // have text, so a record with one path would be lost on reading anyway.
        XmlNode proxy = XmlHelper::Append(element, QStringLiteral("Proxy"), QString());
        XmlHelper::Append(proxy, QStringLiteral("State"), saved->State());
        XmlHelper::Append(proxy, QStringLiteral("VideoPath"), saved->VideoAssetPath());
        XmlHelper::Append(proxy, QStringLiteral("AudioPath"), saved->AudioAssetPath());
        XmlHelper::Append(proxy, QStringLiteral("SaveWithProject"), true);
    }
}

void CompositionAsset::ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>&,
                                   const std::shared_ptr<AbstractPluginManager>& plugins,
                                   const std::shared_ptr<AbstractEffect3DEngine>&, int)
{
    Data& data = m_data.Mutable();
    const XmlFields fields(element);
    data.settings = ValueXml::ReadAudioVideoSettings(fields.Required("AudioVideoSettings"));
    data.thumbnailPath = fields.TextOr("ThumbnailPath");
    const XmlNode snap = fields.Required("TimelineSnapMode");
    const int snapMode = XmlHelper::ToInt(snap);
    // Tested before the cast, which would accept any integer and leave a mode that is neither on
    // nor off.
    if (snapMode != SnapMode_On && snapMode != SnapMode_Off)
        XmlHelper::ThrowInvalidValue(snap);
    data.snapMode = static_cast<SnapMode>(snapMode);
    data.splitterPosition = fields.ReadInt("SplitterPosition");
    data.timelineZoom = fields.ReadDouble("TimelineZoom");
    const XmlNode layers = fields.Required("Layers");
    // Each child is read as a layer and appended, so the order of the elements becomes the order
    // of the layers.
    for (XmlNode child = layers.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode())
        m_layers.PushBack(AbstractLayer::CreateFromXml(child, plugins));
    data.inPoint = fields.IntOr("InPoint", 0);
    data.outPoint = fields.IntOr("OutPoint", 0);
    m_currentFrame = fields.IntOr("CurrentFrame", 0);
    data.renderSettings = CompositionRenderSettings::CreateFromXml(element);
    data.compositionTemplate = CompositionTemplate::CreateFromXml(fields.Child("Template"));
    data.primary = fields.BoolOr("IsPrimary", false);
    data.isTemplate = fields.BoolOr("IsTemplate", false);
    const XmlNode templateParent = fields.Child("TemplateParentCompositionID");
    data.templateParent = templateParent.IsNull() ? qvtl::QvID::Null() : XmlHelper::ToQvID(templateParent);
    if (const XmlNode panel = fields.Child("PanelRenderState"); !panel.IsNull())
        m_panelState = PanelRenderState::CreateFromXml(panel);
    if (const XmlNode panel = fields.Child("LayerPanelRenderState"); !panel.IsNull())
        m_layerPanelState = PanelRenderState::CreateFromXml(panel);
    // A saved pre-render comes back as a record only; the editor re-attaches its media once
    // the project is open, checking where the paths point.
    SetPreRender(*this, nullptr);
    // A missing element, or one without its state or either path, leaves the shot without a
    // pre-render instead of failing the whole read.
    if (const XmlNode proxy = fields.Child("Proxy"); !proxy.IsNull()) {
        const XmlNode state = proxy.ChildNode(QStringLiteral("State"));
        const XmlNode video = proxy.ChildNode(QStringLiteral("VideoPath"));
        const XmlNode audio = proxy.ChildNode(QStringLiteral("AudioPath"));
        if (!state.IsNull() && !video.IsNull() && !audio.IsNull() && !video.Text().isEmpty()
            && !audio.Text().isEmpty()) {
            auto record = AssetProxy::Create();
            record->SetState(XmlHelper::ToInt(state));
            // Only the paths are set, not the media, so HasVideo and HasAudio of the record stay
            // false until media are attached, whatever its state says.
            record->SetVideoAssetPath(video.Text().toStdWString());
            record->SetAudioAssetPath(audio.Text().toStdWString());
            record->SetSaveWithProject(true);
            SetPreRender(*this, std::move(record));
        }
    }
}

namespace {

// Points come in no sorted order and may repeat, for example where one layer ends and the next
// starts, so a visitor has to compare them itself.
template <typename Visit>
void ForEachEditPoint(const CompositionAsset& shot, const Visit& visit)
{
    visit(shot.InPoint());
    visit(shot.OutPoint());
    for (const LayerPtr& layer : shot.Layers()) {
        if (!layer)
            continue;
        visit(layer->StartFrame());
        visit(layer->EndFrame());
    }
}

} // namespace

FrameNumber CompositionAsset::PreviousEditPoint(FrameNumber frame) const
{
    // Zero is the answer when no point lies between it and `frame`. With points 10, 25 and 40,
    // frame 25 gives 10 and frame 5 gives 0; the strict comparison keeps a frame that sits on a
    // point from returning itself.
    FrameNumber best = 0;
    ForEachEditPoint(*this, [&](FrameNumber point) {
        if (point < frame && point > best)
            best = point;
    });
    return best;
}

FrameNumber CompositionAsset::NextEditPoint(FrameNumber frame) const
{
    // The shot's length is the fallback and the upper limit. With 100 frames and points 10, 25 and
    // 40, frame 25 gives 40 and frame 40 gives 100. A layer that ends at 120 is not offered, and a
    // frame at or past the end gives 100.
    FrameNumber best = Settings().FrameCount();
    ForEachEditPoint(*this, [&](FrameNumber point) {
        if (point > frame && point < best)
            best = point;
    });
    return best;
}

} // namespace kesp::ledra
