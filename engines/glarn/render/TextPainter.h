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
    /// A premultiplied image of width x height holding the painted text; null for an empty size.
    static QImage Paint(const ledra::TextBox& text, const std::shared_ptr<ledra::FontCache>& fonts, int width,
                        int height);
    /// The font a format of family, face name and key at `size` pixels is painted with.
    static QFont FontOf(const std::shared_ptr<ledra::FontCache>& fonts, const std::wstring& familyName,
                        const std::wstring& faceName, const std::wstring& faceKey, int size);
};

} // namespace kesp::glarn
