/*
 * Registers the settings enumerations with Qt's meta-type system and adds conversions to and from
 * int for three of them; TimeFormat and BPC get names only.
 */
#include "widgets/SettingMetaTypes.h"

namespace kesp::ui::common {

void RegisterSettingMetaTypes()
{
    // The initializer of a function-local static runs once, on the first call, even when threads
    // race for it. Later calls therefore do no further work, and no converter is registered twice,
    // which Qt would refuse with a warning.
    static const bool registered = [] {
        qRegisterMetaType<ledra::TimeFormat>("kesp::ledra::TimeFormat");
        // A second spelling of the same type, so that a lookup by the shorter name finds it too.
        qRegisterMetaType<ledra::TimeFormat>("ledra::TimeFormat");
        qRegisterMetaType<ledra::PAR>("kesp::ledra::PAR");
        qRegisterMetaType<ledra::AudioSamplingRate>("kesp::ledra::AudioSamplingRate");
        qRegisterMetaType<ledra::BPC>("kesp::ledra::BPC");
        qRegisterMetaType<qvtl::gl::QvAntialiasingMode>("qvtl::gl::QvAntialiasingMode");
        // Enumerations read back as their numbers.
        QMetaType::registerConverter<ledra::PAR, int>([](ledra::PAR v) { return static_cast<int>(v); });
        QMetaType::registerConverter<int, ledra::PAR>([](int v) { return static_cast<ledra::PAR>(v); });
        QMetaType::registerConverter<ledra::AudioSamplingRate, int>(
            [](ledra::AudioSamplingRate v) { return static_cast<int>(v); });
        QMetaType::registerConverter<int, ledra::AudioSamplingRate>(
            [](int v) { return static_cast<ledra::AudioSamplingRate>(v); });
        QMetaType::registerConverter<qvtl::gl::QvAntialiasingMode, int>(
            [](qvtl::gl::QvAntialiasingMode v) { return static_cast<int>(v); });
        QMetaType::registerConverter<int, qvtl::gl::QvAntialiasingMode>(
            [](int v) { return static_cast<qvtl::gl::QvAntialiasingMode>(v); });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace kesp::ui::common
