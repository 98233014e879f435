/*
 * Checks keyframe arithmetic against tables of cases worked out by hand. The first test turns
 * frames, sub-frames and milliseconds into audio sample numbers. The second derives the handles on
 * both sides of a keyframe from its temporal type and its neighbours, then samples the resulting
 * curve.
 */
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/properties/KeyFrameHelper.h"
#include "engines/ledra/properties/KeyFrameList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace kesp::ledra;

TEST(KespTime, SampleNumberIsTheSampleThatHoldsTheTime)
{
    struct Row {
        const char* name;
        double rate;
        int sampleRate;
        int source; // 0 frame, 1 sub-frame, 2 milliseconds
        double value;
        std::int64_t expected;
    };
    const Row rows[] = {
        {"frame 0", 25.0, 48000, 0, 0, 0},
        {"frame 1 at 25", 25.0, 48000, 0, 1, 1920},
        {"frame 1 at 29.97", 29.97, 48000, 0, 1, 1601}, // 1601.6 samples
        {"frame -1 at 29.97", 29.97, 48000, 0, -1, -1602},
        {"half frame at 25", 25.0, 44100, 1, 0.5, 882},
        {"1 ms", 30.0, 48000, 2, 1, 48},
        {"-1 ms", 30.0, 44100, 2, -1, -45}, // -44.1 samples
        {"an hour of frames", 30.0, 96000, 0, 30 * 3600, std::int64_t(96000) * 3600},
        {"far frame at an uneven rate", 12.345678, 192000, 0, 2000000000, 31104002550528},
    };
    for (const Row& row : rows) {
        KespTime time(row.rate, row.sampleRate);
        if (row.source == 0)
            time.SetFrame(static_cast<FrameNumber>(row.value));
        else if (row.source == 1)
            time.SetSubFrame(row.value);
        else
            time.SetMilliseconds(static_cast<TimeMs>(row.value));
        EXPECT_EQ(time.SampleNumber(), row.expected) << row.name;
    }
}

TEST(KeyFrameHelper, WhichSideOfAKeyFrameEachTemporalTypeShapes)
{
    // 0 at 0 ms, the keyframe under test 10 at 100 ms, 50 at 300 ms: the chords rise 0.1 and 0.2 per ms.
    struct Row {
        KeyFrame::KeyFrameTemporalType type;
        float inSlope;  // value per ms of the incoming handle
        float outSlope; // value per ms of the outgoing handle; NAN for none
    };
    // A smooth keyframe takes the slope of the chord between its neighbours, (50 - 0) / (300 - 0),
    // about 0.167 per ms, on both sides, so the curve has no kink there.
    const float smooth = 50.0f / 300.0f;
    const Row rows[] = {
        {KeyFrame::TemporalLinear, 0.1f, 0.2f},
        {KeyFrame::TemporalConstant, 0.1f, NAN},
        {KeyFrame::TemporalSmooth, smooth, smooth},
        {KeyFrame::TemporalSmoothIn, 0.0f, 0.2f},
        {KeyFrame::TemporalSmoothOut, 0.1f, 0.0f},
    };
    for (const Row& row : rows) {
        KeyFrameList list(PropertyValueType_Float);
        list.Add(KeyFrame::Create(0, 0.0f, KeyFrame::TemporalLinear));
        KeyFramePtr k = KeyFrame::Create(100, 10.0f, row.type);
        list.Add(k);
        list.Add(KeyFrame::Create(300, 50.0f, KeyFrame::TemporalLinear));
        // Handles are offsets from the keyframe, so the incoming x is negative. The neighbours
        // must be in the list first, as the slopes come from them.
        const auto handles = KeyFrameHelper::CalculateTemporalControlPoints(k, list);
        EXPECT_LT(handles.first.x, 0.0f) << row.type;
        EXPECT_NEAR(handles.first.y / handles.first.x, row.inSlope, 1e-6f) << row.type; // float division
        // NAN equals nothing, itself included, so the row without an outgoing handle is picked out
        // with isnan. Its handle is zero, and y / x would be 0 / 0.
        if (std::isnan(row.outSlope)) {
            EXPECT_EQ(handles.second, (KeyFrame::TemporalControlPoint{0.0f, 0.0f})) << row.type;
        } else {
            EXPECT_GT(handles.second.x, 0.0f) << row.type;
            EXPECT_NEAR(handles.second.y / handles.second.x, row.outSlope, 1e-6f) << row.type;
        }
        // The curve is flat next to an eased side; a constant keyframe holds to the next one.
        const auto at = [&](int t) { return boost::get<float>(KeyFrameHelper::ValueAtTime(list, t, false)); };
        if (row.type == KeyFrame::TemporalSmoothIn) {
            // A straight approach would be 0.1 below the key at 99 ms, twice the limit.
            EXPECT_LT(10.0f - at(99), 0.05f);
        }
        if (row.type == KeyFrame::TemporalSmoothOut) {
            // A straight departure would already have risen by 0.2.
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
    // These slopes match no chord: the incoming chord rises 0.05 per ms, this handle falls.
    // Recomputed handles would therefore show.
    manual->SetTemporalIncomingControlPoint({-20.0f, 7.0f});
    manual->SetTemporalOutgoingControlPoint({40.0f, -3.0f});
    list.Add(manual);
    list.Add(KeyFrame::Create(0, 50.0f, KeyFrame::TemporalLinear));
    const auto stored = KeyFrameHelper::CalculateTemporalControlPoints(manual, list);
    EXPECT_EQ(stored.first, (KeyFrame::TemporalControlPoint{-20.0f, 7.0f}));
    EXPECT_EQ(stored.second, (KeyFrame::TemporalControlPoint{40.0f, -3.0f}));
}
