// A new user's first composite, end to end through the real main window under Xvfb, as README.md's
// "First composite" walks it, each step driving only what a user touches (the menu bar and menus
// clicked, dialogs typed into and answered with their buttons, drags pressed, moved and released
// over the real widgets, files typed into the file dialog):
//  0. File > New... opens an empty project;
//  1. File > Import > Media: pick a clip, a still and a sound; the Media panel lists each with its
//     size and length;
//  2. "New Composite Shot" in the Media panel: 640 x 360, 25 fps, 00:00:04:00, OK; the shot opens
//     in its panel and the viewer;
//  3. drag the clip and the still from the Media panel onto the shot's layer timeline; "New Layer"
//     > "Plane" (OK), then "New Layer" > "Text" and type "Hello";
//  4. with the viewer's selection tool drag the plane (one undo step, undone and redone from the
//     header's buttons); in the shot's panel open its opacity row, click its key button at 0 s,
//     click its value, type 0 and press Enter; click the time bar at 2 s, click the value, type
//     100 and press Enter;
//  5. in the Export panel's "Presets" tab, "Create Preset" > "MPEG-4 (.mp4)" and OK: the new preset
//     ("New Preset") follows the source's size; select it, "Make Default", then Export > Add to
//     Queue > Contents, "Start Exporting": the shot renders in the built render client, its
//     preview shown, to 100%;
//  6. the movie holds 100 h264 frames at 640 x 360 and an aac stream, each close to the editor's
//     own render of it, the plane unseen at frame 0 and opaque at frame 50;
//  7. the finished task duplicated from the export panel's options button; File > Save with the
//     path typed into the file dialog, File > Exit without a question; a new editor's File > Open
//     Recent brings the same bin, shot, layers, keys and queue back; the built editor started in
//     a process of its own on the saved file opens it without a message; the built editor runs
//     the saved queue with --export and --output in a new process, which reports the copy
//     finished.
// The wall time of step 5 and of ffmpeg encoding the same rendered frames are printed.
//
// The installation holds the shipped presets only (whose MP4 preset is 1920 x 1080); the preset
// the export uses is the one step 5 makes in the window.
//
// The media are made here with ffmpeg:
//   clip.mp4  ffmpeg -f lavfi -i testsrc2=size=640x360:rate=25:duration=4
//                    -f lavfi -i sine=frequency=1000:sample_rate=48000:duration=4
//                    -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest clip.mp4
//   still.png ffmpeg -f lavfi -i "color=c=0x2080e0:s=320x180,format=rgba,
//                    geq=r=32:g=128:b=224:a='255*X/W'" -frames:v 1 still.png
//   tone.wav  ffmpeg -f lavfi -i sine=frequency=1000:sample_rate=48000:duration=4 tone.wav

#include "../app/ScopedApplicationNames.h"
#include "../app/start/EditorChild.h"
#include "../media/MediaEndToEnd.h"
#include "../renderclient/ClientShot.h"
#include "../shell/viewer_e2e/ViewerE2EFixture.h"

#include "support/BoxAnswerer.h"
#include "support/DragDriver.h"
#include "support/FileDialogAnswer.h"
#include "support/RenderedFrame.h"
#include "support/TempFolder.h"
#include "support/UserInput.h"
#include "widgets/WindowInput.h"

#include "composition/layertimeline/LayerTimelineGpxView.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "engines/kivo/DoubleEditorWidget.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/text/FontCache.h"
#include "engines/ledra/text/TextBox.h"
#include "exporter/ClientProcessManager.h"
#include "exporter/ExportTask.h"
#include "exporter/ExportTaskManager.h"
#include "exporter/presets/ExportPreset.h"
#include "exportpanel/ExportPanelWidget.h"
#include "exportpanel/ExportPresetComboBox.h"
#include "exportpanel/ExportPresetDialog.h"
#include "exportpanel/ExportPresetTreeView.h"
#include "exportpanel/ExportPreviewWidget.h"
#include "exportpanel/ExportTaskActions.h"
#include "exportpanel/ExportTaskItemModel.h"
#include "exportpanel/ExportTaskTreeView.h"
#include "exportpanel/ExportTimelineMenu.h"
#include "inspector/PropertyTreeTitleWidget.h"
#include "media/AbstractMediaWidget.h"
#include "media/CompositionSettingsDialog.h"
#include "media/MediaImportMenu.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaTreeWidget.h"
#include "media/NewCompositionAssetButton.h"
#include "media/PlaneSettingsDialog.h"
#include "media/model3d/Model3DSettingsDialog.h"
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "shell/CompositionTimelinePanel.h"
#include "shell/ExportPanel.h"
#include "shell/WindowHeaderWidget.h"
#include "shell/docking/Tab.h"
#include "timeline/TimebarGraphicsView.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/QuadControl.h"
#include "viewer/tools/ToolMode.h"
#include "widgets/DurationSpinBox.h"
#include "widgets/KespMenuBar.h"
#include "widgets/MenuEventFilter.h"
#include "widgets/RecentProjectsMenu.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <tuple>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ledra;
using Point3 = qvtl::matl::QvPoint<3, float>;
namespace kivo = kesp::ui::kivo;

namespace {

bool RunFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

/// The bin row of the asset of that name; null when none.
media::AbstractMediaWidget* RowNamed(media::MediaTreeWidget* tree, const QString& name)
{
    for (const auto& [id, asset] : tree->Model()->Assets())
        if (QString::fromStdWString(asset->Name()) == name)
            return tree->RowWidget(id);
    return nullptr;
}

QString RowText(media::MediaTreeWidget* tree, const QString& name)
{
    media::AbstractMediaWidget* row = RowNamed(tree, name);
    return row ? row->Description()->text() : QString();
}

/// True once a media row shows its facts: its file loaded and its sound conformed.
bool ShowsFacts(media::MediaTreeWidget* tree, const QString& name)
{
    const QString text = RowText(tree, name);
    return !text.isEmpty() && !text.startsWith("Loading") && !text.startsWith("Conforming Audio");
}

std::shared_ptr<AbstractAsset> AssetNamed(const std::shared_ptr<Project>& project, const QString& name)
{
    for (const auto& asset : project->Assets().All())
        if (QString::fromStdWString(asset->Name()) == name)
            return asset;
    return nullptr;
}

/// Clicks the menu bar's entry of `menu` and picks the entries of `path` from the menus that open.
bool PickFromMenuBar(MainAppWindow& window, QMenu* menu, const QStringList& path)
{
    return zdtest::PickFromMenuBar(window.Header()->menuBar, menu, path);
}

/// Clicks `field`, selects what it holds with Ctrl+A and types `text` over it, then `end` (none
/// when 0): the keys go to the widget with the focus, or, while the dialog's window has none
/// under Xvfb (no window manager activates it), to `keys` (the field when null).
void TypeInto(QWidget* field, const QString& text, int end = Qt::Key_Tab, QWidget* keys = nullptr)
{
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != field->window())
        focus = keys ? keys : field;
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focus, text);
    if (end)
        QTest::keyClick(focus, Qt::Key(end));
}

/// Presses the bin row of `name`, moves the pointer past the drag distance and lets go at `at` on
/// `target`: the drag the bin starts, carried by the real pointer.
void DragRow(media::MediaTreeWidget* tree, const QString& name, QWidget* target, const QPoint& at)
{
    qvtl::QvID id = qvtl::QvID::Null();
    for (const auto& [rowId, asset] : tree->Model()->Assets())
        if (QString::fromStdWString(asset->Name()) == name)
            id = rowId;
    ASSERT_FALSE(id.IsNull()) << name.toStdString();
    zdtest::DragBinRow(tree, id, target, at);
}

/// The name a preset made from "Create Preset" takes.
const QString kPreset = QStringLiteral("New Preset");
constexpr int kFrameBytes = 640 * 360 * 3;

class FirstComposite : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=4", "-f", "lavfi", "-i",
                               "sine=frequency=1000:sample_rate=48000:duration=4", "-c:v", "libx264", "-pix_fmt",
                               "yuv420p", "-c:a", "aac", "-shortest", media.Path("clip.mp4")}));
        ASSERT_TRUE(
            RunFfmpeg({"-f", "lavfi", "-i", "color=c=0x2080e0:s=320x180,format=rgba,geq=r=32:g=128:b=224:a='255*X/W'",
                       "-frames:v", "1", media.Path("still.png")}));
        ASSERT_TRUE(RunFfmpeg(
            {"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=4", media.Path("tone.wav")}));
        const QImage still(media.Path("still.png"));
        ASSERT_TRUE(still.hasAlphaChannel());
        EXPECT_LT(qAlpha(still.pixel(0, 90)), 8) << "the ramp starts clear";
        EXPECT_GT(qAlpha(still.pixel(319, 90)), 247) << "and ends opaque";
        ASSERT_NO_FATAL_FAILURE(InstallPresets());
        // A new user has no saved export queue: an earlier run of the case in this program left
        // its queue in the program's home, which the editor would bring back at its start.
        const QString queue = exporter::ExportTaskManager::StandardQueueFilePath();
        ASSERT_TRUE(!QFileInfo::exists(queue) || QFile::remove(queue)) << queue.toStdString();
        ASSERT_NO_FATAL_FAILURE(StartEditor());
        // File > New...: an empty project.
        ASSERT_TRUE(PickFromMenuBar(*editor->window, editor->window->Header()->menuFile, {QStringLiteral("New...")}));
        ASSERT_TRUE(zdtest::MediaContent(*editor)) << "File > New... opened no project";
    }

    /// The editor's window and services as start-up gives them.
    void StartEditor()
    {
        editor = std::make_unique<Editor>();
        services = std::make_unique<zdtest::MediaServices>(*editor);
        editor->document->SetExportTaskManager(std::make_shared<exporter::ExportTaskManager>(5000, &client));
        GiveRenderServices(*editor);
        // The whole screen, as a user gives it.
        editor->window->resize(1900, 1060);
        QApplication::setActiveWindow(editor->window.get());
    }
    void TearDown() override
    {
        task.reset();
        services.reset();
        editor.reset();
        qunsetenv("ZD_MACHINE_REGISTRY_DIR");
    }

    /// As the start script does it: a machine registry of the test's own names an export preset
    /// folder that holds the shipped presets.
    void InstallPresets()
    {
        using namespace kesp::platform;
        qputenv("ZD_MACHINE_REGISTRY_DIR", install.Path("registry").toUtf8());
        ASSERT_TRUE(QDir().mkpath(install.Path("registry")));
        ASSERT_TRUE(QDir().mkpath(install.Path("ExportPresets")));
        RegistryHives::SetElevatedOverride(1);
        RegistryKey key;
        const bool written =
            key.Create(RegistryHive::LocalMachine,
                       QStringLiteral("SOFTWARE\\%1\\%2\\Paths")
                           .arg(QCoreApplication::organizationName(), QCoreApplication::applicationName()))
                == RegistryStatus::Ok
            && key.WriteString("ExportPresets", install.Path("ExportPresets")) == RegistryStatus::Ok;
        RegistryHives::SetElevatedOverride(-1);
        ASSERT_TRUE(written);
        const QDir shipped(QDir::cleanPath(QStringLiteral(ZD_TEST_DATA_DIR "/../../../resources/presets")));
        QStringList files = shipped.entryList({QStringLiteral("*.cvxp")}, QDir::Files);
        ASSERT_FALSE(files.isEmpty());
        for (const QString& file : files)
            ASSERT_TRUE(QFile::copy(shipped.filePath(file), install.Path("ExportPresets/" + file)));
        ASSERT_FALSE(QFileInfo::exists(install.Path("ExportPresets/" + kPreset + ".cvxp")))
            << "the shipped presets hold no preset of the name step 5 makes";
    }

    /// File > Import > Media, the three files picked in the file dialog: three rows with their
    /// probed facts.
    void ImportMedia()
    {
        media::MediaPanelWidget* content = zdtest::MediaContent(*editor);
        ASSERT_TRUE(content);
        tree = content->Tree();
        zdtest::BoxAnswerer answers(QMessageBox::Ok);
        bool picked = false;
        // The dialog opens in the folder the user last imported from, here the media's; the three
        // files clicked there (the second and third with Ctrl held), then Open.
        common::KespUserPref::SetValue("RecentFolders", "AddMedia", media.Path());
        bool chosen = false;
        zdtest::AnswerFileDialog(
            [&](QFileDialog* dialog) {
                auto* files = dialog->findChild<QListView*>(QStringLiteral("listView"));
                auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                ASSERT_TRUE(files && buttons);
                const auto rowOf = [files](const QString& name) { return zdtest::FileDialogRow(files, name); };
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return rowOf("tone.wav").isValid() && rowOf("clip.mp4").isValid(); }, 10000))
                    << "the dialog lists no media in " << dialog->directory().path().toStdString();
                Qt::KeyboardModifiers held = Qt::NoModifier;
                for (const char* name : {"clip.mp4", "still.png", "tone.wav"}) {
                    const QModelIndex index = rowOf(QLatin1String(name));
                    ASSERT_TRUE(index.isValid()) << name;
                    QTest::mouseClick(files->viewport(), Qt::LeftButton, held, files->visualRect(index).center());
                    held = Qt::ControlModifier;
                }
                QPushButton* open = buttons->button(QDialogButtonBox::Open);
                ASSERT_TRUE(open && open->isEnabled());
                chosen = true;
                QTest::mouseClick(open, Qt::LeftButton);
            },
            [&] {
                picked = PickFromMenuBar(*editor->window, editor->window->Header()->menuFile,
                                         {QStringLiteral("Import"), QStringLiteral("Media")});
            });
        ASSERT_TRUE(chosen) << "the three files in the file dialog";
        ASSERT_TRUE(picked) << "File > Import > Media";
        EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join("|").toStdString();
        ASSERT_EQ(tree->AssetRowCount(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(ShowsFacts(tree, "clip.mp4") && ShowsFacts(tree, "tone.wav")
                                     && !RowText(tree, "still.png").isEmpty(),
                                 60000);
        EXPECT_EQ(RowText(tree, "clip.mp4"), QStringLiteral("640 x 360 pixels\n00:00:04:00 @ 25fps, mono @ 48000Hz"));
        EXPECT_EQ(RowText(tree, "still.png"), QStringLiteral("320 x 180 pixels"));
        EXPECT_EQ(RowText(tree, "tone.wav"), QStringLiteral("00:00:04:00, mono @ 48000Hz"));
    }

    /// "New Composite Shot" in the bin, its dialog set to 640 x 360, 25 fps, 4 s: the shot opens
    /// in its panel and the viewer.
    void MakeShot()
    {
        media::MediaPanelWidget* content = zdtest::MediaContent(*editor);
        auto* button = content->findChild<QToolButton*>(QStringLiteral("toolButtonNewComp"));
        ASSERT_TRUE(button && button->isEnabled());
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<media::CompositionSettingsDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            seen = true;
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"));
            ASSERT_TRUE(name);
            ASSERT_NO_FATAL_FAILURE(TypeInto(name, QStringLiteral("First")));
            for (const auto& [field, text] :
                 std::vector<std::pair<const char*, QString>>{{"spinBoxWidth", "640"}, {"spinBoxHeight", "360"}}) {
                auto* box = dialog->findChild<QSpinBox*>(QLatin1String(field));
                ASSERT_TRUE(box) << field;
                ASSERT_NO_FATAL_FAILURE(TypeInto(box->findChild<QLineEdit*>(), text, Qt::Key_Tab, box));
            }
            auto* rate = dialog->findChild<QComboBox*>(QStringLiteral("comboBoxFrameRate"));
            ASSERT_TRUE(rate && rate->lineEdit());
            ASSERT_NO_FATAL_FAILURE(TypeInto(rate->lineEdit(), QStringLiteral("25")));
            auto* duration = dialog->findChild<common::DurationSpinBox*>(QStringLiteral("spinBoxDuration"));
            ASSERT_TRUE(duration);
            ASSERT_NO_FATAL_FAILURE(
                TypeInto(duration->findChild<QLineEdit*>(), QStringLiteral("00:00:04:00"), Qt::Key_Tab, duration));
            auto* ok = dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK"));
            ASSERT_TRUE(ok);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(seen) << "no \"Composite Shot Properties\" dialog";
        shot = std::dynamic_pointer_cast<CompositionAsset>(AssetNamed(editor->Project(), "First"));
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->Width(), 640);
        EXPECT_EQ(shot->Height(), 360);
        EXPECT_DOUBLE_EQ(shot->Settings().FrameRate(), 25.0);
        EXPECT_EQ(shot->Settings().FrameCount(), 100);
        screen = editor->window->ExistingDazezovScreen();
        QTRY_VERIFY_WITH_TIMEOUT(screen->PanelManager().CompositionPanel(shot->ID(), -100) != nullptr, 10000);
        shotPanel = screen->PanelManager().CompositionPanel(shot->ID(), -100);
        auto* viewerPanel = dynamic_cast<ViewerPanel*>(screen->PanelManager().Panel(common::PanelTypeViewer));
        ASSERT_TRUE(viewerPanel);
        QTRY_VERIFY_WITH_TIMEOUT((shown = ShotInViewer(viewerPanel)).model
                                     && shown.model->Composition() == std::static_pointer_cast<CompositionAsset>(shot),
                                 10000);
    }

    /// The clip and the still dragged from the bin onto the shot's layer timeline; a plane and a
    /// text layer "Hello" from "New Layer".
    void AddLayers()
    {
        composition::CompositionPanelWidget* panel = shotPanel->Content();
        ASSERT_TRUE(panel);
        auto* timeline = panel->findChild<composition::LayerTimelineGpxView*>(QStringLiteral("graphicsViewTimeline"));
        ASSERT_TRUE(timeline);
        QTRY_VERIFY_WITH_TIMEOUT(timeline->isVisible() && timeline->viewport()->width() > 100, 10000);
        for (const char* name : {"clip.mp4", "still.png"}) {
            const std::size_t layers = shot->Layers().size();
            const QPoint at(static_cast<int>(timeline->ViewXOfFrame(0)) + 2, 10);
            ASSERT_NO_FATAL_FAILURE(DragRow(tree, QLatin1String(name), timeline->viewport(), at));
            QTRY_COMPARE_WITH_TIMEOUT(shot->Layers().size(), layers + 1, 10000);
        }

        auto* newLayer = panel->findChild<QToolButton*>(QStringLiteral("toolButtonNewLayer"));
        ASSERT_TRUE(newLayer && newLayer->menu());
        bool picked = false;
        const auto answer = [&](media::PlaneSettingsDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"));
            ASSERT_TRUE(name);
            ASSERT_NO_FATAL_FAILURE(TypeInto(name, QStringLiteral("Plane"), 0));
            auto* white = dialog->findChild<QToolButton*>(QStringLiteral("toolButtonWhite"));
            auto* ok = dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK"));
            ASSERT_TRUE(white && ok);
            QTest::mouseClick(white, Qt::LeftButton);
            QTest::mouseClick(ok, Qt::LeftButton);
        };
        const bool planeDialog = zdtest::AnswerModalDialog<media::PlaneSettingsDialog>(answer, [&] {
            picked = PickFromMenus([newLayer] { QTest::mouseClick(newLayer, Qt::LeftButton); }, {"Plane"});
        });
        ASSERT_TRUE(picked) << "\"New Layer\" > \"Plane\"";
        ASSERT_TRUE(planeDialog) << "no plane dialog";
        ASSERT_EQ(shot->Layers().size(), 3u);
        plane = std::dynamic_pointer_cast<AssetLayer>(shot->Layers().At(0));
        ASSERT_TRUE(plane);
        const auto solid = editor->Project()->Assets().GetByID(plane->AssetID());
        ASSERT_TRUE(solid);
        EXPECT_EQ(solid->Width(), 640) << "a new plane takes the shot's size";
        EXPECT_EQ(solid->Height(), 360);

        ASSERT_TRUE(PickFromMenus([newLayer] { QTest::mouseClick(newLayer, Qt::LeftButton); }, {"Text"}))
            << "\"New Layer\" > \"Text\"";
        ASSERT_EQ(shot->Layers().size(), 4u);
        text = std::dynamic_pointer_cast<TextLayer>(shot->Layers().At(0));
        ASSERT_TRUE(text);
        QTRY_VERIFY_WITH_TIMEOUT(text->Text()->IsEditingMode(), 5000);
        QTest::keyClicks(shown.view, QStringLiteral("Hello"));
        EXPECT_EQ(text->Text()->Text(), L"Hello");
    }

    /// The plane dragged in the viewer by its quad (one undo step, undone and redone); its
    /// opacity keyed at 0 s (0%) and 2 s (100%) in the shot's panel.
    void AnimatePlane()
    {
        viewer::OpenGLView* view = shown.view;
        // The selection tool, from the viewer's tool bar.
        QToolButton* pointer = nullptr;
        QWidget* viewerPanel = screen->PanelManager().Panel(common::PanelTypeViewer);
        for (auto* button : viewerPanel->findChildren<QToolButton*>(QStringLiteral("toolButtonPointer")))
            if (button->isVisible() && button->isEnabled())
                pointer = button;
        ASSERT_TRUE(pointer) << "the viewer's selection tool button";
        QTest::mouseClick(pointer, Qt::LeftButton);

        // The plane picked by its row in the shot's panel.
        composition::CompositionPanelWidget* panel = shotPanel->Content();
        auto* rows = panel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
        ASSERT_TRUE(rows);
        QRect row;
        QTRY_VERIFY_WITH_TIMEOUT((row = RowRect(rows, shown.model, plane->ID())).isValid(), 10000);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.left() + 40, row.center().y()));
        QTRY_COMPARE(shown.model->SelectionLayers().size(), std::size_t(1));
        ASSERT_EQ(*shown.model->SelectionLayers().begin(), std::static_pointer_cast<AbstractLayer>(plane));

        // Its quad's corners in the view; the drag starts a fifth of the way in from corner 0,
        // clear of the centred text.
        std::shared_ptr<viewer::QuadControl> quad;
        QTRY_VERIFY_WITH_TIMEOUT((quad = PlaneQuad(view)) != nullptr, 10000);
        qvtl::matl::QvPoint<2, float> a, b, c, d;
        ASSERT_TRUE(quad->EdgeSegment(0, 1, false, a, b));
        ASSERT_TRUE(quad->EdgeSegment(2, 3, false, c, d));
        const QPoint from(int(std::lround(a.x + (c.x - a.x) * 0.2)), int(std::lround(a.y + (c.y - a.y) * 0.2)));
        ASSERT_TRUE(view->rect().contains(from)) << "corner " << a.x << "," << a.y << " opposite " << c.x << "," << c.y
                                                 << " in a view of " << view->width() << " x " << view->height();
        const auto position = [this] { return boost::get<Point3>(plane->Properties()->StaticValue("position")); };
        const Point3 start = position();
        QUndoStack* undo = editor->Undo();
        const int before = undo->count();
        ASSERT_TRUE(zdtest::UserDrag(view, from, from + QPoint(40, 20), 8)) << "the press reaches the view";
        ASSERT_EQ(undo->count(), before + 1) << "the drag is one undo step";
        const Point3 moved = position();
        EXPECT_GT(moved.x - start.x, 10.0f);
        EXPECT_LT(moved.y - start.y, -5.0f) << "down on screen is down in the shot";
        // Undone and redone from the Edit menu.
        auto* header = editor->window->Header();
        ASSERT_TRUE(header->actionUndo && header->actionRedo);
        ASSERT_TRUE(PickFromMenuBar(*editor->window, header->menuEdit, {header->actionUndo->text()})) << "Edit > Undo";
        QTRY_COMPARE(position(), start);
        ASSERT_TRUE(PickFromMenuBar(*editor->window, header->menuEdit, {header->actionRedo->text()})) << "Edit > Redo";
        QTRY_COMPARE(position(), moved);
        // Without a window manager nothing hands the activation back to the window once the
        // menus have closed; one would.
        QApplication::setActiveWindow(editor->window.get());
        dragged = moved;

        // The opacity row opened under the plane's row; at 0 s its key button, then 0 typed; at
        // 2 s (a click in the time bar) 100 typed.
        const auto opacity = shown.model->ItemForKey(common::TreeItem::MakePropertyKey(plane->ID(), "opacity"));
        ASSERT_TRUE(opacity);
        const QModelIndex source = shown.model->PropertyTreeModel().IndexFromItem(opacity);
        const QModelIndex index = rows->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0));
        ASSERT_TRUE(index.isValid());
        // The panel's splitter handle dragged to the right, so that the tree shows the rows' names.
        auto* splitter = panel->findChild<QSplitter*>(QStringLiteral("splitter"));
        ASSERT_TRUE(splitter && splitter->count() > 1);
        QSplitterHandle* handle = splitter->handle(1);
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        const int treeWidth = splitter->sizes().value(0);
        ASSERT_TRUE(zdtest::UserDrag(handle, grip, grip + QPoint(350, 0), 4)) << "the press reaches the handle";
        QTRY_VERIFY(splitter->sizes().value(0) > treeWidth + 200);
        // Opened from the layer's row down, each row's arrow clicked.
        std::vector<QModelIndex> ancestors;
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            ancestors.insert(ancestors.begin(), up);
        for (const QModelIndex& up : ancestors) {
            if (rows->isExpanded(up))
                continue;
            const QRect cell = rows->visualRect(up);
            ASSERT_TRUE(rows->viewport()->rect().contains(cell.center())) << "the row to open is out of view";
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(cell.left() - rows->indentation() / 2, cell.center().y()));
            QTRY_VERIFY_WITH_TIMEOUT(rows->isExpanded(up), 5000);
        }
        ASSERT_TRUE(rows->viewport()->rect().contains(rows->visualRect(index).center()))
            << "the opacity row is out of view";
        common::PropertyTreeTitleWidget* title = nullptr;
        const auto shownTitle = [&] {
            title = dynamic_cast<common::PropertyTreeTitleWidget*>(rows->indexWidget(index));
            return title && title->isVisible() && title->KeyFrameButton() && title->KeyFrameButton()->isVisible();
        };
        QTRY_VERIFY_WITH_TIMEOUT(shownTitle(), 5000);
        ASSERT_EQ(shown.model->PlayheadFrame(), 0);
        QTest::mouseClick(title->KeyFrameButton(), Qt::LeftButton);
        KeyFrameList& keys = plane->Properties()->KeyFrames("opacity");
        ASSERT_EQ(keys.Count(), 1) << "the key button animates the row";
        TypeValue(rows, index.sibling(index.row(), 1), QStringLiteral("0"));

        auto* timebar = panel->findChild<common::TimebarGraphicsView*>(QStringLiteral("graphicsViewTimebar"));
        ASSERT_TRUE(timebar);
        // The time bar zoomed out by the panel's zoom-out button until 2 s is in sight.
        QWidget* scale = panel->findChild<QWidget*>(QStringLiteral("widgetScaleControl"));
        auto* zoomOut = scale ? scale->findChild<QToolButton*>(QStringLiteral("toolButtonDecrement")) : nullptr;
        ASSERT_TRUE(zoomOut && zoomOut->isVisible()) << "the panel's zoom-out button";
        const auto inSight = [&] {
            const double x = timebar->ViewXOfFrame(50);
            return x >= 2 && x < timebar->viewport()->width() - 2;
        };
        for (int click = 0; click < 20 && !inSight(); ++click)
            ASSERT_TRUE(zdtest::UserClick(zoomOut, zoomOut->rect().center()))
                << "the click reaches the zoom-out button";
        ASSERT_TRUE(inSight()) << "2 s is in sight on the time bar at " << timebar->ViewXOfFrame(50);
        const QPoint twoSeconds(static_cast<int>(std::lround(timebar->ViewXOfFrame(50))),
                                timebar->viewport()->height() / 2);
        ASSERT_TRUE(zdtest::UserClick(timebar->viewport(), twoSeconds)) << "the click reaches the time bar";
        QTRY_COMPARE(shown.model->PlayheadFrame(), 50);
        TypeValue(rows, index.sibling(index.row(), 1), QStringLiteral("100"));
        ExpectOpacityKeys(keys);
    }

    /// The export panel, from Window > Export when the layout has none, brought up by a click on
    /// its tab, the tab of its page `page` ("Queue", "Presets") clicked.
    ExportPanel* ShowExportPanel(const QString& page)
    {
        if (!screen->PanelManager().Contains(common::PanelTypeExport)) {
            EXPECT_TRUE(PickFromMenuBar(*editor->window, editor->window->Header()->menuWindow, {"Export"}))
                << "Window > Export";
            if (!QTest::qWaitFor([&] { return screen->PanelManager().Contains(common::PanelTypeExport); }, 10000))
                return nullptr;
        }
        auto* panel = dynamic_cast<ExportPanel*>(screen->PanelManager().Panel(common::PanelTypeExport));
        if (!panel || !panel->Content())
            return nullptr;
        if (!panel->Content()->isVisible()) {
            Tab* tab = nullptr;
            for (Tab* each : editor->window->findChildren<Tab*>())
                if (each->Panel() == panel && each->isVisible())
                    tab = each;
            if (!tab)
                return nullptr;
            QTest::mouseClick(tab, Qt::LeftButton, Qt::NoModifier, QPoint(10, tab->height() / 2));
            if (!QTest::qWaitFor([&] { return panel->Content()->isVisible(); }, 10000))
                return nullptr;
        }
        auto* tabs = panel->Content()->findChild<QTabWidget*>();
        if (!tabs)
            return nullptr;
        QTabBar* bar = tabs->tabBar();
        int index = -1;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == page)
                index = i;
        if (index < 0)
            return nullptr;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
        if (!QTest::qWaitFor([&] { return tabs->currentIndex() == index && tabs->currentWidget()->isVisible(); }, 5000))
            return nullptr;
        return panel;
    }

    /// In the export panel's "Presets" tab, "Create Preset" > "MPEG-4 (.mp4)" from the list's menu,
    /// its dialog answered with OK; the new preset ("New Preset") clicked and made the default from
    /// the list's menu; Export > Add to Queue > Contents queues the shot with it, and "Start
    /// Exporting" renders it: the live preview shows and the task reaches 100% in the built render
    /// client.
    void ExportShot()
    {
        ExportPanel* panel = ShowExportPanel(QStringLiteral("Presets"));
        ASSERT_TRUE(panel) << "the export panel's \"Presets\" tab";
        auto* list = panel->Content()->findChild<exporter::ExportPresetTreeView*>(QStringLiteral("treeViewPresets"));
        ASSERT_TRUE(list && list->isVisible());
        const auto presetRow = [list] {
            const QModelIndexList found = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, kPreset, 1,
                                                               Qt::MatchExactly | Qt::MatchRecursive);
            return found.isEmpty() ? QModelIndex() : found.front();
        };
        ASSERT_FALSE(presetRow().isValid()) << "a preset of that name before one was made";

        bool picked = false;
        const bool answered = zdtest::AnswerModalDialog<exporter::ExportPresetDialog>(
            [](exporter::ExportPresetDialog* dialog) { QTest::mouseClick(dialog->OkButton(), Qt::LeftButton); },
            [&] {
                picked = PickFromContextMenu(list->viewport(), list->viewport()->rect().center(),
                                             {QStringLiteral("Create Preset"), QStringLiteral("MPEG-4 (.mp4)")});
            });
        ASSERT_TRUE(picked) << "\"Create Preset\" > \"MPEG-4 (.mp4)\"";
        ASSERT_TRUE(answered) << "no preset dialog";
        QModelIndex made;
        QTRY_VERIFY_WITH_TIMEOUT((made = presetRow()).isValid(), 10000);
        ASSERT_TRUE(QFileInfo::exists(install.Path("ExportPresets/" + kPreset + ".cvxp"))) << "OK saved no preset file";

        // Selected by a click, then "Make Default" from its menu.
        const QPoint at = list->visualRect(made).center();
        ASSERT_TRUE(list->viewport()->rect().contains(at)) << "the new preset's row is out of view";
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(PickFromContextMenu(list->viewport(), at, {QStringLiteral("Make Default")})) << "\"Make Default\"";
        auto* presets =
            panel->Content()->findChild<exporter::ExportPresetComboBox*>(QStringLiteral("comboBoxDefaultPreset"));
        ASSERT_TRUE(presets);
        QTRY_VERIFY_WITH_TIMEOUT(presets->CurrentPreset() && presets->CurrentPreset()->Name() == kPreset, 5000);

        ASSERT_TRUE(PickFromMenuBar(*editor->window, editor->window->Header()->menuExport,
                                    {QStringLiteral("Add to Queue"), QStringLiteral("Contents")}))
            << "Export > Add to Queue > Contents";
        const auto manager = editor->document->ExportTaskManager();
        QTRY_COMPARE_WITH_TIMEOUT(manager->Tasks().size(), 1u, 10000);
        task = std::dynamic_pointer_cast<exporter::ExportTask>(manager->Tasks().front());
        ASSERT_TRUE(task);
        EXPECT_EQ(task->PresetName(), kPreset);
        output = task->ExportPath();
        ASSERT_TRUE(output.endsWith(QStringLiteral(".mp4"))) << output.toStdString();

        ASSERT_EQ(ShowExportPanel(QStringLiteral("Queue")), panel) << "the export panel's \"Queue\" tab";
        auto* start = panel->Content()->findChild<QToolButton*>(QStringLiteral("toolButtonSuspendResume"));
        ASSERT_TRUE(start && start->isEnabled() && start->isVisible());
        auto* preview =
            panel->Content()->findChild<exporter::ExportPreviewWidget*>(QStringLiteral("widgetExportPreview"));
        ASSERT_TRUE(preview);
        bool previewShown = false;
        int highest = 0;
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(start, Qt::LeftButton);
        const bool ended = QTest::qWaitFor(
            [&] {
                highest = std::max<int>(highest, task->ProgressValue());
                const QPixmap picture = preview->Picture()->pixmap(Qt::ReturnByValue);
                previewShown = previewShown || (preview->isVisible() && !picture.isNull());
                const auto state = task->CurrentState();
                return state == common::AsyncTask::State_Finished || state == common::AsyncTask::State_Error
                    || state == common::AsyncTask::State_Cancelled;
            },
            240000);
        exportMs = clock.elapsed();
        ASSERT_TRUE(ended) << "the export did not end; at " << highest << "%";
        ASSERT_EQ(task->CurrentState(), common::AsyncTask::State_Finished) << task->Warnings().join("|").toStdString();
        EXPECT_EQ(task->ProgressValue(), 100);
        EXPECT_TRUE(previewShown) << "the live preview showed no picture";
        std::cout << "[ TIMING   ] step 5, the export of 100 frames in the render client: " << exportMs << " ms\n";
    }

    /// ffprobe reads 100 h264 frames at 640 x 360 and an aac stream; every decoded frame is close
    /// to the editor's own render of it; frame 0 shows the plane at 0%, frame 50 at 100%.
    void CheckMovie()
    {
        ASSERT_TRUE(QFileInfo(output).isFile()) << output.toStdString();
        const QString streams = QString::fromUtf8(
            zdtest::clientshot::RunTool(QStringLiteral("ffprobe"),
                                        {"-v", "error", "-count_frames", "-show_entries",
                                         "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", output}));
        EXPECT_TRUE(streams.contains(QStringLiteral("h264,640,360,100"))) << streams.toStdString();
        EXPECT_TRUE(streams.contains(QStringLiteral("aac"))) << streams.toStdString();
        const QByteArray movie = DecodeRgb(output);
        ASSERT_EQ(movie.size(), kFrameBytes * 100);

        ASSERT_NO_FATAL_FAILURE(RenderInTheEditor());
        double worst = 99;
        int worstFrame = -1;
        for (int frame = 0; frame < 100; ++frame) {
            const double psnr =
                zdtest::clientshot::LumaPsnr(movie.mid(frame * kFrameBytes, kFrameBytes), rendered[std::size_t(frame)]);
            if (psnr < worst) {
                worst = psnr;
                worstFrame = frame;
            }
        }
        // The movie keeps colour at a quarter of the pixels (4:2:0): the luma carries the detail.
        EXPECT_GE(worst, 38.0) << "frame " << worstFrame;
        std::cout << "[ PSNR     ] lowest luma PSNR of the movie against the editor's render: " << worst
                  << " dB (frame " << worstFrame << ")\n";

        // A patch the dragged plane covers, clear of the still and of the text. At frame 0 it
        // shows the clip's own frame 0, at frame 50 the opaque white plane.
        const QRect patch(60, 290, 12, 12);
        // The 640 x 360 plane is centred on its position (shot pixels from the centre, y up).
        const QRect planeArea(int(std::lround(dragged.x)), int(std::lround(-dragged.y)), 640, 360);
        ASSERT_TRUE(planeArea.contains(patch)) << dragged.x << "," << dragged.y;
        const QByteArray clip = DecodeRgb(media.Path("clip.mp4")).left(kFrameBytes);
        ASSERT_EQ(clip.size(), kFrameBytes);
        const QColor clipMean = Mean(clip, patch);
        const QColor atZero = Mean(movie.left(kFrameBytes), patch);
        const QColor atFifty = Mean(movie.mid(50 * kFrameBytes, kFrameBytes), patch);
        // Two lossy codings of the same picture differ by a few levels.
        for (const auto& [shown, expected, what] :
             std::vector<std::tuple<QColor, QColor, const char*>>{{atZero, clipMean,
                                                                   "frame 0: the clip through the "
                                                                   "plane at 0%"},
                                                                  {atFifty, QColor(255, 255, 255),
                                                                   "frame 50: the "
                                                                   "plane at 100%"}}) {
            EXPECT_NEAR(shown.red(), expected.red(), 10) << what;
            EXPECT_NEAR(shown.green(), expected.green(), 10) << what;
            EXPECT_NEAR(shown.blue(), expected.blue(), 10) << what;
        }

        // The same frames, read back, encoded by ffmpeg with the preset's settings.
        QProcess ffmpeg;
        QElapsedTimer clock;
        clock.start();
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-v",         "error",     "-y",
                                                "-f",         "rawvideo",  "-pix_fmt",
                                                "rgb24",      "-s",        "640x360",
                                                "-r",         "25",        "-i",
                                                "-",          "-i",        media.Path("clip.mp4"),
                                                "-map",       "0:v",       "-map",
                                                "1:a",        "-c:v",      "libx264",
                                                "-profile:v", "high",      "-b:v",
                                                "10M",        "-maxrate",  "15M",
                                                "-bufsize",   "15M",       "-pix_fmt",
                                                "yuv420p",    "-c:a",      "aac",
                                                "-b:a",       "192k",      "-ar",
                                                "48000",      "-shortest", media.Path("ffmpeg.mp4")});
        ASSERT_TRUE(ffmpeg.waitForStarted());
        for (const QByteArray& picture : rendered)
            ffmpeg.write(picture);
        ffmpeg.closeWriteChannel();
        ASSERT_TRUE(ffmpeg.waitForFinished(120000));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        std::cout << "[ TIMING   ] ffmpeg encoding the same 100 rendered frames: " << clock.elapsed()
                  << " ms (the export: " << exportMs << " ms)\n";
    }

    /// Every frame of the shot as the editor's engine renders it for the caller, over black:
    /// RGB rows top-down.
    void RenderInTheEditor()
    {
        zdtest::SharedGLContext();
        const auto engine =
            kesp::glarn::Glarn::Create({}, FontCache::Create(), QCoreApplication::organizationName().toStdString(),
                                       QCoreApplication::applicationName().toStdString(), false, false, false);
        engine->SetProject(editor->Project());
        rendered.clear();
        for (int frame = 0; frame < 100; ++frame) {
            zdtest::SharedGLContext();
            const QByteArray rgb = zdtest::RenderedFrame(*engine, shot, frame, 640, 360);
            ASSERT_EQ(rgb.size(), kFrameBytes) << "frame " << frame;
            rendered.push_back(rgb);
        }
    }

    /// Every picture of a movie as ffmpeg decodes it: RGB rows top-down.
    static QByteArray DecodeRgb(const QString& path)
    {
        return zdtest::clientshot::RunTool(QStringLiteral("ffmpeg"),
                                           {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    }

    /// The mean colour of a rectangle of a 640 x 360 RGB picture.
    static QColor Mean(const QByteArray& rgb, const QRect& area)
    {
        double sum[3] = {0, 0, 0};
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                for (int c = 0; c < 3; ++c)
                    sum[c] += std::uint8_t(rgb[(y * 640 + x) * 3 + c]);
        const double n = double(area.width()) * area.height();
        return QColor(int(std::lround(sum[0] / n)), int(std::lround(sum[1] / n)), int(std::lround(sum[2] / n)));
    }

    /// The finished task duplicated in the export panel: its row clicked in the "Queue" tab, then
    /// "Duplicate Task(s)" from the panel's options button. The copy waits to run.
    void DuplicateTheTask()
    {
        ExportPanel* panel = ShowExportPanel(QStringLiteral("Queue"));
        ASSERT_TRUE(panel) << "the export panel's \"Queue\" tab";
        auto* list = panel->Content()->findChild<exporter::ExportTaskTreeView*>(QStringLiteral("treeViewTasks"));
        ASSERT_TRUE(list && list->isVisible() && list->model()->rowCount() == 1);
        const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
        ASSERT_TRUE(list->viewport()->rect().contains(at)) << "the task's row is out of view";
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        auto* options = panel->Content()->findChild<QToolButton*>(QStringLiteral("toolButtonOptions"));
        ASSERT_TRUE(options && options->isVisible());
        ASSERT_TRUE(PickFromMenus([options] { QTest::mouseClick(options, Qt::LeftButton); },
                                  {QStringLiteral("Duplicate Task(s)")}))
            << "\"Duplicate Task(s)\" from the options button";
        const auto manager = editor->document->ExportTaskManager();
        QTRY_COMPARE_WITH_TIMEOUT(manager->Tasks().size(), 2u, 5000);
        const auto copy = std::dynamic_pointer_cast<exporter::ExportTask>(manager->Tasks().back());
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->CurrentState(), common::AsyncTask::State_Inactive);
        again = copy->ExportPath();
        ASSERT_NE(again, output);
    }

    /// File > Save: the path typed into the file dialog's name field and its Save button clicked;
    /// then File > Exit closes the window without a question.
    void SaveAndExit()
    {
        saved = media.Path("first.zavpx");
        bool typed = false;
        bool picked = false;
        zdtest::AnswerFileDialog(
            [&](QFileDialog* dialog) { typed = zdtest::TypeIntoFileDialog(dialog, saved, QDialogButtonBox::Save); },
            [&] {
                picked = PickFromMenuBar(*editor->window, editor->window->Header()->menuFile, {QStringLiteral("Save")});
            });
        ASSERT_TRUE(picked) << "File > Save";
        ASSERT_TRUE(typed) << "no save dialog";
        ASSERT_TRUE(QFileInfo(saved).isFile()) << "File > Save wrote no project";
        EXPECT_TRUE(editor->Undo()->isClean());
        shotId = shot->ID();
        planeId = plane->ID();
        textId = text->ID();
        ASSERT_NO_FATAL_FAILURE(Exit("a question after saving: "));
        tree = nullptr;
        screen = nullptr;
        shotPanel = nullptr;
        shown = {};
        shot.reset();
        plane.reset();
        text.reset();
        task.reset();
        services.reset();
        editor.reset();
    }

    /// A new editor, File > Open Recent and its first entry: the same bin, shot, layers and keys,
    /// and both tasks of the queue.
    void OpenRecent()
    {
        ASSERT_NO_FATAL_FAILURE(StartEditor());
        common::RecentProjectsMenu* recent = editor->window->Header()->menuOpenRecent;
        ASSERT_TRUE(recent);
        ASSERT_FALSE(recent->actions().isEmpty());
        QAction* first = recent->actions().first();
        EXPECT_EQ(first->toolTip(), saved);
        ASSERT_TRUE(PickFromMenuBar(*editor->window, editor->window->Header()->menuFile,
                                    {QStringLiteral("Open Recent"), first->text()}))
            << "File > Open Recent > " << first->text().toStdString();
        QTRY_VERIFY_WITH_TIMEOUT(editor->Project() && AssetNamed(editor->Project(), "First"), 20000);

        screen = editor->window->ExistingDazezovScreen();
        ASSERT_TRUE(screen);
        media::MediaPanelWidget* content = zdtest::MediaContent(*editor);
        ASSERT_TRUE(content);
        tree = content->Tree();
        EXPECT_EQ(tree->AssetRowCount(), 5) << "three media, the shot and the plane";
        QTRY_VERIFY_WITH_TIMEOUT(ShowsFacts(tree, "clip.mp4"), 60000);
        EXPECT_EQ(RowText(tree, "clip.mp4"), QStringLiteral("640 x 360 pixels\n00:00:04:00 @ 25fps, mono @ 48000Hz"));
        shot = std::dynamic_pointer_cast<CompositionAsset>(editor->Project()->Assets().GetByID(shotId));
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->Settings().FrameCount(), 100);
        ASSERT_EQ(shot->Layers().size(), 4u);
        EXPECT_EQ(shot->Layers().At(0)->ID(), textId);
        EXPECT_EQ(shot->Layers().At(1)->ID(), planeId);
        text = std::dynamic_pointer_cast<TextLayer>(shot->Layers().At(0));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->Text()->Text(), L"Hello");
        plane = std::dynamic_pointer_cast<AssetLayer>(shot->Layers().At(1));
        ASSERT_TRUE(plane);
        EXPECT_EQ(boost::get<Point3>(plane->Properties()->StaticValue("position")), dragged);
        const KeyFrameList& keys = plane->Properties()->KeyFrames("opacity");
        ExpectOpacityKeys(keys);

        const auto manager = editor->document->ExportTaskManager();
        ASSERT_EQ(manager->Tasks().size(), 2u) << "the saved queue comes back with the editor";
        EXPECT_EQ(manager->Tasks().front()->CurrentState(), common::AsyncTask::State_Finished);
        EXPECT_EQ(manager->Tasks().back()->CurrentState(), common::AsyncTask::State_Inactive);
        ASSERT_NO_FATAL_FAILURE(Exit("a question after opening: "));
        tree = nullptr;
        screen = nullptr;
        shot.reset();
        plane.reset();
        text.reset();
        services.reset();
        editor.reset();
    }

    /// The built editor started again in a process of its own on the saved project, as the
    /// desktop opens a project file: it opens without a message, its title names the project,
    /// and its window closes without a question.
    void RestartOnTheProject()
    {
        zdtest::TempFolder runtime;
        zdtest::EditorChild child(runtime.Path());
        child.Start({saved});
        ASSERT_FALSE(child.WaitForLine("STEP: main window ").isNull()) << child.Lines().join("\n").toStdString();
        ASSERT_FALSE(child.WaitForLine("STEP: deferred start done").isNull()) << child.Lines().join("\n").toStdString();
        QTRY_VERIFY_WITH_TIMEOUT(child.WindowTitle().contains(QLatin1String("first")), 30000);
        EXPECT_TRUE(child.Messages().isEmpty()) << child.Messages().join("\n").toStdString();
        EXPECT_EQ(child.Close(), 0) << child.Lines().join("\n").toStdString();
        EXPECT_TRUE(child.Messages().isEmpty()) << child.Messages().join("\n").toStdString();
    }

    /// The built editor runs the saved queue with --export and --output in a process of its own:
    /// the copy writes the same frames again and reports its row.
    void RunTheSavedQueue()
    {
        const QString queue = exporter::ExportTaskManager::StandardQueueFilePath();
        ASSERT_TRUE(QFileInfo(queue).isFile()) << queue.toStdString();

        zdtest::TempFolder runtime;
        zdtest::EditorChild child(runtime.Path());
        {
            using namespace kesp::platform;
            RegistryHives::SetMachineFolder(child.Path("registry"));
            RegistryHives::SetElevatedOverride(1);
            RegistryKey key;
            EXPECT_EQ(
                key.Create(RegistryHive::LocalMachine, QStringLiteral("SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths")),
                RegistryStatus::Ok);
            EXPECT_EQ(key.WriteString(QStringLiteral("ExportPresets"), install.Path("ExportPresets")),
                      RegistryStatus::Ok);
            key.Close();
            RegistryHives::SetElevatedOverride(-1);
            RegistryHives::SetMachineFolder(QString());
        }
        const QString report = media.Path("report.csv");
        child.Start({"--export", queue, "--output", report});
        EXPECT_EQ(child.Finish(), 0) << child.Lines().join("\n").toStdString();
        QFile file(report);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no report";
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << lines.join("|").toStdString();
        const QStringList fields = lines.front().split(',');
        ASSERT_EQ(fields.size(), 7) << lines.front().toStdString();
        EXPECT_EQ(fields[2], again);
        EXPECT_EQ(fields[3], QStringLiteral("100"));
        EXPECT_EQ(fields[4], QStringLiteral("Finished"));

        const QByteArray movie = DecodeRgb(again);
        ASSERT_EQ(movie.size(), kFrameBytes * 100);
        double worst = 99;
        for (int frame = 0; frame < 100; ++frame)
            worst = std::min(worst,
                             zdtest::clientshot::LumaPsnr(movie.mid(frame * kFrameBytes, kFrameBytes),
                                                          rendered[std::size_t(frame)]));
        EXPECT_GE(worst, 38.0);
    }

    /// File > Exit: the window closes without a question.
    void Exit(const char* what)
    {
        zdtest::BoxAnswerer answers(QMessageBox::Cancel);
        ASSERT_TRUE(PickFromMenuBar(*editor->window, editor->window->Header()->menuFile, {QStringLiteral("Exit")}))
            << "File > Exit";
        QTRY_VERIFY_WITH_TIMEOUT(!editor->window->isVisible(), 5000);
        EXPECT_TRUE(answers.texts.isEmpty()) << what << answers.texts.join("|").toStdString();
    }

    /// The plane's two opacity keys: 0% at 0 s, 100% at 2 s.
    static void ExpectOpacityKeys(const KeyFrameList& keys)
    {
        ASSERT_EQ(keys.Count(), 2);
        std::vector<KeyFramePtr> list(keys.begin(), keys.end());
        EXPECT_EQ(list[0]->Time(), 0);
        EXPECT_FLOAT_EQ(boost::get<float>(list[0]->Value()), 0.0f);
        EXPECT_EQ(list[1]->Time(), 2000);
        EXPECT_FLOAT_EQ(boost::get<float>(list[1]->Value()), 100.0f);
    }

    /// Clicks the number field of the row's value editor, types `value` to the focus and presses
    /// Return: one undo step.
    void TypeValue(common::TimelinePropertyTree* rows, const QModelIndex& index, const QString& value)
    {
        auto* field = dynamic_cast<kivo::DoubleEditorWidget*>(rows->indexWidget(index));
        ASSERT_TRUE(field) << "the row's number editor";
        QLineEdit* line = field->SpinBox()->findChild<QLineEdit*>();
        ASSERT_TRUE(line && line->isVisible());
        QUndoStack* undo = editor->Undo();
        const int before = undo->count();
        QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, line->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->SpinBox()->hasFocus(); }));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClicks(focus, value);
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_EQ(undo->count(), before + 1) << "the typed value is one undo step";
    }

    /// The quad of the plane among the view's controls; null while it has none.
    std::shared_ptr<viewer::QuadControl> PlaneQuad(viewer::OpenGLView* view) const
    {
        const auto& tool = view->CurrentToolMode();
        if (!tool || !tool->Manager())
            return nullptr;
        for (const auto& control : tool->Manager()->ControlsOfType(1005, 0))
            if (auto quad = std::dynamic_pointer_cast<viewer::QuadControl>(control);
                quad && control->ObjectId() == plane->ID())
                return quad;
        return nullptr;
    }

    // Without a sound server the multimedia library says so when the playhead first scrubs.
    zdtest::ExpectQtMessage noSoundServer{QStringLiteral("PulseAudioService")};
    // The editor's names, which its registry paths and settings are filed under.
    ScopedApplicationNames names;
    zdtest::TempFolder media;
    zdtest::TempFolder install;
    zdtest::clientshot::BuiltClientQueueDelegate client;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<zdtest::MediaServices> services;
    media::MediaTreeWidget* tree = nullptr;
    std::shared_ptr<CompositionAsset> shot;
    DazezovScreen* screen = nullptr;
    CompositionTimelinePanel* shotPanel = nullptr;
    ShownShot shown;
    std::shared_ptr<AssetLayer> plane;
    std::shared_ptr<TextLayer> text;
    Point3 dragged;
    std::shared_ptr<exporter::ExportTask> task;
    QString output;
    QString again;
    QString saved;
    qvtl::QvID shotId;
    qvtl::QvID planeId;
    qvtl::QvID textId;
    qint64 exportMs = 0;
    std::vector<QByteArray> rendered;
};

TEST_F(FirstComposite, ImportShotLayersAnimateExportAndReopenThroughTheWindow)
{
    {
        SCOPED_TRACE("step 1: File > Import > Media");
        ASSERT_NO_FATAL_FAILURE(ImportMedia());
    }
    {
        SCOPED_TRACE("step 2: a new composite shot from the Media panel");
        ASSERT_NO_FATAL_FAILURE(MakeShot());
    }
    {
        SCOPED_TRACE("step 3: the clip, the still, a plane and a text layer");
        ASSERT_NO_FATAL_FAILURE(AddLayers());
    }
    {
        SCOPED_TRACE("step 4: the plane dragged in the viewer and its opacity keyed");
        ASSERT_NO_FATAL_FAILURE(AnimatePlane());
    }
    {
        SCOPED_TRACE("step 5: the export panel renders the shot in the render client");
        ASSERT_NO_FATAL_FAILURE(ExportShot());
    }
    {
        SCOPED_TRACE("step 6: the movie holds the shot's frames");
        ASSERT_NO_FATAL_FAILURE(CheckMovie());
    }
    {
        SCOPED_TRACE("step 7: the task duplicated, saved, closed and opened again");
        ASSERT_NO_FATAL_FAILURE(DuplicateTheTask());
        ASSERT_NO_FATAL_FAILURE(SaveAndExit());
        ASSERT_NO_FATAL_FAILURE(OpenRecent());
        ASSERT_NO_FATAL_FAILURE(RestartOnTheProject());
        ASSERT_NO_FATAL_FAILURE(RunTheSavedQueue());
    }
}

} // namespace
