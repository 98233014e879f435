#pragma once

#include "qvtl/QvID.h"

#include <QString>

namespace kesp::ui::common {

/// The identifier's 36-character text (as `QvID::ToStdString` writes it) as a string, written
/// straight into the string's room: the removal commands' keys are made of such texts.
QString IdentifierText(const qvtl::QvID& id);
/// Appends that text to `text`.
void AppendIdentifierText(QString& text, const qvtl::QvID& id);

} // namespace kesp::ui::common
