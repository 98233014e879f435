/*
 * Opens a palette whose title bar is tied to an anchor widget inside a main window, and checks
 * where the palette lands when it is first shown, when the main window moves, when it is snapped
 * to edges and when it is reopened. Position and snapping pass from one palette to the next
 * through the `Masking` settings, so each test clears that group first and writes its own values
 * before opening the palette.
 */
#include "widgets/KespDialogTitleBar.h"

#include "WindowInput.h"
#include "app/ScopedApplicationNames.h"
#include "common/settings/KespUserPref.h"
#include "widgets/KespDialog.h"

#include <QPointer>
#include <QSettings>
#include <gtest/gtest.h>

#include <memory>

using namespace kesp::ui::common;

namespace {

/// A main window with an anchor widget, and floating palettes that follow the anchor.
class AttachedWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without this an offset stored by an earlier test would replace the default placement.
        QSettings().remove("Masking");
        m_main = std::make_unique<QWidget>();
        m_main->setGeometry(60, 50, 500, 400);
        m_anchor = new QWidget(m_main.get());
        m_anchor->setGeometry(50, 60, 300, 200);
        m_main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.get()));
    }
    void TearDown() override
    {
        // Closing only schedules the deletion, so the deferred delete is delivered by hand while
        // the main window still exists. The QPointer is null if a test has already got rid of the
        // palette.
        if (m_palette)
            m_palette->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_main.reset();
    }

    KespDialog* OpenPalette()
    {
        m_palette = new KespDialog("Mask Shapes", m_anchor, NoFramelessFlags);
        m_palette->ContentWidget()->setFixedSize(120, 80);
        m_palette->TitleBar()->SetAnchorWidget(m_anchor);
        m_palette->show();
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_palette.data()));
        return m_palette;
    }
    QPoint AnchorTopLeft() const { return m_anchor->mapToGlobal(QPoint(0, 0)); }
    bool PaletteAt(const QPoint& pos)
    {
        // Moves by the window system may arrive late, so the position is polled; the pointer is
        // tested first because the palette may be gone.
        return zdtest::WaitFor([&] { return m_palette && m_palette->pos() == pos; }, 20000);
    }

    ScopedApplicationNames m_names;
    std::unique_ptr<QWidget> m_main;
    QWidget* m_anchor = nullptr;
    QPointer<KespDialog> m_palette;
};

TEST_F(AttachedWindow, FirstShownOnTheAnchorsBottomLeftCorner)
{
    KespDialog* palette = OpenPalette();
    // The anchor starts at (110, 110) on screen and is 200 high, so a palette with a frame 100
    // high would have its top at 210.
    EXPECT_TRUE(PaletteAt(QPoint(AnchorTopLeft().x(), AnchorTopLeft().y() + 200 - palette->frameGeometry().height())))
        << palette->pos().x() << "," << palette->pos().y();
}

TEST_F(AttachedWindow, KeepsItsOffsetAcrossMovesAndRuns)
{
    KespDialog* palette = OpenPalette();
    const QPoint placed = palette->pos();
    palette->move(placed + QPoint(30, -50));
    ASSERT_TRUE(PaletteAt(placed + QPoint(30, -50)));
    // The offset is anchor minus palette, so a palette to the right of the anchor has a negative
    // x. Here it is -30.
    const QPoint offset = AnchorTopLeft() - palette->pos();

    m_main->move(m_main->pos() + QPoint(40, 20));
    // Waits for the main window first, since the next expectation is computed from the anchor's
    // new position: (110, 110) + (40, 20).
    ASSERT_TRUE(zdtest::WaitFor([&] { return AnchorTopLeft() == QPoint(150, 130); }));
    EXPECT_TRUE(PaletteAt(AnchorTopLeft() - offset)) << "moving the main window carries the palette along";

    palette->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(m_palette.isNull());
    EXPECT_EQ(KespUserPref::Value("Masking", "MaskShapeWidgetGeometry").toPoint(), offset);
    EXPECT_EQ(KespUserPref::Value("Masking", "MaskShapeSnapping").toInt(), 0);

    OpenPalette();
    EXPECT_TRUE(PaletteAt(AnchorTopLeft() - offset)) << "reopened at the stored offset";
}

// One stored edge mask and the edges the palette is expected to stand on.
struct SnapRow {
    int edges;
    bool left, right, top, bottom;
};

class AttachedSnapping : public AttachedWindow, public ::testing::WithParamInterface<SnapRow> { };

TEST_P(AttachedSnapping, StoredSnapEdgesPlaceTheWindowOnThoseEdges)
{
    const SnapRow row = GetParam();
    KespUserPref::SetValue("Masking", "MaskShapeWidgetGeometry", QPoint(-20, -30));
    KespUserPref::SetValue("Masking", "MaskShapeSnapping", row.edges);
    KespDialog* palette = OpenPalette();
    const QRect area(AnchorTopLeft(), m_anchor->size());
    // An axis without a snapped edge keeps the stored offset: 110 + 20 = 130 and 110 + 30 = 140.
    QPoint expected = AnchorTopLeft() - QPoint(-20, -30);
    if (row.left)
        expected.setX(area.left());
    // QRect::right() is left + width - 1, here 409, so a palette 120 wide is expected at x = 289.
    // bottom() counts the same way.
    if (row.right)
        expected.setX(area.right() - palette->width());
    if (row.top)
        expected.setY(area.top());
    if (row.bottom)
        expected.setY(area.bottom() - palette->height());
    EXPECT_TRUE(PaletteAt(expected)) << palette->pos().x() << "," << palette->pos().y();
}

// The last row contains 2, which also occurs in the right and bottom row, yet only the left edge
// is expected to hold.
INSTANTIATE_TEST_SUITE_P(Edges, AttachedSnapping,
                         ::testing::Values(SnapRow{0, false, false, false, false},
                                           SnapRow{8 | 1, true, false, true, false},
                                           SnapRow{2 | 4, false, true, false, true},
                                           SnapRow{8 | 2, true, false, false, false}));

// A value of the wrong type is not treated like a missing one: it reads as offset (0, 0), the
// anchor's top left corner, whereas a missing one gives the bottom left corner.
TEST_F(AttachedWindow, WrongTypedSettingsFallBackToTheDefaults)
{
    KespUserPref::SetValue("Masking", "MaskShapeWidgetGeometry", "garbage");
    KespUserPref::SetValue("Masking", "MaskShapeSnapping", "garbage");
    OpenPalette();
    EXPECT_TRUE(PaletteAt(AnchorTopLeft())) << "offset (0, 0), no snapping";
}

TEST_F(AttachedWindow, ShowsAndHidesWithTheAnchor)
{
    KespDialog* palette = OpenPalette();
    m_anchor->hide();
    // Checked without waiting, so the palette has to follow within the anchor's hide() and show()
    // calls.
    EXPECT_FALSE(palette->isVisible());
    m_anchor->show();
    EXPECT_TRUE(palette->isVisible());
}

TEST_F(AttachedWindow, AnAnchorDestroyedBehindTheTitleBarIsSkipped)
{
    KespDialog* palette = OpenPalette();
    // Without a parent the palette outlives the anchor. The flags are passed again because
    // setParent() would otherwise reset them, and it hides the window, hence the show() below.
    palette->setParent(nullptr, palette->windowFlags());
    delete m_anchor;
    m_anchor = nullptr;
    palette->show();
    palette->move(200, 200);
    m_main->move(m_main->pos() + QPoint(10, 10));
    EXPECT_TRUE(PaletteAt(QPoint(200, 200)));
}

} // namespace
