// Where on a mask segment a click lies: the fraction of the segment's length nearest to a point,
// against the segment's length measured finely at the same 0.001 steps.

#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/tools/MaskToolModeHelper.h"

#include <QPointF>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using Vector2 = qvtl::matl::QvVector2_32f;

namespace {

// The handles are offsets from the point, not positions: the curved test adds them to the end
// points before it asks for the reference.
std::shared_ptr<ledra::PathPoint> Point(float x, float y, Vector2 left, Vector2 right)
{
    auto point = ledra::PathPoint::Create(x, y, qvtl::QvID::Null());
    point->Properties()->SetStaticValue("leftHandle", ledra::PropertyValue(left));
    point->Properties()->SetStaticValue("rightHandle", ledra::PropertyValue(right));
    return point;
}

/// The first 0.001 step of the segment's length, measured finely (100000 chords), with the smallest
/// distance to the target.
float ExactReference(QPointF a, QPointF c1, QPointF c2, QPointF b, QPointF target)
{
    // length[i] is the summed chord length from the start to sample i, so length[kFine] stands for
    // the whole segment.
    constexpr int kFine = 100000;
    std::vector<QPointF> points(kFine + 1);
    std::vector<double> length(kFine + 1, 0.0);
    for (int i = 0; i <= kFine; ++i) {
        const double t = double(i) / kFine, u = 1.0 - t;
        points[i] = u * u * u * a + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * b;
        if (i > 0)
            length[i] =
                length[i - 1] + std::hypot(points[i].x() - points[i - 1].x(), points[i].y() - points[i - 1].y());
    }
    float best = 0.0f;
    double bestDistance = 1e30;
    // The wanted length only grows from step to step, so j carries on from where it stopped and
    // the samples are walked once.
    std::size_t j = 1;
    // The steps run from 0 to 999, so the largest answer is 0.999, never 1.
    for (int i = 0; i < 1000; ++i) {
        const double wanted = i * 0.001 * length[kFine];
        while (j < std::size_t(kFine) && length[j] < wanted)
            ++j;
        // Interpolates inside the chord that holds the wanted length: between lengths 10 and 14, a
        // wanted 11 gives f = 0.25. A chord of no length would divide by zero, so its start is
        // taken.
        const double span = length[j] - length[j - 1];
        const double f = span > 0.0 ? (wanted - length[j - 1]) / span : 0.0;
        const QPointF p = points[j - 1] + (points[j] - points[j - 1]) * f;
        const double d = std::hypot(p.x() - target.x(), p.y() - target.y());
        // The strict comparison keeps the first of several equally near steps.
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<float>(i * 0.001);
        }
    }
    return best;
}

} // namespace

TEST(ClosestParameterTest, EndsOfAStraightSegment)
{
    const auto a = Point(0, 0, {0, 0}, {0, 0});
    const auto b = Point(100, 0, {0, 0}, {0, 0});
    EXPECT_FLOAT_EQ(MaskToolModeHelper::ClosestParameter(*a, *b, 100, 0, 0), 0.999f) << "at B";
    EXPECT_FLOAT_EQ(MaskToolModeHelper::ClosestParameter(*a, *b, 0, 0, 0), 0.0f) << "at A";
    // The click lies 10 off the line; its nearest point is 25 along a length of 100, hence 0.25.
    EXPECT_NEAR(MaskToolModeHelper::ClosestParameter(*a, *b, 25, 10, 0), 0.25f, 1e-6f);
    const auto same = Point(0, 0, {0, 0}, {0, 0});
    // Every step falls on the same point, so the first one, 0, stands.
    EXPECT_FLOAT_EQ(MaskToolModeHelper::ClosestParameter(*a, *same, 5, 5, 0), 0.0f) << "a segment of no length";
}

TEST(ClosestParameterTest, CurvedSegmentsAgreeWithTheLengthSampling)
{
    struct Case {
        QPointF a, out, in, b;
    };
    const Case cases[] = {
        {{0, 0}, {150, 0}, {0, -150}, {100, 100}},
        {{-50, 20}, {300, 200}, {-300, 200}, {60, 20}}, // a bulge
        {{10, 10}, {5, 0}, {-200, 0}, {400, -80}}, // slow start, fast end
    };
    for (const auto& c : cases) {
        const auto a = Point(c.a.x(), c.a.y(), {0, 0}, {float(c.out.x()), float(c.out.y())});
        const auto b = Point(c.b.x(), c.b.y(), {float(c.in.x()), float(c.in.y())}, {0, 0});
        for (int k = 0; k < 12; ++k) {
            // The targets walk from a to b in twelve stops, each pushed 30 units off the chord in
            // a direction that turns with k.
            const QPointF target(c.a.x() + (c.b.x() - c.a.x()) * k / 11.0 + 30.0 * std::sin(k),
                                 c.a.y() + (c.b.y() - c.a.y()) * k / 11.0 + 30.0 * std::cos(k));
            const float found = MaskToolModeHelper::ClosestParameter(*a, *b, target.x(), target.y(), 0);
            // The tolerance is two of the 0.001 steps.
            EXPECT_NEAR(found, ExactReference(c.a, c.a + c.out, c.b + c.in, c.b, target), 0.002f)
                << "target " << target.x() << ", " << target.y();
        }
    }
}
