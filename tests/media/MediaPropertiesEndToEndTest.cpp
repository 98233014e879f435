// In the real main window with the real media library and media handler, driven as a user drives
// it: File > New..., File > Import > Media with the movie's name typed into the file dialog, the
// movie's row right-clicked in the bin and "Properties" clicked in its menu. The dialog shows what
// FFmpeg found; a rate picked from the rate box's list, or typed into it, and OK make one undoable
// step that the movie's row shows, and undo from the window brings the row back.

#include "BinMenus.h"
#include "MediaEndToEnd.h"
#include "support/ComboBoxPick.h"

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/project/Project.h"
#include "media/MediaAssetTreeWidget.h"
#include "media/MediaModel.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaSettingsDialog.h"
#include "media/MediaTreeWidget.h"
#include "shell/WindowHeaderWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <functional>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

/// The bin with one movie in it, as the user makes it: File > New..., then File > Import > Media
/// with the movie's name typed into the file dialog's name field and Return (the dialog opens in
/// the folder the user last imported from, here the movie's); the movie loaded and its row
/// showing its facts.
struct ImportedMovie {
    media::MediaPanelWidget* content = nullptr;
    std::shared_ptr<MediaAsset> clip;
    media::MediaAssetTreeWidget* row = nullptr;
};

void ImportMovie(Editor& editor, const QString& path, ImportedMovie& made)
{
    made.content = zdtest::NewProjectFromMenu(editor);
    ASSERT_TRUE(made.content) << "File > New... opened no project";
    const QFileInfo file(path);
    ASSERT_NO_FATAL_FAILURE(zdtest::ImportFromMenu(editor, file.absolutePath(), {file.fileName()}));
    const auto project = made.content->Tree()->Model()->CurrentProject();
    ASSERT_TRUE(project);
    QTRY_VERIFY_WITH_TIMEOUT(project->Assets().Count() == 1, 10000);
    made.clip = std::dynamic_pointer_cast<MediaAsset>(project->Assets().All()[0]);
    ASSERT_TRUE(made.clip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return made.clip->IsMediaLoaded() && made.clip->HasVideo(); }, 20000));
    made.row = qobject_cast<media::MediaAssetTreeWidget*>(made.content->Tree()->RowWidget(made.clip->ID()));
    ASSERT_TRUE(made.row);
    ASSERT_EQ(made.row->DisplayMode(), media::AbstractMediaWidget::PreviewMode);
    // The description once the sound is conformed: the picture's facts and the sound's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return made.row->Description()->text().contains(QStringLiteral("fps")); }, 20000))
        << made.row->Description()->text().toStdString();
}

/// The movie's row clicked, then right-clicked, and "Properties" clicked in the menu that opens;
/// the dialog it opens handed to `answer` once shown, which closes it with its buttons. False
/// when no menu or no dialog came.
bool AnswerPropertiesFromRowMenu(media::MediaTreeWidget* tree, const qvtl::QvID& id,
                                 const std::function<void(media::MediaSettingsDialog*)>& answer)
{
    QTreeWidgetItem* item = tree->ItemForID(id);
    if (!item)
        return false;
    const QPoint at = tree->visualItemRect(item).center();
    if (!tree->viewport()->rect().contains(at))
        return false;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    bool picked = false;
    bool answered = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && !picked) {
            QAction* entry = zdtest::MenuEntry(menu, QStringLiteral("Properties"));
            if (!entry || !menu->isVisible())
                return;
            picked = true;
            // Clicked from its own turn of the loop: the dialog it opens runs while this poll
            // goes on.
            const QPoint point = menu->actionGeometry(entry).center();
            QTimer::singleShot(0, menu, [menu, point] {
                // The move to the menu's window, not the real pointer: other programs share the display.
                zdtest::MoveOver(menu, point);
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, point);
            });
            return;
        }
        auto* dialog = qobject_cast<media::MediaSettingsDialog*>(QApplication::activeModalWidget());
        if (!dialog || answered || !dialog->isVisible())
            return;
        answered = true;
        answer(dialog);
    });
    poll.start();
    // The right button pressed and released on the row, then the menu request the window system
    // sends with it.
    QTest::mousePress(tree->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &event);
    const bool closed = QTest::qWaitFor([&] { return answered && !QApplication::activeModalWidget(); }, 20000);
    poll.stop();
    return picked && answered && closed;
}

/// The file's rate unticked in the dialog with a click on its box.
void UntickFileRate(media::MediaSettingsDialog* dialog)
{
    auto* fromFile = dialog->findChild<QCheckBox*>("checkBoxUseFileFrameRate");
    auto* rate = dialog->findChild<QComboBox*>("comboBoxFrameRate");
    ASSERT_TRUE(fromFile && rate);
    ASSERT_TRUE(fromFile->isChecked());
    ASSERT_FALSE(rate->isEnabled());
    QTest::mouseClick(fromFile, Qt::LeftButton, Qt::NoModifier, QPoint(6, fromFile->height() / 2));
    ASSERT_FALSE(fromFile->isChecked());
    ASSERT_TRUE(rate->isEnabled());
}

} // namespace

TEST(MediaPropertiesEndToEnd, PropertiesFromTheRowsMenuShowTheFactsAndARatePickedFromTheListIsOneStepTheRowShows)
{
    Editor editor;
    zdtest::MediaServices services(editor);
    ImportedMovie movie;
    ASSERT_NO_FATAL_FAILURE(ImportMovie(editor, QStringLiteral(ZD_TEST_DATA_DIR "/clip.mp4"), movie));
    const int frames = movie.clip->GetReader()->Info().frameCount;
    const QString before = movie.row->Description()->text();
    ASSERT_TRUE(before.contains(QStringLiteral("@ 25fps"))) << before.toStdString();

    const int steps = editor.Undo()->count();
    QStringList shown;
    bool parented = false;
    ASSERT_TRUE(
        AnswerPropertiesFromRowMenu(movie.content->Tree(), movie.clip->ID(), [&](media::MediaSettingsDialog* dialog) {
            parented = dialog->parentWidget() == editor.window.get();
            for (const char* label : {"labelValueVideoResolution", "labelValueVideoColor", "labelValueVideoCodec",
                                      "labelValueAudioSampleRate", "labelValueContainer", "labelValueDuration"}) {
                auto* value = dialog->findChild<QLabel*>(label);
                shown << (value ? value->text() : QStringLiteral("(no %1)").arg(label));
            }
            ASSERT_NO_FATAL_FAILURE(UntickFileRate(dialog));
            ASSERT_TRUE(
                zdtest::PickFromComboBox(dialog->findChild<QComboBox*>("comboBoxFrameRate"), QStringLiteral("30")))
                << "30 picked from the rate box's list";
            auto* ok = dialog->findChild<QToolButton*>("toolButtonOK");
            ASSERT_TRUE(ok);
            QTest::mouseClick(ok, Qt::LeftButton);
        }));
    EXPECT_TRUE(parented) << "the dialog belongs to the main window";
    EXPECT_EQ(shown, (QStringList{"320 x 240", "8-bit", "h264 (High)", "48000 Hz", "MPEG-4", "00:00:02:00"}));
    ASSERT_EQ(editor.Undo()->count(), steps + 1);
    EXPECT_EQ(editor.Undo()->text(steps), QString("Edit Media Asset"));
    EXPECT_TRUE(movie.clip->Override().FrameRate().first);
    EXPECT_DOUBLE_EQ(movie.clip->Override().FrameRate().second, 30.0);
    // The row tells the movie's frames at the new rate; its first line, the picture's size, stays.
    const QString timeCode = QString::fromStdString(TimeCode::FromFrame(frames, 30.0).ToString());
    QTRY_VERIFY2(movie.row->Description()->text().contains(QStringLiteral("\n%1 @ 30fps").arg(timeCode)),
                 qPrintable(movie.row->Description()->text()));
    EXPECT_EQ(movie.row->Description()->text().section(QLatin1Char('\n'), 0, 0),
              before.section(QLatin1Char('\n'), 0, 0));

    // Ctrl+Z in the window: the file's rate again, and the row as it was.
    QApplication::setActiveWindow(editor.window.get());
    QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.Undo()->index(), steps);
    EXPECT_FALSE(movie.clip->Override().FrameRate().first);
    QTRY_COMPARE(movie.row->Description()->text(), before);
}

TEST(MediaPropertiesEndToEnd, ARateTypedInPropertiesFromTheBinsMenuShowsInTheMoviesRow)
{
    Editor editor;
    zdtest::MediaServices services(editor);
    ImportedMovie movie;
    ASSERT_NO_FATAL_FAILURE(ImportMovie(editor, QStringLiteral(ZD_TEST_DATA_DIR "/clip.mp4"), movie));
    const int frames = movie.clip->GetReader()->Info().frameCount;
    const QString before = movie.row->Description()->text();
    ASSERT_FALSE(before.contains(QStringLiteral("@ 50fps"))) << before.toStdString();

    // In the dialog the file's rate unticked, "50" typed into the rate box and OK clicked.
    ASSERT_TRUE(
        AnswerPropertiesFromRowMenu(movie.content->Tree(), movie.clip->ID(), [&](media::MediaSettingsDialog* dialog) {
            ASSERT_NO_FATAL_FAILURE(UntickFileRate(dialog));
            auto* rate = dialog->findChild<QComboBox*>("comboBoxFrameRate");
            auto* ok = dialog->findChild<QToolButton*>("toolButtonOK");
            ASSERT_TRUE(ok && rate->lineEdit());
            QTest::mouseClick(rate->lineEdit(), Qt::LeftButton);
            QTest::keyClick(rate->lineEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(rate->lineEdit(), QStringLiteral("50"));
            QTest::keyClick(rate->lineEdit(), Qt::Key_Return);
            QTest::mouseClick(ok, Qt::LeftButton);
        }));
    ASSERT_TRUE(movie.clip->Override().FrameRate().first);
    EXPECT_DOUBLE_EQ(movie.clip->Override().FrameRate().second, 50.0);

    // The row tells the movie's frames at the new rate.
    const QString timeCode = QString::fromStdString(TimeCode::FromFrame(frames, 50.0).ToString());
    QTRY_VERIFY2(movie.row->Description()->text().contains(QStringLiteral("\n%1 @ 50fps").arg(timeCode)),
                 qPrintable(movie.row->Description()->text()));
    EXPECT_EQ(movie.row->Description()->text().section(QLatin1Char('\n'), 0, 0),
              before.section(QLatin1Char('\n'), 0, 0));

    // Edit > Undo from the menu bar: the file's rate again.
    auto* header = editor.window->Header();
    ASSERT_TRUE(editor.PickFromMenuBar(header->menuEdit, {header->actionUndo->text()})) << "Edit > Undo";
    EXPECT_FALSE(movie.clip->Override().FrameRate().first);
    QTRY_COMPARE(movie.row->Description()->text(), before);
}
