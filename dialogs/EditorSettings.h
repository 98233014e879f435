#pragma once

#include "engines/ledra/core/Enumerations.h"

namespace kesp::ui::common::EditorSettings {

/// The settings a new project's editing sequence starts with, group "Editor" of the user's
/// settings. Each call reads the store again; none fails.

/// "Width" (1920), kept between 1 and the card's largest texture width (at most 8192).
int Width();
/// "Height" (1080), likewise.
int Height();
/// "FrameRate" (25), normalised; a stored value that is no positive rate gives 25.
double FrameRate();
/// "PixelAspectRatio" (0, square pixels), taken as stored.
ledra::PAR PixelAspectRatio();
/// "AudioSampleRate" in hertz (48000).
ledra::AudioSamplingRate AudioSampleRate();

} // namespace kesp::ui::common::EditorSettings
