// The export as a new user goes through it in the real main window with the built render
// client: the export panel from the Window menu, a shipped preset edited into a user copy that
// becomes the default, the current shot queued from the Export menu, the queue started and the
// render watched in the preview, the file read back by ffprobe and revealed in the desktop's
// file browser (a stand-in on a private session bus); and a linked picture and sound dragged
// with the pointer from the editing sequence's timeline onto the queue, rendered as one task.

#include "../../renderclient/ClientShot.h"
#include "../MainAppWindowFixture.h"
#include "ViewerE2EFixture.h"

#include "common/AssetUtilities.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/MimeFormat.h"
#include "common/PanelType.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "exporter/ClientProcess.h"
#include "exporter/ClientProcessManager.h"
#include "exporter/ExportPresetManager.h"
#include "exporter/ExportTask.h"
#include "exporter/ExportTaskManager.h"
#include "exporter/Server.h"
#include "exporter/presets/MP4ExportPreset.h"
#include "exportpanel/ExportPanelWidget.h"
#include "exportpanel/ExportPresetComboBox.h"
#include "exportpanel/ExportPresetDialog.h"
#include "exportpanel/ExportPresetItemModel.h"
#include "exportpanel/ExportPresetPropertiesTreeView.h"
#include "exportpanel/ExportPresetTreeView.h"
#include "exportpanel/ExportPreviewWidget.h"
#include "exportpanel/ExportTaskItemModel.h"
#include "exportpanel/ExportTaskTreeView.h"
#include "exportpanel/ExportTimelineMenu.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/editors/DimensionsEditorWidget.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"
#include "sequence/timeline/SequenceObjectGpxItem.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/ExportPanel.h"
#include "shell/SequenceTimelinePanel.h"
#include "shell/WindowHeaderWidget.h"
#include "shell/WindowMenu.h"

#include "support/ContextMenuPick.h"
#include "support/DragDriver.h"
#include "support/FileBrowserStandIn.h"
#include "support/InstalledPaths.h"
#include "support/ModalDialogAnswer.h"
#include "support/SentMouse.h"
#include "support/TabPick.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmap>
#include <QProcess>
#include <QSharedMemory>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace kesp::ui::exporter;

namespace {

QAction* Find(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

/// Window > Export picked as a user opens the Export panel: in a layout that shows it already
/// the first pick closes it, and the next opens it. `ticked` is whether the entry was ticked the
/// first time the menu showed. False when a pick failed or the panel did not close or open.
bool OpenExportPanelFromWindowMenu(Editor& editor, kesp::ui::DazezovScreen* screen, bool* ticked)
{
    kesp::ui::common::WindowMenu* menu = editor.window->Header()->menuWindow;
    bool first = true;
    const auto pick = [&] {
        // The tick read while the real menu is open, after it has brought its entries up to date.
        bool seen = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (seen || !menu->isVisible())
                return;
            seen = true;
            if (QAction* entry = Find(menu, "Export"); entry && ticked && first)
                *ticked = entry->isChecked();
        });
        look.start(5);
        const bool picked = editor.PickFromMenuBar(menu, {QStringLiteral("Export")});
        first = false;
        return picked;
    };
    const auto shown = [screen] { return screen->PanelManager().Contains(kesp::ui::common::PanelTypeExport); };
    if (shown() && (!pick() || !QTest::qWaitFor([&] { return !shown(); }, 5000)))
        return false;
    return pick() && QTest::qWaitFor(shown, 5000);
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

/// "codec,width,height,frames" per stream, as ffprobe counts them in the file.
QStringList ProbeStreams(const QString& path)
{
    QProcess probe;
    probe.start("ffprobe",
                {"-v", "error", "-count_frames", "-show_entries", "stream=codec_name,width,height,nb_read_frames",
                 "-of", "csv=p=0", path});
    if (!probe.waitForFinished(60000))
        return {"ffprobe did not finish"};
    return QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(ExportEndToEnd, ANewUserEditsAPresetQueuesTheShotAndWatchesTheRender)
{
    zdtest::TempFolder work;
    ASSERT_TRUE(QDir().mkpath(work.Path("presets")));
    zdtest::InstalledPaths installed("ExportPresets", work.Path("presets"));
    ASSERT_EQ(ExportPreset::PresetsDirectory(), work.Path("presets"));
    {
        // As the installer leaves them: a shipped preset, and a file that is no preset.
        MP4ExportPreset youTube;
        kesp::ledra::XmlDocument document;
        document.AppendXmlDeclaration();
        kesp::ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("Preset"));
        youTube.WriteXml(root);
        QByteArray text = document.ToByteArray();
        text.replace("IsUserCreated=\"1\"", "IsUserCreated=\"0\"");
        WriteBytes(ExportPreset::PresetFilePath("YouTube 1080p HD"), text);
        WriteBytes(ExportPreset::PresetFilePath("Damaged"), "<Preset><MP4 Version=\"4\"><Export");
    }
    zdtest::PrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start";
    zdtest::FileBrowserStandIn browser(bus.Address());
    ASSERT_TRUE(browser.Registered());

    Editor editor;
    // A queue saved by an earlier test of this process would be read back by the new project.
    QFile::remove(ExportTaskManager::StandardQueueFilePath());
    KespUserPref::SetValue("Options", "SnapshotDirectory", work.Path("snapshots"));
    KespUserPref::SetExportDirectory(work.Path("out"));
    ASSERT_TRUE(QDir().mkpath(work.Path("out")));
    zdtest::clientshot::BuiltClientQueueDelegate client;
    auto manager = std::make_shared<ExportTaskManager>(5000, &client);
    editor.document->SetExportTaskManager(manager);

    // A saved 320 x 180 shot of 30 frames in the bin, opened by a double click on its row, which
    // makes it the current timeline.
    kesp::ledra::AudioVideoSettings settings;
    settings.SetFrameRate(30.0);
    settings.SetFrameCount(30);
    settings.SetWidth(320);
    settings.SetHeight(180);
    const QString saved = work.Path("export.zavpx");
    const qvtl::QvID shotId = SaveRedPlaneShotInBin(saved, settings);
    ASSERT_TRUE(OpenSavedProject(editor, saved));
    manager->SetProject(editor.Project());
    auto project = editor.Project();
    kesp::ui::DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(ShowShotInViewer(editor, screen, shotId).view) << "the shot's bin row double-clicked";
    QTRY_VERIFY(project->Metadata().HasQvIDValue(project->ID(), 11001)
                && project->Metadata().QvIDValue(project->ID(), 11001) == shotId);

    // Window ▸ Export opens the panel.
    // A layout that shows the panel already: the entry is ticked and closes it first.
    const bool shownAlready = screen->PanelManager().Contains(kesp::ui::common::PanelTypeExport);
    bool ticked = false;
    ASSERT_TRUE(OpenExportPanelFromWindowMenu(editor, screen, &ticked)) << "Window > Export";
    if (shownAlready) {
        EXPECT_TRUE(ticked);
    }
    auto* panel = dynamic_cast<kesp::ui::ExportPanel*>(screen->PanelManager().Panel(kesp::ui::common::PanelTypeExport));
    ASSERT_NE(panel, nullptr);
    ExportPanelWidget* content = panel->Content();
    ASSERT_NE(content, nullptr);

    // The Presets tab: the shipped preset, and what became of the damaged file.
    auto* tabs = content->findChild<QTabWidget*>("tabWidget");
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(zdtest::ClickTab(tabs, 1)) << "the Presets tab";
    auto* presets = content->findChild<ExportPresetTreeView*>("treeViewPresets");
    ASSERT_NE(presets, nullptr);
    const auto presetManager = editor.document->ExportPresetManager();
    const ExportPresetPtr shipped = presetManager->FindPreset("YouTube 1080p HD");
    ASSERT_NE(shipped, nullptr);
    ASSERT_FALSE(shipped->IsUserCreated());
    EXPECT_EQ(presetManager->Presets().size(), 1u);
    auto* presetError = content->findChild<QLabel*>("labelPresetError");
    ASSERT_NE(presetError, nullptr);
    EXPECT_EQ(presetError->text(), "Some export presets could not be loaded.");
    EXPECT_TRUE(presetError->isVisible());

    // Edit ▸ "Save a Copy" at 640 x 360, the size no longer the source's.
    const QModelIndex shippedRow =
        presets->FilterProxyModel()->mapFromSource(presets->PresetModel()->IndexOfPreset(shipped));
    const QPoint shippedAt = presets->visualRect(shippedRow).center();
    ASSERT_TRUE(presets->viewport()->rect().contains(shippedAt)) << "the shipped preset's row is out of view";
    QTest::mouseClick(presets->viewport(), Qt::LeftButton, Qt::NoModifier, shippedAt);
    QString okText;
    ASSERT_TRUE(zdtest::AnswerModalDialog<ExportPresetDialog>(
        [&](ExportPresetDialog* dialog) {
            okText = dialog->OkButton()->text();
            QAbstractItemModel& tree = *dialog->PropertiesTree()->model();
            const QModelIndexList found =
                tree.match(tree.index(0, 0), Qt::DisplayRole, "Dimensions", 1, Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(found.size(), 1);
            const QModelIndex size = found.front().sibling(found.front().row(), 1);
            // The row's box unticked as the user does: its cell clicked, clear of the box, then
            // Space.
            const QModelIndex box = size.sibling(size.row(), 2);
            ASSERT_EQ(box.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
            QTreeView* rows = dialog->PropertiesTree();
            const QRect cell = rows->visualRect(box);
            ASSERT_TRUE(rows->viewport()->rect().contains(cell.center())) << "the box's cell is in view";
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(cell.right() - 3, cell.center().y()));
            QTRY_VERIFY(rows->currentIndex() == box);
            QTest::keyClick(rows->viewport(), Qt::Key_Space);
            QTRY_COMPARE(box.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
            kesp::ui::common::DimensionsEditorWidget* editor = nullptr;
            QTRY_VERIFY((editor = qobject_cast<kesp::ui::common::DimensionsEditorWidget*>(
                             dialog->PropertiesTree()->indexWidget(size))));
            // Typed, with the size linked: 1920 x 1080 becomes 640 x 360.
            kesp::ui::kivo::IntegerScrubberSpinBox* width = editor->WidthSpinBox();
            QApplication::setActiveWindow(dialog);
            EXPECT_TRUE(zdtest::TypeIntoField(width, QStringLiteral("640"), Qt::Key_Return)) << "the width typed";
            QToolButton* ok = dialog->OkButton();
            ASSERT_TRUE(ok && ok->isVisible());
            QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
        },
        [&] {
            EXPECT_TRUE(zdtest::RightClickAndPick(presets, shippedAt, {QStringLiteral("Edit Preset...")}))
                << "\"Edit Preset...\" from the row's menu";
        }));
    EXPECT_EQ(okText, "Save a Copy");
    ASSERT_EQ(presetManager->Presets().size(), 2u);
    const ExportPresetPtr copy = presetManager->FindPreset("YouTube 1080p HD[2]");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsUserCreated());
    EXPECT_FALSE(copy->UsesSource("width"));
    EXPECT_EQ(boost::get<int>(copy->Properties()->StaticValue("width")), 640);
    EXPECT_EQ(boost::get<int>(copy->Properties()->StaticValue("height")), 360);

    // A double click on its row makes it the default preset.
    const QModelIndex copyRow = presets->FilterProxyModel()->mapFromSource(presets->PresetModel()->IndexOfPreset(copy));
    QTRY_VERIFY(presets->viewport()->rect().contains(presets->visualRect(copyRow).center()));
    zdtest::DoubleClick(presets->viewport(), Qt::LeftButton, Qt::NoModifier, presets->visualRect(copyRow).center());
    auto* defaultBox = content->findChild<ExportPresetComboBox*>("comboBoxDefaultPreset");
    ASSERT_NE(defaultBox, nullptr);
    EXPECT_EQ(defaultBox->CurrentPreset(), copy);

    // Export ▸ Add to Queue ▸ Contents: the shot's row, with the copy.
    ASSERT_TRUE(editor.PickFromMenuBar(editor.window->Header()->menuExport,
                                       {QStringLiteral("Add to Queue"), QStringLiteral("Contents")}))
        << "Export > Add to Queue > Contents";
    ASSERT_EQ(manager->Tasks().size(), 1u);
    const auto task = std::dynamic_pointer_cast<ExportTask>(manager->Tasks().front());
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->Preset(), copy);
    // Queuing raises the panel; it is looked up again.
    QTRY_VERIFY(screen->PanelManager().Contains(kesp::ui::common::PanelTypeExport));
    panel = dynamic_cast<kesp::ui::ExportPanel*>(screen->PanelManager().Panel(kesp::ui::common::PanelTypeExport));
    ASSERT_NE(panel, nullptr);
    content = panel->Content();
    ASSERT_NE(content, nullptr);
    tabs = content->findChild<QTabWidget*>("tabWidget");
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(zdtest::ClickTab(tabs, 0)) << "the queue's tab";
    auto* list = content->findChild<ExportTaskTreeView*>("treeViewTasks");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Model()->rowCount(), 1);

    // Start: the button reads "Suspend Exporting", the progress rises to the end, and every
    // picture the preview shows is the client's segment as it was written, within one step.
    // The preview has no meta-object of its own: it is found by its name.
    auto* preview = static_cast<ExportPreviewWidget*>(content->findChild<QWidget*>("widgetExportPreview"));
    ASSERT_NE(preview, nullptr);
    int highest = 0;
    QObject::connect(task.get(), &kesp::ui::common::AsyncTask::ProgressValueChanged, task.get(),
                     [&] { highest = std::max(highest, int(task->ProgressValue())); });
    // The segment is held from the task's start, as a slow export would keep it: this short one
    // is over before the editor has read the client's last notices.
    QSharedMemory segment(task->ID().toString());
    QTimer attacher;
    attacher.setInterval(1);
    QObject::connect(&attacher, &QTimer::timeout, [&] {
        if (segment.isAttached() || segment.attach(QSharedMemory::ReadOnly))
            attacher.stop();
    });
    attacher.start();
    int comparedPictures = 0;
    int worst = 0;
    // Connected after the preview's own handler, once the task started: the picture is the one
    // the preview has just taken.
    const auto compare = [&] {
        if (!segment.isAttached() || !segment.lock())
            return;
        const QImage shown =
            preview->Picture()->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB888);
        const int width = task->PreviewWidth();
        const int height = task->PreviewHeight();
        if (shown.size() == QSize(width, height) && segment.size() >= width * height * 3) {
            const auto* bytes = static_cast<const uchar*>(segment.constData());
            for (int y = 0; y < height; y += 7) {
                for (int x = 0; x < width; x += 5) {
                    const uchar* written = bytes + (y * width + x) * 3;
                    const uchar* seen = shown.constScanLine(y) + x * 3;
                    for (int c = 0; c < 3; ++c)
                        worst = std::max(worst, std::abs(int(written[c]) - int(seen[c])));
                }
            }
            ++comparedPictures;
        }
        segment.unlock();
    };
    QObject::connect(task.get(), &kesp::ui::common::AsyncTask::HasStarted, preview,
                     [&] { QObject::connect(task.get(), &ExportTask::HasPreviewImage, preview, compare); });
    auto* startSuspend = content->findChild<QToolButton*>("toolButtonSuspendResume");
    ASSERT_NE(startSuspend, nullptr);
    EXPECT_EQ(startSuspend->text(), "Start Exporting");
    QTest::mouseClick(startSuspend, Qt::LeftButton);
    QTRY_COMPARE(startSuspend->text(), "Suspend Exporting");
    QTRY_VERIFY(preview->Task() == task);
    QTRY_COMPARE_WITH_TIMEOUT(int(task->CurrentState()), int(kesp::ui::common::AsyncTask::State_Finished), 180000);
    EXPECT_EQ(highest, 100);
    EXPECT_GT(comparedPictures, 0);
    EXPECT_LE(worst, 1);
    EXPECT_TRUE(preview->isVisible());

    // The file: H.264 at the copy's size, 30 frames, and AAC sound.
    const QStringList streams = ProbeStreams(task->ExportPath());
    ASSERT_EQ(streams.size(), 2) << streams.join(" | ").toStdString();
    EXPECT_EQ(streams[0].trimmed(), "h264,640,360,30");
    EXPECT_TRUE(streams[1].startsWith("aac")) << streams[1].toStdString();

    // Reveal Output, from the options button with the task's row clicked, asks the file browser
    // to show it.
    const QPoint taskAt = list->visualRect(list->Model()->IndexFromTask(task)).center();
    ASSERT_TRUE(list->viewport()->rect().contains(taskAt)) << "the task's row is out of view";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, taskAt);
    auto* options = content->findChild<QToolButton*>(QStringLiteral("toolButtonOptions"));
    ASSERT_TRUE(options && options->isVisible());
    {
        // An error box, were the browser not reached, is closed and its text told: the box
        // this test never expects may not come on screen over the editor's window, so it is
        // not waited for to show.
        QStringList errors;
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                errors << box->text();
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        answer.start();
        EXPECT_TRUE(zdtest::PickFromMenus([options] { QTest::mouseClick(options, Qt::LeftButton); },
                                          {QStringLiteral("Reveal Output")}))
            << "\"Reveal Output\" from the options button";
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        QTRY_COMPARE(browser.Shown(),
                     QStringList{QUrl::fromLocalFile(task->ExportPath()).toString(QUrl::FullyEncoded)});
    }
}

TEST(ExportEndToEnd, ALinkedClipPairDraggedFromTheSequenceOntoTheQueueRendersAsOneTask)
{
    using namespace kesp::ledra;
    zdtest::TempFolder work;
    ASSERT_TRUE(QDir().mkpath(work.Path("presets")));
    zdtest::InstalledPaths installed("ExportPresets", work.Path("presets"));
    {
        // A movie preset that follows the timeline's size and rate.
        MP4ExportPreset movie;
        for (const char* flag : {"width_useSource", "height_useSource", "frameRate_useSource"})
            movie.Properties()->SetStaticValue(flag, PropertyValue(true));
        XmlDocument document;
        document.AppendXmlDeclaration();
        XmlNode root = document.AppendRootElementNode(QStringLiteral("Preset"));
        movie.WriteXml(root);
        ASSERT_EQ(document.WriteFile(ExportPreset::PresetFilePath("Movie")), XmlDocument::WriteOk);
    }
    // One second of a tone for the sound clip.
    const QString wav = work.Path("tone.wav");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:d=1", wav});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);

    // The edition whose window shows the editing sequence's timeline.
    constexpr int kSequenceEdition = 6000;
    // Its layout's web panel asks Mesa for a core profile and is told it falls back.
    zdtest::ExpectQtMessage coreProfile{QStringLiteral("An OpenGL Core Profile was requested")};
    Editor editor(false, kSequenceEdition);
    // A queue saved by an earlier test of this process would be read back by the new project.
    QFile::remove(ExportTaskManager::StandardQueueFilePath());
    KespUserPref::SetValue("Options", "SnapshotDirectory", work.Path("snapshots"));
    KespUserPref::SetValue("Options", "DefaultExportPreset", "Movie");
    KespUserPref::SetExportDirectory(work.Path("out"));
    ASSERT_TRUE(QDir().mkpath(work.Path("out")));
    zdtest::clientshot::BuiltClientQueueDelegate client;
    auto manager = std::make_shared<ExportTaskManager>(kSequenceEdition, &client);
    editor.document->SetExportTaskManager(manager);
    ASSERT_NE(manager->FindPreset("Movie"), nullptr);

    // A saved project whose editing sequence, 320 x 180 at 30 frames a second, holds a red
    // picture and its sound, linked, over its first second.
    const QString saved = work.Path("linked.zavpx");
    qvtl::QvID pictureId = qvtl::QvID::Null();
    qvtl::QvID soundId = qvtl::QvID::Null();
    {
        EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
        auto project = editor.Project();
        const auto sequence = project->Sequence();
        sequence->Settings().SetFrameRate(30.0);
        sequence->Settings().SetWidth(320);
        sequence->Settings().SetHeight(180);
        sequence->Settings().SetFrameCount(60);
        if (sequence->VideoTracks().empty())
            sequence->InsertVideoTrack(0, VideoTrack::Create(L"Video 1"));
        if (sequence->AudioTracks().empty())
            sequence->InsertAudioTrack(0, AudioTrack::Create(L"Audio 1"));
        auto red = SolidAsset::Create(L"Red", KespColor(0.9f, 0.1f, 0.1f, 1, false), 320, 180, 1.0);
        project->Assets().All().PushBack(red);
        auto tone = MediaAsset::Create(wav.toStdWString());
        tone->SetMediaInfo(false, true, 0, 0, 30.0, 30);
        project->Assets().All().PushBack(tone);
        auto picture = AssetVisualObject::Create(red);
        picture->SetName(L"Take");
        picture->SetFrames(0, 30);
        sequence->VideoTracks().front()->InsertObject(picture);
        kesp::ui::common::AssetUtilities::AddAssetInstance(project->Assets(), picture->AssetInstance());
        auto sound = AssetAudioObject::Create(tone);
        sound->SetFrames(0, 30);
        sequence->AudioTracks().front()->InsertObject(sound);
        kesp::ui::common::AssetUtilities::AddAssetInstance(project->Assets(), sound->AssetInstance());
        picture->SetLinkedObjectID(sound->ID());
        sound->SetLinkedObjectID(picture->ID());
        project->Metadata().SetIntegerValue(project->ID(), 11000, kesp::ui::common::TypeSequence);
        project->Metadata().SetQvIDValue(project->ID(), 11001, sequence->ID());
        pictureId = picture->ID();
        soundId = sound->ID();
        ASSERT_TRUE(editor.window->SaveProjectToFile(saved));
    }
    // Opened again, as a user comes back to it.
    ASSERT_TRUE(editor.OpenProjectFromMenu(saved)) << "File > Open... and its dialog";
    auto project = editor.Project();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(manager->Project(), project);
    const auto sequence = project->Sequence();
    const auto picture = sequence->FindObjectByID(pictureId);
    const auto sound = sequence->FindObjectByID(soundId);
    ASSERT_TRUE(picture && sound);

    // Window ▸ Export opens the panel on its queue.
    kesp::ui::DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_NE(screen, nullptr);
    // A layout that shows the panel already: the entry closes it first.
    ASSERT_TRUE(OpenExportPanelFromWindowMenu(editor, screen, nullptr)) << "Window > Export";
    auto* panel = dynamic_cast<kesp::ui::ExportPanel*>(screen->PanelManager().Panel(kesp::ui::common::PanelTypeExport));
    ASSERT_NE(panel, nullptr);
    ExportPanelWidget* content = panel->Content();
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(zdtest::ClickTab(content->findChild<QTabWidget*>("tabWidget"), 0)) << "the queue's tab";
    auto* list = content->findChild<ExportTaskTreeView*>("treeViewTasks");
    ASSERT_NE(list, nullptr);
    QTRY_VERIFY(list->isVisible() && list->viewport()->width() > 20);

    // The picture's bar on the sequence's video timeline, beside the queue.
    auto* editorPanel =
        dynamic_cast<kesp::ui::SequenceTimelinePanel*>(screen->PanelManager().Panel(kesp::ui::common::PanelTypeEditor));
    ASSERT_NE(editorPanel, nullptr);
    QWidget* timeline = nullptr;
    QPoint pressAt;
    {
        auto* view = editorPanel->Content()->VideoTimeline();
        ASSERT_NE(view, nullptr);
        QTRY_VERIFY(view->isVisible() && view->ClipItem(pictureId));
        const QRect bar = view->mapFromScene(view->ClipItem(pictureId)->sceneBoundingRect()).boundingRect();
        pressAt = bar.intersected(view->viewport()->rect()).center();
        ASSERT_TRUE(view->viewport()->rect().contains(pressAt)) << pressAt.x() << "," << pressAt.y();
        timeline = view->viewport();
    }
    const QRect queueOnScreen(list->viewport()->mapToGlobal(QPoint(0, 0)), list->viewport()->size());
    ASSERT_FALSE(queueOnScreen.contains(timeline->mapToGlobal(pressAt))) << "the queue covers the clip";

    // Pressed and moved, the picture (and with it its linked sound) leaves the timeline as a
    // drag, which the pointer carries onto the queue and lets go there.
    // The pointer's move onto the clip is taken before the press, and the drag is steered from its
    // own loop only: a move the X server reports after the press comes with no button.
    const auto sequenceModel = std::dynamic_pointer_cast<kesp::ui::sequence::SequenceModel>(
        screen->PanelManager().Model(kesp::ui::common::PanelTypeEditor));
    ASSERT_NE(sequenceModel, nullptr);
    ASSERT_TRUE(zdtest::MovePointerTo(timeline->mapToGlobal(pressAt)));
    ASSERT_TRUE(ReachesThePoint(timeline, pressAt)) << "the press reaches the video timeline";
    UserMouse(timeline, QTest::MousePress, pressAt);
    // The press selects the picture with its linked sound before the pointer moves on.
    const bool selected = QTest::qWaitFor(
        [&] { return kesp::ui::sequence::SequenceTools::SelectedSequenceObjects(*sequenceModel).size() == 2; }, 5000);
    const QPoint movedTo = pressAt + QPoint(QApplication::startDragDistance() + 10, 0);
    zdtest::DragSteer steer(list->viewport(), list->viewport()->rect().center());
    if (selected) {
        steer.Start();
        UserMouse(timeline, QTest::MouseMove, movedTo);
    }
    // A press that started no drag is let go where it is, so that no button stays held.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        UserMouse(timeline, QTest::MouseRelease, selected ? movedTo : pressAt);
    ASSERT_TRUE(selected) << "the press selects the picture and its linked sound";
    QTRY_COMPARE(manager->Tasks().size(), std::size_t(1));
    ASSERT_EQ(list->Model()->rowCount(), 1);
    // The clips stay where they were on the sequence.
    EXPECT_EQ(std::make_pair(int(picture->StartFrame()), int(picture->EndFrame())), std::make_pair(0, 30));
    EXPECT_EQ(std::make_pair(int(sound->StartFrame()), int(sound->EndFrame())), std::make_pair(0, 30));
    EXPECT_EQ(sequence->FindObjectByID(pictureId), picture);
    const auto task = std::dynamic_pointer_cast<ExportTask>(manager->Tasks().front());
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->Name(), "Take (00;00;00;00 - 00;00;01;00)");
    EXPECT_EQ(task->PresetName(), "Movie");
    EXPECT_EQ(task->RenderRange().timelineId, sequence->ID());
    EXPECT_EQ(task->RenderRange().startFrame, 0);
    EXPECT_EQ(task->RenderRange().endFrame, 30);
    EXPECT_TRUE(task->ExportPath().startsWith(work.Path("out"))) << task->ExportPath().toStdString();

    // Started from the panel, the client renders the sequence's span.
    auto* startSuspend = content->findChild<QToolButton*>("toolButtonSuspendResume");
    ASSERT_NE(startSuspend, nullptr);
    QTest::mouseClick(startSuspend, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(int(task->CurrentState()), int(kesp::ui::common::AsyncTask::State_Finished), 180000);
    const QStringList streams = ProbeStreams(task->ExportPath());
    ASSERT_EQ(streams.size(), 2) << streams.join(" | ").toStdString();
    EXPECT_EQ(streams[0].trimmed(), "h264,320,180,30");
    EXPECT_TRUE(streams[1].startsWith("aac")) << streams[1].toStdString();
    // The picture is the red clip's (H.264 and its colour conversion keep it within a few steps).
    QProcess decode;
    decode.start(
        "ffmpeg",
        {"-v", "error", "-i", task->ExportPath(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_TRUE(decode.waitForFinished(60000));
    const QByteArray frame = decode.readAllStandardOutput();
    ASSERT_EQ(frame.size(), 320 * 180 * 3);
    const int centre = (90 * 320 + 160) * 3;
    const int expected[3] = {230, 26, 26};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(int(quint8(frame[centre + c])), expected[c], 20) << "channel " << c;
}
