/*
 * Records a voiceover from a chosen input into a new WAV file and shows the input's level
 * meanwhile. Two captures are used: RestartLevelMonitor keeps one in pull mode feeding the meter,
 * and BeginRecording opens another that pushes samples into a WaveFileWriter. The writer reports
 * its duration back to the time label. FinishRecording is the one way a running recording ends,
 * whether by the button, by the application-wide event filter or by the destructor. The recording
 * flag guards both ends, so a repeated start or stop does nothing.
 */
#include "media/AudioRecorderDialog.h"

#include "common/KespSignals.h"
#include "common/PanelType.h"
#include "common/SignalSlotController.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "media/AudioInputSource.h"
#include "media/AudioLevelsIODevice.h"
#include "widgets/KespDialogTitleBar.h"
#include "widgets/ManualAudioMeter.h"
#include "widgets/RecordButton.h"

#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QAudio>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace kesp::ui::media {

namespace {

// 12 bytes of RIFF and WAVE tags, 24 of format chunk and 8 of data chunk head. WaveHeader's
// offsets and the check in Begin both depend on this size.
constexpr int kHeaderBytes = 44;
constexpr int kMaxLevelCopy = 4096;
constexpr int kInputPollMs = 2000;

// A canonical RIFF/WAVE header for PCM samples:
//   "RIFF" <size - 8> "WAVE" "fmt " 16 <1 PCM> <channels> <rate> <bytes/s> <block> <bits>
//   "data" <data bytes>
/// The input format the recorder asks for: mono 16-bit little-endian PCM at the rate.
QAudioFormat MonoPcm16(int rate)
{
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}

// Builds the header for a given amount of sample data. Mono 16-bit at 48000 Hz has a block of 2
// bytes and 96000 bytes per second; one second of it gives a data size of 96000 and a RIFF size of
// 96036, the 36 being the header bytes after the first 8.
QByteArray WaveHeader(const QAudioFormat& format, quint32 dataBytes)
{
    std::array<char, kHeaderBytes> header{};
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
    return QByteArray(header.data(), kHeaderBytes);
}

// The recording's file: samples written to it go after a header that `Finish` completes. The
// duration follows the samples written, so it is exact whatever the capture's pace.
class WaveFileWriter : public QIODevice {
public:
    WaveFileWriter(const QString& path, const QAudioFormat& format, std::function<void(qint64)> durationChanged)
        : m_file(path)
        , m_format(format)
        , m_durationChanged(std::move(durationChanged))
    {
    }

    // Must succeed before a capture is started on this writer. The device itself is opened last,
    // and QIODevice refuses writes while closed, so no sample can land ahead of the header.
    bool Begin()
    {
        // A file that appeared under this name since it was chosen is left as it is.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        // The data size is not known yet; this header holds the first 44 bytes until Finish
        // overwrites them.
        if (m_file.write(WaveHeader(m_format, 0)) != kHeaderBytes)
            return false;
        return open(QIODevice::WriteOnly);
    }

    // Call it after the capture has stopped. Going back to the start replaces the header in place
    // with one of the same length, now carrying the real data size, and leaves the samples
    // untouched.
    void Finish()
    {
        close();
        m_file.seek(0);
        m_file.write(WaveHeader(m_format, quint32(m_dataBytes)));
        m_file.close();
    }

    qint64 DurationMs() const
    {
        const qint64 frameBytes = qint64(m_format.channelCount()) * m_format.sampleSize() / 8;
        if (frameBytes <= 0 || m_format.sampleRate() <= 0)
            return 0;
        // Multiplying before dividing by the rate keeps the milliseconds: 88200 bytes of mono
        // 16-bit at 44100 Hz are 44100 frames, so 1000 ms. Partial milliseconds are dropped.
        return m_dataBytes / frameBytes * 1000 / m_format.sampleRate();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        // Only bytes the file accepted are counted, so the duration and the final header do not
        // include samples that failed to be written.
        const qint64 written = m_file.write(data, length);
        if (written <= 0)
            return written;
        const qint64 before = DurationMs();
        m_dataBytes += written;
        // The callback runs only when the whole-millisecond value moves. A write of 20 bytes at
        // 44100 Hz is 10 frames, about 0.2 ms, and may leave it unchanged.
        if (DurationMs() != before && m_durationChanged)
            m_durationChanged(DurationMs());
        return written;
    }

private:
    QFile m_file;
    QAudioFormat m_format;
    std::function<void(qint64)> m_durationChanged;
    qint64 m_dataBytes = 0;
};

QLabel* PropertyLabel(const QString& text, const char* name, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setProperty("special-style", QStringLiteral("property-label"));
    label->setBuddy(buddy);
    return label;
}

// These names locate the stored choices. Under a changed key the old value is no longer found, and
// the volume falls back to 100.
const QString kOptions = QStringLiteral("Options");
const QString kDeviceKey = QStringLiteral("VoiceoverDevice");
const QString kVolumeKey = QStringLiteral("VoiceoverVolume");

} // namespace

struct AudioRecorderDialog::Private {
    // Weak, so the open dialog does not keep the document alive; each use locks it and copes with
    // a document that is gone.
    std::weak_ptr<common::KespDocument> document;
    int preferredRate = 0;
    std::shared_ptr<AudioInputSource> source;

    QComboBox* input = nullptr;
    QComboBox* rates = nullptr;
    QSlider* volume = nullptr;
    QCheckBox* mute = nullptr;
    common::RecordButton* record = nullptr;
    common::ManualAudioMeter* meter = nullptr;
    QLabel* time = nullptr;

    // The level input and its device, always replaced together.
    std::unique_ptr<AudioLevelsIODevice> levels;
    // Declared after levels and therefore destroyed before it, so the capture that feeds the level
    // device goes first.
    std::unique_ptr<AudioCapture> levelInput;
    float meterLevel = 0.0f;

    // The running recording.
    std::unique_ptr<AudioCapture> capture;
    std::unique_ptr<WaveFileWriter> writer;
    bool recording = false;
    QString outputPath;

    // The names as last put in the combo box, kept so that PollInputDevices can tell whether
    // anything changed.
    QStringList listedInputs;
    QTimer inputPoll;

    std::shared_ptr<common::AnalyticsReportQueue> Analytics() const
    {
        const auto doc = document.lock();
        return doc ? doc->AnalyticsReporter() : nullptr;
    }
};

AudioRecorderDialog::AudioRecorderDialog(const std::shared_ptr<common::KespDocument>& document, int sampleRate,
                                         QWidget* parent)
    : KespDialog(tr("Record Voiceover"), parent, common::NoFramelessFlags)
    , d(std::make_unique<Private>())
{
    // The form.
    QWidget* content = ContentWidget();
    content->setObjectName(QStringLiteral("AudioRecorderWidget"));
    content->setMinimumSize(277, 318);
    content->setProperty("fill-background", QStringLiteral("panel"));
    auto* layout = new QVBoxLayout(content);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(12, 12, 12, 12);
    auto* main = new QWidget(content);
    main->setObjectName(QStringLiteral("mainWidget"));
    auto* grid = new QGridLayout(main);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setContentsMargins(0, 0, 0, 0);
    d->input = new QComboBox(main);
    d->input->setObjectName(QStringLiteral("comboBoxInput"));
    d->input->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    d->rates = new QComboBox(main);
    d->rates->setObjectName(QStringLiteral("comboBoxSampleRate"));
    d->rates->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    d->volume = new QSlider(Qt::Horizontal, main);
    d->volume->setObjectName(QStringLiteral("sliderVolume"));
    d->volume->setRange(0, 100);
    d->volume->setFocusPolicy(Qt::NoFocus);
    d->mute = new QCheckBox(main);
    d->mute->setObjectName(QStringLiteral("checkBoxMute"));
    grid->addWidget(PropertyLabel(tr("Input Device:"), "labelInput", d->input, main), 0, 0);
    grid->addWidget(d->input, 0, 1);
    grid->addWidget(PropertyLabel(tr("Sample Rate:"), "labelSampleRate", d->rates, main), 1, 0);
    grid->addWidget(d->rates, 1, 1);
    grid->addWidget(PropertyLabel(tr("Input Volume:"), "labelVolume", d->volume, main), 2, 0);
    grid->addWidget(d->volume, 2, 1);
    grid->addWidget(PropertyLabel(tr("Mute Playback:"), "labelMute", d->mute, main), 3, 0);
    grid->addWidget(d->mute, 3, 1);
    layout->addWidget(main);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->addStretch();
    d->record = new common::RecordButton(content);
    d->record->setObjectName(QStringLiteral("pushButtonRecord"));
    d->record->setFocusPolicy(Qt::NoFocus);
    row->addWidget(d->record);
    d->meter = new common::ManualAudioMeter(content);
    d->meter->setObjectName(QStringLiteral("levelsWidget"));
    d->meter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    d->meter->setMinimumSize(10, 0);
    row->addWidget(d->meter);
    row->addStretch();
    layout->addLayout(row);
    d->time = new QLabel(tr("Record Time: 00:00:00"), content);
    d->time->setObjectName(QStringLiteral("labelRecordTime"));
    d->time->setAlignment(Qt::AlignCenter);
    layout->addWidget(d->time);
    QWidget::setTabOrder(d->input, d->rates);
    QWidget::setTabOrder(d->rates, d->mute);
    QWidget::setTabOrder(d->mute, d->record);
    // Input on these does not end a recording (nor stop playback elsewhere in the editor).
    for (QWidget* widget : content->findChildren<QWidget*>())
        if (widget != d->record && widget != d->meter)
            widget->setProperty("stop-playback", false);
    content->setProperty("stop-playback", false);
    setProperty("stop-playback", false);
    if (TitleBar()) {
        TitleBar()->setProperty("stop-playback", false);
        if (TitleBar()->TitleLabel())
            TitleBar()->TitleLabel()->setProperty("stop-playback", false);
    }

    d->document = document;
    d->preferredRate = sampleRate;
    // Taken once: a source installed later does not affect a dialog that is already open.
    d->source = AudioInputSource::Current();

    // The first fill comes before the connection, so it neither saves a device preference nor
    // starts the monitor. The monitor is started below, once an input is selected.
    RefreshInputDevices();
    connect(d->input, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AudioRecorderDialog::InputDeviceChanged);
    // The system gives no signal when inputs come and go: they are looked at again now and then.
    d->inputPoll.setInterval(kInputPollMs);
    connect(&d->inputPoll, &QTimer::timeout, this, &AudioRecorderDialog::PollInputDevices);
    d->inputPoll.start();

    RestartLevelMonitor();

    // Set before the connection, so restoring the stored volume does not write it back.
    d->volume->setValue(common::KespUserPref::Value(kOptions, kVolumeKey, 100).toInt());
    connect(d->volume, &QSlider::valueChanged, this,
            [](int value) { common::KespUserPref::SetValue(kOptions, kVolumeKey, value); });

    connect(d->record, &common::RecordButton::StartRecording, this, &AudioRecorderDialog::BeginRecording);
    connect(d->record, &common::RecordButton::StopRecording, this, &AudioRecorderDialog::FinishRecording);
    // The filter sits on the application only between these two signals, so the dialog does not
    // look at the program's events while idle.
    connect(this, &AudioRecorderDialog::RecordingBegun, this, [this] { qApp->installEventFilter(this); });
    connect(this, &AudioRecorderDialog::RecordingSaved, this, [this] { qApp->removeEventFilter(this); });

    if (const auto analytics = d->Analytics())
        analytics->ReportVoiceoverDialogOpened();
}

AudioRecorderDialog::~AudioRecorderDialog()
{
    // Ends a running recording while the widgets and private data still exist, so the file gets
    // its final header. When idle it returns at once, and removing a filter that is not installed
    // does nothing.
    FinishRecording();
    qApp->removeEventFilter(this);
    d->levelInput.reset();
    d->levels.reset();
}

bool AudioRecorderDialog::IsRecording() const { return d->recording; }

float AudioRecorderDialog::MeterLevel() const { return d->meterLevel; }

void AudioRecorderDialog::PollInputDevices()
{
    // The order counts too, as the lists are compared item by item. Leaving an unchanged list
    // alone keeps the combo box from being rebuilt every two seconds.
    if (d->source->InputNames() != d->listedInputs)
        RefreshInputDevices();
}

void AudioRecorderDialog::RefreshInputDevices()
{
    d->input->clear();
    d->listedInputs = d->source->InputNames();
    for (const QString& name : d->listedInputs)
        d->input->addItem(name, name);
    // If the stored name is not listed, findData gives -1 and the combo box keeps the first item,
    // which it selected when that was added.
    const int stored = d->input->findData(common::KespUserPref::Value(kOptions, kDeviceKey).toString());
    if (stored >= 0)
        d->input->setCurrentIndex(stored);
    // Called directly because the selection signal is not yet connected on the first fill.
    RefreshSampleRates();
}

void AudioRecorderDialog::RefreshSampleRates()
{
    const QString name = d->input->currentText();
    if (!d->source->HasInput(name)) {
        d->rates->setEnabled(false);
        return;
    }
    d->rates->setEnabled(true);
    d->rates->clear();
    std::vector<int> rates;
    for (int rate : d->source->SampleRates(name)) {
        rates.push_back(rate);
        d->rates->addItem(QString::number(rate) + QStringLiteral(" Hz"), rate);
    }
    // The vector and the combo box are filled in step, so the index found in one is valid in the
    // other.
    const int chosen = ChooseSampleRateIndex(rates, d->preferredRate);
    if (chosen >= 0)
        d->rates->setCurrentIndex(chosen);
}

void AudioRecorderDialog::InputDeviceChanged(int index)
{
    common::KespUserPref::SetValue(kOptions, kDeviceKey, d->input->itemText(index));
    RestartLevelMonitor();
    RefreshSampleRates();
}

void AudioRecorderDialog::RestartLevelMonitor()
{
    // The capture goes before the level device it feeds. Its stream belongs to it, so destroying
    // the capture also ends the readyRead connection made below.
    if (d->levelInput)
        d->levelInput->Stop();
    d->levelInput.reset();
    d->levels.reset();

    const QString name = d->input->currentText();
    if (!d->source->HasInput(name)) {
        d->record->setEnabled(false);
        d->time->setText(tr("Input device not found."));
        return;
    }
    d->record->setEnabled(true);
    if (!d->source->DescribesFormats(name)) {
        d->time->setText(tr("Failed to initialize audio format for input."));
        d->record->setEnabled(false);
        return;
    }
    // The meter's format does not depend on the rate chosen in the combo box, so changing that
    // rate needs no restart here.
    const QAudioFormat format = d->source->NearestFormat(name, MonoPcm16(8000));
    d->levels = std::make_unique<AudioLevelsIODevice>(format);
    d->levels->open(QIODevice::WriteOnly);
    d->levelInput = d->source->Open(name, format);
    QIODevice* stream = d->levelInput ? d->levelInput->Start() : nullptr;
    // The meter then gets no data, but the record button stays enabled, because BeginRecording
    // opens a capture of its own.
    if (!stream)
        return;
    connect(d->levels.get(), &AudioLevelsIODevice::LevelChanged, this, &AudioRecorderDialog::ShowLevel);
    connect(
        stream, &QIODevice::readyRead, this,
        [this, stream] {
            if (!d->levelInput || !d->levels)
                return;
            // Takes at most 4096 bytes per signal, which is 2048 frames or 256 ms at mono 16-bit
            // and 8000 Hz. What is left stays in the stream for a later readyRead.
            const qint64 size = std::min<qint64>(d->levelInput->BytesReady(), kMaxLevelCopy);
            if (size <= 0)
                return;
            QByteArray buffer(int(size), Qt::Uninitialized);
            const qint64 read = stream->read(buffer.data(), size);
            if (read > 0)
                d->levels->write(buffer.constData(), read);
        },
        Qt::DirectConnection);
}

void AudioRecorderDialog::ShowLevel(float level)
{
    // Undoes the logarithmic scale that AudioLevelsIODevice applied, then weights by the slider. A
    // linear level of about 0.5 with the slider at 50 shows as about 0.25. The slider is read for
    // each block, so moving it acts on the meter with the next one.
    const float linear = float(QAudio::convertVolume(level, QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale));
    d->meterLevel = linear * float(d->volume->value()) * 0.01f;
    d->meter->SetLevel(d->meterLevel);
}

// Checks everything that can fail before any state changes. The early exits after the first test
// put the button back to idle and leave the controls enabled, so the user can try again.
void AudioRecorderDialog::BeginRecording()
{
    if (d->recording)
        return;
    const QString folder = common::KespUserPref::VoiceoverPath();
    if (folder.isEmpty() || !QDir(folder).exists()) {
        d->time->setText(tr("The voiceover directory does not exist."));
        d->record->SetIdle();
        return;
    }
    const QString name = d->input->currentText();
    if (!d->source->HasInput(name)) {
        d->time->setText(tr("The input device cannot be found."));
        d->record->SetIdle();
        return;
    }
    // With no rates listed the request is for 0 Hz; the check on the resulting format turns down a
    // rate that is still not positive.
    const int rate = d->rates->count() > 0 ? d->rates->currentData().toInt() : 0;
    const QAudioFormat format = d->source->NearestFormat(name, MonoPcm16(rate));
    // The file is mono 16-bit little-endian PCM; an input that cannot give that is not recorded.
    if (format.channelCount() != 1 || format.sampleSize() != 16 || format.sampleType() != QAudioFormat::SignedInt
        || format.byteOrder() != QAudioFormat::LittleEndian || format.sampleRate() <= 0) {
        d->time->setText(tr("Failed to initialize audio format for input."));
        d->record->SetIdle();
        return;
    }
    // Named after the second it starts in; a second recording in that second, or a file already
    // there, takes the next free "_N" name rather than writing over it.
    const QString stem =
        folder + QStringLiteral("/VO_") + QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd_hhmmss"));
    QString path = stem + QStringLiteral(".wav");
    // If the plain name is taken the next tries are "_2", then "_3". A file created between this
    // test and the opening is caught by NewOnly in Begin.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral("_%1.wav").arg(n);
    d->outputPath = QDir::toNativeSeparators(path);
    // The callback may hold this because the dialog owns the writer, through a local at first and
    // then through d.
    auto writer = std::make_unique<WaveFileWriter>(path, format, [this](qint64 ms) { ShowDuration(ms); });
    auto capture = d->source->Open(name, format);
    // The capture is tested first, so an input that cannot be opened leaves no file behind.
    if (!capture || !writer->Begin()) {
        d->time->setText(tr("The voiceover file cannot be written."));
        d->record->SetIdle();
        return;
    }

    if (const auto document = d->document.lock())
        if (document->SignalSlotController())
            emit document->SignalSlotController()->SignalSetPanelActive(common::PanelTypeViewer);
    // Installs the event filter, but recording is still false, so eventFilter lets events through
    // until the flag is set below. Slots on this signal also see IsRecording return false.
    emit RecordingBegun();

    d->mute->setEnabled(false);
    d->input->setEnabled(false);
    d->volume->setEnabled(false);
    d->rates->setEnabled(false);

    // Reports the rate that was asked for; the file uses the rate of the format the input offered,
    // which can differ.
    if (const auto analytics = d->Analytics())
        analytics->ReportVoiceoverRecordingStarted(rate);
    d->writer = std::move(writer);
    d->capture = std::move(capture);
    // Read once, so a slider at 75 records at 0.75 throughout. The slider is disabled until the
    // end, and its handler only stores the preference.
    d->capture->SetVolume(d->volume->value() * 0.01);
    d->recording = true;
    // Comes after both moves, since the capture writes into the writer held by d, which must stay
    // alive until the capture has stopped.
    d->capture->Start(d->writer.get());
    BroadcastState();
}

void AudioRecorderDialog::ShowDuration(qint64 milliseconds)
{
    d->time->setText(tr("Record time: ") + FormatRecordTime(milliseconds));
}

void AudioRecorderDialog::BroadcastState()
{
    const auto document = d->document.lock();
    if (!document || !document->Signals())
        return;
    // The second value is true only during a recording with the mute box ticked. The box is
    // disabled meanwhile, so what is sent at the start holds until the end, when both values are
    // false.
    emit document->Signals()->AudioRecordingStateChanged(d->recording, d->recording && d->mute->isChecked());
}

void AudioRecorderDialog::FinishRecording()
{
    if (!d->recording)
        return;
    // Read now because the writer is gone by the time the analytics report needs it.
    const qint64 duration = d->writer ? d->writer->DurationMs() : 0;
    // The capture must stop and go first: it pushes into the writer, and samples arriving during
    // Finish would spoil the file.
    if (d->capture)
        d->capture->Stop();
    d->capture.reset();
    if (d->writer)
        d->writer->Finish();
    d->writer.reset();
    // Cleared before the broadcast, which sends this flag, and before RecordingSaved, so listeners
    // find the dialog idle.
    d->recording = false;
    BroadcastState();

    d->mute->setEnabled(true);
    d->input->setEnabled(true);
    d->volume->setEnabled(true);
    d->rates->setEnabled(true);
    d->time->setText(tr("Record time: ") + FormatRecordTime(0));
    d->record->SetIdle();
    emit RecordingSaved(d->outputPath);
    // Whole seconds, rounded down: 12999 ms is reported as 12.
    if (const auto analytics = d->Analytics())
        analytics->ReportVoiceoverRecordingStopped(int(duration / 1000));
}

// Sees the application's events during a recording and ends it on those listed. The event is then
// passed on, not swallowed, so the key or click that ended the recording still has its usual
// effect.
bool AudioRecorderDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (d->recording && watched != nullptr) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            // Qt delivers a key press to the window object first and then to a widget. Skipping
            // the first delivery leaves the decision to the widget's own property.
            if (watched->inherits("QWidgetWindow"))
                break;
            const QVariant flag = watched->property("stop-playback");
            // Only a property that is present, of type bool and false spares the recording; a
            // widget without it ends the recording.
            if (!(flag.isValid() && flag.type() == QVariant::Bool && !flag.toBool()))
                FinishRecording();
            break;
        }
        // These end the recording whatever the widget's property says. A plain single click inside
        // a window is not listed and does not end it here.
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
        case QEvent::Shortcut:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonDblClick: FinishRecording(); break;
        case QEvent::ApplicationStateChange:
            if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
                FinishRecording();
            break;
        default: break;
        }
    }
    return KespDialog::eventFilter(watched, event);
}

} // namespace kesp::ui::media
