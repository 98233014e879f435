#include "projectio/MediaHandler.h"

#include "common/KespSignals.h"

namespace kesp::ui::common {

std::shared_ptr<MediaHandler> MediaHandler::Create() { return std::shared_ptr<MediaHandler>(new MediaHandler()); }

MediaHandler::MediaHandler()
    : QObject(nullptr)
{
}

MediaHandler::~MediaHandler() = default;

void MediaHandler::SetSignals(const std::shared_ptr<KespSignals>& hub)
{
    if (m_signals.expired())
        m_signals = hub;
}

std::shared_ptr<KespSignals> MediaHandler::Signals() const { return m_signals.lock(); }

void MediaHandler::SetProject(const std::shared_ptr<ledra::Project>& project) { m_project = project; }

std::shared_ptr<ledra::Project> MediaHandler::Project() const { return m_project.lock(); }

} // namespace kesp::ui::common
