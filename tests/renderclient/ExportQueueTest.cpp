// The export queue as the editor runs it: the document's kind of task manager with the built
// render client behind its client manager, tasks of a small shot written as snapshots, preset
// files in the preset folder, real local sockets, shared memory and output files.

#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "exporter/ClientProcess.h"
#include "exporter/ClientProcessManager.h"
#include "exporter/ExportPresetManager.h"
#include "exporter/ExportTask.h"
#include "exporter/ExportTaskManager.h"
#include "exporter/Server.h"
#include "exporter/presets/ImageSequenceExportPreset.h"
#include "exporter/presets/MOVExportPreset.h"
#include "exporter/presets/MP4ExportPreset.h"
#include "exporter/presets/WAVExportPreset.h"
#include "exportpanel/ExportPresetActions.h"
#include "exportpanel/ExportPresetDialog.h"
#include "exportpanel/ExportPresetItemModel.h"
#include "exportpanel/ExportPresetPropertiesTreeView.h"
#include "exportpanel/ExportPresetTreeView.h"
#include "inspector/editors/DimensionsEditorWidget.h"

#include "ClientShot.h"

#include "support/InstalledPaths.h"
#include "support/ModalDialogAnswer.h"
#include "support/TempFolder.h"
#include "support/ThisProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>

using namespace kesp::ui::exporter;
using namespace kesp::ledra;
using kesp::ui::common::AsyncTask;
using namespace zdtest::clientshot;
using kesp::ui::common::AsyncTaskQueue;

namespace {

// Frame numbers count from 0, so a movie of this length ends with CurrentFrame at 49.
constexpr int kMovieFrames = 50;

// Gives each test a preset folder with two presets, "Movie" and "Stills", and helpers that write a
// shot, wrap it in a task and wait on the event loop. MakeManager is left to the test, since one
// of them first adds more preset files.
class ExportQueueTest : public zdtest::OwnRuntimeFolderTest {
protected:
    // The order matters: the folder is made, InstalledPaths points the program at it, and
    // PresetsDirectory is checked to have followed before WritePresets runs, so that no preset
    // lands in a folder outside the test's own.
    void SetUp() override
    {
        OwnRuntimeFolderTest::SetUp();
        // The preset folder is an installation path; the registry stand-in names it.
        ASSERT_TRUE(QDir().mkpath(folder.Path("presets")));
        m_installed = std::make_unique<zdtest::InstalledPaths>("ExportPresets", folder.Path("presets"));
        ASSERT_EQ(ExportPreset::PresetsDirectory(), folder.Path("presets"));
        WritePresets();
    }
    // Lets the manager go while the preset folder's entry and the runtime folder still stand. The
    // base class comes last, the reverse of SetUp.
    void TearDown() override
    {
        manager.reset();
        m_installed.reset();
        OwnRuntimeFolderTest::TearDown();
    }

    // Builds the file in the form that CreateFromXml reads back: one root element named Preset
    // with the preset's values under it. The function returns void because ASSERT_EQ needs that.
    static void WritePreset(ExportPreset& preset, const QString& path)
    {
        XmlDocument document;
        document.AppendXmlDeclaration();
        XmlNode root = document.AppendRootElementNode(QStringLiteral("Preset"));
        preset.WriteXml(root);
        ASSERT_EQ(document.WriteFile(path), XmlDocument::WriteOk);
    }
    void WritePresets()
    {
        // Each _useSource flag makes the export take that value from the shot, so tasks with these
        // presets come out at the shot's 160 x 90.
        MP4ExportPreset movie;
        for (const char* flag : {"width_useSource", "height_useSource", "frameRate_useSource"})
            movie.Properties()->SetStaticValue(flag, PropertyValue(true));
        // The file name is the link to the tasks, which name their preset by the strings "Movie"
        // and "Stills".
        WritePreset(movie, ExportPreset::PresetFilePath("Movie"));
        ImageSequenceExportPreset stills;
        for (const char* flag : {"width_useSource", "height_useSource"})
            stills.Properties()->SetStaticValue(flag, PropertyValue(true));
        WritePreset(stills, ExportPreset::PresetFilePath("Stills"));
    }

    /// Writes a snapshot of the shot as the export task does; returns its path.
    QString WriteSnapshot(int frames)
    {
        ShotProject made(frames);
        // Keeps the composition after the project made here is gone, since MakeTask needs its ID
        // for the range.
        shot = made.shot;
        // The counter gives each snapshot a file of its own, Shot_1.cvxs, Shot_2.cvxs and so on. A
        // cancelled task takes its snapshot away with it, which must not touch the file of
        // another.
        const QString path = folder.Path(QStringLiteral("Shot_%1.cvxs").arg(++m_snapshots));
        made.WriteSnapshot(path);
        return path;
    }

    // Builds a task ready to be queued. WriteSnapshot has to run before the range is filled in,
    // because it replaces `shot`, whose ID becomes the timeline's. The range is half open: 0 to 50
    // renders frames 0 to 49.
    std::shared_ptr<ExportTask> MakeTask(const QString& name, const QString& preset, const QString& output,
                                         int frames = kFrames)
    {
        auto task = std::make_shared<ExportTask>(name, QStringLiteral("Harbour"), output);
        task->SetSnapshotPath(WriteSnapshot(frames));
        ExportTask::Range range;
        range.timelineId = shot->ID();
        range.startFrame = 0;
        range.endFrame = frames;
        task->SetRenderRange(range);
        task->SetPresetName(preset);
        return task;
    }

    void MakeManager()
    {
        delegate = std::make_unique<BuiltClientQueueDelegate>();
        manager = std::make_shared<ExportTaskManager>(5000, delegate.get());
    }

    // Turns the event loop in steps of 5 ms, so that signals, timers and sockets of the test
    // thread go on working during the wait. The condition is asked once more at the end, so one
    // met in the last step counts; it must bear being called many times.
    static bool WaitFor(const std::function<bool()>& done, int timeoutMs = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < timeoutMs)
            QTest::qWait(5);
        return done();
    }

    // Held by pointer so that TearDown can end it at a set point, ahead of the base class.
    std::unique_ptr<zdtest::InstalledPaths> m_installed;
    zdtest::TempFolder folder;
    int m_snapshots = 0;
    // The composition of the latest snapshot; each call of WriteSnapshot replaces it.
    std::shared_ptr<CompositionAsset> shot;
    // The manager gets a raw pointer to this object. Members are destroyed in reverse order, so
    // the delegate, declared ahead of the manager, outlives it.
    std::unique_ptr<BuiltClientQueueDelegate> delegate;
    std::shared_ptr<ExportTaskManager> manager;
};

} // namespace

// Records the signals of one run of the queue as they come, then checks their order, the progress,
// the shared-memory preview and the files.
TEST_F(ExportQueueTest, TwoTasksRunOneAfterTheOtherInTheClientWithProgressAndPreviews)
{
    MakeManager();
    auto movie = MakeTask("Movie task", "Movie", folder.Path("shot.mp4"), kMovieFrames);
    auto stills = MakeTask("Stills task", "Stills", folder.Path("stills"));
    manager->AppendTask(movie);
    manager->AppendTask(stills);

    // Each state change in order, and the preview as the panel reads it.
    std::vector<std::pair<QString, AsyncTask::State>> changes;
    AsyncTask::State movieWhenStillsStarted = AsyncTask::State_Inactive;
    // Reads the movie's state at the moment the stills start; read after the run, it would be
    // Finished in either order.
    QObject::connect(stills.get(), &AsyncTask::StateHasChanged, [&](AsyncTask::State state) {
        if (state == AsyncTask::State_Starting)
            movieWhenStillsStarted = movie->CurrentState();
    });
    std::map<QString, std::vector<int>> progress;
    QByteArray preview;
    int previews = 0;
    for (const auto& task : {movie, stills}) {
        // The task's own connections hold no share of it (that would keep it alive for ever).
        AsyncTask* const sender = task.get();
        // Copied into the lambdas below, as this variable ends with each pass of the loop while
        // the connections live on.
        const QString name = task->Name();
        QObject::connect(sender, &AsyncTask::StateHasChanged,
                         [&changes, name](AsyncTask::State state) { changes.emplace_back(name, state); });
        QObject::connect(sender, &AsyncTask::ProgressValueChanged,
                         [&progress, sender, name] { progress[name].push_back(sender->ProgressValue()); });
    }
    // The panel holds the segment from the task's start, so that the last preview outlives the
    // client's task.
    QSharedMemory segment(movie->ID().toString());
    QTimer attacher;
    attacher.setInterval(1);
    // The segment may not exist yet when the timer starts, so attaching is tried each millisecond
    // until it succeeds.
    QObject::connect(&attacher, &QTimer::timeout, [&] {
        if (segment.isAttached() || segment.attach(QSharedMemory::ReadOnly))
            attacher.stop();
    });
    attacher.start();
    // Three bytes a pixel. The conditions run left to right (attached, large enough, locked), so a
    // lock is taken just when the copy follows. The QByteArray constructor copies the bytes, and
    // the result stays valid after unlock and detach.
    const auto readPreview = [&] {
        const int bytes = movie->PreviewWidth() * movie->PreviewHeight() * 3;
        if (!segment.isAttached() || segment.size() < bytes || !segment.lock())
            return;
        preview = QByteArray(static_cast<const char*>(segment.constData()), bytes);
        segment.unlock();
    };
    QObject::connect(movie.get(), &ExportTask::HasPreviewImage, [&] {
        ++previews;
        readPreview();
    });
    // Set up before Start, so that the signal is caught however early the queue ends.
    QSignalSpy finished(&manager->Queue(), &AsyncTaskQueue::AllTasksHaveFinished);
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(WaitFor([&] { return !finished.isEmpty(); }, 120000));
    ASSERT_EQ(movie->CurrentState(), AsyncTask::State_Finished) << movie->Warnings().join("\n").toStdString();
    ASSERT_EQ(stills->CurrentState(), AsyncTask::State_Finished) << stills->Warnings().join("\n").toStdString();
    EXPECT_TRUE(movie->Warnings().isEmpty()) << movie->Warnings().join("\n").toStdString();

    // One after the other: the stills start once the movie has finished.
    const auto at = [&](const QString& name, AsyncTask::State state) {
        // Index of the first such change, or the length of the list when there is none, so a movie
        // that did not reach Started fails the comparison.
        return std::find(changes.begin(), changes.end(), std::make_pair(name, state)) - changes.begin();
    };
    EXPECT_EQ(movieWhenStillsStarted, AsyncTask::State_Finished);
    EXPECT_LT(at("Movie task", AsyncTask::State_Started), at("Movie task", AsyncTask::State_Finishing));

    // Progress rises to 100.
    for (const char* name : {"Movie task", "Stills task"}) {
        const auto& values = progress[name];
        ASSERT_FALSE(values.empty()) << name;
        // Equal neighbours pass: a repeated value is allowed, a step back is not.
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << name;
        EXPECT_EQ(values.back(), 100) << name;
    }

    // The preview: the shot scaled into 240 x 135.
    EXPECT_GE(previews, 1);
    // A second read after the run takes the last picture from the segment, which exists as long as
    // this process stays attached.
    readPreview();
    ASSERT_TRUE(segment.isAttached());
    // At least, not exactly: the system may round a segment up to whole pages.
    EXPECT_GE(segment.size(), 240 * 135 * 3);
    EXPECT_TRUE(segment.detach());
    // 160 x 90 fills 240 x 135 at a factor of 1.5 with no bars, which makes 97200 bytes.
    ASSERT_EQ(preview.size(), 240 * 135 * 3);
    // The preview has been scaled up, and its limit is lower than the 38 dB asked of the movie
    // below.
    EXPECT_GE(LumaPsnr(preview, ExpectedFrame(240, 135)), 30.0);
    EXPECT_EQ(movie->CurrentFrame(), kMovieFrames - 1);

    // The movie's frames and the stills.
    const QByteArray probe =
        RunTool("ffprobe",
                {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                 "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", folder.Path("shot.mp4")});
    EXPECT_EQ(probe.trimmed(), QByteArray("h264,160,90,") + QByteArray::number(kMovieFrames));
    const QByteArray decoded =
        RunTool("ffmpeg", {"-v", "error", "-i", folder.Path("shot.mp4"), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(decoded.size(), kWidth * kHeight * 3 * kMovieFrames);
    // The shot does not move, so one expected frame serves for all 50.
    const QByteArray expected = ExpectedFrame(kWidth, kHeight);
    for (int frame = 0; frame < kMovieFrames; ++frame)
        EXPECT_GE(LumaPsnr(decoded.mid(frame * expected.size(), expected.size()), expected), 38.0) << frame;
    const QStringList pngs = QDir(folder.Path("stills")).entryList({"*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(pngs.size(), kFrames);
    QImage first(QDir(folder.Path("stills")).filePath(pngs.front()));
    ASSERT_EQ(first.size(), QSize(kWidth, kHeight));
    // PNG is lossless, so the backdrop near the corner and the red at the centre have to be exact.
    EXPECT_EQ(first.pixelColor(5, 5), QColor(kBackdrop[0], kBackdrop[1], kBackdrop[2]));
    EXPECT_EQ(first.pixelColor(80, 45), QColor(kRed[0], kRed[1], kRed[2]));
}

TEST_F(ExportQueueTest, AUserCopyOfTheShippedMoviePresetExportsAtItsOwnSize)
{
    // The shipped presets in the folder, loaded by the document as it takes the queue.
    const QDir shipped(QDir::cleanPath(QStringLiteral(ZD_TEST_DATA_DIR "/../../../resources/presets")));
    // QFile::copy refuses to overwrite, so a shipped preset must not share its name with one that
    // SetUp wrote.
    for (const QString& name : shipped.entryList({"*.cvxp"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), ExportPreset::PresetFilePath(QFileInfo(name).baseName())));
    MakeManager();
    kesp::ui::common::KespDocument document;
    // From here on the queue and the document must share one preset manager, which the next checks
    // confirm.
    document.SetExportTaskManager(manager);
    const auto presets = document.ExportPresetManager();
    ASSERT_TRUE(presets);
    ASSERT_EQ(manager->PresetManager(), presets);
    EXPECT_EQ(presets->LastErrorMessage(), QString());
    const auto youtube = presets->DefaultPreset();
    ASSERT_TRUE(youtube);
    ASSERT_EQ(youtube->Name(), QStringLiteral("YouTube 1080p HD"));
    ASSERT_FALSE(youtube->IsUserCreated());

    // The user's copy at 640 x 360, stored beside it under a free name.
    const auto copy = youtube->Clone();
    // The clone counts as user-created although its source does not, and it takes a new size
    // without touching the shipped preset.
    ASSERT_TRUE(copy->IsUserCreated());
    copy->Properties()->SetStaticValue("width", PropertyValue(640));
    copy->Properties()->SetStaticValue("height", PropertyValue(360));
    // Renames the copy when its name is taken, so what follows goes by copy->Name() and not by the
    // name it was cloned with.
    ASSERT_TRUE(presets->AddPreset(copy)) << presets->LastErrorMessage().toStdString();
    EXPECT_EQ(copy->Name(), QStringLiteral("YouTube 1080p HD[2]"));
    ASSERT_TRUE(QFileInfo::exists(ExportPreset::PresetFilePath(copy->Name())));

    constexpr int frames = 30;
    auto task = MakeTask("Small movie", copy->Name(), folder.Path("small.mp4"), frames);
    // Task and preset are linked both ways, on top of the preset name given to MakeTask.
    task->SetPreset(copy);
    copy->AddTask(task);
    manager->AppendTask(task);
    QSignalSpy finished(&manager->Queue(), &AsyncTaskQueue::AllTasksHaveFinished);
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(WaitFor([&] { return !finished.isEmpty(); }, 120000));
    ASSERT_EQ(task->CurrentState(), AsyncTask::State_Finished) << task->Warnings().join("\n").toStdString();

    // The client wrote the copy's size, every frame and the sound track.
    const QByteArray video =
        RunTool("ffprobe",
                {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                 "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", folder.Path("small.mp4")});
    // 640 x 360 is the copy's size, while the shot is 160 x 90, so the stored preset did reach the
    // client.
    EXPECT_EQ(video.trimmed(), QByteArray("h264,640,360,") + QByteArray::number(frames));
    const QByteArray audio = RunTool("ffprobe",
                                     {"-v", "error", "-select_streams", "a", "-show_entries", "stream=codec_name",
                                      "-of", "csv=p=0", folder.Path("small.mp4")});
    // Comparing with the single word also rules out a second sound track.
    EXPECT_EQ(audio.trimmed(), QByteArray("aac"));
}

namespace {

/// The view index of the child row labelled `label` under the section labelled `section`.
QModelIndex PropertyCell(const QAbstractItemModel& model, const QString& section, const QString& label, int column)
{
    // The model has two levels, section headings and the properties below them. Rows are matched
    // by the text in column 0 and returned in the column asked for. When nothing matches, the
    // result is an invalid index, whose data() is an empty value.
    for (int top = 0; top < model.rowCount(); ++top) {
        const QModelIndex heading = model.index(top, 0);
        if (heading.data().toString() != section)
            continue;
        for (int row = 0; row < model.rowCount(heading); ++row) {
            const QModelIndex child = model.index(row, 0, heading);
            if (child.data().toString() == label)
                return child.sibling(row, column);
        }
    }
    return {};
}

} // namespace

// Goes from the menu to the finished files: makes the MOV preset in the dialog, checks it in the
// list and on disk, adds a WAV preset in code, then exports through both in one run of the queue.
TEST_F(ExportQueueTest, AQuickTimePresetMadeInThePresetListExportsProResAndAWavPresetItsRate)
{
    MakeManager();
    // Starts without the two presets that SetUp wrote to the folder, so the count of 1 further
    // down is the new preset alone.
    auto presets = std::make_shared<ExportPresetManager>();
    const auto shortcuts = kesp::ui::common::ShortcutsController::Create(5000, true);
    const auto actions = std::make_shared<ExportPresetActions>(*shortcuts);
    ExportPresetTreeView list;
    list.SetActions(actions);
    list.SetPresetManager(presets);
    list.SetTaskManager(manager);
    list.resize(800, 400);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.UpdateActions();
    QAction* quickTime = nullptr;
    // Searches by the format an entry carries, so its position does not matter; the wording is
    // checked separately.
    for (QAction* entry : actions->CreatePresetMenu()->actions()) {
        if (entry->data().value<PresetFormat>().type == "MOV")
            quickTime = entry;
    }
    ASSERT_NE(quickTime, nullptr);
    EXPECT_EQ(quickTime->text(), "QuickTime (.mov)");

    // Create Preset > QuickTime: ProRes 422 (HQ), the size unticked from the source at 1280 x 720.
    bool edited = false;
    // The second lambda opens the modal dialog; the first is handed it and ends each of its paths
    // by clicking OK or Cancel. A dialog left open would hold up the test.
    ASSERT_TRUE(zdtest::AnswerModalDialog<ExportPresetDialog>(
        [&](ExportPresetDialog* dialog) {
            ExportPresetPropertiesTreeView* tree = dialog->PropertiesTree();
            QAbstractItemModel& model = *tree->model();
            // Column 1 holds the value or its editor, column 2 the Use Source box.
            const QModelIndex codecCell = PropertyCell(model, "Video", "Codec", 1);
            auto* codec = qobject_cast<kesp::ui::kivo::IntegerComboBox*>(tree->indexWidget(codecCell));
            if (!codec) {
                ADD_FAILURE() << "no codec editor";
                dialog->CancelButton()->click();
                return;
            }
            // findText gives -1 for an unknown text, which would leave no codec chosen; the stored
            // value is checked after the dialog has closed.
            codec->setCurrentIndex(codec->findText("Apple ProRes 422 (HQ)"));
            const QModelIndex size = PropertyCell(model, "Video", "Dimensions", 2);
            EXPECT_EQ(size.sibling(size.row(), 1).data().toString(), "From Source");
            EXPECT_TRUE(size.sibling(size.row(), 1).data(Qt::FontRole).value<QFont>().italic());
            // Unticking brings in the size editor, which need not be there at once, hence the
            // wait. The widget is fetched anew on each try, because the one behind the index may
            // change.
            model.setData(size, Qt::Unchecked, Qt::CheckStateRole);
            kesp::ui::common::DimensionsEditorWidget* dimensions = nullptr;
            const bool shown = WaitFor(
                [&] {
                    dimensions = qobject_cast<kesp::ui::common::DimensionsEditorWidget*>(
                        tree->indexWidget(size.sibling(size.row(), 1)));
                    return dimensions && dimensions->isVisible() && dimensions->isEnabled();
                },
                20000);
            if (!shown) {
                ADD_FAILURE() << "no size editor after unticking Use Source";
                dialog->CancelButton()->click();
                return;
            }
            // The link goes off first so that the two values are set independently: 1280 must not
            // alter the height.
            dimensions->LinkButton()->setChecked(false);
            dimensions->WidthSpinBox()->setValue(1280);
            dimensions->HeightSpinBox()->setValue(720);
            // Read before the click closes the dialog. The flag stays false on the early returns,
            // so the ASSERT after the dialog stops the test in those cases.
            edited = dialog->OkButton()->isEnabled();
            dialog->OkButton()->click();
        },
        [&] { quickTime->trigger(); }));
    ASSERT_TRUE(edited);
    ASSERT_EQ(presets->Presets().size(), 1u);
    const ExportPresetPtr mov = presets->Presets().front();
    const auto value = [](const ExportPresetPtr& preset, const char* key) {
        return preset->Properties()->StaticValue(key);
    };
    // The codec is stored as a number: the entry chosen by its text above is kept as 3.
    EXPECT_TRUE(PropertyValuesEqual(value(mov, "videoCodec"), PropertyValue(3)));
    EXPECT_TRUE(PropertyValuesEqual(value(mov, "width"), PropertyValue(1280)));
    EXPECT_TRUE(PropertyValuesEqual(value(mov, "height"), PropertyValue(720)));
    EXPECT_FALSE(mov->UsesSource("width"));

    // The list's row: format, size and the rate that follows the source.
    const QModelIndex row = list.PresetModel()->IndexOfPreset(mov);
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(row.sibling(row.row(), 1).data().toString(), ".mov");
    EXPECT_EQ(row.sibling(row.row(), 2).data().toString(), "1280x720");
    EXPECT_EQ(row.sibling(row.row(), 3).data().toString(), "From Source");

    // The stored file reads back with every value.
    XmlDocument stored;
    // Read straight from disk and not through the preset manager, so the comparison is with what
    // was saved and not with the object in memory.
    ASSERT_EQ(stored.ReadFile(ExportPreset::PresetFilePath(mov->Name())), XmlDocument::ReadOk);
    const ExportPresetPtr reread = ExportPreset::CreateFromXml(stored.RootElementNode());
    ASSERT_TRUE(reread);
    // Walks the names of the preset in memory, so a value lost on the way to the file shows up.
    for (const std::string& key : mov->Properties()->PropertyNames())
        EXPECT_TRUE(PropertyValuesEqual(value(reread, key.c_str()), value(mov, key.c_str()))) << key;

    // A WAV preset at 44100 Hz beside it.
    auto wav = std::make_shared<WAVExportPreset>();
    wav->SetName(QStringLiteral("Voice"));
    // The flag has to be off for the preset's own rate to count. The 7 set next is the stored
    // value for 44100, which ffprobe confirms at the end.
    wav->Properties()->SetStaticValue("pcm_sampleRate_useSource", PropertyValue(false));
    wav->Properties()->SetStaticValue("pcm_sampleRate", PropertyValue(7));
    ASSERT_TRUE(presets->AddPreset(wav)) << presets->LastErrorMessage().toStdString();

    // Three seconds of the shot through each, in the real client.
    constexpr int frames = 75;
    const struct {
        ExportPresetPtr preset;
        const char* file;
    } exports[] = {{mov, "shot.mov"}, {wav, "shot.wav"}};
    std::vector<std::shared_ptr<ExportTask>> tasks;
    // Both tasks are queued before Start. Each MakeTask call writes a snapshot of 75 frames for
    // its own task.
    for (const auto& out : exports) {
        auto task = MakeTask(out.file, out.preset->Name(), folder.Path(out.file), frames);
        task->SetPreset(out.preset);
        out.preset->AddTask(task);
        manager->AppendTask(task);
        tasks.push_back(task);
    }
    QSignalSpy finished(&manager->Queue(), &AsyncTaskQueue::AllTasksHaveFinished);
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(WaitFor([&] { return !finished.isEmpty(); }, 180000));
    for (const auto& task : tasks)
        ASSERT_EQ(task->CurrentState(), AsyncTask::State_Finished) << task->Warnings().join("\n").toStdString();

    const auto probe = [&](const char* file, const char* stream, const char* entries) {
        return RunTool("ffprobe",
                       {"-v", "error", "-select_streams", stream, "-show_entries", entries, "-of", "csv=p=0",
                        folder.Path(file)})
            .trimmed();
    };
    // 1280 x 720 is the size typed in the dialog, not that of the shot.
    EXPECT_EQ(probe("shot.mov", "v:0", "stream=codec_name,profile,width,height"), QByteArray("prores,HQ,1280,720"));
    EXPECT_EQ(probe("shot.mov", "a:0", "stream=codec_name,sample_rate"), QByteArray("pcm_s16le,48000"));
    EXPECT_EQ(probe("shot.wav", "a:0", "stream=codec_name,sample_rate"), QByteArray("pcm_s16le,44100"));
    // A file without a video stream makes ffprobe print nothing, so an empty answer is the
    // expected one.
    EXPECT_EQ(probe("shot.wav", "v", "stream=codec_name"), QByteArray());
}

TEST_F(ExportQueueTest, FootageInTheShotIsDecodedByTheClient)
{
    // A movie of one flat colour over the whole frame: each exported still shows that colour
    // where the layer is, not the picture of an offline file.
    const QString footage = folder.Path("footage.mp4");
    // The encode is lossless (-qp 0) and keeps full chroma (yuv444p), so what remains is the
    // rounding of the colour conversion. One second at 25 frames is longer than the exported
    // range.
    RunTool("ffmpeg",
            {"-v", "error", "-y", "-f", "lavfi", "-i",
             QStringLiteral("color=c=0x30C050:size=%1x%2:rate=25:d=1").arg(kWidth).arg(kHeight), "-c:v", "libx264",
             "-qp", "0", "-pix_fmt", "yuv444p", footage});
    ASSERT_TRUE(QFileInfo::exists(footage));
    // Built by hand instead of through MakeTask, because the footage has to be in the shot before
    // the snapshot is written.
    ShotProject made(kFrames);
    auto movie = MediaAsset::Create(footage.toStdWString());
    // Opens the movie in the test's process; the client works from the snapshot and has to open
    // the file for itself.
    movie->Open(std::make_shared<tso::media::QvMediaBackend>());
    ASSERT_FALSE(movie->IsOffline());
    made.Add(movie);
    shot = made.shot;
    const QString snapshot = folder.Path("Footage.cvxs");
    made.WriteSnapshot(snapshot);

    MakeManager();
    auto task = std::make_shared<ExportTask>("Footage", QStringLiteral("Harbour"), folder.Path("footage-stills"));
    task->SetSnapshotPath(snapshot);
    ExportTask::Range range;
    range.timelineId = shot->ID();
    range.startFrame = 0;
    range.endFrame = kFrames;
    task->SetRenderRange(range);
    task->SetPresetName("Stills");
    manager->AppendTask(task);
    QSignalSpy finished(&manager->Queue(), &AsyncTaskQueue::AllTasksHaveFinished);
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(WaitFor([&] { return !finished.isEmpty(); }, 120000));
    ASSERT_EQ(task->CurrentState(), AsyncTask::State_Finished) << task->Warnings().join("\n").toStdString();
    // The Finished state is not enough here, so a warning that contains "offline" fails the test
    // as well.
    EXPECT_TRUE(task->Warnings().filter("offline").isEmpty()) << task->Warnings().join("\n").toStdString();

    const QStringList pngs = QDir(folder.Path("footage-stills")).entryList({"*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(pngs.size(), kFrames);
    const QImage first(QDir(folder.Path("footage-stills")).filePath(pngs.front()));
    ASSERT_EQ(first.size(), QSize(kWidth, kHeight));
    // The colour through a lossless 4:4:4 encode and a BT.709 or BT.601 decode: a few levels off.
    const QColor centre = first.pixelColor(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(centre.red(), 0x30, 8);
    EXPECT_NEAR(centre.green(), 0xC0, 8);
    EXPECT_NEAR(centre.blue(), 0x50, 8);
}

TEST_F(ExportQueueTest, ATaskSuspendsResumesAndCancelsInTheClientAndItsOutputGoes)
{
    MakeManager();
    // 100000 frames keep the task running until the test cancels it.
    auto task = MakeTask("Long task", "Movie", folder.Path("long.mp4"), 100000);
    // Kept as a string, since the path is still needed after the task is gone.
    const QString snapshot = task->SnapshotPath();
    manager->AppendTask(task);
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(
        WaitFor([&] { return task->CurrentState() == AsyncTask::State_Started && task->ProgressValue() >= 0; }));
    // A frame number of 0 or more shows that a frame has been reported, so Suspend meets an export
    // in progress.
    ASSERT_TRUE(WaitFor([&] { return task->CurrentFrame() >= 0; }));

    task->Suspend();
    ASSERT_TRUE(WaitFor([&] { return task->CurrentState() == AsyncTask::State_Suspended; }))
        << task->Warnings().join("\n").toStdString();
    EXPECT_EQ(task->ClientState(), 3);
    QTest::qWait(200); // a preview in flight may still land
    const int frame = task->CurrentFrame();
    QTest::qWait(400);
    EXPECT_EQ(task->CurrentFrame(), frame); // nothing rendered while suspended

    task->Resume();
    ASSERT_TRUE(WaitFor([&] { return task->CurrentState() == AsyncTask::State_Started; }));
    // A frame beyond the frozen one shows that rendering went on and that more than the state
    // changed.
    ASSERT_TRUE(WaitFor([&] { return task->CurrentFrame() > frame; }));

    // Created before Cancel, so that the removal signal is not missed.
    QSignalSpy removed(manager.get(), &ExportTaskManager::TaskWasRemoved);
    task->Cancel();
    ASSERT_TRUE(WaitFor([&] { return task->CurrentState() == AsyncTask::State_Cancelled; }));
    // The list lets the cancelled task go; with the last reference its snapshot and output go.
    ASSERT_TRUE(WaitFor([&] { return !removed.isEmpty(); }, 20000));
    EXPECT_TRUE(manager->Tasks().empty());
    EXPECT_TRUE(task->RemoveExportFileOnDestroy());
    removed.clear(); // the spy holds the task too
    // Drops the last reference. The files are looked for on the next lines without a wait, so the
    // destructor has to remove them before it returns.
    task.reset();
    EXPECT_FALSE(QFile::exists(folder.Path("long.mp4")));
    EXPECT_FALSE(QFile::exists(folder.Path("long.mp4.part")));
    EXPECT_FALSE(QFile::exists(snapshot));
}

TEST_F(ExportQueueTest, AKilledClientFailsItsTaskAtOnceAndTheNextTaskStartsANewClient)
{
    MakeManager();
    auto doomed = MakeTask("Doomed", "Movie", folder.Path("doomed.mp4"), 100000);
    auto next = MakeTask("Next", "Movie", folder.Path("next.mp4"));
    manager->AppendTask(doomed);
    manager->AppendTask(next);
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(WaitFor([&] { return doomed->CurrentFrame() >= 0; }));
    // The movie grows under its working name; its own name stays free until it is complete.
    const QString working = folder.Path("doomed.mp4.part");
    // Waits for bytes on disk, so that the later check for a missing file is about one that did
    // exist.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(working).size() > 0; }));
    EXPECT_FALSE(QFile::exists(folder.Path("doomed.mp4")));

    // The GUI thread keeps running while the client dies: a 20 ms timer never waits long.
    QElapsedTimer gap;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(20);
    // restart() returns the time since the last tick and begins anew, so the maximum is the
    // longest stretch in which the event loop did not reach this timer.
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, gap.restart()); });
    gap.start();
    ticker.start();
    // Noted now, because another process stands behind delegate->client once the next task runs.
    const qint64 pid = delegate->client->Process()->ProcessId();
    // kill() reads 0 as the caller's own process group and -1 as every process it may signal, so
    // the ID has to be positive first.
    ASSERT_GT(pid, 0);
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(pid), SIGKILL);
    // The wait has a wide limit, so a slow reaction is reported by the 1000 ms check with its
    // measured time and not as a timeout.
    ASSERT_TRUE(WaitFor([&] { return doomed->CurrentState() == AsyncTask::State_Error; }, 20000));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(doomed->Warnings().contains("The render process crashed. Please try again."))
        << doomed->Warnings().join("\n").toStdString();
    // No partial movie stays behind the killed client, under either name.
    EXPECT_FALSE(QFile::exists(folder.Path("doomed.mp4")));
    EXPECT_FALSE(QFile::exists(working));

    // Start is not called again: the queue goes on to the next task by itself.
    ASSERT_TRUE(WaitFor([&] { return next->CurrentState() == AsyncTask::State_Finished; }, 60000))
        << next->Warnings().join("\n").toStdString();
    ticker.stop();
    // Covers the start and run of the new client too; 200 ms is ten ticks of the 20 ms timer.
    EXPECT_LT(longestGap, 200);
    EXPECT_NE(delegate->client->Process()->ProcessId(), pid);
    const QByteArray probe = RunTool("ffprobe",
                                     {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                                      "stream=nb_read_frames", "-of", "csv=p=0", folder.Path("next.mp4")});
    // Ten frames is the default length of MakeTask.
    EXPECT_EQ(probe.trimmed(), QByteArray("10"));
    EXPECT_FALSE(QFile::exists(folder.Path("next.mp4.part")));
    // The failed task's output name is free again: a new task for it takes it as it is.
    EXPECT_EQ(manager->NextFreeOutputPath(doomed), folder.Path("doomed.mp4"));
}

// Four tasks with one fault each share a queue. All have to end in Error with their own texts, so
// a failed start must not hold up the tasks behind it.
TEST_F(ExportQueueTest, TasksThatCannotStartFailWithTheirReasons)
{
    MakeManager();
    // A false `snapshot` means that the task is pointed at a file that does not exist.
    struct Row {
        const char* name;
        const char* preset;
        QString output;
        bool snapshot;
        QStringList warnings;
    };
    const std::vector<Row> rows{
        {"no preset", "Gone", folder.Path("a.mp4"), true, {"No preset set."}},
        {"no path", "Movie", QString(), true, {"No export path set."}},
        {"no snapshot",
         "Movie",
         folder.Path("b.mp4"),
         false,
         {"The project snapshot could not be created.", "Please check that the snapshot directory can be written to."}},
        {"no folder",
         "Movie",
         folder.Path("nowhere/c.mp4"),
         true,
         {QString("The export directory '%1' does not exist.").arg(QDir::toNativeSeparators(folder.Path("nowhere"))),
          "Please create the directory and check that you have permission to write to it."}},
    };
    std::vector<std::shared_ptr<ExportTask>> tasks;
    for (const Row& row : rows) {
        auto task = MakeTask(row.name, row.preset, row.output);
        // MakeTask has already written a good snapshot, so the path is swapped for one without a
        // file.
        if (!row.snapshot)
            task->SetSnapshotPath(folder.Path("missing.cvxs"));
        tasks.push_back(task);
        manager->AppendTask(task);
    }
    QSignalSpy finished(&manager->Queue(), &AsyncTaskQueue::AllTasksHaveFinished);
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(WaitFor([&] {
        return std::all_of(tasks.begin(), tasks.end(),
                           [](const auto& task) { return task->CurrentState() == AsyncTask::State_Error; });
    }));
    // The lists are compared whole, so the number, wording and order of the warnings count. Tasks
    // were added in the order of the rows, and one index serves both.
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(tasks[i]->Warnings(), rows[i].warnings) << rows[i].name;
}
