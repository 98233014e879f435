// Layers copied in one composite shot and pasted into another, in the real main window: shot A
// holds a green plane parented to the red one under it; both rows are clicked and copied with
// Ctrl+C in A's panel; shot B, a blue plane alone, is opened and shown, and Ctrl+V in its panel
// puts copies of both on top of B's layers, starting at B's playhead and parented to each other,
// drawn in B's viewer over the blue plane; one Ctrl+Z takes both out again.

#include "ViewerE2EFixture.h"

#include "common/MimeFormat.h"
#include "composition/CompositionModel.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "inspector/TimelinePropertyTree.h"
#include "shell/DazezovPanelManager.h"
#include "viewer/OpenGLView.h"

#include <QClipboard>
#include <QDataStream>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

struct Ids {
    qvtl::QvID a = qvtl::QvID::Null();
    qvtl::QvID red = qvtl::QvID::Null();
    qvtl::QvID green = qvtl::QvID::Null();
    qvtl::QvID b = qvtl::QvID::Null();
    qvtl::QvID blue = qvtl::QvID::Null();
};

/// Two 640 x 360 shots: A, a green plane of 100 x 50 parented to the red 200 x 100 plane under it;
/// B, a blue plane of 400 x 200 alone.
QString WriteProject(zdtest::TempFolder& folder, Ids& ids)
{
    Editor writer;
    const auto [a, red] = writer.NewRedPlaneShotProject();
    ids.a = a->ID();
    ids.red = red->ID();
    const auto green = writer.AddPlaneLayer(a, L"Green", KespColor(0.0f, 1.0f, 0.0f, 1.0f, false), 100, 50, true);
    green->SetParentLayerID(red->ID());
    ids.green = green->ID();
    const auto b = CompositionAsset::Create(L"Shot B", a->Settings());
    writer.Project()->Assets().All().PushBack(b);
    ids.b = b->ID();
    ids.blue = writer.AddPlaneLayer(b, L"Blue", KespColor(0.0f, 0.0f, 1.0f, 1.0f, false), 400, 200, true)->ID();
    FileInBin(writer, a);
    FileInBin(writer, b);
    const QString path = folder.Path("two-shots.zavpx");
    EXPECT_TRUE(writer.window->SaveProjectToFile(path));
    return path;
}

QColor At(viewer::OpenGLView* view, const QPointF& at) { return view->grabFramebuffer().pixelColor(at.toPoint()); }

/// Whether the colour is `r`, `g`, `b` within 2 steps of 8 bits (straight solid planes at full
/// opacity: each pixel is the colour of the top plane over it).
bool Near(const QColor& colour, int r, int g, int b)
{
    return std::abs(colour.red() - r) <= 2 && std::abs(colour.green() - g) <= 2 && std::abs(colour.blue() - b) <= 2;
}

TEST(ShotPasteEndToEnd, LayersCopiedInOneShotArePastedOnTopOfAnotherAtItsPlayheadStillParentedAndUndoneInOneStep)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids);
    Editor editor;
    ASSERT_TRUE(OpenSavedProject(editor, path));
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    const ShownShot shownA = ShowShotInViewer(editor, screen, ids.a);
    ASSERT_TRUE(shownA.view && shownA.model);
    common::TimelinePropertyTree* treeA = TreeOf(screen, ids.a);
    ASSERT_TRUE(treeA);
    const auto modelA = std::dynamic_pointer_cast<composition::CompositionModel>(treeA->Model());
    ASSERT_TRUE(modelA);

    // Shot A draws the green plane over the red one at the centre.
    viewer::OpenGLView* viewA = shownA.view;
    QTRY_VERIFY_WITH_TIMEOUT(viewA->width() > 100 && viewA->height() > 100, 10000);
    QTest::qWait(500); // the docks settle the view's size
    QTRY_VERIFY_WITH_TIMEOUT(Near(At(viewA, QPointF(viewA->width() / 2, viewA->height() / 2)), 0, 255, 0), 60000);

    // Both rows clicked in A's panel and copied with Ctrl+C.
    editor.window->activateWindow();
    ClickRow(treeA, modelA, ids.green, Qt::NoModifier);
    ClickRow(treeA, modelA, ids.red, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(composition::CompositionTools::SelectedLayers(*modelA).size(), std::size_t(2), 5000);
    QTRY_VERIFY(treeA->hasFocus());
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    QTest::keyClick(treeA, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_TRUE(clip);
    QByteArray bytes = clip->data(common::MimeFormat::CompositionLayer());
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    qint32 count = 0;
    stream >> count;
    ASSERT_EQ(count, 2);

    // Shot B opened in its panel and shown in the viewer, its playhead at frame 10.
    const ShownShot shownB = ShowShotInViewer(editor, screen, ids.b);
    ASSERT_TRUE(shownB.view && shownB.model);
    common::TimelinePropertyTree* treeB = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((treeB = TreeOf(screen, ids.b)) && treeB->isVisible(), 10000);
    const auto modelB = std::dynamic_pointer_cast<composition::CompositionModel>(treeB->Model());
    ASSERT_TRUE(modelB);
    const auto b = modelB->Composition();
    ASSERT_TRUE(b && b->ID() == ids.b);
    viewer::OpenGLView* viewB = shownB.view;
    ASSERT_TRUE(MovePlayheadTo(editor, viewB, *modelB, 10)) << "the viewer's keys";
    QTRY_VERIFY_WITH_TIMEOUT(viewB->width() > 100 && viewB->height() > 100, 10000);
    QTest::qWait(500); // the docks settle the view's size
    const QPointF centreB(viewB->width() / 2, viewB->height() / 2);
    QTRY_VERIFY_WITH_TIMEOUT(Near(At(viewB, centreB), 0, 0, 255), 60000);

    // Ctrl+V in B's panel: the copies on top, in the order they were copied, at the playhead.
    editor.window->activateWindow();
    ClickRow(treeB, modelB, ids.blue, Qt::NoModifier);
    QTRY_VERIFY(treeB->hasFocus());
    QUndoStack* undo = editor.Undo();
    const int before = undo->index();
    QTest::keyClick(treeB, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(b->Layers().size(), 3u);
    const auto greenCopy = b->Layers().At(0);
    const auto redCopy = b->Layers().At(1);
    EXPECT_EQ(b->Layers().At(2)->ID(), ids.blue);
    EXPECT_EQ(greenCopy->Name(), std::wstring(L"Green"));
    EXPECT_EQ(redCopy->Name(), std::wstring(L"Plane"));
    EXPECT_NE(greenCopy->ID(), ids.green);
    EXPECT_NE(redCopy->ID(), ids.red);
    // Parented to each other's copy, not to A's layer.
    EXPECT_EQ(greenCopy->ParentLayerID(), redCopy->ID());
    EXPECT_TRUE(redCopy->ParentLayerID().IsNull());
    EXPECT_EQ(greenCopy->StartFrame(), 10);
    EXPECT_EQ(redCopy->StartFrame(), 10);
    ASSERT_EQ(undo->index(), before + 1);
    EXPECT_EQ(undo->text(before), QStringLiteral("Paste Layer(s)"));
    // A keeps its own two layers.
    EXPECT_EQ(modelA->Composition()->Layers().size(), 2u);

    // B's viewer draws the copies over the blue plane: green in the middle, red around it. The
    // selected copies' controls lie at the centre and along two axes, so the colours are read
    // beside them.
    const auto countGreen = [&] {
        const QImage image = viewB->grabFramebuffer();
        int green = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                green += Near(image.pixelColor(x, y), 0, 255, 0) ? 1 : 0;
        return green;
    };
    QTRY_VERIFY_WITH_TIMEOUT(countGreen() > 100, 60000);
    const ViewMapping m = ReadMapping(viewB->grabFramebuffer());
    ASSERT_GT(m.scale, 0.2);
    // Shot points (origin at the centre, y up): inside the green copy, inside the red copy but
    // outside the green one, and inside the blue plane only.
    const QPointF onGreen = m.ToView(30, 15);
    const QPointF onRed = m.ToView(80, 35);
    const QPointF onBlue = m.ToView(150, 0);
    EXPECT_TRUE(Near(At(viewB, onGreen), 0, 255, 0));
    EXPECT_TRUE(Near(At(viewB, onRed), 255, 0, 0));
    EXPECT_TRUE(Near(At(viewB, onBlue), 0, 0, 255));

    // One Ctrl+Z: both copies gone, B's blue plane alone again.
    QTest::keyClick(treeB, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undo->index(), before);
    ASSERT_EQ(b->Layers().size(), 1u);
    EXPECT_EQ(b->Layers().At(0)->ID(), ids.blue);
    QTRY_VERIFY_WITH_TIMEOUT(Near(At(viewB, onGreen), 0, 0, 255), 30000);
    EXPECT_TRUE(Near(At(viewB, onRed), 0, 0, 255));
}

} // namespace
