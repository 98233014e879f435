#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tso::media {

/// What the editor asks of the media library when it starts it. The switches turn the
/// library's media kinds on; the editor hands the same eleven to the proxy media manager.
struct QvMediaStartupOptions {
    /// A helper program's folder; empty: none (the library decodes in-process).
    std::wstring helperFolder;
    std::array<std::uint8_t, 11> mediaSwitches{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
    std::int32_t reserved = 0;
    std::uint8_t networkStreams = 1;
    std::uint8_t verboseLog = 0;
};

/// Results of `QvMediaStartup`.
enum QvMediaStartupResult : int {
    QvMediaStartup_Ok = 0,
    /// The options were missing.
    QvMediaStartup_InvalidOptions = 1,
    /// The movie helper is not installed (never the case here: nothing needs one).
    QvMediaStartup_HelperMissing = 43,
    /// The library was already started; it keeps its first options.
    QvMediaStartup_AlreadyStarted = 46
};

/// Starts the media library once per process: FFmpeg's network layer when network streams are
/// on, its detailed log when asked, and, unless one is installed already, this library's backend
/// as the data model's default, through which media assets open their files. Later calls answer
/// `QvMediaStartup_AlreadyStarted` until `QvMediaShutdown`, which takes that backend away again.
int QvMediaStartup(const QvMediaStartupOptions* options);
/// Undoes `QvMediaStartup`; nothing when the library was not started.
void QvMediaShutdown();
/// Whether the library is started.
bool QvMediaIsStarted();
/// The same question under the name the render client asks it.
inline bool QvMediaIsInitialized() { return QvMediaIsStarted(); }

/// What the library may use of the graphics hardware for decoding and encoding.
struct QvMediaHardwareAcceleration {
    std::uint32_t flags = 0;
    std::uint32_t reserved = 0;
};

/// Lets the library decode and encode through the OpenGL device of the calling thread's current
/// context; `devices` (may be null) names the devices to consider. Decoding here runs in
/// software, so this only records the request; 0 when it was taken, 1 when the library is not
/// started.
int QvMediaEnableOpenGLHardwareAcceleration(const void* devices, const QvMediaHardwareAcceleration* settings);
/// Whether `QvMediaEnableOpenGLHardwareAcceleration` was taken since the library started.
bool QvMediaOpenGLHardwareAccelerationEnabled();
/// Whether HEVC (H.265) video can be decoded here: FFmpeg has its decoder.
bool QvMediaIsHEVCAvailable();

/// The eleven media switches as one number for a helper program's command line: bit i is set
/// when switch i is on (not 0).
std::uint32_t QvMediaCodecOptionsToHandle(const std::array<std::uint8_t, 11>& switches);

} // namespace tso::media
