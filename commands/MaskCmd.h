#pragma once

#include "commands/ChildPlan.h"
#include "commands/ListItemCmdT.h"

#include <QCoreApplication>

#include <boost/variant.hpp>

namespace kesp::ledra {
class AbstractLayer;
class AbstractSequenceObject;
class Mask;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The mask's owner: a layer of a composite shot or a visual clip of the editing sequence.
using MaskParent =
    boost::variant<std::shared_ptr<ledra::AbstractLayer>, std::shared_ptr<ledra::AbstractSequenceObject>>;

/// The record of the mask commands (the mask, its owner, its index in the owner's masks) and
/// their two list bodies.
class MaskCmd : public ListItemCmdT<std::shared_ptr<ledra::Mask>, MaskParent> {
    Q_DECLARE_TR_FUNCTIONS(MaskCmd)

public:
    using MaskPtr = std::shared_ptr<ledra::Mask>;

    MaskCmd(const std::shared_ptr<CommonModel>& model, const MaskPtr& mask, std::size_t index, QUndoCommand* parent);

    /// Puts the mask at `index` of the owner's masks, gives it the owner and posts an InsertMsg
    /// (kind 1600) when a model is given.
    static void InsertIntoParent(const MaskPtr& mask, const MaskParent& parent, std::size_t index,
                                 const std::shared_ptr<CommonModel>& model);
    /// Takes the mask out of the owner's masks at the position it has now, posts a RemoveMsg
    /// with that position and leaves the mask without owner. A mask that is no longer there
    /// changes nothing.
    static void RemoveFromParent(const MaskPtr& mask, const MaskParent& parent,
                                 const std::shared_ptr<CommonModel>& model);
    /// The number of masks of the owner; a clip without masks (sound) throws
    /// std::invalid_argument "The object has no masks.".
    static std::size_t MaskCount(const MaskParent& parent);
    /// The position of the mask among the owner's masks; std::logic_error "Mask was not found
    /// in its parent." when it is not there.
    static std::size_t MaskIndex(const MaskParent& parent, const MaskPtr& mask);
    /// Plans a reset (to nothing picked) of every mask picker of the owner's effects that picks
    /// the mask: ordinary effects, then behaviour, then geometry effects.
    static void PlanPickerResets(ChildPlan& plan, const MaskParent& parent, const MaskPtr& mask);
    static qvtl::QvID ParentID(const MaskParent& parent);

protected:
    MaskCmd(const std::shared_ptr<CommonModel>& model, const MaskPtr& mask, const MaskParent& parent, std::size_t index,
            const QString& text, QUndoCommand* parent_);
};

} // namespace kesp::ui::common
