/*
 * Works out which frames of a sequence or composition are not yet cached in the current playback
 * quality and has the render manager render them. Visible tracks or layers are cut to the
 * requested range, the cached frames are subtracted, and the rest goes through one shared routine
 * that either requests a single frame or drives a modal progress box, one frame per ready signal.
 * The quality held here selects which cached frames count, so lookups and removals depend on it.
 * Removing frames or changing the quality first cancels the background render.
 */
#include "render/RenderCache.h"

#include "common/ScopedCall.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "render/GlarnThread.h"
#include "render/RenderManager.h"
#include "render/TimelineProxies.h"

#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>

namespace kesp::ui::viewer {

namespace {

using ledra::FrameBlock;
using ledra::FrameBlockList;

FrameQuality QualityFromPreferences()
{
    FrameQuality quality;
    quality.downsample = common::KespUserPref::DownsampleFactor(common::ProfileTypePlayback);
    const common::RenderQualityProfile profile = common::KespUserPref::QualityProfile(common::ProfileTypePlayback);
    // The order of this list is fixed: Cache() reads shadows, reflections, motion blur and depth
    // of field back by position, as entries 2 to 5. A switch inserted earlier would shift them.
    quality.switches = {profile.twoDDazezov, profile.lights,     profile.shadows,
                        profile.reflections, profile.motionBlur, profile.depthOfField};
    return quality;
}

// The layer test of the frames to cache: a layer without a picture of its own (camera, point,
// light) counts only when it lights other layers.
bool HasNoPictureOfItsOwn(const ledra::AbstractLayer& layer)
{
    const ledra::LayerType type = layer.Type();
    return type == ledra::LayerType_Camera || type == ledra::LayerType_Point || type == ledra::LayerType_Light;
}
bool LightsOtherLayers(const ledra::AbstractLayer& layer) { return layer.Type() == ledra::LayerType_Light; }

// The largest number of views a panel layout shows.
constexpr unsigned kMaxLayoutPositions = 4;

void ShowCritical(const QString& text) { QMessageBox::critical(nullptr, QString(), text, QMessageBox::Ok); }

} // namespace

// The manager is held by reference and must outlive this object. The quality is a snapshot of the
// preferences; the two quality slots keep it up to date afterwards.
RenderCache::RenderCache(RenderManager& manager, bool cacheAvailable)
    : m_manager(manager)
    , m_available(cacheAvailable)
    , m_quality(QualityFromPreferences())
    , m_volumeQuery(&StorageVolume)
{
    // Queued signal connections look argument types up by name, so both types are registered under
    // the qualified names that the signals use.
    qRegisterMetaType<ledra::FrameBlockList>("kesp::ledra::FrameBlockList");
    qRegisterMetaType<qvtl::QvID>("qvtl::QvID");
}

RenderCache::~RenderCache() = default;

void RenderCache::SetAutoCacheEnabled(bool enabled)
{
    if (!m_available)
        return;
    // Without a render thread the switch is dropped; nothing here remembers it for a thread that
    // starts later.
    if (const auto& thread = m_manager.Thread())
        thread->SetAutoCacheEnabled(enabled);
}

void RenderCache::SetPaths(const QString& databasePath, const QString& cacheFolder)
{
    m_databasePath = databasePath;
    m_cacheFolder = cacheFolder;
}

FrameBlockList RenderCache::SequenceFramesToCache(const ledra::EditorSequence& sequence, const FrameBlockList& range)
{
    FrameBlockList frames;
    for (const auto& track : sequence.VideoTracks()) {
        if (!track || !track->IsVisible())
            continue;
        for (const FrameBlock& block : range) {
            for (const auto& object : track->Objects()) {
                // Intersects the object with the block; ends are exclusive. An object over 10 to
                // 50 and a block over 30 to 80 give start 30 and end 50, so 20 frames from 30.
                // Where they merely touch, start equals end and nothing is added.
                const int start = std::max(object->StartFrame(), block.Start());
                const int end = std::min(object->EndFrame(), block.End());
                if (start < end)
                    frames.AddBlock(start, end - start);
            }
        }
    }
    return frames;
}

FrameBlockList RenderCache::CompositionFramesToCache(const ledra::CompositionAsset& composition,
                                                     const FrameBlockList& range)
{
    FrameBlockList frames;
    for (const auto& layer : composition.Layers()) {
        // Cameras and points alone render the background: not worth caching.
        if (!layer || !layer->IsVisible() || (HasNoPictureOfItsOwn(*layer) && !LightsOtherLayers(*layer)))
            continue;
        const int start = layer->StartFrame();
        const int end = layer->EndFrame();
        for (const FrameBlock& block : range) {
            const int b = block.Start();
            const int e = block.End();
            // The three cases are: the layer starts inside the block, it ends inside the block, or
            // it covers the block on both sides. A layer over 10 to 40 and a block over 20 to 60
            // meet the second case and add 20 frames from 20.
            const bool overlaps = (b <= start && start < e) || (b < end && end <= e) || (start < b && end > e);
            if (overlaps)
                frames.AddBlock(std::max(start, b), std::min(end, e) - std::max(start, b));
        }
    }
    return frames;
}

bool RenderCache::HasCameraView(const ledra::PanelRenderState& panel)
{
    for (unsigned position = 0; position < kMaxLayoutPositions; ++position) {
        // Positions that the current layout does not fill give a null id and are skipped, so the
        // loop can run to the largest layout for every panel.
        const qvtl::QvID id = panel.ViewStateForPosition(panel.Layout(), position);
        if (id.IsNull())
            continue;
        const int type = panel.ViewState(id).viewType;
        if (type == ledra::PanelRenderState::ViewType_NoCamera
            || type == ledra::PanelRenderState::ViewType_ActiveCamera)
            return true;
    }
    return false;
}

// The tests that need no cache lookup come first. A timeline whose wanted frames are all cached in
// the current quality is not cacheable, and neither is one with no wanted frames, since the
// difference is empty in both cases.
bool RenderCache::IsCacheable(const qvtl::QvID& timelineId, const FrameBlockList& frames,
                              const ledra::PanelRenderState& panel, int width, int height) const
{
    if (!m_available || !IsCacheableSize(width, height) || !HasCameraView(panel))
        return false;
    return !frames.Difference(m_manager.CachedFrames(timelineId, frames, m_quality)).IsEmpty();
}

bool RenderCache::IsSequenceCacheable(const ledra::EditorSequence& sequence, int rangeKind) const
{
    const auto& settings = sequence.Settings();
    const FrameBlockList range = CacheRange(rangeKind, settings.FrameCount(), sequence.InPoint(), sequence.OutPoint());
    return IsCacheable(sequence.ID(), SequenceFramesToCache(sequence, range), sequence.PanelState(), settings.Width(),
                       settings.Height());
}

bool RenderCache::IsCompositionCacheable(const ledra::CompositionAsset& composition, int rangeKind) const
{
    const auto& settings = composition.Settings();
    const FrameBlockList range =
        CacheRange(rangeKind, settings.FrameCount(), composition.InPoint(), composition.OutPoint());
    return IsCacheable(composition.ID(), CompositionFramesToCache(composition, range), composition.PanelState(),
                       settings.Width(), settings.Height());
}

// Checks the frame folder first, then the database, and stops at the first volume that is short,
// so at most one message appears. `box` is null for automatic caching.
bool RenderCache::CheckFreeSpace(QProgressDialog* box)
{
    for (const QString& path : {m_cacheFolder, m_databasePath}) {
        if (path.isEmpty())
            continue; // no database was given: nothing is stored there
        const CacheVolume volume = m_volumeQuery(path);
        if (AvailableMegabytes(volume.bytesAvailable) >= kCacheFreeSpaceMB)
            continue;
        // Cancelled before the message, so the progress box does not stay up behind it. Cancelling
        // also emits canceled(), which Cache() connects to the end of the background render.
        if (box)
            box->cancel();
        ShowCritical(DiskSpaceMessage(kCacheFreeSpaceMB, volume.rootPath));
        return false;
    }
    return true;
}

// Shared by sequences and compositions, which differ just in the `request` they pass. `frames`
// must already be without the cached ones, as every frame in it is rendered. `options` may be
// null; then no view options are changed or restored.
void RenderCache::Cache(const FrameBlockList& frames, int rangeKind, int current, int in, int out, int frameCount,
                        ledra::PanelRenderState::RenderOptions* options, const Request& request, QWidget* parent)
{
    // With nothing missing this returns before the view's options are touched or a box is shown.
    const std::vector<FrameBlock> pieces = CachingOrder(frames, rangeKind, current, in, out, frameCount);
    if (pieces.empty())
        return;

    // The view renders in the cache quality until caching ends here.
    ledra::PanelRenderState::RenderOptions saved = options ? *options : ledra::PanelRenderState::RenderOptions();
    // The second function puts the saved values back when the scope is left, on whichever return
    // path. Just the five fields overwritten here are restored, so a field added to the first
    // function must be added to the second too.
    common::ScopedCall quality(
        [&] {
            if (!options)
                return;
            options->downsample = m_quality.downsample;
            options->shadows = m_quality.switches[2];
            options->reflections = m_quality.switches[3];
            options->motionBlur = m_quality.switches[4];
            options->depthOfField = m_quality.switches[5];
        },
        [&] {
            if (!options)
                return;
            options->downsample = saved.downsample;
            options->shadows = saved.shadows;
            options->reflections = saved.reflections;
            options->motionBlur = saved.motionBlur;
            options->depthOfField = saved.depthOfField;
        });

    // Automatic caching asks for one frame, the first in caching order, with cache mode 0 and no
    // box, and does not wait for the result. Other range kinds continue below with mode 1.
    if (rangeKind == CacheRange_AutomaticWhole) {
        request(pieces.front().Start(), 0, nullptr);
        return;
    }

    QProgressDialog box(parent, Qt::Dialog | Qt::FramelessWindowHint);
    box.setWindowModality(Qt::ApplicationModal);
    box.setProperty("fill-background", QStringLiteral("dialog"));
    box.setRange(0, 100);
    box.setValue(0);
    box.setMinimumDuration(0);
    box.setAutoClose(true);
    box.setAutoReset(true);
    // Runs for the user's cancel as well as for the cancel() calls made on a full disk or a cache
    // error, so each of them stops the render too.
    connect(&box, &QProgressDialog::canceled, this, [this] { m_manager.CancelBackgroundRender(); });

    long long total = 0;
    for (const FrameBlock& piece : pieces)
        total += piece.Count();
    struct Progress {
        std::size_t piece = 0;
        int current = 0;
        long long done = 0;
        qvtl::QvID expected = qvtl::QvID::Null();
    };
    // Shared with the handler below, which is stored as a copy: the first request's id, set after
    // the connection is made, has to be visible to it.
    auto progress = std::make_shared<Progress>();
    progress->current = pieces.front().Start();

    // The box is the connection's context, so the handler is disconnected when the box is
    // destroyed at the end of this function and its reference to the box cannot dangle.
    connect(&m_manager, &RenderManager::ReadyToManualCache, &box,
            [this, &box, progress, pieces, total, request](const qvtl::QvID& id, int cacheError) {
                // Frames are requested strictly one at a time; a ready signal with an id other
                // than that of the latest request is ignored and does not advance the count.
                if (id != progress->expected)
                    return;
                if (cacheError != 0) {
                    box.cancel();
                    ShowCacheError(cacheError);
                    return;
                }
                ++progress->done;
                // With 3 frames in total the value goes 33, 66, 100. Reaching 100 resets and
                // closes the box by its auto-reset and auto-close settings, which ends exec().
                box.setValue(static_cast<int>(static_cast<float>(progress->done) / static_cast<float>(total) * 100.0f));
                ++progress->current;
                // End() is exclusive. With pieces 30 to 50 and then 10 to 20, finishing frame 49
                // makes current 50, so the next request is frame 10. After the last piece no
                // request follows.
                if (progress->current >= pieces[progress->piece].End()) {
                    if (++progress->piece >= pieces.size())
                        return;
                    progress->current = pieces[progress->piece].Start();
                }
                progress->expected = request(progress->current, 1, &box);
            });
    progress->expected = request(progress->current, 1, &box);
    // The first request may already have cancelled the box because of a full disk. Running it then
    // would show a box that no ready signal will close.
    if (!box.wasCanceled())
        box.exec();
}

void RenderCache::CacheSequence(const std::shared_ptr<ledra::EditorSequence>& sequence,
                                const std::shared_ptr<SequenceProxy>& view, int rangeKind, QWidget* parent)
{
    if (!m_available || !sequence)
        return;
    const auto& settings = sequence->Settings();
    if (!IsCacheableSize(settings.Width(), settings.Height()))
        return;
    const FrameBlockList range =
        CacheRange(rangeKind, settings.FrameCount(), sequence->InPoint(), sequence->OutPoint());
    // The cached frames are looked up in the same quality that Cache() renders in; otherwise
    // frames of another quality would be taken for present.
    const FrameBlockList wanted = SequenceFramesToCache(*sequence, range);
    const FrameBlockList missing = wanted.Difference(m_manager.CachedFrames(sequence->ID(), wanted, m_quality));
    const qvtl::QvID id = sequence->ID();
    // Free space is checked again before each frame, as caching itself fills the volume. A null id
    // means that no render was started.
    Request request = [this, id, view](int frame, int cacheMode, QProgressDialog* box) {
        if (!m_manager.IsRenderingEnabled() || !CheckFreeSpace(box))
            return qvtl::QvID::Null();
        if (box)
            box->setLabelText(tr("Caching Frame: %1").arg(frame));
        return m_manager.RenderSequenceViewForCache(id, frame, view, cacheMode);
    };
    Cache(missing, rangeKind, sequence->CurrentFrame(), sequence->InPoint(), sequence->OutPoint(),
          settings.FrameCount(), view ? &view->ActiveViewState().renderOptions : nullptr, request, parent);
}

// Follows the same steps as CacheSequence(), with layers in place of track objects; a change to
// one usually belongs in the other.
void RenderCache::CacheComposition(const std::shared_ptr<ledra::CompositionAsset>& composition,
                                   const std::shared_ptr<CompositionProxy>& view, int rangeKind, QWidget* parent)
{
    if (!m_available || !composition)
        return;
    const auto& settings = composition->Settings();
    if (!IsCacheableSize(settings.Width(), settings.Height()))
        return;
    const FrameBlockList range =
        CacheRange(rangeKind, settings.FrameCount(), composition->InPoint(), composition->OutPoint());
    const FrameBlockList wanted = CompositionFramesToCache(*composition, range);
    const FrameBlockList missing = wanted.Difference(m_manager.CachedFrames(composition->ID(), wanted, m_quality));
    const qvtl::QvID id = composition->ID();
    Request request = [this, id, view](int frame, int cacheMode, QProgressDialog* box) {
        if (!m_manager.IsRenderingEnabled() || !CheckFreeSpace(box))
            return qvtl::QvID::Null();
        if (box)
            box->setLabelText(tr("Caching Frame: %1").arg(frame));
        return m_manager.RenderCompositionViewForCache(id, frame, view, cacheMode);
    };
    Cache(missing, rangeKind, composition->CurrentFrame(), composition->InPoint(), composition->OutPoint(),
          settings.FrameCount(), view ? &view->ActiveViewState().renderOptions : nullptr, request, parent);
}

// `allQualities` passes a null quality, which removes the frames in every quality; otherwise just
// the current one is affected. The cleared signal is sent even when there were no frames to
// remove.
void RenderCache::Clear(const qvtl::QvID& timelineId, int frameCount, bool allQualities, bool emitCleared)
{
    if (!m_available)
        return;
    FrameBlockList frames;
    frames.AddBlock(0, frameCount);
    if (!frames.IsEmpty()) {
        m_manager.CancelBackgroundRender();
        m_manager.RemoveCachedFrames(timelineId, frames, allQualities ? nullptr : &m_quality);
    }
    if (emitCleared)
        emit CacheFramesCleared(timelineId);
}

void RenderCache::ClearSequenceCache(const ledra::EditorSequence& sequence)
{
    Clear(sequence.ID(), sequence.Settings().FrameCount(), false, true);
}

void RenderCache::ClearCompositionCache(const ledra::CompositionAsset& composition)
{
    Clear(composition.ID(), composition.Settings().FrameCount(), false, true);
}

void RenderCache::RemoveSequenceCache(const ledra::EditorSequence& sequence)
{
    // Unlike ClearSequenceCache(), this drops every quality and sends no cleared signal.
    Clear(sequence.ID(), sequence.Settings().FrameCount(), true, false);
}

void RenderCache::RemoveCompositionCache(const ledra::CompositionAsset& composition)
{
    Clear(composition.ID(), composition.Settings().FrameCount(), true, false);
}

void RenderCache::RemoveDirtyFrames(const qvtl::QvID& timelineId, const FrameBlockList& frames)
{
    if (!m_available || frames.IsEmpty())
        return;
    m_manager.CancelBackgroundRender();
    // The result lists the removed frames per quality. Listeners are told of the current quality
    // alone, although the others have lost their frames as well.
    for (const auto& [quality, removed] : m_manager.RemoveCachedFrames(timelineId, frames, nullptr)) {
        if (quality == m_quality && !removed.IsEmpty())
            emit CacheFramesRemoved(timelineId, removed);
    }
}

void RenderCache::ShowCacheError(int code) { ShowCritical(CacheErrorMessage(code, m_cacheFolder)); }

void RenderCache::OnRenderQualityChanged(common::ProfileType profileType)
{
    // The cache quality is read from the playback profile, so changes to other profiles leave the
    // cached frames valid.
    if (profileType != common::ProfileTypePlayback)
        return;
    m_manager.CancelBackgroundRender();
    // Takes over the switches alone; the downsample factor has its own slot. Frames of the former
    // quality are not deleted, and listeners are asked to refresh because a different set now
    // counts.
    m_quality.switches = QualityFromPreferences().switches;
    emit RefreshCacheFrames();
}

void RenderCache::OnDownsampleResolutionChanged(common::ProfileType profileType)
{
    if (profileType != common::ProfileTypePlayback)
        return;
    m_manager.CancelBackgroundRender();
    m_quality.downsample = QualityFromPreferences().downsample;
    emit RefreshCacheFrames();
}

} // namespace kesp::ui::viewer
