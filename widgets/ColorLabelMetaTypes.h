#pragma once

#include "common/ColorLabel.h"

#include <QMetaType>

// Colour labels travel in QVariants (item data, action data) under these names.
Q_DECLARE_METATYPE(kesp::ui::common::ColorLabelPtr)
Q_DECLARE_METATYPE(kesp::ui::common::ColorLabelWeakPtr)

namespace kesp::ui::common {

/// Registers both colour-label meta-types (once; any thread).
void RegisterColorLabelMetaTypes();

} // namespace kesp::ui::common
