#pragma once

#include "engines/ledra/view/PanelRenderState.h"
#include "qvtl/QvID.h"
#include "render/CachedFrameDecoderState.h"
#include "render/CachedFrameEncoderState.h"
#include "render/EncodedFrameMemoryCache.h"
#include "render/FrameFileCache.h"
#include "render/FrameQuality.h"
#include "render/RenderJobInfo.h"

#include <functional>
#include <memory>

namespace kesp::glarn {
class Glarn;
}

namespace kesp::ledra {
class Project;
}

namespace qvtl::gl {
class QvTexture;
}

namespace kesp::ui::viewer {

struct RenderResource;

/// The quality part of a cache key of a view: its downsample and its six quality switches.
FrameQuality FrameQualityOf(const ledra::PanelRenderState::RenderOptions& options);

/// The render thread's front of the timeline frame cache: the coders of cached frames, the
/// encoded frames kept in memory and the frame store. Used under the render thread object's
/// cache mutex. Frames are looked up in memory, then in the frame files; an insert is kept in
/// memory and written to a frame file (1 while the files have no database).
class TimelineFrameCache {
public:
    /// The extension of the frame files.
    static constexpr const char* kFrameFileExtension = ".cvfr";
    /// What the memory cache may hold, in MiB.
    static constexpr int kMemoryCacheMegabytes = 500;
    /// The frame store's answer to an insert while it has no database.
    static constexpr TimelineCacheInsertError kNoDatabase = 1;

    TimelineFrameCache(bool hardwareDecoder, bool hardwareEncoder);
    ~TimelineFrameCache();
    TimelineFrameCache(const TimelineFrameCache&) = delete;
    TimelineFrameCache& operator=(const TimelineFrameCache&) = delete;

    /// Looks a frame up: in memory, then in the store. Not found: 0 and no resource. A frame that
    /// cannot be decoded: 1 and no resource. Render thread, engine context current.
    TimelineCacheFindError FindFrame(const qvtl::QvID& timelineId, int frame, const FrameQuality& quality,
                                     glarn::Glarn& engine, std::shared_ptr<RenderResource>& resource);
    /// Encodes the resource's texture and stores it: 3 when nothing was encoded, else the
    /// store's answer. Render thread, engine context current.
    TimelineCacheInsertError InsertFrame(glarn::Glarn& engine, bool projectModified, const qvtl::QvID& timelineId,
                                         int frame, const FrameQuality& quality, const RenderResource& resource);

    /// Makes (true) or releases (false) the hardware coder; its settings start over.
    void SetHardwareVideoDecoding(bool enabled);
    void SetHardwareVideoEncoding(bool enabled);
    bool HasHardwareVideoDecoder() const { return m_decoder.hardwareDecoder != nullptr; }
    bool HasHardwareVideoEncoder() const { return m_encoder.hardwareEncoder != nullptr; }
    /// Empties the memory cache for another project and switches the frame files to it.
    void ResetForProject(const std::shared_ptr<ledra::Project>& project);
    EncodedFrameMemoryCache& MemoryCache() { return m_memory; }
    /// The frame files on disk and their database records (no database until one is given).
    FrameFileCache& Files() { return m_files; }

    /// Test seam: answers lookups instead of the caches, giving a texture for a found frame.
    using FindFunction =
        std::function<TimelineCacheFindError(const qvtl::QvID& timelineId, int frame, const FrameQuality& quality,
                                             std::shared_ptr<qvtl::gl::QvTexture>& texture)>;
    void SetFindFunctionForTesting(FindFunction find) { m_findForTesting = std::move(find); }

private:
    CachedFrameEncoderState m_encoder;
    CachedFrameDecoderState m_decoder;
    EncodedFrameMemoryCache m_memory{kMemoryCacheMegabytes};
    FrameFileCache m_files;
    FindFunction m_findForTesting;
};

} // namespace kesp::ui::viewer
