/*
 * Adds a mask to a layer or clip as an undoable step: the index is checked while the base class
 * arguments are built, redo inserts there, and undo removes the mask without using the index.
 */
#include "commands/InsertMaskCmd.h"

#include <stdexcept>

namespace kesp::ui::common {

namespace {

// Returns the index so that the check can sit inside the base constructor call. The count itself
// passes: with 2 masks, 2 appends and 3 throws.
std::size_t CheckedIndex(const MaskParent& parent, std::size_t index)
{
    if (index > MaskCmd::MaskCount(parent))
        throw std::out_of_range("Index to insert mask is out of range.");
    return index;
}

} // namespace

InsertMaskCmd::InsertMaskCmd(const std::shared_ptr<CommonModel>& model_, const MaskPtr& mask, const MaskParent& parent,
                             std::size_t index_)
    : MaskCmd(model_, mask, parent, CheckedIndex(parent, index_), tr("Add Mask"), nullptr)
{
}

void InsertMaskCmd::OnRedo() { InsertIntoParent(item, parentObject, index, model); }

void InsertMaskCmd::OnUndo() { RemoveFromParent(item, parentObject, model); }

// The count is read once, here; redo uses that stored number even if the list has changed since.
AppendMaskCmd::AppendMaskCmd(const std::shared_ptr<CommonModel>& model_, const MaskPtr& mask,
                             const std::shared_ptr<ledra::AbstractLayer>& layer)
    : InsertMaskCmd(model_, mask, layer, MaskCount(layer))
{
}

AppendMaskCmd::AppendMaskCmd(const std::shared_ptr<CommonModel>& model_, const MaskPtr& mask,
                             const std::shared_ptr<ledra::AbstractSequenceObject>& object)
    : InsertMaskCmd(model_, mask, object, MaskCount(object))
{
}

} // namespace kesp::ui::common
