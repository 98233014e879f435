// The bin's "Merge Audio/Video" over real, opened and conformed media: which selections merge at
// once, which go through the merge dialog and which are refused, and the dialog's worker.

#include "support/BoxAnswerer.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/tovel/ConformedAudioFileHelper.h"
#include "media/MediaActions.h"
#include "media/MediaModel.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaTreeWidget.h"
#include "media/MergeAudioVideoDialog.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

using namespace kesp::ui::common;
using namespace kesp::ui::media;
using namespace kesp::ledra;
using kesp::tovel::ConformedAudioFileHelper;

namespace {

QString Fixture(const QString& name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + name; }

// This text and the next are compared whole with what the message boxes showed, so a change of
// wording in the action has to be repeated here.
const QString kNoSelection = QStringLiteral(
    "Please select at least 1 audio file (e.g. WAV) and at least 1 movie with audio to be merged with the audio file.");
const QString kFailure = QStringLiteral("The audio and video could not be merged.\n\nMake sure the selected items "
                                        "both have audio that is a recording of the same event.");

/// A mono 16-bit WAV of `seconds` of a quiet ramp at 8 kHz.
void WriteWav(const QString& path, int seconds)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const quint32 rate = 8000;
    // Two bytes per sample: the 61 seconds used below come to 976000 bytes of sound.
    const quint32 bytes = rate * 2 * quint32(seconds);
    QDataStream out(&file);
    // WAV numbers are little-endian, while QDataStream writes big-endian unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    // The tags go out as raw bytes, because streaming a `const char*` with << would put a length
    // in front of the text.
    out.writeRawData("RIFF", 4);
    // The size field counts everything after itself: 4 bytes of "WAVE", 24 of the format chunk and
    // 8 of the data chunk's header make 36, plus the samples.
    out << quint32(36 + bytes);
    out.writeRawData("WAVEfmt ", 8);
    // In order: chunk size, PCM, one channel, sample rate, bytes per second, bytes per frame, bits
    // per sample. The fixed-width casts matter, since each argument is written at exactly the
    // width of its type.
    out << quint32(16) << quint16(1) << quint16(1) << rate << rate * 2 << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << bytes;
    for (quint32 i = 0; i < bytes / 2; ++i)
        out << qint16((i * 37) % 2000 - 1000);
}

class MergeAudioVideoFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before the first Loaded(), which opens its assets with the default backend.
        AbstractMediaBackend::SetDefault(std::make_shared<tso::media::QvMediaBackend>());
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        project = Project::Create(settings);
        folder = BinFolder::Create(L"Takes");
        project->Bin()->AppendFolder(folder);
        // The movie is the only asset put in "Takes"; the others go to the bin's root. That lets a
        // test tell whether a merged asset was filed beside its movie or in the root.
        movie = Loaded(Fixture("take.mp4"), folder);
        recording = Loaded(Fixture("take_delayed.wav"), nullptr);
        otherMovie = Loaded(Fixture("clip.mp4"), nullptr);
        // Written at run time; its length makes the action go through the dialog even with a
        // single movie.
        WriteWav(files.Path("long.wav"), 61);
        longRecording = Loaded(files.Path("long.wav"), nullptr);
        // Its sound is left unconformed, which is the state the action reports as still loading.
        loading = Loaded(Fixture("tone.wav"), nullptr, false);
        merged = Loaded(Fixture("clip.mp4"), nullptr);
        merged->RelinkMergedAudio(Fixture("tone.wav").toStdWString());
        document->SetProject(project);
        model = MediaModel::Create(document);
        panel = std::make_unique<MediaPanelWidget>(model, qvtl::QvID::Generate(), nullptr);
        panel->resize(400, 600);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    void TearDown() override
    {
        // The panel goes first, while the model and document it displays still exist, and the undo
        // steps are dropped before the project is released. The default backend is shared by the
        // whole process, so it is reset for the next test.
        panel.reset();
        document->CommandProcessor().UndoStack()->clear();
        AbstractMediaBackend::SetDefault(nullptr);
        QTest::qWait(400); // the search field's fading clear button
    }

    /// An opened media asset filed in `into`, its sound conformed to 48 kHz unless `conform` is false.
    std::shared_ptr<MediaAsset> Loaded(const QString& path, const std::shared_ptr<BinFolder>& into, bool conform = true)
    {
        auto asset = MediaAsset::Create(path.toStdWString());
        asset->Open(AbstractMediaBackend::Default());
        if (conform) {
            // Matching needs the sound as conformed samples, so the file is made here at 48 kHz
            // and then marked available on the asset. Skipping both calls is what leaves an asset
            // "loading".
            const auto result = ConformedAudioFileHelper::CreateConformedAudioFile(
                asset, 48000, cache.Path().toStdWString(), nullptr, nullptr, L"cvmc");
            EXPECT_TRUE(ConformedAudioFileHelper::SetAudioSamplesAvailable(asset, 48000, result)) << path.toStdString();
        }
        (into ? into : project->Bin())->AppendAsset(asset);
        // Filing an asset in a bin folder and listing it among the project's assets are separate
        // steps, and both are done here.
        project->Assets().All().PushBack(asset);
        return asset;
    }
    void Select(std::initializer_list<std::shared_ptr<MediaAsset>> assets)
    {
        // Clears the old selection first, so that exactly the given assets end up selected. They
        // must already have an item in the tree.
        panel->Tree()->clearSelection();
        for (const auto& asset : assets)
            panel->Tree()->ItemForID(asset->ID())->setSelected(true);
    }
    // QUndoStack counts undone steps too until a new one replaces them, so this number does not
    // drop after undo().
    int Steps() const { return document->CommandProcessor().UndoStack()->count(); }

    zdtest::TempFolder files;
    zdtest::TempFolder cache;
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<BinFolder> folder;
    std::shared_ptr<MediaAsset> movie, recording, otherMovie, longRecording, loading, merged;
    std::shared_ptr<MediaModel> model;
    std::unique_ptr<MediaPanelWidget> panel;
};

} // namespace

TEST_F(MergeAudioVideoFlowTest, TheActionIsInTheContextMenuAndMarkedAsTracked)
{
    QAction* action = panel->Actions()->MergeAudioVideoAction();
    ASSERT_TRUE(panel->Actions()->ContextMenu()->actions().contains(action));
    EXPECT_EQ(action->text(), QString("Merge Audio/Video"));
    EXPECT_EQ(action->property("track-action"), QVariant(true));
    EXPECT_EQ(action->property("tracked-action-event-name"), QVariant("merge audio video requested"));
    // One row can never make a pair, so the action is greyed out; with two it is enabled, and the
    // finer checks wait until it is run.
    Select({movie});
    EXPECT_FALSE(action->isEnabled());
    Select({movie, recording});
    EXPECT_TRUE(action->isEnabled());
}

TEST_F(MergeAudioVideoFlowTest, SelectionsThatCannotMergeAreRefusedWithTheirReason)
{
    struct Case {
        const char* what;
        // An initializer_list does not own its elements. Here the lists are initialized directly
        // inside the `cases` array, which keeps their elements alive as long as the array; a list
        // copied out to live longer would dangle.
        std::initializer_list<std::shared_ptr<MediaAsset>> selection;
        QStringList boxes;
    };
    const Case cases[] = {
        {"one row", {movie}, {}},
        {"one of two already merged", {merged, recording}, {kNoSelection}},
        {"two movies, no audio file", {movie, otherMovie}, {kNoSelection}},
        {"audio still loading", {movie, loading}, {"Please wait for the assets to finish loading."}},
        {"another event's sound", {otherMovie, recording}, {kFailure}},
    };
    for (const Case& c : cases) {
        Select(c.selection);
        // Must exist before the action runs, since a message box blocks until it is answered. A
        // new one per case keeps the recorded texts apart.
        zdtest::BoxAnswerer boxes(QMessageBox::Ok);
        // Called directly and not through the action: for the single row the action is disabled,
        // and trigger() would do nothing. The call itself has to return without a box.
        panel->Actions()->MergeAudioVideo();
        EXPECT_EQ(boxes.texts, c.boxes) << c.what;
        EXPECT_EQ(Steps(), 0) << c.what;
    }
}

TEST_F(MergeAudioVideoFlowTest, OneMovieAndItsSoundMergeAtOnceBesideTheMovieAndAreSelected)
{
    // The sound is named before the movie to show that the merge does not depend on that order.
    Select({recording, movie});
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    panel->Actions()->MergeAudioVideoAction()->trigger();
    EXPECT_TRUE(boxes.texts.isEmpty());
    // "Takes" held the movie alone, so a second asset there means the result was filed beside it.
    ASSERT_EQ(folder->Assets().size(), 2u);
    const auto result = std::dynamic_pointer_cast<MediaAsset>(folder->Assets().back());
    ASSERT_TRUE(result && result->IsMerged());
    EXPECT_EQ(result->Name(), std::wstring(L"take.mp4 (Merged)"));
    // The recording is shifted by half a second against the movie; the match may be off by one
    // millisecond, or 48 samples at 48 kHz.
    EXPECT_NEAR(result->MergedAudioOffset(), 0.5, 0.001);
    EXPECT_EQ(Steps(), 1);
    const auto selected = panel->Tree()->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front(), panel->Tree()->ItemForID(result->ID()));
}

TEST_F(MergeAudioVideoFlowTest, LongAudioOrSeveralMoviesGoThroughTheDialog)
{
    using Selection = std::initializer_list<std::shared_ptr<MediaAsset>>;
    for (const Selection& selection : {Selection{movie, longRecording}, Selection{movie, otherMovie, recording}}) {
        Select(selection);
        bool shown = false;
        // The dialog closes by itself once its worker is done.
        QTimer::singleShot(0, [&] { shown = qobject_cast<MergeAudioVideoDialog*>(QApplication::activeModalWidget()); });
        zdtest::BoxAnswerer boxes(QMessageBox::Ok);
        panel->Actions()->MergeAudioVideo();
        EXPECT_TRUE(shown);
        if (selection.size() == 3) {
            // take.mp4 found its sound; clip.mp4 did not and is left alone. The dialog files its
            // merged assets in the bin's root.
            EXPECT_TRUE(boxes.texts.isEmpty());
            ASSERT_FALSE(project->Bin()->Assets().empty());
            const auto result = std::dynamic_pointer_cast<MediaAsset>(project->Bin()->Assets().back());
            ASSERT_TRUE(result);
            EXPECT_TRUE(result->IsMerged());
            EXPECT_EQ(result->Name(), std::wstring(L"take.mp4 (Merged)"));
            EXPECT_EQ(Steps(), 1);
        } else {
            // The generated ramp has nothing in common with the movie's sound, so the dialog ends
            // without a merge. This selection runs first and leaves the undo stack empty, which
            // the count of one step in the other branch relies on.
            EXPECT_EQ(boxes.texts, QStringList{kFailure});
            EXPECT_EQ(Steps(), 0);
        }
    }
}

TEST_F(MergeAudioVideoFlowTest, CancellingTheDialogFilesNothing)
{
    // The root already holds the other assets from SetUp(), so the comparison is with this count
    // and not with zero.
    const std::size_t rootAssets = project->Bin()->Assets().size();
    auto* dialog = new MergeAudioVideoDialog(model, {movie, otherMovie}, {recording, longRecording}, panel.get());
    int emitted = 0;
    QObject::connect(dialog, &MergeAudioVideoDialog::SignalInsertedAssets, dialog, [&emitted] { ++emitted; });
    QObject::connect(dialog, &MergeAudioVideoDialog::SignalNoMerges, dialog, [&emitted] { ++emitted; });
    // The click is queued before exec() and handled once the dialog's loop runs, while the work is
    // meant to be under way.
    QTimer::singleShot(0, dialog, [dialog] { dialog->CancelButton()->click(); });
    EXPECT_EQ(dialog->exec(), int(QDialog::Rejected));
    // Neither signal may come: a cancelled run is not the same as a run that found no merges.
    EXPECT_EQ(emitted, 0);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(folder->Assets().size(), 1u);
    EXPECT_EQ(project->Bin()->Assets().size(), rootAssets);
}

TEST_F(MergeAudioVideoFlowTest, TheDialogShowsTheProgressOfEveryPair)
{
    auto* dialog = new MergeAudioVideoDialog(model, {movie, otherMovie}, {recording}, panel.get());
    // Its first report comes at once when matching starts: a dialog not shown yet must not
    // have started, or a caller connecting after making it would miss reports.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    QList<int> values;
    QObject::connect(dialog, &MergeAudioVideoDialog::SignalWorkerProgress, dialog,
                     [&values, dialog](int32_t, int32_t) { values << dialog->ProgressBar()->value(); });
    QList<QList<qvtl::QvID>> inserted;
    QObject::connect(dialog, &MergeAudioVideoDialog::SignalInsertedAssets, dialog,
                     [&inserted](const QList<qvtl::QvID>& ids) { inserted << ids; });
    EXPECT_EQ(dialog->exec(), int(QDialog::Accepted));
    // (0, 2) first, then one at the start of each movie and one after each pair, then (2, 2).
    EXPECT_EQ(values, (QList<int>{0, 0, 1, 1, 2, 2}));
    ASSERT_EQ(inserted.size(), 1);
    // Both movies were tried, but only take.mp4 matches the recording.
    EXPECT_EQ(inserted.front().size(), 1);
}

TEST_F(MergeAudioVideoFlowTest, TwoVideosAndThreeAudiosReportEveryPairAndMergeInOneUndoStep)
{
    // The same file as `loading`, but with its sound conformed, so it can take part in matching.
    const auto tone = Loaded(Fixture("tone.wav"), nullptr);
    struct RestorePreference {
        // The preference lives outside the fixture, so a destructor puts it back to 25 even when
        // an ASSERT leaves the test early.
        ~RestorePreference() { KespUserPref::SetValue("Options", "MergeAudioVideoMinCorrelation", 25); }
    } restore;
    struct Case {
        int preference; ///< percent, as stored
        int merged; ///< assets the run makes
    };
    // Above 100 acts as 100 (no pair correlates perfectly); below 0 as 0 (each video takes its
    // best audio).
    for (const Case& c : {Case{150, 0}, Case{-5, 2}}) {
        // The order of the two cases matters: the first leaves no undo step, while the second
        // leaves one that still counts after undo().
        SCOPED_TRACE(c.preference);
        KespUserPref::SetValue("Options", "MergeAudioVideoMinCorrelation", c.preference);
        const std::size_t rootAssets = project->Bin()->Assets().size();
        auto* dialog =
            new MergeAudioVideoDialog(model, {movie, otherMovie}, {recording, longRecording, tone}, panel.get());
        QList<QPair<int, int>> reports;
        QObject::connect(dialog, &MergeAudioVideoDialog::SignalWorkerProgress, dialog,
                         [&reports](int32_t value, int32_t maximum) { reports << qMakePair(value, maximum); });
        QList<QList<qvtl::QvID>> inserted;
        int none = 0;
        QObject::connect(dialog, &MergeAudioVideoDialog::SignalInsertedAssets, dialog,
                         [&inserted](const QList<qvtl::QvID>& ids) { inserted << ids; });
        QObject::connect(dialog, &MergeAudioVideoDialog::SignalNoMerges, dialog, [&none] { ++none; });
        EXPECT_EQ(dialog->exec(), int(QDialog::Accepted)) << "the dialog closes by itself";
        EXPECT_EQ(
            reports,
            (QList<QPair<int, int>>{{0, 6}, {0, 6}, {1, 6}, {2, 6}, {3, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}, {6, 6}}));
        EXPECT_EQ(project->Bin()->Assets().size(), rootAssets + std::size_t(c.merged));
        if (c.merged == 0) {
            EXPECT_EQ(none, 1);
            EXPECT_TRUE(inserted.isEmpty());
            EXPECT_EQ(Steps(), 0) << "no empty undo step";
            continue;
        }
        EXPECT_EQ(none, 0);
        ASSERT_EQ(inserted.size(), 1);
        EXPECT_EQ(inserted.front().size(), c.merged);
        ASSERT_EQ(Steps(), 1);
        QUndoStack* stack = document->CommandProcessor().UndoStack();
        EXPECT_EQ(stack->text(0), QStringLiteral("Merge Audio/Video"));
        stack->undo();
        EXPECT_EQ(project->Bin()->Assets().size(), rootAssets) << "one step undoes every merged asset";
    }
}
