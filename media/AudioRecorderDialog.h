#pragma once

#include "widgets/KespDialog.h"

#include <memory>

namespace kesp::ui::common {
class KespDocument;
}

namespace kesp::ui::media {

/// The "Record Voiceover" dialog: an input device, a sample rate, an input volume, "Mute
/// Playback", a round record button with its countdown, a live level meter of the chosen input
/// and the record time. The input is recorded as mono 16-bit PCM at the chosen rate into a new
/// "VO_<yyMMdd_hhmmss>.wav" of the user's voiceover folder. While recording, a key pressed
/// outside the dialog, a double click, a context menu, a shortcut or leaving the application
/// ends the recording. The inputs come from `AudioInputSource::Current()`.
class AudioRecorderDialog : public common::KespDialog {
    Q_OBJECT

public:
    /// `sampleRate` 0: no timeline rate known; the first listed rate is chosen.
    AudioRecorderDialog(const std::shared_ptr<common::KespDocument>& document, int sampleRate, QWidget* parent);
    ~AudioRecorderDialog() override;

    bool IsRecording() const;
    /// What the meter was last given: the input's level times the input volume.
    float MeterLevel() const;
    /// The inputs are listed again when the source's names changed (polled every 2 s).
    void PollInputDevices();

signals:
    void RecordingSaved(QString path);
    void RecordingBegun();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RefreshInputDevices();
    void RefreshSampleRates();
    void InputDeviceChanged(int index);
    void RestartLevelMonitor();
    void ShowLevel(float level);
    void BeginRecording();
    void FinishRecording();
    void ShowDuration(qint64 milliseconds);
    void BroadcastState();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::media
