#pragma once

#include "qvtl/QvID.h"

#include <QMetaType>

#include <cstdint>

namespace kesp::ui::viewer {

/// What a frame-cache lookup reports: 0 none, 1 a cached frame the decoder rejects with the
/// current settings.
using TimelineCacheFindError = std::int32_t;
/// What a frame-cache insert reports: 0 none, 3 no encoded frame was produced, any other value
/// as the frame store answers.
using TimelineCacheInsertError = std::int32_t;

/// The end of a viewer render, passed from the render thread to the GUI thread.
struct RenderJobInfo {
    bool hasBackgroundRender = false;
    /// 0 automatic caching, 1 manual caching (1 when there is no cache render).
    std::int32_t backgroundKind = 1;
    qvtl::QvID backgroundRenderId = qvtl::QvID::Null();
    TimelineCacheInsertError insertError = 0;
    TimelineCacheFindError findError = 0;
};

} // namespace kesp::ui::viewer

Q_DECLARE_METATYPE(kesp::ui::viewer::RenderJobInfo)
