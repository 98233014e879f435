/*
 * Starts the server process, serves the host until the work loop ends, and takes everything down
 * again. Main checks the five arguments and opens the handles, then Serve sets up COM, Qt, the
 * media library and the render context, builds the ServerState and signals the host before
 * entering the loop. The registry helpers supply the installation folders and the media cache
 * paths, and write default cache paths back when none are set. Teardown order matters throughout:
 * the state goes before the render context, and the handles close last. PrepareProjectMedia is
 * called for each project that OpenProjectFile loads normally.
 */
#include "hostserver/ServerStartup.h"

#include "common/application/KespApplication.h"
#include "common/graphics/KespRenderContext.h"
#include "common/settings/EditionConstants.h"
#include "engines/glarn/Glarn.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/GlarnVideoMemory.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/media/VFRCacheFileHelper.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/text/FontCache.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/qvmedia/QvMediaStartup.h"
#include "engines/tovel/ConformedAudioFileHelper.h"
#include "engines/tovel/Tovel.h"
#include "engines/zelk/PluginManager.h"
#include "hostserver/WorkLoop.h"
#include "platform/ComInit.h"
#include "platform/HostChannel.h"
#include "platform/KnownFolders.h"
#include "platform/ProcessMemory.h"
#include "platform/RegistryKey.h"
#include "qvtl/gl/QvRenderContext.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <GL/glew.h>

#include <algorithm>
#include <iostream>
#include <stdexcept>

// The compiled-in pictures (the offline-media image); outside any namespace, as Qt asks.
static void RegisterServerResources() { Q_INIT_RESOURCE(HostServerResources); }

namespace kesp::hostserver {

namespace {

// Ends in a separator so that an application name can follow directly.
const QString kKeyRoot = QStringLiteral("SOFTWARE\\Tessaro\\");

// This name is part of the registry keys, the cache folder and Qt's application name, so another
// edition constant moves all three together.
QString ApplicationName() { return ui::common::EditionConstants::ProductName(kServerProductEdition); }

// A missing key, an unreadable value and an empty value all come back as empty text, which callers
// take as "not set".
std::wstring ReadMachineValue(const QString& keyPath, const std::wstring& valueName)
{
    platform::RegistryKey key;
    if (key.Open(platform::RegistryHive::LocalMachine, keyPath, platform::RegistryAccess::Read)
        != platform::RegistryStatus::Ok)
        return {};
    QString value;
    if (key.ReadString(QString::fromStdWString(valueName), value) != platform::RegistryStatus::Ok)
        return {};
    return value.toStdWString();
}

// An installation folder that exists, else empty.
std::wstring ExistingInstallationFolder(const std::wstring& valueName)
{
    const QString folder = ui::common::KespApplication::RegistryPath(valueName);
    if (folder.isNull() || !QFileInfo(folder).isDir())
        return {};
    return folder.toStdWString();
}

// Creates the folder under the common application data and saves the path as a global option, so
// that a later start reads it instead of deriving it. A failed write is only logged; the path is
// still returned and used for this run. With a `relative` of "X/%1/Media" and the file name
// "cache.db", the result ends in the application name, the Media folder and "/cache.db".
std::wstring DefaultMediaCachePath(const InstallationSettings& settings, const QString& relative,
                                   const QString& fileName, const std::wstring& valueName)
{
    const QString folder = relative.arg(ApplicationName());
    QDir base(platform::KnownFolders::Path(platform::KnownFolder::CommonAppData));
    base.mkpath(folder);
    QString path = QDir::toNativeSeparators(QDir(base.filePath(folder)).absolutePath());
    if (!fileName.isEmpty())
        path += QLatin1Char('/') + fileName;
    const std::wstring result = path.toStdWString();
    LogValue("Setting " + QString::fromStdWString(valueName).toStdString(), result);
    LogValue("Result", WriteGlobalOption(settings, valueName, result) ? 1 : 0);
    return result;
}

// The five handles and events of the run, closed in the teardown order whatever ends the run.
struct HostHandles {
    std::unique_ptr<platform::HostEvent> ready;
    std::unique_ptr<platform::HostEvent> work;
    int inbound = 0;
    int outbound = 0;
    int process = 0;

    // Closes in the reverse of the order in which Main opens. It also runs when Main refuses an
    // argument halfway, with the later members still null or 0.
    ~HostHandles()
    {
        platform::HostChannel::Close(process);
        platform::HostChannel::Close(outbound);
        platform::HostChannel::Close(inbound);
        work.reset();
        ready.reset();
    }
};

// Undoes a successful COM initialisation when the run ends.
struct ComApartment {
    ComApartment()
    {
        // Throwing from the constructor means the destructor doesn't run, so a failed
        // initialisation is never paired with an uninitialise.
        if (!platform::ComInit::Initialize())
            throw std::runtime_error("COM not initialized");
    }
    ~ComApartment() { platform::ComInit::Uninitialize(); }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
};

// Qt keeps the argument count and vector it is given for the life of the application.
int g_qtArgc = 1;
// A writable array rather than a literal, because Qt takes the arguments as `char**`.
char g_programName[] = "ZavoraDazezovServer";
char* g_qtArgv[] = {g_programName, nullptr};

// The order of the locals is the teardown order in reverse: COM is declared first and so ends
// last, and the settings outlive the state, which holds a plain pointer to them.
int Serve(HostHandles& handles)
{
    const ComApartment com;
    // Qt reads this attribute when the application object is constructed, so it has to be set
    // before the next line.
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    QApplication application(g_qtArgc, g_qtArgv);
    const std::unique_ptr<InstallationSettings> settings = CreateInstallationSettings();

    tso::media::QvMediaStartupOptions options;
    options.helperFolder.clear();
    options.mediaSwitches.fill(1);
    options.reserved = 0;
    options.networkStreams = 1;
    tso::media::QvMediaStartup(&options);

    // Shut down first in a normal stop; after everything else when the run fails.
    struct MediaLibrary {
        // The flag lets Shutdown be called by hand on a normal stop and again by the destructor,
        // with the library shut down only once.
        bool running = true;
        void Shutdown()
        {
            if (running)
                tso::media::QvMediaShutdown();
            running = false;
        }
        ~MediaLibrary() { Shutdown(); }
    } mediaLibrary;

    // Made before the state, because CreateServerState picks up whichever render context is
    // current.
    std::shared_ptr<ui::common::KespRenderContext> context = ui::common::KespRenderContext::Create(true);
    std::unique_ptr<ServerState> state = CreateServerState(context, *settings);
    state->hostProcessId = platform::ProcessMemory::ProcessIdOfDescriptor(handles.process);
    auto item = std::make_unique<WorkItem>();
    std::fill(std::begin(item->bytes), std::end(item->bytes), 0);

    try {
        // Posted only once the engines and the state exist. A host that waits for this event can
        // then send work that the loop is ready to take.
        handles.ready->Post();
        RunWorkLoop(*handles.work, handles.inbound, handles.outbound, handles.process, *state, *item);
    } catch (...) {
        // The state is destroyed here, while the render context is still alive, and the exception
        // goes on to Main. Unwinding then releases the context and after it the media library.
        item.reset();
        DestroyServerState(std::move(state));
        throw;
    }
    // On a normal stop the media library goes first, then the work item, the state and the render
    // context.
    mediaLibrary.Shutdown();
    item.reset();
    DestroyServerState(std::move(state));
    context.reset();
    return 0;
}

} // namespace

// Returns a distinct exit code for each kind of refused start, 0 after a normal stop and 1 when
// Serve throws. `argv[0]` is the program name, so five arguments make `argc` 6; with an `argc` of
// 3 the message reports 2 given, and the `max` keeps an `argc` of 0 from reporting -1.
int Main(int argc, const std::wstring* argv)
{
    // Each refused start says on standard error, in one line, what the server expected.
    const auto refuse = [](int code, const QString& line) {
        std::cerr << line.toStdString() << std::endl;
        return code;
    };
    if (argc != 6)
        return refuse(kExitWrongArgumentCount,
                      QStringLiteral("Expected five arguments: the ready event's name, the work event's name, the "
                                     "inbound and outbound pipe handles and the host process handle (%1 given).")
                          .arg(std::max(0, argc - 1)));
    const auto text = [argv](int i) { return QString::fromStdWString(argv[i]); };
    const auto noEvent = [&](const char* which, int i) {
        return refuse(kExitEventNotOpened,
                      QStringLiteral("Expected the name of the host's %1 event as argument %2: "
                                     "\"%3\" does not open.")
                          .arg(QLatin1String(which))
                          .arg(i)
                          .arg(text(i)));
    };
    const auto noHandle = [&](int code, const char* which, int i) {
        return refuse(code,
                      QStringLiteral("Expected the %1 handle as a non-zero number as argument %2: \"%3\".")
                          .arg(QLatin1String(which))
                          .arg(i)
                          .arg(text(i)));
    };
    // Lives in Main rather than in Serve, so the handles close after everything Serve built is
    // gone.
    HostHandles handles;
    handles.ready = platform::HostEvent::Open(text(1));
    if (!handles.ready)
        return noEvent("ready", 1);
    handles.work = platform::HostEvent::Open(text(2));
    if (!handles.work)
        return noEvent("work", 2);
    handles.inbound = platform::HostChannel::ParseHandle(text(3));
    // Zero stands for text that didn't parse, so a handle numbered 0 can't be passed.
    if (handles.inbound == 0)
        return noHandle(kExitNoPipe, "inbound pipe", 3);
    handles.outbound = platform::HostChannel::ParseHandle(text(4));
    if (handles.outbound == 0)
        return noHandle(kExitNoPipe, "outbound pipe", 4);
    handles.process = platform::HostChannel::ParseHandle(text(5));
    if (handles.process == 0)
        return noHandle(kExitNoHostProcess, "host process", 5);
    // The host's buffers are read from the host's memory; a "host" that is this very process
    // would have the server take the host's addresses as its own and write wherever they point.
    if (platform::ProcessMemory::ProcessIdOfDescriptor(handles.process) == platform::ProcessMemory::CurrentProcessId())
        return refuse(kExitNoHostProcess,
                      QStringLiteral("Expected the host process handle as argument 5 to name another process than "
                                     "the server: \"%1\".")
                          .arg(text(5)));
    // On POSIX systems a write to a pipe whose reader has gone ends the process by default; with
    // the signal ignored, the write fails with an error instead and normal teardown can still run.
    platform::HostChannel::IgnoreBrokenPipeSignal();
    // Has to come before the first PrepareRenderer call, which loads the offline picture from
    // these resources.
    RegisterServerResources();

    try {
        return Serve(handles);
    } catch (...) {
        return 1;
    }
}

bool IsLoggingEnabled()
{
    // Read once, on the first call, so a change to the value takes effect at the next start. Any
    // text that isn't empty turns logging on, even "0".
    static const bool enabled = !ReadMachineValue(QStringLiteral("SOFTWARE\\Tessaro"), L"ZavoraProServerLog").empty();
    return enabled;
}

void Log(const std::string& text)
{
    if (IsLoggingEnabled())
        std::cout << text << std::endl;
}

void LogValue(const std::string& name, const std::wstring& value)
{
    if (IsLoggingEnabled())
        std::cout << name << ": " << QString::fromStdWString(value).toStdString() << std::endl;
}

void LogValue(const std::string& name, long long value)
{
    if (IsLoggingEnabled())
        std::cout << name << ": " << value << std::endl;
}

// Reads from the key of the named application, whereas the global options belong to the server's
// own ApplicationName().
std::wstring ReadPathsValue(const std::wstring& applicationName, const std::wstring& valueName)
{
    return ReadMachineValue(kKeyRoot + QString::fromStdWString(applicationName) + QStringLiteral("\\Paths"), valueName);
}

std::wstring ReadGlobalOption(const InstallationSettings& settings, const std::wstring& valueName)
{
    return ReadMachineValue(kKeyRoot + ApplicationName() + QStringLiteral("\\GlobalOptions"), valueName);
}

void EnsureGlobalOptionsKey(const std::wstring& applicationName)
{
    platform::RegistryKey key;
    key.Create(platform::RegistryHive::LocalMachine,
               kKeyRoot + QString::fromStdWString(applicationName) + QStringLiteral("\\GlobalOptions"));
}

bool WriteGlobalOption(const InstallationSettings& settings, const std::wstring& valueName, const std::wstring& text)
{
    EnsureGlobalOptionsKey(ApplicationName().toStdWString());
    platform::RegistryKey key;
    // The stand-in keeps no empty keys: the key is there once it holds a value.
    if (key.Create(platform::RegistryHive::LocalMachine,
                   kKeyRoot + ApplicationName() + QStringLiteral("\\GlobalOptions"))
        != platform::RegistryStatus::Ok)
        return false;
    return key.WriteString(QString::fromStdWString(valueName), QString::fromStdWString(text))
        == platform::RegistryStatus::Ok;
}

// A registry entry alone isn't enough: the path it names must still exist on disk.
bool IsApplicationInstalled(const std::wstring& applicationName)
{
    const std::wstring path = ReadPathsValue(applicationName, L"Application");
    return !path.empty() && QFileInfo::exists(QString::fromStdWString(path));
}

// Also sets Qt's version, organization and application names, which PrepareRenderer later passes
// to the renderer, so this has to run before any rendering. Throws when the application isn't
// installed, which ends the start before the host is signalled. A folder that is missing stays
// empty in the settings and doesn't stop the start.
std::unique_ptr<InstallationSettings> CreateInstallationSettings()
{
    auto settings = std::make_unique<InstallationSettings>();
    settings->hostEdition = KespHostEdition;
    const bool installed = IsApplicationInstalled(L"Zavora Dazezov");
    LogValue("Zavora Dazezov installed:", installed ? 1 : 0);
    if (!installed)
        throw std::runtime_error("No valid Zavora Dazezov installation found.");
    QCoreApplication::setApplicationVersion(ui::common::EditionConstants::ProductIdentifier(kServerProductEdition));
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
    QCoreApplication::setApplicationName(ApplicationName());
    settings->pluginFolder = ExistingInstallationFolder(L"Plugins");
    settings->pluginPresetFolder = ExistingInstallationFolder(L"PluginPresets");
    settings->textureFolder = ExistingInstallationFolder(L"Textures");
    settings->projectRootName = L"ZavoraDazezovProject";
    return settings;
}

std::wstring DefaultMediaCacheDB(const InstallationSettings& settings)
{
    return DefaultMediaCachePath(settings, QStringLiteral("Tessaro/%1/Media"), QStringLiteral("cache.db"),
                                 L"MediaCacheDB");
}

std::wstring DefaultMediaCacheFiles(const InstallationSettings& settings)
{
    return DefaultMediaCachePath(settings, QStringLiteral("Tessaro/%1/Media/Files"), QString(), L"MediaCacheFiles");
}

// `settings` is kept by address and must outlive the returned state. A render context must be
// current on entry, both for the lookup below and for the OpenGL queries.
std::unique_ptr<ServerState> CreateServerState(const std::shared_ptr<ui::common::KespRenderContext>& context,
                                               const InstallationSettings& settings)
{
    auto state = std::make_unique<ServerState>();
    state->projects.max_load_factor(1.0f);
    // Asks for at least 8 buckets, so that with a load factor of 1 the first 8 projects fit
    // without a rehash.
    state->projects.rehash(8);
    state->hiddenContext = context;
    state->renderContext = ::qvtl::gl::QvRenderContext::Current();
    state->installation = &settings;

    glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(glarn::GlarnVideoMemory::DedicatedSize());

    // A configured path wins. The default functions are called only for an empty value, because
    // they also create folders and write to the registry.
    std::wstring database = ReadGlobalOption(settings, L"MediaCacheDB");
    std::wstring files = ReadGlobalOption(settings, L"MediaCacheFiles");
    if (database.empty())
        database = DefaultMediaCacheDB(settings);
    if (files.empty())
        files = DefaultMediaCacheFiles(settings);

    std::string engineText;
    // The engine reports failure through a null result and fills `engineText`, which becomes part
    // of the exception's message.
    state->playback = tovel::Tovel::Create(database, files, &engineText, 1);
    if (!state->playback)
        throw std::runtime_error("Could not initialize audio engine - " + engineText);
    state->playback->SetIsExport(true);

    // The playback engine has to exist by now, because the plug-in host is built on it.
    const auto host =
        zelk::PluginManager::OfflineHost(state->playback, settings.pluginFolder, settings.pluginPresetFolder,
                                         ApplicationName().toStdWString(), settings.hostEdition);
    auto manager = zelk::PluginManager::Create(host, nullptr);
    // The runtime offers the plug-in folder's plug-ins from here on.
    manager->Startup();
    state->pluginManager = manager;

    // Clears OpenGL errors left over from the setup so that later checks don't pick them up. The
    // loop stops at the first clean read, or after 21 reads if errors keep coming, as they can
    // without a usable context.
    for (int i = 0; i < 21 && glGetError() != GL_NO_ERROR; ++i) { }
    return state;
}

// Makes the media of a freshly loaded project usable: files opened, variable frame rate caches set
// where needed, sound conformed. A null project or engine is a no-op. All assets share one
// database connection.
void PrepareProjectMedia(const std::shared_ptr<ledra::Project>& project, const std::shared_ptr<tovel::Tovel>& playback)
{
    if (!project || !playback)
        return;
    const std::wstring folder = playback->MediaCacheFolderPath();
    const auto errorLog = playback->MediaCacheErrorLog();
    auto database = playback->OpenMediaDatabaseConnection();
    // Sound is conformed to the rate the timeline mixes at.
    const int sampleRate = project->Sequence()
        ? ledra::AudioVideoSettings::AudioSampleRateValue(project->Sequence()->Settings().AudioSampleRate())
        : 0;
    for (const auto& asset : project->Assets().All()) {
        // The type check is what makes the static cast below valid; empty slots and other kinds of
        // asset are skipped.
        if (!asset || asset->Type() != ledra::AssetType_Media)
            continue;
        const auto media = std::static_pointer_cast<ledra::MediaAsset>(asset);
        // A project file's media come unopened: open each whose file is there, as the editor's
        // media handler does, or its frames would show the offline picture.
        if (media->MediaFileStatus() == ledra::MediaAsset::MediaFileStatus_Found
            && media->MediaLoadStatus() == ledra::MediaAsset::MediaLoadStatus_NotLoaded)
            media->Reload(ledra::MediaAsset::ReloadOption_Reopen);
        if (media->VFRCacheFileStatus() == ledra::MediaAsset::VFRCacheFileStatus_Needed)
            ledra::VFRCacheFileHelper::SetVFRCacheFile(media, folder, errorLog, database, L".cvvfr");
        // A sound found in the cache at this rate is used as it is; any other is made now.
        if (media->AudioStream())
            tovel::ConformedAudioFileHelper::SetAudioSamplesAvailable(
                media, sampleRate,
                tovel::ConformedAudioFileHelper::CreateConformedAudioFile(media, sampleRate, folder, errorLog, database,
                                                                          L".cvmc"));
    }
    database.reset();
}

// Takes ownership, so the caller's pointer is null afterwards; a null state is allowed. The
// renderer was created with the render context and is released before it, and the remaining
// members go last. Call it while the caller's own context is still alive, as Serve does.
void DestroyServerState(std::unique_ptr<ServerState> state)
{
    if (!state)
        return;
    state->renderer.reset();
    state->renderContext.reset();
    state.reset();
}

} // namespace kesp::hostserver
