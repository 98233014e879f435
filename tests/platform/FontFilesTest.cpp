/*
 * Looks up font files by family and style among the fonts installed on the machine, which must
 * include DejaVu Sans.
 */
#include "platform/FontFiles.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using kesp::platform::FontFiles;

TEST(FontFiles, AFaceOfAnInstalledFamilyHasItsOwnFile)
{
    const QString regular = FontFiles::FindFontFile(QStringLiteral("DejaVu Sans"));
    ASSERT_FALSE(regular.isEmpty()) << "the tests need the DejaVu fonts";
    EXPECT_TRUE(QFileInfo(regular).isFile());
    const QString bold = FontFiles::FindFontFile(QStringLiteral("dejavu sans"), QStringLiteral("Bold"));
    EXPECT_TRUE(QFileInfo(bold).isFile());
    EXPECT_NE(bold, regular) << "the style picks the face";
}

TEST(FontFiles, AFamilyThatIsNotInstalledHasNoFileEvenThoughAStandInExists)
{
    // "DejaVu" is only the beginning of an installed family's name, and such a partial match must
    // count as none.
    for (const char* family : {"No Such Family Zq", "", "DejaVu"})
        EXPECT_TRUE(FontFiles::FindFontFile(QLatin1String(family)).isEmpty()) << family;
}
