#pragma once

#include "common/IdentifierCache.h"
#include "common/IdentifierTable.h"
#include "common/StepEndCall.h"
#include "sequence/SequenceDropPreview.h"
#include "sequence/SequenceModel.h"
#include "sequence/drag/SequenceObjectManager.h"
#include "sequence/drag/TransitionManager.h"

#include <QPointer>

#include <boost/any.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace kesp::ledra {
class AssetList;
class EffectInstance;
class Mask;
class MotionPath;
class PathPoint;
class Transition;
} // namespace kesp::ledra

namespace kesp::ui::common {
class TimelineItem;
class TreeItem;
} // namespace kesp::ui::common

namespace kesp::ui::sequence {

using common::CachedAt;
using common::Held;
/// The sequence model's caches: flat tables, as an edit of every clip looks each one up.
template <typename T>
using SequenceCache = common::IdentifierTable<std::shared_ptr<T>>;
using common::UncachedKeyText;

/// The caches of the sequence's objects and the operations that fill and empty them, each with
/// the object's rows. Each operation does one object; the message handling of the model calls
/// them for every object of an insertion or removal.
class SequenceActions;

class SequenceModelPrivate {
public:
    /// The state bit of an expanded row.
    static constexpr uint32_t ExpandedBit = 0x4;

    explicit SequenceModelPrivate(SequenceModel* owner);
    ~SequenceModelPrivate();

    QPointer<SequenceModel> model;
    SequenceCache<ledra::AbstractSequenceTrack> tracks;
    SequenceCache<ledra::AbstractSequenceObject> sequenceObjects;
    SequenceCache<ledra::EffectInstance> effectInstances;
    SequenceCache<ledra::Transition> transitions;
    SequenceCache<common::TimelineItem> timelineItems;
    SequenceCache<ledra::Mask> masks;
    SequenceCache<ledra::MotionPath> motionPaths;
    SequenceCache<ledra::PathPoint> pathPoints;
    std::shared_ptr<common::PluginHost::PluginServices> pluginServices;
    std::unique_ptr<SequenceObjectManager> objectManager;
    std::unique_ptr<TransitionManager> transitionManager;
    std::unique_ptr<SequenceDropPreview> dropPreview;
    /// The panel's actions; the panel widget stores them here and releases them first when it goes.
    std::shared_ptr<SequenceActions> actions;

    /// Empties the eight caches, and nothing else.
    void ClearCaches();
    /// The number of cached objects over all caches.
    std::size_t CachedCount() const;

    void CacheTrack(const std::shared_ptr<ledra::AbstractSequenceTrack>& track);
    void CacheSequenceObject(const std::shared_ptr<ledra::AbstractSequenceObject>& clip);
    /// Without a parent clip (a scope effect of the project) no row is built.
    void CacheEffectInstance(const std::shared_ptr<ledra::EffectInstance>& effect,
                             const std::shared_ptr<ledra::AbstractSequenceObject>& parent, int index);
    void CacheTransition(const std::shared_ptr<ledra::Transition>& transition);
    void CacheMask(const std::shared_ptr<ledra::Mask>& mask,
                   const std::shared_ptr<ledra::AbstractSequenceObject>& parent, int index);
    void CacheMotionPath(const std::shared_ptr<ledra::MotionPath>& path);
    void CachePathPoint(const std::shared_ptr<ledra::PathPoint>& point);
    void CacheTimelineItem(const std::shared_ptr<common::TimelineItem>& item);

    /// Takes the object's row out of the tree and the index (nothing when it has none).
    void RemoveObjectRow(const qvtl::QvID& id);
    void DropTrack(const qvtl::QvID& id);
    void DropSequenceObject(const qvtl::QvID& id);
    void DropTransition(const qvtl::QvID& id);
    void DropEffectInstance(const std::shared_ptr<ledra::EffectInstance>& effect);
    void DropMask(const qvtl::QvID& id);
    void DropMotionPath(const qvtl::QvID& id);
    void DropPathPoint(const qvtl::QvID& id);
    void DropTimelineItem(const qvtl::QvID& id);

    /// Enables the visual clip's "Use Proxy" row exactly when its asset has a proxy with video.
    void UpdateProxyRowState(const std::shared_ptr<ledra::AbstractSequenceObject>& clip);
    /// The clip's group row of that name ("dazezov", "masks" ...); empty when there is none.
    std::shared_ptr<common::TreeItem> GroupRow(const qvtl::QvID& owner, const char* group) const;

    /// The "AutoExpandControlPanelItems" preference, read once for a whole Reset (-1: read it
    /// on each use).
    int autoExpandDuringReset = -1;
    /// The sequence the last Reset built the caches and rows from; they follow its changes
    /// from then on.
    std::weak_ptr<ledra::EditorSequence> resetSequence;
    /// The same preference read once for the step that is running (-1: none held); let go when
    /// the step lands on the undo stack or the event loop next runs, whichever comes first.
    mutable int autoExpandDuringStep = -1;
    mutable std::unique_ptr<common::StepEndCall> stepChoiceEnd;
    bool AutoExpand() const;
    /// The current project's assets (an empty list without a project).
    const ledra::AssetList& Assets() const;
    SequenceModel& Model() const;
    /// Hands the model's plug-in services to the effect's plug-in user interface, when it has one.
    void LinkPluginServices(const ledra::EffectInstance& effect) const;

private:
    /// Registers the row and its subtree, marks its animatable properties and inserts it under
    /// `parent` at `position` (-1 appends).
    void PlaceRow(const std::shared_ptr<common::TreeItem>& row, int kind, const boost::any& object,
                  const std::shared_ptr<common::TreeItem>& parent, int position);
};

} // namespace kesp::ui::sequence
