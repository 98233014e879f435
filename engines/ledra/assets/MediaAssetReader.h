#pragma once

#include "engines/ledra/assets/MediaInfo.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace kesp::ledra {

/// One decoded video frame: straight RGBA, 8 bits a channel, rows top-down with no padding.
struct VideoFramePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// One decoded video frame as it was coded, 8-bit 4:2:0: the luma plane (`width` x `height`),
/// then the blue and the red difference planes (half the width and half the height each), rows
/// with no padding; `matrix` (an `AVColorSpace`) and `fullRange` as the frame's tags resolve.
struct VideoFramePlanes {
    int width = 0;
    int height = 0;
    int matrix = 0;
    bool fullRange = false;
    std::vector<std::uint8_t> data;
};

/// An open media file, made by a media backend. Implemented by the media library.
class MediaAssetReader {
public:
    /// Status 0: usable. Any other value: the media is offline (missing, unreadable, unsupported).
    enum Status { Usable = 0, Offline = 1 };

    /// What a reader reports to the one who watches it: its file was closed (`Sleep`), opened
    /// again (`Wake`), or the asset opened its file anew with another reader.
    enum StateChange { StateAsleep = 0, StateAwake = 1, StateReplaced = 2 };
    /// Called with a `StateChange` on the thread that changes the reader's state, never while
    /// the reader holds a lock of its own.
    using StateChangeDelegate = std::function<void(int state)>;

    virtual ~MediaAssetReader() = default;

    /// One watcher at a time: a new delegate replaces the one before; an empty one removes it.
    void SetAssetStateChangeDelegate(StateChangeDelegate delegate)
    {
        std::lock_guard<std::mutex> lock(m_delegateLock);
        m_stateChange = std::move(delegate);
    }
    /// Tells the watcher, if there is one, that the reader's state changed.
    void ReportStateChange(int state)
    {
        StateChangeDelegate delegate;
        {
            std::lock_guard<std::mutex> lock(m_delegateLock);
            delegate = m_stateChange;
        }
        if (delegate)
            delegate(state);
    }

    virtual int Status() const = 0;
    virtual bool HasVideo() const = 0;
    virtual bool HasAudio() const = 0;
    /// Closes the file until `Wake`; the reader keeps what it knows about the media.
    virtual void Sleep() = 0;
    virtual void Wake() = 0;

    /// The facts found when the file was opened; all zero for an offline reader.
    virtual MediaInfo Info() const { return MediaInfo(); }
    /// The presentation time of every video frame in display order, in microseconds from the
    /// first frame. Reads the whole file: call it on a worker thread. False when the reader has
    /// no video or the file cannot be read.
    virtual bool ReadFrameTimes(std::vector<std::int64_t>& microseconds) { return false; }
    /// The video frame of index `frame` (0 the first, in display order). Reads forward from the
    /// frame before when it can, else from the key frame before. False when the reader has no
    /// video, is asleep, or the frame cannot be decoded.
    virtual bool ReadVideoFrame(int /*frame*/, VideoFramePixels& /*pixels*/) { return false; }
    /// Frame `frame` (numbered as `ReadVideoFrame` numbers them) as its decoded planes, with no
    /// conversion; false when it cannot be read or is not 8-bit 4:2:0 of even width and height.
    virtual bool ReadVideoFramePlanes(int /*frame*/, VideoFramePlanes& /*planes*/) { return false; }
    /// The same frame with each side divided by 2 to the power `resolutionCode` (0 full, 1 half,
    /// 2 quarter; sizes as `MediaFrameReads::ScaledSize`), still straight RGBA: each pixel the
    /// alpha-weighted average of its box, in one pass over the frame. False for another code or
    /// where `ReadVideoFrame` fails.
    virtual bool ReadVideoFrameScaled(int frame, int resolutionCode, VideoFramePixels& pixels);
    /// The threads a video frame read decodes with: 0 (the default) lets the decoder take as many
    /// as there are processors, 1 decodes on the reading thread alone. Takes effect at the next
    /// opening of the decoder (the first frame read, or the first after `Sleep`); a reader that
    /// decodes nothing itself ignores it.
    virtual void SetDecodeThreads(int /*threads*/) { }

private:
    std::mutex m_delegateLock;
    StateChangeDelegate m_stateChange;
};

} // namespace kesp::ledra
