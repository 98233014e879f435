/*
 * Implements the input source on Qt's audio classes and holds the one source the program uses.
 * Devices are known by name only and looked up again on each call, so a name can stop matching
 * between two calls when a device is unplugged. Open binds the device found to a capture, which
 * then no longer depends on the name.
 */
#include "media/AudioInputSource.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>

namespace kesp::ui::media {

namespace {

// The first device wins when two share a name. With no match the result is a null device, which
// HasInput and Open test with isNull.
QAudioDeviceInfo FindInputDevice(const QString& name)
{
    for (const QAudioDeviceInfo& device : QAudioDeviceInfo::availableDevices(QAudio::AudioInput))
        if (device.deviceName() == name)
            return device;
    return QAudioDeviceInfo();
}

class SystemCapture : public AudioCapture {
public:
    SystemCapture(const QAudioDeviceInfo& device, const QAudioFormat& format)
        : m_input(device, format)
    {
    }
    ~SystemCapture() override { m_input.stop(); }

    // QAudioInput owns the device it returns, so the pointer must not be used after this capture
    // is destroyed.
    QIODevice* Start() override { return m_input.start(); }
    void Start(QIODevice* sink) override { m_input.start(sink); }
    qint64 BytesReady() const override { return m_input.bytesReady(); }
    void Stop() override { m_input.stop(); }
    void SetVolume(qreal volume) override { m_input.setVolume(volume); }

private:
    QAudioInput m_input;
};

class SystemInputs : public AudioInputSource {
public:
    QStringList InputNames() const override
    {
        QStringList names;
        for (const QAudioDeviceInfo& device : QAudioDeviceInfo::availableDevices(QAudio::AudioInput))
            names << device.deviceName();
        return names;
    }
    bool HasInput(const QString& name) const override { return !FindInputDevice(name).isNull(); }
    QList<int> SampleRates(const QString& name) const override { return FindInputDevice(name).supportedSampleRates(); }
    bool DescribesFormats(const QString& name) const override
    {
        // One lookup serves the four tests, so they all describe the same device.
        const QAudioDeviceInfo device = FindInputDevice(name);
        return !device.supportedSampleRates().isEmpty() && !device.supportedChannelCounts().isEmpty()
            && !device.supportedSampleSizes().isEmpty() && !device.supportedCodecs().isEmpty();
    }
    QAudioFormat NearestFormat(const QString& name, const QAudioFormat& format) const override
    {
        const QAudioDeviceInfo device = FindInputDevice(name);
        return device.isFormatSupported(format) ? format : device.nearestFormat(format);
    }
    std::unique_ptr<AudioCapture> Open(const QString& name, const QAudioFormat& format) override
    {
        const QAudioDeviceInfo device = FindInputDevice(name);
        if (device.isNull())
            return nullptr;
        return std::make_unique<SystemCapture>(device, format);
    }
};

// The static inside the function is built on first use, so it does not depend on the order in
// which globals are initialised.
std::shared_ptr<AudioInputSource>& Installed()
{
    static std::shared_ptr<AudioInputSource> source;
    return source;
}

} // namespace

std::shared_ptr<AudioInputSource> AudioInputSource::Current()
{
    // After SetCurrent with null, the next call lands here and makes a new SystemInputs. Code that
    // kept the earlier shared pointer goes on using the earlier source.
    if (!Installed())
        Installed() = std::make_shared<SystemInputs>();
    return Installed();
}

void AudioInputSource::SetCurrent(std::shared_ptr<AudioInputSource> source) { Installed() = std::move(source); }

} // namespace kesp::ui::media
