#pragma once

#include "engines/ledra/text/FontCache.h"
#include "engines/ledra/text/TextTokenFormat.h"

#include <QFont>

#include <memory>

namespace zdtest::glarn {

/// The font cache the text tests share.
inline std::shared_ptr<kesp::ledra::FontCache> SharedFontCache()
{
    static auto fonts = kesp::ledra::FontCache::Create();
    return fonts;
}

/// A format of DejaVu Sans Book at `size` pixels in `colour`.
inline std::shared_ptr<kesp::ledra::TextTokenFormat> DejaVuFormat(int size,
                                                                  const kesp::ledra::KespColor& colour = {1, 1, 1, 1,
                                                                                                          false})
{
    auto format = std::make_shared<kesp::ledra::TextTokenFormat>();
    format->SetFamilyName(L"DejaVu Sans");
    format->SetFaceName(L"DejaVu Sans");
    format->SetFaceKey(L"Book");
    format->SetSize(size);
    format->SetColor(colour);
    return format;
}

/// The reference font of such a format, built from Qt alone: the family at the size in pixels.
inline QFont ReferenceFont(int size)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(size);
    return font;
}

} // namespace zdtest::glarn
