/*
 * Builds a small copy of the kernel's sysfs tree in a temporary folder and checks the adapters
 * read from it, so the results do not depend on the graphics cards of the machine. AddCard writes
 * one card at a time, and the folder is then given to DisplayAdapters as its root. Only the screen
 * depth is asked of a real display.
 */
#include "platform/DisplayAdapters.h"
#include "support/TempFolder.h"
#include "support/WriteFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kesp::platform;

namespace {

using zdtest::WriteFile;

// A DRM card as the kernel shows it: card<N>/device/{vendor,device,boot_vga,driver}.
void AddCard(const zdtest::TempFolder& root, const QString& card, const char* vendor, const char* device,
             const char* driver, bool bootVga)
{
    const QString base = root.Path("class/drm/" + card + "/device");
    WriteFile(base + "/vendor", QByteArray(vendor) + "\n");
    WriteFile(base + "/device", QByteArray(device) + "\n");
    WriteFile(base + "/boot_vga", bootVga ? "1\n" : "0\n");
    // The driver's name is that of the folder the link points to. A null driver leaves the link
    // out, and the adapter is then expected with an empty driver.
    if (driver) {
        QDir().mkpath(root.Path(QString("bus/pci/drivers/") + driver));
        ASSERT_TRUE(QFile::link(root.Path(QString("bus/pci/drivers/") + driver), base + "/driver"));
    }
}

} // namespace

// The cards are added out of order to show that they are sorted by number: 0, 1, 2, 10. Sorted as
// text, card10 would come before card2.
TEST(DisplayAdapters, ReadsTheDrmCardsInOrder)
{
    zdtest::TempFolder root;
    AddCard(root, "card10", "0x1002", "0x67df", "amdgpu", false);
    AddCard(root, "card1", "0x10de", "0x1b80", "nvidia", false);
    AddCard(root, "card0", "0x8086", "0x5917", "i915", true);
    AddCard(root, "card2", "0x17e9", "0x4301", nullptr, false);
    // A connector and a render node lie beside the cards but are not cards, so six entries give
    // four adapters.
    QDir().mkpath(root.Path("class/drm/card0-HDMI-A-1"));
    QDir().mkpath(root.Path("class/drm/renderD128"));

    const std::vector<DisplayAdapter> adapters = DisplayAdapters(root.Path().toStdString());
    ASSERT_EQ(adapters.size(), 4u);
    EXPECT_EQ(adapters[0].description, "Intel (8086:5917) i915");
    EXPECT_TRUE(adapters[0].primary);
    EXPECT_EQ(adapters[1].description, "NVIDIA (10de:1b80) nvidia");
    EXPECT_EQ(adapters[1].vendorId, 0x10deu);
    EXPECT_EQ(adapters[2].description, "DisplayLink USB (17e9:4301)");
    EXPECT_EQ(adapters[2].driver, "");
    EXPECT_EQ(adapters[3].description, "AMD Radeon (1002:67df) amdgpu");
}

TEST(DisplayAdapters, NoDrmMeansNoAdapters)
{
    zdtest::TempFolder root;
    EXPECT_TRUE(DisplayAdapters(root.Path().toStdString()).empty());
    // A vendor that is not a hexadecimal number drops the card altogether.
    AddCard(root, "card0", "garbage", "0x1", nullptr, false);
    EXPECT_TRUE(DisplayAdapters(root.Path().toStdString()).empty());
}

TEST(DisplayAdapters, DriverDatabaseIsUnknown) { EXPECT_FALSE(DisplayDriverRecords().has_value()); }

TEST(DisplayAdapters, ScreenBitsPerPixel)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no display server";
    // The usual 24-bit colour depth is stored in 32 bits per pixel.
    EXPECT_EQ(ScreenBitsPerPixel(), 32);
}
