/*
 * Checks the rules that judge graphics hardware from text and numbers: renderer names, adapter
 * descriptions and OpenGL limits. Most cases pass made-up input, so they give the same result on
 * any machine; the test of the available names asks the machine itself. Names are matched with
 * patterns and number ranges, which is why the tables place models from both sides of a boundary
 * next to each other. Support and category are separate answers, and the choice of a preferred
 * adapter builds on support.
 */
#include "common/graphics/GpuChecks.h"
#include "platform/DisplayAdapters.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace kesp::ui::common;

namespace {

// A renderer string with the two answers expected for it. Neither follows from the other: the GTX
// 980 is unsupported but still has category 8.
struct RendererRow {
    const char* renderer;
    bool supported;
    int category;
};

void PrintTo(const RendererRow& row, std::ostream* out) { *out << '"' << row.renderer << '"'; }

class RendererTable : public ::testing::TestWithParam<RendererRow> { };

} // namespace

TEST_P(RendererTable, SupportAndClass)
{
    const RendererRow& row = GetParam();
    EXPECT_EQ(IsGpuSupported(row.renderer), row.supported) << row.renderer;
    EXPECT_EQ(GpuCategory(row.renderer), row.category) << row.renderer;
}

// Names that match no rule, such as virgl or an empty string, are unsupported but get category 8,
// so a high category does not mean a known device. Wording matters too: UHD Graphics 620 is
// category 7 with the plain Intel name and 8 with Mesa in front.
INSTANTIATE_TEST_SUITE_P(
    Renderers, RendererTable,
    ::testing::Values(
        RendererRow{"NVIDIA GeForce GTX 1080/PCIe/SSE2", true, 8},
        RendererRow{"NVIDIA GeForce GTX 980/PCIe/SSE2", false, 8}, RendererRow{"NVIDIA GeForce MX250", true, 8},
        RendererRow{"NVIDIA GeForce MX150", false, 8}, RendererRow{"NVIDIA GeForce RTX 3060", true, 8},
        RendererRow{"NVIDIA GeForce FX 5200", false, 8}, RendererRow{"Quadro P2000", true, 8},
        RendererRow{"Quadro(R) M40", false, 8}, RendererRow{"NVIDIA TITAN V", false, 8},
        RendererRow{"AMD Radeon RX 580 Series", true, 8}, RendererRow{"AMD Radeon HD 7700", false, 8},
        RendererRow{"AMD Radeon Pro 560", true, 8}, RendererRow{"Radeon RX Vega M GH Graphics", true, 7},
        RendererRow{"Radeon RX Vega M GL Graphics", true, 7}, RendererRow{"Intel(R) HD Graphics 4600", false, 3},
        RendererRow{"Intel(R) HD Graphics 4000", false, 2}, RendererRow{"Intel(R) HD Graphics 3000", false, 1},
        RendererRow{"Intel(R) HD Graphics 620", true, 6}, RendererRow{"Intel(R) HD Graphics 530", false, 5},
        RendererRow{"Intel(R) UHD Graphics 620", true, 7}, RendererRow{"Intel(R) Iris(R) Plus Graphics 640", true, 6},
        RendererRow{"Intel(R) Iris(R) Xe Graphics", true, 8}, RendererRow{"Intel(R) Arc(TM) A770 Graphics", true, 8},
        RendererRow{"Intel(R) HD Graphics 5500", false, 4}, RendererRow{"Intel(R) Iris(R) Pro Graphics 6200", false, 4},
        RendererRow{"Intel(R) Graphics Media Accelerator 3600 Series", false, 0},
        RendererRow{"Graphics Drivers for Mobile Intel(R) 4 Series Express Chipset Family", false, 0},
        RendererRow{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true, 8},
        RendererRow{"llvmpipe (LLVM 15.0.6, 256 bits)", true, 8}, RendererRow{"softpipe", true, 8},
        RendererRow{"Mesa DRI swrast", true, 8}, RendererRow{"virgl", false, 8}, RendererRow{"", false, 8}));

TEST(GpuChecks, CategoryComparesWithoutLetterCase) { EXPECT_EQ(GpuCategory("INTEL(R) uhd graphics 630"), 7); }

TEST(GpuChecks, FirstNumberInRangeLooksAtTheFirstMatchOnly)
{
    // Only the first number counts. In "rx 580 8gb" that is 580, which lies within 400 to 600. In
    // "gtx 380 1080" it is 380, so the test fails for 1000 to 2000 although 1080 would fit. No
    // number, or one too large for an int, gives false and no exception.
    const std::regex digits("[0-9]+");
    EXPECT_TRUE(FirstNumberInRange("rx 580 8gb", digits, 400, 600));
    EXPECT_FALSE(FirstNumberInRange("gtx 380 1080", digits, 1000, 2000));
    EXPECT_FALSE(FirstNumberInRange("no digits", digits, 0, 10));
    EXPECT_FALSE(FirstNumberInRange("model 99999999999999999999999", digits, 0, 2147483647));
}

TEST(GpuChecks, PreferredSupportedGpuTakesTheLastOfTheBestVendor)
{
    // Two supported NVIDIA cards are listed, and the later one wins over the earlier.
    EXPECT_EQ(
        PreferredSupportedGpu({"Intel(R) UHD Graphics 630", "NVIDIA GeForce GTX 1080", "NVIDIA GeForce RTX 2070"}),
        "NVIDIA GeForce RTX 2070");
    // Vendor goes before position: the Intel name comes last, yet AMD is chosen.
    EXPECT_EQ(PreferredSupportedGpu({"AMD Radeon RX 580", "Intel(R) UHD Graphics 630"}), "AMD Radeon RX 580");
    // Unsupported names drop out before vendors are compared, so the GTX 980 does not stop the
    // Intel adapter from being chosen. If no name is left, the result is empty.
    EXPECT_EQ(PreferredSupportedGpu({"NVIDIA GeForce GTX 980", "Intel(R) UHD Graphics 630"}),
              "Intel(R) UHD Graphics 630");
    EXPECT_EQ(PreferredSupportedGpu({"NVIDIA GeForce GTX 980", "Intel(R) HD Graphics 4000"}), "");
    EXPECT_EQ(PreferredSupportedGpu({"llvmpipe (Mesa software rasteriser)"}), "llvmpipe (Mesa software rasteriser)");
    EXPECT_EQ(PreferredSupportedGpu({}), "");
}

TEST(GpuChecks, AvailableGpuNamesNeverComesBackEmpty)
{
    EXPECT_FALSE(AvailableGpuNames().empty());
    // Needs at least one supported name in the list, whatever hardware the test runs on.
    EXPECT_FALSE(PreferredSupportedGpu(AvailableGpuNames()).empty());
}

TEST(GpuChecks, HybridAndDisplayLinkFromAdapterDescriptions)
{
    // Only the description is filled in, since that is the text these checks are meant to read.
    auto adapter = [](const char* description) {
        kesp::platform::DisplayAdapter a;
        a.description = description;
        return a;
    };
    const auto nvidia = adapter("NVIDIA (10de:1b80) nvidia");
    const auto amd = adapter("AMD Radeon (1002:67df) amdgpu");
    const auto intel = adapter("Intel (8086:5917) i915");
    // Hybrid means an Intel adapter together with one from NVIDIA or AMD. Two discrete vendors, or
    // Intel alone, do not count.
    EXPECT_TRUE(HasHybridGpu({nvidia, intel}));
    EXPECT_TRUE(HasHybridGpu({amd, intel}));
    EXPECT_FALSE(HasHybridGpu({nvidia, amd}));
    EXPECT_FALSE(HasHybridGpu({intel}));
    EXPECT_FALSE(HasHybridGpu({}));
    EXPECT_TRUE(HasDisplayAdapter({nvidia}, L"nvidia"));
    EXPECT_TRUE(HasDisplayLinkDisplay({intel, adapter("DisplayLink USB (17e9:4301) udl")}));
    EXPECT_FALSE(HasDisplayLinkDisplay({intel}));
}

TEST(GpuChecks, DriverRecordIsUnknownWithoutADriverDatabase)
{
    // With no driver record to read, the version says so, the date stays empty and the description
    // repeats the name passed in.
    const GpuDriverInfo info = ReadGpuDriverInfo("Intel(R) UHD Graphics 620");
    EXPECT_EQ(info.version, L"unknown");
    EXPECT_EQ(info.date, L"");
    EXPECT_EQ(info.description, L"Intel(R) UHD Graphics 620");
}

TEST(GpuChecks, OpenGLLimitsBelowTheirMinimumAreReported)
{
    // A set of values that passes as a whole. The rows below spoil one value each, so a refusal
    // can be traced to that value.
    OpenGLCapabilities good;
    good.glMajor = 4;
    good.glMinor = 5;
    good.glslMajor = 4;
    good.glslMinor = 50;
    good.bitsPerPixel = 32;
    good.maxTextureSize = 16384;
    good.maxFragmentUniformComponents = 4096;
    good.maxVertexUniformComponents = 4096;
    good.maxVertexAttribs = 16;
    good.maxTextureImageUnits = 32;
    good.maxRenderbufferSize = 16384;
    good.maxDrawBuffers = 8;
    std::ostringstream out;
    EXPECT_TRUE(IsOpenGLSufficient(good, out));
    // The version lines and the pixel depth are reported even when everything is sufficient.
    EXPECT_EQ(out.str(), "OpenGL version: 4.5\nOpenGLSL version: 4.50\nBits per pixel: 32\n");

    struct Row {
        void (*change)(OpenGLCapabilities&);
        const char* line;
    };
    // Several values sit just under a round number, such as 1023, 511 and 4095, to pin the
    // minimum. The uniforms message names the vertex count first and the fragment count second,
    // whichever is too low.
    const Row rows[] = {
        {[](OpenGLCapabilities& c) { c.maxTextureSize = 2048; }, " MaxTextureSize is insufficient: 2048\n"},
        {[](OpenGLCapabilities& c) { c.maxFragmentUniformComponents = 1023; },
         "MaxUniforms is insufficient: 4096 1023\n"},
        {[](OpenGLCapabilities& c) { c.maxVertexUniformComponents = 511; }, "MaxUniforms is insufficient: 511 4096\n"},
        {[](OpenGLCapabilities& c) { c.maxVertexAttribs = 15; }, "MaxVertexAttributes is insufficient: 15\n"},
        {[](OpenGLCapabilities& c) { c.maxTextureImageUnits = 8; }, "MaxTextureImageUnits is insufficient: 8\n"},
        {[](OpenGLCapabilities& c) { c.maxRenderbufferSize = 4095; }, " maxRenderBufferSize is insufficient: 4095\n"},
        {[](OpenGLCapabilities& c) { c.maxDrawBuffers = 1; }, " MaxFBOColorAttachments is insufficient: 1\n"},
        {[](OpenGLCapabilities& c) { c.glMajor = 2; }, ""},
        {[](OpenGLCapabilities& c) { c.glslMajor = 0; }, ""},
        {[](OpenGLCapabilities& c) { c.bitsPerPixel = 24; }, ""},
        {[](OpenGLCapabilities& c) { c.bitsPerPixel = 16; }, ""},
    };
    for (const Row& row : rows) {
        // Starts from the good values again, so changes do not add up from row to row.
        OpenGLCapabilities caps = good;
        row.change(caps);
        std::ostringstream report;
        EXPECT_FALSE(IsOpenGLSufficient(caps, report)) << row.line;
        // An empty line is found in any text, so for the version and pixel depth rows it is the
        // refusal above that counts.
        EXPECT_NE(report.str().find(row.line), std::string::npos) << report.str();
    }
}

TEST(GpuChecks, ClampToTextureLimitsKeepsTheAspectRatio)
{
    // The longer side is held to 8192 even where the limits allow 16384, and the other side
    // shrinks by the same factor. 10000 x 5000 becomes 8192 x 4096, and 2000 x 9000 becomes 1820 x
    // 8192, as 2000 * 8192 / 9000 is 1820.4 and the fraction is dropped. Smaller limits win, as
    // 4096 does in the last case, and sides of zero or less are raised to 1.
    EXPECT_EQ(ClampToTextureLimits(10000, 5000, 16384, 16384), QSize(8192, 4096));
    EXPECT_EQ(ClampToTextureLimits(1920, 1080, 16384, 16384), QSize(1920, 1080));
    EXPECT_EQ(ClampToTextureLimits(0, -5, 16384, 16384), QSize(1, 1));
    EXPECT_EQ(ClampToTextureLimits(2000, 9000, 16384, 16384), QSize(1820, 8192));
    EXPECT_EQ(ClampToTextureLimits(5000, 5000, 4096, 4096), QSize(4096, 4096));
}

TEST(GpuChecks, AntialiasingModeNames)
{
    // Modes 0 and 10 give the name without a space, while mode 1 has one; the two spellings are
    // distinct results.
    EXPECT_EQ(AntialiasingModeName(0), "4xMSAA");
    EXPECT_EQ(AntialiasingModeName(1), "4x MSAA");
    EXPECT_EQ(AntialiasingModeName(6), "8xQ CSAA");
    EXPECT_EQ(AntialiasingModeName(9), "32x CSAA");
    EXPECT_EQ(AntialiasingModeName(10), "4xMSAA");
}
