#pragma once

#include "engines/ledra/plugin/AbstractPluginManager.h"

#include <QObject>

#include <functional>

namespace kesp::ui::common::PluginHost {

/// The editor's side of the effect runtime: the services plug-ins may ask of it. One exists per
/// run; start-up makes it before the plug-in manager and hands the manager its `Callbacks`
/// part. Requests made on other threads reach the GUI thread through the object's signals.
class UICallbacks : public QObject, public ledra::AbstractPluginManager::Callbacks {
    Q_OBJECT

public:
    UICallbacks();
    ~UICallbacks() override;

    /// The routine that refreshes the effect lists when the runtime's plug-in list changed; it
    /// is told whether loading the effects has finished.
    void SetUpdateDazezovDisplaysCallback(std::function<void(bool)> callback);

    /// Called by the runtime, from any thread: the routine runs on the GUI thread.
    void UpdateDazezovDisplays(bool hasFinishedLoadingDazezov);

signals:
    void CallbackUpdateDazezovDisplays(std::function<void(bool)> callback, bool hasFinishedLoadingDazezov);

private:
    static void OnUpdateDazezovDisplays(const std::function<void(bool)>& callback, bool hasFinishedLoadingDazezov);

    std::function<void(bool)> m_updateDazezovDisplaysCallback;
};

} // namespace kesp::ui::common::PluginHost
