#pragma once

#include <QAudioFormat>
#include <QObject>
#include <QStringList>

#include <memory>

class QIODevice;

namespace kesp::ui::media {

/// One running capture from an input device, in the format it was opened with.
class AudioCapture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~AudioCapture() override = default;

    /// Pull mode: the returned device (owned by the capture) fills with samples and signals
    /// `readyRead`; null when the capture cannot start.
    virtual QIODevice* Start() = 0;
    /// Push mode: samples are written into `sink` as they arrive.
    virtual void Start(QIODevice* sink) = 0;
    /// The bytes waiting in the pull-mode device.
    virtual qint64 BytesReady() const = 0;
    virtual void Stop() = 0;
    /// 0 to 1, linear.
    virtual void SetVolume(qreal volume) = 0;
};

/// The sound inputs of the machine and the captures they give. The editor uses the system's
/// inputs; another source (tests) can take their place for the whole program.
class AudioInputSource {
public:
    virtual ~AudioInputSource() = default;

    /// The names of the inputs, in the order the system lists them.
    virtual QStringList InputNames() const = 0;
    virtual bool HasInput(const QString& name) const = 0;
    /// The rates the named input takes, in its own order.
    virtual QList<int> SampleRates(const QString& name) const = 0;
    /// False when the input reports an empty list of rates, channel counts, sample sizes or codecs.
    virtual bool DescribesFormats(const QString& name) const = 0;
    /// `format` when the input takes it, else the nearest it offers.
    virtual QAudioFormat NearestFormat(const QString& name, const QAudioFormat& format) const = 0;
    /// A capture of the named input; null when there is no such input.
    virtual std::unique_ptr<AudioCapture> Open(const QString& name, const QAudioFormat& format) = 0;

    /// The source in use; the system's inputs unless one was set.
    static std::shared_ptr<AudioInputSource> Current();
    /// Null returns to the system's inputs.
    static void SetCurrent(std::shared_ptr<AudioInputSource> source);
};

} // namespace kesp::ui::media
