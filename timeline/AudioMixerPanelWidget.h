#pragma once

#include "common/ModelObserverAdaptor.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QHBoxLayout;
class QTimer;
class QToolButton;

namespace kesp::ledra {
class AudioTrack;
}

namespace kesp::ui::kivo {
class InLineEdit;
}

namespace kesp::ui::common {

class AudioBalanceEditorWidget;
class AudioLevelEditorWidget;
class AudioMetersWidget;
class TimelineModel;

/// One strip of the audio mixer: a track's level, balance, mute, solo and level animation, with
/// a meter of its sound. Every edit is an undo command on the sequence model; while the sequence
/// plays it runs inside the engine's mixer change, and level and balance moves are applied 100 ms
/// after the last one.
class AudioMixingTrackWidget : public QWidget {
    Q_OBJECT

public:
    explicit AudioMixingTrackWidget(QWidget* parent);
    ~AudioMixingTrackWidget() override;

    void SetModel(const std::shared_ptr<TimelineModel>& model);
    /// The master track shows the master levels and has no mute, solo or balance.
    void SetTrack(const std::shared_ptr<ledra::AudioTrack>& track, int index);
    std::shared_ptr<ledra::AudioTrack> Track() const { return m_track.lock(); }
    void OnMessage(const Message& message);
    void Refresh();

    AudioLevelEditorWidget* LevelEditor() const { return m_level; }
    AudioBalanceEditorWidget* BalanceEditor() const { return m_balance; }
    AudioMetersWidget* Meters() const { return m_meters; }
    QToolButton* MuteButton() const { return m_mute; }
    QToolButton* SoloButton() const { return m_solo; }
    QToolButton* AnimationButton() const { return m_animation; }
    kivo::InLineEdit* NameEdit() const { return m_name; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int PlayheadTime() const;
    bool SequenceIsPlaying() const;
    /// Runs the change inside the sequence engine's mixer change; directly without an engine.
    void ModifyMixer(const std::function<void()>& change);
    void ApplyLevel();
    void ApplyBalance();
    void SetField(int field, bool value);
    void SetAnimated(bool animated);

    std::weak_ptr<TimelineModel> m_model;
    std::weak_ptr<ledra::AudioTrack> m_track;
    AudioLevelEditorWidget* m_level = nullptr;
    AudioBalanceEditorWidget* m_balance = nullptr;
    AudioMetersWidget* m_meters = nullptr;
    QToolButton* m_mute = nullptr;
    QToolButton* m_solo = nullptr;
    QToolButton* m_animation = nullptr;
    kivo::InLineEdit* m_name = nullptr;
    QTimer* m_levelTimer = nullptr;
    QTimer* m_balanceTimer = nullptr;
};

/// The audio mixer of the editing sequence: a strip per audio track in track order, then the
/// master strip, side by side in a scroll area. Shown while the editing sequence is the current
/// timeline.
class AudioMixerPanelWidget : public QWidget, public ModelObserverAdaptor<CommonModel> {
    Q_OBJECT

public:
    explicit AudioMixerPanelWidget(QWidget* parent);
    ~AudioMixerPanelWidget() override;

    void OnMessage(const Message& message) override;
    /// The strips in creation order.
    const std::vector<AudioMixingTrackWidget*>& Strips() const { return m_strips; }
    QHBoxLayout* StripLayout() const { return m_layout; }

protected:
    void ModelChanged(const std::shared_ptr<CommonModel>& oldModel,
                      const std::shared_ptr<CommonModel>& newModel) override;

private:
    void Rebuild();
    AudioMixingTrackWidget* MakeStrip(const std::shared_ptr<ledra::AudioTrack>& track, int index);
    /// Every strip's meter shows its track's current position among the audio tracks.
    void RenumberMeters();

    QHBoxLayout* m_layout = nullptr;
    std::vector<AudioMixingTrackWidget*> m_strips;
};

} // namespace kesp::ui::common
