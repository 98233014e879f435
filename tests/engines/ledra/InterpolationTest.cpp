/*
 * Checks how a list of keyframes turns into a value at a given time, and how the handles that
 * shape the curve are computed. One set of parameterised tests runs the same uneven float curve
 * through each listed temporal type and checks general rules: exact values at keyframes, held ends
 * and continuity. The plain tests then pin down particular shapes, other value types and the
 * handle arithmetic with numbers that can be worked out by hand. Handles are offsets from their
 * keyframe, in milliseconds and value units, so an incoming handle has a negative x and an
 * outgoing one a positive x.
 */
#include "engines/ledra/properties/KeyFrameHelper.h"
#include "engines/ledra/properties/KeyFrameList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace kesp::ledra;
using qvtl::matl::QvPoint;

namespace {

// For float lists only: boost::get throws when the stored value has another type. The last
// argument chooses linear light for colours and is left false here.
float At(const KeyFrameList& list, int time)
{
    return boost::get<float>(KeyFrameHelper::ValueAtTime(list, time, false));
}

// The name becomes the suffix of the generated test name, so it must be unique and hold only
// letters, digits and underscores.
struct TypeRow {
    const char* name;
    KeyFrame::KeyFrameTemporalType type;
};

class EachTemporalType : public ::testing::TestWithParam<TypeRow> {
protected:
    void SetUp() override
    {
        // Uneven spacing and a change of direction, all keyframes of the tested type.
        const int times[] = {-200, 0, 100, 400, 450};
        // The segments fall 5 in 200 ms, rise 10 in 100 ms, fall 15 in 300 ms and then stay flat
        // for 50 ms. The steepest straight slope is therefore 0.1 per ms.
        const float values[] = {5.0f, 0.0f, 10.0f, -5.0f, -5.0f};
        for (int i = 0; i < 5; ++i)
            list.Add(KeyFrame::Create(times[i], values[i], GetParam().type));
        // Handles are set only after all five keyframes are in the list, since the defaults are
        // computed from the list. Scaling x and y by different factors changes the slopes: the
        // incoming one becomes a third of the default (0.5 / 1.5) and the outgoing one 1.2 times
        // it (3 / 2.5), so the manual curve is not just a copy of an automatic shape.
        if (GetParam().type == KeyFrame::TemporalManualBezier) {
            for (const KeyFramePtr& k : list) {
                const auto handles =
                    KeyFrameHelper::CalculateDefaultTemporalControlPoints(k->Time(), k->TemporalType(), list);
                k->SetTemporalIncomingControlPoint({handles.first.x * 1.5f, handles.first.y * 0.5f});
                k->SetTemporalOutgoingControlPoint({handles.second.x * 2.5f, handles.second.y * 3.0f});
            }
        }
    }
    KeyFrameList list{PropertyValueType_Float};
};

} // namespace

TEST_P(EachTemporalType, PassesThroughEveryKeyFrameAndHoldsOutside)
{
    // Equality is exact on purpose: at a keyframe's own time the stored value must come back with
    // no rounding from the numeric solution of the curve.
    for (const KeyFramePtr& k : list)
        EXPECT_EQ(At(list, k->Time()), boost::get<float>(k->Value())) << "at " << k->Time();
    // Times are tried both one millisecond outside the ends and very far away. The distance from
    // -200 to 2000000000 is 2000000200, which still fits in a 32-bit int.
    EXPECT_EQ(At(list, -1000000), 5.0f);
    EXPECT_EQ(At(list, -201), 5.0f);
    EXPECT_EQ(At(list, 451), -5.0f);
    EXPECT_EQ(At(list, 2000000000), -5.0f);
}

TEST_P(EachTemporalType, IsContinuousUpToEachKeyFrame)
{
    // Constant keyframes jump, so the closeness check below cannot apply to them: the value is 0
    // at 99 ms and 10 at 100 ms.
    if (GetParam().type == KeyFrame::TemporalConstant) {
        // A hold keeps the previous value up to the next keyframe.
        KeyFramePtr previous;
        for (const KeyFramePtr& k : list) {
            // Nothing comes before the first keyframe, so it has no earlier value to hold and is
            // skipped.
            if (previous) {
                EXPECT_EQ(At(list, k->Time() - 1), boost::get<float>(previous->Value())) << k->Time();
            }
            previous = k;
        }
        return;
    }
    // Values 1 ms from a keyframe are close to it: no slope here exceeds 1 unit per ms.
    for (const KeyFramePtr& k : list) {
        const float v = boost::get<float>(k->Value());
        // For the first and last keyframe one of the two sampled times, -201 or 451, lies outside
        // the list and reads the held end value.
        EXPECT_NEAR(At(list, k->Time() - 1), v, 1.0f) << k->Time();
        EXPECT_NEAR(At(list, k->Time() + 1), v, 1.0f) << k->Time();
    }
    // Equal neighbours stay flat: no automatic shape overshoots a neighbouring value.
    for (int t = 400; t <= 450; ++t)
        EXPECT_NEAR(At(list, t), -5.0f, GetParam().type == KeyFrame::TemporalManualBezier ? 5.0f : 1e-5f);
}

TEST_P(EachTemporalType, FractionalTimesLieBetweenTheirWholeMilliseconds)
{
    // The curve is continuous: a quarter, a half and three quarters of a millisecond fall
    // between the values at the two whole milliseconds around them (and equal them where the
    // curve is flat), and a whole millisecond reads the same in both forms.
    const auto atFraction = [this](double t) { return boost::get<float>(KeyFrameHelper::ValueAtTime(list, t, false)); };
    // No keyframe lies strictly between t and t + 1 for these times, so both whole milliseconds
    // belong to the same segment. The bounds below also need the curve to rise or fall steadily
    // within that millisecond.
    for (int t : {-150, 10, 50, 250, 300}) {
        // The whole-number and fractional forms must agree exactly, not just closely.
        EXPECT_EQ(atFraction(double(t)), At(list, t)) << t;
        const float a = At(list, t);
        const float b = At(list, t + 1);
        for (double f : {0.25, 0.5, 0.75}) {
            const float v = atFraction(t + f);
            EXPECT_GE(v, std::min(a, b) - 1e-4f) << t + f;
            EXPECT_LE(v, std::max(a, b) + 1e-4f) << t + f;
        }
    }
}

// Each row added here runs through all the tests of the fixture. A type whose value jumps at a
// keyframe also needs its own branch in the continuity test, as Constant has.
INSTANTIATE_TEST_SUITE_P(Types, EachTemporalType,
                         ::testing::Values(TypeRow{"Linear", KeyFrame::TemporalLinear},
                                           TypeRow{"Constant", KeyFrame::TemporalConstant},
                                           TypeRow{"Smooth", KeyFrame::TemporalSmooth},
                                           TypeRow{"SmoothIn", KeyFrame::TemporalSmoothIn},
                                           TypeRow{"SmoothOut", KeyFrame::TemporalSmoothOut},
                                           TypeRow{"ManualBezier", KeyFrame::TemporalManualBezier}),
                         [](const ::testing::TestParamInfo<TypeRow>& info) { return std::string(info.param.name); });

TEST(Interpolation, ShapesBetweenKeyFrames)
{
    struct Row {
        const char* name;
        KeyFrame::KeyFrameTemporalType first;
        KeyFrame::KeyFrameTemporalType second;
        int time;
        float expected;
        float tolerance; // the curve is solved numerically; 1e-4 is far below a visible change
    };
    // 0 at 0 ms to 30 at 300 ms.
    const Row rows[] = {
        {"linear middle", KeyFrame::TemporalLinear, KeyFrame::TemporalLinear, 150, 15.0f, 0.0f},
        {"linear quarter", KeyFrame::TemporalLinear, KeyFrame::TemporalLinear, 75, 7.5f, 0.0f},
        {"constant holds", KeyFrame::TemporalConstant, KeyFrame::TemporalLinear, 299, 0.0f, 0.0f},
        {"smooth symmetric middle", KeyFrame::TemporalSmooth, KeyFrame::TemporalSmooth, 150, 15.0f, 1e-4f},
        {"manual without handles is linear", KeyFrame::TemporalManualBezier, KeyFrame::TemporalManualBezier, 75, 7.5f,
         1e-4f},
        {"linear into constant", KeyFrame::TemporalLinear, KeyFrame::TemporalConstant, 150, 15.0f, 0.0f},
    };
    // The keyframe at the start of a segment decides whether it holds. Constant first stays at 0
    // up to 299 ms, while Constant second leaves the segment before it linear, with 15 at 150 ms.
    // A tolerance of 0 demands the exact value.
    for (const Row& row : rows) {
        KeyFrameList list(PropertyValueType_Float);
        list.Add(KeyFrame::Create(0, 0.0f, row.first));
        list.Add(KeyFrame::Create(300, 30.0f, row.second));
        EXPECT_NEAR(At(list, row.time), row.expected, row.tolerance) << row.name;
    }

    // Ease: flat at both ends, slower than linear early and faster late.
    KeyFrameList ease(PropertyValueType_Float);
    ease.Add(KeyFrame::Create(0, 0.0f, KeyFrame::TemporalSmooth));
    ease.Add(KeyFrame::Create(300, 30.0f, KeyFrame::TemporalSmooth));
    // A straight line would give 3 at 30 ms and 27 at 270 ms, so these two checks fail for a
    // linear curve.
    EXPECT_LT(At(ease, 30), 3.0f);
    EXPECT_GT(At(ease, 270), 27.0f);
    // Starting below the lowest value lets the first comparison pass; from then on the curve may
    // never step back.
    float previous = -1.0f;
    for (int t = 0; t <= 300; ++t) {
        const float v = At(ease, t);
        EXPECT_GE(v, previous) << t;
        previous = v;
    }

    // Smooth in: flat arriving, linear leaving.
    KeyFrameList easeIn(PropertyValueType_Float);
    easeIn.Add(KeyFrame::Create(0, 0.0f, KeyFrame::TemporalLinear));
    easeIn.Add(KeyFrame::Create(300, 30.0f, KeyFrame::TemporalSmoothIn));
    // Arriving flat means most of the rise happens early, so the middle is above the linear 15.
    EXPECT_GT(At(easeIn, 150), 15.0f);
    // A linear arrival would read 29.9 here, outside the tolerance, so only a flat one passes.
    EXPECT_NEAR(At(easeIn, 299), 30.0f, 0.01f);

    // Manual handles: the outgoing handle of the first keyframe pulls the curve up.
    KeyFrameList manual(PropertyValueType_Float);
    KeyFramePtr a = KeyFrame::Create(0, 0.0f, KeyFrame::TemporalManualBezier);
    a->SetTemporalOutgoingControlPoint({100.0f, 60.0f});
    manual.Add(a);
    manual.Add(KeyFrame::Create(300, 30.0f, KeyFrame::TemporalManualBezier));
    // The straight line gives 15 at this time, so a value above 20 shows that the handle is used.
    EXPECT_GT(At(manual, 150), 20.0f);
    // A handle longer than its segment is shortened along its direction instead of folding time back.
    a->SetTemporalOutgoingControlPoint({900.0f, 0.0f});
    // The handle is 900 ms long in a 300 ms segment. If time folded back, one time could match
    // several points of the curve; the samples taken every 10 ms must therefore never fall.
    for (int t = 0; t < 300; t += 10)
        EXPECT_LE(At(manual, t), At(manual, t + 10)) << t;
}

TEST(Interpolation, ValuesOfSeveralComponentsAndHeldValues)
{
    KeyFrameList points(PropertyValueType_Point2);
    points.Add(KeyFrame::Create(0, QvPoint<2, float>{0.0f, 0.0f}, KeyFrame::TemporalLinear));
    points.Add(KeyFrame::Create(100, QvPoint<2, float>{10.0f, -20.0f}, KeyFrame::TemporalLinear));
    const auto mid = boost::get<QvPoint<2, float>>(KeyFrameHelper::ValueAtTime(points, 50, false));
    EXPECT_FLOAT_EQ(mid.x, 5.0f);
    EXPECT_FLOAT_EQ(mid.y, -10.0f);

    // A spatial Bézier bends the path but keeps the ends.
    points.FirstByTime()->SetSpatialType(KeyFrame::SpatialManualBezier);
    // The handle pulls y upwards by 30 while the straight path goes down to -20, so the point at
    // half time must lie above the straight path's -10.
    points.FirstByTime()->SetSpatialOutgoingControlPoint({0.0f, 30.0f, 0.0f});
    const auto bent = boost::get<QvPoint<2, float>>(KeyFrameHelper::ValueAtTime(points, 50, false));
    EXPECT_GT(bent.y, mid.y);
    const auto end = boost::get<QvPoint<2, float>>(KeyFrameHelper::ValueAtTime(points, 100, false));
    EXPECT_EQ(end.x, 10.0f);
    EXPECT_EQ(end.y, -20.0f);

    // Auto Bézier rounds the corner of a path and still passes through its keyframes.
    KeyFrameList corner(PropertyValueType_Point2);
    const QvPoint<2, float> cornerPoints[] = {{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 100.0f}};
    for (int i = 0; i < 3; ++i) {
        KeyFramePtr k = KeyFrame::Create(i * 100, cornerPoints[i], KeyFrame::TemporalLinear);
        k->SetSpatialType(KeyFrame::SpatialAutoBezier);
        corner.Add(k);
    }
    const auto atCorner = boost::get<QvPoint<2, float>>(KeyFrameHelper::ValueAtTime(corner, 100, false));
    EXPECT_EQ(atCorner.x, 100.0f);
    EXPECT_EQ(atCorner.y, 0.0f);
    // Both ends of the first segment have y = 0, so a straight path would stay at 0. The tangent
    // at the corner runs along the diagonal between its neighbours, (0, 0) to (100, 100), which
    // puts the incoming handle below the line and y below 0.
    const auto beforeCorner = boost::get<QvPoint<2, float>>(KeyFrameHelper::ValueAtTime(corner, 75, false));
    EXPECT_LT(beforeCorner.y, 0.0f) << "the path swings out before the corner";
    // The same tangent carries the path past x = 100 after the corner.
    const auto afterCorner = boost::get<QvPoint<2, float>>(KeyFrameHelper::ValueAtTime(corner, 125, false));
    EXPECT_GT(afterCorner.x, 100.0f);

    KeyFrameList colors(PropertyValueType_Color);
    colors.Add(KeyFrame::Create(0, KespColor(0, 0, 0, 1, false), KeyFrame::TemporalLinear));
    colors.Add(KeyFrame::Create(100, KespColor(1, 1, 1, 1, false), KeyFrame::TemporalLinear));
    const auto display = boost::get<KespColor>(KeyFrameHelper::ValueAtTime(colors, 50, false));
    // Black and white are the same in both encodings, so only the space used for mixing differs.
    // Half way in linear light is about 0.735 as a display value, hence the check against 0.7
    // below.
    const auto linear = boost::get<KespColor>(KeyFrameHelper::ValueAtTime(colors, 50, true));
    EXPECT_NEAR(display.R(false), 0.5f, 1e-6f);
    EXPECT_NEAR(linear.R(true), 0.5f, 1e-5f); // through the sRGB curve and back in float
    EXPECT_GT(linear.R(false), 0.7f);

    KeyFrameList ints(PropertyValueType_Int);
    ints.Add(KeyFrame::Create(0, 0, KeyFrame::TemporalLinear));
    ints.Add(KeyFrame::Create(100, 3, KeyFrame::TemporalLinear));
    EXPECT_EQ(boost::get<int>(KeyFrameHelper::ValueAtTime(ints, 50, false)), 2) << "1.5 rounds away from zero";
    EXPECT_EQ(boost::get<int>(KeyFrameHelper::ValueAtTime(ints, 49, false)), 1);

    KeyFrameList texts(PropertyValueType_String);
    texts.Add(KeyFrame::Create(0, std::wstring(L"a"), KeyFrame::TemporalLinear));
    texts.Add(KeyFrame::Create(100, std::wstring(L"b"), KeyFrame::TemporalLinear));
    // Values that cannot be mixed are held like a constant keyframe even though the type is
    // Linear: "a" lasts through 99 ms and "b" starts exactly at 100 ms.
    EXPECT_FALSE(texts.CanTemporallyInterpolate());
    EXPECT_EQ(boost::get<std::wstring>(KeyFrameHelper::ValueAtTime(texts, 99, false)), L"a");
    EXPECT_EQ(boost::get<std::wstring>(KeyFrameHelper::ValueAtTime(texts, 100, false)), L"b");
}

TEST(KeyFrameHelper, HandleComputations)
{
    KeyFrameList list(PropertyValueType_Float);
    list.Add(KeyFrame::Create(0, 0.0f, KeyFrame::TemporalLinear));
    KeyFramePtr middle = KeyFrame::Create(300, 30.0f, KeyFrame::TemporalLinear);
    list.Add(middle);
    list.Add(KeyFrame::Create(600, 90.0f, KeyFrame::TemporalLinear));

    // Linear handles reach a third of the way to each neighbour. The previous keyframe is 300 ms
    // and 30 units away, giving (-100, -10); the next is 300 ms and 60 units away, giving (100,
    // 20).
    auto linear = KeyFrameHelper::CalculateTemporalControlPoints(middle, list);
    EXPECT_FLOAT_EQ(linear.first.x, -100.0f);
    EXPECT_FLOAT_EQ(linear.first.y, -10.0f);
    EXPECT_FLOAT_EQ(linear.second.x, 100.0f);
    EXPECT_FLOAT_EQ(linear.second.y, 20.0f);

    middle->SetTemporalType(KeyFrame::TemporalSmooth);
    auto smooth = KeyFrameHelper::CalculateTemporalControlPoints(middle, list);
    // A smooth keyframe takes the slope between its two neighbours, (90 - 0) / (600 - 0) = 0.15,
    // on both sides, so the curve has no kink there.
    EXPECT_FLOAT_EQ(smooth.first.y / smooth.first.x, 90.0f / 600.0f);
    EXPECT_FLOAT_EQ(smooth.second.y / smooth.second.x, 90.0f / 600.0f);
    // At a peak the tangent is flat.
    list.Set(600, 0.0f);
    // With the neighbours now both at 0 the slope between them is 0, whatever the value of the
    // keyframe in the middle.
    smooth = KeyFrameHelper::CalculateTemporalControlPoints(middle, list);
    EXPECT_FLOAT_EQ(smooth.first.y, 0.0f);
    EXPECT_FLOAT_EQ(smooth.second.y, 0.0f);
    list.Set(600, 90.0f);

    auto edge = KeyFrameHelper::CalculateTemporalControlPoints(list.FirstByTime(), nullptr, middle);
    EXPECT_EQ(edge.first, (KeyFrame::TemporalControlPoint{0.0f, 0.0f})) << "no neighbour, no handle";

    // Locking turns the opposite handle onto the same line but keeps its time length. The moved
    // handle has slope -10 / -50 = 0.2, so the 80 ms handle gets y = 80 * 0.2 = 16.
    const auto locked = KeyFrameHelper::CalculateLockedTemporalControlPoint(300, {-50.0f, -10.0f}, {80.0f, 0.0f});
    EXPECT_FLOAT_EQ(locked.x, 80.0f);
    EXPECT_FLOAT_EQ(locked.y, 16.0f);
    // A zero opposite handle has no length to keep, so a third of the span is used: -300 / 3 =
    // -100, and -100 * 0.2 = -20.
    const auto lockedNew = KeyFrameHelper::CalculateLockedTemporalControlPoint(-300, {50.0f, 10.0f}, {0.0f, 0.0f});
    EXPECT_FLOAT_EQ(lockedNew.x, -100.0f);
    EXPECT_FLOAT_EQ(lockedNew.y, -20.0f);

    // Influence is the handle's time length as a percentage of the segment: 150 of 300 ms is 50.
    // With no keyframe, the third argument comes back unchanged.
    EXPECT_FLOAT_EQ(KeyFrameHelper::CalculateTemporalInfluence(list.FirstByTime(), 300, 5.0f, {-150.0f, 3.0f}), 50.0f);
    EXPECT_FLOAT_EQ(KeyFrameHelper::CalculateTemporalInfluence(nullptr, 300, 5.0f, {-150.0f, 3.0f}), 5.0f);

    // In space the result points the opposite way and keeps its own length. The direction (3, 4)
    // has length 5 and the other handle has length 10, which gives (-6, -8).
    const auto spatial = KeyFrameHelper::CalculateLockedSpatialControlPoint({3.0f, 4.0f, 0.0f}, {0.0f, 10.0f, 0.0f});
    EXPECT_FLOAT_EQ(spatial.x, -6.0f);
    EXPECT_FLOAT_EQ(spatial.y, -8.0f);
}

TEST(KeyFrameHelper, WhichSideOfAKeyFrameEachTemporalTypeShapes)
{
    // 0 at 0 ms, the keyframe under test 10 at 100 ms, 50 at 300 ms: the chords rise 0.1 and 0.2 per ms.
    struct Row {
        KeyFrame::KeyFrameTemporalType type;
        float inSlope; // value per ms of the incoming handle
        float outSlope; // value per ms of the outgoing handle; NAN for none
    };
    // Slope between the two neighbours, from 0 at 0 ms to 50 at 300 ms, about 0.167 per ms.
    const float smooth = 50.0f / 300.0f;
    const Row rows[] = {
        {KeyFrame::TemporalLinear, 0.1f, 0.2f},     {KeyFrame::TemporalConstant, 0.1f, NAN},
        {KeyFrame::TemporalSmooth, smooth, smooth}, {KeyFrame::TemporalSmoothIn, 0.0f, 0.2f},
        {KeyFrame::TemporalSmoothOut, 0.1f, 0.0f},
    };
    for (const Row& row : rows) {
        KeyFrameList list(PropertyValueType_Float);
        list.Add(KeyFrame::Create(0, 0.0f, KeyFrame::TemporalLinear));
        KeyFramePtr k = KeyFrame::Create(100, 10.0f, row.type);
        list.Add(k);
        list.Add(KeyFrame::Create(300, 50.0f, KeyFrame::TemporalLinear));
        const auto handles = KeyFrameHelper::CalculateTemporalControlPoints(k, list);
        // The sign of x is checked before the slope, because a handle on the wrong side can have
        // the right slope and an x of zero would spoil the division.
        EXPECT_LT(handles.first.x, 0.0f) << row.type;
        EXPECT_NEAR(handles.first.y / handles.first.x, row.inSlope, 1e-6f) << row.type; // float division
        // NAN compares unequal even to itself, so it has to be tested with isnan.
        if (std::isnan(row.outSlope)) {
            EXPECT_EQ(handles.second, (KeyFrame::TemporalControlPoint{0.0f, 0.0f})) << row.type;
        } else {
            EXPECT_GT(handles.second.x, 0.0f) << row.type;
            EXPECT_NEAR(handles.second.y / handles.second.x, row.outSlope, 1e-6f) << row.type;
        }
        // The curve is flat next to an eased side; a constant keyframe holds to the next one.
        const auto at = [&](int t) { return boost::get<float>(KeyFrameHelper::ValueAtTime(list, t, false)); };
        // A linear arrival with slope 0.1 would still be 0.1 below the keyframe at 99 ms, which is
        // over the limit.
        if (row.type == KeyFrame::TemporalSmoothIn) {
            EXPECT_LT(10.0f - at(99), 0.05f);
        }
        if (row.type == KeyFrame::TemporalSmoothOut) {
            EXPECT_LT(at(101) - 10.0f, 0.05f);
        }
        if (row.type == KeyFrame::TemporalConstant) {
            EXPECT_EQ(at(299), 10.0f);
        }
    }

    // A manual Bézier keyframe keeps its stored handles.
    KeyFrameList list(PropertyValueType_Float);
    list.Add(KeyFrame::Create(-300, 0.0f, KeyFrame::TemporalLinear));
    KeyFramePtr manual = KeyFrame::Create(-100, 10.0f, KeyFrame::TemporalManualBezier);
    // These handles slope against the rising values, so they cannot be mistaken for computed ones.
    manual->SetTemporalIncomingControlPoint({-20.0f, 7.0f});
    manual->SetTemporalOutgoingControlPoint({40.0f, -3.0f});
    list.Add(manual);
    list.Add(KeyFrame::Create(0, 50.0f, KeyFrame::TemporalLinear));
    const auto stored = KeyFrameHelper::CalculateTemporalControlPoints(manual, list);
    EXPECT_EQ(stored.first, (KeyFrame::TemporalControlPoint{-20.0f, 7.0f}));
    EXPECT_EQ(stored.second, (KeyFrame::TemporalControlPoint{40.0f, -3.0f}));
}
