#pragma once

#include <cstdint>
#include <string>

namespace kesp::ledra {

/// The audio of a media asset: the facts of the stream in use, and the cache files made from
/// it: the samples conformed to a project's sample rate and the waveform peak file.
/// Owned by its asset; touched on the thread that owns the asset.
class MediaAudioStream {
public:
    MediaAudioStream(int streamIndex, int sampleRate, int channels);

    /// Index among the file's audio streams.
    int StreamIndex() const { return m_streamIndex; }
    int SourceSampleRate() const { return m_sampleRate; }
    int Channels() const { return m_channels; }
    /// How long the stream plays, as the media file tells; 0 when not known.
    double DurationSeconds() const { return m_durationSeconds; }
    void SetDurationSeconds(double seconds) { m_durationSeconds = seconds > 0.0 ? seconds : 0.0; }
    /// The stream's length in samples at its own rate: its duration at the rate, rounded; 0 when
    /// either is not known.
    std::int64_t SampleCount() const;
    /// The rate at which the sound is counted in frames when the file has no pictures: the
    /// rate the file tells, else 30 frames per second (`DefaultFrameRate`).
    double FrameRate() const { return m_frameRate; }
    /// A rate of 0 or below restores the default.
    void SetFrameRate(double rate) { m_frameRate = rate > 0.0 ? rate : DefaultFrameRate(); }
    /// The editor's own rate for lengths that have none: 30 frames per second.
    static double DefaultFrameRate();
    /// The frames at `rate` that hold some of the stream's sound; 0 when its length or the rate
    /// is not known.
    int FrameCount(double rate) const;

    /// True once conformed samples are attached.
    bool SamplesAvailable() const { return !m_conformedFile.empty(); }
    /// The rate of the attached samples; 0 when none are attached.
    int ConformedSampleRate() const { return m_conformedRate; }
    const std::wstring& ConformedAudioFilename() const { return m_conformedFile; }
    /// An empty file name or a rate of 0 detaches the samples.
    void SetConformedSamples(int sampleRate, const std::wstring& filename);
    void ClearConformedSamples() { SetConformedSamples(0, std::wstring()); }

    /// How the last conform of the stream ended: 0 fine (or not tried yet), 66 the decoder
    /// could not handle the stream's channel count, any other value some other failure.
    /// A stream with a failure keeps it until samples are attached.
    enum ConformedFileStatusValue {
        ConformedFileStatus_None = 0,
        ConformedFileStatus_Failed = 1,
        ConformedFileStatus_UnsupportedChannelCount = 66
    };
    int ConformedFileStatus() const { return m_conformedStatus; }
    void SetConformedFileStatus(int status) { m_conformedStatus = status; }

    bool WaveformPreviewAvailable() const { return !m_peakFile.empty(); }
    const std::wstring& WaveformPeakFilename() const { return m_peakFile; }
    /// An empty file name detaches the preview.
    void SetWaveformPeakFile(const std::wstring& filename) { m_peakFile = filename; }

private:
    int m_streamIndex;
    int m_sampleRate;
    int m_channels;
    double m_durationSeconds = 0.0;
    double m_frameRate = DefaultFrameRate();
    int m_conformedRate = 0;
    std::wstring m_conformedFile;
    int m_conformedStatus = ConformedFileStatus_None;
    std::wstring m_peakFile;
};

} // namespace kesp::ledra
