#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;

namespace kesp::ui::common {

class KespDocument;

/// The level meters of the playback output: what it shows (the document, the master mix or one
/// track, -1 none) and the switch that ties it to the document's playback engine: metering runs
/// while its panel is open and the document has an engine. While metering the master, it draws
/// the levels the playback library's mixer reports, holding the highest while "Hold Peaks" is on.
class AudioMetersWidget : public QWidget {
    Q_OBJECT

public:
    explicit AudioMetersWidget(QWidget* parent);
    ~AudioMetersWidget() override;

    void SetDocument(const std::shared_ptr<KespDocument>& document);
    std::shared_ptr<KespDocument> Document() const;
    void SetMaster(bool master);
    bool IsMaster() const;
    void SetTrackIndex(int index);
    int TrackIndex() const;
    /// Shows the master mix (`master`) or the track `index` (-1 none).
    void SetTrack(bool master = true, int index = -1);
    /// Shows or hides the scale labels beside the bars.
    void SetShowScale(bool show = true);
    bool IsScaleShown() const { return m_showScale; }
    /// The context action "Hold Peaks" (checkable).
    QPointer<QAction> HoldPeaksAction() const { return m_holdPeaks; }

    /// Registers with the document's playback engine; nothing when the document is gone or has
    /// no engine yet.
    void StartMetering();
    void StopMetering();
    bool IsMetering() const { return m_metering; }
    /// The levels shown, left and right (0..1).
    float Level(int channel) const { return channel == 0 || channel == 1 ? m_levels[channel] : 0.0f; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnLevels(float left, float right);
    void Unsubscribe();

    std::weak_ptr<KespDocument> m_document;
    bool m_master = false;
    int m_trackIndex = -1;
    bool m_metering = false;
    bool m_showScale = true;
    QPointer<QAction> m_holdPeaks;
    float m_levels[2] = {0.0f, 0.0f};
    int m_observer = 0;
    std::shared_ptr<void> m_alive = std::make_shared<int>(0);
};

} // namespace kesp::ui::common
