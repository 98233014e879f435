#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kesp::platform {

/// One display adapter as the kernel's DRM devices describe it.
struct DisplayAdapter {
    std::string description; ///< vendor name, PCI ids and kernel driver, e.g. "NVIDIA (10de:1b80) nvidia"
    unsigned vendorId = 0;
    unsigned deviceId = 0;
    std::string driver; ///< kernel driver name, empty when unknown
    bool primary = false; ///< the adapter the firmware booted the display on
};

/// The display adapters under `<sysfsRoot>/class/drm/card<N>`; empty when there is no DRM
/// (containers, headless machines), which callers treat as "unknown".
std::vector<DisplayAdapter> DisplayAdapters(const std::string& sysfsRoot = "/sys");

/// An installed display driver as the system's driver database describes it.
struct DisplayDriverRecord {
    std::wstring instanceId;
    std::wstring version;
    std::wstring date;
    std::wstring description;
};

/// The installed display drivers with their versions and dates. This system keeps no such
/// database, so the answer is "unknown" (no value); callers then skip any driver-age check.
std::optional<std::vector<DisplayDriverRecord>> DisplayDriverRecords();

/// Bits per pixel of the default screen's root pixel format (32 for the usual 24-bit
/// colour depth), or 0 when no display server answers.
int ScreenBitsPerPixel();

} // namespace kesp::platform
