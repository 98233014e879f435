#include "engines/ledra/observe/ChangeObserver.h"
#include "engines/ledra/properties/PropertySetRevision.h"

#include <algorithm>

namespace kesp::ledra {

ChangeObserver::Token ChangeObserver::AddObserver(Callback callback)
{
    const Token token = m_nextToken++;
    m_callbacks.push_back({token, std::make_shared<Callback>(std::move(callback))});
    return token;
}

void ChangeObserver::RemoveObserver(Token token)
{
    m_callbacks.erase(
        std::remove_if(m_callbacks.begin(), m_callbacks.end(), [token](const Entry& e) { return e.token == token; }),
        m_callbacks.end());
}

void ChangeObserver::SetConnection(const std::shared_ptr<ChangeObserver>& target, ConnectionType type)
{
    if (!target || target.get() == this)
        return;
    // Drop the target and every hub that is gone; a connection is then added once.
    m_targets.erase(std::remove_if(m_targets.begin(), m_targets.end(),
                                   [&target](const std::weak_ptr<ChangeObserver>& w) {
                                       auto locked = w.lock();
                                       return !locked || locked == target;
                                   }),
                    m_targets.end());
    if (type == Connect)
        m_targets.push_back(target);
}

bool ChangeObserver::IsConnectedTo(const std::shared_ptr<ChangeObserver>& target) const
{
    return std::any_of(m_targets.begin(), m_targets.end(),
                       [&target](const std::weak_ptr<ChangeObserver>& w) { return w.lock() == target; });
}

void ChangeObserver::NotifyObservers(const NotificationData& data)
{
    // Whatever is told here changed (a list's items, a replaced part): forms written earlier no
    // longer hold.
    ChangePropertyEditRevision();
    if (!m_notify || m_notifying)
        return;
    m_notifying = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_notifying};
    // Callbacks may add or remove observers while they run: walk a snapshot; a removed callback
    // that has not run yet is skipped.
    const std::vector<Entry> callbacks = m_callbacks;
    for (const Entry& entry : callbacks) {
        const bool stillRegistered = std::any_of(m_callbacks.begin(), m_callbacks.end(),
                                                 [&entry](const Entry& e) { return e.token == entry.token; });
        if (stillRegistered)
            (*entry.callback)(data);
    }
    const std::vector<std::weak_ptr<ChangeObserver>> targets = m_targets;
    for (const auto& weak : targets) {
        if (auto target = weak.lock())
            target->NotifyObservers(data);
    }
}

} // namespace kesp::ledra
