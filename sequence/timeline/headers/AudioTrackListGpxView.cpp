/*
 * Supplies the audio header list with a widget for a given track, telling it whether that track is
 * the master.
 */
#include "sequence/timeline/headers/AudioTrackListGpxView.h"

#include "engines/ledra/sequence/AudioTrack.h"
#include "sequence/timeline/headers/AudioTrackListWidget.h"

namespace kesp::ui::sequence {

AudioTrackListGpxView::AudioTrackListGpxView(QWidget* parent)
    : TrackListGpxView(1202, parent)
{
}

AudioTrackListGpxView::~AudioTrackListGpxView() = default;

QWidget* AudioTrackListGpxView::CreateHeaderWidget(const std::shared_ptr<SequenceModel>& model, const TrackPtr& track)
{
    // A track of another kind casts to null, and `isMaster` is then false.
    const auto audio = std::dynamic_pointer_cast<ledra::AudioTrack>(track);
    return new AudioTrackListWidget(model, audio, audio && audio->IsMaster());
}

} // namespace kesp::ui::sequence
