// The top auto-hide taskbar test: only an auto-hiding taskbar at the top edge answers false.

#include "common/TopAutoHideTaskbar.h"
#include "platform/AppBarState.h"

#include <gtest/gtest.h>

using kesp::platform::AppBarState;
using kesp::ui::common::IsNotTopAutoHideTaskbar;

// The answer is false only when three things hold together: the state is auto-hide, the position
// is known and the edge is the top.
TEST(TopAutoHideTaskbarTest, AnswersOfTheDesktop)
{
    struct Case {
        const char* name;
        int state;
        bool positionKnown;
        int edge;
        bool expected;
    };
    // The state has to equal AutoHide exactly: AutoHide combined with AlwaysOnTop at the top edge
    // still answers true. When the position query failed, the edge is ignored, so EdgeTop in the
    // last case does not count.
    const Case cases[] = {
        {"unknown", AppBarState::Unknown, false, AppBarState::EdgeTop, true},
        {"always visible", 0, true, AppBarState::EdgeTop, true},
        {"always on top", AppBarState::AlwaysOnTop, true, AppBarState::EdgeTop, true},
        {"auto-hide and always on top", AppBarState::AutoHide | AppBarState::AlwaysOnTop, true, AppBarState::EdgeTop,
         true},
        {"auto-hide at the bottom", AppBarState::AutoHide, true, AppBarState::EdgeBottom, true},
        {"auto-hide at the left", AppBarState::AutoHide, true, AppBarState::EdgeLeft, true},
        {"auto-hide at the right", AppBarState::AutoHide, true, AppBarState::EdgeRight, true},
        {"auto-hide at the top", AppBarState::AutoHide, true, AppBarState::EdgeTop, false},
        {"auto-hide, position query failed", AppBarState::AutoHide, false, AppBarState::EdgeTop, true},
    };
    for (const Case& c : cases) {
        // Names the failing case, since the checks of the whole table share one line.
        SCOPED_TRACE(c.name);
        AppBarState answer;
        answer.state = c.state;
        answer.positionKnown = c.positionKnown;
        answer.edge = c.edge;
        EXPECT_EQ(IsNotTopAutoHideTaskbar(answer), c.expected);
    }
}

// X11 desktops give no taskbar state: the desktop's answer is "unknown" and the test is true.
TEST(TopAutoHideTaskbarTest, ThisDesktopCannotTell)
{
    const AppBarState answer = kesp::platform::QueryAppBarState();
    EXPECT_EQ(answer.state, AppBarState::Unknown);
    EXPECT_FALSE(answer.positionKnown);
    // Called without an answer, the function uses the desktop's own, so an unknown state gives
    // true as in the table's first case.
    EXPECT_TRUE(IsNotTopAutoHideTaskbar());
}
