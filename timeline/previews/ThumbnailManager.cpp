/*
 * Resolves timeline clips to assets and source frames, and passes the work to a background drawer
 * chosen by the view's kind: one for a video timeline, another for an audio timeline, none
 * otherwise. The drawers call back on their worker threads, where the callbacks do no more than
 * emit a signal. Queued connections from the manager to itself bring those signals to its own
 * thread, and there Client() tells whether the view still exists before it is called. Compositions
 * skip this path: the view is answered at once with null images.
 */
#include "timeline/previews/ThumbnailManager.h"

#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"

#include <QMetaType>

#include <cmath>

namespace kesp::ui::sequence {

namespace {

// Source positions are kept as the clip states them; the clip's speed is not applied here, but by
// the code that turns them into media frames or seconds.
struct ClipSpan {
    int sourceStart = 0;
    int sourceEnd = 0;
    qvtl::QvID assetID = qvtl::QvID::Null();
};

/// The source frames and asset of a clip that shows an asset; false for any other clip.
bool SpanOf(const ledra::AbstractSequenceObject& clip, ClipSpan& span)
{
    if (clip.ContentType() != ledra::AbstractSequenceObject::Content_Asset)
        return false;
    if (const auto* visual = dynamic_cast<const ledra::AssetVisualObject*>(&clip)) {
        span = {visual->SourceStart(), visual->SourceEnd(), visual->AssetID()};
        return true;
    }
    if (const auto* audio = dynamic_cast<const ledra::AssetAudioObject*>(&clip)) {
        span = {audio->SourceStart(), audio->SourceEnd(), audio->AssetID()};
        return true;
    }
    return false;
}

} // namespace

int ThumbnailManager::PreviewHeight(int previewSize)
{
    switch (previewSize) {
    case 1001: return 23;
    case 1002: return 55;
    case 1003: return 120;
    // Any other size, 1000 included, means no pictures; the workers answer a zero height with a
    // null image.
    default: return 0;
    }
}

int ThumbnailManager::ProxyDownsample(double xPercent, double yPercent)
{
    // The smaller axis decides, so 100 % by 40 % gives 1. The result makes up for the proxy's size
    // in Geometry: 3840 pixels decoded at a quarter, a 50 % proxy of 1920 at a half and a 25 %
    // proxy of 960 in full all come to 960.
    if (xPercent <= 25.0 || yPercent <= 25.0)
        return 2;
    if (xPercent <= 50.0 || yPercent <= 50.0)
        return 1;
    return 0;
}

// The view interface is not a QObject, so m_guard watches the object the view names; once that is
// destroyed, Client() returns null although m_view still holds the old pointer.
ThumbnailManager::ThumbnailManager(std::shared_ptr<common::KespDocument> document, ThumbnailClient* view)
    : m_guard(view ? view->ThumbnailClientObject() : nullptr)
    , m_view(view)
{
    // A queued signal carries copies of its arguments in an event, for which Qt needs their meta
    // types.
    qRegisterMetaType<VisualPreviewActiveObject::FrameType>("VisualPreviewActiveObject::FrameType");
    qRegisterMetaType<int>("tso::media::QvMediaErr");
    qRegisterMetaType<qvtl::QvID>("qvtl::QvID");
    qRegisterMetaType<std::pair<int, int>>("std::pair<ledra::FrameNumber, ledra::FrameNumber>");
    // Without a view the kind is 0, so neither drawer is made and the requests return at their
    // first check.
    const int kind = view ? view->TimelineKind() : 0;
    if (kind == ThumbnailClient::VideoTimelineKind) {
        m_visual = std::make_unique<VisualPreviewActiveObject>(document);
        // The signal is emitted on the worker. The queued connection runs this lambda on the
        // manager's thread, and the view is looked up then, not when the request was made.
        connect(
            this, &ThumbnailManager::SignalFrameExtracted, this,
            [this](qvtl::QvID id, VisualPreviewActiveObject::FrameType type, QImage frame) {
                if (ThumbnailClient* client = Client())
                    client->OnFrameExtracted(id, type, frame, -1, -1);
            },
            Qt::QueuedConnection);
        connect(
            this, &ThumbnailManager::SignalFilmStripExtracted, this,
            [this](qvtl::QvID id, VisualPreviewActiveObject::FrameType type, QImage frame, std::pair<int, int> frames) {
                if (ThumbnailClient* client = Client())
                    client->OnFrameExtracted(id, type, frame, frames.first, frames.second);
            },
            Qt::QueuedConnection);
    } else if (kind == ThumbnailClient::AudioTimelineKind) {
        m_audio = std::make_unique<AudioPreviewActiveObject>(document);
        connect(
            this, &ThumbnailManager::SignalWaveformExtracted, this,
            [this](qvtl::QvID id, QImage frame, int start, int end) {
                if (ThumbnailClient* client = Client())
                    client->OnWaveformExtracted(id, frame, start, end);
            },
            Qt::QueuedConnection);
    }
}

// The callbacks held by queued jobs capture a plain `this`, so the work is cancelled before the
// members are destroyed.
ThumbnailManager::~ThumbnailManager() { Cancel(); }

std::shared_ptr<ledra::AbstractAsset> ThumbnailManager::ClipAsset(const ledra::AbstractSequenceObject& clip, bool video,
                                                                  bool* proxied, double* xPercent,
                                                                  double* yPercent) const
{
    *proxied = false;
    ThumbnailClient* client = Client();
    const ledra::AssetList* assets = client ? client->PreviewAssets() : nullptr;
    ClipSpan span;
    if (!assets || !SpanOf(clip, span))
        return nullptr;
    std::shared_ptr<ledra::AbstractAsset> asset = assets->GetByID(span.assetID);
    // Null and assets that are not media go back as they are; the cast below relies on this type
    // check.
    if (!asset || asset->Type() != ledra::AssetType_Media)
        return asset;
    const auto media = std::static_pointer_cast<ledra::MediaAsset>(asset);
    const std::shared_ptr<ledra::AssetProxy>& proxy = media->Proxy();
    if (!proxy)
        return asset;
    if (video && proxy->HasVideo() && proxy->VideoAsset()) {
        // Percentages compare the proxy with the full media: 480 pixels for 1920 gives 25. An
        // unknown full size counts as 100, which also avoids dividing by zero.
        const auto& small = proxy->VideoAsset();
        *proxied = true;
        *xPercent = media->Width() > 0 ? 100.0 * small->Width() / media->Width() : 100.0;
        *yPercent = media->Height() > 0 ? 100.0 * small->Height() / media->Height() : 100.0;
        return small;
    }
    // `proxied` stays false for an audio proxy and the percentages are not written, so callers set
    // these to defaults first; ExtractWaveform does not read them.
    if (!video && proxy->HasAudio())
        return proxy->AudioAsset();
    return asset;
}

void ThumbnailManager::ExtractFrames(int which, const std::shared_ptr<ledra::AbstractSequenceObject>& clip,
                                     double frameRate)
{
    if (!m_visual || !clip || clip->Type() != ledra::AbstractSequenceObject::Visual)
        return;
    bool proxied = false;
    double x = 100.0, y = 100.0;
    const std::shared_ptr<ledra::AbstractAsset> asset = ClipAsset(*clip, true, &proxied, &x, &y);
    if (!asset)
        return;
    ClipSpan span;
    // The result needs no check: ClipAsset returns an asset only after SpanOf has succeeded for
    // the same clip.
    SpanOf(*clip, span);
    const qvtl::QvID id = clip->ID();
    const auto emitFrame = [this](const VisualPreviewActiveObject::CallbackInfo& info) {
        emit SignalFrameExtracted(info.objectID, info.type, info.frame);
    };
    switch (asset->Type()) {
    case ledra::AssetType_Media: {
        if (!asset->HasVideo())
            return;
        const auto media = std::static_pointer_cast<ledra::MediaAsset>(asset);
        const double speed = clip->Speed();
        // Speed turns the clip's source frames into media frames, cut to whole numbers: source
        // frame 10 at speed 1.25 is 12.5, so frame 12 is read.
        if (which == 0 || which == 1)
            m_visual->ExtractFrame(media, id, VisualPreviewActiveObject::FirstFrame, frameRate,
                                   int(span.sourceStart * speed), emitFrame);
        if (which == 0 || which == 2)
            m_visual->ExtractFrame(media, id, VisualPreviewActiveObject::LastFrame, frameRate,
                                   int(span.sourceEnd * speed), emitFrame);
        break;
    }
    case ledra::AssetType_Image:
        // A still has a single picture, which is delivered as the first frame, and only a request
        // for both ends asks for it.
        if (asset->HasVideo() && which == 0)
            m_visual->ExtractImageFrame(std::static_pointer_cast<ledra::ImageAsset>(asset), id, emitFrame);
        break;
    case ledra::AssetType_Composition:
        // Runs directly on the caller's thread, before this method returns, and answers for both
        // ends whatever `which` says.
        if (ThumbnailClient* client = Client()) {
            client->OnFrameExtracted(id, VisualPreviewActiveObject::FirstFrame, QImage(), -1, -1);
            client->OnFrameExtracted(id, VisualPreviewActiveObject::LastFrame, QImage(), -1, -1);
        }
        break;
    default: break;
    }
}

void ThumbnailManager::ExtractFilmStrip(const std::shared_ptr<ledra::AbstractSequenceObject>& clip, int visibleStart,
                                        const QRectF& clipRect, int width, int firstVisibleFrame, int lastVisibleFrame,
                                        double frameRate)
{
    if (!m_visual || !clip || clip->Type() != ledra::AbstractSequenceObject::Visual)
        return;
    bool proxied = false;
    double x = 100.0, y = 100.0;
    const std::shared_ptr<ledra::AbstractAsset> asset = ClipAsset(*clip, true, &proxied, &x, &y);
    if (!asset)
        return;
    // Without a proxy the factor is 0, which Geometry decodes at a quarter of the stream's size.
    const int downsample = proxied ? ProxyDownsample(x, y) : 0;
    ClipSpan span;
    SpanOf(*clip, span);
    const qvtl::QvID id = clip->ID();
    if (asset->Type() == ledra::AssetType_Media) {
        const auto media = std::static_pointer_cast<ledra::MediaAsset>(asset);
        // These cases end without any result reaching the view, unlike a failed read, which
        // delivers a null image.
        if (!media->HasVideo() || media->FrameCount() == 0 || media->Width() <= 0)
            return;
        VisualPreviewActiveObject::FilmStripInfo info;
        info.width = width;
        ThumbnailClient* client = Client();
        info.height = PreviewHeight(client ? client->VideoPreviewSize() : 0);
        info.visibleStart = visibleStart;
        info.clipWidth = int(clipRect.width());
        info.frameRate = frameRate;
        info.mediaFrameRate = media->FrameRate();
        // The span goes in without the speed; TileFrame multiplies by it, so applying it here too
        // would count it twice.
        info.firstFrame = span.sourceStart;
        info.lastFrame = span.sourceEnd;
        info.speed = clip->Speed();
        // The visible range travels with the request, so the view can tell which range a late
        // result belongs to.
        const std::pair<int, int> frames(firstVisibleFrame, lastVisibleFrame);
        m_visual->ExtractFilmStrip(
            media, id, downsample, info, [this, frames](const VisualPreviewActiveObject::CallbackInfo& result) {
                emit SignalFilmStripExtracted(result.objectID, result.type, result.frame, frames);
            });
    } else if (asset->Type() == ledra::AssetType_Composition) {
        if (ThumbnailClient* client = Client())
            client->OnFrameExtracted(id, VisualPreviewActiveObject::FilmStrip, QImage(), -1, -1);
    }
}

void ThumbnailManager::ExtractWaveform(const std::shared_ptr<ledra::AbstractSequenceObject>& clip, int width,
                                       int firstVisibleFrame, int lastVisibleFrame, double frameRate)
{
    if (!m_audio || !clip || clip->Type() != ledra::AbstractSequenceObject::Audio)
        return;
    bool proxied = false;
    double x = 100.0, y = 100.0;
    const std::shared_ptr<ledra::AbstractAsset> asset = ClipAsset(*clip, false, &proxied, &x, &y);
    if (!asset)
        return;
    ClipSpan span;
    SpanOf(*clip, span);
    const qvtl::QvID id = clip->ID();
    if (asset->Type() == ledra::AssetType_Media) {
        const auto media = std::static_pointer_cast<ledra::MediaAsset>(asset);
        const std::shared_ptr<ledra::MediaAudioStream> stream = media->AudioStream();
        // Written as a negated comparison, the duration and frame rate tests also turn away NaN.
        if (!stream || stream->SourceSampleRate() <= 0 || !(stream->DurationSeconds() > 0.0)
            || !stream->WaveformPreviewAvailable() || !(frameRate > 0.0))
            return;
        ThumbnailClient* client = Client();
        const int height = PreviewHeight(client ? client->AudioPreviewSize() : 0);
        // The stream's time is measured in the media's own frames.
        const double streamRate = media->FrameRate() > 0.0 ? media->FrameRate() : frameRate;
        const double r = streamRate / frameRate;
        const double speed = clip->Speed();
        // The visible frame is moved into the source, then into seconds. With a clip from sequence
        // frame 100 and source frame 20, speed 1, 25 fps and a 50 fps stream, first visible frame
        // 130 is source frame 50: 50 * 2 / 50 = 2 s.
        const double start = double(firstVisibleFrame - clip->StartFrame() + span.sourceStart) * speed * r / streamRate;
        // The end is counted back from the clip's last frame, and the added 1 takes in the whole
        // of the last visible frame. In the same example, with the clip ending at 199 and source
        // frame 119, last visible frame 174 gives 95 * 2 / 50 = 3.8 s.
        const double end = double(lastVisibleFrame - clip->EndFrame() + span.sourceEnd + 1) * speed * r / streamRate;
        // The preferences are read for each request. They are part of the cached shape, so a
        // changed style or scale makes the waveform be drawn again.
        const auto style = tovel::WaveformPreview::Style(common::KespUserPref::AudioWaveformStyle());
        const auto scale = tovel::WaveformPreview::Scale(common::KespUserPref::WaveformScaleType());
        m_audio->ExtractWaveform(
            media, id, start, end, width, height, style, scale,
            [this, firstVisibleFrame, lastVisibleFrame](const AudioPreviewActiveObject::CallbackInfo& result) {
                emit SignalWaveformExtracted(result.objectID, result.frame, firstVisibleFrame, lastVisibleFrame);
            });
    } else if (asset->Type() == ledra::AssetType_Composition) {
        if (ThumbnailClient* client = Client())
            client->OnWaveformExtracted(id, QImage(), -1, -1);
    }
}

void ThumbnailManager::Cancel()
{
    if (m_visual)
        m_visual->Cancel();
    if (m_audio)
        m_audio->Cancel();
}

void ThumbnailManager::ClearClip(const qvtl::QvID& clipID)
{
    // Drops the cached picture and pending ids, so the clip's next request is drawn afresh; a job
    // that is already running may still deliver its image.
    if (m_visual)
        m_visual->ClearClip(clipID);
    if (m_audio)
        m_audio->ClearClip(clipID);
}

} // namespace kesp::ui::sequence
