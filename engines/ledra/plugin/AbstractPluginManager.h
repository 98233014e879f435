#pragma once

#include "engines/ledra/plugin/AbstractPlugin.h"

#include "qvtl/QvID.h"

#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {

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
    /// Services the effect runtime may ask of its host; every member has a default.
    class Callbacks {
    public:
        virtual ~Callbacks() = default;
    };

    virtual ~AbstractPluginManager() = default;

    /// The plug-in of that identifier, or null when none is installed.
    virtual std::shared_ptr<AbstractPlugin> FindPlugin(const qvtl::QvID& id) const = 0;
    virtual std::vector<std::shared_ptr<AbstractPlugin>> Plugins() const = 0;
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
    /// Told before and after a render that a caller waits for (a texture or snapshot render);
    /// the end notification must not throw.
    virtual void BeginBlockingRender() { }
    virtual void EndBlockingRender() noexcept { }
    /// The renderer the plug-ins draw with (kept weakly); given once the render thread has its
    /// engine.
    virtual void SetRenderer(const std::weak_ptr<AbstractPluginRenderer>& /*renderer*/) { }
};

} // namespace kesp::ledra
