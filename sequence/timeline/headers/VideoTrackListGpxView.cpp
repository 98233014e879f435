/*
 * Gives the shared header view its two video specifics: kind 1201, and a VideoTrackListWidget as
 * the header of a row.
 */
#include "sequence/timeline/headers/VideoTrackListGpxView.h"

#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/timeline/headers/VideoTrackListWidget.h"

namespace kesp::ui::sequence {

VideoTrackListGpxView::VideoTrackListGpxView(QWidget* parent)
    : TrackListGpxView(1201, parent)
{
}

VideoTrackListGpxView::~VideoTrackListGpxView() = default;

QWidget* VideoTrackListGpxView::CreateHeaderWidget(const std::shared_ptr<SequenceModel>& model, const TrackPtr& track)
{
    // The widget is created without a parent, so the receiver of the pointer has to take it over.
    // A track of another type is cast to null.
    return new VideoTrackListWidget(model, std::dynamic_pointer_cast<ledra::VideoTrack>(track));
}

} // namespace kesp::ui::sequence
