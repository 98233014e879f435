#pragma once

#include "widgets/KespDialog.h"

#include <memory>

namespace kesp::ui::common {
class KespDocument;
}

namespace kesp::ui::media {

/// The modeless "Record Voiceover" window: an input device ("comboBoxInput"), the record time
/// ("labelRecordTime") and a record button ("pushButtonRecord") that starts and stops. The
/// chosen input is recorded as mono 16-bit PCM (at the timeline's sample rate when the device
/// takes it, else at the nearest format it offers) into a new "VO_<yyMMdd_hhmmss>.wav" of the
/// user's voiceover folder. Without an input device the button stays disabled and the time
/// label says "Input device not found.".
class AudioRecorderDialog : public common::KespDialog {
    Q_OBJECT

public:
    /// `sampleRate` 0: no timeline rate known; the device's preferred rate is used.
    AudioRecorderDialog(const std::shared_ptr<common::KespDocument>& document, int sampleRate, QWidget* parent);
    ~AudioRecorderDialog() override;

    bool IsRecording() const;
    /// Starts or stops as the record button does; `StartRecording` does nothing without a device.
    void StartRecording();
    void StopRecording();

signals:
    void RecordingBegun();
    /// The finished file, complete with its header.
    void RecordingSaved(QString path);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::media
