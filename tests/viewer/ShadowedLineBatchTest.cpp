#include "viewer/controls/ShadowedLineBatch.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using kesp::ui::viewer::ShadowedLineBatch;

namespace {

/// Lines 1 pixel wide through pixel centres, with square caps: a line covers its pixels fully, and
/// two segments that meet both cover the pixel of their joint.
QImage Canvas() { return QImage(40, 40, QImage::Format_ARGB32_Premultiplied); }

void Prepare(QPainter& painter)
{
    QPen pen(Qt::red, 1.0, Qt::DashLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::green); // must never fill a line's inside
    painter.setRenderHint(QPainter::Antialiasing, false);
}

QPolygonF Line(std::initializer_list<QPointF> points) { return QPolygonF(points); }

} // namespace

TEST(ShadowedLineBatch, LinesMeetingInAJointAreShadowedOnceAndTheInsideIsNotFilled)
{
    // A vertical curve of two segments meeting at (10.5, 20.5), and a closed triangle.
    const QPolygonF down = Line({{10.5, 5.5}, {10.5, 20.5}});
    const QPolygonF right = Line({{10.5, 20.5}, {10.5, 30.5}});
    const QPolygonF triangle = Line({{20.5, 5.5}, {35.5, 5.5}, {35.5, 20.5}, {20.5, 5.5}});
    QImage batched = Canvas();
    batched.fill(Qt::transparent);
    {
        QPainter painter(&batched);
        Prepare(painter);
        {
            ShadowedLineBatch batch;
            ASSERT_EQ(ShadowedLineBatch::Current(), &batch);
            batch.Add(painter, down, Qt::blue);
            batch.Add(painter, right, Qt::blue);
            batch.Add(painter, triangle, Qt::white);
            // Nothing is drawn until the batch is flushed.
            EXPECT_EQ(batched.pixel(10, 15), 0u);
        }
        EXPECT_EQ(ShadowedLineBatch::Current(), nullptr);
        // The painter is handed back as it came.
        EXPECT_EQ(painter.pen().color(), QColor(Qt::red));
        EXPECT_EQ(painter.pen().style(), Qt::DashLine);
        EXPECT_EQ(painter.brush().color(), QColor(Qt::green));
        EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
    }
    // A shadow pixel holds black at alpha 128 over nothing; a line pixel the line's colour.
    const auto alpha = [&](int x, int y) { return qAlpha(batched.pixel(x, y)); };
    const QColor line = batched.pixelColor(10, 15);
    EXPECT_EQ(line, QColor(Qt::blue));
    EXPECT_EQ(batched.pixelColor(35, 12), QColor(Qt::white));
    const int single = alpha(11, 12); // the shadow of the first segment alone
    EXPECT_NEAR(single, 128, 2);
    // At the joint the two segments' shadows are blended at most once (two blends of 128 would
    // give 192); the second segment is shadowed alike.
    EXPECT_LE(alpha(11, 21), single + 2);
    EXPECT_GT(alpha(11, 21), 64);
    EXPECT_NEAR(alpha(11, 26), single, 2);
    // The triangle's inside stays empty whatever the painter's brush.
    EXPECT_EQ(alpha(31, 12), 0);
}

TEST(ShadowedLineBatch, ALineDrawnAloneLooksAsInABatchAndAnotherPainterFlushesFirst)
{
    const QPolygonF line = Line({{5.5, 5.5}, {30.5, 12.5}, {12.5, 30.5}});
    QImage alone = Canvas();
    alone.fill(Qt::transparent);
    {
        QPainter painter(&alone);
        Prepare(painter);
        ShadowedLineBatch::Draw(painter, line, Qt::yellow);
    }
    QImage batched = Canvas();
    QImage other = Canvas();
    batched.fill(Qt::transparent);
    other.fill(Qt::transparent);
    {
        QPainter first(&batched);
        QPainter second(&other);
        Prepare(first);
        Prepare(second);
        ShadowedLineBatch batch;
        batch.Add(first, line, Qt::yellow);
        // Lines for another painter send the first painter's lines to it at once.
        batch.Add(second, line, Qt::yellow);
        EXPECT_EQ(batched, alone);
        EXPECT_FALSE(batch.IsEmpty());
        batch.Flush();
        EXPECT_TRUE(batch.IsEmpty());
    }
    EXPECT_EQ(other, alone);
    // A line of fewer than two points draws nothing.
    QImage empty = Canvas();
    empty.fill(Qt::transparent);
    {
        QPainter painter(&empty);
        ShadowedLineBatch::Draw(painter, Line({{3, 3}}), Qt::yellow);
        ShadowedLineBatch batch;
        batch.Add(painter, Line({}), Qt::yellow);
        EXPECT_TRUE(batch.IsEmpty());
    }
    QImage clear = Canvas();
    clear.fill(Qt::transparent);
    EXPECT_EQ(empty, clear);
}
