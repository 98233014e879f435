/*
 * Decodes the raw bytes of a host request and tells how long each kind is. The type must be read
 * first: it fixes the payload size, and only after that payload has arrived does the path belong
 * to the current item.
 */
#include "hostserver/WorkItem.h"

#include <cstring>

namespace kesp::hostserver {

std::int32_t WorkItem::Type() const
{
    std::int32_t type = 0;
    std::memcpy(&type, bytes, sizeof type);
    return type;
}

std::wstring WorkItem::Path() const
{
    char16_t units[kPathUnits];
    std::memcpy(units, bytes + sizeof(std::int32_t), sizeof units);
    int length = 0;
    // The bound comes first, so a path without a NUL never reads past the array.
    while (length < kPathUnits && units[length] != 0)
        ++length;
    return QString::fromUtf16(units, length).toStdWString();
}

// The type has already been read, so its 4 bytes are left out: a path item gives 524 - 4 = 520.
int PayloadSize(std::int32_t type)
{
    switch (WorkItemType(type)) {
    case WorkItemType::Shutdown: return 0;
    case WorkItemType::OpenProject:
    case WorkItemType::CloseProject:
    case WorkItemType::AudioInfo:
    case WorkItemType::VideoInfo: return int(sizeof(PathItem) - sizeof(std::int32_t));
    case WorkItemType::VideoFrame: return int(sizeof(VideoFrameItem) - sizeof(std::int32_t));
    case WorkItemType::AudioSamples: return int(sizeof(AudioSamplesItem) - sizeof(std::int32_t));
    }
    return -1;
}

const char* WorkItemName(std::int32_t type)
{
    switch (WorkItemType(type)) {
    case WorkItemType::Shutdown: return "Shutdown";
    case WorkItemType::OpenProject: return "OpenProject";
    case WorkItemType::CloseProject: return "CloseProject";
    case WorkItemType::AudioInfo: return "AudioInfo";
    case WorkItemType::VideoInfo: return "VideoInfo";
    case WorkItemType::VideoFrame: return "VideoFrame";
    case WorkItemType::AudioSamples: return "AudioSamples";
    }
    // ReadWorkItem prints the name unchecked once PayloadSize accepts a type, so both switches
    // must know the same types.
    return nullptr;
}

} // namespace kesp::hostserver
