#pragma once

#include <QString>

namespace kesp::ui::common {

/// Reads a style sheet template (UTF-8) and applies "<base>_<language>.scss", then
/// "<base>.scss" from its folder; the language-specific values win.
QString LoadStyleSheetFile(const QString& language, const QString& path);

/// Replaces, line by line, the text before the single colon of each "name:value" line of the
/// variables file by the text after it. Lines without exactly one colon are ignored.
void ApplyStyleVariables(QString& text, const QString& variablesPath);

/// Makes every "font-family" list of a style sheet begin with a font that draws Latin text.
/// A widget's text is drawn with the first installed family of its list, and letters that family
/// lacks come from fallback fonts; but the ellipsis of a shortened text is only ever taken from
/// that first family, so one that covers other scripts alone (a CJK fallback named last, behind
/// families the system does not have) shortens texts with no ellipsis at all. Such a list gets
/// the desktop's general font in front; lists whose first installed family covers Latin, and
/// lists of no installed family, stay as they are.
void EnsureLatinFontFamilies(QString& text);

} // namespace kesp::ui::common
