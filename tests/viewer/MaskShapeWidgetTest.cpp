/*
 * Checks a floating palette from construction to destruction: its window flags and opacity, its
 * place over the anchor widget once shown, and its deletion once closed.
 */
#include "viewer/masks/MaskShapeWidget.h"

#include "app/ScopedApplicationNames.h"

#include <QPointer>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using kesp::ui::viewer::MaskShapeWidget;

namespace {

TEST(MaskShapeWidget, IsAModelessTranslucentPaletteOnItsParentsBottomLeftCorner)
{
    ScopedApplicationNames names;
    // Clears the stored group first, so nothing kept from an earlier run can affect the palette.
    QSettings().remove("Masking");
    QWidget main;
    main.setGeometry(80, 60, 500, 400);
    auto* anchor = new QWidget(&main);
    anchor->setGeometry(40, 50, 300, 200);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    // The QPointer turns null when the widget is destroyed, which is how the last check sees the
    // deletion.
    QPointer<MaskShapeWidget> palette = new MaskShapeWidget(anchor);
    palette->ContentWidget()->setFixedSize(100, 60);
    EXPECT_TRUE(palette->windowFlags() & Qt::Tool);
    EXPECT_TRUE(palette->windowFlags() & Qt::NoDropShadowWindowHint);
    EXPECT_TRUE(palette->windowFlags() & Qt::FramelessWindowHint);
    // The window system keeps opacity in 8 bits: 0.9 comes back as 229/255.
    EXPECT_NEAR(palette->windowOpacity(), 0.9, 1.0 / 255);
    EXPECT_EQ(palette->windowModality(), Qt::NonModal);

    palette->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(palette.data()));
    const QPoint anchorBottomLeft = anchor->mapToGlobal(QPoint(0, anchor->height()));
    // The bottom edges coincide, so the top is the anchor's bottom less the palette's height,
    // frame included.
    const QPoint expected(anchorBottomLeft.x(), anchorBottomLeft.y() - palette->frameGeometry().height());
    EXPECT_TRUE(QTest::qWaitFor([&] { return palette->pos() == expected; }, 20000))
        << palette->pos().x() << "," << palette->pos().y();

    palette->close();
    // A deferred delete waits for its event to be delivered, and no event loop runs here to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(palette.isNull()) << "deleted on close, as every dialog";
}

} // namespace
