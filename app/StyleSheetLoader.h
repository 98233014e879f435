#pragma once

#include <QString>

namespace kesp::ui::common {

/// Reads a style sheet template (UTF-8) and applies "<base>_<language>.scss", then
/// "<base>.scss" from its folder; the language-specific values win.
QString LoadStyleSheetFile(const QString& language, const QString& path);

/// Replaces, line by line, the text before the single colon of each "name:value" line of the
/// variables file by the text after it. Lines without exactly one colon are ignored.
void ApplyStyleVariables(QString& text, const QString& variablesPath);

} // namespace kesp::ui::common
