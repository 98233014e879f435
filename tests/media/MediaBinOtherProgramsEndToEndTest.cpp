// In the real main window with the real media library and media handler: an image saved by
// Dremo opens in the installed editor from the bin's context menu, a movie with its sound
// recorded apart merges into one asset whose conformed sound is in step with the picture, and a
// movie becomes a composite shot of its own from the context menu.

#include "MediaEndToEnd.h"
#include "RecordingProgram.h"
#include "TestAudioSource.h"
#include "support/BoxAnswerer.h"
#include "support/ModalDialogAnswer.h"
#include "support/TempFolder.h"

#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaAudioStream.h"
#include "engines/ledra/project/Project.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/tovel/AudioFileDecoder.h"
#include "engines/tovel/AudioSync.h"
#include "engines/tovel/ConformedAudioFileHelper.h"
#include "engines/tovel/Tovel.h"
#include "media/AudioInputSource.h"
#include "media/AudioRecorderDialog.h"
#include "media/CompositionSettingsDialog.h"
#include "media/MediaActions.h"
#include "media/MediaModel.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaRecordMenu.h"
#include "media/MediaTreeWidget.h"
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "projectio/MediaHandler.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/MediaPanel.h"
#include "shell/WindowHeaderWidget.h"
#include "widgets/RecordButton.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

using zdtest::MediaContent;
using zdtest::MediaServices;

// Looks an asset up by its file name, compared as an exact string, so `path` must be spelled the
// way the asset holds it. Merged assets are passed over, which leaves the imported asset itself as
// the result. The first match wins; null when no asset fits, which the callers assert on before
// going on.
std::shared_ptr<AbstractAsset> AssetOfFile(const std::shared_ptr<Project>& project, const QString& path)
{
    for (const auto& asset : project->Assets().All()) {
        if (const auto media = std::dynamic_pointer_cast<MediaAsset>(asset))
            if (QString::fromStdWString(media->Filename()) == path && !media->IsMerged())
                return asset;
        if (const auto image = std::dynamic_pointer_cast<ImageAsset>(asset))
            if (QString::fromStdWString(image->Filename()) == path)
                return asset;
    }
    return nullptr;
}

} // namespace

TEST(MediaBinOtherProgramsEndToEnd, AnImageSavedByDremoOpensInTheRegisteredEditor)
{
    zdtest::TempFolder files;
    // Read before it is overwritten, so that the end of the test can put it back for the tests
    // that follow in the same process.
    const QByteArray previousHive = qgetenv("ZD_MACHINE_REGISTRY_DIR");
    // Set ahead of the key written below and of the editor's construction, so that both run with
    // the same value.
    qputenv("ZD_MACHINE_REGISTRY_DIR", files.Path("machine").toUtf8());
    // "Dremo Pro" installed: a program that records the arguments it was started with.
    QDir().mkpath(files.Path("Dremo Pro folder"));
    const QString program = files.Path("Dremo Pro folder/Dremo Pro");
    const QString record = files.Path("arguments");
    zdtest::WriteRecordingProgram(program, record);
    {
        // The override is on only while the key is written. It goes back to -1 before the editor
        // is built, so the editor does not run under it.
        kesp::platform::RegistryHives::SetElevatedOverride(1);
        kesp::platform::RegistryKey key;
        ASSERT_EQ(key.Create(kesp::platform::RegistryHive::LocalMachine,
                             "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessaro Dremo Pro",
                             kesp::platform::RegistryView::Registry32),
                  kesp::platform::RegistryStatus::Ok);
        // The value names the folder and not the program, whose file lies inside it. The editor
        // has to get from the one to the other for the arguments to be recorded at all.
        ASSERT_EQ(key.WriteString("InstallLocation", files.Path("Dremo Pro folder")),
                  kesp::platform::RegistryStatus::Ok);
        kesp::platform::RegistryHives::SetElevatedOverride(-1);
    }
    const QString image = files.Path("painted by hand.png");
    {
        QImage picture(32, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QImageWriter writer(image, "png");
        // The text inside the PNG is what marks the picture's origin here, as its file name says
        // nothing of it. It has to be set before write(), which puts it into the file.
        writer.setText("Software", "Dremo Pro 3");
        ASSERT_TRUE(writer.write(picture));
    }

    Editor editor;
    // Declared after the editor and so destroyed before it: the default media backend is cleared
    // while the editor still stands.
    MediaServices services(editor);
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    media::MediaPanelWidget* content = MediaContent(editor);
    ASSERT_TRUE(content);
    QApplication::setActiveWindow(editor.window.get());
    // True only says that the button was clicked and the name was taken by the dialog. Whether the
    // import made an asset of the file is settled by the lookup that follows.
    ASSERT_TRUE(zdtest::ImportFromTheBinsButton(content, {image})) << "Import...";
    const auto project = content->Tree()->Model()->CurrentProject();
    const auto asset = AssetOfFile(project, image);
    ASSERT_TRUE(asset);
    ASSERT_TRUE(zdtest::ClickBinRow(content->Tree(), asset->ID())) << "the picture's row is out of view";
    ASSERT_TRUE(zdtest::PickFromBinRowMenu(content->Tree(), asset->ID(), "Open in Dremo..."))
        << "\"Open in Dremo...\" from the row's menu";
    // The path holds spaces, so a list of exactly two entries also shows that it reached the
    // program as one argument, not split into several.
    EXPECT_EQ(zdtest::RecordedArguments(record), (QStringList{"-f", image}));
    // Zavora Image did not save it: its entry is not offered.
    EXPECT_FALSE(content->Actions()->OpenInZavoraImageAction()->isVisible());

    // qgetenv gives an empty array both for an unset variable and for an empty one; both end up
    // unset here.
    if (previousHive.isEmpty())
        qunsetenv("ZD_MACHINE_REGISTRY_DIR");
    else
        qputenv("ZD_MACHINE_REGISTRY_DIR", previousHive);
}

// Runs the command from the row's menu through its dialog without changing a field, then checks
// the shot against the movie, and last checks that one undo takes back both the shot and the
// movie's instance.
TEST(BinMakeCompositeShot, AMovieFromTheContextMenuBecomesAShotOfItsSizeWhoseLayerLastsTheMovie)
{
    Editor editor;
    MediaServices services(editor);
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    media::MediaPanelWidget* content = MediaContent(editor);
    ASSERT_TRUE(content);
    QApplication::setActiveWindow(editor.window.get());
    // Two seconds of 320 x 240 pictures at 25 fps, with sound.
    const QString moviePath = QStringLiteral(ZD_TEST_DATA_DIR "/clip.mp4");
    ASSERT_TRUE(zdtest::ImportFromTheBinsButton(content, {moviePath})) << "Import...";
    const auto project = content->Tree()->Model()->CurrentProject();
    const auto movie = std::dynamic_pointer_cast<MediaAsset>(AssetOfFile(project, moviePath));
    ASSERT_TRUE(movie);
    // The size the dialog offers is compared with the movie's, so the command waits until the
    // movie is known to have pictures. qWaitFor keeps the event loop running meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return movie->HasVideo(); }, 20000));
    ASSERT_TRUE(zdtest::ClickBinRow(content->Tree(), movie->ID())) << "the movie's row is out of view";
    // Both counts are taken just before the command, so the checks below hold whatever shots and
    // undo steps the project already has.
    const std::size_t shotsBefore = zdtest::ShotsOf(project).size();
    const int steps = editor.Undo()->count();

    QString shownName;
    int shownWidth = 0, shownHeight = 0;
    // The second callback opens the dialog from the menu and the first acts on it once it is up.
    // The offered values are copied to locals before OK is clicked, so that they can be compared
    // after the dialog is done.
    const bool answered = zdtest::AnswerModalDialog<media::CompositionSettingsDialog>(
        [&](media::CompositionSettingsDialog* dialog) {
            shownName = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"))->text();
            shownWidth = dialog->findChild<QSpinBox*>(QStringLiteral("spinBoxWidth"))->value();
            shownHeight = dialog->findChild<QSpinBox*>(QStringLiteral("spinBoxHeight"))->value();
            EXPECT_TRUE(zdtest::ClickButton(dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK")))) << "OK";
        },
        [&] {
            EXPECT_TRUE(
                zdtest::PickFromBinRowMenu(content->Tree(), movie->ID(), QStringLiteral("Make Composite Shot...")))
                << "\"Make Composite Shot...\" from the row's menu";
        });
    ASSERT_TRUE(answered);
    EXPECT_EQ(shownName, QStringLiteral("clip.mp4"));
    EXPECT_EQ(shownWidth, 320);
    EXPECT_EQ(shownHeight, 240);

    // Exactly one step is expected, so that a single Undo takes back the whole command.
    ASSERT_EQ(editor.Undo()->count(), steps + 1);
    // Undo steps are indexed from zero, so the old count is the index of the new step: with 3
    // steps before, the new one is number 3.
    EXPECT_EQ(editor.Undo()->text(steps), QStringLiteral("Make Composite Shot"));
    const auto shots = zdtest::ShotsOf(project);
    ASSERT_EQ(shots.size(), shotsBefore + 1);
    std::shared_ptr<CompositionAsset> made;
    for (const auto& shot : shots)
        if (shot->Name() == L"clip.mp4")
            made = shot;
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Width(), 320);
    EXPECT_EQ(made->Height(), 240);
    ASSERT_EQ(made->Layers().Count(), 1u);
    // Fifty frames at 25 fps are two seconds at the shot's rate.
    const double rate = made->Settings().FrameRate();
    // A rate of zero would make the expected end frame below zero too, and the length check would
    // then prove nothing.
    ASSERT_GT(rate, 0.0);
    EXPECT_EQ(made->Layers().At(0)->StartFrame(), 0);
    // The layer is counted in frames of the shot, not of the movie: 2 s give 50 at a rate of 25,
    // 60 at 30, and 60 at 29.97, where 59.94 is rounded. With a start of 0 the end equals the
    // number of frames, so it lies one past the last.
    EXPECT_EQ(made->Layers().At(0)->EndFrame(), std::lround(2.0 * rate));
    // The layer counts as the movie's one instance; after the undo below the count has to be back
    // at zero.
    EXPECT_EQ(movie->Instances().Size(), 1u);

    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(zdtest::ShotsOf(project).size(), shotsBefore);
    EXPECT_EQ(movie->Instances().Size(), 0u);
}

// Checks the merge twice: by the offset the merged asset reports, and by correlating its conformed
// sound with the movie's own, which would show a sound that was placed wrongly in spite of a right
// offset.
TEST(MediaBinOtherProgramsEndToEnd, AMovieAndItsSoundRecordedApartMergeInStep)
{
    Editor editor;
    MediaServices services(editor);
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    media::MediaPanelWidget* content = MediaContent(editor);
    ASSERT_TRUE(content);
    QApplication::setActiveWindow(editor.window.get());
    const QString moviePath = QStringLiteral(ZD_TEST_DATA_DIR "/take.mp4");
    const QString soundPath = QStringLiteral(ZD_TEST_DATA_DIR "/take_delayed.wav");
    ASSERT_TRUE(zdtest::ImportFromTheBinsButton(content, {moviePath, soundPath})) << "Import...";
    const auto project = content->Tree()->Model()->CurrentProject();
    const auto movie = std::dynamic_pointer_cast<MediaAsset>(AssetOfFile(project, moviePath));
    const auto sound = std::dynamic_pointer_cast<MediaAsset>(AssetOfFile(project, soundPath));
    ASSERT_TRUE(movie && sound);
    // The stream is tested first because an asset may not have one yet while the wait below polls
    // it.
    const auto conformed = [](const std::shared_ptr<MediaAsset>& asset) {
        return asset->AudioStream() && asset->AudioStream()->SamplesAvailable();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return conformed(movie) && conformed(sound); }, 20000));
    // The movie's row clicked, the sound's with Ctrl held: both selected.
    ASSERT_TRUE(zdtest::ClickBinRow(content->Tree(), movie->ID())) << "the movie's row is out of view";
    // The order matters: a plain click selects its row alone, so it comes first and the Ctrl click
    // adds to it. The right click that follows lands on a row already selected.
    ASSERT_TRUE(zdtest::ClickBinRow(content->Tree(), sound->ID(), Qt::ControlModifier))
        << "the sound's row is out of view";
    const int steps = editor.Undo()->count();
    // In place before the menu is used, so that a message box raised by the merge is answered and
    // its text kept. The empty list afterwards shows that the merge went through without one.
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    ASSERT_TRUE(zdtest::PickFromBinRowMenu(content->Tree(), sound->ID(), "Merge Audio/Video"))
        << "\"Merge Audio/Video\" from the row's menu";
    EXPECT_TRUE(boxes.texts.isEmpty());
    ASSERT_EQ(editor.Undo()->count(), steps + 1);

    // Searched for by its merged state, since AssetOfFile leaves merged assets out.
    std::shared_ptr<MediaAsset> merged;
    for (const auto& asset : project->Assets().All())
        if (const auto media = std::dynamic_pointer_cast<MediaAsset>(asset); media && media->IsMerged())
            merged = media;
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->Name(), std::wstring(L"take.mp4 (Merged)"));
    // The sign counts as well as the size: 0.499 to 0.501 passes, -0.5 does not.
    EXPECT_NEAR(merged->MergedAudioOffset(), 0.5, 0.001);
    ASSERT_TRUE(content->Tree()->ItemForID(merged->ID()));
    EXPECT_TRUE(content->Tree()->ItemForID(merged->ID())->isSelected());

    // The media handler conforms the merged asset's sound: it is the movie's own sound, in step.
    ASSERT_TRUE(QTest::qWaitFor([&] { return conformed(merged); }, 20000));
    kesp::tovel::ConformedAudioFileHelper::Header header;
    std::vector<float> mergedSamples;
    std::vector<float> ownSamples;
    ASSERT_TRUE(kesp::tovel::ConformedAudioFileHelper::ReadSamples(
        QString::fromStdWString(merged->AudioStream()->ConformedAudioFilename()), header, mergedSamples));
    const int rate = header.sampleRate;
    kesp::tovel::ConformedAudioFileHelper::Header own;
    ASSERT_TRUE(kesp::tovel::ConformedAudioFileHelper::ReadSamples(
        QString::fromStdWString(movie->AudioStream()->ConformedAudioFilename()), own, ownSamples));
    // The correlation compares sample with sample and gives its offset in samples, which only
    // means a time when both sounds have the same rate.
    ASSERT_EQ(own.sampleRate, rate);
    // Takes the first channel of the interleaved samples instead of mixing them: with 2 channels,
    // samples 0, 2, 4 and so on. `channels` must be at least 1 for the loop to advance.
    const auto mono = [](const std::vector<float>& samples, int channels) {
        std::vector<float> out;
        for (std::size_t i = 0; i < samples.size(); i += std::size_t(channels))
            out.push_back(samples[i]);
        return out;
    };
    const auto inStep = kesp::tovel::AudioSync::CrossCorrelateSignals(mono(ownSamples, own.channels),
                                                                      mono(mergedSamples, header.channels), nullptr);
    // The offset is in samples and the division drops the rest: 48 samples are allowed at 48000
    // Hz, 44 at 44100 Hz.
    EXPECT_LE(std::abs(inStep.offset), rate / 1000); // within 1 ms
    // An offset is found even for sounds that have nothing in common, so the score has to show
    // that the two really match.
    EXPECT_GT(inStep.score, 0.8);

    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    // `merged` still holds the asset after the undo, so its ID can be asked for although the row
    // is gone.
    EXPECT_FALSE(content->Tree()->ItemForID(merged->ID()));
}

namespace {

/// File > Record > Voiceover in the real main window: the record button is clicked, then
/// `whileRecording` runs (with the dialog and its chosen rate) and the button is clicked again.
/// The one new file of the voiceover folder must be the bin's new asset, read as sound; it goes
/// to `checkAsset` while the editor still holds it.
void RecordVoiceoverIntoTheBin(const std::function<void(media::AudioRecorderDialog*, int)>& whileRecording,
                               const std::function<void(const MediaAsset&)>& checkAsset = {})
{
    // A fresh, empty folder, so that any VO_*.wav found in it at the end comes from this
    // recording. The settings are written before the editor is built.
    zdtest::TempFolder voiceovers;
    QSettings().setValue("Options/VoiceoverPath", voiceovers.Path());
    kesp::ui::common::KespUserPref::SetValue("Options", "VoiceoverVolume", 100);
    Editor editor;
    MediaServices services(editor);
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    media::MediaPanelWidget* content = MediaContent(editor);
    ASSERT_TRUE(content);
    const auto project = content->Tree()->Model()->CurrentProject();
    project->Metadata().SetIntegerValue(project->ID(), 11000, 1200);
    project->Metadata().SetQvIDValue(project->ID(), 11001, project->Sequence()->ID());
    const size_t before = project->Bin()->Assets().size();

    ASSERT_TRUE(editor.PickFromMenuBar(editor.window->Header()->menuFile,
                                       {QStringLiteral("Record"), QStringLiteral("Voiceover")}))
        << "File > Record > Voiceover";
    media::AudioRecorderDialog* recorder = zdtest::ShownRecorder();
    ASSERT_TRUE(recorder);
    auto* button = recorder->findChild<kesp::ui::common::RecordButton*>(QStringLiteral("pushButtonRecord"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled());
    // The click starts a countdown, not the recording itself. It is kept short so that the wait
    // for IsRecording() ends within qWaitFor's default of five seconds.
    button->SetCountdownDuration(1);
    zdtest::WindowStateGuard guard(recorder);
    // The sequence's sound rate is the one offered.
    const int rate = recorder->findChild<QComboBox*>(QStringLiteral("comboBoxSampleRate"))->currentData().toInt();
    EXPECT_EQ(rate, content->Actions()->CurrentTimelineSampleRate());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->IsRecording(); }));
    whileRecording(recorder, rate);
    QTest::mouseClick(button, Qt::LeftButton);
    // Checked without a wait: the second click has to end the recording before it returns.
    ASSERT_FALSE(recorder->IsRecording());

    const QStringList files = QDir(voiceovers.Path()).entryList({"VO_*.wav"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    ASSERT_EQ(project->Bin()->Assets().size(), before + 1);
    // The new asset is expected at the end of the bin's list. The comparison of file names below
    // ties it to the file in the folder.
    const auto asset = std::dynamic_pointer_cast<MediaAsset>(project->Bin()->Assets().back());
    ASSERT_TRUE(asset);
    EXPECT_EQ(QFileInfo(QString::fromStdWString(asset->Filename())).fileName(), files.first());
    // The recording is read as sound like any imported file.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return asset->AudioStream() && asset->AudioStream()->SamplesAvailable(); }, 60000));
    if (checkAsset)
        checkAsset(*asset);
    EXPECT_TRUE(zdtest::CloseByItsTitleBar(recorder)) << "the recorder's close button";
}

} // namespace

TEST(BinRecording, AVoiceoverRecordedFromFileRecordLandsInTheBin)
{
    zdtest::ScopedTestAudioSource input;
    RecordVoiceoverIntoTheBin([&](media::AudioRecorderDialog*, int rate) {
        // The helper calls this only once the dialog reports that it is recording, so the test
        // source must have a recording to feed by now.
        ASSERT_TRUE(input->Recording());
        // One second of a 440 Hz tone.
        QByteArray tone(rate * 2, '\0');
        for (int i = 0; i < rate; ++i)
            qToLittleEndian(qint16(std::lround(8000 * std::sin(2 * M_PI * 440.0 * i / rate))),
                            reinterpret_cast<uchar*>(tone.data()) + 2 * i);
        input->Recording()->Feed(tone);
    });
}

// The same through the system's sound input: the sine source of the sound server the test
// scripts start, recorded for a second.
TEST(BinRecording, AVoiceoverFromTheSystemInputLandsInTheBinHoldingItsTone)
{
    if (qEnvironmentVariable("ZD_TEST_SOUND_INPUT").isEmpty()) {
        // A sound server that did not start in CI fails the run instead of leaving this untested.
        if (qEnvironmentVariable("CI") == "true")
            FAIL() << "No sound server to record from, and CI must record.";
        GTEST_SKIP() << "No sound server to record from: scripts/test.sh starts one "
                        "(pulseaudio with a 440 Hz source); run the tests through it.";
    }
    // No source is put in place of the system's, unlike in the test above, which feeds its own.
    media::AudioInputSource::SetCurrent(nullptr);
    // The user's input of choice: the server's source (the machine may list others first).
    kesp::ui::common::KespUserPref::SetValue("Options", "VoiceoverDevice", qEnvironmentVariable("ZD_TEST_SOUND_INPUT"));
    RecordVoiceoverIntoTheBin(
        [](media::AudioRecorderDialog* recorder, int) {
            auto* time = recorder->findChild<QLabel*>(QStringLiteral("labelRecordTime"));
            ASSERT_TRUE(time);
            // At least a second (the server's source hands its samples over two seconds at a time).
            const auto recorded = [&] {
                return time->text().startsWith(QStringLiteral("Record time: "))
                    && time->text() != QStringLiteral("Record time: 00:00:00");
            };
            ASSERT_TRUE(QTest::qWaitFor(recorded, 60000)) << time->text().toStdString();
        },
        [](const MediaAsset& recorded) {
            // The bin's sound of the take: two zero crossings a period of 440 Hz over half a second.
            kesp::tovel::ConformedAudioFileHelper::Header header;
            std::vector<float> samples;
            ASSERT_TRUE(kesp::tovel::ConformedAudioFileHelper::ReadSamples(
                QString::fromStdWString(recorded.AudioStream()->ConformedAudioFilename()), header, samples));
            // At least 1, as it is both a divisor and the step between the samples of one channel.
            const std::size_t channels = std::size_t(std::max(header.channels, 1));
            const std::size_t half = std::size_t(header.sampleRate / 2);
            // One second for each channel, so the stretch read below, which ends at three quarters
            // of a second, lies inside the samples.
            ASSERT_GE(samples.size() / channels, 2 * half);
            int crossings = 0;
            // Covers the middle half second, clear of the start of the take: at 48000 Hz, i runs
            // from 12001 to 35999. It starts one past the quarter so that sample i - 1 lies in the
            // stretch as well.
            for (std::size_t i = half / 2 + 1; i < half / 2 + half; ++i)
                if ((samples[(i - 1) * channels] < 0.0f) != (samples[i * channels] < 0.0f))
                    ++crossings;
            // 440 periods a second over half a second are 220, with two crossings each. The margin
            // of 4 lets tones of about 436 to 444 Hz pass; silence gives 0 and fails.
            EXPECT_NEAR(crossings, 440, 4);
        });
}
