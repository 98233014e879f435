#pragma once

#include <QWidget>

#include <memory>

namespace kesp::ledra {
class AudioTrack;
}

namespace kesp::ui::sequence {

class SequenceModel;

/// The header of one audio track, or of the sequence's master track, beside the audio
/// timeline: the lock and mute switches, the toggle between the track's and the clips'
/// envelopes, and the track's name. The master header shows only the lock and the name.
class AudioTrackListWidget : public QWidget {
    Q_OBJECT

public:
    AudioTrackListWidget(const std::shared_ptr<SequenceModel>& model, const std::shared_ptr<ledra::AudioTrack>& track,
                         bool isMaster);
    ~AudioTrackListWidget() override;

    void SyncFromTrack();
    /// 1215 sets the height ("Unknown audio preview size" for a code outside the table); 2001,
    /// 2003, 2050 and 2052 the mute switch, the envelope toggle, the name and the lock.
    void OnFieldChanged(int field);
    void ShowRenameDialog();

    std::shared_ptr<ledra::AudioTrack> Track() const { return m_track.lock(); }
    bool IsMaster() const { return m_master; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetTrackMuted(bool checked);
    void SetTrackLocked(bool checked);
    /// Not undoable: sets the graph mode (2 the track's envelope, 1 the clips') and announces it.
    void ToggleGraphMode(bool checked);

    struct Private;
    std::unique_ptr<Private> d;
    std::weak_ptr<SequenceModel> m_model;
    std::weak_ptr<ledra::AudioTrack> m_track;
    bool m_master = false;
};

} // namespace kesp::ui::sequence
