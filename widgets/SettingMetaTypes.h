#pragma once

#include "engines/ledra/core/Enumerations.h"
#include "qvtl/gl/QvAntialiasingMode.h"

#include <QMetaType>

Q_DECLARE_METATYPE(kesp::ledra::TimeFormat)
Q_DECLARE_METATYPE(kesp::ledra::PAR)
Q_DECLARE_METATYPE(kesp::ledra::AudioSamplingRate)
Q_DECLARE_METATYPE(kesp::ledra::BPC)
Q_DECLARE_METATYPE(qvtl::gl::QvAntialiasingMode)

namespace kesp::ui::common {

/// Registers the data model's settings enumerations under their full names (for example
/// "kesp::ledra::PAR"), so they travel in QVariants and queued signals. Idempotent.
void RegisterSettingMetaTypes();

} // namespace kesp::ui::common
