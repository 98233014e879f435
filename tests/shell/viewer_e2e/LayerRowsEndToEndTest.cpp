// The layer rows of the composite-shot panel in the real main window, end to end: with three
// plane layers selected, one click on a selected row's visibility toggle hides all three in one
// undo entry and the viewer no longer shows their colours; Ctrl+Z shows them again.

#include "ViewerE2EFixture.h"
#include "WindowSteps.h"

#include "media/MediaEndToEnd.h"
#include "support/ComboBoxPick.h"
#include "support/QtTestEnvironment.h"

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/groups/PropertyGroupFactory.h"
#include "composition/rows/ChoiceRowWidgets.h"
#include "composition/rows/GroupRowWidgets.h"
#include "composition/rows/LayerPropertyTreeLayerWidget.h"
#include "engines/kivo/SlideToggleButton.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "inspector/TimelinePropertyTree.h"
#include "shell/AbstractPanel.h"

#include <QTest>
#include <QUndoStack>

#include <cmath>

using namespace kesp::ui;
using namespace kesp::ledra;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

/// Two 40 x 40 planes beside the fixture's red one (200 wide at the shot's centre).
const Point3 kGreenAt{150, 80, 0};
// Mirrors kGreenAt across the shot's centre. The plane spans x -170 to -130 while the red one ends
// at -100, so 30 units of background keep the sampled colours apart.
const Point3 kBlueAt{-150, 80, 0};

// Carries IDs, not pointers, out of WriteProject: the tests open the saved file in a second
// Editor, which has its own objects, and find them again by ID. This relies on IDs surviving the
// save and the load.
struct Ids {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID red = qvtl::QvID::Null();
    qvtl::QvID green = qvtl::QvID::Null();
    qvtl::QvID blue = qvtl::QvID::Null();
    qvtl::QvID particles = qvtl::QvID::Null();
    qvtl::QvID effect = qvtl::QvID::Null();
};

// Builds the project in an Editor of its own that is gone on return, so a test sees just what the
// file holds. A failed save is recorded as a test failure, but the path is still returned.
QString WriteProject(zdtest::TempFolder& folder, Ids& ids)
{
    Editor editor;
    const auto [shot, plane] = editor.NewRedPlaneShotProject();
    ids.shot = shot->ID();
    ids.red = plane->ID();
    // The asset joins the project before a layer is made from its ID, and the layer learns its
    // parent before it joins the shot's list. The lambda returns the layer's ID, not the asset's.
    const auto add = [&](const wchar_t* name, const KespColor& colour, const Point3& at) {
        auto solid = SolidAsset::Create(name, colour, 40, 40, 1.0);
        editor.Project()->Assets().All().PushBack(solid);
        auto layer = AssetLayer::Create(solid->ID(), name, 0, 50, true, true);
        layer->Properties()->SetStaticValue("position", PropertyValue(at));
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(layer);
        return layer->ID();
    };
    ids.green = add(L"Green", KespColor(0, 1, 0, 1, false), kGreenAt);
    ids.blue = add(L"Blue", KespColor(0, 0, 1, 1, false), kBlueAt);
    // A particle effect without emitters, so that it draws nothing over the planes.
    const auto effect = kesp::pyxa::EffectTypes::Create(kesp::pyxa::EffectGUID::Particle3DEffect, L"Particles");
    auto particles = Effect3DLayer::Create(L"Particles", effect, 640, 360, 0, 50);
    particles->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(particles);
    ids.particles = particles->ID();
    // Kept beside the layer's ID because the two have different uses: the layer is looked up by
    // its own ID, while the key of the deflectors' row is built from the effect's.
    ids.effect = effect->ID();
    const QString path = folder.Path("rows.zavpx");
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

// The three tests exclude one another and leave a margin for blending at drawing time. For
// example, (230, 20, 20) is red, while white (255, 255, 255) is none of the three because its
// other channels are not below 60.
bool IsRed(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
bool IsGreen(const QColor& c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; }
bool IsBlue(const QColor& c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }

// Checks three things after the click: the layers' own state, the undo stack and the pixels drawn.
// The first two are read at once, since the command runs within the click; the picture is polled
// because it is redrawn later.
TEST(LayerRowsEndToEnd, OneVisibilityClickHidesTheSelectedPlanesInOneStepAndUndoShowsThemAgain)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids);
    Editor editor;
    DazezovScreen* screen = nullptr;
    const ShownShot shown = ShowFixtureShot(editor, path, ids.shot, screen);
    ASSERT_TRUE(shown.view && shown.model);
    viewer::OpenGLView* view = shown.view;
    QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
    ASSERT_TRUE(shotPanel);

    QImage image;
    ViewMapping m;
    // Fills both image and m, and the mapping is needed before the sample points can be worked
    // out. The macro is needed because a fatal failure inside a helper ends just that helper, not
    // the test.
    ASSERT_NO_FATAL_FAILURE(WaitForRedPlane(view, image, m));
    // Turns shot coordinates into a pixel of the grabbed picture, rounding to the nearest one, so
    // 120.6 becomes 121 and not 120. The points are computed once and reused, so the view must not
    // be zoomed, panned or resized during the test.
    const auto at = [&](const Point3& p) {
        const QPointF v = m.ToView(p.x, p.y);
        return QPoint(int(std::lround(v.x())), int(std::lround(v.y())));
    };
    // Points inside each plane away from its centre and corners, where the viewer draws the
    // handles of selected layers.
    const QPoint redAt = at(Point3{50, 25, 0});
    // Gives (158, 72) in the shot, inside the green plane's 130 to 170 by 60 to 100. The same
    // offset puts the blue point at (-142, 72).
    const QPoint greenAt = at(Point3{kGreenAt.x + 8, kGreenAt.y - 8, 0});
    const QPoint blueAt = at(Point3{kBlueAt.x + 8, kBlueAt.y - 8, 0});
    const auto allShown = [&](const QImage& picture) {
        return IsRed(picture.pixelColor(redAt)) && IsGreen(picture.pixelColor(greenAt))
            && IsBlue(picture.pixelColor(blueAt));
    };
    // Not the negation of allShown: if just the green plane were hidden, allShown would be false,
    // but noneShown would be false too. It holds when all three colours are gone from their
    // points.
    const auto noneShown = [&](const QImage& picture) {
        return !IsRed(picture.pixelColor(redAt)) && !IsGreen(picture.pixelColor(greenAt))
            && !IsBlue(picture.pixelColor(blueAt));
    };
    // Sets the baseline, without which the later noneShown check could pass on a picture that
    // never had the planes. The macro evaluates its expression again at every try, so each try
    // grabs a fresh frame.
    QTRY_VERIFY_WITH_TIMEOUT(allShown(view->grabFramebuffer()), 30000);

    const auto& layers = shown.model->Composition()->Layers();
    // Holds the layers by shared pointer, so the checks after the click and after the undo look at
    // the same three objects.
    const std::vector<std::shared_ptr<AbstractLayer>> planes{layers.GetByID(ids.red), layers.GetByID(ids.green),
                                                             layers.GetByID(ids.blue)};
    for (const auto& each : planes)
        ASSERT_TRUE(each);
    // The three rows clicked, the second and third with Ctrl.
    common::TimelinePropertyTree* tree = TreeOf(screen, ids.shot);
    ASSERT_TRUE(tree);
    QApplication::setActiveWindow(editor.window.get());
    ClickRow(tree, shown.model, ids.red);
    ClickRow(tree, shown.model, ids.green, Qt::ControlModifier);
    // Ctrl adds to the selection, where a plain click would replace it and leave one layer
    // selected.
    ClickRow(tree, shown.model, ids.blue, Qt::ControlModifier);
    // Waits until the model knows of all three layers, because the toggle acts on the model's
    // selection. The cast gives both sides of the comparison the same type.
    QTRY_COMPARE(shown.model->SelectionLayers().size(), std::size_t(3));

    composition::LayerPropertyTreeLayerWidget* greenRow = nullptr;
    // The row's widget may appear only after events are handled, so the lookup itself is repeated,
    // with the assignment inside the polled expression.
    QTRY_VERIFY_WITH_TIMEOUT((greenRow = LayerRowOf(shotPanel, ids.green)) != nullptr, 10000);
    auto* visibility = greenRow->findChild<QToolButton*>(QStringLiteral("HiddenButton"));
    ASSERT_TRUE(visibility);
    // Checked means hidden here, the reverse of IsVisible(): the button starts unchecked with the
    // plane shown and must be checked once the plane is hidden.
    ASSERT_FALSE(visibility->isChecked());
    QUndoStack* stack = editor.document->CommandProcessor().UndoStack();
    // Later checks are relative to this count, so entries already on the stack do no harm. It is
    // also the index of the next entry: with 2 entries present, the new one is text(2).
    const int before = stack->count();
    ASSERT_TRUE(visibility->isVisible());
    QTest::mouseClick(visibility, Qt::LeftButton, Qt::NoModifier, visibility->rect().center());
    for (const auto& each : planes)
        EXPECT_FALSE(each->IsVisible()) << QString::fromStdWString(each->Name()).toStdString();
    // Three entries, one per layer, would give before + 3 and fail here. The check is fatal
    // because the next line reads the entry at index before.
    ASSERT_EQ(stack->count(), before + 1);
    EXPECT_EQ(stack->text(before), QStringLiteral("Set Layer Visibility"));
    QTRY_VERIFY_WITH_TIMEOUT(noneShown(view->grabFramebuffer()), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(visibility->isChecked(), 10000);

    // Ctrl+Z shows all three again.
    QApplication::setActiveWindow(editor.window.get());
    // Qt matches a shortcut against the active window, so the window is activated first; otherwise
    // the key press might not reach Undo.
    QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
    for (const auto& each : planes)
        EXPECT_TRUE(each->IsVisible()) << QString::fromStdWString(each->Name()).toStdString();
    QTRY_VERIFY_WITH_TIMEOUT(allShown(view->grabFramebuffer()), 30000);
}

/// Opens every row above `row` in the shot panel's tree, each by a click on its arrow, paging the
/// tree to bring each into view, and `row` at the end.
void ExpandTo(common::TimelinePropertyTree* tree, const std::shared_ptr<composition::CompositionModel>& model,
              const std::shared_ptr<common::TreeItem>& row)
{
    // The assertions in this helper return from the helper alone, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_TRUE(row);
    const QModelIndex source = model->PropertyTreeModel().IndexFromItem(row);
    ASSERT_TRUE(source.isValid());
    // The tree shows the filter proxy, not the source model, so the index has to be mapped. Column
    // 0 is taken first because a tree view hangs child rows and their arrow on it. A row that the
    // filter leaves out would map to an invalid index.
    ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(
        tree, tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0)), RowsOutOfView::Scroll));
}

// Follows two edits, inserting a deflector and changing its shape, through the effect, the undo
// stack, the row model and the row widgets. The second edit builds on the first, hence the fatal
// checks in between.
TEST(LayerRowsEndToEnd, ThePlusOfTheDeflectorsAddsARowAndPickingLayerReplacesItsShapeRow)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids);
    Editor editor;
    DazezovScreen* screen = OpenFixtureShot(editor, path, ids.shot);
    ASSERT_TRUE(screen);
    QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
    ASSERT_TRUE(shotPanel);
    auto* tree = shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    ASSERT_TRUE(tree);
    const ShownShot shown = ShowShotInViewer(editor, screen, ids.shot);
    const std::shared_ptr<composition::CompositionModel> model = shown.model;
    ASSERT_TRUE(model);
    const auto layer = std::dynamic_pointer_cast<Effect3DLayer>(model->Composition()->Layers().GetByID(ids.particles));
    ASSERT_TRUE(layer);
    const auto effect = std::dynamic_pointer_cast<kesp::pyxa::Particle3DEffect>(layer->Effect());
    ASSERT_TRUE(effect);

    const auto group = model->Rows().FindByKey(composition::PropertyGroupFactory::GroupKey(ids.effect, "deflectors"));
    ASSERT_TRUE(group);
    ASSERT_NO_FATAL_FAILURE(ExpandTo(tree, model, group));
    composition::DeflectorGroupWidget* groupRow = nullptr;
    // Searches by type alone and takes the first match, which is enough because WriteProject adds
    // a single particle effect.
    QTRY_VERIFY_WITH_TIMEOUT((groupRow = shotPanel->findChild<composition::DeflectorGroupWidget*>()) != nullptr, 10000);
    ASSERT_TRUE(groupRow->InsertButton());
    QUndoStack* stack = editor.document->CommandProcessor().UndoStack();
    const int before = stack->count();
    QTRY_VERIFY_WITH_TIMEOUT(groupRow->InsertButton()->isVisible(), 10000);
    QTest::mouseClick(groupRow->InsertButton(), Qt::LeftButton, Qt::NoModifier,
                      groupRow->InsertButton()->rect().center());
    ASSERT_EQ(effect->Deflectors().Count(), 1u);
    ASSERT_EQ(stack->count(), before + 1);
    EXPECT_EQ(stack->text(before), QStringLiteral("Insert Deflector"));
    const auto deflector = effect->Deflectors().At(0);
    ASSERT_TRUE(model->Rows().FindByID(deflector->ID())) << "the deflector has its row";

    // The new deflector's row is shown in the tree; opened, its shape row shows "Cuboid".
    const auto deflectorRow = model->Rows().FindByID(deflector->ID());
    // Guards front(), which is undefined on an empty list. Passing a child to ExpandTo is what
    // opens the deflector's own row, since that row lies above the child.
    ASSERT_FALSE(deflectorRow->Children().empty());
    ASSERT_NO_FATAL_FAILURE(ExpandTo(tree, model, deflectorRow->Children().front()));
    // Matches on the deflector's ID, which stays the same when its shape is replaced, so the
    // lambda finds the new row's widget as well as the old. Hidden widgets are passed over.
    const auto shapeOf = [&]() -> composition::LayerPropertyTreeDeflectorShapeWidget* {
        for (auto* each : shotPanel->findChildren<composition::LayerPropertyTreeDeflectorShapeWidget*>())
            if (each->Item() && each->Item()->OwnerID() == deflector->ID() && each->isVisible())
                return each;
        return nullptr;
    };
    composition::LayerPropertyTreeDeflectorShapeWidget* shapeRow = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((shapeRow = shapeOf()) != nullptr, 10000);
    ASSERT_TRUE(shapeRow->Combo());
    QTRY_COMPARE_WITH_TIMEOUT(shapeRow->Combo()->currentText(), QStringLiteral("Cuboid"), 10000);
    // Must be taken before the pick, as the checks below compare the new shape with it and look
    // for its row by ID.
    const auto oldShape = deflector->Shape();

    // "Layer": a new shape in one step, and its row in place of the old one.
    ASSERT_TRUE(zdtest::PickFromComboBox(shapeRow->Combo(), QStringLiteral("Layer"))) << "Layer from the shape list";
    EXPECT_EQ(deflector->Shape()->Type(), 1);
    EXPECT_NE(deflector->Shape(), oldShape);
    // One entry for the insertion and one for the shape: if before was 0, there are now 2 and the
    // shape's entry is at index 1.
    ASSERT_EQ(stack->count(), before + 2);
    EXPECT_EQ(stack->text(before + 1), QStringLiteral("Set Deflector Shape"));
    EXPECT_FALSE(model->Rows().FindByID(oldShape->ID())) << "the old shape's row is gone";
    EXPECT_TRUE(model->Rows().FindByID(deflector->Shape()->ID()));
    // The widget is looked up anew, because the one used for the pick belonged to the replaced
    // row. The order of the conditions keeps a null row or combo box from being dereferenced.
    QTRY_VERIFY_WITH_TIMEOUT((shapeRow = shapeOf()) != nullptr && shapeRow->Combo()
                                 && shapeRow->Combo()->currentText() == QStringLiteral("Layer"),
                             10000);
}

/// The fixture's shot with a clip layer over a picture file, which the editor reads as media.
QString WriteClipProject(zdtest::TempFolder& folder, qvtl::QvID& shotId, qvtl::QvID& clipId)
{
    Editor editor;
    const auto [shot, plane] = editor.NewRedPlaneShotProject();
    shotId = shot->ID();
    const QString picture = folder.Path("frame.png");
    // A real file is written so that the clip's path leads to a readable picture. Its 64 x 48 size
    // is repeated in SetMediaInfo below, and the two must agree.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    EXPECT_TRUE(image.save(picture));
    auto clip = MediaAsset::Create(picture.toStdWString());
    clip->SetMediaInfo(true, false, 64, 48, 25.0, 50);
    editor.Project()->Assets().All().PushBack(clip);
    auto layer = AssetLayer::Create(clip->ID(), L"Clip", 0, 50, true, true);
    layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(layer);
    clipId = layer->ID();
    const QString path = folder.Path("clip.zavpx");
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

// The click has effects in two places: the tracker and its undo entry are there at once, while the
// panels are polled because they may open later.
TEST(LayerRowsEndToEnd, ThePlusOfTheTracksAddsATrackerAndLeavesTheUserInTheTrackPanelWithTheLayerViewerCurrent)
{
    zdtest::TempFolder folder;
    qvtl::QvID shotId = qvtl::QvID::Null();
    qvtl::QvID clipId = qvtl::QvID::Null();
    const QString path = WriteClipProject(folder, shotId, clipId);
    Editor editor;
    // Declared after the editor it refers to, so it is destroyed before it. It and the expected
    // message below are in place before the shot is opened.
    zdtest::MediaServices services{editor};
    // The machine has no sound server.
    zdtest::ExpectQtMessage noServer{QStringLiteral("PulseAudioService")};
    DazezovScreen* screen = OpenFixtureShot(editor, path, shotId);
    ASSERT_TRUE(screen);
    QWidget* shotPanel = screen->PanelManager().PanelByID(shotId);
    ASSERT_TRUE(shotPanel);
    auto* tree = shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    ASSERT_TRUE(tree);
    const ShownShot shown = ShowShotInViewer(editor, screen, shotId);
    const std::shared_ptr<composition::CompositionModel> model = shown.model;
    ASSERT_TRUE(model);
    const auto clip = model->Composition()->Layers().GetByID(clipId);
    ASSERT_TRUE(clip);

    // The key is the layer's ID followed directly by "tracks", so it names this clip's group and
    // not that of another layer in the shot.
    const auto group = model->Rows().FindByKey(clipId.ToStdString() + "tracks");
    ASSERT_TRUE(group);
    ASSERT_NO_FATAL_FAILURE(ExpandTo(tree, model, group));
    // Compares each widget's item with the group found above, since a search by type alone could
    // return another layer's tracks row.
    const auto groupOf = [&]() -> composition::TrackerGroupWidget* {
        for (auto* each : shotPanel->findChildren<composition::TrackerGroupWidget*>())
            if (each->Item() == group && each->isVisible())
                return each;
        return nullptr;
    };
    composition::TrackerGroupWidget* groupRow = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((groupRow = groupOf()) != nullptr, 10000);
    QUndoStack* stack = editor.document->CommandProcessor().UndoStack();
    const int before = stack->count();
    // With no position given, QTest clicks the middle of the button.
    QTest::mouseClick(groupRow->InsertButton(), Qt::LeftButton);
    ASSERT_EQ(clip->Trackers().Count(), 1u);
    ASSERT_EQ(stack->count(), before + 1);
    EXPECT_EQ(stack->text(before), QStringLiteral("Add Tracker"));
    const auto tracker = clip->Trackers().At(0);
    EXPECT_TRUE(model->Rows().FindByID(tracker->ID())) << "the tracker has its row";

    // The Track panel is open and the Layer panel current. (The Track panel is made active before
    // the Layer panel opens, and opening the Layer panel beside the viewer activates it in turn.)
    AbstractPanel* track = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((track = screen->PanelManager().Panel(common::PanelTypeTrack)) != nullptr, 10000);
    AbstractPanel* layerPanel = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((layerPanel = screen->PanelManager().Panel(common::PanelTypeLayer)) != nullptr, 10000);
    // The Track panel need only be visible, while the Layer panel must be the current one;
    // requiring both to be current would contradict the order of activation described above.
    QTRY_VERIFY_WITH_TIMEOUT(track->isVisible(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(layerPanel->IsCurrent(), 10000);

    // Ctrl+Z takes the tracker away again.
    QApplication::setActiveWindow(editor.window.get());
    QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
    // Read without waiting, as the undo runs within the key press.
    EXPECT_EQ(clip->Trackers().Count(), 0u);
}

} // namespace
