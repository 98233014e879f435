#include "commands/MoveMaskCmd.h"

#include "commands/FrameDirtying.h"
#include "commands/UnpublishPropertyCmd.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/MoveMsg.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/sequence/VisualObject.h"

#include <boost/variant/get.hpp>

#include <stdexcept>

namespace kesp::ui::common {

namespace {

using LayerPtr = std::shared_ptr<ledra::AbstractLayer>;
using ObjectPtr = std::shared_ptr<ledra::AbstractSequenceObject>;

template <class List>
void Move(List& from, std::size_t fromIndex, List& to, std::size_t toIndex, const std::shared_ptr<ledra::Mask>& mask)
{
    from.Erase(fromIndex);
    if (toIndex == to.Count())
        to.PushBack(mask);
    else
        to.Insert(toIndex, mask);
}

ChildPlan Checked(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::Mask>& mask,
                  const LayerPtr& source, std::size_t sourceIndex, const LayerPtr& target, std::size_t targetIndex)
{
    if (sourceIndex >= source->Masks().Count() || source->Masks().At(sourceIndex) != mask)
        throw std::logic_error("Mask was not found in its parent.");
    const std::size_t room = target->Masks().Count() - (source == target ? 1 : 0);
    if (targetIndex > room)
        throw std::out_of_range("Index to move mask to is out of range.");
    ChildPlan plan;
    UnpublishPropertyCmd::PlanForSubObject(plan, model, *source, mask->ID());
    return plan;
}

ledra::VisualObject& VisualClip(const ObjectPtr& clip)
{
    auto* visual = dynamic_cast<ledra::VisualObject*>(clip.get());
    if (!visual)
        throw std::invalid_argument("The object has no masks.");
    return *visual;
}

void CheckedClips(const std::shared_ptr<ledra::Mask>& mask, const ObjectPtr& source, std::size_t sourceIndex,
                  const ObjectPtr& target, std::size_t targetIndex)
{
    const auto& from = VisualClip(source).Masks();
    if (sourceIndex >= from.Count() || from.At(sourceIndex) != mask)
        throw std::logic_error("Mask was not found in its parent.");
    const std::size_t room = VisualClip(target).Masks().Count() - (source == target ? 1 : 0);
    if (targetIndex > room)
        throw std::out_of_range("Index to move mask to is out of range.");
}

} // namespace

MoveMaskCmd::MoveMaskCmd(const std::shared_ptr<CommonModel>& model_, const std::shared_ptr<ledra::Mask>& mask,
                         const LayerPtr& source_, std::size_t sourceIndex_, const LayerPtr& target_,
                         std::size_t targetIndex_)
    : MoveMaskCmd(model_, mask, source_, sourceIndex_, target_, targetIndex_,
                  Checked(model_, mask, source_, sourceIndex_, target_, targetIndex_))
{
}

MoveMaskCmd::MoveMaskCmd(const std::shared_ptr<CommonModel>& model_, const std::shared_ptr<ledra::Mask>& mask,
                         const LayerPtr& source_, std::size_t sourceIndex_, const LayerPtr& target_,
                         std::size_t targetIndex_, const ChildPlan& children)
    : MoveCmdT(model_, mask, source_, sourceIndex_, target_, targetIndex_, tr("Move Mask"))
{
    children.Build(this);
}

MoveMaskCmd::MoveMaskCmd(const std::shared_ptr<CommonModel>& model_, const std::shared_ptr<ledra::Mask>& mask,
                         const ObjectPtr& source_, std::size_t sourceIndex_, const ObjectPtr& target_,
                         std::size_t targetIndex_)
    : MoveCmdT(model_, mask, (CheckedClips(mask, source_, sourceIndex_, target_, targetIndex_), source_), sourceIndex_,
               target_, targetIndex_, tr("Move Mask"))
{
}

void MoveMaskCmd::OnRedo() { MoveBetweenParents(item, source, sourceIndex, target, targetIndex, model); }

void MoveMaskCmd::OnUndo() { MoveBetweenParents(item, target, targetIndex, source, sourceIndex, model); }

void MoveMaskCmd::MoveBetweenParents(const std::shared_ptr<ledra::Mask>& mask, const MaskParent& from,
                                     std::size_t fromIndex, const MaskParent& to, std::size_t toIndex,
                                     const std::shared_ptr<CommonModel>& model)
{
    if (const auto* target = boost::get<LayerPtr>(&to)) {
        Move(boost::get<LayerPtr>(from)->Masks(), fromIndex, (*target)->Masks(), toIndex, mask);
    } else {
        auto& fromVisual = dynamic_cast<ledra::VisualObject&>(*boost::get<ObjectPtr>(from));
        auto& toVisual = dynamic_cast<ledra::VisualObject&>(*boost::get<ObjectPtr>(to));
        Move(fromVisual.Masks(), fromIndex, toVisual.Masks(), toIndex, mask);
    }
    const qvtl::QvID targetId = MaskCmd::ParentID(to);
    if (model) {
        MoveMsg message;
        message.type = TypeMask;
        message.id = mask->ID();
        message.object = mask;
        message.field = 3502;
        message.oldParentID = MaskCmd::ParentID(from);
        message.oldIndex = fromIndex;
        message.newParentID = targetId;
        message.newIndex = toIndex;
        model->Notify(message);
    }
    mask->SetParentID(targetId);
    FrameDirtying::HolderChanged(model, from);
    if (!(from == to))
        FrameDirtying::HolderChanged(model, to);
}

} // namespace kesp::ui::common
