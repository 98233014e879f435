// Drops on the media bin's rows in the real main window, each the bin's own drag of a row pressed
// and dragged through the window system's drag and drop: a picture's row dragged with Ctrl and
// Shift held (a link) onto the row of the plane a shot uses puts the picture in the shot in one
// undo step, a plain drag (a move) replaces nothing; the picture's row dragged onto a folder's
// row moves the picture into it in one step.

#include "ViewerE2EFixture.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "media/AbstractMediaWidget.h"
#include "media/MediaCommon.h"
#include "media/MediaEndToEnd.h"
#include "media/MediaModel.h"
#include "media/MediaTreeWidget.h"
#include "support/DragDriver.h"

#include <QImage>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

struct BinIds {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID layer = qvtl::QvID::Null();
    qvtl::QvID plane = qvtl::QvID::Null();
    qvtl::QvID picture = qvtl::QvID::Null();
    qvtl::QvID folder = qvtl::QvID::Null();
};

/// The red plane shot, a PNG picture and an empty folder "Plates" in the bin.
QString WriteProject(zdtest::TempFolder& folder, BinIds& ids)
{
    Editor writer;
    const auto [shot, layer] = writer.NewRedPlaneShotProject();
    const auto picture = FileGreenPicture(writer, folder);
    const auto plates = BinFolder::Create(L"Plates");
    writer.Project()->Bin()->AppendFolder(plates);
    ids = {shot->ID(), layer->ID(), layer->AssetID(), picture->ID(), plates->ID()};
    const QString path = folder.Path("bin.zavpx");
    EXPECT_TRUE(writer.window->SaveProjectToFile(path));
    return path;
}

QPoint Middle(const QWidget* row) { return QPoint(row->width() / 2, row->height() / 2); }

} // namespace

TEST(BinRowDropsEndToEnd, APictureLinkDraggedOntoAPlanesRowReplacesItAndThenMovesIntoAFolderDraggedOntoItsRow)
{
    zdtest::TempFolder folder;
    BinIds ids;
    const QString path = WriteProject(folder, ids);
    Editor editor;
    ASSERT_TRUE(OpenSavedProject(editor, path));
    QApplication::setActiveWindow(editor.window.get());
    media::MediaPanelWidget* content = zdtest::MediaContent(editor);
    ASSERT_TRUE(content);
    media::MediaTreeWidget* tree = content->Tree();
    const auto project = editor.Project();
    const auto picture = project->Assets().GetByID(ids.picture);
    const auto plane = project->Assets().GetByID(ids.plane);
    ASSERT_TRUE(picture && plane);
    media::AbstractMediaWidget* planeRow = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            planeRow = tree->RowWidget(ids.plane);
            return planeRow && planeRow->isVisible() && tree->RowWidget(ids.folder)
                && tree->RowWidget(ids.folder)->isVisible();
        },
        60000));
    QUndoStack* undo = editor.Undo();
    const int steps = undo->count();
    // What the bin's drag of the picture's row carries: a reference to the picture.
    const QByteArray pictureDrag = media::MediaCommon::WriteReferencePayload({}, {picture});
    zdtest::DropWatch watch;

    // A plain drag of the picture's row is a move, no replacement: the plane's row refuses it.
    ASSERT_NO_FATAL_FAILURE(zdtest::DragBinRow(tree, ids.picture, planeRow, Middle(planeRow)));
    EXPECT_TRUE(watch.Entered());
    EXPECT_EQ(watch.Data(media::MediaCommon::MediaTreeFormat()), pictureDrag);
    EXPECT_EQ(watch.Action(), Qt::IgnoreAction);
    EXPECT_EQ(undo->count(), steps);
    EXPECT_FALSE(planeRow->property("accept-drop").toBool());

    // With Ctrl and Shift held, a link: the shot's layer now shows the picture, one step that undo
    // takes back.
    {
        zdtest::HeldKey ctrl("ctrl");
        zdtest::HeldKey shift("shift");
        ASSERT_TRUE(ctrl.Held() && shift.Held()) << "xdotool is needed";
        QTRY_VERIFY_WITH_TIMEOUT((QGuiApplication::queryKeyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
                                     == (Qt::ControlModifier | Qt::ShiftModifier),
                                 60000);
        ASSERT_NO_FATAL_FAILURE(zdtest::DragBinRow(tree, ids.picture, planeRow, Middle(planeRow)));
    }
    EXPECT_EQ(watch.Data(media::MediaCommon::MediaTreeFormat()), pictureDrag);
    EXPECT_EQ(watch.Proposed(), Qt::LinkAction);
    EXPECT_EQ(watch.Action(), Qt::LinkAction);
    ASSERT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(undo->text(steps), QStringLiteral("Replace Asset"));
    const auto shot = std::dynamic_pointer_cast<CompositionAsset>(project->Assets().GetByID(ids.shot));
    ASSERT_TRUE(shot);
    const auto layer = std::dynamic_pointer_cast<AssetLayer>(shot->Layers().At(0));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->AssetID(), ids.picture);
    EXPECT_FALSE(planeRow->property("accept-drop").toBool());
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(layer->AssetID(), ids.plane);

    // The picture onto the folder's row: it moves in, in one step.
    media::AbstractMediaWidget* folderRow = tree->RowWidget(ids.folder);
    ASSERT_TRUE(folderRow);
    // The undone step is dropped by the next one.
    const int before = undo->index();
    ASSERT_NO_FATAL_FAILURE(zdtest::DragBinRow(tree, ids.picture, folderRow, Middle(folderRow)));
    EXPECT_EQ(watch.Data(media::MediaCommon::MediaTreeFormat()), pictureDrag);
    EXPECT_EQ(watch.Action(), Qt::MoveAction);
    ASSERT_EQ(undo->index(), before + 1);
    EXPECT_EQ(undo->text(before), QStringLiteral("Drop Items"));
    EXPECT_EQ(picture->ParentFolderID(), ids.folder);
    EXPECT_FALSE(folderRow->property("accept-drop").toBool());
}
