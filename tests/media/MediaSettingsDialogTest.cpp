// "Media Properties" on real media files made by ffmpeg (see data/make_fixtures.sh), shown under
// Xvfb: what the form shows after a load, how the frame-rate rows follow each other, and which
// record OK commits for each edit.

#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include "common/AssetInfo.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "media/MediaSettingsDialog.h"
#include "media/MediaSettingsDialogModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace kesp::ui::common;
using namespace kesp::ui::media;
using namespace kesp::ledra;

namespace {

// The directory macro must expand to a string literal, because the preprocessor joins it with "/"
// at compile time.
QString Fixture(const QString& name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + name; }

// What Open() returns is not looked at, so a path with no file or with unreadable content still
// yields an asset; the relink and invalid tests rely on that. A non-empty `lastPath` gives the far
// end of a numbered image sequence.
std::shared_ptr<MediaAsset> Opened(const QString& path, const QString& lastPath = QString())
{
    auto asset = MediaAsset::Create(path.toStdWString(), lastPath.toStdWString());
    asset->Open(std::make_shared<tso::media::QvMediaBackend>());
    return asset;
}

template <typename T>
T* Child(QWidget& dialog, const char* name)
{
    // The lookup goes by object name, so renaming a widget in the form means renaming it here too.
    // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns one; the name in the message tells which widget was not found.
    T* widget = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(widget) << name;
    return widget;
}

QString Text(QWidget& dialog, const char* label) { return Child<QLabel>(dialog, label)->text(); }
// isVisible() is true only when the window and every parent of the widget are shown, so this is
// meaningful after Run() has shown the dialog. A row inside a hidden group box also reads as not
// shown, even if the row itself was not hidden.
bool Shown(QWidget& dialog, const char* name) { return Child<QWidget>(dialog, name)->isVisible(); }

class MediaSettingsDialogTest : public ::testing::Test {
protected:
    // The check is installed through a free function and would outlive the test that set it.
    // Clearing it here, which also happens after a failed assertion, keeps one test's "no decoder"
    // answer out of the next.
    void TearDown() override { SetHEVCAvailabilityCheck(nullptr); }

    /// Opens the dialog on `asset`, runs `edit` on it, then presses `button` ("escape" and
    /// "close" for the key and the title bar); returns what it committed.
    std::optional<MediaAssetInfo> Run(const std::shared_ptr<MediaAsset>& asset,
                                      const std::function<void(MediaSettingsDialog&)>& edit,
                                      const char* button = "toolButtonOK")
    {
        // The dialog may be deleted while it closes. QPointer turns null in that case, so the
        // check after the button press can accept both a deleted and a merely hidden dialog.
        QPointer<MediaSettingsDialog> dialog = new MediaSettingsDialog(asset, nullptr, nullptr);
        std::optional<MediaAssetInfo> committed;
        int commits = 0;
        // The record is copied out of the signal, so it can be returned after the dialog is gone.
        // If the signal does not come, `committed` stays empty, and that is how callers tell
        // "nothing to commit" from a record.
        QObject::connect(dialog, &MediaSettingsDialog::CommitData, [&](const MediaAssetInfo& info) {
            committed = info;
            ++commits;
        });
        dialog->show();
        // The edits send real key and mouse events and ask for visibility, both of which need a
        // window that is on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        edit(*dialog);
        // Wrapping the name in QByteArray compares the characters; comparing the two `const char*`
        // directly would compare addresses.
        if (QByteArray(button) == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (QByteArray(button) == "close")
            dialog->close();
        else
            dialog->findChild<QToolButton*>(QLatin1String(button))->click();
        // A short turn of the event loop lets a pending close or deferred deletion take place
        // before the state of the dialog is checked.
        QTest::qWait(10);
        EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
        EXPECT_LE(commits, 1);
        return committed;
    }

    static void Click(MediaSettingsDialog& dialog, const char* check)
    {
        // QCheckBox reacts to clicks on its indicator and text, while mouseClick() aims at the
        // widget's centre by default. In a box stretched by its layout the centre can lie beyond
        // the text, so the click goes near the top left corner instead.
        QTest::mouseClick(Child<QCheckBox>(dialog, check), Qt::LeftButton, {}, QPoint(4, 4));
    }
    static void Choose(MediaSettingsDialog& dialog, const char* combo, int index)
    {
        auto* box = Child<QComboBox>(dialog, combo);
        box->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
        // user. Emitting it by hand makes the change count as such a choice. No mouse is involved,
        // so this also works on a combo box the form has hidden.
        emit box->activated(index);
    }
    // Replaces the whole text as a user would: the field gets the focus, the old text is selected
    // so that typing overwrites it, and Tab leaves the field, which ends the edit. The combo box
    // has to be enabled first, so callers untick "use file rate" unless the asset already
    // overrides its rate.
    static void TypeRate(MediaSettingsDialog& dialog, const QString& text)
    {
        auto* box = Child<QComboBox>(dialog, "comboBoxFrameRate");
        dialog.activateWindow();
        box->lineEdit()->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
        QTest::keyClick(box->lineEdit(), Qt::Key_Tab);
    }
};

} // namespace

TEST_F(MediaSettingsDialogTest, AMovieShowsWhatFFmpegFoundInIt)
{
    const auto clip = Opened(Fixture("clip.mp4"));
    ASSERT_TRUE(clip->HasVideo());
    Run(clip, [](MediaSettingsDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QString("Media Properties"));
        EXPECT_EQ(Child<QLineEdit>(dialog, "lineEditName")->text(), QString("clip.mp4"));
        EXPECT_EQ(Child<QLineEdit>(dialog, "lineEditPath")->text(), Fixture("clip.mp4"));
        // The last path belongs to image sequences; a single file has just the one path row,
        // labelled "Path:".
        EXPECT_FALSE(Shown(dialog, "lineEditLastPath"));
        EXPECT_EQ(Text(dialog, "labelPath"), QString("Path:"));
        EXPECT_TRUE(Shown(dialog, "groupBoxVideo"));
        EXPECT_EQ(Text(dialog, "labelValueVideoResolution"), QString("320 x 240"));
        EXPECT_EQ(Text(dialog, "labelValueVideoColor"), QString("8-bit"));
        EXPECT_EQ(Text(dialog, "labelValueVideoCodec"), QString("h264 (High)"));
        EXPECT_EQ(Child<QComboBox>(dialog, "comboBoxFrameRate")->currentText(), QString("25"));
        // The rate is shown but locked while the file's own rate is in use; unticking
        // checkBoxUseFileFrameRate is what opens it for editing.
        EXPECT_FALSE(Child<QComboBox>(dialog, "comboBoxFrameRate")->isEnabled());
        EXPECT_EQ(Child<QComboBox>(dialog, "comboBoxPAR")->currentText(), QString("Square Pixels (1.0)"));
        // Four-by-two-zero pixels carry no alpha; the file tells neither range nor matrix.
        EXPECT_FALSE(Shown(dialog, "comboBoxAlpha"));
        EXPECT_FALSE(Shown(dialog, "comboBoxColorLevels"));
        EXPECT_FALSE(Shown(dialog, "comboBoxColorSpace"));
        EXPECT_EQ(Text(dialog, "labelAudio"), QString("Audio"));
        // The number of bits is left open here; the AAC test below pins it to 32.
        EXPECT_TRUE(Text(dialog, "labelValueAudioFormat").endsWith("-bit Float Stereo"));
        EXPECT_EQ(Text(dialog, "labelValueAudioSampleRate"), QString("48000 Hz"));
        // Just the start is compared, because the row can go on with a bit rate in brackets, and
        // for AAC that figure depends on how the file was encoded.
        EXPECT_TRUE(Text(dialog, "labelValueAudioCodec").startsWith("aac"))
            << Text(dialog, "labelValueAudioCodec").toStdString();
        EXPECT_FALSE(Shown(dialog, "comboBoxAudioStream")); // one stream: no chooser
        EXPECT_FALSE(Shown(dialog, "lineEditAudioMergedPath"));
        EXPECT_EQ(Text(dialog, "labelValueContainer"), QString("MPEG-4"));
        // The last field counts frames, not hundredths: 50 frames at 25 per second are two seconds
        // and no frames over.
        EXPECT_EQ(Text(dialog, "labelValueDuration"), QString("00:00:02:00"));
        EXPECT_TRUE(Child<QCheckBox>(dialog, "checkBoxPermitHWAcceleration")->isChecked());
        for (const char* group : {"groupBoxRelink", "groupBoxInvalid", "groupBoxCodec"})
            EXPECT_FALSE(Shown(dialog, group)) << group;
    });
}

// Works on the model without a dialog, so that rows can be set directly and the text a row shows
// can be told apart from the rate in use behind it.
TEST_F(MediaSettingsDialogTest, TheFrameRateRowsFollowTheirRules)
{
    const auto clip = Opened(Fixture("clip.mp4"));
    MediaSettingsDialogModel model;
    model.SetAsset(clip);
    using Rows = MediaSettingsDialogModel;
    const auto at = [&model](int row) { return model.index(row, 0); };
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The file's rate has to be switched off first: while it is on, a typed rate is accepted but
    // has no effect, as the end of this test shows.
    ASSERT_TRUE(model.setData(at(Rows::RowFrameRateFromFile), false));
    // 5, 6 and the duration.
    ASSERT_EQ(changed.count(), 3);
    struct Case {
        const char* typed;
        const char* reads;
        double inUse;
        const char* duration; // 50 frames
    };
    // The rows build on each other: the last two expect 50 because the row before them set it, so
    // their order matters. The duration counts whole frames against the rate rounded up: at 29.97
    // a second takes 30 frames, so 50 frames read 1 second and 20 frames; at 23.976 it takes 24,
    // so 2 seconds use 48 and 2 remain.
    const Case cases[] = {
        {"29.97002997", "29.97", 29.97002997, "00:00:01:20"},
        {"23.976023976", "23.976", 23.976023976, "00:00:02:02"},
        {"25 (PAL)", "25", 25.0, "00:00:02:00"},
        {"50", "50", 50.0, "00:00:01:00"},
        {"no number", "50", 50.0, "00:00:01:00"}, // the rate stays
        {"", "50", 50.0, "00:00:01:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The row reports success even for text without a number; the rate left in place is what
        // shows that the text was ignored.
        EXPECT_TRUE(model.setData(at(Rows::RowFrameRate), QString::fromLatin1(c.typed)));
        EXPECT_EQ(model.data(at(Rows::RowFrameRate)).toString(), QString(c.reads));
        // The text is cut to three decimals, but the rate in use keeps the full typed precision:
        // "29.97" on screen stands for 29.97002997.
        EXPECT_DOUBLE_EQ(model.FrameRateInUse(), c.inUse);
        EXPECT_EQ(model.data(at(Rows::RowDuration)).toString(), QString(c.duration));
    }
    // Back to the file's rate: the typed rate gives way, and typing changes nothing.
    EXPECT_TRUE(model.setData(at(Rows::RowFrameRateFromFile), true));
    EXPECT_DOUBLE_EQ(model.FrameRateInUse(), 25.0);
    EXPECT_TRUE(model.setData(at(Rows::RowFrameRate), QStringLiteral("60")));
    EXPECT_DOUBLE_EQ(model.FrameRateInUse(), 25.0);
    EXPECT_EQ(model.data(at(Rows::RowFrameRate)).toString(), QString("25"));
    // Read-only rows refuse, the video stream index accepts and keeps nothing, outside reads
    // nothing.
    EXPECT_FALSE(model.setData(at(Rows::RowPath), QStringLiteral("/elsewhere")));
    EXPECT_TRUE(model.setData(at(Rows::RowVideoStreamIndex), 3));
    EXPECT_EQ(model.data(at(Rows::RowVideoStreamIndex)).toULongLong(), 0u);
    EXPECT_EQ(model.rowCount(), 30);
    EXPECT_FALSE(model.data(model.index(30, 0)).isValid());
    // An index outside the streams is never looked up.
    const QString format = model.data(at(Rows::RowAudioFormat)).toString();
    // The clip has one audio stream, so 0 is its only valid index; -1 and 5 lie on either side of
    // the range.
    model.SetAudioStream(clip, -1);
    model.SetAudioStream(clip, 5);
    EXPECT_EQ(model.data(at(Rows::RowAudioFormat)).toString(), format);
}

// Runs one table of edits through the dialog. `start` puts overrides on the asset before the
// dialog opens, so they belong to the state the edit is compared with; `edit` acts on the open
// dialog; `check` looks at the record and is called only when one was committed.
TEST_F(MediaSettingsDialogTest, OkCommitsTheRecordOnlyWhenItDiffers)
{
    struct Case {
        const char* what;
        std::function<void(MediaAsset&)> start;
        std::function<void(MediaSettingsDialog&)> edit;
        const char* button;
        bool emits;
        std::function<void(const MediaAssetInfo&)> check;
    };
    const auto none = [](MediaAsset&) {};
    const auto nothing = [](MediaSettingsDialog&) {};
    const auto noCheck = [](const MediaAssetInfo&) {};
    const Case cases[] = {
        {"no change", none, nothing, "toolButtonOK", false, noCheck},
        {"a new name, cancelled", none,
         [](MediaSettingsDialog& d) { QTest::keyClicks(Child<QLineEdit>(d, "lineEditName"), "x"); }, "toolButtonCancel",
         false, noCheck},
        {"a new name, escape", none,
         [](MediaSettingsDialog& d) { QTest::keyClicks(Child<QLineEdit>(d, "lineEditName"), "x"); }, "escape", false,
         noCheck},
        {"a new name, title bar", none,
         [](MediaSettingsDialog& d) { QTest::keyClicks(Child<QLineEdit>(d, "lineEditName"), "x"); }, "close", false,
         noCheck},
        {"a new name", none,
         [](MediaSettingsDialog& d) {
             // setText() does not emit editingFinished(), so the end of the edit is signalled by
             // hand; with that the new name is in place before OK is pressed.
             auto* name = Child<QLineEdit>(d, "lineEditName");
             name->setText("renamed");
             emit name->editingFinished();
         },
         "toolButtonOK", true, [](const MediaAssetInfo& r) { EXPECT_EQ(r.name, std::wstring(L"renamed")); }},
        {"rate 30 typed", none,
         [](MediaSettingsDialog& d) {
             Click(d, "checkBoxUseFileFrameRate");
             TypeRate(d, "30");
         },
         "toolButtonOK", true,
         [](const MediaAssetInfo& r) {
             EXPECT_TRUE(r.frameRateOverridden);
             EXPECT_DOUBLE_EQ(r.frameRate, 30.0);
         }},
        {"\"25 (PAL)\" chosen is the file's rate, overridden", none,
         [](MediaSettingsDialog& d) {
             Click(d, "checkBoxUseFileFrameRate");
             // The number equals the file's own 25, yet the record differs, because the override
             // flag has gone from off to on. The flag alone is enough to make OK commit.
             Choose(d, "comboBoxFrameRate", 2);
         },
         "toolButtonOK", true,
         [](const MediaAssetInfo& r) {
             EXPECT_TRUE(r.frameRateOverridden);
             EXPECT_DOUBLE_EQ(r.frameRate, 25.0);
         }},
        {"a rate within 1e-12 of the asset's",
         [](MediaAsset& a) {
             // The gap to 30 is about 3e-12, which is more than 1e-12 as a plain difference but
             // only 1e-13 of the rate. It counts as equal because the tolerance scales with the
             // rate. The override also leaves the rate field enabled, so no check box is clicked
             // first.
             a.Override().SetFrameRate({true, 30.0 * (1.0 + 1e-13)});
         },
         [](MediaSettingsDialog& d) { TypeRate(d, "30"); }, "toolButtonOK", false, noCheck},
        {"a rate beyond 1e-12 of the asset's",
         [](MediaAsset& a) {
             // Here the gap is 1e-9 of the rate, about 3e-8, so typing 30 is a real change.
             // EXPECT_DOUBLE_EQ is tight enough to tell the typed 30.0 from the asset's old value.
             a.Override().SetFrameRate({true, 30.0 * (1.0 + 1e-9)});
         },
         [](MediaSettingsDialog& d) { TypeRate(d, "30"); }, "toolButtonOK", true,
         [](const MediaAssetInfo& r) { EXPECT_DOUBLE_EQ(r.frameRate, 30.0); }},
        {"a rate outside 1-100 keeps the asset's", none,
         [](MediaSettingsDialog& d) {
             Click(d, "checkBoxUseFileFrameRate");
             // The field's validator rounds what is typed into the range; the row takes any text.
             d.Model()->setData(d.Model()->index(MediaSettingsDialogModel::RowFrameRate, 0), "0.5");
         },
         "toolButtonOK", true,
         [](const MediaAssetInfo& r) {
             // The rejected 0.5 does not stop the commit: unticking the file's rate has already
             // changed the flag, and the record carries the asset's 25 along with it.
             EXPECT_TRUE(r.frameRateOverridden);
             EXPECT_DOUBLE_EQ(r.frameRate, 25.0);
         }},
        {"rate from file again",
         [](MediaAsset& a) {
             // Starts from an override of 50, so the click ticks the box instead of unticking it.
             // The record then has to drop the flag and also go back from 50 to the file's 25.
             a.Override().SetFrameRate({true, 50.0});
         },
         [](MediaSettingsDialog& d) { Click(d, "checkBoxUseFileFrameRate"); }, "toolButtonOK", true,
         [](const MediaAssetInfo& r) {
             EXPECT_FALSE(r.frameRateOverridden);
             EXPECT_DOUBLE_EQ(r.frameRate, 25.0);
         }},
        {"aspect from file again",
         [](MediaAsset& a) {
             a.Override().SetPixelAspectRatio({true, PAR_DVPAL});
         },
         [](MediaSettingsDialog& d) {
             // Index 3 is the entry for PAR_DVPAL. Ticking the box brings the list back to entry
             // 0, the file's square pixels, and locks it.
             EXPECT_EQ(Child<QComboBox>(d, "comboBoxPAR")->currentIndex(), 3);
             Click(d, "checkBoxUseFilePAR");
             EXPECT_EQ(Child<QComboBox>(d, "comboBoxPAR")->currentIndex(), 0);
             EXPECT_FALSE(Child<QComboBox>(d, "comboBoxPAR")->isEnabled());
         },
         "toolButtonOK", true,
         [](const MediaAssetInfo& r) {
             // The flag has to be read before the ratio. Unlike the frame rate, which returns to
             // the file's value, pixelAspectRatio still says PAR_DVPAL here although it no longer
             // applies.
             EXPECT_FALSE(r.pixelAspectOverridden);
             EXPECT_EQ(r.pixelAspectRatio, PAR_DVPAL); // the current code travels along
         }},
        {"full levels", none, [](MediaSettingsDialog& d) { Choose(d, "comboBoxColorLevels", 3); }, "toolButtonOK", true,
         [](const MediaAssetInfo& r) {
             // The levels list is hidden for this clip, as the first test shows, but Choose()
             // still reaches it, so the mapping from entry to value can be tested without a file
             // that declares its levels.
             EXPECT_TRUE(r.colorLevelsOverridden);
             EXPECT_EQ(r.colorLevels, YUVColorLevels_Full);
         }},
        {"automatic levels",
         [](MediaAsset& a) {
             // The asset needs an override to begin with. Without one, entry 0 would leave the
             // record as it was and OK would commit nothing.
             a.Override().SetColorLevels({true, YUVColorLevels_Studio});
         },
         [](MediaSettingsDialog& d) { Choose(d, "comboBoxColorLevels", 0); }, "toolButtonOK", true,
         [](const MediaAssetInfo& r) { EXPECT_FALSE(r.colorLevelsOverridden); }},
        {"automatic space",
         [](MediaAsset& a) {
             a.Override().SetColorSpace({true, ColorSpaceStd(2)});
         },
         [](MediaSettingsDialog& d) { Choose(d, "comboBoxColorSpace", 0); }, "toolButtonOK", true,
         [](const MediaAssetInfo& r) { EXPECT_FALSE(r.colorSpaceOverridden); }},
        {"Rec. 709", none, [](MediaSettingsDialog& d) { Choose(d, "comboBoxColorSpace", 2); }, "toolButtonOK", true,
         [](const MediaAssetInfo& r) {
             // Entry 2 of the list is expected to give the colour space with value 2, the same
             // value the case above starts from.
             EXPECT_TRUE(r.colorSpaceOverridden);
             EXPECT_EQ(int(r.colorSpace), 2);
         }},
        {"no hardware decoding", none, [](MediaSettingsDialog& d) { Click(d, "checkBoxPermitHWAcceleration"); },
         "toolButtonOK", true, [](const MediaAssetInfo& r) { EXPECT_FALSE(r.hardwareAccelerationPermitted); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens its own asset, because `start` writes overrides into it and they would
        // otherwise carry over into the next case.
        const auto clip = Opened(Fixture("clip.mp4"));
        c.start(*clip);
        const auto committed = Run(clip, c.edit, c.button);
        // Checks both directions: a missing commit fails, and so does one that should not have
        // happened. Being an ASSERT, it ends the whole table at the first mismatch.
        ASSERT_EQ(committed.has_value(), c.emits);
        if (committed)
            c.check(*committed);
    }
}

// Still images have no frame rate of their own, so there is no file rate to return to: the check
// box is hidden and the rate field is always open. That makes OK commit even when nothing was
// edited, unlike the "no change" case of a movie.
TEST_F(MediaSettingsDialogTest, AnImageSequenceAlwaysCommitsItsRateOverridden)
{
    const auto shots = Opened(Fixture("shot_001.png"), Fixture("shot_010.png"));
    ASSERT_TRUE(shots->IsImageSequence());
    const auto committed = Run(shots, [](MediaSettingsDialog& dialog) {
        EXPECT_EQ(Text(dialog, "labelPath"), QString("First Path"));
        EXPECT_TRUE(Shown(dialog, "lineEditLastPath"));
        EXPECT_EQ(Child<QLineEdit>(dialog, "lineEditLastPath")->text(), Fixture("shot_010.png"));
        EXPECT_FALSE(Shown(dialog, "checkBoxUseFileFrameRate"));
        EXPECT_TRUE(Child<QComboBox>(dialog, "comboBoxFrameRate")->isEnabled());
    });
    ASSERT_TRUE(committed);
    EXPECT_TRUE(committed->frameRateOverridden);
}

TEST_F(MediaSettingsDialogTest, AudioAloneShowsNoVideoAndItsOwnDuration)
{
    const auto tone = Opened(Fixture("tone.wav"));
    ASSERT_TRUE(tone->HasAudio());
    ASSERT_FALSE(tone->HasVideo());
    const auto committed = Run(tone, [](MediaSettingsDialog& dialog) {
        EXPECT_FALSE(Shown(dialog, "groupBoxVideo"));
        EXPECT_TRUE(Shown(dialog, "groupBoxAudio"));
        EXPECT_EQ(Text(dialog, "labelValueAudioFormat"), QString("16-bit Mono"));
        EXPECT_EQ(Text(dialog, "labelValueAudioSampleRate"), QString("48000 Hz"));
        // Uncompressed sound has a computable bit rate: 48000 samples of 16 bits in one channel
        // make 768000 bits per second.
        EXPECT_EQ(Text(dialog, "labelValueAudioCodec"), QString("pcm_s16le (768 Kbps)"));
        EXPECT_EQ(Text(dialog, "labelValueContainer"), QString("Waveform Audio File Format (WAV)"));
        EXPECT_EQ(Text(dialog, "labelValueDuration"), QString("00:00:01:00"));
    });
    // OK was pressed without an edit, so nothing is committed; the rule for image sequences does
    // not extend to sound files.
    EXPECT_FALSE(committed);
}

TEST_F(MediaSettingsDialogTest, SixChannelsOfFloatSamples)
{
    const auto six = Opened(Fixture("six_float.wav"));
    Run(six, [](MediaSettingsDialog& dialog) {
        EXPECT_EQ(Text(dialog, "labelValueAudioFormat"), QString("32-bit Float 6 Channels"));
        // 9216 Kbps is 48000 samples per second times 32 bits times 6 channels.
        EXPECT_EQ(Text(dialog, "labelValueAudioCodec"), QString("pcm_f32le (9216 Kbps)"));
    });
}

// AAC decodes to 32-bit floating-point samples whatever sample size its container declares
// (an MP4 sample entry says 16 bits).
TEST_F(MediaSettingsDialogTest, AacShowsItsThirtyTwoBitFloatSamples)
{
    zdtest::TempFolder folder;
    // Covers the MP4 family under two suffixes and a bare AAC stream, which has no MP4 sample
    // entry that could declare a sample size.
    for (const char* name : {"tone.m4a", "tone.mp4", "tone.aac"}) {
        SCOPED_TRACE(name);
        const QString path = folder.Path(QString::fromLatin1(name));
        QProcess ffmpeg;
        // The sine source is mono and "-ac 2" makes it stereo, which is the layout expected below.
        // "-v error" keeps the error output short enough to serve as the failure message.
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1",
                      "-ac", "2", "-c:a", "aac", path});
        // Also fails when ffmpeg could not be started at all, so the program has to be on the
        // PATH. The limit is two minutes.
        ASSERT_TRUE(ffmpeg.waitForFinished(120000));
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        const auto tone = Opened(path);
        ASSERT_TRUE(tone->HasAudio());
        Run(tone, [](MediaSettingsDialog& dialog) {
            EXPECT_EQ(Text(dialog, "labelValueAudioFormat"), QString("32-bit Float Stereo"));
            EXPECT_EQ(Text(dialog, "labelValueAudioSampleRate"), QString("44100 Hz"));
        });
    }
}

TEST_F(MediaSettingsDialogTest, TwoAudioStreamsOfferAChooserThatUpdatesAllThreeRows)
{
    const auto two = Opened(Fixture("two_audio.mkv"));
    ASSERT_EQ(two->AudioStreamCount(), 2u);
    const auto committed = Run(two, [](MediaSettingsDialog& dialog) {
        auto* chooser = Child<QComboBox>(dialog, "comboBoxAudioStream");
        EXPECT_TRUE(chooser->isVisible());
        // An ASSERT inside the lambda leaves only the lambda; Run() would still press OK and
        // finish.
        ASSERT_EQ(chooser->count(), 2);
        EXPECT_EQ(chooser->itemText(0), QString("Audio 1"));
        EXPECT_EQ(chooser->itemText(1), QString("Audio 2 - Commentary"));
        EXPECT_EQ(chooser->currentIndex(), 0);
        EXPECT_EQ(Text(dialog, "labelValueAudioFormat"), QString("16-bit Mono"));
        EXPECT_EQ(Text(dialog, "labelValueAudioSampleRate"), QString("44100 Hz"));
        // 44100 samples of 16 bits make 705.6 Kbps, which is cut to 705 and not rounded to 706.
        EXPECT_EQ(Text(dialog, "labelValueAudioCodec"), QString("pcm_s16le (705 Kbps)"));
        EXPECT_EQ(Text(dialog, "labelValueContainer"), QString("Unknown Format"));
        // All three rows are compared again after the switch, since each of them describes the
        // chosen stream and a stale one would mix two streams.
        Choose(dialog, "comboBoxAudioStream", 1);
        EXPECT_TRUE(Text(dialog, "labelValueAudioFormat").endsWith("Stereo"));
        EXPECT_EQ(Text(dialog, "labelValueAudioSampleRate"), QString("32000 Hz"));
        EXPECT_EQ(Text(dialog, "labelValueAudioCodec"), QString("aac")); // the file tells no bit rate
    });
    ASSERT_TRUE(committed);
    // The index counts from zero while the labels count from one, so "Audio 2" is stream 1.
    // Choosing it is the only edit, and it is enough for OK to commit.
    EXPECT_EQ(committed->audioStreamIndex, 1u);
}

TEST_F(MediaSettingsDialogTest, AMissingFileOffersRelinkAndAReloadRefillsTheForm)
{
    zdtest::TempFolder files;
    // Nothing exists at this path yet, so opening the asset fails, but the path is already the one
    // the file will be copied to.
    const QString path = files.Path("later.mp4");
    const auto asset = Opened(path);
    Run(
        asset,
        [&](MediaSettingsDialog& dialog) {
            EXPECT_TRUE(Shown(dialog, "groupBoxRelink"));
            EXPECT_FALSE(Shown(dialog, "groupBoxInvalid"));
            QSignalSpy relinks(&dialog, &MediaSettingsDialog::Relink);
            // The button only announces the wish to relink; the test then plays the part of the
            // code that opened the dialog.
            Child<QToolButton>(dialog, "toolButtonRelink")->click();
            EXPECT_EQ(relinks.count(), 1);
            // The opener relinks, then asks for a reload.
            ASSERT_TRUE(QFile::copy(Fixture("clip.mp4"), path));
            asset->Reload(MediaAsset::ReloadOption_Reopen);
            // The asset is reopened before this signal, because the form is refilled from the
            // asset during the emit: the checks right after it run without waiting.
            emit dialog.Reload();
            EXPECT_FALSE(Shown(dialog, "groupBoxRelink"));
            EXPECT_EQ(Text(dialog, "labelValueVideoResolution"), QString("320 x 240"));
            EXPECT_EQ(Text(dialog, "labelValueContainer"), QString("MPEG-4"));
        },
        "toolButtonCancel");
}

// The file exists but cannot be read as media, which the form treats differently from a missing
// one: the invalid group appears and no relink is offered.
TEST_F(MediaSettingsDialogTest, AFileNoReaderTakesIsInvalid)
{
    const auto junk = Opened(Fixture("garbage.mp4"));
    Run(junk, [](MediaSettingsDialog& dialog) {
        EXPECT_TRUE(Shown(dialog, "groupBoxInvalid"));
        EXPECT_FALSE(Shown(dialog, "groupBoxRelink"));
        EXPECT_EQ(Child<QLabel>(dialog, "label_25")->text(), QString("The media could not be imported."));
    });
}

TEST_F(MediaSettingsDialogTest, HEVCVideoWarnsOnlyWithoutADecoder)
{
    const auto hevc = Opened(Fixture("hevc.mp4"));
    ASSERT_TRUE(hevc->HasVideo());
    Run(hevc, [](MediaSettingsDialog& dialog) {
        EXPECT_EQ(Text(dialog, "labelValueVideoCodec"), QString("hevc (Main)"));
        EXPECT_FALSE(Shown(dialog, "groupBoxCodec"));
        // The warning text is empty as well as hidden, so it is filled in only when it applies.
        EXPECT_TRUE(Text(dialog, "labelCodecWarning").isEmpty());
    });
    // The same opened asset is shown again and only the check has changed, so the dialog has to
    // ask for the decoder each time it opens. The check stays in force for the H.264 run below,
    // which shows that the codec is looked at too.
    SetHEVCAvailabilityCheck([] { return false; });
    Run(hevc, [](MediaSettingsDialog& dialog) {
        EXPECT_TRUE(Shown(dialog, "groupBoxCodec"));
        EXPECT_TRUE(Text(dialog, "labelCodecWarning")
                        .startsWith("Support for this video requires HEVC Video Extensions to be installed.<br><br>"));
    });
    // An H.264 movie never warns.
    Run(Opened(Fixture("clip.mp4")), [](MediaSettingsDialog& dialog) { EXPECT_FALSE(Shown(dialog, "groupBoxCodec")); });
}

TEST_F(MediaSettingsDialogTest, AMergedAssetWithoutItsOwnSoundShowsTheMergedPathAlone)
{
    const auto shots = Opened(Fixture("shot_001.png"), Fixture("shot_010.png"));
    shots->RelinkMergedAudio(Fixture("tone.wav").toStdWString());
    ASSERT_TRUE(shots->IsMerged());
    // Attaching outside sound makes the asset merged but does not give it audio of its own; the
    // form has to tell the two apart.
    ASSERT_FALSE(shots->HasAudio());
    Run(shots, [](MediaSettingsDialog& dialog) {
        EXPECT_TRUE(Shown(dialog, "groupBoxAudio"));
        EXPECT_EQ(Text(dialog, "labelAudio"), QString("Audio (Merged)"));
        EXPECT_TRUE(Shown(dialog, "lineEditAudioMergedPath"));
        EXPECT_EQ(Child<QLineEdit>(dialog, "lineEditAudioMergedPath")->text(), Fixture("tone.wav"));
        // These rows describe the asset's own audio stream. There is none, so they are hidden
        // while the group itself stays visible for the merged path.
        for (const char* row : {"labelValueAudioFormat", "labelValueAudioSampleRate", "labelValueAudioCodec",
                                "labelAudioFormat", "comboBoxAudioStream"})
            EXPECT_FALSE(Shown(dialog, row)) << row;
    });
}
