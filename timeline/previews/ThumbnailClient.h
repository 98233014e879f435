#pragma once

#include "qvtl/QvID.h"
#include "timeline/previews/VisualPreviewActiveObject.h"

#include <QImage>

class QObject;

namespace kesp::ledra {
class AssetList;
}

namespace kesp::ui::sequence {

/// What a timeline view that shows pictures on its clips offers its thumbnail manager.
class ThumbnailClient {
public:
    /// 101 the video timeline, 102 the audio timeline; any other value gets no pictures.
    enum { VideoTimelineKind = 101, AudioTimelineKind = 102 };

    virtual ~ThumbnailClient() = default;
    /// The object whose destruction ends the delivery of results.
    virtual QObject* ThumbnailClientObject() = 0;
    virtual int TimelineKind() const = 0;
    /// The assets of the project the clips are in; null when there is none.
    virtual const ledra::AssetList* PreviewAssets() const = 0;
    /// The sequence's track preview sizes (1000 small … 1003 extra large).
    virtual int VideoPreviewSize() const = 0;
    virtual int AudioPreviewSize() const = 0;
    /// Results, on the GUI thread; `first` and `last` are the visible sequence frames a strip
    /// was asked for, -1 for single frames.
    virtual void OnFrameExtracted(const qvtl::QvID& clipID, VisualPreviewActiveObject::FrameType type,
                                  const QImage& image, int first, int last) = 0;
    virtual void OnWaveformExtracted(const qvtl::QvID& clipID, const QImage& image, int first, int last) = 0;
};

} // namespace kesp::ui::sequence
