/*
 * Lists graphics adapters from the text files and links that the kernel exposes under sysfs, and
 * asks the X server for the pixel size of the screen. The listing collects the card folders, sorts
 * them and reads each card's device folder into one record; missing files leave fields empty or
 * zero instead of failing the call. The two queries share no state.
 */
#include "platform/DisplayAdapters.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <limits.h>
#include <unistd.h>

namespace kesp::platform {
namespace {

std::string ReadLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Base 16 accepts the "0x" prefix, so "0x10de" gives 0x10de. A missing, empty or unreadable number
// gives 0, which the caller takes as no id.
unsigned ReadHex(const std::string& path)
{
    const std::string text = ReadLine(path);
    try {
        return text.empty() ? 0u : static_cast<unsigned>(std::stoul(text, nullptr, 16));
    } catch (...) {
        return 0u;
    }
}

std::string VendorName(unsigned vendorId)
{
    switch (vendorId) {
    case 0x10de: return "NVIDIA";
    case 0x1002: return "AMD Radeon";
    case 0x8086: return "Intel";
    case 0x17e9: return "DisplayLink USB";
    case 0x1af4: return "Virtio";
    case 0x15ad: return "VMware";
    default: return "Unknown vendor";
    }
}

// Accepts "card0" but not "card" alone, nor connector names such as "card0-HDMI-A-1", which have
// more than digits after the prefix.
bool IsCardName(const std::string& name)
{
    if (name.size() <= 4 || name.compare(0, 4, "card") != 0)
        return false;
    return std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::vector<DisplayAdapter> DisplayAdapters(const std::string& sysfsRoot)
{
    std::vector<DisplayAdapter> adapters;
    const std::string drm = sysfsRoot + "/class/drm";
    DIR* dir = ::opendir(drm.c_str());
    if (!dir)
        return adapters;
    std::vector<std::string> cards;
    while (dirent* entry = ::readdir(dir)) {
        if (IsCardName(entry->d_name))
            cards.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    // Numeric order of the card numbers, however many digits they have.
    std::sort(cards.begin(), cards.end(), [](const std::string& a, const std::string& b) {
        // A shorter name has a smaller number, so "card2" sorts before "card10", which plain text
        // order would reverse.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });

    for (const std::string& card : cards) {
        const std::string device = drm + "/" + card + "/device";
        DisplayAdapter adapter;
        adapter.vendorId = ReadHex(device + "/vendor");
        adapter.deviceId = ReadHex(device + "/device");
        // Without a vendor id there is no adapter to describe, so the card is left out.
        if (adapter.vendorId == 0)
            continue;
        char target[PATH_MAX];
        // readlink does not end the text with a null, so one byte is held back for it.
        const ssize_t n = ::readlink((device + "/driver").c_str(), target, sizeof target - 1);
        if (n > 0) {
            target[n] = '\0';
            const std::string link(target);
            // The driver's name is the last part of the link's target.
            adapter.driver = link.substr(link.find_last_of('/') + 1);
        }
        adapter.primary = ReadLine(device + "/boot_vga") == "1";
        char ids[32];
        // Both ids are padded to four digits: vendor 0x8086 with device 0x46 gives "Intel
        // (8086:0046)".
        std::snprintf(ids, sizeof ids, " (%04x:%04x)", adapter.vendorId, adapter.deviceId);
        adapter.description = VendorName(adapter.vendorId) + ids;
        if (!adapter.driver.empty())
            adapter.description += " " + adapter.driver;
        adapters.push_back(adapter);
    }
    return adapters;
}

// Returns no list at all, which a caller can tell apart from an empty one.
std::optional<std::vector<DisplayDriverRecord>> DisplayDriverRecords() { return std::nullopt; }

int ScreenBitsPerPixel()
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) {
        // A failed connection still comes back as an object that has to be released.
        if (connection)
            xcb_disconnect(connection);
        return 0;
    }
    int bits = 0;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    // Steps to the screen that the display name selected.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem > 0) {
        const uint8_t depth = screens.data->root_depth;
        xcb_format_iterator_t formats = xcb_setup_pixmap_formats_iterator(setup);
        for (; formats.rem > 0; xcb_format_next(&formats)) {
            // The depth counts the colour bits, the format the storage: depth 24 kept in 32-bit
            // pixels returns 32. With no matching format the result stays 0.
            if (formats.data->depth == depth) {
                bits = formats.data->bits_per_pixel;
                break;
            }
        }
    }
    // The setup data belongs to the connection, so it is released only after the last read.
    xcb_disconnect(connection);
    return bits;
}

} // namespace kesp::platform
