#include "commands/TimelineModelCmd.h"

#include "common/CommonModelCmd.h"
#include "common/TimelineModel.h"

namespace kesp::ui::common {

namespace {

CommandProcessor* ProcessorOfLocked(const std::weak_ptr<TimelineModel>& model)
{
    return CommonModelCmd::ProcessorOf(std::shared_ptr<TimelineModel>(model));
}

} // namespace

TimelineModelCmd::TimelineModelCmd(const std::weak_ptr<TimelineModel>& model)
    : AbstractCommand(ProcessorOfLocked(model), nullptr)
    , m_model(model)
{
}

TimelineModelCmd::TimelineModelCmd(const std::weak_ptr<TimelineModel>& model, QUndoCommand* parent)
    : AbstractCommand(ProcessorOfLocked(model), parent)
    , m_model(model)
{
}

TimelineModelCmd::~TimelineModelCmd() = default;

std::shared_ptr<TimelineModel> TimelineModelCmd::LockedModel() const { return std::shared_ptr<TimelineModel>(m_model); }

} // namespace kesp::ui::common
