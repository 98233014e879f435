// The voice-over recorder on a test input: the record button clicked for real, the written file
// read back sample by sample, the meter's dots against levels computed here, the signals the
// rest of the editor follows and the application-wide input that ends a recording.

#include "media/AudioRecorderDialog.h"
#include "common/KespSignals.h"
#include "common/PanelType.h"
#include "common/SignalSlotController.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/application/KespDocument.h"
#include "common/settings/EditionConstants.h"
#include "common/settings/KespUserPref.h"
#include "support/SentMouse.h"
#include "support/TempFolder.h"
#include "widgets/ManualAudioMeter.h"
#include "widgets/RecordButton.h"

#include "TestAudioSource.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ui::media;

namespace {

// Each value is written as two bytes, low byte first, whatever the byte order of the machine,
// which is the layout ReadWave reads back. An empty vector gives an empty array.
QByteArray Samples(const std::vector<qint16>& samples)
{
    QByteArray bytes(int(samples.size() * 2), '\0');
    for (size_t i = 0; i < samples.size(); ++i)
        qToLittleEndian(samples[i], reinterpret_cast<uchar*>(bytes.data()) + 2 * i);
    return bytes;
}

// Rounds each sine value to the nearest integer, starting from a zero sample. The amplitude has to
// stay within 32767, or the conversion to 16 bits no longer holds the value. A count of 4800 at
// 48000 Hz makes a tenth of a second.
std::vector<qint16> Tone(int count, int rate, double hz, double amplitude)
{
    std::vector<qint16> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[size_t(i)] = qint16(std::lround(amplitude * std::sin(2.0 * M_PI * hz * i / rate)));
    return samples;
}

// The zero defaults are what a caller gets when ReadWave refuses the header, so the checks on
// format, rate or sample count that follow fail too.
struct WaveFile {
    quint16 format = 0, channels = 0, bits = 0;
    quint32 rate = 0, dataBytes = 0;
    std::vector<qint16> samples;
};

// Reads the fixed layout of a 44-byte header: a 16-byte format chunk straight after "WAVEfmt ",
// then the data chunk at byte 36. A valid file with a further chunk before its data is reported as
// a failure. The caller must have ended the recording first, since the sizes in the header are
// compared with the whole file.
WaveFile ReadWave(const QString& path)
{
    QFile file(path);
    // A function that returns a value cannot use ASSERT, so a file that does not open goes on with
    // no bytes and ends in the length check below.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    WaveFile wave;
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 8) != "WAVEfmt " || bytes.mid(36, 4) != "data") {
        ADD_FAILURE() << "not a canonical wave file";
        return wave;
    }
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    // The RIFF size leaves out its own tag and size field. With 4800 samples the data takes 9600
    // bytes, the file 9644, and this field must say 9636.
    EXPECT_EQ(qFromLittleEndian<quint32>(p + 4), quint32(bytes.size() - 8));
    wave.format = qFromLittleEndian<quint16>(p + 20);
    wave.channels = qFromLittleEndian<quint16>(p + 22);
    wave.rate = qFromLittleEndian<quint32>(p + 24);
    wave.bits = qFromLittleEndian<quint16>(p + 34);
    wave.dataBytes = qFromLittleEndian<quint32>(p + 40);
    EXPECT_EQ(wave.dataBytes, quint32(bytes.size() - 44));
    for (int at = 44; at + 1 < bytes.size(); at += 2)
        wave.samples.push_back(qFromLittleEndian<qint16>(p + at));
    return wave;
}

// SetUp stores the preferences, the test may change them, and only then does Open build the
// dialog. Tests feed blocks by hand through the source's monitor or recording stream, so levels,
// times and sample counts do not depend on a real device or on how fast the test runs.
class AudioRecorderDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Recordings go into this test's own folder, which lets the tests name, list and count the
        // files there.
        QSettings().setValue("Options/VoiceoverPath", folder.Path());
        KespUserPref::SetValue("Options", "VoiceoverDevice", QString());
        // Device and volume are set before every test because some tests store other values in
        // them.
        KespUserPref::SetValue("Options", "VoiceoverVolume", 100);
        document->SetSignalSlotController(std::make_shared<SignalSlotController>());
        analytics->SetEnabled(true);
        document->SetAnalyticsReporter(analytics);
    }
    void TearDown() override
    {
        // The pointer does not own the dialog, so one that is still alive is deleted here, while
        // the document and the source still exist. After a test in which the dialog destroyed
        // itself the pointer is null and nothing is left to do.
        if (dialog)
            delete dialog.data();
    }

    // Preferences that the dialog should start from must be stored before this call. The rate is
    // the preferred one, which the dialog matches against its own list.
    AudioRecorderDialog* Open(int rate = 48000)
    {
        dialog = new AudioRecorderDialog(document, rate, nullptr);
        guard = std::make_unique<zdtest::WindowStateGuard>(dialog.data());
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
        // Shortens the countdown, since ClickRecord waits for it to run out in real time.
        Button()->SetCountdownDuration(1);
        return dialog;
    }
    template <typename T>
    T* Child(const char* name) const
    {
        // Looks the widget up by object name and type. Renaming a widget in the form breaks these
        // tests at run time, not when compiling; a missing one is reported by name and comes back
        // as null.
        T* child = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(child) << name;
        return child;
    }
    RecordButton* Button() const { return Child<RecordButton>("pushButtonRecord"); }
    QString TimeText() const { return Child<QLabel>("labelRecordTime")->text(); }

    /// A click on the record button and the end of its countdown.
    void ClickRecord()
    {
        QSignalSpy begun(dialog.data(), &AudioRecorderDialog::RecordingBegun);
        QTest::mouseClick(Button(), Qt::LeftButton);
        // Waits only for the countdown to end, not for a recording to begin, so that tests of a
        // refused start can use this helper as well.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Button()->CurrentState() != RecordButton::CountingDown; }));
    }
    // For tests that need a running recording: it also checks that the dialog and the source agree
    // that one has started.
    void StartRecording()
    {
        ClickRecord();
        ASSERT_TRUE(dialog->IsRecording());
        ASSERT_TRUE(source->Recording());
    }
    // Takes the queued reports and keeps their names. The tests rely on each call giving only the
    // events since the previous one, so a call made just to look would use up events that a later
    // check expects.
    std::vector<std::string> AnalyticsEvents()
    {
        std::vector<std::string> names;
        for (const QJsonObject& event : analytics->TakeAll())
            names.push_back(event.value("event").toString().toStdString());
        return names;
    }

    // Members are destroyed in reverse order, so the folder and the source outlast everything
    // declared below them.
    zdtest::TempFolder folder;
    zdtest::ScopedTestAudioSource source;
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<AnalyticsReportQueue> analytics = std::make_shared<AnalyticsReportQueue>(kZavoraEdition, false);
    // Becomes null by itself when the dialog is destroyed, which TearDown and the closing test
    // depend on.
    QPointer<AudioRecorderDialog> dialog;
    std::unique_ptr<zdtest::WindowStateGuard> guard;
};

TEST_F(AudioRecorderDialogTest, TheRecordButtonRecordsTheInputsSamplesIntoANewWaveFile)
{
    Open(44000);
    EXPECT_TRUE(dialog->isModal());
    // 44000 lies between 22050 and 44100: the nearer is chosen.
    auto* rates = Child<QComboBox>("comboBoxSampleRate");
    EXPECT_EQ(rates->currentText(), QString("44100 Hz"));
    // The entry is found by its numeric data, not its text. Moving away from the preselected 44100
    // shows below that the recording takes the rate chosen in the box.
    rates->setCurrentIndex(rates->findData(48000));
    EXPECT_EQ(Child<QComboBox>("comboBoxInput")->currentText(), QString("Test Microphone"));

    QSignalSpy saved(dialog.data(), &AudioRecorderDialog::RecordingSaved);
    QSignalSpy begun(dialog.data(), &AudioRecorderDialog::RecordingBegun);
    QSignalSpy states(document->Signals().get(), &KespSignals::AudioRecordingStateChanged);
    std::vector<int> panels;
    QObject::connect(document->SignalSlotController().get(),
                     QOverload<PanelType>::of(&SignalSlotController::SignalSetPanelActive),
                     [&](PanelType type) { panels.push_back(int(type)); });
    // Drops the report of the dialog's opening, so that the next check sees only what the
    // recording adds.
    analytics->TakeAll();

    StartRecording();
    EXPECT_EQ(begun.count(), 1);
    EXPECT_EQ(panels, std::vector<int>{PanelTypeViewer});
    ASSERT_EQ(states.count(), 1);
    // The first argument says whether a recording runs, the second whether the mute box was ticked
    // for it.
    EXPECT_EQ(states.at(0), (QList<QVariant>{true, false}));
    EXPECT_EQ(AnalyticsEvents(), (std::vector<std::string>{"voiceover recording started"}));
    // Input, volume, rate and mute are locked while a recording runs and must be free again after
    // the stop.
    for (const char* name : {"checkBoxMute", "comboBoxInput", "sliderVolume", "comboBoxSampleRate"})
        EXPECT_FALSE(Child<QWidget>(name)->isEnabled()) << name;
    EXPECT_EQ(source.source->Recording()->Format().sampleRate(), 48000);
    EXPECT_EQ(source.source->Recording()->Format().channelCount(), 1);

    // Two and a half seconds of a 440 Hz tone, in blocks as an input delivers them.
    const std::vector<qint16> tone = Tone(120000, 48000, 440.0, 12000.0);
    // Feeds 25 blocks of 4800 samples, a tenth of a second each. The count must be a multiple of
    // 4800, because each block is cut out without checking for the end of the tone.
    for (size_t at = 0; at < tone.size(); at += 4800)
        source->Recording()->Feed(
            Samples(std::vector<qint16>(tone.begin() + long(at), tone.begin() + long(at) + 4800)));
    // 120000 samples at 48000 Hz are 2.5 seconds, and the label shows whole seconds without
    // rounding up. It follows the samples fed, not the clock, as the loop above takes far less
    // time.
    EXPECT_EQ(TimeText(), QString("Record time: 00:00:02"));

    QTest::mouseClick(Button(), Qt::LeftButton);
    // There is no wait after the click: stopping, saving and the signals must all be finished when
    // the click returns.
    EXPECT_FALSE(dialog->IsRecording());
    ASSERT_EQ(saved.count(), 1);
    const QString path = saved.at(0).at(0).toString();
    EXPECT_EQ(path, QDir::toNativeSeparators(path));
    const QFileInfo info(path);
    EXPECT_EQ(info.absolutePath(), QFileInfo(folder.Path()).absoluteFilePath());
    EXPECT_TRUE(QRegularExpression("^VO_\\d{6}_\\d{6}\\.wav$").match(info.fileName()).hasMatch())
        << info.fileName().toStdString();
    ASSERT_EQ(states.count(), 2);
    EXPECT_EQ(states.at(1), (QList<QVariant>{false, false}));
    EXPECT_EQ(AnalyticsEvents(), (std::vector<std::string>{"voiceover recording stopped"}));
    EXPECT_EQ(TimeText(), QString("Record time: 00:00:00"));
    EXPECT_EQ(Button()->CurrentState(), RecordButton::Idle);
    for (const char* name : {"checkBoxMute", "comboBoxInput", "sliderVolume", "comboBoxSampleRate"})
        EXPECT_TRUE(Child<QWidget>(name)->isEnabled()) << name;

    const WaveFile wave = ReadWave(path);
    EXPECT_EQ(wave.format, 1);
    EXPECT_EQ(wave.channels, 1);
    EXPECT_EQ(wave.bits, 16);
    EXPECT_EQ(wave.rate, 48000u);
    // The sizes must match before the loop indexes both vectors. The loop then stops at the first
    // differing sample instead of reporting thousands.
    ASSERT_EQ(wave.samples.size(), tone.size());
    for (size_t i = 0; i < tone.size(); ++i)
        ASSERT_EQ(wave.samples[i], tone[i]) << "sample " << i;
    // Samples after the stop go nowhere.
    EXPECT_FALSE(source->Recording());
}

// A recording never writes over a file: one named after the same second (an earlier recording
// in that second, or any file already there) makes it take the next free "_N" name.
TEST_F(AudioRecorderDialogTest, ARecordingInASecondThatHasAFileTakesTheNextFreeName)
{
    const QDateTime now = QDateTime::currentDateTime();
    QStringList earlier;
    // Takes the plain name for twelve seconds, from one before now to ten after, because the test
    // cannot know in which second a recording will start. Both recordings have to start within
    // that span.
    for (int second = -1; second <= 10; ++second) {
        const QString name =
            QStringLiteral("VO_%1.wav").arg(now.addSecs(second).toString(QStringLiteral("yyMMdd_hhmmss")));
        QFile file(QDir(folder.Path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("an earlier take");
        earlier << file.fileName();
    }
    Open();
    QStringList paths;
    QObject::connect(dialog.data(), &AudioRecorderDialog::RecordingSaved,
                     [&](const QString& saved) { paths << QDir::fromNativeSeparators(saved); });
    // Two different lengths tell the files apart, so a second recording that replaced the first
    // would show up in the sample counts below.
    for (const int length : {4800, 9600}) {
        StartRecording();
        source->Recording()->Feed(Samples(Tone(length, 48000, 440.0, 9000.0)));
        QTest::mouseClick(Button(), Qt::LeftButton);
        ASSERT_FALSE(dialog->IsRecording());
    }
    ASSERT_EQ(paths.size(), 2);
    EXPECT_NE(paths[0], paths[1]);
    EXPECT_TRUE(paths[0].endsWith(QStringLiteral("_2.wav"))) << paths[0].toStdString();
    // Started in the same second as the first, the second recording finds "_2" taken and gets
    // "_3". Started in a later second, it gets that second's own "_2".
    EXPECT_TRUE(QRegularExpression("_[23]\\.wav$").match(paths[1]).hasMatch()) << paths[1].toStdString();
    EXPECT_EQ(ReadWave(paths[0]).samples.size(), 4800u);
    EXPECT_EQ(ReadWave(paths[1]).samples.size(), 9600u);
    for (const QString& path : earlier) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(file.readAll(), QByteArray("an earlier take")) << path.toStdString();
    }
}

TEST_F(AudioRecorderDialogTest, MuteAndVolumeGoWithTheRecordingAndTheOpeningIsReported)
{
    // Stored before Open, because the slider takes its first value from the preference. Later
    // moves of the slider are written back at once.
    KespUserPref::SetValue("Options", "VoiceoverVolume", 40);
    Open();
    EXPECT_EQ(AnalyticsEvents(), (std::vector<std::string>{"voiceover dialog opened"}));
    EXPECT_EQ(Child<QSlider>("sliderVolume")->value(), 40);
    Child<QSlider>("sliderVolume")->setValue(70);
    EXPECT_EQ(KespUserPref::Value("Options", "VoiceoverVolume").toInt(), 70);
    auto* mute = Child<QCheckBox>("checkBoxMute");
    // Clicks near the left edge, where the box itself is drawn, since the middle of a wide check
    // box may lie outside the part that reacts.
    QTest::mouseClick(mute, Qt::LeftButton, {}, QPoint(6, mute->height() / 2));
    ASSERT_TRUE(mute->isChecked());
    QSignalSpy states(document->Signals().get(), &KespSignals::AudioRecordingStateChanged);
    StartRecording();
    EXPECT_DOUBLE_EQ(source->Recording()->Volume(), 0.7);
    ASSERT_EQ(states.count(), 1);
    EXPECT_EQ(states.at(0), (QList<QVariant>{true, true}));
    QTest::mouseClick(Button(), Qt::LeftButton);
    ASSERT_EQ(states.count(), 2);
    // The stop reports no mute although the box is still ticked, so listeners can take the second
    // argument as the end of muting.
    EXPECT_EQ(states.at(1), (QList<QVariant>{false, false}));
}

TEST_F(AudioRecorderDialogTest, TheMeterShowsTheNewestBlocksPeakScaledByTheVolume)
{
    Open();
    auto* meter = Child<ManualAudioMeter>("levelsWidget");
    auto* slider = Child<QSlider>("sliderVolume");
    // The meter has an input stream of its own, which runs without a recording and in a fixed
    // format, whatever rate is chosen for the file.
    ASSERT_TRUE(source->Monitor());
    const QAudioFormat format = source->Monitor()->Format();
    EXPECT_EQ(format.sampleRate(), 8000);
    EXPECT_EQ(format.channelCount(), 1);
    EXPECT_EQ(format.sampleSize(), 16);

    struct Row {
        qint16 peak;
        int volume;
    };
    // The expected level is the peak without its sign, over 32767, times the volume. 16384 at 100
    // gives 0.50002, just above the second threshold; 300 at 100 gives 0.0092, just below the
    // lowest, so no dot is lit; -30000 at 90 gives 0.82 and lights all four.
    const Row rows[] = {{16384, 100}, {16384, 60}, {-32767, 30}, {300, 100}, {32767, 0}, {0, 100}, {-30000, 90}};
    const float thresholds[] = {0.75f, 0.5f, 0.25f, 0.01f};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.peak << " at " << row.volume);
        slider->setValue(row.volume);
        // A quiet tone of at most 100 surrounds one sample that holds the peak, so an average or
        // the first sample would give a wrong level.
        std::vector<qint16> block = Tone(800, 8000, 200.0, 100.0);
        block[123] = row.peak;
        // The surrounding tone alone would give a level of about 0.003, well outside the
        // tolerance, so the silent row needs a block of zeros.
        if (row.peak == 0)
            std::fill(block.begin(), block.end(), qint16(0));
        source->Monitor()->Feed(Samples(block));
        const float expected = std::abs(float(row.peak)) / 32767.0f * row.volume / 100.0f;
        EXPECT_NEAR(dialog->MeterLevel(), expected, 1e-4);
        // The dots as drawn: lit from the bottom while the level is above each threshold.
        QImage drawn(meter->size(), QImage::Format_ARGB32);
        drawn.fill(Qt::transparent);
        meter->render(&drawn);
        const QList<QRect> dots = meter->DotRects();
        // Dots that overlapped would make the colour at a centre ambiguous, so they are checked to
        // be apart before any pixel is read.
        for (int i = 1; i < dots.size(); ++i)
            ASSERT_FALSE(dots.at(i - 1).intersects(dots.at(i))) << meter->height();
        // The four thresholds run from high to low and belong to dots 1 to 4. Dot 0 has no
        // threshold here and is left out.
        for (int i = 0; i < 4; ++i) {
            const QColor want = expected > thresholds[i] ? meter->MeterColor() : meter->MeterBGColor();
            EXPECT_EQ(drawn.pixelColor(dots.at(i + 1).center()).rgb(), want.rgb()) << "dot " << i + 1;
        }
    }
    // Full scale at full volume lights the clip dot.
    slider->setValue(100);
    source->Monitor()->Feed(Samples({32767, 0, -5}));
    EXPECT_TRUE(meter->IsPeakHeld());
}

TEST_F(AudioRecorderDialogTest, InputElsewhereEndsTheRecordingWhileInputInTheDialogDoesNot)
{
    Open();
    // A second window of the same application, outside the dialog, to receive the input that
    // should count as elsewhere.
    QLineEdit elsewhere;
    elsewhere.show();
    QLabel* label = Child<QLabel>("labelInput");

    struct Row {
        const char* what;
        std::function<void()> act;
        bool stops;
    };
    // The actions hold references to the local widgets and run later, one in each round of the
    // loop below.
    const std::vector<Row> rows = {
        {"a key in the dialog", [&] { QTest::keyClick(dialog.data(), Qt::Key_A); }, false},
        {"a key on a form label", [&] { QTest::keyClick(label, Qt::Key_B); }, false},
        {"a single click elsewhere", [&] { QTest::mouseClick(&elsewhere, Qt::LeftButton); }, false},
        {"the application active again", [&] { guard->Send(Qt::ApplicationActive); }, false},
        {"a key elsewhere", [&] { QTest::keyClick(&elsewhere, Qt::Key_A); }, true},
        {"a double click in the dialog", [&] { zdtest::DoubleClick(label); }, true},
        {"a context menu",
         [&] {
             // sendEvent delivers before it returns, so an event on the stack is enough and its
             // effect can be checked straight away.
             QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2));
             QApplication::sendEvent(&elsewhere, &event);
         },
         true},
        {"a shortcut",
         [&] {
             QShortcutEvent event(QKeySequence("Ctrl+K"), 1);
             QApplication::sendEvent(&elsewhere, &event);
         },
         true},
        {"leaving the application", [&] { guard->Send(Qt::ApplicationInactive); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StartRecording();
        // Created for each row after the start and read before the clean-up click, so it counts
        // only a save caused by the row's own action.
        QSignalSpy saved(dialog.data(), &AudioRecorderDialog::RecordingSaved);
        row.act();
        EXPECT_EQ(dialog->IsRecording(), !row.stops);
        EXPECT_EQ(saved.count(), row.stops ? 1 : 0);
        // Rows that must not stop the recording leave it running. It is ended here so that the
        // next row's click starts a recording instead of stopping this one.
        if (dialog->IsRecording())
            QTest::mouseClick(Button(), Qt::LeftButton);
        ASSERT_FALSE(dialog->IsRecording());
    }
    // Once stopped, input elsewhere is no longer watched.
    QSignalSpy saved(dialog.data(), &AudioRecorderDialog::RecordingSaved);
    QTest::keyClick(&elsewhere, Qt::Key_A);
    EXPECT_EQ(saved.count(), 0);
}

TEST_F(AudioRecorderDialogTest, ClosingWhileRecordingSavesTheFileBeforeTheDialogGoes)
{
    Open();
    StartRecording();
    source->Recording()->Feed(Samples(Tone(4800, 48000, 440.0, 9000.0)));
    std::vector<std::string> order;
    QString path;
    QObject::connect(dialog.data(), &AudioRecorderDialog::RecordingSaved, [&](const QString& saved) {
        order.push_back("saved");
        path = saved;
    });
    QObject::connect(dialog.data(), &QObject::destroyed, [&] { order.push_back("destroyed"); });
    dialog->close();
    // Closing also destroys the dialog, possibly only once events are processed, so the test waits
    // for the pointer to clear. The file is read after that, from the path taken out of the
    // signal.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }));
    EXPECT_EQ(order, (std::vector<std::string>{"saved", "destroyed"}));
    EXPECT_EQ(ReadWave(path).samples.size(), 4800u);
}

TEST_F(AudioRecorderDialogTest, AFailedStartLeavesTheDialogIdleWithItsReason)
{
    Open();
    QSignalSpy begun(dialog.data(), &AudioRecorderDialog::RecordingBegun);
    // The input disappears after the dialog has listed it, so the choice on screen names a device
    // that the source no longer has when the countdown ends.
    source->names = QStringList{QStringLiteral("Another Input")};
    ClickRecord();
    EXPECT_FALSE(dialog->IsRecording());
    EXPECT_EQ(TimeText(), QString("The input device cannot be found."));
    EXPECT_EQ(Button()->CurrentState(), RecordButton::Idle);
    EXPECT_EQ(begun.count(), 0);
    // A refused start must not leave an empty or half-written file behind.
    EXPECT_TRUE(QDir(folder.Path()).entryList(QDir::Files).isEmpty());
}

TEST_F(AudioRecorderDialogTest, TheInputListFollowsTheSourceAndWithoutInputsNothingCanRecord)
{
    source->names = QStringList{QStringLiteral("First"), QStringLiteral("Second")};
    // The stored input is deliberately not the first, so a dialog that ignored the preference
    // would show "First".
    KespUserPref::SetValue("Options", "VoiceoverDevice", QStringLiteral("Second"));
    Open(0);
    auto* inputs = Child<QComboBox>("comboBoxInput");
    auto* rates = Child<QComboBox>("comboBoxSampleRate");
    EXPECT_EQ(inputs->currentText(), QString("Second"));
    // Preferred 0: the first listed rate.
    EXPECT_EQ(rates->currentText(), QString("8000 Hz"));
    EXPECT_TRUE(Button()->isEnabled());

    // The list is rebuilt through the change handler: the first input ends up stored and chosen.
    source->names = QStringList{QStringLiteral("Second"), QStringLiteral("Third")};
    // Called directly, so the test need not wait for the dialog to notice the change by itself.
    dialog->PollInputDevices();
    EXPECT_EQ(inputs->count(), 2);
    EXPECT_EQ(inputs->currentText(), QString("Second"));
    EXPECT_EQ(KespUserPref::Value("Options", "VoiceoverDevice").toString(), QString("Second"));
    ASSERT_TRUE(source->Monitor());

    source->names.clear();
    dialog->PollInputDevices();
    EXPECT_EQ(inputs->count(), 0);
    EXPECT_FALSE(rates->isEnabled());
    // Without an input the rates are only disabled; the list keeps its entries.
    EXPECT_EQ(rates->count(), 4);
    EXPECT_FALSE(Button()->isEnabled());
    EXPECT_EQ(TimeText(), QString("Input device not found."));
    // The stream behind the meter must end along with the last input.
    EXPECT_FALSE(source->Monitor());
}

} // namespace

// A voiceover folder that is gone and a default one that cannot be made (the documents folder is
// a file): the start is refused with its reason and nothing is written.
TEST_F(AudioRecorderDialogTest, WithoutAVoiceoverFolderNothingIsRecorded)
{
    // Puts HOME back when the test body is left, also when an ASSERT leaves it early; otherwise
    // later tests in this process would run with a home folder that has been removed.
    struct HomeBack {
        QByteArray home = qgetenv("HOME");
        ~HomeBack() { qputenv("HOME", home); }
    } homeBack;
    zdtest::TempFolder elsewhere;
    // A plain file with the name of the documents folder makes it impossible to create any
    // directory below it.
    QFile documents(elsewhere.Path(QStringLiteral("Documents")));
    ASSERT_TRUE(documents.open(QIODevice::WriteOnly));
    documents.close();
    qputenv("HOME", elsewhere.Path().toUtf8());
    // Replaces the folder from SetUp with a subfolder that was never created. This and HOME are
    // both changed before the dialog is opened.
    QSettings().setValue("Options/VoiceoverPath", folder.Path(QStringLiteral("gone")));
    Open();
    QSignalSpy begun(dialog.data(), &AudioRecorderDialog::RecordingBegun);
    ClickRecord();
    EXPECT_FALSE(dialog->IsRecording());
    EXPECT_EQ(TimeText(), QString("The voiceover directory does not exist."));
    EXPECT_EQ(Button()->CurrentState(), RecordButton::Idle);
    EXPECT_EQ(begun.count(), 0);
    EXPECT_FALSE(source->Recording());
    // Directories are listed as well as files, so the test also fails if the missing folder is
    // silently created.
    EXPECT_TRUE(QDir(folder.Path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}
