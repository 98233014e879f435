// The bars' edged rectangles drawn with fills give the very pixels of a body drawn with a
// cosmetic outline, for opaque and see-through bodies, wide and narrow bars, at any fraction.

#include "sequence/timeline/EdgePainting.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using kesp::ui::sequence::DrawEdgedRect;

QImage Blank()
{
    QImage image(240, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(27, 27, 27));
    return image;
}

/// What the painter's own outline gives: the body in its brush, edged by a cosmetic pen.
QImage Outlined(const QRectF& rect, const QColor& edge, const QBrush& fill)
{
    QImage image = Blank();
    QPainter painter(&image);
    QPen pen(edge, 0);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(fill);
    painter.drawRect(rect);
    return image;
}

QImage Edged(const QRectF& rect, const QColor& edge, const QBrush& fill)
{
    QImage image = Blank();
    QPainter painter(&image);
    DrawEdgedRect(&painter, rect, edge, fill);
    return image;
}

TEST(EdgePainting, EdgedRectanglesMatchTheCosmeticOutlineAtAnyFractionAndWidth)
{
    const QColor dark(27, 27, 27);
    const QColor plane(230, 200, 40);
    const struct {
        const char* name;
        QColor edge;
        QBrush fill;
    } bodies[] = {
        {"opaque", dark, QBrush(QColor(43, 63, 97))},
        {"see-through", dark, QBrush(QColor(0, 66, 52, 128))},
        {"hatched", dark, QBrush(QColor(86, 104, 115), Qt::BDiagPattern)},
        {"opaque, edged light", plane, QBrush(QColor(43, 63, 97))},
        {"see-through, edged light", plane, QBrush(QColor(0, 66, 52, 128))},
        // A plane's swatch: edged in its own colour.
        {"edged in its own colour", plane, QBrush(plane)},
    };
    std::mt19937 random(20261231);
    std::uniform_real_distribution<double> x(0.0, 150.0);
    std::uniform_real_distribution<double> y(0.0, 60.0);
    std::uniform_real_distribution<double> narrow(1.0, 6.0);
    std::uniform_real_distribution<double> wide(1.0, 80.0);
    std::uniform_real_distribution<double> tall(1.0, 55.0);
    for (const auto& body : bodies) {
        SCOPED_TRACE(body.name);
        const QColor& edge = body.edge;
        int differing = 0;
        for (int i = 0; i < 1500; ++i) {
            const QRectF rect(x(random), y(random), i % 2 ? narrow(random) : wide(random), tall(random));
            if (Edged(rect, edge, body.fill) != Outlined(rect, edge, body.fill)) {
                ++differing;
                ADD_FAILURE() << "rectangle " << rect.x() << ", " << rect.y() << ", " << rect.width() << " x "
                              << rect.height();
                if (differing > 5)
                    return;
            }
        }
        // And on whole pixels, where the edges fall on the rectangle's own corners.
        for (int w = 1; w < 8; ++w) {
            const QRectF rect(10, 10, w, 30);
            EXPECT_EQ(Edged(rect, edge, body.fill), Outlined(rect, edge, body.fill)) << w;
        }
    }
}

TEST(EdgePainting, ABoxEdgedInItsOwnColourCoversTheWholePixelsFromItsFirstEdgeToItsLast)
{
    const QColor plane(230, 200, 40);
    const QRgb background = Blank().pixel(0, 0);
    const QRectF rects[] = {{10, 10, 30, 20}, {10.5, 7.25, 12.6, 9.9}, {3.9, 2.1, 1.2, 1.0}, {100.2, 50.7, 0.5, 3}};
    for (const QRectF& rect : rects) {
        SCOPED_TRACE(testing::Message() << rect.x() << ", " << rect.y() << ", " << rect.width() << " x "
                                        << rect.height());
        const QImage image = Edged(rect, plane, QBrush(plane));
        // A cosmetic pen puts an edge at x in pixel floor(x): the box runs from the first edge's
        // pixel to the last one's, both included.
        const int left = int(std::floor(rect.left()));
        const int right = int(std::floor(rect.right()));
        const int top = int(std::floor(rect.top()));
        const int bottom = int(std::floor(rect.bottom()));
        int wrong = 0;
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px) {
                const bool inside = px >= left && px <= right && py >= top && py <= bottom;
                wrong += image.pixel(px, py) != (inside ? plane.rgba() : background) ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
