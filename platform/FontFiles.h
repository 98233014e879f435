#pragma once

#include <QString>

namespace kesp::platform {

/// Installed fonts' files, found through the system's font configuration.
class FontFiles {
public:
    /// The file of the installed face of `family` whose style is `style` (any face of the family
    /// when no face has that style; the regular one for an empty style). Empty when no installed
    /// font of exactly that family (letter case ignored) has a file: the configuration's
    /// stand-in fonts for other families never count.
    static QString FindFontFile(const QString& family, const QString& style = QString());
};

} // namespace kesp::platform
