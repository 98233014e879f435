/*
 * Draws audio waveforms on a worker thread. A request copies what the drawing needs into a Job,
 * registers the job's id under its clip in m_jobs and posts it; Run then answers from the clip's
 * cached picture or draws a new one, calling back on the worker. m_lock guards m_jobs and m_cache,
 * which both threads use. A new picture is cached only if its id is still in m_jobs when drawing
 * ends, so Cancel and ClearClip withdraw a job by erasing the id.
 */
#include "timeline/previews/AudioPreviewActiveObject.h"

#include "engines/ledra/assets/MediaAsset.h"
#include "qvtl/matl/AlmostEqual.h"

#include <QCoreApplication>

#include <cmath>
#include <exception>

namespace kesp::ui::sequence {

using qvtl::thread::QvScopedLock;

namespace {

int DrawWithPlaybackLibrary(QImage& image, std::uint32_t rate, std::uint64_t samples, std::uint8_t channels,
                            const std::wstring& peakFile, double offset, double start, double end, int style, int scale)
{
    tovel::WaveformPreview preview(int(rate), std::int64_t(samples), int(channels), peakFile, offset);
    preview.SetPreviewRangeTime(start, end);
    preview.SetPreviewStyle(tovel::WaveformPreview::Style(style));
    preview.SetPreviewScale(tovel::WaveformPreview::Scale(scale));
    return preview.CreateImage(image.width(), image.height(), 1, image.bits(), std::size_t(image.sizeInBytes()));
}

} // namespace

double AudioPreviewActiveObject::MergedOffset(bool merged, std::int64_t firstSample, int conformedRate)
{
    // A stream without conformed samples has no rate to divide by: it starts at 0.
    if (!merged || firstSample == 0 || conformedRate <= 0)
        return 0.0;
    return double(firstSample) / double(conformedRate);
}

AudioPreviewActiveObject::AudioPreviewActiveObject(std::shared_ptr<common::KespDocument> document)
    : m_document(std::move(document))
    , m_renderer(DrawWithPlaybackLibrary)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AudioPreviewActiveObject::Cancel);
}

AudioPreviewActiveObject::~AudioPreviewActiveObject() = default;

void AudioPreviewActiveObject::ExtractWaveform(const std::shared_ptr<ledra::MediaAsset>& asset,
                                               const qvtl::QvID& clipID, double startTime, double endTime, int width,
                                               int height, tovel::WaveformPreview::Style style,
                                               tovel::WaveformPreview::Scale scale, Callback callback)
{
    if (!asset || !asset->AudioStream())
        return;
    Job job;
    job.jobID = qvtl::QvID::Generate();
    {
        // The id goes in before the job is posted, or the worker could finish first and not find
        // it.
        QvScopedLock lock(m_lock);
        m_jobs.emplace(clipID, job.jobID);
    }
    const std::shared_ptr<ledra::MediaAudioStream> stream = asset->AudioStream();
    const int conformed = stream->ConformedSampleRate();
    // The offset is rounded to a whole sample: 0.50001 s at 48000 Hz gives 24000.48, so 24000,
    // which MergedOffset turns back into 0.5 s.
    const std::int64_t firstSample =
        asset->IsMerged() ? std::int64_t(std::llround(asset->MergedAudioOffset() * double(conformed))) : 0;
    job.offset = MergedOffset(asset->IsMerged(), firstSample, conformed);
    job.peakFile = stream->WaveformPeakFilename();
    job.channels = std::uint8_t(stream->Channels());
    job.sampleRate = std::uint32_t(stream->SourceSampleRate());
    job.sampleCount = std::uint64_t(stream->SampleCount());
    job.clipID = clipID;
    job.startTime = startTime;
    job.endTime = endTime;
    job.width = width;
    job.height = height;
    job.style = int(style);
    job.scale = int(scale);
    job.callback = std::move(callback);
    m_executor.Post([this, job = std::move(job)] { Run(job); });
}

void AudioPreviewActiveObject::Cancel()
{
    {
        // Erasing the ids first keeps a job that is already drawing from caching its image. The
        // event is manual-reset, so it stays set for each Poll until Reset, which follows the
        // flush so that later requests can draw again.
        QvScopedLock lock(m_lock);
        m_jobs.clear();
    }
    m_cancel.Set();
    m_executor.Flush();
    m_cancel.Reset();
}

void AudioPreviewActiveObject::ClearClip(const qvtl::QvID& clipID)
{
    QvScopedLock lock(m_lock);
    m_jobs.erase(clipID);
    m_cache.erase(clipID);
}

bool AudioPreviewActiveObject::RemoveJob(const qvtl::QvID& clipID, const qvtl::QvID& jobID)
{
    QvScopedLock lock(m_lock);
    return EraseJob(m_jobs, clipID, jobID);
}

bool AudioPreviewActiveObject::WaveformShape::SameAs(const WaveformShape& other) const
{
    return qvtl::matl::AlmostEqual(startTime, other.startTime) && qvtl::matl::AlmostEqual(endTime, other.endTime)
        && qvtl::matl::AlmostEqual(offset, other.offset) && width == other.width && height == other.height
        && style == other.style && scale == other.scale;
}

void AudioPreviewActiveObject::Run(const Job& job)
{
    const auto deliver = [&](const QImage& image) { job.callback(CallbackInfo{job.clipID, image}); };
    CachedWaveform cached;
    bool haveCached = false;
    {
        QvScopedLock lock(m_lock);
        auto found = m_cache.find(job.clipID);
        if (found != m_cache.end()) {
            cached = found->second;
            haveCached = true;
        }
    }
    if (haveCached && cached.SameAs(job)) {
        RemoveJob(job.clipID, job.jobID);
        deliver(cached.image);
        return;
    }
    // A cancelled job ends without calling back; Cancel has already erased its id.
    if (m_cancel.Poll())
        return;
    QImage image;
    // A size of zero or less, such as a height of 0 from PreviewHeight, leaves the image null, and
    // the callback then gets a null image.
    if (job.width > 0 && job.height > 0)
        image = QImage(job.width, job.height, QImage::Format_ARGB32);
    if (image.isNull()) {
        RemoveJob(job.clipID, job.jobID);
        deliver(QImage());
        return;
    }
    if (m_cancel.Poll())
        return;
    int result = 1;
    try {
        result = m_renderer(image, job.sampleRate, job.sampleCount, job.channels, job.peakFile, job.offset,
                            job.startTime, job.endTime, job.style, job.scale);
    } catch (const std::exception&) {
        result = 1;
    }
    if (result != 0) {
        RemoveJob(job.clipID, job.jobID);
        deliver(QImage());
        return;
    }
    // Inverts the colours and leaves alpha as drawn.
    image.invertPixels(QImage::InvertRgb);
    {
        QvScopedLock lock(m_lock);
        // RemoveJob takes m_lock again on this thread, so the lock has to be re-entrant. Holding
        // it over both steps keeps ClearClip from running between the check and the store. When
        // the id is gone the image is not cached, but it is still delivered.
        if (RemoveJob(job.clipID, job.jobID)) {
            CachedWaveform entry;
            // Copies just the shape part of the job, which SameAs compares on the next request.
            static_cast<WaveformShape&>(entry) = job;
            entry.image = image;
            m_cache[job.clipID] = entry;
        }
    }
    deliver(image);
}

} // namespace kesp::ui::sequence
