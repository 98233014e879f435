#pragma once

#include "common/QvIDMetaType.h"

#include <QMetaType>

#include <cstdint>

namespace kesp::ui::common::MenuUtilities {

/// The data of an effect entry of a menu (`QAction::data()`).
struct ActionData {
    std::int32_t pluginType = 0;
    qvtl::QvID pluginID = qvtl::QvID::Null();
};

/// Registers `ActionData` under its full name; safe to call more than once.
void RegisterActionData();

} // namespace kesp::ui::common::MenuUtilities

Q_DECLARE_METATYPE(kesp::ui::common::MenuUtilities::ActionData)
