/*
 * Returns properties and particle parts to their defaults by pushing undoable commands. Reset
 * walks the tree below each selected row: property rows go to ResetProperty, while ResetItem takes
 * the children and swaps a part of a non-default type for a new one. ResetCamera calls
 * ResetProperty for a fixed list of names. Commands change the rows as they are pushed, so the
 * walk checks that a row is still in place before using it. Reset and ResetCamera open a
 * transaction around their commands; ResetProperty opens none.
 */
#include "commands/ResetSelection.h"

#include "commands/PropertyRowTarget.h"
#include "commands/RemoveKeyFrameCmd.h"
#include "commands/SetFrameStrategyCmd.h"
#include "commands/SetPropertyCmd.h"
#include "commands/particles/SetDeflectorShapeCmd.h"
#include "commands/particles/SetEmitterShapeCmd.h"
#include "commands/particles/SetEmitterStrategyCmd.h"
#include "commands/particles/SetForceShapeCmd.h"
#include "commands/particles/SetForceStrategyCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/TimelineModel.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleTexture.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/DirectionStrategy.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "engines/pyxa/parts/ForceStrategy.h"
#include "engines/pyxa/parts/FrameStrategy.h"

namespace kesp::ui::common {

// Removes the key frames one by one, then sets the default static value. Returns whether anything
// was pushed, so a property that is static and already at its default gives false.
bool ResetSelection::ResetProperty(const std::shared_ptr<TimelineModel>& model, const std::shared_ptr<TreeItem>& row)
{
    if (!row || row->PropertyKey().empty())
        return false;
    PropertyRowTarget target;
    if (!PropertyRowTarget::Resolve(*model, row, target))
        return false;
    const std::shared_ptr<ledra::PropertyManager> manager = target.Manager();
    if (!manager || !manager->HasProperty(target.key))
        return false;
    const std::string& key = target.key;
    bool pushed = false;
    if (!manager->IsStatic(key)) {
        const ledra::KeyFrameList& list = manager->KeyFrames(key);
        for (const qvtl::QvID& id : list.Identifiers()) {
            CommonModel::Push(
                model, new RemoveKeyFrameCmd(model, target.kind, target.object, key, list.GetByID(id), nullptr, true));
            pushed = true;
        }
    }
    // The static value stays as it is here, so the result tells only whether there were key frames
    // to remove.
    if (manager->IsPropertyResetDisabled(key))
        return pushed;
    // Null unless the row's editor is the linked scale editor, as the pointer form of any_cast
    // does not throw.
    const auto* linked = boost::any_cast<kivo::Scale3DLinkedEditor>(&row->Editor());
    const bool linkAtDefault = !linked || manager->IsDefault(linked->LinkKey());
    // A scale at its default is still reset when its link is not at its own default; both commands
    // are then pushed.
    if (manager->IsDefault(key) && linkAtDefault)
        return pushed;
    CommonModel::Push(model,
                      new SetPropertyCmd(model, target.kind, target.object, key, target.label,
                                         manager->DefaultValue(key), manager->StaticValue(key), nullptr));
    // The link is switched on whenever the scale is reset, even if it was on already.
    if (linked)
        CommonModel::Push(model,
                          new SetPropertyCmd(model, target.kind, target.object, linked->LinkKey(), tr("Link Scale"),
                                             ledra::PropertyValue(true), nullptr, false));
    return true;
}

void ResetSelection::ResetCamera(const std::shared_ptr<TimelineModel>& model,
                                 const std::shared_ptr<ledra::AbstractLayer>& camera)
{
    static const char* const kPlacement[] = {"position",  "target",    "orientation",
                                             "rotationX", "rotationY", "rotationZ"};
    CommandTransaction transaction(model, tr("Reset Camera"));
    for (const char* name : kPlacement) {
        const std::shared_ptr<TreeItem> row = model->Rows().FindByKey(TreeItem::MakePropertyKey(camera->ID(), name));
        if (row)
            ResetProperty(model, row);
    }
}

namespace {

// Throws boost::bad_any_cast when the model's object is not held as exactly a shared_ptr to T, so
// T has to suit the row's kind.
template <class T>
std::shared_ptr<T> ObjectOf(const TimelineModel& model, const qvtl::QvID& id)
{
    return boost::any_cast<std::shared_ptr<T>>(model.Object(id, 1000));
}

/// The emitter that owns a part: a mobile emitter when its row says so, else a root emitter.
EmitterVariant EmitterOwning(const TimelineModel& model, const qvtl::QvID& emitterId)
{
    const auto row = model.Rows().FindByID(emitterId);
    if (row && row->Kind() == TypeMobileEmitter)
        return ObjectOf<pyxa::FreeEmitterSystem>(model, emitterId);
    return ObjectOf<pyxa::RootEmitterSystem>(model, emitterId);
}

} // namespace

void ResetSelection::Reset(const std::shared_ptr<TimelineModel>& model)
{
    CommandTransaction transaction(model, tr("Reset Selection"));
    // Held as a copy, so commands that alter the model's selection do not disturb the loops.
    const QHash<int, QList<qvtl::QvID>> selection = model->Selection();
    for (auto kind = selection.cbegin(); kind != selection.cend(); ++kind) {
        for (const qvtl::QvID& id : kind.value()) {
            // An identifier without a row, for instance one that an earlier reset replaced, is
            // skipped.
            const auto row = model->Rows().FindByID(id);
            if (!row)
                continue;
            // The selected row itself does not pass through ResetItem, so a selected part keeps
            // its type and only what lies below it is reset.
            ResetItemTree(model, row);
        }
    }
}

void ResetSelection::ResetItemTree(const std::shared_ptr<TimelineModel>& model, const std::shared_ptr<TreeItem>& row)
{
    if (row->Kind() == TypePropertyRow)
        ResetProperty(model, row);
    // The commands replace rows below this one (a part's row goes with the part): the walk takes
    // the rows there were when it began, and skips those a command has taken out meanwhile.
    const std::vector<std::shared_ptr<TreeItem>> children = row->Children();
    for (const auto& child : children) {
        if (child->Parent() == row)
            ResetItem(model, child);
    }
}

// For a part row the type code decides. An emitter shape of type 0 is kept and the rows below it
// are reset; one of type 2, say, is replaced by a new type 0 shape on the same owner, and the walk
// does not go down, since the old rows go with the old part. The part is fetched by the row's
// identifier, its owner by ParentID.
void ResetSelection::ResetItem(const std::shared_ptr<TimelineModel>& model, const std::shared_ptr<TreeItem>& row)
{
    const qvtl::QvID& id = row->ID();
    switch (row->Kind()) {
    case TypeEmitterShape: {
        const auto shape = ObjectOf<pyxa::EmitterShape>(*model, id);
        if (shape->TypeCode() == 0)
            return ResetItemTree(model, row);
        return CommonModel::Push(
            model,
            new SetEmitterShapeCmd(model, EmitterOwning(*model, shape->ParentID()), pyxa::EmitterShape::Create(0)));
    }
    case TypeEmitterTrajectory: {
        const auto strategy = ObjectOf<pyxa::DirectionStrategy>(*model, id);
        // For trajectories the type kept is 4, not 0 as in the other cases. The test and Create
        // must use the same number, or each reset would replace the part again.
        if (strategy->TypeCode() == 4)
            return ResetItemTree(model, row);
        return CommonModel::Push(model,
                                 new SetEmitterStrategyCmd(model, EmitterOwning(*model, strategy->ParentID()),
                                                           pyxa::DirectionStrategy::Create(4), nullptr));
    }
    // A frame strategy belongs to a particle texture, so its parent is looked up as one, not as an
    // emitter.
    case TypeTextureFrame: {
        const auto strategy = ObjectOf<pyxa::FrameStrategy>(*model, id);
        if (strategy->TypeCode() == 0)
            return ResetItemTree(model, row);
        return CommonModel::Push(model,
                                 new SetFrameStrategyCmd(model,
                                                         ObjectOf<pyxa::ParticleTexture>(*model, strategy->ParentID()),
                                                         pyxa::FrameStrategy::Create(0)));
    }
    case TypeDeflectorShape: {
        const auto shape = ObjectOf<pyxa::DeflectorShape>(*model, id);
        if (shape->TypeCode() == 0)
            return ResetItemTree(model, row);
        return CommonModel::Push(model,
                                 new SetDeflectorShapeCmd(model, ObjectOf<pyxa::Deflector>(*model, shape->ParentID()),
                                                          pyxa::DeflectorShape::Create(0)));
    }
    case TypeForceShape: {
        const auto shape = ObjectOf<pyxa::ForceShape>(*model, id);
        if (shape->TypeCode() == 0)
            return ResetItemTree(model, row);
        return CommonModel::Push(
            model,
            new SetForceShapeCmd(model, ObjectOf<pyxa::Force>(*model, shape->ParentID()), pyxa::ForceShape::Create(0)));
    }
    case TypeForceType: {
        const auto strategy = ObjectOf<pyxa::ForceStrategy>(*model, id);
        if (strategy->TypeCode() == 0)
            return ResetItemTree(model, row);
        return CommonModel::Push(model,
                                 new SetForceStrategyCmd(model, ObjectOf<pyxa::Force>(*model, strategy->ParentID()),
                                                         pyxa::ForceStrategy::Create(0)));
    }
    // Other rows, property rows among them, have no part to replace and go straight to
    // ResetItemTree.
    default: return ResetItemTree(model, row);
    }
}

} // namespace kesp::ui::common
