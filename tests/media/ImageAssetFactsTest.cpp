// The facts an image asset reads from its file: size, bits per pixel, alpha and status, over
// the image readers the application ships (Qt's own and the format plug-ins).

#include "support/TempFolder.h"

#include "engines/ledra/assets/ImageAsset.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace kesp::ledra;

namespace {

// The slash is joined to the macro by the preprocessor's string pasting, so ZD_TEST_DATA_DIR must
// be a plain string literal.
QString Fixture(const QString& name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + name; }

// 20 x 10, unlike the 64 x 36 of the fixtures.
QImage Filled(QImage::Format format, const QColor& colour)
{
    QImage image(20, 10, format);
    image.fill(colour);
    return image;
}

TEST(ImageAssetFacts, SizeBitsAndAlphaComeFromTheFile)
{
    zdtest::TempFolder temp;
    // Written here: the formats the fixtures do not cover.
    ASSERT_TRUE(Filled(QImage::Format_ARGB32, QColor(10, 20, 30, 128)).save(temp.Path("alpha.png")));
    // Four channels of 16 bits give the 64 expected below; the image above has four of 8, which
    // makes 32.
    ASSERT_TRUE(Filled(QImage::Format_RGBA64, QColor(10, 20, 30, 40)).save(temp.Path("deep.png")));
    ASSERT_TRUE(Filled(QImage::Format_Grayscale8, QColor(90, 90, 90)).save(temp.Path("grey.png")));
    QImage palette(20, 10, QImage::Format_Indexed8);
    // Entry 0 is transparent, yet the image is filled with entry 1, opaque red. Alpha is therefore
    // expected from the colour table and not from the pixels in use.
    palette.setColorTable({qRgba(0, 0, 0, 0), qRgb(255, 0, 0)});
    palette.fill(1);
    ASSERT_TRUE(palette.save(temp.Path("palette.png")));
    // Same pixels as before, with entry 0 made opaque, so the table alone changes the answer.
    // Changing the copy leaves the first image as it was.
    QImage opaquePalette = palette;
    opaquePalette.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0)});
    ASSERT_TRUE(opaquePalette.save(temp.Path("opaque-palette.png")));

    struct Case {
        QString path;
        int width;
        int height;
        int bits;
        bool alpha;
        AlphaMode original;
    };
    const Case cases[] = {
        {Fixture("still.png"), 64, 36, 24, false, AlphaMode_Straight},
        {Fixture("still.tga"), 64, 36, 24, false, AlphaMode_Straight},
        {Fixture("still.tif"), 64, 36, 24, false, AlphaMode_Straight},
        {Fixture("still.exr"), 64, 36, 24, false, AlphaMode_Premultiplied}, // as the reader decodes it
        {temp.Path("alpha.png"), 20, 10, 32, true, AlphaMode_Straight},
        {temp.Path("deep.png"), 20, 10, 64, true, AlphaMode_Straight},
        {temp.Path("grey.png"), 20, 10, 8, false, AlphaMode_Straight},
        {temp.Path("palette.png"), 20, 10, 8, true, AlphaMode_Straight}, // a transparent entry
        {temp.Path("opaque-palette.png"), 20, 10, 8, false, AlphaMode_Straight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto asset = ImageAsset::Create(c.path.toStdWString());
        EXPECT_EQ(asset->Width(), c.width);
        EXPECT_EQ(asset->Height(), c.height);
        EXPECT_EQ(asset->PixelBitCount(), c.bits);
        EXPECT_EQ(asset->HasAlpha(), c.alpha);
        EXPECT_EQ(asset->OriginalAlpha(), c.original);
        // With no override set, the mode in effect is the file's own.
        EXPECT_EQ(asset->Alpha(), c.original);
        EXPECT_EQ(asset->Status(), ImageAsset::Status_Found);
    }
}

TEST(ImageAssetFacts, AnUnreadableFileHasAStatusAboveMissingAndAnOverrideWins)
{
    zdtest::TempFolder temp;
    // A text file under an image's name: it is there, but no reader can decode it.
    ASSERT_TRUE(QFile::copy(Fixture("notes.txt"), temp.Path("notes.png")));
    const auto unreadable = ImageAsset::Create(temp.Path("notes.png").toStdWString());
    // Only the order is fixed here, not which of the higher statuses it is; the facts stay 0.
    EXPECT_GT(unreadable->Status(), ImageAsset::Status_Missing);
    EXPECT_EQ(unreadable->Width(), 0);
    EXPECT_EQ(unreadable->PixelBitCount(), 0);

    const auto missing = ImageAsset::Create(temp.Path("gone.png").toStdWString());
    EXPECT_EQ(missing->Status(), ImageAsset::Status_Missing);

    const auto still = ImageAsset::Create(Fixture("still.png").toStdWString());
    // The override changes Alpha() alone; OriginalAlpha() goes on reporting what the file gave.
    still->SetOverriddenAlpha({true, AlphaMode_Premultiplied});
    EXPECT_EQ(still->Alpha(), AlphaMode_Premultiplied);
    EXPECT_EQ(still->OriginalAlpha(), AlphaMode_Straight);
    // A copy shares the facts.
    const auto copy = std::static_pointer_cast<ImageAsset>(still->Copy(nullptr, 0));
    // 24 is the depth of still.png, so the copy knows it as well.
    EXPECT_EQ(copy->PixelBitCount(), 24);
}

} // namespace
