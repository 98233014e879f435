/*
 * Reads the start settings of a new sequence from the user's preferences. Each getter asks the
 * store for its key with a default and then limits, converts or normalises the result; nothing is
 * cached, so a changed preference shows at the next call.
 */
#include "dialogs/EditorSettings.h"

#include "common/settings/KespUserPref.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/core/AudioVideoSettings.h"

#include <algorithm>
#include <cmath>

namespace kesp::ui::common::EditorSettings {

namespace {

constexpr int kSizeCap = 8192;
const QString kGroup = QStringLiteral("Editor");

int IntValue(const char* key, int fallback)
{
    const QVariant value = KespUserPref::Value(kGroup, QLatin1String(key), fallback);
    if (value.type() == QVariant::Int)
        return value.toInt();
    // Text such as "1280" converts; text that is no number gives 0 rather than `fallback`, and
    // `Bounded` then raises a size of 0 to 1.
    bool ok = false;
    const int converted = value.toInt(&ok);
    return ok ? converted : 0;
}

// A card that reports no limit yet counts as the cap.
int Bounded(int value, int textureSize)
{
    // With a card limit of 4096 a stored 5000 gives 4096; with a limit of 16384 the cap of 8192
    // holds.
    const int limit = textureSize > 0 ? std::min(textureSize, kSizeCap) : kSizeCap;
    if (limit < value)
        return limit;
    return value < 1 ? 1 : value;
}

} // namespace

int Width() { return Bounded(IntValue("Width", 1920), glarn::GlarnOpenGLInfo::MaxTextureWidth()); }

int Height() { return Bounded(IntValue("Height", 1080), glarn::GlarnOpenGLInfo::MaxTextureHeight()); }

double FrameRate()
{
    const QVariant value = KespUserPref::Value(kGroup, QStringLiteral("FrameRate"), 25.0);
    bool ok = false;
    const double rate = value.toDouble(&ok);
    // A rate that is no rate would make every new project unusable: the default stands in.
    if (!ok || !std::isfinite(rate) || rate <= 0.0)
        return 25.0;
    return ledra::AudioVideoSettings::NormalizeFrameRate(rate);
}

ledra::PAR PixelAspectRatio() { return static_cast<ledra::PAR>(IntValue("PixelAspectRatio", 0)); }

ledra::AudioSamplingRate AudioSampleRate()
{
    // The store holds hertz, not the enumerator, so the default is turned into hertz before the
    // lookup.
    const int fallback = ledra::AudioVideoSettings::AudioSampleRateValue(ledra::AudioSamplingRate_48000);
    return ledra::AudioVideoSettings::AudioSampleRateFromValue(IntValue("AudioSampleRate", fallback));
}

} // namespace kesp::ui::common::EditorSettings
