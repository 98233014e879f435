/*
 * Inserts bin folders into a parent's list and moves them between parents, both undoable, and
 * tells the model of each change. The constructors run their checks while the base class arguments
 * are built, then resolve an empty parent to the root folder once, so redo and undo keep working
 * on the same folder objects. The static steps edit the lists first and post their message last,
 * so listeners see the finished state. Undo finds entries by index and therefore needs the lists
 * as redo left them.
 */
#include "commands/InsertFolderCmd.h"

#include "commands/ValidatedParent.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/InsertMsg.h"
#include "common/MoveMsg.h"
#include "common/RemoveMsg.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/project/Project.h"

#include <stdexcept>

namespace kesp::ui::common {

namespace {

constexpr int kFieldFolders = 2400;

/// Takes the entry at `index` out of the parent's folder list (by its identifier).
void TakeOut(ledra::BinFolder& parent, std::size_t index)
{
    // The index only finds the entry; the removal itself goes by identifier. An index at or past
    // the end changes nothing and raises no error: with 2 folders, 1 takes out the second and 2 is
    // ignored.
    if (index < parent.Folders().size())
        parent.RemoveFolder(parent.Folders()[index]->ID());
}

} // namespace

InsertFolderCmd::FolderPtr InsertFolderCmd::ParentOrRoot(const std::shared_ptr<CommonModel>& model,
                                                         const FolderPtr& parentFolder)
{
    // A given parent is returned before the model is looked at, so a model with a project is
    // needed only for an empty parent.
    if (parentFolder)
        return parentFolder;
    if (!model || !model->Project())
        throw std::logic_error("The project has no bin.");
    return model->Project()->Bin();
}

InsertFolderCmd::InsertFolderCmd(const std::shared_ptr<CommonModel>& model_, const FolderPtr& folder_,
                                 const FolderPtr& parentFolder_, std::size_t index_)
    : CommonModelCmd(model_,
                     ValidatedParent(nullptr,
                                     [&] {
                                         // The count itself is a valid index and appends: with 2
                                         // sub-folders, index 2 passes and 3 throws.
                                         if (index_ > ParentOrRoot(model_, parentFolder_)->Folders().size())
                                             throw std::out_of_range("index out of range");
                                     }))
    , folder(folder_)
    , parentFolder(ParentOrRoot(model_, parentFolder_))
    , index(index_)
{
    setText(tr("Insert Folder"));
}

void InsertFolderCmd::OnRedo() { InsertFolder(folder, parentFolder, index, model); }

void InsertFolderCmd::OnUndo() { RemoveFolder(folder, parentFolder, index, model); }

void InsertFolderCmd::InsertFolder(const FolderPtr& folder, const FolderPtr& parentFolder, std::size_t index,
                                   const std::shared_ptr<CommonModel>& model)
{
    const FolderPtr parent = ParentOrRoot(model, parentFolder);
    parent->InsertFolder(index, folder);
    // The root folder has the null identifier, so a folder under it names no parent.
    folder->SetParentFolderID(parent->ID());
    if (model) {
        // The message reads the parent identifier from the folder, so it has to be built after
        // SetParentFolderID.
        InsertMsg message(TypeBinFolder, folder, folder->ParentFolderID(), index);
        message.id = folder->ID();
        model->Notify(message);
    }
}

void InsertFolderCmd::RemoveFolder(const FolderPtr& folder, const FolderPtr& parentFolder, std::size_t index,
                                   const std::shared_ptr<CommonModel>& model)
{
    TakeOut(*ParentOrRoot(model, parentFolder), index);
    if (model) {
        // The folder still carries its parent's identifier here, which is how the message can say
        // where it was taken from.
        RemoveMsg message(TypeBinFolder, folder, folder->ParentFolderID(), index, 0);
        message.id = folder->ID();
        model->Notify(message);
    }
}

MoveFolderCmd::MoveFolderCmd(const std::shared_ptr<CommonModel>& model_, const FolderPtr& folder_,
                             const FolderPtr& sourceParent_, std::size_t sourceIndex_, const FolderPtr& targetParent_)
    : CommonModelCmd(model_,
                     ValidatedParent(nullptr,
                                     [&] {
                                         const auto& list =
                                             InsertFolderCmd::ParentOrRoot(model_, sourceParent_)->Folders();
                                         // This check must stay ahead of the next one, which reads
                                         // the list at that index without a bounds check of its
                                         // own.
                                         if (sourceIndex_ >= list.size())
                                             throw std::out_of_range("source index out of range");
                                         if (list[sourceIndex_] != folder_)
                                             throw std::logic_error("object-index mismatch");
                                         const auto target = InsertFolderCmd::ParentOrRoot(model_, targetParent_);
                                         // Under itself or one of its own sub-folders the folder
                                         // would form a ring that can no longer be reached from
                                         // the root.
                                         if (target == folder_ || folder_->FindFolderByID(target->ID()))
                                             throw std::logic_error("A folder cannot be moved into itself.");
                                     }))
    , folder(folder_)
    , sourceParent(InsertFolderCmd::ParentOrRoot(model_, sourceParent_))
    , targetParent(InsertFolderCmd::ParentOrRoot(model_, targetParent_))
    , sourceIndex(sourceIndex_)
{
    setText(tr("Move Folder"));
}

void MoveFolderCmd::OnRedo() { MoveFolder(folder, sourceParent, sourceIndex, targetParent, targetIndex, model); }

// Undo is the same move with the two ends swapped. For entry 2 of the source, redo takes it from
// there and puts it at 0 in the target; undo takes entry 0 of the target and puts it back at 2.
void MoveFolderCmd::OnUndo() { MoveFolder(folder, targetParent, targetIndex, sourceParent, sourceIndex, model); }

void MoveFolderCmd::MoveFolder(const FolderPtr& folder, const FolderPtr& fromParent, std::size_t fromIndex,
                               const FolderPtr& toParent, std::size_t toIndex,
                               const std::shared_ptr<CommonModel>& model)
{
    // Has to be read before the edit, as SetParentFolderID below overwrites it and the message
    // needs the old value.
    const qvtl::QvID oldParent = folder->ParentFolderID();
    // Removal comes first, so `toIndex` counts in the list without the folder. This matters when
    // both parents are the same: moving entry 2 of three to 0 and back removes it from 0, leaves
    // two entries and inserts at 2, the end.
    TakeOut(*fromParent, fromIndex);
    toParent->InsertFolder(toIndex, folder);
    folder->SetParentFolderID(toParent->ID());
    if (model) {
        MoveMsg message;
        message.type = TypeBinFolder;
        message.id = folder->ID();
        message.object = folder;
        message.field = kFieldFolders;
        message.oldParentID = oldParent;
        message.oldIndex = fromIndex;
        message.newParentID = folder->ParentFolderID();
        message.newIndex = toIndex;
        model->Notify(message);
    }
}

} // namespace kesp::ui::common
