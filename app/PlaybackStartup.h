#pragma once

#include <QString>

#include <memory>
#include <string>

namespace kesp::tovel {
class Tovel;
}

namespace kesp::ui::common {

/// The playback library with its media cache: the cache folder `mediaCacheFiles` and the
/// database `mediaCacheDB`. Null, with the reason in `error`, when either cannot be used.
/// `logOption` 0 keeps a detailed log (debug options on), 1 the usual one.
std::shared_ptr<tovel::Tovel> CreatePlaybackLibrary(const QString& mediaCacheDB, const QString& mediaCacheFiles,
                                                    std::string* error, int logOption);

/// Finds the audio output playback goes to: 0 when there is one, 1 when the system has no
/// audio output device. The environment variable "ZD_AUDIO_OUTPUT" set to "null" plays into
/// a null output instead (headless machines, tests); set to "none" it acts as a machine
/// without any device.
int InitializePlaybackEngine();

} // namespace kesp::ui::common
