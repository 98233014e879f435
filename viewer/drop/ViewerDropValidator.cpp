/*
 * Decides whether a drag over a viewer may land and, if so, at which index, frame and length. One
 * table of format names is reduced to a few group flags, and those flags pick the route: effects
 * are tested against the object drawn under the cursor, media against the playhead. The timeline
 * kind reported by the proxy chooses between the composite shot's rules and the editing
 * sequence's. For sequence media, CanDrop must run before DropIndex and DropLength, because it
 * settles whether the clips go to video or audio tracks and those two read that stored answer.
 */
#include "viewer/drop/ViewerDropValidator.h"

#include "common/CommonModel.h"
#include "common/TimelineModel.h"
#include "composition/CompositionModel.h"
#include "composition/dragdrop/TreeDragDelegate.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "render/TimelineProxy.h"
#include "sequence/SequenceCommon.h"
#include "viewer/OpenGLView.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/tools/ToolMode.h"

#include <array>
#include <cmath>

namespace kesp::ui::viewer {

namespace {

using common::DropManager;

enum class Group { Media, Visual, Audio, Geometry, Behavior, TextOnly, ThreeD };

// One row per drag format. The name is stored bare and goes through DropManager::Format before it
// is compared or handed out.
struct Kind {
    const char* name;
    Group group;
    /// Taken over an editing sequence's viewer.
    bool onSequence;
};

// Both AcceptedFormats and PresentGroups walk this table, so a new row reaches the two together.
// The size must be kept in step: too many rows fail to compile, while too few leave trailing rows
// with a null name. The "-componly" rows have onSequence false, which is what keeps them off an
// editing sequence.
constexpr std::array<Kind, 21> kKinds{{
    {"media-tree", Group::Media, true},
    {"media-trimmer", Group::Media, true},
    {"effects-resource-visualeffect", Group::Visual, true},
    {"effects-resource-visualeffect-componly", Group::Visual, false},
    {"effects-resource-geometry", Group::Geometry, false},
    {"effects-resource-geometry-componly", Group::Geometry, false},
    {"effects-resource-behavior", Group::Behavior, false},
    {"effects-resource-behavior-componly", Group::Behavior, false},
    {"effects-resource-behavior-textonly", Group::TextOnly, false},
    {"effects-resource-visualpreset", Group::Visual, true},
    {"effects-resource-visualpreset-componly", Group::Visual, false},
    {"effects-resource-audioeffect", Group::Audio, true},
    {"effects-resource-audioeffect-componly", Group::Audio, false},
    {"effects-resource-audiopreset", Group::Audio, true},
    {"effects-resource-audiopreset-componly", Group::Audio, false},
    {"effects-resource-geometrypreset", Group::Geometry, false},
    {"effects-resource-geometrypreset-componly", Group::Geometry, false},
    {"effects-resource-behaviorpreset", Group::Behavior, false},
    {"effects-resource-behaviorpreset-componly", Group::Behavior, false},
    {"effects-resource-effect3d", Group::ThreeD, false},
    {"effects-resource-preset3d", Group::ThreeD, false},
}};

/// Which groups the drag carries; `sequence` keeps only the formats a sequence's viewer takes.
struct Present {
    bool media = false;
    bool visual = false;
    bool audio = false;
    bool geometry = false;
    bool behavior = false;
    bool textOnly = false;
    bool threeD = false;

    // Leaves out media and threeD on purpose: those need no target under the cursor, so on a
    // composite shot they go on to the playhead test instead.
    bool Effect() const { return visual || audio || geometry || behavior || textOnly; }
};

// Several flags can be set at once when a drag offers several formats; the callers settle which
// one wins by the order of their tests.
Present PresentGroups(const QStringList& formats, bool sequence)
{
    Present present;
    for (const Kind& kind : kKinds) {
        // With "effects-resource-audioeffect-componly" as the only format, audio becomes true for
        // a composite shot but stays false for a sequence.
        if (sequence && !kind.onSequence)
            continue;
        if (!formats.contains(DropManager::Format(QLatin1String(kind.name))))
            continue;
        // There is no default case, so a new Group needs its own case and flag here, or its
        // formats match without any effect.
        switch (kind.group) {
        case Group::Media: present.media = true; break;
        case Group::Visual: present.visual = true; break;
        case Group::Audio: present.audio = true; break;
        case Group::Geometry: present.geometry = true; break;
        case Group::Behavior: present.behavior = true; break;
        case Group::TextOnly: present.textOnly = true; break;
        case Group::ThreeD: present.threeD = true; break;
        }
    }
    return present;
}

std::shared_ptr<common::TimelineModel> TimelineModelOf(const TimelineProxy& proxy)
{
    return std::dynamic_pointer_cast<common::TimelineModel>(proxy.Model());
}

std::shared_ptr<ledra::EditorSequence> SequenceOf(const TimelineProxy& proxy)
{
    const auto model = proxy.Model();
    const auto project = model ? model->Project() : nullptr;
    return project ? project->Sequence() : nullptr;
}

bool IsModel3D(const ledra::AbstractAsset& asset) { return asset.Type() == ledra::AssetType_Model3D; }
bool IsAnimation3D(const ledra::AbstractAsset& asset) { return asset.Type() == ledra::AssetType_Model3DAnimation; }

} // namespace

ViewerDropValidator::ViewerDropValidator(std::shared_ptr<TimelineProxy> proxy)
    : m_proxy(std::move(proxy))
{
}

ViewerDropValidator::~ViewerDropValidator() = default;

// The list doesn't depend on the timeline kind; narrowing it to what the current timeline takes is
// left to CanDrop.
QStringList ViewerDropValidator::AcceptedFormats() const
{
    QStringList formats;
    for (const Kind& kind : kKinds)
        formats.push_back(DropManager::Format(QLatin1String(kind.name)));
    return formats;
}

qvtl::QvID ViewerDropValidator::PickAt(const std::shared_ptr<TimelineProxy>& proxy, const QPoint& globalPos)
{
    QWidget* view = proxy ? proxy->Widget() : nullptr;
    if (!view)
        return qvtl::QvID::Null();
    const QPoint p = view->mapFromGlobal(globalPos);
    // Qt's widget coordinates are logical, so they are scaled to device pixels before picking. The
    // cast drops the fraction: x = 101 at a ratio of 1.5 gives 151.5, picked as 151.
    const double r = proxy->DevicePixelRatio();
    return ObjectIdAtPoint(proxy, static_cast<int>(p.x() * r), static_cast<int>(p.y() * r));
}

std::shared_ptr<ledra::AbstractLayer> ViewerDropValidator::TargetLayer(const std::shared_ptr<TimelineProxy>& proxy,
                                                                       const qvtl::QvID& id)
{
    if (!proxy || id.IsNull())
        return nullptr;
    const auto model = std::dynamic_pointer_cast<composition::CompositionModel>(proxy->Model());
    const auto shot = model ? model->Composition() : nullptr;
    if (!shot)
        return nullptr;
    if (auto layer = shot->FindLayerByID(id))
        return layer;
    // The identifier may belong to a model instance inside a layer rather than to a layer, so the
    // 3D model layers are searched once the direct lookup has failed. The type test is what makes
    // the static_cast below valid.
    for (const auto& layer : shot->Layers()) {
        if (layer->Type() != ledra::LayerType_Model3D)
            continue;
        auto& model3d = static_cast<ledra::Model3DLayer&>(*layer);
        for (const auto& instance : model3d.Model3DAssetInstances()) {
            if (instance && instance->ID() == id)
                return layer;
        }
    }
    return nullptr;
}

std::shared_ptr<ledra::AbstractSequenceObject> ViewerDropValidator::TargetClip(
    const std::shared_ptr<TimelineProxy>& proxy, const qvtl::QvID& id, bool audio)
{
    if (!proxy || id.IsNull())
        return nullptr;
    const auto sequence = SequenceOf(*proxy);
    const auto clip = sequence ? sequence->FindVisualObjectByID(id) : nullptr;
    if (!clip || !audio)
        return clip;
    // The picked identifier names the visual clip, so the audio clip is reached through its link.
    // The result is null when the sequence finds no audio object for that link.
    return sequence->FindAudioObjectByID(clip->LinkedObjectID());
}

std::shared_ptr<ControlManager> ViewerDropValidator::ViewControlManager(const std::shared_ptr<TimelineProxy>& proxy)
{
    auto* view = proxy ? qobject_cast<OpenGLView*>(proxy->Widget()) : nullptr;
    const auto& mode = view ? view->CurrentToolMode() : nullptr;
    return mode ? mode->Manager() : nullptr;
}

// Sets the state on every control from SortedControls(0), so the one hovered before is cleared in
// the same pass, and a false answer clears them all. The match uses the picked identifier, not the
// layer's: over a model instance, it is the control carrying the instance's identifier that lights
// up. Needs a non-null m_proxy, which CanDrop has checked.
void ViewerDropValidator::Hover(bool answer, const qvtl::QvID& id)
{
    if (const auto manager = ViewControlManager(m_proxy)) {
        for (const auto& control : manager->SortedControls(0))
            control->SetHovered(answer && control->ObjectId() == id);
    }
    // The proxy is marked dirty before the repaint is requested; update() only schedules a paint,
    // which happens later in the event loop.
    m_proxy->SetDirty(true);
    if (QWidget* view = m_proxy->Widget())
        view->update();
}

bool ViewerDropValidator::CanDrop(DropManager::DropData& data)
{
    if (!m_proxy)
        return false;
    // Asked anew on each call, so nothing is cached if the timeline kind changes. Kinds other than
    // 0 and 1 refuse the drop.
    switch (m_proxy->ProxyType()) {
    case 0: return CanDropOnSequence(data);
    case 1: return CanDropOnComposition(data);
    default: return false;
    }
}

bool ViewerDropValidator::CanDropOnComposition(DropManager::DropData& data)
{
    const Present present = PresentGroups(data.formats, false);
    if (present.Effect()) {
        const qvtl::QvID id = PickAt(m_proxy, data.globalPos);
        const auto layer = TargetLayer(m_proxy, id);
        bool answer = false;
        if (layer) {
            using composition::LayerTakes;
            // The first group present wins, in the order picture, sound, geometry, behaviour.
            // TextOnly can be the fallback because Effect() has already shown that at least one of
            // the five flags is set.
            const LayerTakes what = present.visual ? LayerTakes::PictureEffects
                : present.audio                    ? LayerTakes::SoundEffects
                : present.geometry                 ? LayerTakes::Geometry
                : present.behavior                 ? LayerTakes::Behaviors
                                                   : LayerTakes::TextOnly;
            answer = composition::Takes(*layer, what);
        }
        Hover(answer, id);
        return answer;
    }
    // A media-tree drag made up of 3D animations alone is refused here, before the playhead is
    // looked at.
    if (data.formats.contains(DropManager::Format(QStringLiteral("media-tree"))) && data.allModelAnimations3D)
        return false;
    const auto model = TimelineModelOf(*m_proxy);
    if (!model)
        return false;
    const int playhead = model->PlayheadFrame();
    // The playhead must stand on an existing frame: with 100 frames, 0 to 99 pass and 100 fails.
    // The count is cast to int before the subtraction, so an empty shot gives -1 and no playhead
    // passes.
    return playhead >= 0 && playhead <= static_cast<int>(model->Settings().FrameCount()) - 1;
}

bool ViewerDropValidator::CanDropOnSequence(DropManager::DropData& data)
{
    const Present present = PresentGroups(data.formats, true);
    if (present.visual || present.audio) {
        const qvtl::QvID id = PickAt(m_proxy, data.globalPos);
        // When a drag carries both visual and audio effects it is treated as visual, so the clip
        // under the cursor is tested rather than its linked audio clip.
        const bool audio = !present.visual;
        const auto clip = TargetClip(m_proxy, id, audio);
        const bool answer = clip
            && clip->ObjectKind()
                == (audio ? ledra::AbstractSequenceObject::Audio : ledra::AbstractSequenceObject::Visual);
        Hover(answer, id);
        return answer;
    }
    if (!present.media)
        return false;
    const auto model = m_proxy->Model();
    if (!model || DropFrame(data) >= sequence::SequenceCommon::MaxFrameCount(*model))
        return false;
    // Cleared before the items are examined, so an earlier audio drag can't steer this one. The
    // refusals above return before this point and leave the previous value in place.
    m_toAudioTracks = false;
    bool video = false;
    bool audio = false;
    for (const auto& item : data.mediaItems) {
        if (!item || !item->asset)
            continue;
        const ledra::AbstractAsset& asset = *item->asset;
        // 3D models count as video without being asked for a picture, and 3D animations count as
        // neither. A drag of animations alone therefore sets no flag and is refused at the end.
        if (IsModel3D(asset) || (!IsAnimation3D(asset) && asset.HasVideo()))
            video = true;
        else if (!IsAnimation3D(asset) && asset.HasAudio())
            audio = true;
    }
    // One item with video is enough to send the whole drag to video tracks: a film clip plus a
    // sound-only file gives mode 101, and mode 102 needs a drag with sound but no video.
    if (video) {
        data.dropMode = 101;
        return true;
    }
    if (audio) {
        m_toAudioTracks = true;
        data.dropMode = 102;
        return true;
    }
    return false;
}

// Effect targets are picked again from the cursor position rather than remembered from CanDrop.
// The result is the size of the target's list, one past its last entry: a layer holding 3 effects
// gives 3.
qint64 ViewerDropValidator::DropIndex(DropManager::DropData& data)
{
    if (!m_proxy)
        return 0;
    const int kind = m_proxy->ProxyType();
    if (kind == 1) {
        const Present present = PresentGroups(data.formats, false);
        if (present.media || present.threeD)
            return 0;
        if (!present.Effect())
            return 0;
        const auto layer = TargetLayer(m_proxy, PickAt(m_proxy, data.globalPos));
        if (!layer)
            return 0;
        if (present.visual || present.audio)
            return static_cast<qint64>(layer->Dazezov().size());
        if (present.geometry)
            return static_cast<qint64>(layer->GeometryDazezov().size());
        // Behaviour and text-only effects share this list, as visual and audio effects share the
        // one above.
        return static_cast<qint64>(layer->BehaviorDazezov().size());
    }
    if (kind == 0) {
        const Present present = PresentGroups(data.formats, true);
        if (present.media) {
            const auto sequence = SequenceOf(*m_proxy);
            if (!sequence)
                return -1;
            // The size is cast to signed before 1 is taken off, so no tracks gives -1 and 3 tracks
            // give 2.
            return m_toAudioTracks ? static_cast<qint64>(sequence->AudioTracks().size()) - 1
                                   : static_cast<qint64>(sequence->VideoTracks().size()) - 1;
        }
        if (present.visual || present.audio) {
            const auto clip = TargetClip(m_proxy, PickAt(m_proxy, data.globalPos), !present.visual);
            return clip ? static_cast<qint64>(clip->Dazezov().size()) : 0;
        }
    }
    return 0;
}

int ViewerDropValidator::DropFrame(DropManager::DropData&)
{
    const auto model = m_proxy ? TimelineModelOf(*m_proxy) : nullptr;
    return model ? model->PlayheadFrame() : 0;
}

// Without Alt, every non-null item adds its length, even one with no asset. With Alt, only items
// fitting the chosen track kind count: for a 100-frame silent video and a 50-frame sound file
// going to video tracks, the result is 150 without Alt and 100 with it.
int ViewerDropValidator::DropLength(DropManager::DropData& data)
{
    if (!m_proxy || m_proxy->ProxyType() != 0 || !PresentGroups(data.formats, true).media)
        return 0;
    const bool alt = data.modifiers.testFlag(Qt::AltModifier);
    int length = 0;
    for (const auto& item : data.mediaItems) {
        if (!item)
            continue;
        bool counts = true;
        if (alt) {
            const auto& asset = item->asset;
            if (!asset)
                counts = false;
            else if (IsModel3D(*asset))
                counts = true;
            else if (IsAnimation3D(*asset))
                counts = false;
            else
                counts = (asset->HasVideo() && !m_toAudioTracks) || (asset->HasAudio() && m_toAudioTracks);
        }
        if (counts)
            length += item->length;
    }
    return length;
}

} // namespace kesp::ui::viewer
