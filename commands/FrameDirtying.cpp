/*
 * Works out which frames of the composite shots and the editing sequence show an edited object and
 * marks them dirty in the project. Layers, clips, tracks and transitions map straight to their
 * spans, while parts such as masks, effects or key frames are traced to the layers or clips that
 * hold them. Gathered collects the spans of several objects until Dirty hands them over, and falls
 * back to all frames when a holder cannot be determined. AssetFrames works in two steps: it takes
 * the users of an asset at construction and dirties their frames later.
 */
#include "commands/FrameDirtying.h"

#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/sequence/VisualObject.h"

#include <QUndoCommand>

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kesp::ui::common::FrameDirtying {

namespace {

// Blocks are given as start and length, with the end frame exclusive: a layer from 10 to 25 yields
// a block at 10 of length 15.
ledra::FrameBlockList Span(const ledra::AbstractLayer& layer)
{
    ledra::FrameBlockList span;
    span.AddBlock(layer.StartFrame(), layer.EndFrame() - layer.StartFrame());
    return span;
}

// A clip whose end does not lie after its start yields an empty list, so no block of zero or
// negative length gets in.
ledra::FrameBlockList Span(const ledra::AbstractSequenceObject& clip)
{
    ledra::FrameBlockList span;
    if (clip.EndFrame() > clip.StartFrame())
        span.AddBlock(clip.StartFrame(), clip.EndFrame() - clip.StartFrame());
    return span;
}

// Only the clips' own frames are added: with clips at 0 to 10 and 50 to 60, the frames between
// them are left alone.
ledra::FrameBlockList Span(const ledra::AbstractSequenceTrack& track)
{
    ledra::FrameBlockList spans;
    for (const auto& clip : track.Objects())
        if (clip)
            spans.Add(Span(*clip));
    return spans;
}

/// Every track of the editing sequence, video tracks first.
std::vector<std::shared_ptr<ledra::AbstractSequenceTrack>> TracksOf(const ledra::EditorSequence& sequence)
{
    // Copying turns the pointers to video and audio tracks into pointers to their common base, so
    // callers can walk both kinds in one loop.
    std::vector<std::shared_ptr<ledra::AbstractSequenceTrack>> tracks(sequence.VideoTracks().begin(),
                                                                      sequence.VideoTracks().end());
    tracks.insert(tracks.end(), sequence.AudioTracks().begin(), sequence.AudioTracks().end());
    return tracks;
}

// This relies on the order of the data types: whatever lies between the two bounds is treated as a
// layer, and Gathered::Frames::Add then expects the object to be a layer pointer.
bool IsLayerKind(int kind) { return kind >= TypeAssetLayer && kind <= TypeAnyLayer; }

bool IsClipKind(int kind) { return kind == TypeVisualClip || kind == TypeAudioClip || kind == TypeSequenceObject; }

/// Objects that show only through the layer or clip that holds them.
bool IsPartKind(int kind)
{
    // Gathered::Frames::Add ignores a kind that is neither listed here nor handled there, so a new
    // kind of part that shows in the picture has to be added to this list to dirty anything.
    switch (kind) {
    case TypeTextBox:
    case TypeKeyFrame:
    case TypeMask:
    case TypePathPoint:
    case TypeEffect3D:
    case TypeMotionPath:
    case TypeEmitter:
    case TypeEmitterShape:
    case TypeEmitterTrajectory:
    case TypeParticleSystem:
    case TypeDeflector:
    case TypeForce:
    case TypeParticleTexture:
    case TypeTextureFrame:
    case TypeMobileEmitter:
    case TypeClipWindowGroup:
    case TypeDeflectorShape:
    case TypeForceShape:
    case TypeForceType:
    case TypeVisualEffect:
    case TypeAudioEffect:
    case TypeAnyEffect:
    case TypeGeometryEffect:
    case TypeBehaviorEffect:
    case TypeTracker:
    case TypeTrackingPoint:
    case TypeModel3DInstance:
    case TypeModel3DTransformNode:
    case TypeModel3DAnimationInstance:
    case TypeModel3DMaterialOverride: return true;
    default: return false;
    }
}

/// Whether a model instance of the layer uses the asset, as its model or as an animation.
bool HoldsModelOrAnimation(const ledra::Model3DLayer& layer, const qvtl::QvID& asset)
{
    for (const auto& instance : layer.Model3DAssetInstances()) {
        if (!instance)
            continue;
        if (instance->AssetID() == asset)
            return true;
        for (const auto& animation : instance->AnimationInstances()) {
            if (animation && animation->AssetID() == asset)
                return true;
        }
    }
    return false;
}

} // namespace

/// The users of the asset as the project's `UsersOf` gives them, and the spans of the 3D model
/// layers of each shot whose model instances use it (as a model or as an animation).
struct AssetFrames::Users {
    ledra::Project::AssetUsers direct;
    std::vector<std::pair<qvtl::QvID, ledra::FrameBlockList>> modelLayers;
};

// The users are taken now and kept, so frames can still be dirtied after an edit has removed those
// users. Without a project m_users stays null and Dirty does nothing.
AssetFrames::AssetFrames(const std::shared_ptr<CommonModel>& model, const qvtl::QvID& asset)
    : m_asset(asset)
{
    const auto project = model ? model->Project() : nullptr;
    if (!project)
        return;
    m_users = std::make_unique<Users>();
    m_users->direct = project->UsersOf(asset);
    // 3D model layers hold their models and animations through instances of their own.
    for (const auto& each : project->Assets().All()) {
        if (!each || each->Type() != ledra::AssetType_Composition)
            continue;
        const auto& shot = static_cast<const ledra::CompositionAsset&>(*each);
        if (shot.ModelLayers().IsEmpty())
            continue;
        ledra::FrameBlockList spans;
        // The cast to Model3DLayer relies on ModelLayers holding no other class of layer.
        shot.ModelLayers().ForEach([&](const ledra::AbstractLayer& layer) {
            if (HoldsModelOrAnimation(static_cast<const ledra::Model3DLayer&>(layer), asset))
                spans.Add(Span(layer));
        });
        // Shots whose model layers do not use the asset are left out, so Dirty does not touch
        // them.
        if (!spans.IsEmpty())
            m_users->modelLayers.emplace_back(shot.ID(), std::move(spans));
    }
}

// Defined here because the unique pointer to Users needs the complete type to delete it.
AssetFrames::~AssetFrames() = default;

void AssetFrames::Dirty(const std::shared_ptr<CommonModel>& model) const
{
    const auto project = model ? model->Project() : nullptr;
    if (!project || !m_users)
        return;
    project->DirtyAssetFrames(m_asset, m_users->direct);
    for (const auto& [shot, spans] : m_users->modelLayers)
        project->DirtyCompositionFrames(shot, spans);
}

// Collects and dirties in one go, which covers only the users the asset has at this moment. An
// edit that removes users needs an AssetFrames made before it.
void AssetChanged(const std::shared_ptr<CommonModel>& model, const qvtl::QvID& asset)
{
    AssetFrames(model, asset).Dirty(model);
}

// Covers both clips in full, not just the overlap, plus the transition's own range. With clips at
// 0 to 50 and 50 to 100 and a transition from 45 to 55, the result is 0 to 100. A missing clip on
// either side is skipped.
ledra::FrameBlockList TransitionFrames(const ledra::Transition& transition)
{
    ledra::FrameBlockList frames;
    for (const auto& clip : {transition.FromObject(), transition.ToObject()})
        if (clip)
            frames.Add(Span(*clip));
    if (transition.EndFrame() > transition.StartFrame())
        frames.AddBlock(transition.StartFrame(), transition.EndFrame() - transition.StartFrame());
    return frames;
}

void SequenceChanged(const std::shared_ptr<CommonModel>& model, const ledra::FrameBlockList& frames)
{
    if (const auto project = model ? model->Project() : nullptr)
        project->DirtySequenceFrames(frames);
}

void CompositionChanged(const std::shared_ptr<CommonModel>& model, const qvtl::QvID& shot,
                        const ledra::FrameBlockList& frames)
{
    if (const auto project = model ? model->Project() : nullptr)
        project->DirtyCompositionFrames(shot, frames);
}

// The shot and the span are read from the layer as it is now. Frames it covered before a move or
// trim are not included, and a layer that no longer names its shot cannot be traced to it.
void LayerChanged(const std::shared_ptr<CommonModel>& model, const ledra::AbstractLayer& layer)
{
    CompositionChanged(model, layer.ParentCompositionID(), Span(layer));
}

struct Gathered::Frames {
    // One entry per shot, in the order in which the shots were first met.
    std::vector<std::pair<qvtl::QvID, ledra::FrameBlockList>> shots;
    /// Where each shot stands in `shots`: an edit of many layers finds its shot at once.
    std::unordered_map<qvtl::QvID, std::size_t, qvtl::QvID::Hash> shotAt;
    ledra::FrameBlockList sequence;
    // Set when the affected frames cannot be narrowed down. Dirty then marks every shot and the
    // whole sequence in place of the collected spans.
    bool everything = false;

    void Shot(const qvtl::QvID& id, const ledra::FrameBlockList& frames)
    {
        if (frames.IsEmpty())
            return;
        // The index offered is the one a new entry would get. For the first shot that is 0 and the
        // entry is appended; when the same shot comes again, nothing is inserted and the stored 0
        // leads back to its entry.
        const auto [at, added] = shotAt.emplace(id, shots.size());
        if (added)
            shots.emplace_back(id, frames);
        else
            shots[at->second].second.Add(frames);
    }

    void Part(const ledra::Project& project, int kind, const boost::any& object);
    void Add(const ledra::Project& project, int kind, const boost::any& object);
};

// Traces a part to its holders in three stages: the holder that an effect or mask names itself,
// then a walk over every layer and clip, and, when that finds nothing, all frames. A holder's
// whole span is dirtied, however short the time in which the part shows.
void Gathered::Frames::Part(const ledra::Project& project, int kind, const boost::any& object)
{
    // The part is found by its property manager (shared by every handle of it), else by its
    // identifier, below every layer and clip.
    const auto manager = DataUtilities::PropertyManager(kind, object);
    const qvtl::QvID id = manager ? qvtl::QvID::Null() : DataUtilities::ObjectID(kind, object);
    // With neither a manager nor an identifier there is nothing to compare by, so no search could
    // find the part.
    if (!manager && id.IsNull()) {
        everything = true;
        return;
    }
    const ledra::TextBox* box =
        kind == TypeTextBox ? boost::any_cast<std::shared_ptr<ledra::TextBox>>(object).get() : nullptr;
    // A match by manager ignores the kind, so a behaviour effect is found even where clipHolds
    // offers it as TypeAnyEffect. A match by identifier also requires the same kind.
    auto matches = [&](int eachKind, const boost::any& each,
                       const std::shared_ptr<ledra::PropertyManager>& properties) {
        if (manager)
            return properties == manager;
        if (kind == TypeKeyFrame) {
            // A key frame shows through the object whose property holds it.
            if (!properties)
                return false;
            for (const auto& name : properties->PropertyNames()) {
                if (properties->KeyFrames(name).Exists(id))
                    return true;
            }
            return false;
        }
        return eachKind == kind && DataUtilities::ObjectID(eachKind, each) == id;
    };
    // A point names the path it was put in: a path of that identifier is taken to hold it without
    // reading its points (a path copied with its identifiers only dirties frames needlessly).
    const auto* editedPoint =
        kind == TypePathPoint ? boost::any_cast<std::shared_ptr<ledra::PathPoint>>(&object) : nullptr;
    const qvtl::QvID pointPath = editedPoint && *editedPoint ? (*editedPoint)->ParentPathID() : qvtl::QvID::Null();
    const auto namesPath = [&](const ledra::MotionPath& path) { return !pointPath.IsNull() && path.ID() == pointPath; };
    // A mask's path and its points are not among the walked children.
    const auto inMask = [&](const boost::any& each) {
        // This form of the cast throws when the object holds another type; Gathered::Add catches
        // that and falls back to all frames.
        const auto shape = boost::any_cast<std::shared_ptr<ledra::Mask>>(each);
        const auto path = shape ? shape->Path() : nullptr;
        if (!path)
            return false;
        if (kind == TypeMotionPath)
            return path->ID() == id;
        // The path's identifier is tried first because it spares the walk over the points, each of
        // which needs its own manager lookup.
        if (namesPath(*path))
            return true;
        for (const auto& point : path->Points()) {
            const boost::any held = point;
            if (matches(TypePathPoint, held, DataUtilities::PropertyManager(TypePathPoint, held)))
                return true;
        }
        return false;
    };
    // Nor are a Curves effect's curves and their points.
    const auto inCurves = [&](const boost::any& each) {
        const auto* effect = boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(&each);
        // Stays null for an effect without curve data, and the loop below then ends before its
        // first round.
        const auto curves = effect && *effect
            ? std::dynamic_pointer_cast<ledra::Curves2DInstanceData>((*effect)->EffectInstanceData())
            : nullptr;
        for (int number = 0; curves && number < ledra::Curves2DInstanceData::CurveCount; ++number) {
            const auto path = curves->CurvePath(number);
            if (kind == TypeMotionPath && path->ID() == id)
                return true;
            if (kind == TypePathPoint && namesPath(*path))
                return true;
            for (const auto& point : path->Points()) {
                const boost::any held = point;
                if (kind == TypePathPoint
                    && matches(TypePathPoint, held, DataUtilities::PropertyManager(TypePathPoint, held)))
                    return true;
            }
        }
        return false;
    };
    // The costly look inside masks and visual effects is taken only for paths and points, the two
    // kinds that the walk over the children does not reach.
    const auto matchesOrHolds = [&](int eachKind, const boost::any& each,
                                    const std::shared_ptr<ledra::PropertyManager>& properties) {
        return matches(eachKind, each, properties)
            || ((kind == TypeMotionPath || kind == TypePathPoint) && eachKind == TypeMask && inMask(each))
            || ((kind == TypeMotionPath || kind == TypePathPoint) && eachKind == TypeVisualEffect && inCurves(each));
    };
    const auto layerHolds = [&](const std::shared_ptr<ledra::AbstractLayer>& layer) {
        // A text box is recognised by its address, directly on the text layer that holds it.
        bool holds = box && layer->Type() == ledra::LayerType_Text
            && static_cast<const ledra::TextLayer&>(*layer).Text().get() == box;
        boost::any held = layer;
        DataUtilities::ForEachChild(
            DataUtilities::LayerDataType(layer->Type()), held,
            [&](DataType eachKind, boost::any& each, const std::shared_ptr<ledra::PropertyManager>& properties) {
                // The visitor cannot stop the walk, but once a match is found the short-circuit
                // spares the remaining comparisons.
                holds = holds || matchesOrHolds(eachKind, each, properties);
            });
        return holds;
    };
    const auto clipHolds = [&](const std::shared_ptr<ledra::AbstractSequenceObject>& clip) {
        const auto text = std::dynamic_pointer_cast<ledra::TextVisualObject>(clip);
        bool holds = box && text && text->Text().get() == box;
        boost::any held = clip;
        DataUtilities::ForEachChild(
            DataUtilities::ClipDataType(clip->Type()), held,
            [&](DataType eachKind, boost::any& each, const std::shared_ptr<ledra::PropertyManager>& properties) {
                holds = holds || matchesOrHolds(eachKind, each, properties);
            });
        // Behaviour effects and masks are offered explicitly after the walk over the children.
        // Meeting one twice does no harm, since holds only ever goes from false to true.
        for (const auto& effect : clip->BehaviorDazezov())
            holds = holds
                || matches(TypeAnyEffect, boost::any(effect),
                           DataUtilities::PropertyManager(TypeAnyEffect, boost::any(effect)));
        if (const auto visual = std::dynamic_pointer_cast<ledra::VisualObject>(clip)) {
            for (const auto& mask : visual->Masks())
                holds = holds
                    || matchesOrHolds(TypeMask, boost::any(mask),
                                      DataUtilities::PropertyManager(TypeMask, boost::any(mask)));
        }
        return holds;
    };
    // May be null in a project without an editing sequence, so it is tested before each use.
    const auto& sequence = project.Sequence();

    // An effect instance names its layer or clip and their timeline: that holder is checked first.
    if (const auto* effect = boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(&object); effect && *effect) {
        const qvtl::QvID& timeline = (*effect)->ParentTimelineID();
        if (const auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(project.Assets().GetByID(timeline))) {
            const auto layer = shot->FindLayerByID((*effect)->ParentID());
            // The named layer must really hold the effect. An effect whose record of its owner is
            // out of date fails this test and goes on to the full walk.
            if (layer && layerHolds(layer)) {
                Shot(shot->ID(), Span(*layer));
                return;
            }
        } else if (sequence && !timeline.IsNull() && sequence->ID() == timeline) {
            const auto clip = sequence->FindObjectByID((*effect)->ParentID());
            if (clip && clipHolds(clip)) {
                this->sequence.Add(Span(*clip));
                return;
            }
        }
    }

    // A mask names its layer or clip: the layers of that identifier in every shot and the clip
    // of that identifier are checked before any walk.
    if (const auto* mask = boost::any_cast<std::shared_ptr<ledra::Mask>>(&object);
        mask && *mask && !(*mask)->ParentID().IsNull()) {
        const qvtl::QvID& parent = (*mask)->ParentID();
        bool held = false;
        // One identifier may occur in several shots, so the loop goes on after a hit and dirties
        // each layer that holds the mask.
        for (const auto& asset : project.Assets().GetByType(ledra::AssetType_Composition)) {
            const auto& shot = static_cast<const ledra::CompositionAsset&>(*asset);
            const auto layer = shot.FindLayerByID(parent);
            if (layer && layerHolds(layer)) {
                Shot(shot.ID(), Span(*layer));
                held = true;
            }
        }
        if (sequence) {
            const auto clip = sequence->FindObjectByID(parent);
            if (clip && clipHolds(clip)) {
                this->sequence.Add(Span(*clip));
                held = true;
            }
        }
        // If no named holder has the mask, the full walk below still gets its chance.
        if (held)
            return;
    }

    bool found = false;
    for (const auto& asset : project.Assets().GetByType(ledra::AssetType_Composition)) {
        const auto& shot = static_cast<const ledra::CompositionAsset&>(*asset);
        // The walk does not stop at the first hit, so a part found under two layers dirties the
        // spans of both.
        for (const auto& layer : shot.Layers()) {
            if (layerHolds(layer)) {
                Shot(shot.ID(), Span(*layer));
                found = true;
            }
        }
    }
    if (sequence) {
        for (const auto& track : TracksOf(*sequence)) {
            for (const auto& clip : track->Objects()) {
                if (clip && clipHolds(clip)) {
                    this->sequence.Add(Span(*clip));
                    found = true;
                }
            }
        }
    }
    // This happens, for example, for a part that has already been taken out of its holder: too
    // many frames are dirtied rather than too few.
    if (!found)
        everything = true;
}

// Sorts the object by its kind into a direct span, a search for its holders or nothing at all. The
// kind must fit what the object holds, because the casts below rely on it.
void Gathered::Frames::Add(const ledra::Project& project, int kind, const boost::any& object)
{
    if (IsLayerKind(kind)) {
        // The cast asks for exactly a pointer to the base class. An object that wraps a pointer to
        // a derived layer class makes it throw, which Gathered::Add turns into all frames.
        const auto layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(object);
        if (layer)
            Shot(layer->ParentCompositionID(), Span(*layer));
    } else if (IsClipKind(kind)) {
        if (const auto clip = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(object))
            sequence.Add(Span(*clip));
    } else if (kind == TypeTransition) {
        sequence.Add(TransitionFrames(*boost::any_cast<std::shared_ptr<ledra::Transition>>(object)));
    } else if (kind == TypeVideoTrack || kind == TypeAudioTrack) {
        if (const auto track = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceTrack>>(object))
            sequence.Add(Span(*track));
    } else if (kind == TypeSequence) {
        // An edit of the sequence itself has no narrower span, so the composite shots are dirtied
        // as well.
        everything = true;
    } else if (kind == TypeCompositionAsset) {
        const auto asset = boost::any_cast<std::shared_ptr<ledra::AbstractAsset>>(object);
        if (const auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(asset))
            Shot(shot->ID(), ledra::FrameBlockList{{0, shot->Settings().FrameCount()}});
    } else if (IsPartKind(kind)) {
        Part(project, kind, object);
    }
    // Other assets change as a whole through the asset commands, which dirty their frames;
    // the other kinds do not show in a picture.
}

// The model is held as a plain pointer and read again in Add and Dirty, so it must outlive this
// object.
Gathered::Gathered(const CommonModel* model)
    : m_model(model)
    , m_frames(std::make_unique<Frames>())
{
}

Gathered::~Gathered() = default;

void Gathered::Add(int kind, const boost::any& object)
{
    const auto project = m_model ? m_model->Project() : nullptr;
    // Once all frames are to be dirtied, further objects cannot add anything and the search for
    // their holders is saved.
    if (!project || m_frames->everything)
        return;
    try {
        m_frames->Add(*project, kind, object);
    } catch (const std::exception&) {
        // A holder of an unexpected class: the frames it covers are not known.
        m_frames->everything = true;
    }
}

void Gathered::Dirty()
{
    const auto project = m_model ? m_model->Project() : nullptr;
    Frames frames;
    // Swapping takes the collected frames out and leaves an empty collection behind, even when
    // there is no project. A second call therefore does not dirty the same frames again, and the
    // object can go on gathering.
    std::swap(frames, *m_frames);
    if (!project)
        return;
    if (frames.everything) {
        // Both must be emptied together: indices left in shotAt would point past the end of the
        // cleared list.
        frames.shots.clear();
        frames.shotAt.clear();
        for (const auto& asset : project->Assets().GetByType(ledra::AssetType_Composition))
            frames.Shot(asset->ID(),
                        ledra::FrameBlockList{
                            {0, static_cast<const ledra::CompositionAsset&>(*asset).Settings().FrameCount()}});
        if (const auto& sequence = project->Sequence()) {
            // Clips may reach past the sequence's frame count: with a count of 100 and a clip
            // ending at 130, frames 0 to 130 are dirtied.
            ledra::FrameNumber end = sequence->Settings().FrameCount();
            for (const auto& track : TracksOf(*sequence))
                for (const auto& clip : track->Objects())
                    if (clip)
                        end = std::max(end, clip->EndFrame());
            frames.sequence = ledra::FrameBlockList{{0, end}};
        }
    }
    for (const auto& [id, shotFrames] : frames.shots)
        project->DirtyCompositionFrames(id, shotFrames);
    project->DirtySequenceFrames(frames.sequence);
}

// Tells a child command whether its parent dirties the frames for it. Only the direct parent is
// asked, and a null parent or one that is no DirtiesWholeEdit gives false.
bool CoveredBy(const QUndoCommand* parent)
{
    const auto* whole = dynamic_cast<const DirtiesWholeEdit*>(parent);
    return whole && whole->CoversChildFrames();
}

void ClipChanged(const std::shared_ptr<CommonModel>& model, const ledra::AbstractSequenceObject& clip)
{
    SequenceChanged(model, Span(clip));
}

// The pointer in the holder must not be null, since it is dereferenced as soon as there is a
// model. Whatever is not a layer is taken to be a clip.
void HolderChanged(const std::shared_ptr<CommonModel>& model, const Holder& holder)
{
    if (!model)
        return;
    if (const auto* layer = boost::get<std::shared_ptr<ledra::AbstractLayer>>(&holder))
        LayerChanged(model, **layer);
    else
        ClipChanged(model, *boost::get<std::shared_ptr<ledra::AbstractSequenceObject>>(holder));
}

void TrackChanged(const std::shared_ptr<CommonModel>& model, const ledra::AbstractSequenceTrack& track)
{
    SequenceChanged(model, Span(track));
}

// For a single edited object. Several objects are better added to one Gathered, which merges spans
// of the same shot before they reach the project.
void ObjectChanged(const CommonModel* model, int kind, const boost::any& object)
{
    Gathered frames(model);
    frames.Add(kind, object);
    frames.Dirty();
}

// Looks for the box by its address among the text layers of the composite shots and stops at the
// first one that holds it. Clips of the editing sequence are not searched, and a box that no text
// layer holds dirties nothing.
void TextBoxChanged(const std::shared_ptr<CommonModel>& model, const ledra::TextBox* box)
{
    const auto project = model ? model->Project() : nullptr;
    if (!project || !box)
        return;
    for (const auto& each : project->Assets().All()) {
        const auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(each);
        if (!shot)
            continue;
        for (const auto& layer : shot->Layers()) {
            if (layer->Type() == ledra::LayerType_Text
                && static_cast<const ledra::TextLayer&>(*layer).Text().get() == box) {
                project->DirtyCompositionFrames(shot->ID(), Span(*layer));
                return;
            }
        }
    }
}

} // namespace kesp::ui::common::FrameDirtying
