// Media import through the real main window under Xvfb: File > Import > Media, its shortcut and
// the panel's "Import..." button pick the fixtures in Qt's own file dialog; the bin shows their
// rows with thumbnails and facts, refuses the two files that are no media, undoes and redoes the
// import as one step and keeps the bin across a save and a reopen.

#include "MediaEndToEnd.h"
#include "shell/viewer_e2e/WindowSteps.h"
#include "support/BoxAnswerer.h"
#include "support/ComboBoxPick.h"
#include "support/FileDialogAnswer.h"

#include "common/ScopedCall.h"
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/ledra/media/MediaAudioStream.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/tovel/ConformedAudioFileHelper.h"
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
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSemaphore>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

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

/// Frame 0 of the clip, fitted into 106 x 60 with its ratio kept (80 x 60), compared at probe
/// points.
void ExpectThumbnailShowsFrameZero(const QImage& thumbnail)
{
    const QImage frame = zdtest::FirstFrameOf(Fixture("clip.mp4"));
    ASSERT_EQ(frame.size(), QSize(320, 240));
    ASSERT_EQ(thumbnail.size(), QSize(80, 60));
    // testsrc2's edges make up to a few dozen levels at a boundary.
    zdtest::ExpectScaledFrom(thumbnail, frame, 40);
}

/// The 16-bit samples of a plain PCM WAV file, as floats in [-1, 1).
std::vector<float> WavSamples(const QString& path)
{
    QFile file(path);
    std::vector<float> samples;
    if (!file.open(QIODevice::ReadOnly))
        return samples;
    const QByteArray bytes = file.readAll();
    // The chunks follow "RIFF", its size and "WAVE"; the samples are the "data" chunk's.
    for (int at = 12; at + 8 <= bytes.size();) {
        QDataStream in(bytes.mid(at + 4, 4));
        in.setByteOrder(QDataStream::LittleEndian);
        quint32 size = 0;
        in >> size;
        if (bytes.mid(at, 4) == "data") {
            QDataStream data(bytes.mid(at + 8, int(size)));
            data.setByteOrder(QDataStream::LittleEndian);
            for (quint32 i = 0; i < size / 2; ++i) {
                qint16 value = 0;
                data >> value;
                samples.push_back(float(value) / 32768.0f);
            }
            break;
        }
        at += 8 + int(size);
    }
    return samples;
}

std::shared_ptr<MediaAsset> MediaNamed(media::MediaTreeWidget* tree, const QString& name)
{
    for (const auto& [id, asset] : tree->Model()->Assets())
        if (QString::fromStdWString(asset->Name()) == name && asset->Type() == AssetType_Media)
            return std::static_pointer_cast<MediaAsset>(asset);
    return nullptr;
}

/// The clip's and the WAV's sound conformed to the project's 48 kHz: the WAV's samples as the
/// file holds them, the clip's two seconds in stereo.
void ExpectTheConformedSound(media::MediaTreeWidget* tree)
{
    const auto clip = MediaNamed(tree, "clip.mp4");
    const auto tone = MediaNamed(tree, "tone.wav");
    ASSERT_TRUE(clip && tone);
    const auto conformed = [](const std::shared_ptr<MediaAsset>& asset) {
        return asset->AudioStream() && asset->AudioStream()->SamplesAvailable();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return conformed(clip) && conformed(tone); }, 60000));

    kesp::tovel::ConformedAudioFileHelper::Header header;
    std::vector<float> samples;
    ASSERT_TRUE(kesp::tovel::ConformedAudioFileHelper::ReadSamples(
        QString::fromStdWString(tone->AudioStream()->ConformedAudioFilename()), header, samples));
    EXPECT_EQ(header.sampleRate, 48000);
    EXPECT_EQ(header.channels, 1);
    const std::vector<float> expected = WavSamples(Fixture("tone.wav"));
    ASSERT_EQ(expected.size(), 48000u);
    ASSERT_EQ(samples.size(), expected.size());
    float largest = 0.0f;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        largest = std::max(largest, std::abs(expected[i]));
        ASSERT_NEAR(samples[i], expected[i], 1e-4) << "sample " << i;
    }
    EXPECT_GT(largest, 0.1f) << "the tone is not silence";

    ASSERT_TRUE(kesp::tovel::ConformedAudioFileHelper::ReadSamples(
        QString::fromStdWString(clip->AudioStream()->ConformedAudioFilename()), header, samples));
    EXPECT_EQ(header.sampleRate, 48000);
    EXPECT_EQ(header.channels, 2);
    // AAC pads its first and last packets: two seconds within one packet either way.
    EXPECT_NEAR(double(header.frames), 96000.0, 2048.0);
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
        EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
        media::MediaPanelWidget* content = MediaContent(editor);
        ASSERT_TRUE(content);
        media::MediaTreeWidget* tree = content->Tree();
        QApplication::setActiveWindow(editor.window.get());
        const int steps = editor.Undo()->count();

        zdtest::BoxAnswerer answers(QMessageBox::Yes); // sequences as videos; the warning closes
        zdtest::AnswerFileDialog(
            [](QFileDialog* dialog) {
                // "All Files" from the type list, so that the text file is listed too; the
                // listing follows the filter once the dialog's model has re-read the folder.
                EXPECT_TRUE(zdtest::PickFromComboBox(dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")),
                                                     dialog->nameFilters().first()));
                QTest::qWait(300);
                EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, PickedNames(), QDialogButtonBox::Open));
            },
            [&] {
                // The dialog opens in Qt's own form and starts in the fixtures.
                kesp::ui::common::KespUserPref::SetValue("RecentFolders", "AddMedia", QStringLiteral(ZD_TEST_DATA_DIR));
                if (road == "menu") {
                    ASSERT_TRUE(editor.PickFromMenuBar(editor.window->Header()->menuFile,
                                                       {QStringLiteral("Import"), QStringLiteral("Media")}))
                        << "File > Import > Media";
                    QStringList entries;
                    for (QAction* action : editor.window->Header()->menuImport->actions())
                        entries << action->text();
                    EXPECT_EQ(entries,
                              (QStringList{"Media", "Image Sequence", "Composite Shot", "3D Camera Tracking Data",
                                           "3D Model", "3D Model Animation", "3D Camera Data (.fbx)"}));
                } else if (road == "shortcut") {
                    EXPECT_EQ(content->Actions()->ImportMediaAction()->shortcut(), QKeySequence("Ctrl+Shift+O"));
                    QTest::keyClick(editor.window.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
                } else {
                    auto* button = content->findChild<QToolButton*>("toolButtonImport");
                    ASSERT_TRUE(button);
                    EXPECT_EQ(button->text(), QString("Import..."));
                    EXPECT_TRUE(zdtest::ClickButton(button)) << "Import...";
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

        {
            SCOPED_TRACE("after the import");
            ExpectTheConformedSound(tree);
        }

        ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
        EXPECT_EQ(tree->AssetRowCount(), 0);
        EXPECT_EQ(editor.Project()->Assets().Count(), 0u);
        ASSERT_TRUE(editor.RedoFromMenu()) << "Edit > Redo";
        ExpectTheImportedBin(tree);
        {
            // The undo removed the conformed files from the media cache; the redo makes them again.
            SCOPED_TRACE("after undo and redo");
            ExpectTheConformedSound(tree);
        }
        ASSERT_TRUE(zdtest::SaveProjectFromTheFileMenu(editor, path)) << "File > Save As...";
    }
    Editor editor;
    MediaServices services(editor);
    ASSERT_TRUE(OpenProjectFromTheFileMenu(editor, path)) << "File > Open...";
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.Project() && MediaContent(editor); }, 20000))
        << "the project opens";
    media::MediaPanelWidget* content = MediaContent(editor);
    ASSERT_TRUE(content);
    ExpectTheImportedBin(content->Tree());
}

INSTANTIATE_TEST_SUITE_P(Roads, MediaImportEndToEnd, ::testing::Values("menu", "shortcut", "button"));

// While the media handler conforms a file's sound, its row says so and its thumbnail animates;
// the facts follow once the conformed samples are attached.
TEST(MediaImportConform, ARowSaysConformingAudioWhileItsSoundIsConformedAndItsFactsOnceItIsDone)
{
    // Conform jobs wait at their start until the test lets them go; later ones run at once.
    QSemaphore release;
    std::atomic<int> held{0};
    std::atomic<bool> open{false};
    kesp::ui::common::MediaHandler::SetJobHook([&](kesp::ui::common::MediaHandler::JobKind kind) {
        if (kind != kesp::ui::common::MediaHandler::Job_Conform || open.load())
            return;
        ++held;
        release.tryAcquire(1, 60000);
    });
    const auto letGo = [&] {
        open = true;
        release.release(2);
    };
    Editor editor;
    MediaServices services(editor);
    // Before the editor goes, the held jobs are let go.
    const kesp::ui::common::ScopedCall unhook([] {},
                                              [&] {
                                                  letGo();
                                                  kesp::ui::common::MediaHandler::SetJobHook(nullptr);
                                              });
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    media::MediaPanelWidget* content = MediaContent(editor);
    ASSERT_TRUE(content);
    media::MediaTreeWidget* tree = content->Tree();
    zdtest::AnswerFileDialog(
        [](QFileDialog* dialog) {
            EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, QStringLiteral("\"tone.wav\" \"clip.mp4\""),
                                                   QDialogButtonBox::Open));
        },
        [&] {
            kesp::ui::common::KespUserPref::SetValue("RecentFolders", "AddMedia", QStringLiteral(ZD_TEST_DATA_DIR));
            auto* button = content->findChild<QToolButton*>("toolButtonImport");
            ASSERT_TRUE(button);
            EXPECT_TRUE(zdtest::ClickButton(button)) << "Import...";
        });
    ASSERT_EQ(tree->AssetRowCount(), 2);

    struct Row {
        const char* name;
        QString facts;
    };
    const Row rows[] = {
        {"tone.wav", "00:00:01:00, mono @ 48000Hz"},
        {"clip.mp4", "320 x 240 pixels\n00:00:02:00 @ 25fps, stereo @ 48000Hz"},
    };
    // Both files are open and both conforms are held at their start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.load() == 2; }, 60000));
    for (const Row& row : rows) {
        auto* widget = RowNamed(tree, row.name);
        ASSERT_TRUE(widget) << row.name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return widget->Description()->text() == "Conforming Audio..."; }, 60000))
            << row.name << ": " << widget->Description()->text().toStdString();
        EXPECT_TRUE(widget->Thumbnail()->IsAnimated()) << row.name;
    }

    letGo();
    for (const Row& row : rows) {
        auto* widget = RowNamed(tree, row.name);
        EXPECT_TRUE(QTest::qWaitFor([&] { return widget->Description()->text() == row.facts; }, 60000))
            << row.name << ": " << widget->Description()->text().toStdString();
        const auto asset = MediaNamed(tree, row.name);
        ASSERT_TRUE(asset && asset->AudioStream());
        EXPECT_TRUE(asset->AudioStream()->SamplesAvailable()) << row.name;
    }
    // The clip's row stops animating once its frame is shown; the sound's once its waveform is.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !RowNamed(tree, "tone.wav")->Thumbnail()->IsAnimated()
                && !RowNamed(tree, "clip.mp4")->Thumbnail()->IsAnimated();
        },
        60000));
}

// A media job still running when the editor closes writes into the editor's media cache: the
// folder has to stay until the document and its jobs are gone.
TEST(MediaImportTeardown, TheEditorsFolderOutlivesTheMediaJobsOfItsDocument)
{
    auto editor = std::make_unique<Editor>();
    auto services = std::make_unique<MediaServices>(*editor);
    EXPECT_TRUE(editor->NewProjectFromMenu()) << "File > New...";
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
