// The trimmer in the real main window: a movie dropped on the bin and picked there shows in the
// trimmer panel, plays on the null output, and takes its in and out points from the keys and
// the buttons, one undo step each.

#include "tests/media/MediaEndToEnd.h"
#include "tests/sequence/timeline/previews/RecordingMediaBackend.h"

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/project/Project.h"
#include "media/MediaTreeWidget.h"
#include "shell/TrimmerPanel.h"
#include "timeline/MediaPlaybackEngine.h"
#include "trimmer/TrimmerActions.h"
#include "trimmer/TrimmerGpxItem.h"
#include "trimmer/TrimmerWidget.h"
#include "widgets/TrimmerSlider.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>

#include <memory>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

class TrimmerEndToEnd : public zdtest::FrameCodedVideoTest { };

bool DropFile(QWidget* target, const QPoint& pos, const QString& path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

int CentreRed(trimmer::TrimmerWidget* widget)
{
    const QImage& image = widget->FrameItem()->Image();
    return image.isNull() ? -1 : image.pixelColor(image.width() / 2, image.height() / 2).red();
}

} // namespace

TEST_F(TrimmerEndToEnd, PickedInTheBinShownPlayedAndMarked)
{
    Editor editor;
    zdtest::MediaServices services(editor);
    editor.window->NewProject();
    media::MediaPanelWidget* content = zdtest::MediaContent(editor);
    ASSERT_TRUE(content);
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    auto* panel = qobject_cast<TrimmerPanel*>(screen->PanelManager().Panel(common::PanelTypeTrimmer));
    ASSERT_TRUE(panel) << "the trimmer panel is no TrimmerPanel";
    trimmer::TrimmerWidget* widget = panel->Content();
    trimmer::TrimmerActions* actions = panel->Actions();

    // The bin takes movies by their file type: the same frames in a container it lists.
    const QString movie = s_folder->Path(QStringLiteral("framecoded.avi"));
    ASSERT_TRUE(zdtest::MakeFrameCodedVideo(movie));
    media::MediaTreeWidget* tree = content->Tree();
    ASSERT_TRUE(DropFile(tree->viewport(), QPoint(100, tree->viewport()->height() - 5), movie));
    const auto project = editor.Project();
    ASSERT_EQ(project->Bin()->Assets().size(), 1u);
    const auto media = std::dynamic_pointer_cast<MediaAsset>(project->Bin()->Assets().front());
    ASSERT_TRUE(media);
    ASSERT_TRUE(QTest::qWaitFor([&] { return media->IsMediaLoaded() && media->HasVideo(); }, 10000));

    tree->SelectItems({media->ID()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return CentreRed(widget) == 0; }, 5000)) << CentreRed(widget);
    EXPECT_EQ(widget->Slider()->maximum(), 49);

    // Play/Pause plays on the null output; the frames shown are the loader's, red 2 x frame.
    actions->PlayPause()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget->Slider()->value() >= 8; }, 5000));
    actions->PlayPause()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !widget->Engine()->IsPlaying(); }, 2000));
    const int stoppedAt = widget->Slider()->value();
    EXPECT_TRUE(QTest::qWaitFor([&] { return CentreRed(widget) == 2 * stoppedAt; }, 3000)) << stoppedAt;

    // The slider to 37 shows red 74; the in point there and the out button at 45.
    widget->Slider()->setValue(37);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CentreRed(widget) == 74; }, 3000)) << CentreRed(widget);
    const int steps = editor.Undo()->count();
    actions->SetInPoint()->trigger();
    widget->Slider()->setValue(45);
    auto* outButton = widget->findChild<QToolButton*>(QStringLiteral("toolButtonOutFrame"));
    ASSERT_TRUE(outButton);
    QTest::mouseClick(outButton, Qt::LeftButton);
    EXPECT_EQ(media->TrimmerInPoint(), 37);
    EXPECT_EQ(media->TrimmerOutPoint(), 45);
    ASSERT_EQ(editor.Undo()->count(), steps + 2);
    EXPECT_EQ(editor.Undo()->text(steps), QStringLiteral("Set Trimmer In/Out Point(s)"));
    editor.Undo()->undo();
    editor.Undo()->undo();
    EXPECT_EQ(media->TrimmerInPoint(), 0);
    EXPECT_EQ(media->TrimmerOutPoint(), 49);
}
