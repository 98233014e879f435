/*
 * Checks the listing of font faces, their lookup, the conversion to QFont and the reload, using
 * DejaVu Sans as the known family. Each test gets a new cache, and all are skipped where that
 * family is not installed.
 */
#include "engines/ledra/text/FontCache.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace kesp::ledra;

namespace {

const std::wstring kFamily = L"DejaVu Sans";

class FontCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cache = FontCache::Create();
        // A skip in SetUp also keeps the test body from running, so the tests can rely on the
        // family being there.
        if (!cache->FontFamilies().count(kFamily))
            GTEST_SKIP() << "the DejaVu fonts are not installed";
    }
    std::shared_ptr<FontCache> cache;
};

TEST_F(FontCacheTest, ListsTheFamilyWithItsFacesAndASample)
{
    const auto faces = cache->FontStyles(kFamily);
    ASSERT_GE(faces.size(), 2u);
    bool hasBold = false;
    for (const auto& face : faces) {
        EXPECT_EQ(face.familyName, kFamily);
        EXPECT_FALSE(face.faceKey.empty());
        // Searching backwards from position 0 can match only at the very start, so 0 means a
        // prefix and anything else a miss.
        EXPECT_EQ(face.faceName.rfind(kFamily, 0), 0u) << "face name starts with the family";
        hasBold = hasBold || (face.styleName == L"Bold" && face.faceName == L"DejaVu Sans Bold");
    }
    EXPECT_TRUE(hasBold);
    ASSERT_TRUE(cache->FontFamilySamples().count(kFamily));
    EXPECT_FALSE(cache->FontFamilySamples().at(kFamily).empty());
    // An unknown family gives an empty list, not an error.
    EXPECT_TRUE(cache->FontStyles(L"No Such Family 123").empty());
}

TEST_F(FontCacheTest, GetFontAgreesWithTheListedFaces)
{
    for (const auto& face : cache->FontStyles(kFamily)) {
        // Looking a listed face up by its own key and names must return it unchanged in every
        // compared field.
        const auto found = cache->GetFont(face.faceKey, face.familyName, face.faceName);
        EXPECT_EQ(found, face);
    }
    // By face name when the key is unknown; the regular face for an unknown face.
    const auto byName = cache->GetFont(L"?", kFamily, L"DejaVu Sans Bold");
    EXPECT_EQ(byName.styleName, L"Bold");
    const auto fallback = cache->GetFont(L"?", kFamily, L"?");
    EXPECT_EQ(fallback.familyName, kFamily);
    EXPECT_FALSE(fallback.italic);
    EXPECT_EQ(fallback.weight, QFont::Normal);
    // Even an unknown family gives a usable face, so callers always get something to draw with.
    EXPECT_FALSE(cache->GetFont(L"?", L"No Such Family 123", L"?").IsNull());
}

TEST_F(FontCacheTest, QFontOfAFaceMeasuresAsThatFace)
{
    const auto regular = cache->GetFont(L"Book", kFamily, L"DejaVu Sans");
    const auto bold = cache->GetFont(L"Bold", kFamily, L"DejaVu Sans Bold");
    const QFont regularFont = FontCache::ToQFont(regular, 40);
    const QFont boldFont = FontCache::ToQFont(bold, 40);
    // QFontInfo describes the font really in use, not the one asked for, so a silent substitute
    // would show here.
    EXPECT_EQ(QFontInfo(regularFont).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(QFontInfo(boldFont).bold());
    const QString text = QStringLiteral("Measure me");
    const qreal regularWidth = QFontMetricsF(regularFont).horizontalAdvance(text);
    const qreal boldWidth = QFontMetricsF(boldFont).horizontalAdvance(text);
    EXPECT_GT(regularWidth, 0.0);
    EXPECT_GT(boldWidth, regularWidth);
    // Twice the size is about twice as wide (hinting may round each glyph by a pixel).
    const qreal doubleWidth = QFontMetricsF(FontCache::ToQFont(regular, 80)).horizontalAdvance(text);
    // Allows a ratio from 1.9 to 2.1.
    EXPECT_NEAR(doubleWidth / regularWidth, 2.0, 0.1);
}

TEST_F(FontCacheTest, ReloadGivesTheSameLists)
{
    // A copy, not a reference, so Reload cannot change what the result is compared with.
    const auto families = cache->FontFamilies();
    cache->Reload();
    EXPECT_EQ(cache->FontFamilies(), families);
}

} // namespace
