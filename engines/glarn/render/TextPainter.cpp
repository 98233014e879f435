#include "engines/glarn/render/TextPainter.h"

#include "engines/ledra/text/FontCache.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kesp::glarn {

namespace {

/// Text areas larger than this on a side (in layout pixels) are not painted; the painted image
/// itself is as large as the caller's scale makes it.
constexpr int kMaxTextSide = 1 << 20;

struct Run {
    QString text;
    ledra::TextTokenFormatPtr format;
};

struct Line {
    int justification = 0;
    std::vector<Run> runs;
};

} // namespace

QFont TextPainter::FontOf(const std::shared_ptr<ledra::FontCache>& fonts, const std::wstring& familyName,
                          const std::wstring& faceName, const std::wstring& faceKey, int size)
{
    QFont font;
    if (fonts) {
        const ledra::FontCache::Font face = fonts->GetFont(faceKey, familyName, faceName);
        if (!face.IsNull())
            font = ledra::FontCache::ToQFont(face, std::max(1, size));
    } else {
        font.setFamily(QString::fromStdWString(familyName));
    }
    font.setPixelSize(std::max(1, size));
    return font;
}

QImage TextPainter::Paint(const ledra::TextBox& text, const std::shared_ptr<ledra::FontCache>& fonts, int width,
                          int height, double scale)
{
    if (width <= 0 || height <= 0 || width > kMaxTextSide || height > kMaxTextSide || !(scale > 0.0))
        return {};
    const double s = std::min(scale, 1.0);
    const int imageWidth = std::max(1, static_cast<int>(std::lround(width * s)));
    const int imageHeight = std::max(1, static_cast<int>(std::lround(height * s)));
    std::vector<Line> lines;
    for (ledra::TextTokenPtr token = text.Tokens().Head(); token; token = token->Next()) {
        if (token->IsParagraph()) {
            lines.push_back({token->GetJustification(), {}});
            continue;
        }
        if (lines.empty())
            lines.push_back({});
        const ledra::TextTokenFormatPtr format = token->Format();
        auto& runs = lines.back().runs;
        if (runs.empty() || runs.back().format != format)
            runs.push_back({QString(), format});
        const char32_t code = token->CodePoint();
        runs.back().text += QString::fromUcs4(&code, 1);
    }
    QImage image(imageWidth, imageHeight, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(double(imageWidth) / width, double(imageHeight) / height);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    double top = 0;
    for (const Line& line : lines) {
        double ascent = 0;
        double descent = 0;
        double advance = 0;
        double spacing = 1;
        std::vector<QFont> fontsOfRuns;
        for (const Run& run : line.runs) {
            const auto& f = run.format;
            const QFont font = f ? FontOf(fonts, f->FamilyName(), f->FaceName(), f->FaceKey(), f->Size())
                                 : FontOf(fonts, L"", L"", L"", 12);
            const QFontMetricsF metrics(font);
            ascent = std::max(ascent, metrics.ascent());
            descent = std::max(descent, metrics.descent());
            advance += metrics.horizontalAdvance(run.text);
            if (f && f->LineSpacing() > 0)
                spacing = f->LineSpacing();
            fontsOfRuns.push_back(font);
        }
        if (line.runs.empty()) {
            const QFontMetricsF metrics(FontOf(fonts, L"", L"", L"", 12));
            ascent = metrics.ascent();
            descent = metrics.descent();
        }
        double x = 0;
        const int justification = line.justification;
        if (justification == ledra::TextToken::Justification_Center)
            x = (width - advance) / 2;
        else if (justification == ledra::TextToken::Justification_Right)
            x = width - advance;
        const double baseline = top + ascent;
        for (std::size_t i = 0; i < line.runs.size(); ++i) {
            const Run& run = line.runs[i];
            QColor colour = Qt::white;
            if (run.format) {
                const ledra::KespColor& c = run.format->Color();
                colour = QColor::fromRgbF(c.R(false), c.G(false), c.B(false), c.A());
            }
            painter.setFont(fontsOfRuns[i]);
            painter.setPen(colour);
            painter.drawText(QPointF(x, baseline), run.text);
            x += QFontMetricsF(fontsOfRuns[i]).horizontalAdvance(run.text);
        }
        top += (ascent + descent) * spacing;
    }
    painter.end();
    return image;
}

} // namespace kesp::glarn
