#pragma once

#include <QObject>

#include <array>
#include <cstdint>
#include <memory>

namespace kesp::ledra {
class AbstractAsset;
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
    int RunningCount() const { return 0; }
    const MediaSwitches& Switches() const { return m_switches; }

private:
    std::weak_ptr<common::KespDocument> m_document;
    MediaSwitches m_switches{};
};

} // namespace kesp::ui::proxy
