// In the real main window with the real media library and media handler: "Media Properties" of
// an imported movie shows what FFmpeg found, and a new rate becomes one undoable step; a rate
// chosen in the dialog opened from the bin's menu shows in the movie's row.

#include "MediaEndToEnd.h"

#include "common/AssetEditing.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/project/Project.h"
#include "media/MediaActions.h"
#include "media/MediaAssetTreeWidget.h"
#include "media/MediaModel.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaSettingsDialog.h"
#include "media/MediaTreeWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

using namespace kesp::ui;
using namespace kesp::ledra;

TEST(MediaPropertiesEndToEnd, PropertiesOfAnImportedMovieShowItsFactsAndANewRateIsOneStep)
{
    Editor editor;
    zdtest::MediaServices services(editor);
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    media::MediaPanelWidget* content = zdtest::MediaContent(editor);
    ASSERT_TRUE(content);
    QApplication::setActiveWindow(editor.window.get());
    const QString path = QStringLiteral(ZD_TEST_DATA_DIR "/clip.mp4");
    content->Actions()->ImportFiles({path});
    const auto project = content->Tree()->Model()->CurrentProject();
    std::shared_ptr<MediaAsset> clip;
    for (const auto& asset : project->Assets().All())
        if (const auto media = std::dynamic_pointer_cast<MediaAsset>(asset))
            clip = media;
    ASSERT_TRUE(clip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clip->IsMediaLoaded() && clip->HasVideo(); }, 20000));

    const int steps = editor.Undo()->count();
    QStringList shown;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<media::MediaSettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->parentWidget(), editor.window.get());
        for (const char* label : {"labelValueVideoResolution", "labelValueVideoColor", "labelValueVideoCodec",
                                  "labelValueAudioSampleRate", "labelValueContainer", "labelValueDuration"})
            shown << dialog->findChild<QLabel*>(label)->text();
        dialog->findChild<QCheckBox*>("checkBoxUseFileFrameRate")->click();
        auto* rate = dialog->findChild<QComboBox*>("comboBoxFrameRate");
        rate->setCurrentIndex(2); // "25 (PAL)"
        emit rate->activated(2);
        dialog->findChild<QToolButton*>("toolButtonOK")->click();
    });
    common::AssetEditing::EditAsset(clip, content->Tree()->Model(), content);
    EXPECT_EQ(shown, (QStringList{"320 x 240", "8-bit", "h264 (High)", "48000 Hz", "MPEG-4", "00:00:02:00"}));
    ASSERT_EQ(editor.Undo()->count(), steps + 1);
    EXPECT_EQ(editor.Undo()->text(steps), QString("Edit Media Asset"));
    EXPECT_TRUE(clip->Override().FrameRate().first);
    EXPECT_DOUBLE_EQ(clip->Override().FrameRate().second, 25.0);
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_FALSE(clip->Override().FrameRate().first);
}

TEST(MediaPropertiesEndToEnd, ARateChosenInPropertiesFromTheBinsMenuShowsInTheMoviesRow)
{
    Editor editor;
    zdtest::MediaServices services(editor);
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    media::MediaPanelWidget* content = zdtest::MediaContent(editor);
    ASSERT_TRUE(content);
    QApplication::setActiveWindow(editor.window.get());
    content->Actions()->ImportFiles({QStringLiteral(ZD_TEST_DATA_DIR "/clip.mp4")});
    const auto project = content->Tree()->Model()->CurrentProject();
    std::shared_ptr<MediaAsset> clip;
    for (const auto& asset : project->Assets().All())
        if (const auto media = std::dynamic_pointer_cast<MediaAsset>(asset))
            clip = media;
    ASSERT_TRUE(clip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clip->IsMediaLoaded() && clip->HasVideo(); }, 20000));
    auto* row = qobject_cast<media::MediaAssetTreeWidget*>(content->Tree()->RowWidget(clip->ID()));
    ASSERT_TRUE(row);
    ASSERT_EQ(row->DisplayMode(), media::AbstractMediaWidget::PreviewMode);
    const int frames = clip->GetReader()->Info().frameCount;
    // The description once the sound is conformed: the picture's facts and the sound's.
    ASSERT_TRUE(QTest::qWaitFor([row] { return row->Description()->text().contains(QStringLiteral("fps")); }, 20000))
        << row->Description()->text().toStdString();
    const QString before = row->Description()->text();
    ASSERT_FALSE(before.contains(QStringLiteral("@ 50fps"))) << before.toStdString();

    // The row clicked, then "Properties" from its menu; in the dialog the file's rate unticked,
    // "50" typed into the rate box and OK clicked.
    media::MediaTreeWidget* tree = content->Tree();
    QTreeWidgetItem* item = tree->ItemForID(clip->ID());
    ASSERT_TRUE(item);
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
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
            QTimer::singleShot(0, menu,
                               [menu, point] { QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, point); });
            return;
        }
        auto* dialog = qobject_cast<media::MediaSettingsDialog*>(QApplication::activeModalWidget());
        if (!dialog || answered || !dialog->isVisible())
            return;
        answered = true;
        auto* fromFile = dialog->findChild<QCheckBox*>("checkBoxUseFileFrameRate");
        auto* rate = dialog->findChild<QComboBox*>("comboBoxFrameRate");
        auto* ok = dialog->findChild<QToolButton*>("toolButtonOK");
        ASSERT_TRUE(fromFile && rate && ok && rate->lineEdit());
        ASSERT_TRUE(fromFile->isChecked());
        QTest::mouseClick(fromFile, Qt::LeftButton, Qt::NoModifier, QPoint(6, fromFile->height() / 2));
        ASSERT_TRUE(rate->isEnabled());
        QTest::mouseClick(rate->lineEdit(), Qt::LeftButton);
        QTest::keyClick(rate->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(rate->lineEdit(), QStringLiteral("50"));
        QTest::keyClick(rate->lineEdit(), Qt::Key_Return);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    poll.start();
    QTest::mousePress(tree->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &event);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered && !QApplication::activeModalWidget(); }, 20000));
    poll.stop();
    EXPECT_TRUE(picked);
    ASSERT_TRUE(clip->Override().FrameRate().first);
    EXPECT_DOUBLE_EQ(clip->Override().FrameRate().second, 50.0);

    // The row tells the movie's frames at the new rate.
    const QString timeCode = QString::fromStdString(TimeCode::FromFrame(frames, 50.0).ToString());
    QTRY_VERIFY2(row->Description()->text().contains(QStringLiteral("\n%1 @ 50fps").arg(timeCode)),
                 qPrintable(row->Description()->text()));
    EXPECT_EQ(row->Description()->text().section(QLatin1Char('\n'), 0, 0), before.section(QLatin1Char('\n'), 0, 0));

    // Undone, the file's rate again.
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    QTRY_COMPARE(row->Description()->text(), before);
}
