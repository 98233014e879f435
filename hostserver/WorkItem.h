#pragma once

// The host's work items and the server's replies, byte for byte. All integers are little-endian.
//
// Work item: int32 type, then a payload whose size the type fixes.
//   1 Shutdown      4 bytes   (no payload)
//   2 OpenProject   524 bytes  path
//   3 CloseProject  524 bytes  path
//   4 AudioInfo     524 bytes  path
//   5 VideoInfo     524 bytes  path
//   6 VideoFrame    576 bytes  path | int32 frame | int32 width | int32 height | token (40)
//   7 AudioSamples  584 bytes  path | 4 reserved | int64 first | int32 count | 4 reserved | token (40)
// The path is 260 UTF-16 units, ending at the first NUL unit (all 260 when there is none).
//
// Reply: int32 status | int32 kind, then the kind's fields; every field not filled is 0.
//   kind 0 Plain 8, 1 Project 8, 2 AudioInfo 32, 3 VideoInfo 48, 4 VideoFrame 16, 5 AudioSamples 16.

#include "hostserver/memorytoken/MemoryToken.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

namespace kesp::hostserver {

constexpr int kPathUnits = 260;

enum class WorkItemType : std::int32_t {
    Shutdown = 1,
    OpenProject = 2,
    CloseProject = 3,
    AudioInfo = 4,
    VideoInfo = 5,
    VideoFrame = 6,
    AudioSamples = 7,
};

enum class WorkResultStatus : std::int32_t {
    UnknownItem = 1,
    NotOpen = 2,
    OpenFailed = 3,
    NoRenderer = 4,
    NoMixer = 5,
    RenderFailed = 6,
    MixFailed = 7,
    BufferTooSmall = 8,
    FrameOutOfRange = 9,
    SampleOutOfRange = 10,
    Ok = 11,
};

enum class WorkResultKind : std::int32_t {
    Plain = 0,
    Project = 1,
    AudioInfo = 2,
    VideoInfo = 3,
    VideoFrame = 4,
    AudioSamples = 5,
};

#pragma pack(push, 1)

struct PathItem {
    std::int32_t type;
    char16_t path[kPathUnits];
};

struct VideoFrameItem {
    std::int32_t type;
    char16_t path[kPathUnits];
    std::int32_t frame;
    std::int32_t width;
    std::int32_t height;
    _zvmemorytoken token;
};

struct AudioSamplesItem {
    std::int32_t type;
    char16_t path[kPathUnits];
    std::int32_t reserved1;
    std::int64_t firstSample;
    std::int32_t count;
    std::int32_t reserved2;
    _zvmemorytoken token;
};

struct WorkResult {
    std::int32_t status;
    std::int32_t kind;
};

struct AudioInfoResult {
    std::int32_t status;
    std::int32_t kind;
    std::int32_t sampleRate;
    std::int32_t channels;
    std::int32_t bitsPerSample;
    std::int32_t reserved;
    std::int64_t length;
};

struct VideoInfoResult {
    std::int32_t status;
    std::int32_t kind;
    std::int32_t width;
    std::int32_t height;
    std::int32_t bitsPerPixel;
    std::int32_t firstFrame;
    std::int32_t frameCount;
    std::int32_t reserved;
    double pixelAspectRatio;
    double frameRate;
};

struct VideoFrameResult {
    std::int32_t status;
    std::int32_t kind;
    std::int32_t bytesWritten;
    std::int32_t bytesPerRow;
};

struct AudioSamplesResult {
    std::int32_t status;
    std::int32_t kind;
    std::int32_t framesWritten;
    std::int32_t bytesWritten;
};

#pragma pack(pop)

static_assert(sizeof(PathItem) == 524, "path item");
static_assert(sizeof(VideoFrameItem) == 576, "video frame item");
static_assert(sizeof(AudioSamplesItem) == 584, "audio samples item");
static_assert(offsetof(VideoFrameItem, frame) == 524 && offsetof(VideoFrameItem, token) == 536, "video frame layout");
static_assert(offsetof(AudioSamplesItem, firstSample) == 528 && offsetof(AudioSamplesItem, count) == 536
                  && offsetof(AudioSamplesItem, token) == 544,
              "audio samples layout");
static_assert(sizeof(WorkResult) == 8, "plain reply");
static_assert(sizeof(AudioInfoResult) == 32, "audio info reply");
static_assert(sizeof(VideoInfoResult) == 48, "video info reply");
static_assert(sizeof(VideoFrameResult) == 16 && sizeof(AudioSamplesResult) == 16, "frame and samples replies");

/// The largest item: the reusable buffer the server reads every item into.
constexpr std::size_t kWorkItemBufferSize = sizeof(AudioSamplesItem);

/// The buffer of one item as read from the pipe; bytes past the current item's payload are left
/// from earlier items and never read.
struct WorkItem {
    alignas(8) unsigned char bytes[kWorkItemBufferSize];

    std::int32_t Type() const;
    /// The item's path: the units up to the first NUL, or all 260.
    std::wstring Path() const;
    template <typename T>
    const T& As() const
    {
        return *reinterpret_cast<const T*>(bytes);
    }
};

/// The payload bytes that follow the type of a known item; -1 for an unknown type.
int PayloadSize(std::int32_t type);
/// The name of a known type as logged ("Shutdown", ...); null for an unknown type.
const char* WorkItemName(std::int32_t type);

} // namespace kesp::hostserver
