/*
 * Finds and stores encoded timeline frames in two layers, memory first and frame files second. A
 * lookup decodes the stored item into a new resource; an insert encodes the texture once and gives
 * the same item to both layers. Timeline, frame and quality together address a frame in either
 * layer. The hardware coders are optional and can be switched at any time between calls.
 */
#include "render/TimelineFrameCache.h"

#include "engines/ledra/project/Project.h"
#include "engines/qvmedia/QvAbstractHardwareVideoDecoder.h"
#include "engines/qvmedia/QvAbstractHardwareVideoEncoder.h"
#include "qvtl/gl/QvTexture.h"
#include "render/CachedFrameEncoding.h"
#include "render/EncodedFrameCacheItem.h"
#include "render/RenderResource.h"

namespace kesp::ui::viewer {

FrameQuality FrameQualityOf(const ledra::PanelRenderState::RenderOptions& options)
{
    FrameQuality quality;
    quality.downsample = options.downsample;
    // The key's switches in its order.
    quality.switches = {options.twoDEffects, options.lights,     options.shadows,
                        options.reflections, options.motionBlur, options.depthOfField};
    return quality;
}

TimelineFrameCache::TimelineFrameCache(bool hardwareDecoder, bool hardwareEncoder)
{
    m_files.SetFileSuffix(QString::fromLatin1(kFrameFileExtension).toStdWString());
    SetHardwareVideoDecoding(hardwareDecoder);
    SetHardwareVideoEncoding(hardwareEncoder);
}

TimelineFrameCache::~TimelineFrameCache()
{
    // Releases the coders before the members, the caches among them, are destroyed.
    SetHardwareVideoDecoding(false);
    SetHardwareVideoEncoding(false);
}

void TimelineFrameCache::SetHardwareVideoDecoding(bool enabled)
{
    // Enabling again keeps the existing decoder, but its settings and ready flag still start over.
    // If none can be made, the pointer stays null and HasHardwareVideoDecoder() stays false.
    if (enabled && !m_decoder.hardwareDecoder) {
        if (auto* decoder = tso::media::CreateHardwareVideoDecoder())
            m_decoder.hardwareDecoder.reset(decoder, tso::media::ReleaseHardwareVideoDecoder);
    } else if (!enabled) {
        m_decoder.hardwareDecoder.reset();
    }
    m_decoder.hardwareSettings = CachedFrameDecoderSettings();
    m_decoder.hardwareReady = false;
}

void TimelineFrameCache::SetHardwareVideoEncoding(bool enabled)
{
    if (enabled && !m_encoder.hardwareEncoder) {
        if (auto* encoder = tso::media::CreateHardwareVideoEncoder())
            m_encoder.hardwareEncoder.reset(encoder, tso::media::ReleaseHardwareVideoEncoder);
    } else if (!enabled) {
        m_encoder.hardwareEncoder.reset();
    }
    m_encoder.hardwareSettings = CachedFrameEncoderSettings();
    m_encoder.hardwareReady = false;
}

void TimelineFrameCache::ResetForProject(const std::shared_ptr<ledra::Project>& project)
{
    m_memory.Clear();
    // Without a project the files are switched to an empty name. Memory is emptied either way, as
    // its keys hold no project.
    m_files.SwitchProject(project ? project->Filename() : std::wstring());
}

TimelineCacheFindError TimelineFrameCache::FindFrame(const qvtl::QvID& timelineId, int frame,
                                                     const FrameQuality& quality, glarn::Glarn& engine,
                                                     std::shared_ptr<RenderResource>& resource)
{
    resource.reset();
    if (m_findForTesting) {
        // The seam bypasses memory, files and decoder; its error is passed on even when it gives a
        // texture.
        std::shared_ptr<qvtl::gl::QvTexture> texture;
        const TimelineCacheFindError error = m_findForTesting(timelineId, frame, quality, texture);
        if (texture) {
            resource = std::make_shared<RenderResource>();
            resource->texture = std::move(texture);
        }
        return error;
    }
    auto item = m_memory.Find(timelineId, frame, quality);
    if (!item) {
        item = m_files.Find(timelineId, frame, quality);
        // A miss also answers 0, so the caller tells it from a hit by the null resource.
        if (!item)
            return 0;
        m_memory.Insert(MemoryCacheKey(timelineId, frame, quality), item);
    }
    auto texture = item->Decode(engine, m_decoder);
    if (!texture)
        return 1;
    resource = std::make_shared<RenderResource>();
    resource->texture = std::move(texture);
    return 0;
}

TimelineCacheInsertError TimelineFrameCache::InsertFrame(glarn::Glarn& engine, bool projectModified,
                                                         const qvtl::QvID& timelineId, int frame,
                                                         const FrameQuality& quality, const RenderResource& resource)
{
    // Hardware encoding needs both coders: with an encoder alone the frame is encoded with
    // hardware off, as m_decoder has to read it back.
    const bool hardware = m_encoder.hardwareEncoder && m_decoder.hardwareDecoder;
    const auto encoded = EncodeCachedFrame(engine, resource.texture, hardware, m_encoder);
    if (!encoded)
        return 3;
    // Memory comes first, so a frame whose file insert fails can still be found there.
    m_memory.Insert(MemoryCacheKey(timelineId, frame, quality), encoded);
    return m_files.Insert(projectModified, timelineId, frame, quality, encoded);
}

} // namespace kesp::ui::viewer
