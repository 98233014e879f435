#pragma once

#include <QImage>

#include <memory>

namespace kesp::ledra {
class FontCache;
class TextBox;
} // namespace kesp::ledra

namespace kesp::glarn {

/// Lays out a text box's tokens and paints them with `QPainter`: one line per paragraph, its
/// characters in runs of one format (the format's size in pixels, its colour), the first
/// baseline one ascent below the top, lines one line spacing apart, each paragraph placed by
/// its justification (left, centre, right) within the width.
class TextPainter {
public:
    /// A premultiplied image holding the text laid out over width x height, painted at `scale`
    /// (at most 1): the image is (width x scale) x (height x scale), rounded. Null for an empty
    /// size or a layout area above 2^20 on a side.
    static QImage Paint(const ledra::TextBox& text, const std::shared_ptr<ledra::FontCache>& fonts, int width,
                        int height, double scale = 1.0);
    /// The font a format of family, face name and key at `size` pixels is painted with.
    static QFont FontOf(const std::shared_ptr<ledra::FontCache>& fonts, const std::wstring& familyName,
                        const std::wstring& faceName, const std::wstring& faceKey, int size);
};

} // namespace kesp::glarn
