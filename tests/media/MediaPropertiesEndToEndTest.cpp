// In the real main window with the real media library and media handler: "Media Properties" of
// an imported movie shows what FFmpeg found, and a new rate becomes one undoable step.

#include "MediaEndToEnd.h"

#include "common/AssetEditing.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/project/Project.h"
#include "media/MediaActions.h"
#include "media/MediaModel.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaSettingsDialog.h"
#include "media/MediaTreeWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

using namespace kesp::ui;
using namespace kesp::ledra;

TEST(MediaPropertiesEndToEnd, PropertiesOfAnImportedMovieShowItsFactsAndANewRateIsOneStep)
{
    Editor editor;
    zdtest::MediaServices services(editor);
    editor.window->NewProject();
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
    editor.Undo()->undo();
    EXPECT_FALSE(clip->Override().FrameRate().first);
}
