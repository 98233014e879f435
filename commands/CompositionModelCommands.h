#pragma once

#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include <memory>

namespace kesp::ui::common {

class TimelineModel;

/// "Insert Composite Shot Model": puts a composite shot's model into the document's model cache;
/// undo takes it out. Only a child of the asset commands.
class InsertCompositionModelCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(InsertCompositionModelCmd)

public:
    InsertCompositionModelCmd(const std::shared_ptr<CommonModel>& model,
                              std::shared_ptr<TimelineModel> compositionModel, QUndoCommand* parent);

    void OnRedo() override;
    void OnUndo() override;

    /// Caches the model; std::runtime_error "CompositionModel is already cached." when its
    /// composite shot has one. A document without a model cache, or no model, changes nothing.
    static void Add(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<TimelineModel>& compositionModel);
    /// Drops the cache entry of the model's composite shot (std::runtime_error "CompositionModel
    /// is not cached." when there is none) and posts a removal of kind 1803 on that model.
    static void Remove(const std::shared_ptr<CommonModel>& model,
                       const std::shared_ptr<TimelineModel>& compositionModel);

protected:
    std::shared_ptr<TimelineModel> m_compositionModel;
};

/// "Remove Composite Shot Model": the reverse pair.
class RemoveCompositionModelCmd : public InsertCompositionModelCmd {
    Q_DECLARE_TR_FUNCTIONS(RemoveCompositionModelCmd)

public:
    RemoveCompositionModelCmd(const std::shared_ptr<CommonModel>& model,
                              std::shared_ptr<TimelineModel> compositionModel, QUndoCommand* parent);

    void OnRedo() override;
    void OnUndo() override;
};

} // namespace kesp::ui::common
