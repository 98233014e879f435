#pragma once

#include <QColor>
#include <QMetaType>
#include <QMultiHash>

#include <cstdint>

namespace kesp::ui::common {

/// The stops of a colour gradient: location (0 to 100) to colour. While a stop is dragged onto
/// the location of another, both stay under that key, the dragged one first (`value` returns
/// it, `values(k).at(1)` the one beneath).
using ColorGradientValue = QMultiHash<int32_t, QColor>;

/// Registers the type under "kesp::ui::common::ColorGradientValue"; safe to call repeatedly.
int RegisterColorGradientValueType();

} // namespace kesp::ui::common

Q_DECLARE_METATYPE(kesp::ui::common::ColorGradientValue)
