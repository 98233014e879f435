/*
 * Runs a GPU verdict through two routes. A table of vendor, renderer and driver texts goes
 * straight into the static checks, so graphics cards that are not present can be tried. A fixture
 * then makes a real OpenGL context current, and the preference getters are read with that context
 * in place. The context has to be current before the second route asks about the current GPU.
 */
#include "common/graphics/HardwareVideoGpuCheck.h"
#include "common/settings/KespUserPref.h"
#include "tests/app/UserPrefTestFixture.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

using kesp::ui::common::HardwareVideoGpuCheck;
using kesp::ui::common::KespUserPref;

namespace {

struct GpuRow {
    const char* vendor;
    const char* renderer;
    const char* driverVersion;
    bool amd;
    bool suitable;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GpuRow. Failures then name the adapter instead of dumping the struct's bytes.
void PrintTo(const GpuRow& row, std::ostream* os)
{
    *os << row.vendor << " / " << row.renderer << " / " << row.driverVersion;
}

class GpuCheck : public ::testing::TestWithParam<GpuRow> { };

TEST_P(GpuCheck, DecidesFromVendorRendererAndDriver)
{
    const GpuRow& row = GetParam();
    const QString vendor = QString::fromLatin1(row.vendor).toLower();
    const QString renderer = QString::fromLatin1(row.renderer).toLower();
    EXPECT_EQ(HardwareVideoGpuCheck::IsAmdGpu(vendor, renderer), row.amd);
    // The table's own amd flag goes in, not the result of IsAmdGpu, so a wrong vendor test does
    // not also upset this check. Vendor and renderer arrive in lower case, the driver text
    // unchanged.
    EXPECT_EQ(HardwareVideoGpuCheck::IsSuitable(row.amd, vendor, renderer, QString::fromLatin1(row.driverVersion)),
              row.suitable);
}

// AMD rows sit on both sides of single build numbers: 31.0.14000 fails and 31.0.14001 passes,
// while 30.0.15021 passes and 30.0.15022 fails. Unreadable text, or a first part too large for 64
// bits, counts as suitable, but a bare "31" does not.
INSTANTIATE_TEST_SUITE_P(
    Table, GpuCheck,
    ::testing::Values(GpuRow{"Intel", "Intel(R) Iris(R) Xe Graphics", "", false, false},
                      GpuRow{"Intel", "Intel(R) UHD Graphics 630", "", false, true},
                      GpuRow{"Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", "", false, true},
                      GpuRow{"NVIDIA Corporation", "NVIDIA GeForce RTX 3080/PCIe/SSE2", "", false, true},
                      GpuRow{"ATI Technologies Inc.", "AMD Radeon RX 6800", "31.0.14001", true, true},
                      GpuRow{"ATI Technologies Inc.", "AMD Radeon RX 6800", "31.0.14000", true, false},
                      GpuRow{"ATI Technologies Inc.", "AMD Radeon RX 6800", "31.1.0", true, true},
                      GpuRow{"ATI Technologies Inc.", "AMD Radeon RX 6800", "32.0.0", true, true},
                      GpuRow{"ATI Technologies Inc.", "AMD Radeon RX 6800", "30.0.15022", true, false},
                      GpuRow{"ATI Technologies Inc.", "AMD Radeon RX 6800", "30.0.15021", true, true},
                      GpuRow{"ATI Technologies Inc.", "AMD Radeon RX 6800", "30.1.1", true, false},
                      GpuRow{"ATI Technologies Inc.", "AMD Radeon RX 6800", "27.20.1", true, true},
                      GpuRow{"AMD", "Radeon", "0", true, true},
                      GpuRow{"AMD", "Radeon", "garbage.text.here", true, true},
                      GpuRow{"AMD", "Radeon", "31", true, false}, GpuRow{"AMD", "Radeon", "31.0.14001beta", true, true},
                      GpuRow{"AMD", "Radeon", "99999999999999999999.0.0", true, true},
                      GpuRow{"X.Org", "AMD Radeon Pro (radeonsi, navi10)", "30.0.15022", true, false}));

// The only adapter the test machine has is Mesa's software renderer.
class HardwareVideoPrefs : public zdtest::UserPrefTest {
protected:
    void SetUp() override
    {
        zdtest::UserPrefTest::SetUp();
        m_surface.create();
        ASSERT_TRUE(m_context.create());
        ASSERT_TRUE(m_context.makeCurrent(&m_surface));
    }

    void TearDown() override
    {
        // The context lets go of the surface before the surface is destroyed, the reverse of
        // SetUp.
        m_context.doneCurrent();
        m_surface.destroy();
        zdtest::UserPrefTest::TearDown();
    }

    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
};

TEST_F(HardwareVideoPrefs, SuitableGpuReturnsTheStoredValue)
{
    EXPECT_TRUE(HardwareVideoGpuCheck::CurrentGpuIsSuitable());
    EXPECT_TRUE(KespUserPref::HardwareVideoDecodingEnabled());
    EXPECT_TRUE(KespUserPref::HardwareVideoEncodingEnabled());
    // Only the decoding value is stored, so encoding staying true shows that the two settings are
    // read separately.
    Store(QStringLiteral("HardwareVideoDecodingEnabled"), false);
    EXPECT_FALSE(KespUserPref::HardwareVideoDecodingEnabled());
    EXPECT_TRUE(KespUserPref::HardwareVideoEncodingEnabled());
}

} // namespace
