// The stored timeline zoom of a composite shot comes from the project file: whatever it holds,
// the panel gets a zoom within its scale slider's range.

#include "composition/panel/TimelineZoom.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kesp::ui::composition;

TEST(TimelineZoomTest, StoredZoomIsMadeSafeForTheSliderAndTheViews)
{
    struct Case {
        double stored;
        double zoom;
        int slider;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& each :
         {Case{0.5, 0.5, 50}, Case{0.0, 0.0, 0}, Case{0.29, 0.29, 29}, Case{0.99, 0.99, 99}, Case{1.0, 0.99, 99},
          Case{-3.0, 0.0, 0}, Case{1e300, 0.99, 99}, Case{-1e300, 0.0, 0}, Case{inf, 0.99, 99}, Case{-inf, 0.99, 99},
          Case{std::numeric_limits<double>::quiet_NaN(), 0.99, 99}}) {
        const double zoom = RestoredTimelineZoom(each.stored, 0, 99);
        EXPECT_DOUBLE_EQ(zoom, each.zoom) << each.stored;
        EXPECT_EQ(TimelineZoomSliderValue(zoom), each.slider) << each.stored;
    }
    EXPECT_DOUBLE_EQ(RestoredTimelineZoom(std::numeric_limits<double>::quiet_NaN(), 0, 200), DefaultTimelineZoom);
}
