#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/plugin/AbstractPluginInstance.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyValue.h"

#include "qvtl/QvID.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {

class AbstractAsset;
class AbstractLayer;
class CompositionAsset;
class Project;

/// The renderer's object that effect plug-ins draw through. The data model only hands it on:
/// the renderer implements it and the effect runtime uses it.
class AbstractPluginRenderer {
public:
    virtual ~AbstractPluginRenderer() = default;
};

/// The plug-ins installed in this program, as the data model sees them. Implemented by
/// the effect runtime (and by `TestPluginManager` in tests). Readers that meet a plug-in
/// the manager does not know record its name as missing and go on without it.
class AbstractPluginManager {
public:
    /// Services the effect runtime may ask of its host; every member has a default that does
    /// nothing (or answers false, -1). `instance` is the calling plug-in instance; `name` a
    /// property key. The host tells which operations may be called off its GUI thread.
    class Callbacks {
    public:
        virtual ~Callbacks() = default;
        /// Gives the instance the host's services record. Any thread.
        virtual void AttachServices(AbstractPluginInstance& /*instance*/) { }
        /// Whether the property's row is shown.
        virtual bool PropertyFlag(AbstractPluginInstance& /*instance*/, const char* /*name*/) { return false; }
        virtual void SetPropertyIsVisible(AbstractPluginInstance& /*instance*/, const char* /*name*/,
                                          bool /*isVisible*/)
        {
        }
        virtual void SetPropertyUIState(AbstractPluginInstance& /*instance*/, const char* /*name*/, int32_t /*state*/)
        {
        }
        virtual void NotifyPropertyChanged(AbstractPluginInstance& /*instance*/, const char* /*name*/) { }
        /// Opens (nests) one undo step named by the outermost text; closed by EndTransaction.
        virtual void BeginTransaction(AbstractPluginInstance& /*instance*/, const char* /*text*/) { }
        virtual void EndTransaction(AbstractPluginInstance& /*instance*/) { }
        virtual void CommitPropertyValue(AbstractPluginInstance& /*instance*/, const qvtl::QvID& /*instanceID*/,
                                         const char* /*name*/, TimeMs /*time*/, const PropertyValue& /*value*/,
                                         bool /*forceKeyframe*/, bool /*useMergePropertyCmd*/)
        {
        }
        virtual void SetDefaultPropertyValue(AbstractPluginInstance& /*instance*/, const qvtl::QvID& /*instanceID*/,
                                             const char* /*name*/, const PropertyValue& /*value*/)
        {
        }
        virtual void SetKeyFrameTemporalType(AbstractPluginInstance& /*instance*/, const char* /*name*/,
                                             TimeMs /*time*/, KeyFrame::KeyFrameTemporalType /*type*/)
        {
        }
        virtual void RemoveKeyFrame(AbstractPluginInstance& /*instance*/, const char* /*name*/, TimeMs /*time*/) { }
        virtual void RemoveKeyFrames(AbstractPluginInstance& /*instance*/, const char* /*name*/) { }
        virtual void CopyKeyFrames(AbstractPluginInstance& /*instance*/, const char* /*source*/, TimeMs /*sourceTime*/,
                                   const char* /*target*/, TimeMs /*targetTime*/)
        {
        }
        virtual void RenderControls(AbstractPluginInstance& /*instance*/) { }
        /// Entries separated by '|', sub-menus by '/', "-" a separator; the chosen entry's
        /// index or -1.
        virtual int ShowPopupMenu(const char* /*entries*/) { return -1; }
        virtual void AddAsset(AbstractPluginInstance& /*instance*/, std::shared_ptr<void> /*unused*/,
                              std::shared_ptr<AbstractAsset> /*asset*/)
        {
        }
        virtual void InsertLayer(AbstractPluginInstance& /*instance*/,
                                 std::shared_ptr<CompositionAsset> /*composition*/,
                                 std::shared_ptr<AbstractLayer> /*layer*/)
        {
        }
        virtual void RemoveLayer(AbstractPluginInstance& /*instance*/,
                                 std::shared_ptr<CompositionAsset> /*composition*/,
                                 std::shared_ptr<AbstractLayer> /*layer*/)
        {
        }
        virtual void SetLayerStartFrame(AbstractPluginInstance& /*instance*/, std::shared_ptr<AbstractLayer> /*layer*/,
                                        int32_t /*frame*/)
        {
        }
        virtual void SetLayerEndFrame(AbstractPluginInstance& /*instance*/, std::shared_ptr<AbstractLayer> /*layer*/,
                                      int32_t /*frame*/)
        {
        }
        virtual void SetLayerDimensions(AbstractPluginInstance& /*instance*/, std::shared_ptr<AbstractLayer> /*layer*/,
                                        int32_t /*dimensionType*/)
        {
        }
        virtual void SetLayerParent(AbstractPluginInstance& /*instance*/, std::shared_ptr<AbstractLayer> /*layer*/,
                                    std::shared_ptr<AbstractLayer> /*parent*/)
        {
        }
        virtual void SetLayerVisible(AbstractPluginInstance& /*instance*/, std::shared_ptr<AbstractLayer> /*layer*/,
                                     bool /*visible*/)
        {
        }
        virtual void SetLayerName(AbstractPluginInstance& /*instance*/, std::shared_ptr<AbstractLayer> /*layer*/,
                                  std::wstring /*name*/)
        {
        }
        /// A negative index moves the layer last.
        virtual void MoveLayer(AbstractPluginInstance& /*instance*/, std::shared_ptr<CompositionAsset> /*composition*/,
                               std::shared_ptr<AbstractLayer> /*layer*/, int32_t /*index*/)
        {
        }
        virtual void SetPlayhead(AbstractPluginInstance& /*instance*/, int32_t /*frame*/) { }
        /// Calls the instance's OnTimer after `delay` ms, if it still exists then.
        virtual void CallLater(const std::shared_ptr<AbstractPluginInstance>& /*instance*/, int32_t /*delay*/) { }
        /// From a loading thread: returns once the plug-in was initialised on the host's GUI thread.
        virtual void InitializePlugin(std::shared_ptr<AbstractPlugin> /*plugin*/) { }
        /// The list of plug-ins changed; `hasFinishedLoadingDazezov` once loading came to an end.
        virtual void UpdateDazezovDisplays(bool /*hasFinishedLoadingDazezov*/) { }
    };

    virtual ~AbstractPluginManager() = default;

    /// Hands a new instance of one of the manager's plug-ins to the host (its services record).
    /// By default nothing happens.
    virtual void AttachInstance(AbstractPluginInstance& /*instance*/) const { }

    /// The plug-in of that identifier, or null when none is installed.
    virtual std::shared_ptr<AbstractPlugin> FindPlugin(const qvtl::QvID& id) const = 0;
    virtual std::vector<std::shared_ptr<AbstractPlugin>> Plugins() const = 0;
    /// The plug-ins that draw video scopes of the viewer's frame, in the manager's order. They are
    /// not among `Plugins` (no effect list offers them) but `FindPlugin` finds them. None by default.
    virtual std::vector<std::shared_ptr<AbstractPlugin>> ScopePlugins() const { return {}; }
    /// True once plug-in loading has come to an end.
    virtual bool HasFinishedLoading() const = 0;

    virtual void ClearMissingPlugins() = 0;
    /// Records a plug-in that a file uses and that is not installed (once per name).
    virtual void AddMissingPlugin(const std::wstring& name) = 0;
    /// The names recorded since the last clear, sorted.
    virtual std::vector<std::wstring> MissingPlugins() const = 0;
    bool HasMissingPlugins() const { return !MissingPlugins().empty(); }

    /// The project the plug-ins render for; may be empty.
    virtual std::shared_ptr<Project> CurrentProject() const = 0;
    virtual void SetProject(const std::shared_ptr<Project>& project) = 0;
    /// The render thread's form: the project it renders (its private copy), or empty after the
    /// render; `flag` is passed on as given. By default the same as `SetProject(project)`.
    virtual void SetProject(const std::shared_ptr<Project>& project, bool flag) { SetProject(project); }
    /// Told after `SetProject` when the project it was given was loaded anew (a host that serves
    /// project files): the runtime brings what it keeps of that project up to date; `flag` is
    /// passed on as given. By default nothing happens.
    virtual void UpdateProject(const std::shared_ptr<Project>& /*project*/, bool /*flag*/) { }
    /// Told before and after a render that a caller waits for (a texture or snapshot render);
    /// the end notification must not throw.
    virtual void BeginBlockingRender() { }
    virtual void EndBlockingRender() noexcept { }
    /// The renderer the plug-ins draw with (kept weakly); given once the render thread has its
    /// engine.
    virtual void SetRenderer(const std::weak_ptr<AbstractPluginRenderer>& /*renderer*/) { }
    /// Whether the runtime deletes its plug-in cache when it goes (at the application's exit).
    /// A runtime without a cache ignores it.
    virtual void SetDeleteCacheOnExit(bool /*deleteCache*/) { }
};

} // namespace kesp::ledra
