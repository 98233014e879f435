#include "media/AudioRecorderDialog.h"

#include "app/KespUserPref.h"
#include "media/AudioLevelsIODevice.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtEndian>

#include <vector>

namespace kesp::ui::media {

namespace {

constexpr int kHeaderBytes = 44;

// A canonical RIFF/WAVE header for PCM samples:
//   "RIFF" <size - 8> "WAVE" "fmt " 16 <1 PCM> <channels> <rate> <bytes/s> <block> <bits>
//   "data" <data bytes>
QByteArray WaveHeader(const QAudioFormat& format, quint32 dataBytes)
{
    QByteArray header(kHeaderBytes, '\0');
    char* p = header.data();
    auto put32 = [](char* at, quint32 value) { qToLittleEndian(value, reinterpret_cast<uchar*>(at)); };
    auto put16 = [](char* at, quint16 value) { qToLittleEndian(value, reinterpret_cast<uchar*>(at)); };
    const quint16 channels = quint16(format.channelCount());
    const quint16 bits = quint16(format.sampleSize());
    const quint16 block = quint16(channels * bits / 8);
    memcpy(p, "RIFF", 4);
    put32(p + 4, 36 + dataBytes);
    memcpy(p + 8, "WAVEfmt ", 8);
    put32(p + 16, 16);
    put16(p + 20, 1);
    put16(p + 22, channels);
    put32(p + 24, quint32(format.sampleRate()));
    put32(p + 28, quint32(format.sampleRate()) * block);
    put16(p + 32, block);
    put16(p + 34, bits);
    memcpy(p + 36, "data", 4);
    put32(p + 40, dataBytes);
    return header;
}

} // namespace

struct AudioRecorderDialog::Private {
    std::weak_ptr<common::KespDocument> document;
    int sampleRate = 0;
    QComboBox* input = nullptr;
    QComboBox* rates = nullptr;
    QLabel* time = nullptr;
    QPushButton* record = nullptr;
    std::unique_ptr<QAudioInput> audio;
    QFile file;
    QAudioFormat format;
    QTimer clock;
    QElapsedTimer elapsed;

    QAudioDeviceInfo Device() const
    {
        for (const QAudioDeviceInfo& device : QAudioDeviceInfo::availableDevices(QAudio::AudioInput))
            if (device.deviceName() == input->currentText())
                return device;
        return QAudioDeviceInfo();
    }
};

AudioRecorderDialog::AudioRecorderDialog(const std::shared_ptr<common::KespDocument>& document, int sampleRate,
                                         QWidget* parent)
    : KespDialog(tr("Record Voiceover"), parent, common::NoFramelessFlags)
    , d(std::make_unique<Private>())
{
    setModal(false);
    setWindowModality(Qt::NonModal);
    d->document = document;
    d->sampleRate = sampleRate;
    QWidget* content = ContentWidget();
    content->setObjectName(QStringLiteral("AudioRecorderWidget"));
    content->setProperty("fill-background", QStringLiteral("panel"));
    auto* layout = new QVBoxLayout(content);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto* label = new QLabel(tr("Input Device:"), content);
    label->setObjectName(QStringLiteral("labelInput"));
    label->setProperty("special-style", QStringLiteral("property-label"));
    layout->addWidget(label);
    d->input = new QComboBox(content);
    d->input->setObjectName(QStringLiteral("comboBoxInput"));
    layout->addWidget(d->input);
    auto* rateLabel = new QLabel(tr("Sample Rate:"), content);
    rateLabel->setObjectName(QStringLiteral("labelSampleRate"));
    rateLabel->setProperty("special-style", QStringLiteral("property-label"));
    layout->addWidget(rateLabel);
    d->rates = new QComboBox(content);
    d->rates->setObjectName(QStringLiteral("comboBoxSampleRate"));
    rateLabel->setBuddy(d->rates);
    layout->addWidget(d->rates);
    d->time = new QLabel(tr("Record Time: 00:00:00"), content);
    d->time->setObjectName(QStringLiteral("labelRecordTime"));
    layout->addWidget(d->time);
    d->record = new QPushButton(tr("Record"), content);
    d->record->setObjectName(QStringLiteral("pushButtonRecord"));
    layout->addWidget(d->record);

    const QString preferred =
        common::KespUserPref::Value(QStringLiteral("Options"), QStringLiteral("VoiceoverDevice")).toString();
    for (const QAudioDeviceInfo& device : QAudioDeviceInfo::availableDevices(QAudio::AudioInput))
        d->input->addItem(device.deviceName(), device.deviceName());
    const int chosen = d->input->findData(preferred);
    if (chosen >= 0)
        d->input->setCurrentIndex(chosen);
    auto refresh = [this] {
        const QAudioDeviceInfo device = d->Device();
        const bool found = !device.isNull();
        d->record->setEnabled(found);
        if (!found)
            d->time->setText(tr("Input device not found."));
        // The rates the device takes, the preferred one (or the nearest) selected; without a
        // device the list stays as it was, disabled.
        d->rates->setEnabled(found);
        if (!found)
            return;
        d->rates->clear();
        std::vector<int> rates;
        for (int rate : device.supportedSampleRates()) {
            rates.push_back(rate);
            d->rates->addItem(QString::number(rate) + QStringLiteral(" Hz"), rate);
        }
        const int chosen = ChooseSampleRateIndex(rates, d->sampleRate);
        if (chosen >= 0)
            d->rates->setCurrentIndex(chosen);
    };
    refresh();
    connect(d->input, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, refresh](int index) {
        common::KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("VoiceoverDevice"),
                                       d->input->itemText(index));
        refresh();
    });
    connect(d->record, &QPushButton::clicked, this, [this] {
        if (IsRecording())
            StopRecording();
        else
            StartRecording();
    });
    d->clock.setInterval(250);
    connect(&d->clock, &QTimer::timeout, this,
            [this] { d->time->setText(tr("Record time: ") + FormatRecordTime(d->elapsed.elapsed())); });
}

AudioRecorderDialog::~AudioRecorderDialog()
{
    if (IsRecording())
        StopRecording();
}

bool AudioRecorderDialog::IsRecording() const { return d->audio != nullptr; }

void AudioRecorderDialog::StartRecording()
{
    const QAudioDeviceInfo device = d->Device();
    if (device.isNull() || IsRecording())
        return;
    const QString folder = common::KespUserPref::VoiceoverPath();
    if (folder.isEmpty() || !QDir(folder).exists()) {
        d->time->setText(tr("The voiceover directory does not exist."));
        return;
    }
    QAudioFormat format;
    const int chosenRate = d->rates->currentData().toInt();
    format.setSampleRate(chosenRate > 0          ? chosenRate
                             : d->sampleRate > 0 ? d->sampleRate
                                                 : device.preferredFormat().sampleRate());
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    if (!device.isFormatSupported(format))
        format = device.nearestFormat(format);
    if (format.sampleSize() != 16 || format.sampleType() != QAudioFormat::SignedInt
        || format.byteOrder() != QAudioFormat::LittleEndian) {
        d->time->setText(tr("Failed to initialize audio format for input."));
        return;
    }
    d->format = format;
    d->file.setFileName(QDir(folder).filePath(QStringLiteral("VO_")
                                              + QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd_hhmmss"))
                                              + QStringLiteral(".wav")));
    if (!d->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        d->time->setText(d->file.errorString());
        return;
    }
    d->file.write(WaveHeader(format, 0));
    d->input->setEnabled(false);
    d->rates->setEnabled(false);
    d->audio = std::make_unique<QAudioInput>(device, format);
    d->audio->start(&d->file);
    d->record->setText(tr("Stop"));
    d->elapsed.start();
    d->clock.start();
    emit RecordingBegun();
}

void AudioRecorderDialog::StopRecording()
{
    if (!IsRecording())
        return;
    d->audio->stop();
    d->audio.reset();
    d->clock.stop();
    const qint64 size = d->file.size();
    const auto dataBytes = quint32(std::max<qint64>(size - kHeaderBytes, 0));
    d->file.seek(0);
    d->file.write(WaveHeader(d->format, dataBytes));
    d->file.close();
    d->record->setText(tr("Record"));
    d->input->setEnabled(true);
    d->rates->setEnabled(!d->Device().isNull());
    d->time->setText(tr("Record time: ") + FormatRecordTime(0));
    emit RecordingSaved(d->file.fileName());
}

} // namespace kesp::ui::media
