/*
 * Decodes a range of video frames ahead of playback on one worker thread and hands them to the GUI
 * thread one by one. A record goes from the free list to the worker, into the decoded list, in
 * bulk into the finished list, and back to the free list once its frame is passed. The loader lock
 * guards the request, the reader, the flags and the decoded list; the pool lock guards the free
 * and finished lists. Code that needs both takes the loader lock first. Pictures come only after
 * `SetAsset` has found a usable reader and `Request` has named a range.
 */
#include "trimmer/TrimmerFrameLoader.h"

#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/ledra/assets/MediaFrameReads.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace kesp::ui::trimmer {

namespace {

/// Bytes of decoded frames the pool may hold: 250 MiB.
constexpr float kPoolBytes = 262144000.0f;
/// A record's result before it was decoded.
constexpr int kNotDecoded = 23;

} // namespace

int TrimmerFrameLoader::PoolCapacity(int bufferSize)
{
    if (bufferSize <= 0)
        return 4;
    // A 3840 by 2160 picture needs 33,177,600 bytes, the division gives 7.9 and the pool holds 8.
    // At 1920 by 1080 the count is 32 and is cut to 10. Very large pictures still get 4, so their
    // total can exceed the byte budget.
    const int count = int(std::lround(kPoolBytes / float(bufferSize)));
    return std::clamp(count, 4, 10);
}

// `Decode` stores this code in the record and `TakeFrame` looks for the same one, so a frame
// decoded at an earlier mode does not match after the mode changes.
int TrimmerFrameLoader::ResolutionCode(int mode)
{
    if (mode == 0)
        return 2;
    if (mode == 1)
        return 1;
    return 0;
}

TrimmerFrameLoader::TrimmerFrameLoader()
{
    m_finished.reserve(10);
    m_free.reserve(10);
    m_decoded.reserve(10);
    // Started last, because `Run` uses the lock, the condition and the flags as soon as the thread
    // exists.
    m_worker = std::thread([this] { Run(); });
}

TrimmerFrameLoader::~TrimmerFrameLoader()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Set under the lock the worker waits with, so the change cannot fall between its test of
        // the flag and its wait and be missed.
        m_stop = true;
    }
    m_condition.notify_all();
    // Blocks until a decode in progress has returned, since the flag is looked at only between
    // frames.
    m_worker.join();
}

void TrimmerFrameLoader::Recycle(RecordPtr record)
{
    // The buffer of the picture last handed out may still be on screen after a failed take or a
    // stop: it waits aside until the next picture is handed out.
    if (record.get() == m_shownRecord) {
        m_shownRecord = nullptr;
        m_shown = std::move(record);
        return;
    }
    // The buffer and its capacity stay as they are, so the next decode into this record allocates
    // nothing.
    record->resolution = 0;
    record->frame = -1;
    record->width = record->height = record->bytesPerLine = 0;
    record->result = kNotDecoded;
    m_free.push_back(std::move(record));
}

void TrimmerFrameLoader::SetAsset(const std::shared_ptr<ledra::MediaAsset>& asset)
{
    // Runs before the lock is taken, because `Reset` takes the same non-recursive mutex. Each
    // early return below therefore leaves the loader empty, with `HasReader` false.
    Reset();
    std::lock_guard<std::mutex> lock(m_lock);
    if (!asset)
        return;
    // A proxy with video wins over the asset's own media; an asset with neither leaves nothing to
    // read.
    std::shared_ptr<ledra::MediaAsset> source;
    if (const auto& proxy = asset->Proxy(); proxy && proxy->HasVideo() && proxy->VideoAsset())
        source = proxy->VideoAsset();
    else if (asset->HasVideo())
        source = asset;
    if (!source)
        return;
    std::shared_ptr<ledra::MediaAssetReader> reader = source->GetReader();
    if (!reader || reader->Status() != ledra::MediaAssetReader::Usable || !reader->HasVideo())
        return;
    const ledra::MediaInfo info = reader->Info();
    if (info.width <= 0 || info.height <= 0)
        return;
    m_reader = std::move(reader);
    // The weak pointer is tested when the change is delivered, not when it is reported, because
    // the loader may be destroyed while the call is still queued. The raw reader pointer is only
    // compared, never dereferenced.
    const std::weak_ptr<int> alive = m_alive;
    const ledra::MediaAssetReader* watched = m_reader.get();
    m_reader->SetAssetStateChangeDelegate([this, alive, watched](int state) {
        auto deliver = [this, alive, watched, state] {
            if (alive.lock())
                OnReaderStateChange(watched, state);
        };
        // The reader reports on the thread that changed it; the loader is driven from the GUI
        // thread, and there the change is taken at once, in the order it happened.
        QCoreApplication* application = QCoreApplication::instance();
        if (application && QThread::currentThread() != application->thread())
            QMetaObject::invokeMethod(application, deliver, Qt::QueuedConnection);
        else
            deliver();
    });
    m_frameCount = source->FrameCount() > 0 ? source->FrameCount() : info.frameCount;
    m_asset = asset;
    // Read from the given asset even when the frames come from its proxy; a value that is not
    // positive counts as square pixels.
    m_pixelAspect = asset->PixelAspectRatioValue() > 0.0 ? asset->PixelAspectRatioValue() : 1.0;
    // Four bytes a pixel at the reader's full size, so the frames of the reduced modes fit the
    // same buffers.
    m_bufferSize = info.width * info.height * 4;
    m_capacity = PoolCapacity(m_bufferSize);
    std::lock_guard<std::mutex> pool(m_poolLock);
    for (int i = 0; i < m_capacity; ++i) {
        auto record = std::make_unique<Record>();
        record->capacity = m_bufferSize;
        record->buffer.resize(std::size_t(m_bufferSize));
        m_free.push_back(std::move(record));
    }
}

void TrimmerFrameLoader::OnReaderStateChange(const ledra::MediaAssetReader* reader, int state)
{
    std::shared_ptr<ledra::MediaAsset> asset;
    std::shared_ptr<ledra::MediaAssetReader> current;
    {
        // The lock covers only the copying of the pointers: `Stop` and `SetAsset` below take it
        // themselves. A report from a reader that has since been replaced ends here.
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_reader || m_reader.get() != reader)
            return;
        asset = m_asset.lock();
        current = m_reader;
    }
    if (state == ledra::MediaAssetReader::StateAsleep) {
        Stop();
        current->Sleep();
        return;
    }
    if (asset)
        SetAsset(asset);
}

void TrimmerFrameLoader::Reset()
{
    // The worker may still be inside a decode after this returns. It holds its own reference to
    // the reader and owns the record it fills, so clearing the members does not pull either away
    // from it.
    Stop();
    std::lock_guard<std::mutex> lock(m_lock);
    std::lock_guard<std::mutex> pool(m_poolLock);
    m_decoded.clear();
    m_finished.clear();
    m_free.clear();
    m_shown.reset();
    m_shownRecord = nullptr;
    m_reader.reset();
    m_asset.reset();
    m_frameCount = 0;
}

void TrimmerFrameLoader::Stop()
{
    // The picture left on screen must not share a buffer that the next batch overwrites or a
    // reset frees.
    if (!m_image.isNull())
        m_image = m_image.copy();
    {
        std::lock_guard<std::mutex> pool(m_poolLock);
        for (auto& record : m_finished)
            Recycle(std::move(record));
        m_finished.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_running)
            return;
        // Only asks the worker to end its batch. `Decode` sees the flag between frames, while
        // waiting for room and after a read, so one more frame may finish decoding after `Stop`
        // has returned.
        m_abort = true;
        m_pending = false;
    }
    m_condition.notify_all();
}

void TrimmerFrameLoader::Request(int first, int end, int mode)
{
    Stop();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        {
            std::lock_guard<std::mutex> pool(m_poolLock);
            for (auto& record : m_decoded)
                Recycle(std::move(record));
        }
        m_decoded.clear();
        m_requestFirst = first;
        m_requestEnd = end;
        m_requestMode = mode;
        m_abort = false;
        m_pending = true;
        // A worker still in its batch is sent to the new start, as the abort that `Stop` asked for
        // has just been withdrawn. An idle worker reads the start from the request instead.
        if (m_running)
            m_restartFrame = first;
    }
    m_condition.notify_all();
    // Both locks are free by now, so the worker can fill the pool while the caller sleeps.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

void TrimmerFrameLoader::RestartRequest()
{
    {
        std::lock_guard<std::mutex> pool(m_poolLock);
        for (auto& record : m_finished)
            Recycle(std::move(record));
        m_finished.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        {
            std::lock_guard<std::mutex> pool(m_poolLock);
            for (auto& record : m_decoded)
                Recycle(std::move(record));
        }
        m_decoded.clear();
        m_abort = false;
        // The range and mode of the last `Request` stay in place. An idle worker starts at once; a
        // busy one finds the flag when its current batch ends.
        m_pending = true;
    }
    m_condition.notify_all();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

bool TrimmerFrameLoader::HasReader() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_reader != nullptr;
}

int TrimmerFrameLoader::Capacity() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_capacity;
}

void TrimmerFrameLoader::Run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        if (m_stop)
            return;
        if (!m_pending && !m_abort) {
            m_condition.wait(lock);
            continue;
        }
        m_abort = false;
        if (!m_pending)
            continue;
        // A request with nothing to read is dropped; keeping it would spin here.
        if (!m_reader || m_frameCount <= 0) {
            m_pending = false;
            continue;
        }
        m_pending = false;
        m_running = true;
        const int first = m_requestFirst;
        // Caps the range at the last existing frame: a request for 90 to 200 in a medium of 120
        // frames ends after frame 119.
        const int end = std::min(m_requestEnd, m_frameCount);
        const int mode = m_requestMode;
        m_restartFrame = -1;
        m_currentFrame = -1;
        // This reference keeps the reader alive through an unlocked decode, and lets `Decode`
        // notice that `m_reader` has been replaced.
        const std::shared_ptr<ledra::MediaAssetReader> reader = m_reader;
        Decode(first, end, mode, reader);
        if (m_stop)
            return;
        m_running = false;
        m_abort = false;
        m_currentFrame = -1;
    }
}

// Runs with the loader lock held (taken by `Run`), releasing it only while a frame decodes.
void TrimmerFrameLoader::Decode(int first, int end, int mode, const std::shared_ptr<ledra::MediaAssetReader>& reader)
{
    // Adopts the mutex that `Run` already holds, so that this function can wait on it and unlock
    // it around a decode.
    std::unique_lock<std::mutex> lock(m_lock, std::adopt_lock);
    int code = ResolutionCode(mode);
    // Takes the end and the mode along with the frame, because a new `Request` may have changed
    // all three since the batch began.
    const auto applyRestart = [&](int& frame) {
        end = std::min(m_requestEnd, m_frameCount);
        code = ResolutionCode(m_requestMode);
        frame = m_restartFrame;
        m_restartFrame = -1;
    };
    for (int frame = first; frame < end;) {
        if (m_stop || m_abort)
            break;
        // The frame taken up next, also while the worker waits for room in the pool.
        m_currentFrame = m_restartFrame >= 0 ? m_restartFrame : frame;
        bool ended = false;
        // Tested again after each wake-up, as the condition also signals other changes and may
        // wake without cause. Room appears when the GUI thread empties the decoded list.
        while (int(m_decoded.size()) >= m_capacity) {
            m_condition.wait(lock);
            if (m_stop || m_abort) {
                ended = true;
                break;
            }
        }
        if (ended)
            break;
        RecordPtr record;
        {
            std::lock_guard<std::mutex> pool(m_poolLock);
            if (!m_free.empty()) {
                record = std::move(m_free.back());
                m_free.pop_back();
            }
        }
        // The free list can be empty although the decoded list has room, since other records sit
        // in the finished list or on screen. The pool then grows instead of making the worker
        // wait.
        if (!record) {
            record = std::make_unique<Record>();
            record->capacity = m_bufferSize;
            record->buffer.resize(std::size_t(std::max(0, m_bufferSize)));
        }
        if (m_restartFrame >= 0)
            applyRestart(frame);
        // A restart may have moved the frame or shortened the range, so the end is checked again
        // before decoding.
        if (frame >= end) {
            std::lock_guard<std::mutex> pool(m_poolLock);
            Recycle(std::move(record));
            break;
        }
        m_currentFrame = frame;
        // Decoding runs unlocked, so the GUI thread can stop, restart or take frames meanwhile.
        // Whatever it changed is examined after the lock is taken again.
        lock.unlock();
        int width = 0, height = 0;
        const int result = record->capacity > 0
            ? ledra::MediaFrameReads::GetVideoFrameUsingFrameRate(*reader, 0.0, frame, 1, 10, code,
                                                                  record->buffer.data(), std::size_t(record->capacity),
                                                                  &width, &height, 0)
            : int(ledra::MediaFrameReads::Failed);
        record->frame = frame;
        record->resolution = code;
        record->width = width;
        record->height = height;
        record->bytesPerLine = width * 4;
        record->result = result;
        lock.lock();
        int next = frame + 1;
        if (m_restartFrame >= 0)
            applyRestart(next);
        if (m_stop)
            break;
        if (m_abort || (m_reader && m_reader != reader) || result != 0) {
            // A frame of another reader, or one that failed to decode, is never handed out.
            std::lock_guard<std::mutex> pool(m_poolLock);
            // A record made for a smaller picture than the current one is freed here, because its
            // buffer could not hold a frame of the new size.
            if (record->capacity >= m_bufferSize)
                Recycle(std::move(record));
            if (m_abort || (m_reader && m_reader != reader))
                break;
            // A failed read costs only its own frame: if 12 fails, the batch goes on with 13, and
            // a request for 12 finds no match.
            frame = next;
            continue;
        }
        m_decoded.push_back(std::move(record));
        // The next frame counts as taken up from here on: asked for before the worker is back
        // at the top of the loop, it is waited for instead of skipped.
        m_currentFrame = next;
        lock.unlock();
        m_condition.notify_all();
        lock.lock();
        frame = next;
    }
    // Gives up ownership without unlocking. `Run` still counts the mutex as held, and the
    // destructor would otherwise unlock it behind its back.
    lock.release();
}

bool TrimmerFrameLoader::TakeFinished(int frame, int resolution)
{
    std::lock_guard<std::mutex> pool(m_poolLock);
    if (m_finished.empty())
        return false;
    std::size_t found = m_finished.size();
    if (frame >= m_finished.front()->frame && frame <= m_finished.back()->frame) {
        for (std::size_t i = 0; i < m_finished.size(); ++i) {
            if (m_finished[i]->frame == frame && m_finished[i]->resolution == resolution) {
                found = i;
                break;
            }
        }
    }
    const bool ok = found != m_finished.size();
    std::size_t drop = 0;
    // Without a match only the frames before the wanted one are dropped; later ones stay for the
    // next calls.
    if (!ok) {
        while (drop < m_finished.size() && m_finished[drop]->frame < frame)
            ++drop;
    } else {
        // With 10 to 14 finished, taking 12 drops 10 and 11 and leaves 12 at the front, so the
        // same frame can be taken again.
        drop = found;
        const Record& record = *m_finished[found];
        // Wraps the record's memory without copying. Scaling for the pixel aspect yields an image
        // with its own pixels: at 1.5, a width of 720 becomes 1080 and the height stays.
        QImage wrapped(record.buffer.data(), record.width, record.height, record.bytesPerLine, QImage::Format_ARGB32);
        const int wide = int(record.width * m_pixelAspect);
        m_image = wide != record.width && wide > 0
            ? wrapped.scaled(wide, record.height, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            : wrapped;
    }
    for (std::size_t i = 0; i < drop; ++i)
        Recycle(std::move(m_finished[i]));
    m_finished.erase(m_finished.begin(), m_finished.begin() + std::ptrdiff_t(drop));
    if (ok) {
        // The picture handed out before this one is replaced on screen now: its buffer may be
        // decoded into again. This one's is kept from the worker until the next.
        if (m_shown) {
            Recycle(std::move(m_shown));
            m_shown.reset();
        }
        // After the erase the front record is the one just taken. Equal addresses mean the picture
        // still uses its buffer; a scaled picture does not, so nothing needs holding back.
        // `constBits` is used because `bits` could detach the image.
        m_shownRecord = m_image.constBits() == m_finished.front()->buffer.data() ? m_finished.front().get() : nullptr;
    }
    return ok && !m_image.isNull();
}

bool TrimmerFrameLoader::TakeFrame(int frame)
{
    int resolution = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_reader || frame < m_requestFirst || frame > m_requestEnd)
            return false;
        resolution = ResolutionCode(m_requestMode);
    }
    // Cleared first, so a failed take leaves a null image and not the previous frame.
    m_image = QImage();
    if (TakeFinished(frame, resolution))
        return true;
    std::unique_lock<std::mutex> lock(m_lock);
    // The worker is on this frame; a full pool holds it back until frames are taken, so then
    // nothing is waited for.
    if (m_currentFrame == frame && int(m_decoded.size()) < m_capacity
        && (m_decoded.empty() || m_decoded.back()->frame < frame))
        m_condition.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(500),
                               [&] { return m_stop || (!m_decoded.empty() && m_decoded.back()->frame >= frame); });
    // The frame is given up and the worker jumps past it: if 40 is wanted while it is on 35, it
    // goes on at 41 and gets ahead of playback again.
    if (m_decoded.empty()) {
        if (m_running)
            m_restartFrame = frame + 1;
        return false;
    }
    // Moving the whole list makes room for the worker. The second lookup can still fail, for
    // instance when the wanted frame could not be decoded.
    if (m_decoded.back()->frame >= frame) {
        {
            std::lock_guard<std::mutex> pool(m_poolLock);
            for (auto& record : m_decoded)
                m_finished.push_back(std::move(record));
        }
        m_decoded.clear();
        lock.unlock();
        m_condition.notify_all();
        return TakeFinished(frame, resolution);
    }
    {
        // Here all decoded frames lie behind playback, so they are recycled and the worker is sent
        // ahead.
        std::lock_guard<std::mutex> pool(m_poolLock);
        for (auto& record : m_decoded)
            Recycle(std::move(record));
    }
    m_decoded.clear();
    m_restartFrame = frame + 1;
    lock.unlock();
    m_condition.notify_all();
    return false;
}

} // namespace kesp::ui::trimmer
