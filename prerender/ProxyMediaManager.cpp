#include "prerender/ProxyMediaManager.h"

namespace kesp::ui::proxy {

ProxyMediaManager::ProxyMediaManager(const std::shared_ptr<common::KespDocument>& document,
                                     const MediaSwitches& switches)
    : QObject(nullptr)
    , m_document(document)
    , m_switches(switches)
{
}

ProxyMediaManager::~ProxyMediaManager() = default;

void ProxyMediaManager::CancelAll()
{
    // No proxy task can be started yet, so none runs.
}

} // namespace kesp::ui::proxy
