/*
 * Tests the graphics checks made at start-up. The driver tests turn a version text into a build
 * value, a verdict and a warning text. Two tests run the whole sequence on a real render context
 * and read what it prints to standard output, and the last one judges lists of screen sizes.
 */
#include "app/StartupGraphicsChecks.h"
#include "app/EditorStartup.h"
#include "common/graphics/GpuChecks.h"
#include "common/graphics/KespRenderContext.h"
#include "engines/glarn/GlarnOpenGLInfo.h"

#include <QOpenGLContext>
#include <QUrl>
#include <gtest/gtest.h>

using namespace kesp::ui::common;

namespace {

TEST(DriverCheck, BuildValueAndVerdictByGpuClass)
{
    const struct {
        int gpuClass;
        const wchar_t* version;
        // In the dotted rows of classes 5 and 6 the value is the third piece times 10000 plus the
        // last: 27.20.100.6325 gives 100 * 10000 + 6325 = 1006325. For classes 2 to 4 the last
        // piece stands alone, so 10.18.14.5058 gives 5058.
        long long value; // -1: no value, the check is skipped
        // The limit depends on the class: 5058 is outdated for class 2 but not for class 3. A
        // version that gives no value is not reported as outdated.
        bool outdated;
    } rows[] = {
        {5, L"27.20.100.6325", 1006325, true},
        {5, L"27.20.100.6326", 1006326, false},
        {6, L"27.20.101.0", 1010000, false},
        {7, L"6325", 6325, true}, // no dot: the last piece alone
        {2, L"10.18.14.5058", 5058, true},
        {3, L"10.18.14.5058", 5058, false},
        {4, L"10.18.14.5056", 5056, true},
        {2, L"10.18.14.", -1, false}, // an empty last piece
        {5, L"27.20.x.6325", -1, false}, // the piece before holds no number
        {2, L"10.18.14.99999999999", -1, false}, // beyond 32 bits
        {2, L"unknown", -1, false}, // what this system's driver record says
        {8, L"27.20.100.1", -1, false}, // no minimum for this class
        {0, L"1.2", -1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.gpuClass) + " " + QString::fromWCharArray(row.version).toStdString());
        const std::optional<long long> value = DriverBuildValue(row.gpuClass, row.version);
        EXPECT_EQ(value.value_or(-1), row.value);
        EXPECT_EQ(IsDriverOutdated(row.gpuClass, row.version), row.outdated);
    }
}

TEST(DriverCheck, WarningTextLeavesOutTheEmptyParts)
{
    GpuDriverInfo driver;
    driver.description = L"Intel(R) HD Graphics 530";
    driver.version = L"21.20.16.4590";
    // With the date empty, its whole line must vanish, label included, so the version is followed
    // directly by the blank line.
    driver.date = L"";
    const QString text = DriverWarningText(driver, QStringLiteral("https://drivers.example/"));
    EXPECT_EQ(text,
              QStringLiteral("Your GPU driver is out of date.<br><br>Device: Intel(R) HD Graphics 530<br>Driver "
                             "Version: 21.20.16.4590<br><br>Please ensure that you have the latest GPU driver "
                             "installed and try again:<br><br><a "
                             "href=\"https://drivers.example/\">https://drivers.example/</a><br>"));
    // Class 8 has no minimum version in the table above and no download page either.
    EXPECT_TRUE(DriverDownloadPage(8).isEmpty());
    EXPECT_FALSE(DriverDownloadPage(2).isEmpty());
}

TEST(StartupGraphicsChecks, MesaSoftwareRenderingPassesAndSetsUpTheVideoMemory)
{
    const std::shared_ptr<KespRenderContext> context = KespRenderContext::Create(false);
    // Stops the test here if creating the render context did not also make an OpenGL context
    // current.
    ASSERT_NE(QOpenGLContext::currentContext(), nullptr);
    testing::internal::CaptureStdout();
    const bool goOn = RunStartupGraphicsChecks(context, QUrl("https://example.invalid/support"), false, true);
    // Ends the capture before the assertions, so that their own messages are not swallowed.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(goOn) << out;
    EXPECT_NE(out.find("OpenGL Renderer: "), std::string::npos);
    EXPECT_NE(out.find("GPU supported: yes"), std::string::npos);
    EXPECT_NE(out.find("No QvMedia OpenGL hardware acceleration available. Error code: 1"), std::string::npos);
    EXPECT_NE(out.find("Video memory: "), std::string::npos);
    // The run must also leave this information initialised, not just print its lines.
    EXPECT_TRUE(kesp::glarn::GlarnOpenGLInfo::IsInitialized());
}

TEST(StartupGraphicsChecks, WithoutAConsoleTheHardwareDecodingLineIsLeftOut)
{
    const std::shared_ptr<KespRenderContext> context = KespRenderContext::Create(false);
    testing::internal::CaptureStdout();
    // Differs from the run above in the last argument alone, which decides whether the hardware
    // decoding line is printed.
    EXPECT_TRUE(RunStartupGraphicsChecks(context, QUrl("https://example.invalid/support"), false, false));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("hardware acceleration"), std::string::npos);
    EXPECT_NE(out.find("Video memory: "), std::string::npos);
}

} // namespace

namespace {

TEST(ScreenSizeCheck, OneScreenLargeEnoughIsEnoughElseTheTallestIsNamed)
{
    const struct {
        const char* name;
        QList<QSize> screens;
        // No value means no warning. Width and height must both suffice on the same screen:
        // 800x1200 is tall enough and 1280x700 wide enough, yet together they still warn, naming
        // the taller one. An empty list warns too, with the invalid size (-1, -1).
        std::optional<QSize> warning;
    } rows[] = {
        {"large beside small", {QSize(1920, 1040), QSize(1024, 600)}, std::nullopt},
        {"exactly the minimum", {QSize(1024, 728)}, std::nullopt},
        {"two too short", {QSize(1280, 700), QSize(1280, 700)}, QSize(1280, 700)},
        {"tall but narrow", {QSize(800, 1200), QSize(1280, 700)}, QSize(800, 1200)},
        {"no screens", {}, QSize(-1, -1)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ScreenTooSmall(row.screens), row.warning) << row.name;
}

} // namespace
