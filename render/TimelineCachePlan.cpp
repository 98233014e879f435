/*
 * Works out which timeline frames to cache and in what order, and words the messages about disk
 * space and cache errors. CacheRange gives the span a run covers; CachingOrder cuts the given
 * frames into pieces, as a rule from the current frame on and then the earlier ones. The volume
 * functions supply the free-space figure. Nothing here keeps state between calls.
 */
#include "render/TimelineCachePlan.h"

#include <QCoreApplication>
#include <QDir>
#include <QStorageInfo>

#include <climits>
#include <cmath>

namespace kesp::ui::viewer {

namespace {

using ledra::FrameBlock;
using ledra::FrameBlockList;
using ledra::FrameNumber;

QString Tr(const char* text) { return QCoreApplication::translate("kesp::ui::viewer::RenderCache", text); }

// The list's frames in [from, to), in the list's order.
void AppendPiece(std::vector<FrameBlock>& order, const FrameBlockList& frames, long long from, long long to)
{
    // A block [0, 100) cut to [30, 60) adds start 30, count 30; a block outside the window gives
    // start >= end and adds nothing. Both bounds lie within the block, so the casts lose nothing.
    for (const FrameBlock& block : frames) {
        const long long start = std::max<long long>(block.Start(), from);
        const long long end = std::min<long long>(block.End(), to);
        if (start < end)
            order.emplace_back(static_cast<FrameNumber>(start), static_cast<ledra::FrameCount_t>(end - start));
    }
}

constexpr long long kBefore = LLONG_MIN;
constexpr long long kAfter = LLONG_MAX;

} // namespace

FrameBlockList CacheRange(int rangeKind, ledra::FrameCount_t frameCount, FrameNumber in, FrameNumber out)
{
    FrameBlockList range;
    if (rangeKind == CacheRange_ManualInOut)
        range.AddBlock(in, out - in);
    else
        range.AddBlock(0, frameCount);
    return range;
}

std::vector<FrameBlock> CachingOrder(const FrameBlockList& frames, int rangeKind, FrameNumber current, FrameNumber in,
                                     FrameNumber out, ledra::FrameCount_t frameCount)
{
    std::vector<FrameBlock> order;
    auto split = [&](long long at) {
        AppendPiece(order, frames, at, kAfter);
        AppendPiece(order, frames, kBefore, at);
    };
    switch (rangeKind) {
    case CacheRange_AutomaticWhole:
        // With one block [0, 100), in 20, out 60 and current 30 the order is [30, 60), [20, 30),
        // [60, 100), [0, 20): the in-to-out area is finished before anything outside it.
        if (in <= current && current < out) {
            AppendPiece(order, frames, current, out);
            AppendPiece(order, frames, in, current);
            AppendPiece(order, frames, out, kAfter);
            AppendPiece(order, frames, kBefore, in);
        } else {
            split(current);
        }
        break;
    case CacheRange_ManualWhole: split(current >= 0 && current < frameCount ? current : 0); break;
    case CacheRange_ManualInOut: split(in <= current && current < out ? current : in); break;
    // An unknown kind gives an empty order, while CacheRange treats it as the whole timeline.
    default: break;
    }
    return order;
}

CacheVolume StorageVolume(const QString& path)
{
    // The path may not exist yet (a cache folder made on first use): its nearest existing parent
    // is on the same volume.
    QString existing = QFileInfo(path).absoluteFilePath();
    while (!QFileInfo::exists(existing)) {
        // The root is its own parent, which ends the loop when no part of the path exists.
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            break;
        existing = parent;
    }
    const QStorageInfo storage(existing);
    return {storage.bytesAvailable(), storage.rootPath()};
}

int AvailableMegabytes(qint64 bytes)
{
    // The float rounds large counts: 1073741823 bytes becomes 1073741824 and yields 1024, not
    // 1023. A byte count of -1 floors to -1.
    return static_cast<int>(std::floor(static_cast<float>(bytes) * (1.0f / 1048576.0f)));
}

QString DiskSpaceMessage(int megabytes, const QString& rootPath)
{
    // Both values go in with one arg call, so a path that contains %1 is not substituted again.
    // 1536 MiB reads as 1.50.
    return Tr("There is not enough disk space available to create the timeline cache.\n\nPlease ensure there is at "
              "least %1 GB of space available on:\n\n%2")
        .arg(QString::number(megabytes / 1024.0, 'f', 2), QDir::toNativeSeparators(rootPath));
}

QString CacheErrorMessage(int code, const QString& cacheFolder)
{
    switch (code) {
    case 1:
        return Tr("A connection to the timeline cache database could not be established.\n\nPlease restart the "
                  "application.");
    case 2:
        return Tr("A timeline cache file could not be written to:\n\n%1\n\nPlease check the directory exists and "
                  "that you have available space and the correct permissions to write to it.")
            .arg(QDir::toNativeSeparators(cacheFolder));
    case 3: return Tr("A frame could not be encoded.");
    default: return QString();
    }
}

} // namespace kesp::ui::viewer
