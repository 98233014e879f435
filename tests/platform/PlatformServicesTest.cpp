/*
 * Checks the small platform helpers one by one: the COM initialization count, the console, the
 * version text, the executable suffix and the discrete GPU request. The cases share nothing but
 * ComInit's static state.
 */
#include "platform/ComInit.h"
#include "platform/Console.h"
#include "platform/DiscreteGpu.h"
#include "platform/ExecutableSuffix.h"
#include "platform/FileVersion.h"

#include <gtest/gtest.h>

ZD_REQUEST_DISCRETE_GPU()

using namespace kesp::platform;

TEST(ComInit, SucceedsAndBalancesUnlessForcedToFail)
{
    // Depth counts the successful Initialize calls that are still open. A refused Initialize adds
    // nothing, so it needs no matching Uninitialize.
    ASSERT_EQ(ComInit::Depth(), 0);
    ASSERT_TRUE(ComInit::Initialize());
    ASSERT_TRUE(ComInit::Initialize());
    EXPECT_EQ(ComInit::Depth(), 2);
    ComInit::Uninitialize();
    ComInit::Uninitialize();
    ComInit::Uninitialize(); // an unmatched call changes nothing
    EXPECT_EQ(ComInit::Depth(), 0);

    ComInit::SetForceFailure(true);
    EXPECT_FALSE(ComInit::Initialize());
    EXPECT_EQ(ComInit::Depth(), 0);
    // The forced failure is static, so it is lifted again for whatever runs later in this process.
    ComInit::SetForceFailure(false);
}

TEST(Console, StandardOutputIsTheConsole) { EXPECT_TRUE(Console::Attach()); }

TEST(FileVersion, CompiledFromTheProjectVersion)
{
    EXPECT_EQ(FileVersion::OfProgram().ToText(), QStringLiteral(ZD_PROJECT_VERSION));
}

TEST(FileVersion, TextIsFourPlainDecimalParts)
{
    struct Row {
        FileVersion version;
        const char* text;
    } rows[] = {
        {{5, 0, 2, 123}, "5.0.2.123"},
        {{21, 1, 2, 0}, "21.1.2.0"},
        {{65535, 65535, 0, 7}, "65535.65535.0.7"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.version.ToText(), QString::fromLatin1(row.text));
}

TEST(Platform, ExecutableSuffixIsEmpty) { EXPECT_TRUE(ExecutableSuffix().isEmpty()); }

TEST(Platform, DiscreteGpuRequestIsPlaced)
{
    EXPECT_EQ(NvOptimusEnablement, 1u);
    EXPECT_EQ(AmdPowerXpressRequestHighPerformance, 1);
}
