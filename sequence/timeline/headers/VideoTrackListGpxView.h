#pragma once

#include "sequence/timeline/headers/TrackListGpxView.h"

namespace kesp::ui::sequence {

/// The video track headers beside the video timeline (timeline type 103).
class VideoTrackListGpxView : public TrackListGpxView {
    Q_OBJECT

public:
    explicit VideoTrackListGpxView(QWidget* parent = nullptr);
    ~VideoTrackListGpxView() override;

    int TimelineType() const override { return 103; }

protected:
    QWidget* CreateHeaderWidget(const std::shared_ptr<SequenceModel>& model, const TrackPtr& track) override;
};

} // namespace kesp::ui::sequence
