/*
 * Puts a composite shot's timeline model into the document's model manager and takes it out again
 * as undoable commands. Both commands work through the static Add and Remove; the removing command
 * derives from the inserting one and swaps which of the two is redo and which is undo. The command
 * shares ownership of the model, so the same object goes back into the cache however often redo
 * and undo alternate.
 */
#include "commands/CompositionModelCommands.h"

#include "common/ModelManager.h"
#include "common/RemoveMsg.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"

#include <stdexcept>

namespace kesp::ui::common {

namespace {

/// The kind of the message that a composite shot's model leaves the cache.
constexpr int kCompositionModelType = 1803;

// Gives null when the model or its document is missing, which Add and Remove take as nothing to
// do.
std::shared_ptr<ModelManager> ManagerOf(const std::shared_ptr<CommonModel>& model)
{
    const auto document = model ? model->Document() : nullptr;
    return document ? document->ModelManager() : nullptr;
}

} // namespace

InsertCompositionModelCmd::InsertCompositionModelCmd(const std::shared_ptr<CommonModel>& model,
                                                     std::shared_ptr<TimelineModel> compositionModel,
                                                     QUndoCommand* parent)
    : CommonModelCmd(model, parent)
    , m_compositionModel(std::move(compositionModel))
{
    setText(tr("Insert Composite Shot Model"));
}

void InsertCompositionModelCmd::OnRedo() { Add(model, m_compositionModel); }

void InsertCompositionModelCmd::OnUndo() { Remove(model, m_compositionModel); }

void InsertCompositionModelCmd::Add(const std::shared_ptr<CommonModel>& model,
                                    const std::shared_ptr<TimelineModel>& compositionModel)
{
    const auto manager = ManagerOf(model);
    if (manager && compositionModel)
        manager->Add(compositionModel);
}

void InsertCompositionModelCmd::Remove(const std::shared_ptr<CommonModel>& model,
                                       const std::shared_ptr<TimelineModel>& compositionModel)
{
    const auto manager = ManagerOf(model);
    if (!manager || !compositionModel)
        return;
    // The throw comes before the message is built, so a model that was not cached posts no
    // removal.
    if (!manager->Remove(compositionModel->ID()))
        throw std::runtime_error("CompositionModel is not cached.");
    // The message carries the shared pointer itself and is posted on the removed model, not on the
    // model the command was made for.
    RemoveMsg message(kCompositionModelType, compositionModel->ID(), boost::any(compositionModel));
    compositionModel->Notify(message);
}

RemoveCompositionModelCmd::RemoveCompositionModelCmd(const std::shared_ptr<CommonModel>& model,
                                                     std::shared_ptr<TimelineModel> compositionModel,
                                                     QUndoCommand* parent)
    : InsertCompositionModelCmd(model, std::move(compositionModel), parent)
{
    setText(tr("Remove Composite Shot Model"));
}

void RemoveCompositionModelCmd::OnRedo() { Remove(model, m_compositionModel); }

void RemoveCompositionModelCmd::OnUndo() { Add(model, m_compositionModel); }

} // namespace kesp::ui::common
