#pragma once

#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/plugin/EffectMenuInterfaces.h"
#include "engines/zelk/EffectProfiler.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kesp::tovel {
class Tovel;
}

namespace kesp::zelk {

/// The effect runtime's plug-in manager. It offers the plug-ins that were added to it (their
/// instances take their parameters and controls from them), keeps the project and the renderer
/// it is given and writes down, in order, what the editor tells it (the render thread calls it
/// too, so the record is locked).
class PluginManager : public ledra::AbstractPluginManager, public ledra::EffectMenuSource {
public:
    /// One call the manager was told about.
    struct Call {
        enum Kind { Project, Renderer, BeginBlockingRender, EndBlockingRender, UpdateProject };
        Kind kind;
        /// Project, UpdateProject: a project was given (not empty); Renderer: a live renderer
        /// was given.
        bool given = false;
        /// Project, UpdateProject: the flag passed with it (false for the one-argument setter).
        bool flag = false;
        bool operator==(const Call& other) const
        {
            return kind == other.kind && given == other.given && flag == other.flag;
        }
    };

    /// How long a sandbox may run before the runtime ends it.
    static constexpr int kSandboxHangLimitMs = 30000;

    /// Where the manager writes what plug-ins and its loader report.
    enum class LogMode : int {
        /// Kept in `Log()` only.
        Quiet = 0,
        /// Kept in `Log()` and printed on standard error, each line flushed.
        Print = 1,
    };

    /// The values of `Create`'s `flags`.
    enum CreateFlags : int {
        /// An editor that offers its own effects only.
        kOwnEffects = 0,
        /// An editor: offers the OpenFX plug-ins the description cache lists as described
        /// without a crash, whose bundles are unchanged since.
        kOfferCachedPlugins = 1,
        /// With `kOfferCachedPlugins`: first runs the sandbox program, which describes the
        /// bundles that are new or changed since the cache was written.
        kRunSandbox = 2,
        /// The sandbox's run: loads every bundle under the search folders in this process,
        /// writes the description cache and renders nothing. A value of its own, not a mask.
        kSandboxScan = 78,
    };

    /// Makes the effect runtime's manager; the editor and the sandbox program both come here.
    /// `ids` lists plug-ins to offer first (unused so far); `playback` is the playback engine
    /// (may be empty); `pluginFolder` and `presetFolder` are the editor's plug-in and preset
    /// folders (empty in the sandbox); `applicationName` names the host to plug-ins;
    /// `hostEdition` is 2500 for this product, 2200 for the sibling; `callbacks` (kept, not
    /// owned; may be null) is the host's side: loading reports through it and every new
    /// instance is attached to it; `flags` is one of `CreateFlags`; `useCache` reads and writes
    /// the description cache (false: bundles are described afresh and nothing is written);
    /// `asynchronous` loads on a thread of the manager (false: `Create` returns once loading has
    /// ended); `window` is the host's window handle (null on this system).
    ///
    /// For tests the environment may steer it: "ZD_ZELK_CREATE_RECORD" names a file to which
    /// every call appends the line "<hostEdition> <flags> <applicationName>";
    /// "ZD_ZELK_CREATE_ANSWER" "empty" returns an empty pointer, "cancelled" a manager whose
    /// loading ends cancelled, "throw" throws std::runtime_error; "ZD_ZELK_CALL_RECORD" names a
    /// file to which every call of `Calls` is appended as it comes, one line each:
    /// "<kind> <given> <flag>", kind being "project", "renderer", "begin", "end" or "update".
    static std::shared_ptr<PluginManager> Create(
        std::vector<qvtl::QvID> ids = {}, std::shared_ptr<tovel::Tovel> playback = {}, std::wstring pluginFolder = {},
        std::wstring presetFolder = {}, std::wstring applicationName = {}, int hostEdition = 2500,
        ledra::AbstractPluginManager::Callbacks* callbacks = nullptr, int flags = kOwnEffects,
        LogMode logMode = LogMode::Quiet, bool useCache = true, bool asynchronous = true, void* window = nullptr);

    /// What a host tells the runtime when it makes it. A null folder means the installation has
    /// no entry for it; an empty one that the entry names a missing folder.
    struct HostSettings {
        std::shared_ptr<void> audioEngine; ///< the host's audio and playback engine, kept
        std::wstring pluginFolder;
        bool pluginFolderIsNull = true;
        std::wstring presetFolder;
        bool presetFolderIsNull = true;
        std::wstring applicationName;
        int hostEdition = 0; ///< 2500 this product, 2200 the sibling edition
        int mode = 0;
        int logMode = 0;
        bool reserved1 = false;
        bool reserved2 = false;
    };
    /// The settings of a host that renders without a window (the render client, the host
    /// integration server): cached plug-ins, no log, the given folders (none: no folder set),
    /// name and edition.
    static HostSettings OfflineHost(std::shared_ptr<void> audioEngine, std::optional<std::wstring> pluginFolder,
                                    std::optional<std::wstring> presetFolder, std::wstring applicationName,
                                    int hostEdition);
    /// The runtime of a host that renders without a window (the render client): it offers the
    /// plug-ins the editor's sandbox described when `mode` asks for cached plug-ins, never runs
    /// the sandbox itself, and has ended loading when it is returned.
    static std::shared_ptr<PluginManager> Create(const HostSettings& settings,
                                                 ledra::AbstractPluginManager::Callbacks* callbacks);
    const HostSettings& Host() const { return m_host; }
    /// Starts the runtime for its host: the plug-in folder's plug-ins are offered from here on.
    /// Runs once; later calls do nothing.
    void Startup();
    bool IsStarted() const { return m_started; }
    PluginManager() = default;
    ~PluginManager() override;

    ledra::AbstractPluginManager::Callbacks* HostCallbacks() const { return m_callbacks; }
    /// Loads the plug-ins on a loading thread of the manager: each is offered, initialised
    /// through the host (`InitializePlugin`) and announced (`UpdateDazezovDisplays(false)`);
    /// the end of loading is announced with `UpdateDazezovDisplays(true)`. A host callback's
    /// exception is caught and written to the log.
    void LoadPlugins(std::vector<std::shared_ptr<ledra::AbstractPlugin>> plugins);
    /// Waits until a loading started by `LoadPlugins` has ended.
    void WaitForLoading();
    /// What went wrong in host callbacks, oldest first.
    std::vector<std::string> Log() const;
    /// Gives the instance the host's services record.
    void AttachInstance(ledra::AbstractPluginInstance& instance) const override;

    std::shared_ptr<ledra::AbstractPlugin> FindPlugin(const qvtl::QvID& id) const override;
    std::vector<std::shared_ptr<ledra::AbstractPlugin>> Plugins() const override;
    /// The category tree of the offered plug-ins: a group holding one folder per category (in the
    /// order categories first appear) and, after them, the plug-ins without one; each folder
    /// holds its plug-ins in offer order.
    std::shared_ptr<ledra::EffectMenuNode> EffectMenuRoot() const override;
    int HostEdition() const override { return m_hostEdition; }
    void SetHostEdition(int edition) { m_hostEdition = edition; }

    /// Offers `plugin` (not null); one of the same identifier is replaced, keeping its place.
    void AddPlugin(const std::shared_ptr<ledra::AbstractPlugin>& plugin);
    /// Offers a plug-in that the viewer's panels run and no effect list shows (the scopes, the
    /// 360 view); one of the same identifier is replaced, keeping its place.
    void AddViewerPlugin(const std::shared_ptr<ledra::AbstractPlugin>& plugin);
    /// The viewer plug-ins that are scopes, in the order they were offered.
    std::vector<std::shared_ptr<ledra::AbstractPlugin>> ScopePlugins() const override;
    /// False while plug-ins still load (never after `SetLoading(false)`, the state it starts in).
    bool HasFinishedLoading() const override { return !m_loading; }
    /// Whether plug-ins are still being loaded; the loader sets it.
    void SetLoading(bool loading) { m_loading = loading; }
    /// Whether loading was cancelled (it then ends without all plug-ins).
    bool CancelPluginLoading() const { return m_cancelled; }
    /// Asks a loading in progress to stop after the plug-in it is at; any thread.
    void CancelLoading() { m_cancelled = true; }
    int Flags() const { return m_flags; }
    const std::wstring& ApplicationName() const { return m_applicationName; }
    /// Writes `line` to the log (and, in log mode `Print`, to standard error).
    void WriteLog(const std::string& line) const;

    void ClearMissingPlugins() override;
    void AddMissingPlugin(const std::wstring& name) override;
    std::vector<std::wstring> MissingPlugins() const override;
    /// The names of the OpenFX bundles that loading skipped (failed or changed since the sandbox
    /// described them), sorted. They are also recorded missing; unlike that record, which every
    /// file read clears and fills, this list is loading's own.
    std::vector<std::wstring> UnloadedBundles() const;

    std::shared_ptr<ledra::Project> CurrentProject() const override;
    void SetProject(const std::shared_ptr<ledra::Project>& project) override;
    void SetProject(const std::shared_ptr<ledra::Project>& project, bool flag) override;
    void UpdateProject(const std::shared_ptr<ledra::Project>& project, bool flag) override;
    void BeginBlockingRender() override;
    void EndBlockingRender() noexcept override;
    void SetRenderer(const std::weak_ptr<ledra::AbstractPluginRenderer>& renderer) override;
    std::shared_ptr<ledra::AbstractPluginRenderer> Renderer() const;
    /// When set, the manager deletes its plug-in cache folder as it goes.
    void SetDeleteCacheOnExit(bool deleteCache) override { m_deleteCacheOnExit = deleteCache; }
    bool DeleteCacheOnExit() const { return m_deleteCacheOnExit; }
    /// The OpenFX plug-in cache: "OpenFX" in the application's cache location.
    static QString PluginCacheFolder();
    /// Where the OpenFX description cache and the sandbox's journal are kept: the editor's
    /// `PluginCacheFolder`, which it hands to the sandbox in "ZD_OFX_CACHE_DIR".
    static QString DescriptionCacheFolder();

    /// The profiler of one effect instance's render times; lives as long as the manager.
    EffectProfiler& GetEffectProfiler() { return m_profiler; }

    /// The calls so far, oldest first.
    std::vector<Call> Calls() const;
    void ClearCalls();

private:
    /// The sandbox's run (flag `kSandboxScan`): describes every bundle under the search folders
    /// and writes the description cache, on the loading thread or, not `asynchronous`, here.
    void StartSandboxScan(bool useCache, bool asynchronous);
    /// Records a bundle loading skipped, in `m_unloaded` and as missing.
    void AddUnloadedBundle(const std::wstring& name);
    /// Describes the bundles that are new or changed since the cache (all of them without
    /// `useCache`), each between a journal line "begin <folder>" and "end <folder>".
    void ScanBundles(bool useCache);
    /// The editor's loading (flag `kOfferCachedPlugins`): runs the sandbox when asked, then
    /// loads the bundles the cache lists as described and unchanged, and offers their plug-ins;
    /// failed or changed bundles are listed missing.
    void StartOfferingBundles(bool runSandbox, bool asynchronous);
    void OfferBundles(bool runSandbox);
    void Record(Call call);
    /// `Record` with the lock held.
    void RecordLocked(Call call);
    template <typename Fn>
    void Guarded(const char* what, const Fn& call) const;

    ledra::AbstractPluginManager::Callbacks* m_callbacks = nullptr;
    HostSettings m_host;
    bool m_started = false;
    std::wstring m_applicationName;
    int m_flags = kOwnEffects;
    LogMode m_logMode = LogMode::Quiet;
    std::atomic<bool> m_cancelled{false};
    /// Whether this manager loaded bundles into the process's OpenFX runtime (it unloads them).
    bool m_ownsOfxRuntime = false;
    std::thread m_loader;
    mutable std::vector<std::string> m_log;

    mutable std::mutex m_mutex;
    std::weak_ptr<ledra::Project> m_project;
    std::weak_ptr<ledra::AbstractPluginRenderer> m_renderer;
    std::vector<std::wstring> m_missing;
    std::vector<std::wstring> m_unloaded;
    std::vector<Call> m_calls;
    std::vector<std::shared_ptr<ledra::AbstractPlugin>> m_plugins;
    std::vector<std::shared_ptr<ledra::AbstractPlugin>> m_viewerPlugins;
    std::atomic<bool> m_loading{false};
    std::atomic<bool> m_deleteCacheOnExit{false};
    int m_hostEdition = 2500;
    EffectProfiler m_profiler;
};

} // namespace kesp::zelk
