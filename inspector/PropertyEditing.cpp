#include "inspector/PropertyEditing.h"

#include "commands/MergePropertyCmd.h"
#include "common/DataUtilities.h"
#include "common/TimelineModel.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"

#include <memory>

namespace kesp::ui::common::PropertyEditing {

namespace {

/// Pushes a command made here; the processor deletes one whose first redo throws (a value the
/// property refuses), which would otherwise keep the model and the shot it points at alive.
void PushOwned(const std::shared_ptr<TimelineModel>& model, std::unique_ptr<AbstractCommand> command)
{
    CommonModel::Push(model, std::move(command));
}

class OwnerInfoMaker : public boost::static_visitor<OwnerInfo> {
public:
    OwnerInfo operator()(const std::shared_ptr<ledra::Mask>& mask) const
    {
        return OwnerInfo{TypeMask, mask, mask->ID(), mask->Properties()};
    }
    OwnerInfo operator()(const std::shared_ptr<ledra::PathPoint>& point) const
    {
        return OwnerInfo{TypePathPoint, point, point->ID(), point->Properties()};
    }
    OwnerInfo operator()(const std::shared_ptr<ledra::AbstractSequenceObject>& clip) const
    {
        return OwnerInfo{DataUtilities::ClipDataType(clip->ObjectKind()), clip, clip->ID(), clip->Properties()};
    }
    OwnerInfo operator()(const std::shared_ptr<ledra::AbstractLayer>& layer) const
    {
        return OwnerInfo{DataUtilities::LayerDataType(layer->Type()), layer, layer->ID(), layer->Properties()};
    }
};

bool UsesLinearColor(const TimelineModel& model)
{
    const std::shared_ptr<ledra::Project>& project = model.Project();
    return project && project->Settings().UseLinearColor();
}

/// The object whose time a property of the owner lives in: a mask's time is the time of the
/// layer or clip that holds it, a path point's the time of its path's owner.
qvtl::QvID TimeOwnerID(const TimelineModel& model, const PropertyOwner& owner, const OwnerInfo& info)
{
    if (const auto* mask = boost::get<std::shared_ptr<ledra::Mask>>(&owner)) {
        if (!(*mask)->ParentID().IsNull())
            return (*mask)->ParentID();
    }
    if (const auto* point = boost::get<std::shared_ptr<ledra::PathPoint>>(&owner)) {
        boost::any path;
        try {
            path = model.Object((*point)->ParentPathID(), TypeMotionPath);
        } catch (const std::exception&) {
            // A timeline that keeps no motion paths: the point's own identifier is all there is.
        }
        if (const auto* held = boost::any_cast<std::shared_ptr<ledra::MotionPath>>(&path)) {
            if (*held && !(*held)->ParentID().IsNull())
                return (*held)->ParentID();
        }
    }
    return info.id;
}

} // namespace

OwnerInfo MakeOwnerInfo(const PropertyOwner& owner) { return boost::apply_visitor(OwnerInfoMaker(), owner); }

void SetValueAtFrame(const std::shared_ptr<TimelineModel>& model, const PropertyOwner& owner,
                     const std::string& propertyName, int frame, const ledra::PropertyValue& value,
                     const QString& label)
{
    const OwnerInfo info = MakeOwnerInfo(owner);
    const bool linear = UsesLinearColor(*model);
    const ledra::PropertyValue current = info.properties->ValueAtTime(propertyName, linear, frame);
    if (ledra::PropertyValuesEqual(current, value))
        return;
    PushOwned(model,
              std::make_unique<MergePropertyCmd>(model, info.dataType, info.object, propertyName, label, frame, value));
}

void SetValue(const std::shared_ptr<TimelineModel>& model, const PropertyOwner& owner, const std::string& propertyName,
              const ledra::PropertyValue& value)
{
    const OwnerInfo info = MakeOwnerInfo(owner);
    const int frame = model->ObjectPlayheadTime(TimeOwnerID(*model, owner, info));
    const std::shared_ptr<TreeItem> row = model->ItemForKey(TreeItem::MakePropertyKey(info.id, propertyName));
    // A property that no inspector row shows (a hidden or not yet built group) still gets a
    // readable undo step: its own name stands for the row's label.
    const QString label = row ? row->Label() : QString::fromStdString(propertyName);
    SetValueAtFrame(model, owner, propertyName, frame, value, label);
}

void SetValueWithLabel(const std::shared_ptr<TimelineModel>& model, const PropertyOwner& owner,
                       const std::string& propertyName, int frame, const QString& label)
{
    const OwnerInfo info = MakeOwnerInfo(owner);
    const bool linear = UsesLinearColor(*model);
    const ledra::KeyFrame::KeyFrameTemporalType temporalType =
        info.properties->KeyFrames(propertyName).DefaultTemporalType();
    const ledra::PropertyValue current = info.properties->ValueAtTime(propertyName, linear, frame);
    PushOwned(model,
              std::make_unique<InsertAndMergePropertyCmd>(model, info.dataType, info.object, propertyName, label, frame,
                                                          current, temporalType));
}

} // namespace kesp::ui::common::PropertyEditing
