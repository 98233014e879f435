/*
 * Turns a timeline clip into a composite shot, a new composition asset whose single layer shows
 * what the clip showed, and puts clips of that shot in the clip's place. MakeCompositeShot picks
 * the lead clip from the selection, ReplaceWithCompositeShot builds the shot and changes the
 * sequence, and the result is then selected and opened. The work runs in a fixed order: the shot
 * and its layer are completed first, then the shot is registered, the old link is undone, clips
 * are swapped and the new link is made. Track, frames and transitions are read into a Placement
 * before a clip is removed, since the swap relies on them afterwards. CompositeShotFromLayer wraps
 * an existing layer in a shot in the same way but leaves the sequence's clips alone.
 */
#include "sequence/SequenceTools.h"

#include "commands/ClipCommands.h"
#include "commands/InsertTrackCmd.h"
#include "commands/NewLayers.h"
#include "commands/SequenceObjectCommands.h"
#include "commands/TrackCommands.h"
#include "commands/TransitionCommands.h"
#include "commands/UnlinkObjectCmd.h"
#include "common/AssetUtilities.h"
#include "common/CommandTransaction.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LayerPickers.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "media/AssetEditing.h"
#include "sequence/SequenceModel.h"

#include <boost/variant/get.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

namespace kesp::ui::sequence {

namespace {

using Clip = std::shared_ptr<ledra::AbstractSequenceObject>;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;
using MaskMap = std::unordered_map<qvtl::QvID, qvtl::QvID>;

// The first two are values of cvtToCompFrom and choose where the shot's settings come from. The
// last two are values of cvtToCompAttr and choose whether the clip's effects, masks and properties
// go onto the layer inside the shot or onto the new clip. Any other attribute value carries over
// nothing but the static speed.
constexpr int kFromSelectedClip = 1000;
constexpr int kFromSequence = 1001;
constexpr int kMoveWithClip = 1002;
constexpr int kLeaveHere = 1003;

/// A frame edge as the card can hold it: at most its texture limit (where known) and 8192, at
/// least 1.
int LimitEdge(int value, int cardLimit)
{
    // A limit of zero or less counts as unknown and falls back to 8192. With a card limit of 4096
    // an edge of 10000 becomes 4096; with no known limit it becomes 8192; an edge of 0 becomes 1.
    const int limit = cardLimit > 0 ? std::min(cardLimit, 8192) : 8192;
    return std::max(1, std::min(limit, value));
}
int LimitWidth(int value) { return LimitEdge(value, glarn::GlarnOpenGLInfo::MaxTextureWidth()); }
int LimitHeight(int value) { return LimitEdge(value, glarn::GlarnOpenGLInfo::MaxTextureHeight()); }

double ClampedRate(double rate) { return std::clamp(rate, 1.0, 100.0); }

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3; a plain cast would cut both
// towards zero.
int Nearest(double value) { return static_cast<int>(value > 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5)); }

// Sets the enumerated ratio and the custom value from one number, so that the two describe the
// same pixel shape.
void SetPixelAspect(ledra::AudioVideoSettings& settings, double ratio)
{
    settings.SetPixelAspectRatio(ledra::AudioVideoSettings::PARFromValue(ratio));
    settings.SetCustomPixelAspectRatio(ratio);
}

// Gives null for a clip without an asset instance, so callers must test the result before using
// it.
std::shared_ptr<ledra::AbstractAsset> AssetOf(const ledra::Project& project, const ledra::AbstractSequenceObject& clip)
{
    const auto instance = clip.AssetInstance();
    return instance ? instance->Asset(project.Assets()) : nullptr;
}

// Maps the clip's kind to the type under which the selection message groups it. A kind outside the
// two cases throws.
int SelectionType(const ledra::AbstractSequenceObject& clip)
{
    switch (clip.Type()) {
    case ledra::AbstractSequenceObject::Visual: return common::TypeVisualClip;
    case ledra::AbstractSequenceObject::Audio: return common::TypeAudioClip;
    }
    throw std::invalid_argument("Unknown object type");
}

/// A new clip of the composite shot of the same kind as `like`.
Clip NewClipLike(const ledra::AbstractSequenceObject& like, const std::shared_ptr<ledra::CompositionAsset>& shot)
{
    if (like.Type() == ledra::AbstractSequenceObject::Visual)
        return ledra::AssetVisualObject::Create(shot);
    return ledra::AssetAudioObject::Create(shot);
}

// Replaces mask IDs stored in the effects according to the map from old mask to copy. Without this
// a copied effect would go on naming the mask of the clip it was copied from. Empty entries in the
// list are skipped.
void RepointMaskPickers(ledra::AbstractSequenceObject::EffectList& effects, const MaskMap& masks)
{
    for (const auto& effect : effects)
        if (effect)
            ledra::ChangeMaskPickerValues(*effect, masks);
}

/// Where a clip stood in its track, read before it leaves: its frames, track and the clips on
/// the other side of its transitions.
struct Placement {
    Clip clip;
    std::shared_ptr<ledra::AbstractSequenceTrack> track;
    int start = 0;
    int end = 0;
    std::shared_ptr<ledra::Transition> incoming;
    std::shared_ptr<ledra::Transition> outgoing;
    // Both IDs stay Null when there is no transition on that side, and also when a transition has
    // no clip at its far end; Replace turns a Null ID into a null neighbour.
    qvtl::QvID incomingFrom = qvtl::QvID::Null();
    qvtl::QvID outgoingTo = qvtl::QvID::Null();
};

// Must run before the clip is removed, because Replace later works from these stored values and
// not from the clip.
Placement PlacementOf(const SequenceModel& model, const Clip& clip)
{
    Placement placement;
    placement.clip = clip;
    placement.track = model.CachedTrack(clip->ParentTrackID());
    placement.start = clip->StartFrame();
    placement.end = clip->EndFrame();
    placement.incoming = clip->IncomingTransition();
    placement.outgoing = clip->OutgoingTransition();
    if (placement.incoming)
        placement.incomingFrom = placement.incoming->FromObjectID();
    if (placement.outgoing)
        placement.outgoingTo = placement.outgoing->ToObjectID();
    return placement;
}

/// Takes the placed clip out and puts `replacement` in over the same frames, its transitions
/// re-attached to the replacement.
void Replace(const std::shared_ptr<SequenceModel>& model, const Placement& placement, const Clip& replacement)
{
    // The order matters: the old clip has to leave its frames before the replacement can take the
    // same ones, and the transitions can be attached only once the replacement is in the track.
    const auto shared = std::static_pointer_cast<common::CommonModel>(model);
    common::SequenceObjectCommands::Remove(shared, placement.clip);
    common::CommonModel::Push(
        shared, new common::InsertObjectCmd(shared, replacement, placement.track, placement.start, placement.end));
    // Neighbours are looked up by ID at this point, so the clip found is the one the model holds
    // after the swap. A Null ID gives no neighbour, which leaves the transition attached to the
    // replacement alone.
    const auto other = [&](const qvtl::QvID& id) { return id.IsNull() ? nullptr : model->SequenceObject(id); };
    if (placement.incoming)
        common::CommonModel::Push(
            shared,
            new common::InsertTransitionCmd(shared, placement.incoming, other(placement.incomingFrom), replacement));
    if (placement.outgoing)
        common::CommonModel::Push(
            shared,
            new common::InsertTransitionCmd(shared, placement.outgoing, replacement, other(placement.outgoingTo)));
}

void PushLink(const std::shared_ptr<common::CommonModel>& model, const Clip& a, const Clip& b)
{
    // The link command is given the picture clip first and the sound clip second, so callers may
    // pass the two in either order. One of them must be visual: if `a` is not, `b` is taken to be.
    const bool aVisual = a->Type() == ledra::AbstractSequenceObject::Visual;
    common::CommonModel::Push(model, new common::LinkObjectCmd(model, aVisual ? a : b, aVisual ? b : a));
}

/// The track a new partner of the other kind goes on: the track of that kind at the clip's own
/// index when it is free over the clip's frames and unlocked, else a new last track.
std::shared_ptr<ledra::AbstractSequenceTrack> PartnerTrack(const std::shared_ptr<common::CommonModel>& model,
                                                           const std::shared_ptr<ledra::EditorSequence>& sequence,
                                                           const Placement& placement, bool visualClip)
{
    // Video and audio tracks are paired by index. For a clip on the second video track (index 1)
    // with only one audio track, index 1 is not below the count of 1, so there is no candidate and
    // a track named "Audio 2" is made.
    const std::size_t index = common::TrackCommands::FindTrackIndex(*sequence, placement.track);
    std::shared_ptr<ledra::AbstractSequenceTrack> candidate;
    std::size_t count = 0;
    if (visualClip) {
        count = sequence->AudioTracks().size();
        if (index < count)
            candidate = sequence->AudioTracks()[index];
    } else {
        count = sequence->VideoTracks().size();
        if (index < count)
            candidate = sequence->VideoTracks()[index];
    }
    if (candidate && !candidate->IsLocked() && candidate->Objects().FindInRange(placement.start, placement.end).empty())
        return candidate;
    const QString number = QString::number(count + 1);
    std::shared_ptr<ledra::AbstractSequenceTrack> made;
    if (visualClip)
        made = ledra::AudioTrack::Create(sequence, SequenceTools::tr("Audio %1").arg(number).toStdWString());
    else
        made = ledra::VideoTrack::Create(sequence, SequenceTools::tr("Video %1").arg(number).toStdWString());
    // The count was taken before the new track existed, so used as an index it places the track
    // after the last one of its kind.
    common::CommonModel::Push(model, new common::InsertTrackCmd(model, made, sequence, count));
    return made;
}

} // namespace

// Takes one or two selected clips and does nothing for any other number. Only the lead clip is
// handed on; its partner is found through the link ID, not through the selection.
void SequenceTools::MakeCompositeShot(const ModelPtr& model, const QString& compName, int cvtToCompFrom,
                                      int cvtToCompAttr)
{
    if (!model)
        return;
    const ObjectSet selected = SelectedSequenceObjects(*model);
    if (selected.empty() || selected.size() > 2)
        return;
    // Of a linked pair the picture clip leads, so the result does not hang on the set's order.
    Clip clip = *selected.begin();
    for (const Clip& candidate : selected)
        if (candidate->Type() == ledra::AbstractSequenceObject::Visual) {
            clip = candidate;
            break;
        }
    const Clip made = ReplaceWithCompositeShot(model, clip, compName, cvtToCompFrom, cvtToCompAttr);
    if (!made)
        return;

    // The partner is read from the new clip's link, since the clips selected before may have been
    // replaced. Both clips are then selected under their own types, with the lead clip as the main
    // one.
    QList<Clip> clips{made};
    if (!made->LinkedObjectID().IsNull())
        if (const Clip partner = model->SequenceObject(made->LinkedObjectID()))
            clips.append(partner);
    QHash<int, QList<qvtl::QvID>> selection;
    for (const Clip& each : clips)
        selection[SelectionType(*each)].append(each->ID());
    common::SelectionChangedMsg message(selection, SelectionType(*made), made->ID(), 0, 0);
    model->Notify(message);

    const auto project = model->Project();
    // The shot is fetched back through the new clip, because ReplaceWithCompositeShot returns only
    // the clip.
    const auto shot = project ? std::dynamic_pointer_cast<ledra::CompositionAsset>(AssetOf(*project, *made)) : nullptr;
    if (!shot)
        return;
    const auto document = model->Document();
    if (document && document->SignalSlotController())
        emit document->SignalSlotController()->SignalOpenComposition(shot->ID(), -100.0);
    common::AssetEditing::WarnWhenBufferDoesNotFit(model, shot->Settings().Width(), shot->Settings().Height());
}

// Wraps the given layer itself, not a copy, so its parent becomes the new shot. A length below 1
// is raised to 1. Returns null when there is no model, sequence or layer.
std::shared_ptr<ledra::CompositionAsset> SequenceTools::CompositeShotFromLayer(
    const ModelPtr& model, const std::shared_ptr<ledra::AbstractLayer>& layer, int length)
{
    const auto sequence = model ? model->Sequence() : nullptr;
    if (!sequence || !layer)
        return nullptr;
    ledra::AudioVideoSettings settings;
    settings.SetFrameCount(std::max(1, length));
    const auto shot = ledra::CompositionAsset::Create(layer->Name(), settings);
    // The asset may be null here because the sequence choice returns before the asset is looked
    // at.
    ApplyCompositeShotSettings(*sequence, nullptr, shot, kFromSequence);
    shot->SetOutPoint(static_cast<ledra::FrameNumber>(shot->Settings().FrameCount()));
    layer->SetParentComposition(shot->ID(), shot);
    shot->Layers().Insert(0, layer);
    if (layer->Dimension() != ledra::LayerDimensions_2D) {
        // A 3D layer is seen through a camera of its own shot.
        const auto camera = common::NewLayers::NewCamera(shot->Settings(), 17.72f, 100.0f);
        camera->SetParentComposition(shot->ID(), shot);
        // Also inserted at index 0, which pushes the layer down to index 1 and leaves the camera
        // first.
        shot->Layers().Insert(0, camera);
    }
    common::AssetUtilities::RegisterAsset(std::static_pointer_cast<common::CommonModel>(model), nullptr, shot, 0, 1);
    return shot;
}

// Returns the new clip that stands where `clip` stood, or null if something needed is missing. All
// null returns come before the first command is pushed, so a refused call leaves the sequence as
// it was.
SequenceTools::ClipPtr SequenceTools::ReplaceWithCompositeShot(const ModelPtr& model, const ClipPtr& clip,
                                                               const QString& compName, int cvtToCompFrom,
                                                               int cvtToCompAttr)
{
    const auto project = model ? model->Project() : nullptr;
    const auto sequence = model ? model->Sequence() : nullptr;
    if (!project || !sequence || !clip)
        return nullptr;
    // Called only for its exception: a clip of an unknown kind stops here, before anything is
    // built or pushed.
    SelectionType(*clip);
    // A clip that shows nothing of the project would give a layer of nothing.
    const auto asset = AssetOf(*project, *clip);
    if (!asset)
        return nullptr;
    const auto instance = clip->AssetInstance();
    const Placement placement = PlacementOf(*model, clip);
    if (!placement.track)
        return nullptr;

    ledra::AudioVideoSettings settings(0);
    // This length is in sequence frames. ApplyCompositeShotSettings may convert it to the media's
    // frames and move the out point with it, so later steps read the count from the shot and not
    // from this local object.
    settings.SetFrameCount(clip->Length());
    const auto shot = ledra::CompositionAsset::Create(compName.toStdWString(), settings);
    shot->SetOutPoint(static_cast<ledra::FrameNumber>(settings.FrameCount()));
    ApplyCompositeShotSettings(*sequence, asset, shot, cvtToCompFrom);

    const auto layer = ledra::AssetLayer::Create(asset, 0);
    layer->SetInstanceStart(instance->InstanceStart());
    // The static speed goes onto the layer whatever the attribute choice; its key frames follow
    // only through MoveClipAttributesToLayer.
    if (clip->Properties() && clip->Properties()->HasProperty("speed") && layer->Properties()->HasProperty("speed"))
        layer->Properties()->SetStaticValue("speed", clip->Properties()->StaticValue("speed"));
    const double sequenceRate = sequence->Settings().FrameRate();
    if (asset->Type() == ledra::AssetType_Media && asset->HasVideo() && sequenceRate > 0.0) {
        // Converts the start from sequence frames to the media's own frames. A start of 30 in a 25
        // fps sequence over 50 fps media becomes 30 * (50 / 25) = 60. If the result is not finite,
        // the unconverted start set above stays.
        const double x =
            instance->InstanceStart() * (static_cast<const ledra::MediaAsset&>(*asset).FrameRate() / sequenceRate);
        if (std::isfinite(x))
            layer->SetInstanceStart(Nearest(x));
    }
    layer->SetEndFrame(static_cast<ledra::FrameNumber>(shot->Settings().FrameCount()));
    if (cvtToCompAttr == kMoveWithClip)
        MoveClipAttributesToLayer(shot, clip, layer);
    layer->SetParentComposition(shot->ID(), shot);
    shot->Layers().Insert(0, layer);

    const auto shared = std::static_pointer_cast<common::CommonModel>(model);
    // Lives until the function returns, so every command below, including those for the partner,
    // is pushed within its scope.
    const common::CommandTransaction transaction(shared, tr("Make Composite Shot"));
    common::AssetUtilities::RegisterAsset(shared, nullptr, shot, 0, 1);
    const Clip made = NewClipLike(*clip, shot);
    if (cvtToCompAttr == kLeaveHere)
        CopyClipAttributesToClip(sequence->ID(), clip, made);

    // A link ID that no longer leads to a clip gives a null partner and is handled like an
    // unlinked clip.
    const Clip partner = clip->LinkedObjectID().IsNull() ? nullptr : model->SequenceObject(clip->LinkedObjectID());
    // The old pair is unlinked while both clips are still in the sequence, with the visual clip
    // passed first. That leaves the partner free to be linked to the new clip afterwards.
    if (partner)
        common::CommonModel::Push(shared,
                                  new common::UnlinkObjectCmd(
                                      shared, clip->Type() == ledra::AbstractSequenceObject::Visual ? clip : partner,
                                      clip->Type() == ledra::AbstractSequenceObject::Visual ? partner : clip, nullptr));
    Replace(model, placement, made);

    if (partner) {
        // Read before the partner's own replacement, for the same reason as the lead clip's
        // placement.
        const Placement partnerPlacement = PlacementOf(*model, partner);
        const auto partnerInstance = partner->AssetInstance();
        const auto partnerAsset = AssetOf(*project, *partner);
        // The partner can be replaced by the same shot only if it plays the same stretch of the
        // same asset. If the lead runs from 0 to 100 and the partner from 10 to 100, the partner
        // stays on its track untouched and is only linked to the new clip.
        const bool matches = partnerInstance && partnerAsset && partnerAsset->ID() == asset->ID()
            && partnerInstance->InstanceStart() == instance->InstanceStart()
            && partnerInstance->InstanceEnd() == instance->InstanceEnd();
        if (matches && partnerPlacement.track) {
            const Clip madePartner = NewClipLike(*partner, shot);
            // Both clips feed the one layer: the lead has already put its attributes there, and
            // the partner's are added behind them.
            if (cvtToCompAttr == kMoveWithClip)
                MoveClipAttributesToLayer(shot, partner, layer);
            else if (cvtToCompAttr == kLeaveHere)
                CopyClipAttributesToClip(sequence->ID(), partner, madePartner);
            Replace(model, partnerPlacement, madePartner);
            PushLink(shared, made, madePartner);
        } else {
            PushLink(shared, made, partner);
        }
    } else {
        // A clip that stood alone gets a new partner of the other kind, so the shot's picture and
        // sound are both in the sequence over the same frames.
        const bool visual = clip->Type() == ledra::AbstractSequenceObject::Visual;
        const Clip madePartner =
            visual ? Clip(ledra::AssetAudioObject::Create(shot)) : Clip(ledra::AssetVisualObject::Create(shot));
        const auto track = PartnerTrack(shared, sequence, placement, visual);
        common::CommonModel::Push(
            shared, new common::InsertObjectCmd(shared, madePartner, track, placement.start, placement.end));
        PushLink(shared, made, madePartner);
    }
    return made;
}

// Fills the shot's settings from the sequence or from the clip's asset. The shot's frame count
// must be set beforehand, because the media case scales it. An unknown choice, a missing asset or
// an asset type not listed changes the frame rate alone.
void SequenceTools::ApplyCompositeShotSettings(const ledra::EditorSequence& sequence,
                                               const std::shared_ptr<ledra::AbstractAsset>& asset,
                                               const std::shared_ptr<ledra::CompositionAsset>& shot, int from)
{
    if (!shot)
        return;
    const ledra::AudioVideoSettings& own = sequence.Settings();
    ledra::AudioVideoSettings& settings = shot->Settings();
    const double sequenceRate = own.FrameRate();
    settings.SetFrameRate(ClampedRate(sequenceRate));
    if (from == kFromSequence) {
        settings.SetWidth(LimitWidth(own.Width()));
        settings.SetHeight(LimitHeight(own.Height()));
        settings.SetPixelAspectRatio(own.PixelAspectRatio());
        settings.SetCustomPixelAspectRatio(own.CustomPixelAspectRatioValue());
        settings.SetAudioSampleRate(own.AudioSampleRate());
        return;
    }
    if (from != kFromSelectedClip || !asset)
        return;
    switch (asset->Type()) {
    case ledra::AssetType_Image:
    case ledra::AssetType_Solid:
        settings.SetWidth(LimitWidth(asset->Width()));
        settings.SetHeight(LimitHeight(asset->Height()));
        SetPixelAspect(settings, asset->PixelAspectRatioValue());
        settings.SetAudioSampleRate(own.AudioSampleRate());
        return;
    case ledra::AssetType_Media: {
        // The sequence's values are the starting point and stay in force for media without video
        // or without a usable frame rate.
        int width = own.Width();
        int height = own.Height();
        double rate = ClampedRate(sequenceRate);
        double aspect = own.PixelAspectRatioValue();
        const auto& media = static_cast<const ledra::MediaAsset&>(*asset);
        const double streamRate = media.FrameRate();
        if (media.HasVideo() && streamRate > 0.0 && std::isfinite(streamRate)) {
            width = media.Width();
            height = media.Height();
            rate = streamRate;
            aspect = media.PixelAspectRatioValue();
            // Keeps the shot's duration when the rate changes, rounding up so that a partial last
            // frame is not lost. At 25 fps, 100 frames become 200 for 50 fps media, and 101 frames
            // become 97 for 24 fps media (96.96 rounded up).
            const double frames = std::ceil(static_cast<double>(settings.FrameCount()) * (streamRate / sequenceRate));
            // A sequence rate of zero makes the division infinite or undefined; the count and out
            // point then stay as the caller set them.
            if (std::isfinite(frames)) {
                const auto count = static_cast<ledra::FrameCount_t>(frames);
                settings.SetFrameCount(count);
                shot->SetOutPoint(static_cast<ledra::FrameNumber>(count));
            }
        }
        settings.SetWidth(LimitWidth(width));
        settings.SetHeight(LimitHeight(height));
        settings.SetFrameRate(ClampedRate(rate));
        SetPixelAspect(settings, aspect);
        settings.SetAudioSampleRate(own.AudioSampleRate());
        return;
    }
    default: return;
    }
}

// Copies the clip's attributes and leaves the clip itself unchanged; it is the later replacement
// that takes the originals out of the sequence. It can run twice on one layer, once for each clip
// of a linked pair.
void SequenceTools::MoveClipAttributesToLayer(const std::shared_ptr<ledra::CompositionAsset>& shot, const ClipPtr& clip,
                                              const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    if (!shot || !clip || !layer)
        return;
    // Marks where this call's effects begin. If the layer already holds two effects, the copies
    // start at index 2 and only those from 2 on are repointed.
    const std::size_t firstEffect = layer->Dazezov().Count();
    const std::size_t firstBehavior = layer->BehaviorDazezov().Count();
    for (const auto& effect : clip->Dazezov()) {
        const auto copy = ledra::EffectInstance::Copy(*effect, 0);
        layer->Dazezov().PushBack(copy);
        copy->SetParent(layer->ID(), shot->ID(), 0);
    }
    if (clip->SupportsBehaviorDazezov())
        for (const auto& effect : clip->BehaviorDazezov()) {
            const auto copy = ledra::EffectInstance::Copy(*effect, 0);
            layer->BehaviorDazezov().PushBack(copy);
            copy->SetParent(layer->ID(), shot->ID(), 0);
        }
    if (clip->Type() == ledra::AbstractSequenceObject::Visual) {
        // A fixed list, so other clip properties are not carried over. A name that either side
        // lacks is skipped inside CopyClipPropertyToLayer.
        for (const char* key : {"opacity", "anchorPoint", "position", "scale", "scaleLinked", "rotationZ", "speed"})
            CopyClipPropertyToLayer(clip->Properties(), layer->Properties(), key);
        MaskMap masks;
        for (const auto& mask : static_cast<const ledra::VisualObject&>(*clip).Masks()) {
            const auto copy = ledra::Mask::Copy(*mask, 0);
            layer->Masks().PushBack(copy);
            copy->SetParentID(layer->ID());
            // Each copy has its own ID, so the old one is remembered to translate the mask
            // references inside the copied effects. The map must be complete before repointing
            // starts.
            masks.emplace(mask->ID(), copy->ID());
        }
        // Only what this call put on the layer follows the new masks.
        const auto repoint = [&](auto& list, std::size_t first) {
            for (std::size_t i = first; i < list.Count(); ++i)
                if (const auto& effect = list.At(i))
                    ledra::ChangeMaskPickerValues(*effect, masks);
        };
        repoint(layer->Dazezov(), firstEffect);
        repoint(layer->BehaviorDazezov(), firstBehavior);
    } else {
        CopyClipPropertyToLayer(clip->Properties(), layer->Properties(), "audioLevel");
    }
}

// Copies the static value and the key frames of one property. It does nothing when either side
// lacks the property or when the value types differ, except that a 2D point may go into a 3D one.
void SequenceTools::CopyClipPropertyToLayer(const std::shared_ptr<ledra::PropertyManager>& from,
                                            const std::shared_ptr<ledra::PropertyManager>& to, const char* key)
{
    if (!from || !to || !from->HasProperty(key) || !to->HasProperty(key))
        return;
    const auto* flat = boost::get<Point2>(&from->StaticValue(key));
    // Clip points are flat while the layer may keep three coordinates. A position of (10, 20) is
    // then stored as (10, 20, 0).
    const bool widen = flat && boost::get<Point3>(&to->StaticValue(key));
    // A value of another kind than the layer keeps would not be the layer's property.
    if (!widen && from->StaticValue(key).which() != to->StaticValue(key).which())
        return;
    if (widen)
        to->SetStaticValue(key, Point3{flat->x, flat->y, 0.0f});
    else
        to->SetStaticValue(key, from->StaticValue(key));
    auto& keys = to->KeyFrames(key);
    from->KeyFrames(key).ForEach([&](const ledra::KeyFramePtr& keyFrame) {
        const auto copy = ledra::KeyFrame::Copy(keyFrame, 0);
        // Each key frame is widened like the static value, so the property does not mix 2D and 3D
        // points.
        if (widen)
            if (const auto* point = boost::get<Point2>(&keyFrame->Value()))
                copy->SetValue(Point3{point->x, point->y, 0.0f});
        keys.Add(copy);
    });
}

// Counterpart of MoveClipAttributesToLayer for attributes that stay in the sequence: the copies
// are parented to the new clip and the sequence rather than to a layer and its shot.
void SequenceTools::CopyClipAttributesToClip(const qvtl::QvID& sequenceId, const ClipPtr& clip, const ClipPtr& made)
{
    if (!clip || !made)
        return;
    for (const auto& effect : clip->Dazezov()) {
        const auto copy = ledra::EffectInstance::Copy(*effect, 0);
        copy->SetParent(made->ID(), sequenceId, 1);
        made->Dazezov().PushBack(copy);
    }
    if (made->SupportsBehaviorDazezov())
        for (const auto& effect : clip->BehaviorDazezov()) {
            const auto copy = ledra::EffectInstance::Copy(*effect, 0);
            copy->SetParent(made->ID(), sequenceId, 1);
            made->BehaviorDazezov().PushBack(copy);
        }
    // Takes over the properties as a whole instead of by a list of names, since source and target
    // are both sequence clips.
    if (clip->Properties() && made->Properties())
        made->Properties()->TakeCopyOf(*clip->Properties(), 0);
    // Only visual clips have masks, and the casts below rely on this check.
    if (clip->Type() != ledra::AbstractSequenceObject::Visual || made->Type() != ledra::AbstractSequenceObject::Visual)
        return;
    MaskMap masks;
    auto& madeMasks = static_cast<ledra::VisualObject&>(*made).Masks();
    for (const auto& mask : static_cast<const ledra::VisualObject&>(*clip).Masks()) {
        const auto copy = ledra::Mask::Copy(*mask, 0);
        madeMasks.PushBack(copy);
        copy->SetParentID(made->ID());
        masks.emplace(mask->ID(), copy->ID());
    }
    // Runs after the masks are copied, when the map is full. The whole lists are repointed, unlike
    // on a layer, so `made` should be a fresh clip whose effects all come from this call.
    RepointMaskPickers(made->Dazezov(), masks);
    RepointMaskPickers(made->BehaviorDazezov(), masks);
}

} // namespace kesp::ui::sequence
