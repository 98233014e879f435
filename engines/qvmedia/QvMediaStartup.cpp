/*
 * Keeps the process-wide state of the media library behind one mutex. A start sets up FFmpeg's
 * network layer and the default backend as the options ask, and a shutdown takes back only what
 * that start set up. An acceleration request is refused before a start and forgotten at shutdown.
 * The HEVC query and the switch packing touch none of this state and work without a start.
 */
#include "engines/qvmedia/QvMediaStartup.h"

#include "engines/qvmedia/QvMediaBackend.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <mutex>

namespace tso::media {

namespace {

std::mutex g_mutex;
bool g_started = false;
bool g_network = false;
bool g_hardwareAcceleration = false;
/// The backend the start installed as the data model's default, so that media assets of every
/// project read here open their files through this library.
std::weak_ptr<kesp::ledra::AbstractMediaBackend> g_installed;

} // namespace

int QvMediaStartup(const QvMediaStartupOptions* options)
{
    if (!options)
        return QvMediaStartup_InvalidOptions;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_started)
        return QvMediaStartup_AlreadyStarted;
    // Stays false when the network layer fails to initialise: the start still succeeds, and the
    // shutdown then skips the matching deinit.
    g_network = options->networkStreams != 0 && avformat_network_init() == 0;
    if (options->verboseLog)
        av_log_set_level(AV_LOG_VERBOSE);
    // A backend installed before (a test's own) stays.
    if (!kesp::ledra::AbstractMediaBackend::Default())
        g_installed = QvMediaBackend::InstallAsDefault();
    g_started = true;
    return QvMediaStartup_Ok;
}

void QvMediaShutdown()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_started)
        return;
    if (g_network)
        avformat_network_deinit();
    // Empty when another backend was already the default at the start. If the default was replaced
    // since, the comparison fails and the newer one stays.
    const auto installed = g_installed.lock();
    if (installed && kesp::ledra::AbstractMediaBackend::Default() == installed)
        kesp::ledra::AbstractMediaBackend::SetDefault(nullptr);
    g_installed.reset();
    g_network = false;
    g_started = false;
    g_hardwareAcceleration = false;
}

bool QvMediaIsStarted()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_started;
}

int QvMediaEnableOpenGLHardwareAcceleration(const void*, const QvMediaHardwareAcceleration*)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_started)
        return 1;
    g_hardwareAcceleration = true;
    return 0;
}

bool QvMediaOpenGLHardwareAccelerationEnabled()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_hardwareAcceleration;
}
bool QvMediaIsHEVCAvailable() { return avcodec_find_decoder(AV_CODEC_ID_HEVC) != nullptr; }

std::uint32_t QvMediaCodecOptionsToHandle(const std::array<std::uint8_t, 11>& switches)
{
    // Switches 0 and 3 on give 1 + 8 = 9; all eleven on give 2047.
    std::uint32_t handle = 0;
    for (std::size_t i = 0; i < switches.size(); ++i)
        if (switches[i] != 0)
            handle |= 1u << i;
    return handle;
}

} // namespace tso::media
