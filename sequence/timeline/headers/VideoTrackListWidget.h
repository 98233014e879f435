#pragma once

#include <QWidget>

#include <memory>

namespace kesp::ledra {
class VideoTrack;
}

namespace kesp::ui::sequence {

class SequenceModel;

/// The header of one video track beside the video timeline: the lock and visibility switches
/// and the track's name. Its height is the height of the track's timeline row. It keeps only
/// weak references; its controls follow the model's field changes, which the header view
/// forwards to OnFieldChanged.
class VideoTrackListWidget : public QWidget {
    Q_OBJECT

public:
    VideoTrackListWidget(const std::shared_ptr<SequenceModel>& model, const std::shared_ptr<ledra::VideoTrack>& track);
    ~VideoTrackListWidget() override;

    /// Takes the name, the switches and the height from the track.
    void SyncFromTrack();
    /// 1214 sets the height ("Unknown video preview size" for a code outside the table); 1901,
    /// 2050 and 2052 the visibility, the name and the lock; anything else nothing.
    void OnFieldChanged(int field);
    /// The rename dialog; a name that is not blank becomes one "Set Track Name" step.
    void ShowRenameDialog();

    std::shared_ptr<ledra::VideoTrack> Track() const { return m_track.lock(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void SetTrackVisible(bool checked);
    void SetTrackLocked(bool checked);

    struct Private;
    std::unique_ptr<Private> d;
    std::weak_ptr<SequenceModel> m_model;
    std::weak_ptr<ledra::VideoTrack> m_track;
};

} // namespace kesp::ui::sequence
