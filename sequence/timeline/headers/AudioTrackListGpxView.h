#pragma once

#include "sequence/timeline/headers/TrackListGpxView.h"

namespace kesp::ui::sequence {

/// The audio track headers beside the audio timeline (timeline type 104).
class AudioTrackListGpxView : public TrackListGpxView {
    Q_OBJECT

public:
    explicit AudioTrackListGpxView(QWidget* parent = nullptr);
    ~AudioTrackListGpxView() override;

    int TimelineType() const override { return 104; }

protected:
    QWidget* CreateHeaderWidget(const std::shared_ptr<SequenceModel>& model, const TrackPtr& track) override;
};

} // namespace kesp::ui::sequence
