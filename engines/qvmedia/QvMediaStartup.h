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
/// on, and its detailed log when asked. Later calls answer `QvMediaStartup_AlreadyStarted` until
/// `QvMediaShutdown`.
int QvMediaStartup(const QvMediaStartupOptions* options);
/// Undoes `QvMediaStartup`; nothing when the library was not started.
void QvMediaShutdown();
/// Whether the library is started.
bool QvMediaIsStarted();
/// Whether HEVC (H.265) video can be decoded here: FFmpeg has its decoder.
bool QvMediaIsHEVCAvailable();

} // namespace tso::media
