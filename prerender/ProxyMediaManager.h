#pragma once

#include <QObject>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractAsset;
class MediaAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {
class KespDocument;
} // namespace kesp::ui::common

namespace kesp::ui::proxy {

/// Owns the proxy media tasks. So far it runs none, so there is never anything to cancel.
class ProxyMediaManager : public QObject {
    Q_OBJECT

public:
    using MediaSwitches = std::array<uint8_t, 11>;

    ProxyMediaManager(const std::shared_ptr<common::KespDocument>& document, const MediaSwitches& switches);
    ~ProxyMediaManager() override;

    /// Cancels the running proxy tasks; with no task running it returns at once.
    void CancelAll();
    /// Drops the proxy of one asset: stops its proxy task or removes its proxy media. No task
    /// runs and no proxy media are made yet, so there is nothing to drop.
    virtual void DestroyProxy(const std::shared_ptr<ledra::AbstractAsset>& asset);
    /// Drops the proxies of the assets (`DestroyProxy` each); true when every one went.
    bool DestroyProxies(const std::vector<std::shared_ptr<ledra::MediaAsset>>& assets);
    /// Asks for proxy media of the assets at `quality` (0: none, which returns at once with
    /// nothing). Proxy tasks do not run yet, so the request is only noted; the answer lists the
    /// assets whose proxy was asked for.
    virtual std::vector<std::shared_ptr<ledra::MediaAsset>> CreateProxies(
        const std::vector<std::shared_ptr<ledra::MediaAsset>>& assets, int quality);
    /// With a current project: cancels the running tasks, drops the proxy of every media asset
    /// of the project and answers true; without one it does nothing and answers false.
    bool RemoveProjectProxies();
    /// `RemoveProjectProxies`, then removes the task folders of the proxy folder stored in the
    /// preferences (`RemoveTaskFolders`); true when every removal succeeded.
    bool RemoveAllProxies();
    /// Every asset asked for so far, oldest first.
    const std::vector<std::shared_ptr<ledra::MediaAsset>>& RequestedProxies() const { return m_requested; }
    int RunningCount() const { return 0; }
    const MediaSwitches& Switches() const { return m_switches; }

private:
    std::weak_ptr<common::KespDocument> m_document;
    MediaSwitches m_switches{};
    std::vector<std::shared_ptr<ledra::MediaAsset>> m_requested;
};

} // namespace kesp::ui::proxy
