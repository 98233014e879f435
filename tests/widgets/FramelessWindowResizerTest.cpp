/*
 * Simulates mouse input to check how a frameless dialog shows resize cursors and follows a drag on
 * its border strips. A fixture opens a dialog at a known rectangle, finds strips by position and,
 * after each test, destroys the dialog and requires that no override cursor remains on the
 * application. Two parameter tables drive most of the checks: one pairs spots on a strip with
 * cursor shapes, the other pairs drags with the rectangle they must end in. Separate cases cover
 * leaving the strip during a drag, a maximized window and a resizer without a dialog.
 */
#include "widgets/FramelessWindowResizer.h"

#include "WindowInput.h"
#include "widgets/KespDialog.h"
#include "widgets/WindowBorder.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <gtest/gtest.h>

#include <vector>

using namespace kesp::ui::common;

namespace {

// Right and bottom lie at 100 + 400 = 500 and 80 + 300 = 380; the drag results below are worked
// out from these numbers.
const QRect kStart(100, 80, 400, 300);
// Width is 200 + 2 x 3 for strips + 2 x 1 for margins = 208; height is 100 + 30 for the title bar
// + 6 + 2 = 138.
const QSize kMinimum(208, 138); // content minimum 200 x 100, plus strips, margins and title bar

// Returns BlankCursor when no override is set. No row expects that shape, so a missing cursor
// fails the comparison.
Qt::CursorShape OverrideShape()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::BlankCursor;
}

/// A resizable dialog at `kStart` whose content may shrink to 200 x 100.
class ResizableDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dialog = new KespDialog("Relink Files", nullptr, Resizable);
        m_dialog->ContentWidget()->setMinimumSize(200, 100);
        m_dialog->setGeometry(kStart);
        m_dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.data()));
        // The window system may apply the geometry late, and drags are measured from kStart, so
        // the test must not begin before it holds.
        ASSERT_TRUE(zdtest::WaitFor([&] { return m_dialog->geometry() == kStart; }));
        ASSERT_EQ(m_dialog->minimumSize(), kMinimum);
    }
    void TearDown() override
    {
        // Closing deletes the dialog through a deferred event, which is flushed here so that the
        // dialog is gone before the cursor check.
        if (m_dialog) {
            m_dialog->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        ASSERT_EQ(QApplication::overrideCursor(), nullptr) << "every resize cursor is reverted";
    }

    WindowBorder* Strip(int position) const
    {
        for (WindowBorder* border : m_dialog->findChildren<WindowBorder*>()) {
            if (border->Position() == position)
                return border;
        }
        return nullptr;
    }
    /// A point of a strip; a negative coordinate counts from the strip's far end.
    static QPoint At(QWidget* strip, QPoint p)
    {
        // On a strip 400 wide, x = -6 becomes 394, the sixth pixel from the right end.
        if (p.x() < 0)
            p.setX(strip->width() + p.x());
        if (p.y() < 0)
            p.setY(strip->height() + p.y());
        return p;
    }
    // The content is never smaller than 200 x 100, so (50, 50) stays inside it even after a drag
    // to the minimum.
    void LeaveToContent() { zdtest::Move(m_dialog->ContentWidget(), QPoint(50, 50)); }

    QPointer<KespDialog> m_dialog;
};

struct CursorRow {
    int strip;
    QPoint point;
    Qt::CursorShape cursor;
};

// The base is a plain fixture shared with the TEST_F cases, so the parameter has to come in
// through WithParamInterface.
class ResizeCursor : public ResizableDialog, public ::testing::WithParamInterface<CursorRow> { };

TEST_P(ResizeCursor, ShowsTheCursorOfTheEdgeOrCornerUnderTheMouse)
{
    const CursorRow row = GetParam();
    WindowBorder* strip = Strip(row.strip);
    ASSERT_NE(strip, nullptr);
    zdtest::Move(strip, At(strip, row.point));
    EXPECT_EQ(OverrideShape(), row.cursor);
    LeaveToContent();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "leaving with no button held reverts the cursor";
}

// Several rows sit on either side of the point where a corner ends: on the top strip x = 6 is
// still corner and x = 7 is edge, on the left strip y = 3 and y = 4. Counted from the bottom, the
// left strip's corner holds at -9 and is over at -10. Opposite corners share one diagonal cursor.
INSTANTIATE_TEST_SUITE_P(
    Spots, ResizeCursor,
    ::testing::Values(
        CursorRow{BorderTop, {6, 1}, Qt::SizeFDiagCursor}, CursorRow{BorderTop, {7, 1}, Qt::SizeVerCursor},
        CursorRow{BorderTop, {-6, 1}, Qt::SizeBDiagCursor}, CursorRow{BorderTop, {-7, 1}, Qt::SizeVerCursor},
        CursorRow{BorderBottom, {6, 1}, Qt::SizeBDiagCursor}, CursorRow{BorderBottom, {-6, 1}, Qt::SizeFDiagCursor},
        CursorRow{BorderBottom, {100, 1}, Qt::SizeVerCursor}, CursorRow{BorderLeft, {1, 3}, Qt::SizeFDiagCursor},
        CursorRow{BorderLeft, {1, 4}, Qt::SizeHorCursor}, CursorRow{BorderLeft, {1, -9}, Qt::SizeBDiagCursor},
        CursorRow{BorderLeft, {1, -10}, Qt::SizeHorCursor}, CursorRow{BorderRight, {1, 3}, Qt::SizeBDiagCursor},
        CursorRow{BorderRight, {1, -9}, Qt::SizeFDiagCursor}, CursorRow{BorderRight, {1, 100}, Qt::SizeHorCursor}));

struct ResizeRow {
    // Ends up in the test's name, so it must be unique and contain only letters, digits and
    // underscores.
    const char* name;
    int strip;
    QPoint point;
    std::vector<QPoint> steps; // mouse offsets from the press, one move each
    QRect expected;
};

class ResizeDrag : public ResizableDialog, public ::testing::WithParamInterface<ResizeRow> { };

TEST_P(ResizeDrag, FollowsTheMouseAndStopsAtTheMinimum)
{
    const ResizeRow& row = GetParam();
    WindowBorder* strip = Strip(row.strip);
    ASSERT_NE(strip, nullptr);
    const QPoint local = At(strip, row.point);
    // Taken once, before the drag: the strip moves with the window, so mapping the point again
    // later would shift the base of the offsets.
    const QPoint pressGlobal = strip->mapToGlobal(local);
    zdtest::Move(strip, local);
    zdtest::Press(strip, local);
    // The pause lets each move be handled before the next, which matters where the result depends
    // on an earlier step, as in TopLeftClamps.
    for (const QPoint& step : row.steps) {
        zdtest::MoveGlobal(m_dialog, pressGlobal + step);
        QTest::qWait(30);
    }
    EXPECT_TRUE(zdtest::WaitFor([&] { return m_dialog->geometry() == row.expected; }, 20000))
        << "got " << m_dialog->geometry().x() << "," << m_dialog->geometry().y() << " " << m_dialog->geometry().width()
        << "x" << m_dialog->geometry().height();
    QTest::mouseRelease(m_dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                        m_dialog->mapFromGlobal(QCursor::pos()).isNull() ? QPoint(1, 1) : QPoint(1, 1));
    LeaveToContent();
}

// An edge changes only its own axis: LeftEdge moves by (-30, 5), giving x = 70 and width 430, and
// the 5 is ignored. For the bottom edge, -161 gives height 139, while -162 would give 138 and is
// dropped. Corners do reach the minimum: TopLeftClamps first gets to (150, 130) at 350 x 250, then
// shrinks to 208 x 138 with its top left unmoved.
INSTANTIATE_TEST_SUITE_P(
    Edges, ResizeDrag,
    ::testing::Values(ResizeRow{"RightEdge", BorderRight, {1, 100}, {{40, 0}}, QRect(100, 80, 440, 300)},
                      ResizeRow{"LeftEdge", BorderLeft, {1, 100}, {{-30, 5}}, QRect(70, 80, 430, 300)},
                      ResizeRow{"TopEdge", BorderTop, {100, 1}, {{7, 10}}, QRect(100, 90, 400, 290)},
                      // A step that would reach the minimum height is not applied.
                      ResizeRow{"BottomEdgeStopsAboveMinimum",
                                BorderBottom,
                                {100, 1},
                                {{0, -161}, {0, -162}, {0, -200}},
                                QRect(100, 80, 400, 139)},
                      ResizeRow{"BottomRightClamps", BorderBottom, {-3, 1}, {{-500, -500}}, QRect(100, 80, 208, 138)},
                      // The corner's moving edges stay where the last step left them.
                      ResizeRow{"TopLeftClamps", BorderTop, {3, 1}, {{50, 50}, {500, 500}}, QRect(150, 130, 208, 138)},
                      ResizeRow{"TopRightCorner", BorderRight, {1, 2}, {{20, -20}}, QRect(100, 60, 420, 320)},
                      ResizeRow{"BottomLeftCorner", BorderLeft, {1, -3}, {{-20, 20}}, QRect(80, 80, 420, 320)}),
    [](const ::testing::TestParamInfo<ResizeRow>& info) { return std::string(info.param.name); });

TEST_F(ResizableDialog, LeavingTheStripWhileResizingKeepsTheResizeGoing)
{
    WindowBorder* strip = Strip(BorderRight);
    const QPoint local(1, 100);
    const QPoint pressGlobal = strip->mapToGlobal(local);
    zdtest::Move(strip, local);
    zdtest::Press(strip, local);
    zdtest::MoveGlobal(m_dialog, pressGlobal + QPoint(-60, 0)); // into the content area
    EXPECT_EQ(OverrideShape(), Qt::SizeHorCursor);
    // Offsets count from the press and do not add up: after -60 this gives 400 - 50 = 350, not
    // 290.
    zdtest::MoveGlobal(m_dialog, pressGlobal + QPoint(-50, 0));
    EXPECT_TRUE(zdtest::WaitFor([&] { return m_dialog->width() == 350; }, 20000));
    zdtest::Release(m_dialog->ContentWidget(), QPoint(50, 50));
    LeaveToContent();
}

TEST_F(ResizableDialog, AMaximizedWindowHasNoResizeCursorsAndKeepsItsSize)
{
    m_dialog->setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(m_dialog->isMaximized());
    // Read after maximizing, because this is the rectangle the attempted drag must leave alone.
    const QRect before = m_dialog->geometry();
    WindowBorder* strip = Strip(BorderRight);
    zdtest::Move(strip, QPoint(1, 100));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const QPoint pressGlobal = strip->mapToGlobal(QPoint(1, 100));
    zdtest::Press(strip, QPoint(1, 100));
    zdtest::MoveGlobal(m_dialog, pressGlobal + QPoint(40, 0));
    // No change is expected, so there is no condition to wait for; the pause gives an unwanted
    // resize time to show.
    QTest::qWait(50);
    EXPECT_EQ(m_dialog->geometry(), before);
    zdtest::Release(strip, QPoint(1, 100));
    m_dialog->setWindowState(Qt::WindowNoState);
}

TEST(FramelessWindowResizer, StripPositionsAndCursors)
{
    EXPECT_EQ(FramelessWindowResizer::PositionAt(BorderNone, {0, 0}, {10, 10}), BorderNone);
    EXPECT_EQ(FramelessWindowResizer::CursorFor(BorderNone), Qt::ArrowCursor);
    QWidget window;
    FramelessWindowResizer resizer(nullptr, nullptr, nullptr, nullptr, &window);
    // False tells Qt to go on handling the event. The message is null, so the filter has to
    // decline it without reading it.
    EXPECT_FALSE(resizer.nativeEventFilter("xcb_generic_event_t", nullptr, nullptr));
}

} // namespace
