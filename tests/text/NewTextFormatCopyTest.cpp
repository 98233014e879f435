// A copy of a text format is a new format: every field the same, its own identity, so that the
// typing format's users see it as another format.

#include "common/NewTextFormatCopy.h"
#include "engines/ledra/text/TextTokenFormat.h"

#include <gtest/gtest.h>

using kesp::ledra::TextTokenFormat;

TEST(NewTextFormatCopy, HasEveryFieldAndAFreshIdentity)
{
    TextTokenFormat source;
    source.SetFamilyName(L"DejaVu Sans");
    source.SetSize(31);
    source.SetUnderline(true);
    const auto copy = kesp::ui::text::NewTextFormatCopy(source);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->IsSameFormat(source));
    EXPECT_EQ(copy->FamilyName(), L"DejaVu Sans");
    EXPECT_EQ(copy->Size(), 31);
    EXPECT_NE(copy->ID(), source.ID());
    EXPECT_NE(kesp::ui::text::NewTextFormatCopy(source)->ID(), copy->ID()) << "each copy its own";
}
