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
#include <cstdlib>
#include <vector>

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

namespace {

/// The rows and columns of a grabbed label that carry ink (any pixel unlike the ground).
struct Ink {
    QRect box;
    int rows = 0;
};

/// Which pixels of a grabbed label carry ink: for each, how far its grey lies from the ground's
/// (the bottom right corner's, which no text reaches).
std::vector<int> InkMask(const QImage& grabbed)
{
    const QImage image = grabbed.convertToFormat(QImage::Format_ARGB32);
    const int ground = qGray(image.pixel(image.width() - 1, image.height() - 1));
    std::vector<int> mask;
    mask.reserve(std::size_t(image.width()) * std::size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            mask.push_back(std::abs(qGray(image.pixel(x, y)) - ground));
    return mask;
}

Ink InkOf(QLabel* label)
{
    // The label is wider and taller than any text drawn in it: its bottom right corner is ground.
    const QImage image = label->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb ground = image.pixel(image.width() - 1, image.height() - 1);
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        bool any = false;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != ground) {
                ink.box |= QRect(x, y, 1, 1);
                any = true;
            }
        ink.rows += any ? 1 : 0;
    }
    return ink;
}

} // namespace

TEST(PlanePaneTest, TheDescriptionDrawsItsCurrentTextAndFontWithinItsHeight)
{
    const auto plane =
        ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1.0f, 0.0f, 0.0f, 1.0f, false), 640, 480, 1.0);
    SolidAssetTreeWidget pane(plane, nullptr);
    pane.SetDisplayMode(AbstractMediaWidget::PreviewMode);
    pane.resize(400, 68);
    pane.show();
    QLabel* description = pane.Description();
    ASSERT_NE(description, nullptr);
    description->resize(300, 60);

    struct Case {
        const char* text;
        int lines;
    };
    const Case cases[] = {{"I", 1}, {"640 x 480 pixels", 1}, {"WWWWWWWWWWWWWWWWWWWW", 1}, {"64 x 36\n00:00:02:00", 2}};
    const QFontMetrics metrics(description->font());
    ASSERT_LT(2 * metrics.lineSpacing(), description->height());
    int previousWidth = -1;
    QImage first;
    for (const Case& c : cases) {
        description->setText(QString::fromLatin1(c.text));
        const QImage image = description->grab().toImage();
        if (first.isNull())
            first = image;
        const Ink ink = InkOf(description);
        ASSERT_FALSE(ink.box.isEmpty()) << c.text;
        // Drawn from the top left, as the label aligns it.
        EXPECT_LE(ink.box.left(), 2) << c.text;
        EXPECT_LT(ink.box.top(), metrics.ascent()) << c.text;
        // The height it asks for holds every line it draws.
        EXPECT_LE(ink.box.bottom(), description->sizeHint().height()) << c.text;
        // As tall as a plain label of the text and font asks to be.
        QLabel plain(QString::fromLatin1(c.text));
        plain.setFont(description->font());
        EXPECT_EQ(description->sizeHint().height(), plain.sizeHint().height()) << c.text;
        // What a plain label of the text, font and palette shows, pixel for pixel.
        plain.setPalette(description->palette());
        plain.setAlignment(description->alignment());
        plain.resize(description->size());
        EXPECT_EQ(InkMask(image), InkMask(plain.grab().toImage())) << c.text;
        // A second line is drawn below the first one's height.
        if (c.lines == 2)
            EXPECT_GT(ink.box.bottom(), metrics.height()) << c.text;
        else
            EXPECT_LT(ink.box.bottom(), metrics.height()) << c.text;
        // Each new text is drawn anew, never the one laid out before.
        if (c.lines == 1) {
            EXPECT_GT(ink.box.width(), previousWidth) << c.text;
            previousWidth = ink.box.width();
        }
    }
    // Back to the first text: the same picture as when it was first drawn.
    description->setText(QString::fromLatin1(cases[0].text));
    EXPECT_EQ(description->grab().toImage(), first);

    // A larger font: the text is laid out again in it, and asks for more height.
    description->setText(QStringLiteral("640 x 480 pixels"));
    const Ink small = InkOf(description);
    const int smallHeight = description->sizeHint().height();
    QFont large = description->font();
    large.setPixelSize(QFontInfo(large).pixelSize() * 2);
    description->setFont(large);
    const Ink big = InkOf(description);
    EXPECT_GT(big.box.height(), small.box.height() * 3 / 2);
    EXPECT_GT(big.box.width(), small.box.width() * 3 / 2);
    EXPECT_GT(description->sizeHint().height(), smallHeight * 3 / 2);
}
