// The sequence model's caches: filling and emptying them, each object with its rows.

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/PanelType.h"
#include "common/SignalSlotController.h"
#include "common/TimelineItem.h"
#include "common/application/KespDocument.h"
#include "common/rows/PluginHost.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "inspector/PluginUITreeBuilder.h"
#include "sequence/SequenceFactory.h"
#include "sequence/SequenceModelPrivate.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUndoStack>

#include <string>
#include <string_view>

namespace kesp::ui::sequence {

using common::TreeItem;

namespace {

// Effect rows and transition rows are both created with this value.
constexpr int ObjectFlags = 4099;
/// The plug-in UI build mode of effect rows in the editing sequence.
constexpr int SequenceBuildMode = 2;
/// The plug-in UI build mode of transition rows.
constexpr int TransitionBuildMode = 0;

// The row-building methods below call this before they touch the tree or the index, so a duplicate
// identifier throws while the rows are still unchanged. emplace keeps the entry that is already
// there; the new object does not replace it.
template <typename T>
void Put(SequenceCache<T>& cache, const std::shared_ptr<T>& object, const qvtl::QvID& id, const char* kindName)
{
    if (!cache.emplace(id, object).second)
        throw std::runtime_error(std::string(kindName) + " is already cached");
}

// Where an object has a row, the Drop methods remove the row before calling this, so for an
// unknown identifier the exception comes after that step, not before it.
template <typename T>
void Erase(SequenceCache<T>& cache, const qvtl::QvID& id, const char* kindName)
{
    if (cache.erase(id) == 0)
        throw std::runtime_error(std::string(kindName) + " is not cached");
}

/// The key of an object's group row: the object identifier's text and the group's name, written
/// into a string of its final size.
std::string GroupKeyText(const std::string& idText, std::string_view group)
{
    std::string key;
    // One reservation covers both parts: an identifier text of 36 characters and the group "masks"
    // reserve 41.
    key.reserve(idText.size() + group.size());
    key.append(idText).append(group.data(), group.size());
    return key;
}

/// The property rows of an object without a plug-in control tree: one per property.
void AppendPropertyRows(const std::shared_ptr<TreeItem>& row, const qvtl::QvID& owner,
                        const std::shared_ptr<ledra::PropertyManager>& properties)
{
    // An object without a property manager keeps a bare row with no children.
    if (!properties)
        return;
    // There is no control tree to supply labels here, so the property's key serves as the label
    // too, and an empty boost::any is passed along.
    for (const std::string& key : properties->PropertyNames())
        row->AppendChild(TreeItem::CreatePropertyItem(owner, QString::fromStdString(key), key, boost::any(), 3));
}

} // namespace

// pluginServices is shared rather than unique because LinkPluginServices hands the same object to
// the UI services of each effect it links.
SequenceModelPrivate::SequenceModelPrivate(SequenceModel* owner)
    : model(owner)
    , pluginServices(std::make_shared<common::PluginHost::PluginServices>())
    , objectManager(std::make_unique<SequenceObjectManager>())
    , transitionManager(std::make_unique<TransitionManager>())
    , dropPreview(std::make_unique<SequenceDropPreview>())
{
}

SequenceModelPrivate::~SequenceModelPrivate()
{
    // The sequence panel's objects go first, the drop preview before the managers.
    dropPreview.reset();
    // Resetting by hand fixes this order whatever order the members are declared in, and it all
    // happens before the remaining members, such as the caches, are destroyed.
    transitionManager.reset();
    objectManager.reset();
}

// Turns a missing model into an exception, so callers can use the reference without a check. Code
// that has to work without a model, such as AutoExpand, tests the field itself instead.
SequenceModel& SequenceModelPrivate::Model() const
{
    if (!model)
        throw std::bad_weak_ptr();
    return *model;
}

// The answer comes from the first source that has one: a choice set for a reset, then the choice
// remembered for the running step, then the user's setting. Both int fields have three states:
// negative for not known, 0 for no, anything else for yes.
bool SequenceModelPrivate::AutoExpand() const
{
    if (autoExpandDuringReset >= 0)
        return autoExpandDuringReset != 0;
    // Every row a step builds asks, and each read opens the settings: a step that pastes or
    // inserts many clips reads them once.
    const auto document = model ? model->Document() : nullptr;
    // Outside a running step nothing is remembered: the setting is read afresh and a left-over
    // choice is wiped, so the next step starts from the setting as it is then.
    if (!document || !document->CommandProcessor().IsRunning()) {
        autoExpandDuringStep = -1;
        return common::KespUserPref::AutoExpandControlPanelItems();
    }
    // The first question in a step reads the setting, and later ones get the same answer even if
    // the setting changes meanwhile. If the rows of a paste ask 200 times, that is one read.
    if (autoExpandDuringStep < 0) {
        autoExpandDuringStep = common::KespUserPref::AutoExpandControlPanelItems() ? 1 : 0;
        // Made once and armed again for each step that asks. The callback captures `this`, so the
        // call object has to remain a member that goes away with this object.
        if (!stepChoiceEnd)
            stepChoiceEnd = std::make_unique<common::StepEndCall>([this] { autoExpandDuringStep = -1; }, nullptr);
        stepChoiceEnd->ArmFor(document->CommandProcessor());
    }
    return autoExpandDuringStep != 0;
}

const ledra::AssetList& SequenceModelPrivate::Assets() const
{
    // The method returns a reference, so the case without a document or project needs a list that
    // outlives the call. Callers get an empty list then and need no null check. A project's list
    // should not be held longer than the project.
    static const ledra::AssetList none;
    const auto document = Model().Document();
    const auto project = document ? document->Project() : nullptr;
    return project ? project->Assets() : none;
}

void SequenceModelPrivate::LinkPluginServices(const ledra::EffectInstance& effect) const
{
    // The cast gives null both for an effect without UI services and for services of another type;
    // such an effect is left unlinked.
    if (const auto services = std::dynamic_pointer_cast<common::PluginHost::UIServices>(effect.UIServices()))
        services->SetCurrentObject(pluginServices);
}

// Gives null when the owner has no such group row; PlaceRow then registers the new row without
// showing it in the tree.
std::shared_ptr<TreeItem> SequenceModelPrivate::GroupRow(const qvtl::QvID& owner, const char* group) const
{
    return Model().Rows().FindByKey(GroupKeyText(owner.ToStdString(), group));
}

// Empties the maps and nothing else: rows, the property index and the plug-in services stay as
// they are, unlike in the Drop methods, which take care of one object's row as well.
void SequenceModelPrivate::ClearCaches()
{
    tracks.clear();
    sequenceObjects.clear();
    effectInstances.clear();
    transitions.clear();
    timelineItems.clear();
    masks.clear();
    motionPaths.clear();
    pathPoints.clear();
}

// Sums the same eight maps that ClearCaches empties, so it is 0 right after that call. Objects
// without a row, such as motion paths, count too.
std::size_t SequenceModelPrivate::CachedCount() const
{
    return tracks.size() + sequenceObjects.size() + effectInstances.size() + transitions.size() + timelineItems.size()
        + masks.size() + motionPaths.size() + pathPoints.size();
}

// Does the common second half of caching: registers the finished row, marks the animatable
// properties found while walking the object, then inserts the row under its parent. The row must
// have its children by now, since callers build them first.
void SequenceModelPrivate::PlaceRow(const std::shared_ptr<TreeItem>& row, int kind, const boost::any& object,
                                    const std::shared_ptr<TreeItem>& parent, int position)
{
    SequenceModel& owner = Model();
    owner.Rows().Add(row);
    // A copy, because the walk hands out mutable boost::any references while the caller's object
    // is const.
    boost::any held = object;
    common::DataUtilities::ForEachChild(
        kind, held,
        [&](common::DataType childKind, boost::any& child, const std::shared_ptr<ledra::PropertyManager>& manager) {
            owner.Rows().MarkAnimatable(manager, common::DataUtilities::ObjectID(childKind, child));
        });
    // Without a parent the row can still be found through the index but is not part of the tree.
    // RemoveObjectRow allows for such rows.
    if (!parent)
        return;
    const int count = parent->ChildCount();
    // A position outside the list appends. With 3 children, -1 and 5 both become 3, while 1 stays
    // 1 and pushes the later rows down.
    owner.PropertyTreeModel().InsertItem(parent, position < 0 || position > count ? count : position, row);
}

void SequenceModelPrivate::CacheTrack(const std::shared_ptr<ledra::AbstractSequenceTrack>& track)
{
    Put(tracks, track, track->ID(), "SequenceTrack");
    std::shared_ptr<TreeItem> row;
    int kind = common::TypeVideoTrack;
    if (track->Type() == ledra::AbstractSequenceTrack::Video) {
        // The static cast relies on the Type() test just made; a track whose type and class
        // disagree would be misread here.
        row = SequenceFactory::VideoTrackItem(std::static_pointer_cast<ledra::VideoTrack>(track));
    } else if (track->Type() == ledra::AbstractSequenceTrack::Audio) {
        row = SequenceFactory::AudioTrackItem(std::static_pointer_cast<ledra::AudioTrack>(track));
        kind = common::TypeAudioTrack;
    }
    // A track of neither type stays cached without a row. The boost::any made from `track` holds a
    // pointer to the abstract track class, and an any_cast on it has to name exactly that type.
    if (row)
        PlaceRow(row, kind, track, Model().PropertyTreeModel().RootItem(), -1);
}

void SequenceModelPrivate::CacheSequenceObject(const std::shared_ptr<ledra::AbstractSequenceObject>& clip)
{
    Put(sequenceObjects, clip, clip->ID(), "SequenceObject");
    const bool visual = clip->Type() == ledra::AbstractSequenceObject::Visual;
    const std::shared_ptr<TreeItem> row =
        visual ? SequenceFactory::VisualClipItem(clip, &Assets()) : SequenceFactory::AudioClipItem(clip, &Assets());
    if (AutoExpand()) {
        const std::string idText = clip->ID().ToStdString();
        if (const auto group = Model().Rows().FindByKey(GroupKeyText(idText, "properties")))
            group->SetStateFlags(ExpandedBit, true);
        // PlaceRow registers the new row further down, so its groups are looked for among its
        // direct children. The transform group is opened for visual clips alone.
        for (const auto& child : row->Children())
            if (TreeItem::IsKeyOf(child->GroupKey(), idText, "properties")
                || (visual && TreeItem::IsKeyOf(child->GroupKey(), idText, "transform")))
                child->SetStateFlags(ExpandedBit, true);
    }
    PlaceRow(row, visual ? common::TypeVisualClip : common::TypeAudioClip, clip, Model().PropertyTreeModel().RootItem(),
             -1);
    // Has to follow PlaceRow, because the proxy row is looked up by its field key in the index.
    if (visual)
        UpdateProxyRowState(clip);
}

// The parent decides the route. Without one the effect is cached and perhaps linked, but gets no
// row. With one it gets a row in a group of that clip, at `index` within the group.
void SequenceModelPrivate::CacheEffectInstance(const std::shared_ptr<ledra::EffectInstance>& effect,
                                               const std::shared_ptr<ledra::AbstractSequenceObject>& parent, int index)
{
    Put(effectInstances, effect, effect->ID(), "EffectInstance");
    SequenceModel& owner = Model();
    if (!parent) {
        // A scope effect of the project: no row, and the plug-in services only while this
        // sequence is the current timeline.
        if (owner.IsRecordedTimeline())
            LinkPluginServices(*effect);
        return;
    }
    const int kind = common::DataUtilities::PluginDataType(effect->PluginType());
    auto row = TreeItem::CreateObjectItem(effect->ID(), QString::fromStdWString(effect->Name()), kind, ObjectFlags);
    // An effect with a UI description gets its controls from the builder; any other gets a flat
    // row per property.
    if (effect->UI())
        common::PluginUITreeBuilder::BuildItems(row, effect, effect->ID(), effect->UI(), SequenceBuildMode);
    else
        AppendPropertyRows(row, effect->ID(), effect->Properties());
    if (AutoExpand())
        row->SetStateFlags(ExpandedBit, true);
    // Behaviors have a group of their own; effects of the other categories go to the "dazezov"
    // group. The names must match those the clip's group rows are keyed by, or GroupRow finds
    // nothing.
    const bool behavior = effect->EffectCategory() == ledra::EffectInstance::CategoryBehavior;
    // An effect of a stack that no group shows is kept without a row.
    PlaceRow(row, kind, effect, GroupRow(parent->ID(), behavior ? "behaviors" : "dazezov"), index);
    if (owner.OwnerRow())
        if (const auto document = owner.Document())
            if (const auto& controller = document->SignalSlotController()) {
                // Sent after PlaceRow, so the effect's row is already registered when the controls
                // panel is opened and brought to the front.
                emit controller->SignalOpenPanelFromType(static_cast<int32_t>(common::PanelTypeControls));
                emit controller->SignalSetPanelActive(common::PanelTypeControls);
            }
    // For a clip's effect this happens whether or not the sequence is the current timeline, unlike
    // for a scope effect.
    LinkPluginServices(*effect);
}

void SequenceModelPrivate::CacheTransition(const std::shared_ptr<ledra::Transition>& transition)
{
    Put(transitions, transition, transition->ID(), "Transition");
    // A transition of a known plug-in shows the plug-in's name and its controls (a wipe's
    // direction and softness); one of an unknown plug-in a plain row per property.
    const auto document = Model().Document();
    // With nullptr as the other branch the conditional yields a temporary, which the const
    // reference keeps alive to the end of the method.
    const auto& plugins = document ? document->PluginManager() : nullptr;
    const auto plugin = plugins ? plugins->FindPlugin(transition->PluginID()) : nullptr;
    const QString label =
        plugin ? QString::fromStdWString(plugin->Name()) : QCoreApplication::translate("SequenceModel", "Transition");
    auto row = TreeItem::CreateObjectItem(transition->ID(), label, common::TypeTransition, ObjectFlags);
    // The builder gets a null effect, since a transition is not an EffectInstance. A plug-in
    // without a UI, or a transition without properties, takes the other branch, which adds no rows
    // when there is nothing to list.
    if (plugin && plugin->UI() && transition->Properties() && transition->Properties()->Count() > 0)
        common::PluginUITreeBuilder::BuildItems(row, nullptr, transition->ID(), plugin->UI(), TransitionBuildMode);
    else
        AppendPropertyRows(row, transition->ID(), transition->Properties());
    if (AutoExpand())
        row->SetStateFlags(ExpandedBit, true);
    PlaceRow(row, common::TypeTransition, transition, Model().PropertyTreeModel().RootItem(), -1);
}

void SequenceModelPrivate::CacheMask(const std::shared_ptr<ledra::Mask>& mask,
                                     const std::shared_ptr<ledra::AbstractSequenceObject>& parent, int index)
{
    Put(masks, mask, mask->ID(), "Mask");
    // A mask without a parent, or whose parent has no "masks" group, is registered but not shown
    // in the tree.
    PlaceRow(SequenceFactory::MaskItem(mask), common::TypeMask, mask,
             parent ? GroupRow(parent->ID(), "masks") : nullptr, index);
}

void SequenceModelPrivate::CacheMotionPath(const std::shared_ptr<ledra::MotionPath>& path)
{
    // Motion paths, path points and timeline items are cached without a row of their own, so
    // dropping them touches the maps alone.
    Put(motionPaths, path, path->ID(), "MotionPath");
}

void SequenceModelPrivate::CachePathPoint(const std::shared_ptr<ledra::PathPoint>& point)
{
    Put(pathPoints, point, point->ID(), "PathPoint");
}

void SequenceModelPrivate::CacheTimelineItem(const std::shared_ptr<common::TimelineItem>& item)
{
    Put(timelineItems, item, item->ID(), "TimelineItem");
}

void SequenceModelPrivate::RemoveObjectRow(const qvtl::QvID& id)
{
    SequenceModel& owner = Model();
    const std::shared_ptr<TreeItem> row = owner.Rows().FindByID(id);
    if (!row)
        return;
    // The tree comes first, then the index. A row placed without a parent was never inserted in
    // the tree, so for it there is only the index entry to remove.
    if (row->Parent())
        owner.PropertyTreeModel().RemoveItem(row);
    owner.Rows().Remove(row);
}

void SequenceModelPrivate::DropTrack(const qvtl::QvID& id)
{
    RemoveObjectRow(id);
    Erase(tracks, id, "SequenceTrack");
}

void SequenceModelPrivate::DropSequenceObject(const qvtl::QvID& id)
{
    RemoveObjectRow(id);
    Erase(sequenceObjects, id, "SequenceObject");
}

void SequenceModelPrivate::DropTransition(const qvtl::QvID& id)
{
    RemoveObjectRow(id);
    Erase(transitions, id, "Transition");
    // Also forgets what the plug-in services keep under this identifier; tracks, clips and masks
    // have no such step.
    pluginServices->Remove(id);
}

void SequenceModelPrivate::DropEffectInstance(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    // A copy, so that the identifier stays usable after the erase even if `effect` refers to the
    // cache entry itself.
    const qvtl::QvID id = effect->ID();
    // A scope effect has a null parent identifier and got no row when it was cached. Should a row
    // be registered for it all the same, it is taken out of the index and the tree is left alone.
    if (!effect->ParentID().IsNull())
        RemoveObjectRow(id);
    else if (const auto row = Model().Rows().FindByID(id))
        Model().Rows().Remove(row);
    Erase(effectInstances, id, "EffectInstance");
    pluginServices->Remove(id);
}

void SequenceModelPrivate::DropMask(const qvtl::QvID& id)
{
    RemoveObjectRow(id);
    Erase(masks, id, "Mask");
}

void SequenceModelPrivate::DropMotionPath(const qvtl::QvID& id) { Erase(motionPaths, id, "MotionPath"); }

// Unlike the other Drop methods this one does not throw: dropping a point that is not cached does
// nothing.
void SequenceModelPrivate::DropPathPoint(const qvtl::QvID& id) { pathPoints.erase(id); }

void SequenceModelPrivate::DropTimelineItem(const qvtl::QvID& id) { Erase(timelineItems, id, "TimelineItem"); }

void SequenceModelPrivate::UpdateProxyRowState(const std::shared_ptr<ledra::AbstractSequenceObject>& clip)
{
    // Clips of a reserved kind, or using their asset in a reserved way, keep their row as it is.
    if (clip->ReservedKind() != 0)
        return;
    if (const auto instance = clip->AssetInstance(); instance && instance->ReservedKind() != 0)
        return;
    // Clips without this field row, and clips whose row is not registered yet, are passed over.
    const auto row = Model().Rows().FindByKey(TreeItem::MakeFieldKey(clip->ID(), 2270));
    if (!row)
        return;
    // The row is enabled only if the whole chain holds: a visual clip with an asset, a media
    // asset, a proxy, and video in that proxy. A break anywhere leaves false and disables the row.
    bool proxy = false;
    if (const auto visual = std::dynamic_pointer_cast<ledra::AssetVisualObject>(clip))
        if (const auto media = std::dynamic_pointer_cast<ledra::MediaAsset>(visual->Asset(Assets())))
            proxy = media->Proxy() && media->Proxy()->HasVideo();
    // Announced only through a model that is owned (not yet while it is being made).
    const auto announce = std::static_pointer_cast<common::CommonModel>(Model().weak_from_this().lock());
    row->SetEnabled(proxy, announce);
}

} // namespace kesp::ui::sequence
