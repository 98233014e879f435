#pragma once

// The bare text baseline of the text benchmarks: one QTextLayout of the text, lines of a width.

#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextLayout>

namespace zdbench {

/// Lays the text out in lines `lineWidth` pixels wide; the laid-out bounds.
inline QRectF BareTextLayout(const QString& text, const QFont& font, double lineWidth)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
    }
    layout.endLayout();
    return layout.boundingRect();
}

} // namespace zdbench
