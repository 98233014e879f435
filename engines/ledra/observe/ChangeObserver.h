#pragma once

#include "engines/ledra/observe/NotificationData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kesp::ledra {

/// The change hub of one object. Callbacks registered with AddObserver hear every notification
/// of the hub; a hub connected to another (an item to the list that holds it, a list to its owner)
/// passes each of its notifications on to that one after its own callbacks.
/// Connections are held weakly: a hub that is gone is skipped.
class ChangeObserver : public std::enable_shared_from_this<ChangeObserver> {
public:
    enum ConnectionType { Connect = 0, Disconnect = 1 };
    using Callback = std::function<void(const NotificationData&)>;
    using Token = std::uint64_t;

    static std::shared_ptr<ChangeObserver> Create() { return std::make_shared<ChangeObserver>(); }

    ChangeObserver() = default;
    ChangeObserver(const ChangeObserver&) = delete;
    ChangeObserver& operator=(const ChangeObserver&) = delete;

    /// Registers a callback; the token removes it again.
    Token AddObserver(Callback callback);
    void RemoveObserver(Token token);
    std::size_t ObserverCount() const { return m_callbacks.size(); }

    /// Connects this hub to (type 0) or disconnects it from (type 1) the hub that hears its notifications.
    void SetConnection(const std::shared_ptr<ChangeObserver>& target, ConnectionType type);
    void SetConnection(const std::shared_ptr<ChangeObserver>& target, int type)
    {
        SetConnection(target, static_cast<ConnectionType>(type));
    }
    bool IsConnectedTo(const std::shared_ptr<ChangeObserver>& target) const;

    /// Calls the callbacks in registration order, then the connected hubs. Does nothing while
    /// notification is switched off; a notification that comes back to a hub already notifying is dropped.
    void NotifyObservers(const NotificationData& data);

    void SetNotificationOfObservers(bool enabled) { m_notify = enabled; }
    bool NotificationOfObservers() const { return m_notify; }

private:
    struct Entry {
        Token token;
        std::shared_ptr<Callback> callback;
    };

    std::vector<Entry> m_callbacks;
    std::vector<std::weak_ptr<ChangeObserver>> m_targets;
    Token m_nextToken = 1;
    bool m_notify = true;
    bool m_notifying = false;
};

} // namespace kesp::ledra
