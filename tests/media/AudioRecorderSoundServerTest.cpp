// The voice-over recorder on the machine's real sound input: the system's inputs (Qt's
// PulseAudio plug-in) record the 440 Hz source of the private sound server the test scripts
// start (scripts/sound-server.sh). Without that server the tests skip.

#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "media/AudioInputSource.h"
#include "media/AudioRecorderDialog.h"
#include "support/TempFolder.h"
#include "widgets/RecordButton.h"

#include "TestAudioSource.h"

#include <QAudioDeviceInfo>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QTime>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ui::media;

namespace {

/// The name of the sound server's sine source, empty when no server was started.
QString ServerInput() { return qEnvironmentVariable("ZD_TEST_SOUND_INPUT"); }

/// What ffprobe says of the file's first audio stream, "key" -> "value".
std::map<std::string, std::string> ProbeAudio(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-select_streams", "a:0", "-show_entries",
                 "stream=codec_name,channels,sample_rate,bits_per_sample,duration", "-of", "default=noprint_wrappers=1",
                 path});
    EXPECT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    std::map<std::string, std::string> facts;
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            facts[line.left(equals).trimmed().toStdString()] = line.mid(equals + 1).trimmed().toStdString();
    }
    return facts;
}

/// The samples of a canonical 16-bit PCM wave file.
std::vector<double> WaveSamples(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    std::vector<double> samples;
    if (bytes.size() < 44 || bytes.mid(36, 4) != "data")
        return samples;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    for (int at = 44; at + 1 < bytes.size(); at += 2)
        samples.push_back(qFromLittleEndian<qint16>(p + at) / 32768.0);
    return samples;
}

/// The power of `samples` at `hz`: one bin of a discrete Fourier transform.
double PowerAt(const std::vector<double>& samples, size_t from, size_t count, int rate, double hz)
{
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double phase = 2.0 * M_PI * hz * double(i) / rate;
        re += samples[from + i] * std::cos(phase);
        im -= samples[from + i] * std::sin(phase);
    }
    return re * re + im * im;
}

/// The strongest frequency of one second of `samples` from `from`, in 1 Hz steps from 50 Hz
/// to 4 kHz.
double DominantFrequency(const std::vector<double>& samples, size_t from, int rate)
{
    double best = 0.0, bestPower = -1.0;
    for (int hz = 50; hz <= 4000; ++hz) {
        const double power = PowerAt(samples, from, size_t(rate), rate, hz);
        if (power > bestPower) {
            bestPower = power;
            best = hz;
        }
    }
    return best;
}

class SoundServerRecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (ServerInput().isEmpty()) {
            // CI's machine has the sound server installed: a server that did not start there is
            // a fault of the run, not a reason to leave the recorder untested.
            if (qEnvironmentVariable("CI") == "true")
                FAIL() << "No sound server to record from, and CI must record.";
            GTEST_SKIP() << "No sound server to record from: scripts/test.sh starts one "
                            "(pulseaudio with a 440 Hz source); run the tests through it.";
        }
        // The system's inputs, not a stand-in.
        AudioInputSource::SetCurrent(nullptr);
        QSettings().setValue("Options/VoiceoverPath", folder.Path());
        // The user's input of choice: the server's source (the machine may list others first).
        KespUserPref::SetValue("Options", "VoiceoverDevice", ServerInput());
        KespUserPref::SetValue("Options", "VoiceoverVolume", 100);
        document->SetSignalSlotController(std::make_shared<SignalSlotController>());
    }
    void TearDown() override
    {
        if (dialog)
            delete dialog.data();
    }

    QPointer<AudioRecorderDialog> dialog;
    zdtest::TempFolder folder;
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
};

} // namespace

TEST_F(SoundServerRecordingTest, TheSystemInputRecordsTheServersToneAtTheChosenRate)
{
    // Qt's own list holds the server's source.
    QStringList names;
    for (const QAudioDeviceInfo& device : QAudioDeviceInfo::availableDevices(QAudio::AudioInput))
        names << device.deviceName();
    ASSERT_TRUE(names.contains(ServerInput())) << names.join(", ").toStdString();

    dialog = new AudioRecorderDialog(document, 44100, nullptr);
    zdtest::WindowStateGuard guard(dialog.data());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
    auto* inputs = dialog->findChild<QComboBox*>(QStringLiteral("comboBoxInput"));
    auto* rates = dialog->findChild<QComboBox*>(QStringLiteral("comboBoxSampleRate"));
    auto* button = dialog->findChild<RecordButton*>(QStringLiteral("pushButtonRecord"));
    auto* time = dialog->findChild<QLabel*>(QStringLiteral("labelRecordTime"));
    ASSERT_TRUE(inputs && rates && button && time);
    // The stored input is the one chosen.
    ASSERT_EQ(inputs->currentText(), ServerInput());
    ASSERT_TRUE(button->isEnabled()) << time->text().toStdString();
    // The timeline's 44100 Hz is offered and kept; the source itself runs at 48 kHz.
    ASSERT_EQ(rates->currentData().toInt(), 44100);
    // The level meter follows the live input before anything is recorded.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->MeterLevel() > 0.01f; }, 60000));

    button->SetCountdownDuration(1);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->IsRecording(); }, 60000));
    QElapsedTimer clock;
    clock.start();
    // At least two seconds of sound by the record time, which counts the samples written (the
    // server's source hands them over two seconds at a time).
    const auto shownSeconds = [&] {
        const QTime shown = QTime::fromString(time->text().mid(QStringLiteral("Record time: ").size()), "hh:mm:ss");
        return shown.isValid() && time->text().startsWith(QStringLiteral("Record time: "))
            ? shown.msecsSinceStartOfDay() / 1000
            : -1;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownSeconds() >= 2; }, 60000)) << time->text().toStdString();
    const int seconds = shownSeconds();
    QString path;
    QObject::connect(dialog.data(), &AudioRecorderDialog::RecordingSaved, [&](const QString& saved) { path = saved; });
    QTest::mouseClick(button, Qt::LeftButton);
    const double elapsed = clock.elapsed() / 1000.0;
    ASSERT_FALSE(dialog->IsRecording());
    ASSERT_FALSE(path.isEmpty());

    const auto facts = ProbeAudio(path);
    EXPECT_EQ(facts.count("codec_name") ? facts.at("codec_name") : "", "pcm_s16le");
    EXPECT_EQ(facts.count("channels") ? facts.at("channels") : "", "1");
    EXPECT_EQ(facts.count("sample_rate") ? facts.at("sample_rate") : "", "44100");
    EXPECT_EQ(facts.count("bits_per_sample") ? facts.at("bits_per_sample") : "", "16");
    // The file holds what the record time showed at the stop, and never more than the time the
    // recording ran and the two seconds the source may have gathered before it began.
    const double duration = facts.count("duration") ? std::stod(facts.at("duration")) : 0.0;
    EXPECT_GE(duration, double(seconds));
    EXPECT_LT(duration, double(seconds + 1));
    EXPECT_LE(duration, elapsed + 2.25) << "ran " << elapsed << " s";

    const std::vector<double> samples = WaveSamples(path);
    ASSERT_EQ(samples.size(), size_t(std::lround(duration * 44100)));
    // One second from the middle of the take: a 440 Hz tone, well above silence.
    const size_t from = samples.size() / 2 - 22050;
    EXPECT_NEAR(DominantFrequency(samples, from, 44100), 440.0, 2.0);
    double energy = 0.0;
    size_t crossings = 0;
    for (size_t i = from; i < from + 44100; ++i) {
        energy += samples[i] * samples[i];
        if (i > from && (samples[i - 1] < 0.0) != (samples[i] < 0.0))
            ++crossings;
    }
    EXPECT_GT(std::sqrt(energy / 44100), 0.01);
    // Two zero crossings a period.
    EXPECT_NEAR(double(crossings), 880.0, 6.0);
}
