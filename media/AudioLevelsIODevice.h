#pragma once

#include <QAudioFormat>
#include <QIODevice>

#include <vector>

namespace kesp::ui::media {

/// A write-only device that turns each block of raw input samples into a level: the block's
/// peak over every channel of every frame, divided by the format's full scale, as a volume on
/// the logarithmic scale (no smoothing, no decay). A partial frame at the end of a block is left
/// out; a format whose full scale is unknown repeats the last level.
class AudioLevelsIODevice : public QIODevice {
    Q_OBJECT

public:
    explicit AudioLevelsIODevice(const QAudioFormat& format, QObject* parent = nullptr);
    ~AudioLevelsIODevice() override;

    /// The full-scale amplitude of the format; 0 when none is known.
    quint32 MaximumAmplitude() const { return m_maxAmplitude; }
    /// The last level on the linear scale (0 to 1).
    float LastLevel() const { return m_level; }

signals:
    void LevelChanged(float level);

protected:
    qint64 readData(char* data, qint64 maxLength) override;
    qint64 writeData(const char* data, qint64 length) override;

private:
    QAudioFormat m_format;
    quint32 m_maxAmplitude = 0;
    float m_level = 0.0f;
};

/// "hh:mm:ss" of a duration in milliseconds, each part with at least two digits.
QString FormatRecordTime(qint64 milliseconds);

/// The index of `rates` to select for the preferred rate: the equal one, else the nearest, the
/// earlier of two equally near; -1 for an empty list. The scan stops at the first rate farther
/// away than the best so far.
int ChooseSampleRateIndex(const std::vector<int>& rates, int preferred);

} // namespace kesp::ui::media
