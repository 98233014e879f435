// Media import through the real main window under Xvfb: File > Import > Media, its shortcut and
// the panel's "Import..." button pick the fixtures in Qt's own file dialog; the bin shows their
// rows with thumbnails and facts, refuses the two files that are no media, undoes and redoes the
// import as one step and keeps the bin across a save and a reopen.

#include "MediaEndToEnd.h"
#include "support/BoxAnswerer.h"
#include "support/FileDialogAnswer.h"

#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/tovel/Tovel.h"
#include "media/AbstractMediaWidget.h"
#include "media/MediaActions.h"
#include "media/MediaImportMenu.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaTreeWidget.h"
#include "projectio/MediaHandler.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/MediaPanel.h"
#include "shell/WindowHeaderWidget.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QToolButton>

#include <atomic>
#include <cstdlib>
#include <memory>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

const QStringList kPicked = {"clip.mp4",     "tone.wav",     "still.png",    "still.tga",   "still.tif", "still.exr",
                             "shot_001.png", "shot_002.png", "shot_003.png", "garbage.mp4", "notes.txt"};

QString Fixture(const QString& name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + name; }

/// The names typed into the file dialog: every picked file, quoted, as the dialog lists them.
QString PickedNames()
{
    QStringList quoted;
    for (const auto& name : kPicked)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    return quoted.join(QLatin1Char(' '));
}

/// The media services of the editor's start-up: the media library as default backend, the
/// playback library and the media handler.
using zdtest::MediaContent;
using zdtest::MediaServices;

/// Asset rows whose thumbnail shows a picture and whose description has left "Loading...".
int ReadyRows(media::MediaTreeWidget* tree)
{
    int ready = 0;
    const auto model = tree->Model();
    for (const auto& [id, asset] : model->Assets()) {
        auto* row = tree->RowWidget(id);
        if (!row || !row->Thumbnail() || row->Thumbnail()->pixmap(Qt::ReturnByValue).isNull())
            continue;
        const QString text = row->Description()->text();
        if (text.isEmpty() || text == "Loading..." || text == "Conforming Audio...")
            continue;
        ++ready;
    }
    return ready;
}

media::AbstractMediaWidget* RowNamed(media::MediaTreeWidget* tree, const QString& name)
{
    for (const auto& [id, asset] : tree->Model()->Assets())
        if (QString::fromStdWString(asset->Name()) == name)
            return tree->RowWidget(id);
    return nullptr;
}

/// Frame 0 of the clip as the media library decodes it, scaled by averaging the source pixels
/// under each thumbnail pixel; compared at probe points with the row's thumbnail.
void ExpectThumbnailShowsFrameZero(const QImage& thumbnail)
{
    tso::media::QvMediaBackend backend;
    const auto reader = backend.OpenReader(Fixture("clip.mp4").toStdWString(), std::wstring());
    VideoFramePixels frame;
    ASSERT_TRUE(reader->ReadVideoFrame(0, frame));
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 240);
    // 320 x 240 fitted into 106 x 60 keeps the ratio: 80 x 60.
    ASSERT_EQ(thumbnail.size(), QSize(80, 60));
    const double scale = 320.0 / 80.0;
    for (const QPoint probe : {QPoint(10, 10), QPoint(40, 15), QPoint(70, 30), QPoint(20, 50), QPoint(60, 45)}) {
        int sum[3] = {0, 0, 0};
        int count = 0;
        for (int y = int(probe.y() * scale); y < int((probe.y() + 1) * scale); ++y)
            for (int x = int(probe.x() * scale); x < int((probe.x() + 1) * scale); ++x) {
                const uint8_t* p = &frame.rgba[(std::size_t(y) * 320 + x) * 4];
                for (int c = 0; c < 3; ++c)
                    sum[c] += p[c];
                ++count;
            }
        const QColor shown = thumbnail.pixelColor(probe);
        // Smooth scaling weighs neighbouring pixels a little differently from a box average;
        // testsrc2's edges make that up to a few dozen levels at a boundary.
        EXPECT_NEAR(shown.red(), sum[0] / count, 40) << probe.x() << "," << probe.y();
        EXPECT_NEAR(shown.green(), sum[1] / count, 40) << probe.x() << "," << probe.y();
        EXPECT_NEAR(shown.blue(), sum[2] / count, 40) << probe.x() << "," << probe.y();
    }
}

void ExpectTheImportedBin(media::MediaTreeWidget* tree)
{
    ASSERT_EQ(tree->AssetRowCount(), 7);
    QTRY_COMPARE_WITH_TIMEOUT(ReadyRows(tree), 7, 30000);
    auto* clip = RowNamed(tree, "clip.mp4");
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->Description()->text().startsWith("320 x 240 pixels\n00:00:02:00 @ 25fps"))
        << clip->Description()->text().toStdString();
    ExpectThumbnailShowsFrameZero(clip->Thumbnail()->pixmap(Qt::ReturnByValue).toImage());
    auto* tone = RowNamed(tree, "tone.wav");
    ASSERT_TRUE(tone);
    EXPECT_TRUE(tone->Description()->text().endsWith("mono @ 48000Hz")) << tone->Description()->text().toStdString();
    for (const char* still : {"still.png", "still.tga", "still.tif", "still.exr"}) {
        auto* row = RowNamed(tree, still);
        ASSERT_TRUE(row) << still;
        EXPECT_EQ(row->Description()->text(), QString("64 x 36 pixels")) << still;
    }
    auto* sequence = RowNamed(tree, "shot_001.png");
    ASSERT_TRUE(sequence);
    EXPECT_TRUE(sequence->Description()->text().startsWith("64 x 36 pixels\n00:00:00:03"))
        << sequence->Description()->text().toStdString();
    for (const char* refused : {"garbage.mp4", "notes.txt", "shot_002.png"})
        EXPECT_FALSE(RowNamed(tree, refused)) << refused;
}

class MediaImportEndToEnd : public ::testing::TestWithParam<const char*> { };

TEST_P(MediaImportEndToEnd, PickedFilesBecomeSevenRowsInOneStepThatUndoesRedoesAndIsSaved)
{
    const QString road = QString::fromLatin1(GetParam());
    zdtest::TempFolder saved;
    const QString path = saved.Path("bin.zavpx");
    {
        Editor editor;
        MediaServices services(editor);
        editor.window->NewProject();
        media::MediaPanelWidget* content = MediaContent(editor);
        ASSERT_TRUE(content);
        media::MediaTreeWidget* tree = content->Tree();
        QApplication::setActiveWindow(editor.window.get());
        const int steps = editor.Undo()->count();

        zdtest::BoxAnswerer answers(QMessageBox::Yes); // sequences as videos; the warning closes
        zdtest::AnswerFileDialog(
            [](QFileDialog* dialog) {
                // "All Files", so that the text file is listed too; the listing follows the filter
                // once the dialog's model has re-read the folder.
                dialog->selectNameFilter(dialog->nameFilters().first());
                QTest::qWait(300);
                zdtest::AcceptFileName(dialog, PickedNames());
            },
            [&] {
                // The dialog opens in Qt's own form and starts in the fixtures.
                kesp::ui::common::KespUserPref::SetValue("RecentFolders", "AddMedia", QStringLiteral(ZD_TEST_DATA_DIR));
                if (road == "menu") {
                    editor.window->UpdateMediaMenus();
                    auto* menu = editor.window->Header()->menuImport;
                    ASSERT_TRUE(menu->isEnabled());
                    QStringList entries;
                    for (QAction* action : menu->actions())
                        entries << action->text();
                    EXPECT_EQ(entries,
                              (QStringList{"Media", "Image Sequence", "Composite Shot", "3D Camera Tracking Data",
                                           "3D Model", "3D Model Animation"}));
                    menu->actions().first()->trigger();
                } else if (road == "shortcut") {
                    EXPECT_EQ(content->Actions()->ImportMediaAction()->shortcut(), QKeySequence("Ctrl+Shift+O"));
                    QTest::keyClick(editor.window.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
                } else {
                    auto* button = content->findChild<QToolButton*>("toolButtonImport");
                    ASSERT_TRUE(button);
                    EXPECT_EQ(button->text(), QString("Import..."));
                    button->click();
                }
            });
        QTRY_VERIFY_WITH_TIMEOUT(!answers.texts.isEmpty() && answers.texts.last().startsWith("The media"), 10000);
        ASSERT_EQ(answers.texts.size(), 2) << answers.texts.join("|").toStdString();
        EXPECT_TRUE(answers.texts[0].startsWith("It looks like some of the files"));
        EXPECT_EQ(answers.texts[1].toStdString(), "The media could not be imported.\n\ngarbage.mp4\nnotes.txt");
        EXPECT_EQ(kesp::ui::common::KespUserPref::Value("RecentFolders", "AddMedia").toString(),
                  QFileInfo(Fixture("clip.mp4")).absolutePath());

        ASSERT_EQ(editor.Undo()->count(), steps + 1);
        EXPECT_EQ(editor.Undo()->undoText(), QString("Add New Media"));
        ExpectTheImportedBin(tree);
        EXPECT_EQ(tree->selectedItems().size(), 7);

        editor.Undo()->undo();
        EXPECT_EQ(tree->AssetRowCount(), 0);
        EXPECT_EQ(editor.Project()->Assets().Count(), 0u);
        editor.Undo()->redo();
        ExpectTheImportedBin(tree);
        ASSERT_TRUE(editor.window->SaveProjectToFile(path));
    }
    Editor editor;
    MediaServices services(editor);
    ASSERT_TRUE(editor.window->LoadProject(path, false, false));
    media::MediaPanelWidget* content = MediaContent(editor);
    ASSERT_TRUE(content);
    ExpectTheImportedBin(content->Tree());
}

INSTANTIATE_TEST_SUITE_P(Roads, MediaImportEndToEnd, ::testing::Values("menu", "shortcut", "button"));

// A media job still running when the editor closes writes into the editor's media cache: the
// folder has to stay until the document and its jobs are gone.
TEST(MediaImportTeardown, TheEditorsFolderOutlivesTheMediaJobsOfItsDocument)
{
    auto editor = std::make_unique<Editor>();
    auto services = std::make_unique<MediaServices>(*editor);
    editor->window->NewProject();
    const QString cache = editor->folder.Path("MediaCache");
    ASSERT_TRUE(QFileInfo(cache).isDir());

    // The first job stays in flight while the editor goes, until its cache folder is gone
    // or the teardown has had ample time to remove it.
    std::atomic<bool> started{false};
    std::atomic<int> cacheWhileRunning{-1};
    kesp::ui::common::MediaHandler::SetJobHook([&](kesp::ui::common::MediaHandler::JobKind) {
        if (started.exchange(true))
            return;
        QElapsedTimer clock;
        clock.start();
        while (QFileInfo::exists(cache) && clock.elapsed() < 1500)
            QThread::msleep(5);
        cacheWhileRunning = QFileInfo::exists(cache) ? 1 : 0;
    });
    auto asset = MediaAsset::Create(Fixture("tone.wav").toStdWString());
    editor->Project()->Assets().All().PushBack(asset);
    editor->document->MediaHandler()->LoadMedia(asset);
    QTRY_VERIFY_WITH_TIMEOUT(started.load(), 10000);

    services.reset();
    editor.reset();
    kesp::ui::common::MediaHandler::SetJobHook(nullptr);
    EXPECT_EQ(cacheWhileRunning.load(), 1) << "the media cache was removed under a running job";
    EXPECT_FALSE(QFileInfo::exists(cache));
}

} // namespace
