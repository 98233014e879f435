#pragma once

#include "engines/ledra/properties/PropertyManager.h"
#include "qvtl/QvID.h"

#include <functional>
#include <memory>

namespace kesp::ledra {

class AbstractPlugin;

/// One instance of a plug-in as its host sees it: its identifier, its plug-in, its properties,
/// and the services record that the host attaches to it (see `AbstractPluginManager::Callbacks`).
class AbstractPluginInstance {
public:
    /// The host's services record of one instance. The host derives it; the instance only
    /// carries it.
    class Services {
    public:
        virtual ~Services() = default;
        /// Whether the host can serve the instance now (a timeline shows it). Any thread.
        virtual bool IsAvailable() const { return false; }
    };

    virtual ~AbstractPluginInstance() = default;

    virtual const qvtl::QvID& ID() const = 0;
    /// The plug-in the instance was made or read with; null when it is not installed.
    std::shared_ptr<AbstractPlugin> Plugin() const { return m_plugin; }
    void SetPlugin(std::shared_ptr<AbstractPlugin> plugin) { m_plugin = std::move(plugin); }
    virtual const PropertyManagerPtr& Properties() const = 0;

    /// The host's services record; null until the host attaches one.
    const std::shared_ptr<Services>& HostServices() const { return m_hostServices; }
    void SetHostServices(std::shared_ptr<Services> services) { m_hostServices = std::move(services); }

    /// Called on the GUI thread when a delay asked for with `Callbacks::CallLater` has passed.
    virtual void OnTimer() { }

    /// Where the plug-in's request to draw its canvas controls again goes: the canvas that shows
    /// them sets it. Shared so that an interact can keep it past the instance; null until set.
    using RedrawControlsHandler = std::shared_ptr<const std::function<void()>>;
    void SetRedrawControlsHandler(std::function<void()> handler)
    {
        std::atomic_store(&m_redrawControls,
                          handler ? std::make_shared<const std::function<void()>>(std::move(handler))
                                  : RedrawControlsHandler());
    }
    RedrawControlsHandler RedrawControls() const { return std::atomic_load(&m_redrawControls); }
    /// The plug-in asks for its canvas controls to be drawn again; any thread. Nothing happens
    /// until a canvas set the handler.
    void RequestRedrawControls() const
    {
        if (const auto handler = RedrawControls())
            (*handler)();
    }

private:
    std::shared_ptr<AbstractPlugin> m_plugin;
    std::shared_ptr<Services> m_hostServices;
    RedrawControlsHandler m_redrawControls;
};

using AbstractPluginInstancePtr = std::shared_ptr<AbstractPluginInstance>;

} // namespace kesp::ledra
