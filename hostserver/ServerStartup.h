#pragma once

#include "hostserver/ServerState.h"

#include <memory>
#include <string>

namespace kesp::hostserver {

/// The edition this program is built for.
constexpr int kServerProductEdition = 5000;
/// The host edition handed to the effect runtime.
constexpr int KespHostEdition = 2500;

/// Exit codes of the argument checks.
constexpr int kExitWrongArgumentCount = 1000;
constexpr int kExitEventNotOpened = 1001;
constexpr int kExitNoHostProcess = 1002;
constexpr int kExitNoPipe = 1003;

/// The whole program: checks the arguments, starts the engines, signals the ready event, serves
/// the host's work items and tears down. `argv` holds the program name and five arguments.
int Main(int argc, const std::wstring* argv);

/// True when the machine registry value "ZavoraProServerLog" of "SOFTWARE\Tessaro" is there and
/// not empty; read once per process.
bool IsLoggingEnabled();
/// With logging on, the text and a line end on standard output.
void Log(const std::string& text);
/// With logging on, "<name>: <value>" and a line end on standard output.
void LogValue(const std::string& name, const std::wstring& value);
void LogValue(const std::string& name, long long value);

/// Sets the application identity and finds the installation folders; throws std::runtime_error
/// "No valid Zavora Dazezov installation found." when the "Application" path is missing.
std::unique_ptr<InstallationSettings> CreateInstallationSettings();
bool IsApplicationInstalled(const std::wstring& applicationName);
/// The machine value of "SOFTWARE\Tessaro\<application>\Paths", or empty.
std::wstring ReadPathsValue(const std::wstring& applicationName, const std::wstring& valueName);
/// The machine value of "SOFTWARE\Tessaro\<application>\GlobalOptions", or empty.
std::wstring ReadGlobalOption(const InstallationSettings& settings, const std::wstring& valueName);
bool WriteGlobalOption(const InstallationSettings& settings, const std::wstring& valueName, const std::wstring& text);
void EnsureGlobalOptionsKey(const std::wstring& applicationName);
/// "<common program data>/Tessaro/<application>/Media/cache.db", made, logged and stored.
std::wstring DefaultMediaCacheDB(const InstallationSettings& settings);
/// "<common program data>/Tessaro/<application>/Media/Files", made, logged and stored.
std::wstring DefaultMediaCacheFiles(const InstallationSettings& settings);

/// Builds the state around the current OpenGL context and starts the playback engine, the media
/// cache and the effect runtime. Throws std::runtime_error when an engine cannot start.
std::unique_ptr<ServerState> CreateServerState(const std::shared_ptr<ui::common::KespRenderContext>& context,
                                               const InstallationSettings& settings);
/// Registers a loaded project's media with the playback engine's media cache: media that need
/// a variable-frame-rate cache file get it.
void PrepareProjectMedia(const std::shared_ptr<ledra::Project>& project, const std::shared_ptr<tovel::Tovel>& playback);
/// Releases the renderer, then the render context, then the rest.
void DestroyServerState(std::unique_ptr<ServerState> state);

} // namespace kesp::hostserver
