// The panel widgets of the widget library, driven with real mouse events: the thin splitter,
// the slide toggles that one stroke switches together, the name field's tag and the edge
// auto-scroll of scroll areas.

#include "engines/kivo/InLineEdit.h"
#include "engines/kivo/KespTreeView.h"
#include "engines/kivo/MiniSplitter.h"
#include "engines/kivo/SlideToggleButton.h"
#include "engines/kivo/ViewScroller.h"

#include "support/GTestQtTry.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitterHandle>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

using namespace kesp::ui::kivo;

namespace {

TEST(MiniSplitterTest, ThinHandleDragsWithoutCollapsing)
{
    MiniSplitter splitter;
    EXPECT_EQ(splitter.orientation(), Qt::Horizontal);
    EXPECT_EQ(splitter.handleWidth(), 1);
    EXPECT_FALSE(splitter.childrenCollapsible());
    auto* left = new QLabel("left");
    auto* right = new QLabel("right");
    left->setMinimumWidth(50);
    right->setMinimumWidth(50);
    splitter.addWidget(left);
    splitter.addWidget(right);
    splitter.setGeometry(100, 100, 401, 100);
    splitter.setSizes({200, 200});
    splitter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));

    // Dragging the handle moves the split; dragging it far past the left pane stops at its
    // minimum width instead of collapsing it.
    QSplitterHandle* handle = splitter.handle(1);
    ASSERT_NE(handle, nullptr);
    // Qt widens the grab area of a thin handle; the painted line stays one pixel.
    EXPECT_EQ(handle->contentsRect().width(), 1);
    QWindow* window = splitter.windowHandle();
    const QPoint grip = handle->mapTo(&splitter, QPoint(handle->contentsRect().center().x(), 50));
    QTest::mousePress(window, Qt::LeftButton, {}, grip);
    QTest::mouseMove(window, grip - QPoint(60, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, grip - QPoint(60, 0));
    // Within the widened grab area's margin of 2 pixels.
    EXPECT_NEAR(splitter.sizes().at(0), 140, 2);
    const QPoint moved = handle->mapTo(&splitter, QPoint(handle->contentsRect().center().x(), 50));
    QTest::mousePress(window, Qt::LeftButton, {}, moved);
    QTest::mouseMove(window, QPoint(5, 50));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(5, 50));
    EXPECT_EQ(splitter.sizes().at(0), 50);
}

struct ToggleRows {
    QWidget container;
    std::vector<SlideToggleButton*> locks;
    std::vector<SlideToggleButton*> others;

    explicit ToggleRows(int count, bool withContainer)
    {
        container.setGeometry(200, 200, 120, 30 * count);
        for (int row = 0; row < count; ++row) {
            for (int column = 0; column < 2; ++column) {
                auto* toggle = new SlideToggleButton(&container);
                toggle->setObjectName(column == 0 ? "LockButton" : "HiddenButton");
                toggle->setGeometry(column * 60, row * 30, 40, 24);
                if (withContainer)
                    toggle->SetContainerWidget(&container);
                (column == 0 ? locks : others).push_back(toggle);
            }
        }
        container.show();
    }
    std::vector<bool> LockStates() const
    {
        std::vector<bool> states;
        for (const auto* toggle : locks)
            states.push_back(toggle->isChecked());
        return states;
    }
};

TEST(SlideToggleButtonTest, PressSwitchesAtOnce)
{
    ToggleRows rows(1, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rows.container));
    SlideToggleButton* toggle = rows.locks[0];
    QSignalSpy toggled(toggle, &QAbstractButton::toggled);
    QWindow* window = rows.container.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(toggle->isChecked()) << "the press switches, not the release";
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(toggle->isChecked());
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(toggled.count(), 2);
}

TEST(SlideToggleButtonTest, OneStrokeSwitchesTheTogglesItPasses)
{
    struct Case {
        bool withContainer;
        std::vector<bool> before;
        std::vector<bool> after;
    };
    const Case cases[] = {
        // With a container, every lock passed takes the state the pressed one took (on),
        // whatever state each had; the other column and the rows not reached are untouched.
        {true, {false, true, false, false}, {true, true, true, false}},
        // Pressing a checked toggle switches the stroke off.
        {true, {true, false, true, true}, {false, false, false, true}},
        // Without a container only the pressed toggle changes.
        {false, {false, false, false, false}, {true, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withContainer);
        ToggleRows rows(4, c.withContainer);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&rows.container));
        for (size_t i = 0; i < rows.locks.size(); ++i)
            rows.locks[i]->setChecked(c.before[i]);
        QWindow* window = rows.container.windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(10, 10));
        // Down through rows 1 and 2 (the press holds the mouse: moves go to the first toggle),
        // sideways across the other column, and back over row 1, which keeps its state.
        for (const QPoint& p : {QPoint(10, 40), QPoint(10, 70), QPoint(70, 70), QPoint(10, 40)})
            QTest::mouseMove(window, p);
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(10, 40));
        EXPECT_EQ(rows.LockStates(), c.after);
        for (const auto* other : rows.others)
            EXPECT_FALSE(other->isChecked());
    }
}

QImage Rendered(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

// Whether any pixel inside the frame, from column x on, differs from the background there.
bool InkFrom(const QImage& image, int x)
{
    const int border = 4;
    const QRgb background = image.pixel(image.width() - border - 1, border);
    for (int column = x; column < image.width() - border; ++column) {
        for (int row = border; row < image.height() - border; ++row) {
            if (image.pixel(column, row) != background)
                return true;
        }
    }
    return false;
}

TEST(InLineEditTest, SuffixShowsAfterTheTextUntilEditing)
{
    InLineEdit edit("Layer");
    edit.resize(300, 24);
    const int textEnd = 4 + edit.fontMetrics().horizontalAdvance("Layer");
    EXPECT_FALSE(InkFrom(Rendered(edit), textEnd + 2));

    edit.SetSuffix("[Deprecated]");
    EXPECT_EQ(edit.Suffix(), "[Deprecated]");
    EXPECT_EQ(edit.text(), "Layer") << "the tag is not part of the text";
    EXPECT_TRUE(InkFrom(Rendered(edit), textEnd + 2));

    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    QApplication::setActiveWindow(&edit);
    edit.SetState(InLineEdit::StateEditing);
    EXPECT_FALSE(InkFrom(Rendered(edit), textEnd + 2)) << "no tag while the name is edited";
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_EQ(edit.text(), "Layer");

    edit.SetSuffix(QString());
    EXPECT_FALSE(InkFrom(Rendered(edit), textEnd + 2));
}

TEST(ViewScrollerTest, StepsTowardsTheNearEdgeInEnabledDirections)
{
    QScrollArea area;
    auto* content = new QWidget;
    content->resize(2000, 2000);
    area.setWidget(content);
    area.resize(300, 300);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    ViewScroller scroller;
    scroller.SetScrollArea(&area);
    area.horizontalScrollBar()->setValue(500);
    area.verticalScrollBar()->setValue(500);
    const QSize size = area.viewport()->size();
    const QPoint centre(size.width() / 2, size.height() / 2);

    struct Case {
        QPoint pos;
        bool horizontal;
        bool vertical;
        int sx; // -1 left/up, 0 none, 1 right/down
        int sy;
    };
    const Case cases[] = {
        {centre, true, true, 0, 0},
        {QPoint(2, centre.y()), true, true, -1, 0},
        {QPoint(size.width() - 2, size.height() - 2), true, true, 1, 1},
        {QPoint(size.width() - 2, size.height() - 2), false, true, 0, 1},
        {QPoint(-50, -50), true, false, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos.x() << "," << c.pos.y());
        scroller.SetHorizontalScrollingEnabled(c.horizontal);
        scroller.SetVerticalScrollingEnabled(c.vertical);
        const QPoint moved = scroller.ScrollStep(c.pos);
        EXPECT_EQ((moved.x() > 0) - (moved.x() < 0), c.sx);
        EXPECT_EQ((moved.y() > 0) - (moved.y() < 0), c.sy);
    }
    // Closer to the edge scrolls faster.
    scroller.SetHorizontalScrollingEnabled(true);
    EXPECT_LT(-scroller.ScrollStep(QPoint(30, centre.y())).x(), -scroller.ScrollStep(QPoint(1, centre.y())).x());
}

/// Swallows every pointer move but the ones it sends itself.
class PointerMovesOfTheTestOnly : public QObject {
public:
    void Send(QWidget* to, const QPoint& at)
    {
        QMouseEvent move(QEvent::MouseMove, at, to->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        m_sending = true;
        QCoreApplication::sendEvent(to, &move);
        m_sending = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove && !m_sending)
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_sending = false;
};

TEST(ViewScrollerTest, RunsWhileStartedFollowingThePointer)
{
    KespTreeView view;
    QStandardItemModel model;
    for (int row = 0; row < 300; ++row)
        model.appendRow(new QStandardItem(QString("row %1").arg(row)));
    view.setModel(&model);
    view.resize(200, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ViewScroller* scroller = view.Scroller();
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->ScrollArea(), &view);
    EXPECT_FALSE(scroller->IsActive());

    QScrollBar* bar = view.verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    scroller->StartScrolling();
    EXPECT_TRUE(scroller->IsActive());
    // On a display other programs share, the real pointer may pass over the window and report
    // other places: only the test's own move reaches the viewport (a filter installed after the
    // scroller's sees events first).
    PointerMovesOfTheTestOnly onlyOurs;
    view.viewport()->installEventFilter(&onlyOurs);
    // A move with no button held reaches a widget only while it tracks the mouse (in use a drag or a
    // held button carries the pointer); without it the scroller would read the shared display's
    // real pointer, wherever an earlier test left it.
    view.viewport()->setMouseTracking(true);
    // The view lays itself out after it is shown (on a loaded machine well after): the point near
    // the bottom edge is told again at each tick from the viewport's size then, and the time
    // allowed is the clock's, not a count of ticks a starved process may not get.
    QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, 30000);
    QElapsedTimer clock;
    clock.start();
    while (bar->value() == 0 && clock.elapsed() < 30000) {
        onlyOurs.Send(view.viewport(), QPoint(50, view.viewport()->height() - 3));
        QTest::qWait(ViewScroller::IntervalMs);
    }
    EXPECT_GT(bar->value(), 0);
    scroller->StopScrolling();
    EXPECT_FALSE(scroller->IsActive());
    const int stopped = bar->value();
    QTest::qWait(4 * ViewScroller::IntervalMs);
    EXPECT_EQ(bar->value(), stopped) << "nothing scrolls once stopped";
}

} // namespace
