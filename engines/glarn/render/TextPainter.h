#pragma once

#include <QImage>
#include <QRectF>

#include <memory>
#include <string>

namespace kesp::ledra {
class FontCache;
} // namespace kesp::ledra

namespace kesp::glarn {

class GlarnTextLayout;

/// Paints a text layout with `QPainter`: the picture the renderer draws a text box with.
class TextPainter {
public:
    /// A premultiplied image of everything the layout draws, painted at `scale` pixels per box
    /// pixel; `area` receives the box-plane rectangle (y up: `top()` is the smallest y) that the
    /// image covers, its first row at the largest y. Null when nothing is drawn or the area is
    /// above 2^20 box pixels on a side.
    static QImage Paint(const GlarnTextLayout& layout, double scale, QRectF& area);
    /// The face a format of family, face name and key at `size` pixels is laid out with.
    static QFont FontOf(const std::shared_ptr<ledra::FontCache>& fonts, const std::wstring& familyName,
                        const std::wstring& faceName, const std::wstring& faceKey, int size);
};

} // namespace kesp::glarn
