/*
 * Loads effect plug-ins for a host and keeps the lists of what is available, missing or not
 * loaded, plus a record of the host's calls. Loading runs on one loader thread or inline: the
 * sandbox scan describes bundles into a cache folder, and the offering run reads such a cache and
 * loads the bundles that were described successfully and still match. The host hears of progress
 * through Guarded, which turns its exceptions into log lines. One non-recursive mutex protects the
 * lists and the log, so code holding it must not call WriteLog, Guarded or another locking method.
 */
#include "engines/zelk/PluginManager.h"

#include "engines/ledra/effects/EffectInstance.h"
#include "engines/zelk/BuiltInEffects.h"
#include "engines/zelk/ScopeEffects.h"
#include "engines/zelk/View360Effect.h"
#include "engines/zelk/ofx/OfxBundle.h"
#include "engines/zelk/ofx/OfxDescriptionCache.h"
#include "engines/zelk/ofx/OfxHostSuites.h"
#include "engines/zelk/ofx/OfxPluginFactory.h"
#include "engines/zelk/ofx/OfxRuntime.h"
#include "engines/zelk/ofx/OfxSandboxRunner.h"
#include "platform/KnownFolders.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <stdexcept>

#include <algorithm>

namespace kesp::zelk {

namespace {

/// The test steering of `Create` (see its comment): the record line is appended, the answer
/// returned ("" when none is asked for).
QString SteeredAnswer(int hostEdition, int flags, const std::wstring& applicationName)
{
    // Both variables are read on each call. For edition 2, flags 1 and the name App the appended
    // line is "2 1 App"; a file that cannot be opened is skipped and the answer is still returned.
    const QString record = qEnvironmentVariable("ZD_ZELK_CREATE_RECORD");
    if (!record.isEmpty()) {
        QFile file(record);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            file.write(QStringLiteral("%1 %2 %3\n")
                           .arg(hostEdition)
                           .arg(flags)
                           .arg(QString::fromStdWString(applicationName))
                           .toUtf8());
        }
    }
    return qEnvironmentVariable("ZD_ZELK_CREATE_ANSWER");
}

} // namespace

std::shared_ptr<PluginManager> PluginManager::Create(std::vector<qvtl::QvID> ids,
                                                     std::shared_ptr<tovel::Tovel> playback, std::wstring pluginFolder,
                                                     std::wstring presetFolder, std::wstring applicationName,
                                                     int hostEdition,
                                                     ledra::AbstractPluginManager::Callbacks* callbacks, int flags,
                                                     LogMode logMode, bool useCache, bool asynchronous, void* window)
{
    const QString answer = SteeredAnswer(hostEdition, flags, applicationName);
    if (answer == QLatin1String("empty"))
        return nullptr;
    if (answer == QLatin1String("throw"))
        throw std::runtime_error("the effect runtime was asked to fail");

    auto manager = std::make_shared<PluginManager>();
    // These fields are set before loading starts, because the loader reads them without a lock.
    manager->m_callbacks = callbacks;
    manager->m_applicationName = std::move(applicationName);
    manager->m_hostEdition = hostEdition;
    manager->m_flags = flags;
    manager->m_logMode = logMode;
    // Returns ahead of both start calls, so this manager never gets a loader from here.
    if (answer == QLatin1String("cancelled")) {
        manager->CancelLoading();
        return manager;
    }
    // The scan is chosen by equality, the offering by a bit test: flags that combine kSandboxScan
    // with other bits do not start a scan. When neither condition holds, the manager is returned
    // without loading anything.
    if (flags == kSandboxScan)
        manager->StartSandboxScan(useCache, asynchronous);
    else if (flags & kOfferCachedPlugins)
        manager->StartOfferingBundles((flags & kRunSandbox) != 0, asynchronous);
    return manager;
}

PluginManager::HostSettings PluginManager::OfflineHost(std::shared_ptr<void> audioEngine,
                                                       std::optional<std::wstring> pluginFolder,
                                                       std::optional<std::wstring> presetFolder,
                                                       std::wstring applicationName, int hostEdition)
{
    HostSettings host;
    host.audioEngine = std::move(audioEngine);
    // Keeps a folder that was not given apart from an empty one: nullopt is stored as true with
    // empty text, a given empty path as false with empty text.
    host.pluginFolderIsNull = !pluginFolder;
    host.pluginFolder = pluginFolder.value_or(std::wstring());
    host.presetFolderIsNull = !presetFolder;
    host.presetFolder = presetFolder.value_or(std::wstring());
    host.applicationName = std::move(applicationName);
    host.hostEdition = hostEdition;
    host.mode = 3;
    host.logMode = 0;
    host.reserved1 = false;
    host.reserved2 = true;
    return host;
}

std::shared_ptr<PluginManager> PluginManager::Create(const HostSettings& settings,
                                                     ledra::AbstractPluginManager::Callbacks* callbacks)
{
    // The mode is reduced to one of two flag values; its other bits do not reach the full Create.
    const int flags = (settings.mode & kOfferCachedPlugins) ? kOfferCachedPlugins : kOwnEffects;
    // The last argument turns asynchronous loading off, so the offering and its callbacks run on
    // the calling thread before this returns.
    auto manager =
        Create({}, {}, settings.pluginFolder, settings.presetFolder, settings.applicationName, settings.hostEdition,
               callbacks, flags, settings.logMode == 1 ? LogMode::Print : LogMode::Quiet, true, false);
    // The full Create can return null when the test steering asks for it.
    if (manager)
        manager->m_host = settings;
    return manager;
}

void PluginManager::Startup() { m_started = true; }

void PluginManager::WriteLog(const std::string& line) const
{
    {
        // The lock covers the list alone and is released before printing, so a slow stderr does
        // not hold up other threads that need the mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(line);
    }
    if (m_logMode == LogMode::Print) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}

PluginManager::~PluginManager()
{
    // The cancel request precedes the join so that the bundle loops can stop at their next check
    // instead of finishing the list. The join must happen before the members go: the loader uses
    // this object, and destroying a joinable std::thread terminates the process.
    CancelLoading();
    WaitForLoading();
    // The runtime is a shared instance, so a manager that never took it over in OfferBundles
    // leaves it alone. Clearing waits for the join because the loader adds bundles to it.
    if (m_ownsOfxRuntime)
        ofx::OfxRuntime::Instance().Clear();
    // Comes after the join, as the loader may still be using this folder.
    if (m_deleteCacheOnExit)
        QDir(PluginCacheFolder()).removeRecursively();
}

QString PluginManager::PluginCacheFolder()
{
    return platform::KnownFolders::Path(platform::KnownFolder::AppCache) + QStringLiteral("/OpenFX");
}

template <typename Fn>
void PluginManager::Guarded(const char* what, const Fn& call) const
{
    // A manager without callbacks loads in the same way, just without telling anyone.
    if (!m_callbacks)
        return;
    // The call may run on the loader thread, where an escaping exception would terminate the
    // process. A failing callback costs one log line, and loading goes on with the next step.
    try {
        call(*m_callbacks);
    } catch (const std::exception& error) {
        WriteLog(std::string(what) + ": " + error.what());
    } catch (...) {
        WriteLog(std::string(what) + ": unknown error");
    }
}

void PluginManager::LoadPlugins(std::vector<std::shared_ptr<ledra::AbstractPlugin>> plugins)
{
    // Joins an earlier loader first: assigning to a std::thread that is still joinable terminates
    // the process.
    WaitForLoading();
    // Set before the thread starts, so that the caller already sees loading in progress when this
    // method returns.
    SetLoading(true);
    m_loader = std::thread([this, plugins = std::move(plugins)] {
        for (const auto& plugin : plugins) {
            if (!plugin)
                continue;
            // The plug-in is listed before the host is told of it, so a FindPlugin from inside the
            // callback finds it.
            AddPlugin(plugin);
            Guarded("InitializePlugin", [&](Callbacks& host) { host.InitializePlugin(plugin); });
            Guarded("UpdateDazezovDisplays", [](Callbacks& host) { host.UpdateDazezovDisplays(false); });
        }
        // Cleared before the closing update, so that a host checking the state in that callback
        // sees loading finished.
        SetLoading(false);
        Guarded("UpdateDazezovDisplays", [](Callbacks& host) { host.UpdateDazezovDisplays(true); });
    });
}

void PluginManager::StartSandboxScan(bool useCache, bool asynchronous)
{
    WaitForLoading();
    SetLoading(true);
    // useCache is captured by value because the thread outlives this call; the captured this stays
    // valid because the destructor joins.
    auto scan = [this, useCache] {
        ScanBundles(useCache);
        SetLoading(false);
    };
    if (asynchronous)
        m_loader = std::thread(scan);
    else
        scan();
}

QString PluginManager::DescriptionCacheFolder()
{
    // OfferBundles reads PluginCacheFolder() directly and does not follow this variable.
    const QString given = qEnvironmentVariable("ZD_OFX_CACHE_DIR");
    return given.isEmpty() ? PluginCacheFolder() : given;
}

namespace {

void AppendJournal(const QString& path, const QString& line)
{
    // The file is opened, written and flushed for each line, so the line has left this process
    // before the caller goes on to load foreign code. A journal that cannot be opened is skipped
    // without a message.
    QFile journal(path);
    if (journal.open(QIODevice::WriteOnly | QIODevice::Append)) {
        journal.write((line + QLatin1Char('\n')).toUtf8());
        journal.flush();
    }
}

} // namespace

// Describes the installed bundles one at a time, storing each result as it goes. With useCache
// off, no cached entry is read or stored and the journal is the only file written. A cancel leaves
// the loop, but what has been gathered by then is still saved.
void PluginManager::ScanBundles(bool useCache)
{
    const QString folder = DescriptionCacheFolder();
    QDir().mkpath(folder);
    const QString cachePath = ofx::OfxDescriptionCache::FilePath(folder);
    const QString journalPath = ofx::OfxDescriptionCache::JournalPath(folder);
    const QString pendingPath = ofx::OfxDescriptionCache::PendingPath(folder);
    ofx::OfxDescriptionCache cache;
    QString error;
    // The entries an earlier sandbox appended before it ended count: their bundles are not
    // described again.
    if (useCache && (QFile::exists(cachePath) || QFile::exists(pendingPath)) && !cache.ReadFolder(folder, &error))
        WriteLog("The plug-in description cache is rescanned: " + error.toStdString());
    // The sink captures this and is installed outside the object, so it is taken out again at the
    // end of the scan.
    ofx::OfxHostSuites::SetMessageSink([this](const std::string& line) { WriteLog(line); });

    QStringList problems;
    const std::vector<ofx::OfxBundleFile> bundles = ofx::OfxBundle::Find(ofx::OfxBundle::SearchFolders(), &problems);
    cache.KeepOnly(bundles);
    const std::string applicationName = QString::fromStdWString(m_applicationName).toStdString();
    for (const ofx::OfxBundleFile& file : bundles) {
        if (m_cancelled)
            break;
        const ofx::OfxCachedBundle* known = cache.Find(file.folder);
        // A matching entry counts even when it is marked failed, so a bundle that could not be
        // described is not tried again while its entry still matches.
        if (useCache && known && known->Matches(file))
            continue;
        ofx::OfxCachedBundle entry;
        entry.file = file;
        // Starts as failed and is cleared by a successful load alone; a bundle without a binary
        // and one that does not load are both stored this way.
        entry.failed = true;
        if (!file.binary.isEmpty()) {
            // Written before the bundle's code is loaded. A "begin" without its "end" names the
            // bundle during which the process stopped.
            AppendJournal(journalPath, QStringLiteral("begin ") + file.folder);
            if (const auto loaded = ofx::OfxBundle::Load(file, applicationName, &problems)) {
                entry.failed = false;
                entry.SetPlugins(loaded->Plugins());
            }
            AppendJournal(journalPath, QStringLiteral("end ") + file.folder);
        }
        // Kept at once, so that a bundle that ends the sandbox later loses nothing of this one.
        if (useCache && !ofx::OfxDescriptionCache::AppendPending(pendingPath, entry))
            WriteLog("The plug-in description cache could not be written: " + pendingPath.toStdString());
        // Moves the entry away, so it has to follow AppendPending, which still reads it.
        cache.Put(std::move(entry));
    }
    if (useCache) {
        // The pending file goes only once the full cache is written; if that fails, its entries
        // remain for the next scan to read.
        if (cache.Write(cachePath))
            QFile::remove(pendingPath);
        else
            WriteLog("The plug-in description cache could not be written: " + cachePath.toStdString());
    }
    for (const QString& problem : problems)
        WriteLog(problem.toStdString());
    ofx::OfxHostSuites::SetMessageSink(nullptr);
}

void PluginManager::StartOfferingBundles(bool runSandbox, bool asynchronous)
{
    WaitForLoading();
    SetLoading(true);
    auto load = [this, runSandbox] {
        OfferBundles(runSandbox);
        SetLoading(false);
        // Also sent when OfferBundles gave up early, for instance on an unreadable cache, so that
        // the host still learns that loading has ended.
        Guarded("UpdateDazezovDisplays", [](Callbacks& host) { host.UpdateDazezovDisplays(true); });
    };
    if (asynchronous)
        m_loader = std::thread(load);
    else
        load();
}

// Turns cached descriptions into plug-ins the host can use. Each bundle passes the folder check,
// the comparison with its description and the actual load before its plug-ins are listed and
// announced.
void PluginManager::OfferBundles(bool runSandbox)
{
    const QString cacheFolder = PluginCacheFolder();
    QDir().mkpath(cacheFolder);
    const auto log = [this](const std::string& line) { WriteLog(line); };
    // Runs before the cache is read, because the sandbox is given this same folder. The last
    // lambda lets the runner see a cancel request.
    if (runSandbox)
        ofx::OfxSandboxRunner::Run(ofx::OfxSandboxRunner::Program(), m_hostEdition, cacheFolder, kSandboxHangLimitMs,
                                   log, [this] { return m_cancelled.load(); });
    ofx::OfxDescriptionCache cache;
    QString error;
    // There is no fallback to loading undescribed bundles: without a readable cache none are
    // offered.
    if (!cache.ReadFolder(cacheFolder, &error)) {
        WriteLog("No OpenFX plug-ins are offered: " + error.toStdString());
        return;
    }
    ofx::OfxRuntime& runtime = ofx::OfxRuntime::Instance();
    runtime.SetLog(log);
    // From here on the destructor clears the runtime, even if the loop below adds no bundle.
    m_ownsOfxRuntime = true;
    const QStringList folders = ofx::OfxBundle::SearchFolders();
    const std::string applicationName = QString::fromStdWString(m_applicationName).toStdString();
    for (const ofx::OfxCachedBundle& bundle : cache.Bundles()) {
        if (m_cancelled)
            break;
        // Foreign code runs here only when the sandbox described it unharmed as it is now.
        if (!ofx::OfxBundle::IsUnder(bundle.file.folder, folders))
            continue;
        // Looked up afresh and compared with the cached entry, so a bundle replaced after its
        // description is listed as unloaded instead of being run. Entries outside the search
        // folders were skipped above and appear in no list.
        const ofx::OfxBundleFile current = ofx::OfxBundle::FileOf(bundle.file.folder);
        if (bundle.failed || !bundle.Matches(current)) {
            AddUnloadedBundle(current.Name().toStdWString());
            continue;
        }
        QStringList problems;
        std::unique_ptr<ofx::OfxBundle> loaded = ofx::OfxBundle::Load(current, applicationName, &problems);
        for (const QString& problem : problems)
            WriteLog(problem.toStdString());
        if (!loaded) {
            AddUnloadedBundle(current.Name().toStdWString());
            continue;
        }
        for (const ofx::OfxPluginDescription& description : loaded->Plugins()) {
            std::shared_ptr<ledra::AbstractPlugin> plugin = ofx::OfxPluginFactory::Make(description);
            AddPlugin(plugin);
            Guarded("InitializePlugin", [&](Callbacks& host) { host.InitializePlugin(plugin); });
            Guarded("UpdateDazezovDisplays", [](Callbacks& host) { host.UpdateDazezovDisplays(false); });
        }
        // Handed over last, since the loop above still reads loaded->Plugins() and the move leaves
        // loaded null.
        runtime.Add(std::move(loaded));
    }
}

void PluginManager::WaitForLoading()
{
    // The loader thread itself can get here, for example from a host callback; a thread cannot
    // join itself, so it returns at once.
    if (m_loader.joinable() && m_loader.get_id() != std::this_thread::get_id())
        m_loader.join();
}

std::vector<std::string> PluginManager::Log() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

void PluginManager::AttachInstance(ledra::AbstractPluginInstance& instance) const
{
    // The host's services are attached first, ahead of the effect-specific handlers below. An
    // instance that is not an effect gets nothing more.
    Guarded("AttachServices", [&](Callbacks& host) { host.AttachServices(instance); });
    if (auto* effect = dynamic_cast<ledra::EffectInstance*>(&instance)) {
        BuiltInEffects::Attach(*effect, m_callbacks);
        if (ofx::OfxRuntime::Instance().Serves(effect->PluginID())) {
            // The handler captures nothing and goes through the shared runtime, so it does not
            // depend on this manager staying alive.
            effect->SetPropertyChangedHandler([](const ledra::EffectInstance& changed, const std::string& key, int) {
                ofx::OfxRuntime::Instance().ParameterChanged(changed, key, 0);
            });
        }
        ScopeEffects::Attach(*effect);
        View360Effect::Attach(*effect);
    }
}

std::shared_ptr<ledra::AbstractPlugin> PluginManager::FindPlugin(const qvtl::QvID& id) const
{
    // The entries are used without a null check because AddPlugin and AddViewerPlugin refuse null.
    // When both lists hold the identifier, the one in m_plugins wins.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& plugin : m_plugins)
        if (plugin->ID() == id)
            return plugin;
    for (const auto& plugin : m_viewerPlugins)
        if (plugin->ID() == id)
            return plugin;
    return nullptr;
}

// Builds a new tree on each call: folders in the order their categories first appear, then the
// plug-ins without a category. With A in Blur, B in none and C in Blur, the root holds the folder
// Blur with A and C, followed by B.
std::shared_ptr<ledra::EffectMenuNode> PluginManager::EffectMenuRoot() const
{
    using Node = ledra::EffectMenuNode;
    auto root = std::make_shared<Node>();
    root->kind = Node::Group;
    std::vector<std::shared_ptr<Node>> loose;
    // Iterates over a copy, so the mutex is not held while the plug-ins are asked for their names
    // and categories.
    for (const auto& plugin : Plugins()) {
        if (!plugin)
            continue;
        auto leaf = std::make_shared<Node>();
        leaf->kind = Node::Effect;
        leaf->name = plugin->Name();
        leaf->plugin = plugin;
        const auto* own = dynamic_cast<const EffectPlugin*>(plugin.get());
        std::wstring category = own ? own->Details().category : std::wstring();
        // The plug-in's own category takes precedence; the built-in table is asked only when that
        // is empty.
        if (category.empty())
            category = BuiltInEffects::Category(plugin->ID());
        if (category.empty()) {
            loose.push_back(leaf);
            continue;
        }
        auto folder = std::find_if(root->children.begin(), root->children.end(),
                                   [&](const std::shared_ptr<Node>& node) { return node->name == category; });
        if (folder == root->children.end()) {
            auto made = std::make_shared<Node>();
            made->kind = Node::Folder;
            made->name = category;
            root->children.push_back(made);
            // push_back may have moved the vector's storage, so the iterator is taken anew.
            folder = root->children.end() - 1;
        }
        (*folder)->children.push_back(leaf);
    }
    root->children.insert(root->children.end(), loose.begin(), loose.end());
    return root;
}

std::vector<std::shared_ptr<ledra::AbstractPlugin>> PluginManager::Plugins() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_plugins;
}

namespace {

// Keeps identifiers unique within a list. A replacement takes the old entry's position, so the
// order of the list and of the menu built from it stays as it was. The caller holds the mutex.
void AddOrReplace(std::vector<std::shared_ptr<ledra::AbstractPlugin>>& list,
                  const std::shared_ptr<ledra::AbstractPlugin>& plugin)
{
    for (auto& each : list) {
        if (each->ID() == plugin->ID()) {
            each = plugin;
            return;
        }
    }
    list.push_back(plugin);
}

} // namespace

void PluginManager::AddPlugin(const std::shared_ptr<ledra::AbstractPlugin>& plugin)
{
    if (!plugin)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    AddOrReplace(m_plugins, plugin);
}

void PluginManager::AddViewerPlugin(const std::shared_ptr<ledra::AbstractPlugin>& plugin)
{
    if (!plugin)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    AddOrReplace(m_viewerPlugins, plugin);
}

std::vector<std::shared_ptr<ledra::AbstractPlugin>> PluginManager::ScopePlugins() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::shared_ptr<ledra::AbstractPlugin>> scopes;
    for (const auto& plugin : m_viewerPlugins)
        if (ScopeEffects::IsScope(plugin->ID()))
            scopes.push_back(plugin);
    return scopes;
}

void PluginManager::ClearMissingPlugins()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_missing.clear();
}

void PluginManager::AddMissingPlugin(const std::wstring& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A name is kept once, however many times it is reported.
    if (std::find(m_missing.begin(), m_missing.end(), name) == m_missing.end())
        m_missing.push_back(name);
}

void PluginManager::AddUnloadedBundle(const std::wstring& name)
{
    // Must come before the lock below: AddMissingPlugin locks the same mutex and releases it on
    // return.
    AddMissingPlugin(name);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (std::find(m_unloaded.begin(), m_unloaded.end(), name) == m_unloaded.end())
        m_unloaded.push_back(name);
}

std::vector<std::wstring> PluginManager::UnloadedBundles() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Sorts a copy, so the member keeps its order of arrival. ClearMissingPlugins does not touch
    // this list, so these names outlast it.
    std::vector<std::wstring> names = m_unloaded;
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::wstring> PluginManager::MissingPlugins() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::wstring> names = m_missing;
    std::sort(names.begin(), names.end());
    return names;
}

std::shared_ptr<ledra::Project> PluginManager::CurrentProject() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The manager does not keep the project alive; this is null once its last owner has let go of
    // it.
    return m_project.lock();
}

void PluginManager::SetProject(const std::shared_ptr<ledra::Project>& project)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_project = project;
    RecordLocked({Call::Project, project != nullptr, false});
}

void PluginManager::SetProject(const std::shared_ptr<ledra::Project>& project, bool flag)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_project = project;
    // The flag goes into the call record only and does not change how the project is kept.
    RecordLocked({Call::Project, project != nullptr, flag});
}

void PluginManager::UpdateProject(const std::shared_ptr<ledra::Project>& project, bool flag)
{
    // Records the call and leaves the project that CurrentProject returns unchanged.
    Record({Call::UpdateProject, project != nullptr, flag});
}

void PluginManager::BeginBlockingRender() { Record({Call::BeginBlockingRender}); }

void PluginManager::EndBlockingRender() noexcept
{
    // Recording can throw, for example when memory runs out, and an exception leaving a noexcept
    // function terminates the process.
    try {
        Record({Call::EndBlockingRender});
    } catch (...) {
        // The end of a render is never refused; only the record of it can be lost.
    }
}

void PluginManager::SetRenderer(const std::weak_ptr<ledra::AbstractPluginRenderer>& renderer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_renderer = renderer;
    // A renderer that has already expired is recorded as not given.
    RecordLocked({Call::Renderer, !renderer.expired(), false});
}

std::shared_ptr<ledra::AbstractPluginRenderer> PluginManager::Renderer() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_renderer.lock();
}

std::vector<PluginManager::Call> PluginManager::Calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

void PluginManager::ClearCalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}

void PluginManager::Record(Call call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    RecordLocked(call);
}

// The caller holds m_mutex, which is why the setters call this and not Record. Holding it during
// the file write keeps the lines in the same order as m_calls.
void PluginManager::RecordLocked(Call call)
{
    m_calls.push_back(call);
    // Read once, at the first recorded call; changing the variable later in the process has no
    // effect.
    static const QString record = qEnvironmentVariable("ZD_ZELK_CALL_RECORD");
    if (record.isEmpty())
        return;
    // Indexed by call.kind, so the order must match the values of that enumeration, and a new kind
    // needs a name here. Setting a project without a flag gives "project 1 0", and clearing it
    // gives "project 0 0".
    static const char* const kinds[] = {"project", "renderer", "begin", "end", "update"};
    QFile file(record);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(QStringLiteral("%1 %2 %3\n")
                       .arg(QLatin1String(kinds[call.kind]))
                       .arg(int(call.given))
                       .arg(int(call.flag))
                       .toUtf8());
}

} // namespace kesp::zelk
