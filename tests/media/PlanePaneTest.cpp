// The plane pane of the bin: its thumbnail drawn from the plane's colour, flat when opaque and
// over a checkerboard otherwise; its size as description; the two modes.

#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/KespColor.h"
#include "media/AbstractMediaWidget.h"
#include "media/SolidAssetTreeWidget.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace kesp;
using kesp::ui::media::AbstractMediaWidget;
using kesp::ui::media::SolidAssetTreeWidget;

namespace {

/// The colour expected at a thumbnail pixel: `rgb` at `alpha` over the checkerboard square
/// under it (light where the square's column and row add up even), or flat when `flat`.
QColor Expected(int x, int y, double ratio, const QColor& rgb, double alpha, bool flat)
{
    if (flat)
        return QColor(rgb.red(), rgb.green(), rgb.blue(), int(std::lround(alpha * 255)));
    const int column = int(x / ratio) / SolidAssetTreeWidget::CheckerSquare;
    const int row = int(y / ratio) / SolidAssetTreeWidget::CheckerSquare;
    const QColor under =
        (column + row) % 2 == 0 ? SolidAssetTreeWidget::CheckerLight() : SolidAssetTreeWidget::CheckerDark();
    const auto mix = [alpha](int top, int bottom) { return top * alpha + bottom * (1.0 - alpha); };
    return QColor(int(std::lround(mix(rgb.red(), under.red()))), int(std::lround(mix(rgb.green(), under.green()))),
                  int(std::lround(mix(rgb.blue(), under.blue()))), 255);
}

} // namespace

TEST(PlanePaneTest, ThumbnailsAreFlatWhenOpaqueAndOverTheCheckerboardOtherwise)
{
    struct Case {
        double alpha;
        bool flat;
        double ratio;
    };
    const QColor rgb(200, 40, 120);
    for (const Case& c : {Case{1.0, true, 1.0}, Case{0.5, false, 1.0}, Case{0.999999, true, 1.0}, Case{0.5, false, 2.0},
                          Case{0.25, false, 1.0}}) {
        const ledra::KespColor color(float(rgb.redF()), float(rgb.greenF()), float(rgb.blueF()), float(c.alpha), false);
        const QImage image = SolidAssetTreeWidget::ColourThumbnail(color, QSize(106, 60), c.ratio);
        ASSERT_EQ(image.size(), QSize(int(106 * c.ratio), int(60 * c.ratio))) << c.alpha;
        EXPECT_DOUBLE_EQ(image.devicePixelRatio(), c.ratio);
        for (const QPoint& p : {QPoint(1, 1), QPoint(int(9 * c.ratio), 2), QPoint(int(20 * c.ratio), int(30 * c.ratio)),
                                QPoint(image.width() - 2, image.height() - 2)}) {
            const QColor want = Expected(p.x(), p.y(), c.ratio, rgb, c.alpha, c.flat);
            const QColor got = QColor::fromRgba(image.pixel(p));
            EXPECT_NEAR(got.red(), want.red(), 2) << c.alpha << " at " << p.x() << "," << p.y();
            EXPECT_NEAR(got.green(), want.green(), 2) << c.alpha << " at " << p.x() << "," << p.y();
            EXPECT_NEAR(got.blue(), want.blue(), 2) << c.alpha << " at " << p.x() << "," << p.y();
            EXPECT_NEAR(got.alpha(), want.alpha(), 1) << c.alpha << " at " << p.x() << "," << p.y();
        }
    }
}

TEST(PlanePaneTest, ThePaneShowsItsSizeAndThumbnailInPreviewModeOnly)
{
    const auto plane =
        ledra::SolidAsset::Create(L"Red Plane", ledra::KespColor(1.0f, 0.0f, 0.0f, 1.0f, false), 1920, 1080, 1.0);
    SolidAssetTreeWidget pane(plane, nullptr);
    EXPECT_EQ(pane.objectName(), "SolidAssetTreeWidget");
    pane.SetDisplayMode(AbstractMediaWidget::ListMode);
    EXPECT_EQ(pane.height(), 23);
    pane.SetDisplayMode(AbstractMediaWidget::PreviewMode);
    EXPECT_EQ(pane.height(), 68);
    ASSERT_NE(pane.Thumbnail(), nullptr);
    EXPECT_EQ(pane.Description()->text(), "1920 x 1080 pixels");
    const QImage shown = pane.Thumbnail()->pixmap(Qt::ReturnByValue).toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(QColor::fromRgba(shown.pixel(5, 5)), QColor(255, 0, 0));
    EXPECT_FALSE(pane.Thumbnail()->IsAnimated());

    // A click on a plane's thumbnail offers nothing.
    QSignalSpy relink(&pane, &AbstractMediaWidget::RelinkAsset);
    pane.show();
    QTest::mouseClick(pane.Thumbnail(), Qt::LeftButton);
    EXPECT_EQ(relink.count(), 0);

    pane.SetDisplayMode(AbstractMediaWidget::ListMode);
    EXPECT_EQ(pane.height(), 23);
    EXPECT_TRUE(pane.Thumbnail()->isHidden());
    EXPECT_TRUE(pane.Description()->isHidden());
}

TEST(PlanePaneTest, ARefreshRedrawsTheThumbnailOnlyWhenTheColourChanged)
{
    const auto plane =
        ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1.0f, 0.0f, 0.0f, 1.0f, false), 640, 480, 1.0);
    SolidAssetTreeWidget pane(plane, nullptr);
    pane.SetDisplayMode(AbstractMediaWidget::PreviewMode);
    ASSERT_NE(pane.Thumbnail(), nullptr);
    const qint64 first = pane.Thumbnail()->pixmap(Qt::ReturnByValue).cacheKey();

    // The same colour: the shown picture stays.
    pane.Refresh();
    EXPECT_EQ(pane.Thumbnail()->pixmap(Qt::ReturnByValue).cacheKey(), first);

    // A new colour, half transparent: drawn again, over the checkerboard.
    plane->SetColor(ledra::KespColor(0.0f, 1.0f, 0.0f, 0.5f, false));
    pane.Refresh();
    const QImage shown = pane.Thumbnail()->pixmap(Qt::ReturnByValue).toImage();
    const QColor want = Expected(1, 1, 1.0, QColor(0, 255, 0), 0.5, false);
    const QColor got = QColor::fromRgba(shown.pixel(1, 1));
    EXPECT_NEAR(got.red(), want.red(), 2);
    EXPECT_NEAR(got.green(), want.green(), 2);
    EXPECT_NEAR(got.blue(), want.blue(), 2);
    EXPECT_EQ(got.alpha(), 255);
}
