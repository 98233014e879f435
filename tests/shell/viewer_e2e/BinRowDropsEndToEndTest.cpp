// Drops on the media bin's rows in the real main window, through the window system's own drag
// and drop: a link drag of a picture onto the row of the plane a shot uses puts the picture in
// the shot in one undo step; the picture dragged onto a folder's row moves into it in one step.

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
#include <QMimeData>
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

QMimeData* BinDrag(const std::vector<std::shared_ptr<AbstractAsset>>& assets)
{
    auto* mime = new QMimeData;
    mime->setData(media::MediaCommon::MediaTreeFormat(), media::MediaCommon::WriteReferencePayload({}, assets));
    return mime;
}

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

    // A move drag of the picture is no replacement: the plane's row refuses it.
    EXPECT_EQ(zdtest::RealDrag(planeRow, QPoint(planeRow->width() / 2, planeRow->height() / 2), BinDrag({picture}),
                               Qt::CopyAction | Qt::MoveAction, Qt::MoveAction),
              Qt::IgnoreAction);
    EXPECT_EQ(undo->count(), steps);

    // As a link: the shot's layer now shows the picture, one step that undo takes back.
    EXPECT_EQ(zdtest::RealDrag(planeRow, QPoint(planeRow->width() / 2, planeRow->height() / 2), BinDrag({picture}),
                               Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::LinkAction),
              Qt::LinkAction);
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
    EXPECT_EQ(zdtest::RealDrag(folderRow, QPoint(folderRow->width() / 2, folderRow->height() / 2), BinDrag({picture}),
                               Qt::CopyAction | Qt::MoveAction, Qt::MoveAction),
              Qt::MoveAction);
    ASSERT_EQ(undo->index(), before + 1);
    EXPECT_EQ(undo->text(before), QStringLiteral("Drop Items"));
    EXPECT_EQ(picture->ParentFolderID(), ids.folder);
    EXPECT_FALSE(folderRow->property("accept-drop").toBool());
}
