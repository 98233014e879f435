#pragma once

#include "common/AbstractCommand.h"

#include <memory>

namespace kesp::ui::common {

class TimelineModel;

/// A command bound weakly to a timeline model: it never extends the model's life, and each step
/// locks it (std::bad_weak_ptr when it is gone). Its parent is the open transaction's command.
class TimelineModelCmd : public AbstractCommand {
public:
    /// Takes the command processor of the model's document; std::bad_weak_ptr when the model or
    /// its document is gone.
    explicit TimelineModelCmd(const std::weak_ptr<TimelineModel>& model);
    ~TimelineModelCmd() override;

protected:
    /// With the parent given (CheckedParent of no parent, to run checks first).
    TimelineModelCmd(const std::weak_ptr<TimelineModel>& model, QUndoCommand* parent);
    /// The model, locked; std::bad_weak_ptr when it is gone.
    std::shared_ptr<TimelineModel> LockedModel() const;

private:
    std::weak_ptr<TimelineModel> m_model;
};

} // namespace kesp::ui::common
