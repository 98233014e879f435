// The star mask tool of the real window: picked from the viewer's mask shape button, dragged on
// the selected red plane it adds a mask, opens the star panel and the plane is drawn only inside
// the star; seven points on the panel redraw a fourteen-cornered star; undo removes the mask.

#include "ViewerE2EFixture.h"
#include "WindowSteps.h"

#include "engines/kivo/IntegerEditorWidget.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "support/MenuPick.h"
#include "support/ModalDialogAnswer.h"
#include "support/TempFolder.h"
#include "viewer/masks/MaskShapeGenerator.h"
#include "viewer/masks/MaskShapeWidget.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/tools/EditingToolModes.h"
#include "viewer/tools/MaskShapeToolMode.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

/// Picks `entry` of a viewer tool button's tools as a user does: the button pressed and held
/// until the menu of its tools opens, the entry chosen there, the button let go.
bool PickHeldToolButton(QToolButton* button, const QString& entry)
{
    const bool picked = zdtest::PickFromMenus([button] { QTest::mousePress(button, Qt::LeftButton); }, {entry});
    QTest::mouseRelease(button, Qt::LeftButton);
    return picked;
}

using namespace kesp::ui;

bool IsRed(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }

/// The corners of a star of `points` points in view pixels as the star tool draws it: the first
/// outer corner under the pointer, the inner ones at half the radius (the default ratio).
std::vector<QPointF> StarCorners(QPointF centre, QPointF pointer, int points)
{
    const double dx = pointer.x() - centre.x(), dy = pointer.y() - centre.y();
    const double r = std::hypot(dx, dy), a = std::atan2(dy, dx);
    std::vector<QPointF> corners;
    for (int i = 0; i < 2 * points; ++i) {
        const double angle = a + i * M_PI / points;
        const double radius = i % 2 == 0 ? r : r * 0.5;
        corners.emplace_back(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
    }
    return corners;
}

/// Even-odd point in polygon, and the distance to the nearest edge.
bool Inside(const std::vector<QPointF>& polygon, QPointF p, double& edgeDistance)
{
    bool inside = false;
    edgeDistance = 1e9;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const QPointF a = polygon[i], b = polygon[j];
        if ((a.y() > p.y()) != (b.y() > p.y()) && p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
            inside = !inside;
        const QPointF ab = b - a, ap = p - a;
        const double t = std::clamp(QPointF::dotProduct(ap, ab) / QPointF::dotProduct(ab, ab), 0.0, 1.0);
        edgeDistance = std::min(edgeDistance, std::hypot(ap.x() - t * ab.x(), ap.y() - t * ab.y()));
    }
    return inside;
}

/// Probes on a grid over the plane away from the star's outline (and from the `avoid` points,
/// where point controls are drawn): red inside, not red outside.
int Mismatches(const QImage& image, const std::vector<QPointF>& star, const QRect& plane,
               const std::vector<QPointF>& avoid = {})
{
    int wrong = 0;
    for (int y = plane.top() + 3; y < plane.bottom() - 3; y += 3)
        for (int x = plane.left() + 3; x < plane.right() - 3; x += 3) {
            double distance = 0.0;
            const QPointF probe(x + 0.5, y + 0.5);
            const bool inside = Inside(star, probe, distance);
            if (distance < 4.0)
                continue;
            if (std::any_of(avoid.begin(), avoid.end(), [&](const QPointF& at) {
                    return std::abs(at.x() - probe.x()) < 9.0 && std::abs(at.y() - probe.y()) < 9.0;
                }))
                continue;
            if (IsRed(image.pixelColor(x, y)) != inside)
                ++wrong;
        }
    return wrong;
}

class MasksEndToEnd : public ::testing::Test {
protected:
    // The shape tools' last-used values live for the whole run; each case starts from the
    // defaults, whichever case ran before it in this process.
    void SetUp() override { viewer::MaskShapeDefaults::Shared() = viewer::MaskShapeDefaults{}; }

    /// Saves and opens the red plane's shot; `dress` may add to the plane before it is saved.
    void Open(const std::function<void(const std::shared_ptr<kesp::ledra::AssetLayer>&)>& dress = {})
    {
        {
            Editor writer;
            const auto [shot, plane] = writer.NewRedPlaneShotProject();
            shotId = shot->ID();
            planeId = plane->ID();
            if (dress)
                dress(plane);
            path = folder.Path("masks.zavpx");
            ASSERT_TRUE(writer.window->SaveProjectToFile(path));
        }
        editor = std::make_unique<Editor>();
        const ShownShot shown = ShowFixtureShot(*editor, path, shotId, screen);
        ASSERT_TRUE(shown.view && shown.model);
        view = shown.view;
        model = shown.model;
        WaitForRedPlane(view, image, m);
        plane = QRectF(m.ToView(-100, 50), m.ToView(100, -50)).toAlignedRect();
    }

    /// The viewer's shown and enabled tool button of that name (the window holds one per viewer);
    /// null when none is.
    QToolButton* ShownToolButton(const QString& name) const
    {
        QToolButton* shown = nullptr;
        for (auto* button : editor->window->findChildren<QToolButton*>(name))
            if (button->isVisible() && button->isEnabled())
                shown = button;
        return shown;
    }

    /// The shown and enabled tool button of that name of the viewer that holds the shot's view
    /// (the other viewers' tool bars hold buttons of the same names); null when it has none.
    QToolButton* ViewsToolButton(const QString& name) const
    {
        for (QWidget* up = view->parentWidget(); up; up = up->parentWidget())
            for (auto* button : up->findChildren<QToolButton*>(name))
                if (button->isVisible() && button->isEnabled())
                    return button;
        return nullptr;
    }

    /// The mask tool through its button, the mask selected, its control drawn.
    void ShowMaskControl(QToolButton* pen, const qvtl::QvID& maskId)
    {
        QTest::mouseClick(pen, Qt::LeftButton);
        ASSERT_EQ(view->CurrentToolMode()->Mode(), 1009);
        ASSERT_NO_FATAL_FAILURE(SelectMask(maskId));
        QTest::qWait(200);
        view->update();
        QTest::qWait(200);
    }

    /// The plane selected alone, as a user selects it by a click on its row in the shot's tree.
    void SelectThePlane()
    {
        common::TimelinePropertyTree* rows = TreeOf(screen, shotId);
        ASSERT_TRUE(rows) << "the shot's layer tree";
        ASSERT_NO_FATAL_FAILURE(ClickRow(rows, model, planeId));
        QTRY_VERIFY_WITH_TIMEOUT(model->Selection().value(1500) == QList<qvtl::QvID>{planeId}, 5000);
    }

    /// The mask selected as a user selects it: a click on its row in the shot's tree (the rows
    /// above it opened by their arrows), with Ctrl to add it to what is selected.
    void SelectMask(const qvtl::QvID& maskId, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        common::TimelinePropertyTree* rows = TreeOf(screen, shotId);
        ASSERT_TRUE(rows) << "the shot's layer tree";
        const auto row = model->Rows().FindByID(maskId);
        ASSERT_TRUE(row) << "the mask has its row";
        const QModelIndex source = model->PropertyTreeModel().IndexFromItem(row);
        const QModelIndex index = rows->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0));
        ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(rows, index, RowsOutOfView::Scroll));
        ASSERT_NO_FATAL_FAILURE(ClickRow(rows, model, maskId, modifiers));
        QTRY_VERIFY_WITH_TIMEOUT(model->Selection().value(1600).contains(maskId), 5000);
    }

    /// Nothing selected, as a user clears it by a click below the shot's rows: the viewer draws
    /// no controls over the picture.
    void ClearSelection()
    {
        common::TimelinePropertyTree* rows = TreeOf(screen, shotId);
        ASSERT_TRUE(rows) << "the shot's layer tree";
        ASSERT_TRUE(ClearSelectionBelowRows(*editor, rows, *model)) << "a click below the rows clears the selection";
    }

    zdtest::TempFolder folder;
    QString path;
    qvtl::QvID shotId = qvtl::QvID::Null();
    qvtl::QvID planeId = qvtl::QvID::Null();
    DazezovScreen* screen = nullptr;
    std::unique_ptr<Editor> editor;
    viewer::OpenGLView* view = nullptr;
    std::shared_ptr<composition::CompositionModel> model;
    QImage image;
    ViewMapping m;
    QRect plane;
};

TEST_F(MasksEndToEnd, TheStarToolMasksThePlaneToAStar)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const auto layer = model->Composition()->Layers().GetByID(planeId);
    ASSERT_TRUE(layer);
    ASSERT_NO_FATAL_FAILURE(SelectThePlane());

    QToolButton* shapes = ShownToolButton(QStringLiteral("toolButtonMaskShape"));
    ASSERT_TRUE(shapes) << "the viewer's mask shape button";
    ASSERT_TRUE(PickHeldToolButton(shapes, QStringLiteral("Star Mask")));
    ASSERT_TRUE(view->CurrentToolMode());
    ASSERT_EQ(view->CurrentToolMode()->Mode(), 1008);

    QUndoStack* undo = editor->Undo();
    const int entries = undo->count();
    const QPoint centre = m.ToView(0, 0).toPoint();
    const QPoint pointer = m.ToView(0, 45).toPoint();
    ASSERT_GT(Mismatches(image, StarCorners(centre, pointer, 5), plane), 50) << "the whole plane drawn before";
    ASSERT_TRUE(UserDrag(view, centre, pointer, 4)) << "the drag's press lands on the view";

    ASSERT_EQ(layer->Masks().size(), 1u) << "a mask on the selected plane";
    const auto mask = layer->Masks()[0];
    EXPECT_EQ(mask->Path()->Points().Count(), 10u);
    ASSERT_EQ(undo->count(), entries + 1) << "one undo step";
    auto* tool = dynamic_cast<viewer::MaskShapeToolMode*>(view->CurrentToolMode().get());
    ASSERT_TRUE(tool && tool->ShapeWidget()) << "the star panel is open";
    EXPECT_TRUE(qobject_cast<viewer::MaskStarShapeWidget*>(tool->ShapeWidget()));

    const auto five = StarCorners(centre, pointer, 5);
    QTRY_VERIFY_WITH_TIMEOUT(Mismatches(image = view->grabFramebuffer(), five, plane) == 0, 60000);

    // Seven points typed on the panel.
    auto* points = tool->ShapeWidget()->Editor(QStringLiteral("widgetPoints"));
    ASSERT_TRUE(points);
    QApplication::setActiveWindow(points->window());
    ASSERT_TRUE(zdtest::TypeIntoField(points->SpinBox(), QStringLiteral("7"), Qt::Key_Return)) << "the points typed";
    EXPECT_EQ(mask->Path()->Points().Count(), 14u);
    EXPECT_EQ(undo->count(), entries + 1) << "the panel adds no undo step";
    const auto seven = StarCorners(centre, pointer, 7);
    QTRY_VERIFY_WITH_TIMEOUT(Mismatches(image = view->grabFramebuffer(), seven, plane) == 0, 60000);
    EXPECT_GT(Mismatches(image, five, plane), 10) << "no longer the five-pointed star";

    ASSERT_TRUE(editor->UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(layer->Masks().empty());
    QTRY_VERIFY_WITH_TIMEOUT(IsRed((image = view->grabFramebuffer()).pixelColor(plane.topLeft() + QPoint(4, 4))),
                             60000);
}

// With the mask tool, two points picked with a marquee and dragged by their box move in the
// render as one undo step; undo puts them back.
TEST_F(MasksEndToEnd, MarqueePickedPointsDragInsideTheirBox)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const auto layer = model->Composition()->Layers().GetByID(planeId);
    ASSERT_TRUE(layer);
    ASSERT_NO_FATAL_FAILURE(SelectThePlane());
    QToolButton* shapes = nullptr;
    QToolButton* pen = nullptr;
    for (auto* button : editor->window->findChildren<QToolButton*>()) {
        if (!button->isVisible() || !button->isEnabled())
            continue;
        if (button->objectName() == QStringLiteral("toolButtonMaskShape"))
            shapes = button;
        if (button->objectName() == QStringLiteral("toolButtonMaskPen"))
            pen = button;
    }
    ASSERT_TRUE(shapes && pen);
    ASSERT_TRUE(PickHeldToolButton(shapes, QStringLiteral("Star Mask")));
    ASSERT_EQ(view->CurrentToolMode()->Mode(), 1008);
    const QPoint centre = m.ToView(0, 0).toPoint();
    const QPoint pointer = m.ToView(0, 45).toPoint();
    ASSERT_TRUE(UserDrag(view, centre, pointer, 4)) << "the drag's press lands on the view";
    ASSERT_EQ(layer->Masks().size(), 1u);
    const auto mask = layer->Masks()[0];
    auto star = StarCorners(centre, pointer, 5);
    QTRY_VERIFY_WITH_TIMEOUT(Mismatches(image = view->grabFramebuffer(), star, plane) == 0, 60000);

    // The mask tool, the mask selected: its control shows.
    ShowMaskControl(pen, mask->ID());
    if (HasFatalFailure())
        return;

    // A marquee round the top corner (point 0) and the inner corner right of it (point 1).
    const QPointF v0 = star[0], v1 = star[1];
    // Point controls are 10-pixel squares: the marquee starts just left of point 0, clear of
    // point 9 further left, and ends just beyond point 1.
    const QPoint from(static_cast<int>(v0.x() - 2), static_cast<int>(v0.y() - 20));
    const QPoint to(static_cast<int>(v1.x() + 3), static_cast<int>(v1.y() + 3));
    ASSERT_GT(v0.x() - star[9].x(), 9.0) << "point 9 far enough left";
    ASSERT_TRUE(UserDrag(view, from, to, 6)) << "the drag's press lands on the view";
    const auto selected = model->Selection().value(1602);
    ASSERT_EQ(selected.size(), 2) << "the two points under the marquee";
    EXPECT_TRUE(selected.contains(mask->Path()->Points()[0]->ID()));
    EXPECT_TRUE(selected.contains(mask->Path()->Points()[1]->ID()));

    // A drag inside their box, clear of the segment between them, the points and the handles.
    QUndoStack* undo = editor->Undo();
    const int entries = undo->count();
    view->update();
    QTest::qWait(200);
    const QPoint grab((v0 + QPointF(0.85 * (v1.x() - v0.x()), 0.15 * (v1.y() - v0.y()))).toPoint());
    const QPoint by(30, 0);
    ASSERT_TRUE(UserDrag(view, grab, grab + by, 4)) << "the drag's press lands on the view";
    ASSERT_EQ(undo->count(), entries + 1) << "one undo step";
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Set Path Point Position"));
    auto moved = star;
    moved[0] += QPointF(by);
    moved[1] += QPointF(by);
    QTRY_VERIFY_WITH_TIMEOUT(Mismatches(image = view->grabFramebuffer(), moved, plane) == 0, 60000);
    EXPECT_GT(Mismatches(image, star, plane), 3);

    ASSERT_TRUE(editor->UndoFromMenu()) << "Edit > Undo";
    QTRY_VERIFY_WITH_TIMEOUT(Mismatches(image = view->grabFramebuffer(), star, plane) == 0, 60000);
}

// A hexagon mask on the plane, three of its corners picked with marquees under the mask tool
// and deleted with Del in the viewer: one undo step leaves the triangle of the other
// three, drawn so; Ctrl+Z brings the hexagon back.
TEST_F(MasksEndToEnd, DelInTheViewerDeletesThePickedPointsAsOneStep)
{
    // Corners in the plane's own coordinates (origin at its centre, +y up), every other one to
    // go; the hexagon spans the plane's width, as the view's mapping is read from the red's width.
    const std::vector<QPointF> corners{{-100, 0}, {-50, 40}, {50, 40}, {100, 0}, {50, -40}, {-50, -40}};
    qvtl::QvID maskId = qvtl::QvID::Null();
    ASSERT_NO_FATAL_FAILURE(Open([&](const std::shared_ptr<kesp::ledra::AssetLayer>& layer) {
        auto mask = kesp::ledra::Mask::Create(layer->ID(), L"Hexagon");
        for (const QPointF& at : corners)
            mask->Path()->Points().PushBack(kesp::ledra::PathPoint::Create(
                mask->Path()->ID(), qvtl::matl::QvPoint<2, float>{float(at.x()), float(at.y())}));
        mask->Path()->SetClosed(true);
        layer->Masks().PushBack(mask);
        maskId = mask->ID();
    }));
    const auto layer = model->Composition()->Layers().GetByID(planeId);
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->Masks().size(), 1u);
    const auto mask = layer->Masks()[0];
    ASSERT_EQ(mask->ID(), maskId);
    std::vector<QPointF> hexagon, triangle, kept;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        hexagon.push_back(m.ToView(corners[i].x(), corners[i].y()));
        if (i % 2 == 0)
            triangle.push_back(hexagon.back());
    }
    QTRY_VERIFY_WITH_TIMEOUT(Mismatches(image = view->grabFramebuffer(), hexagon, plane) == 0, 60000);
    ASSERT_GT(Mismatches(image, triangle, plane), 20) << "the two shapes differ in the picture";

    // The mask tool with the mask selected shows its point controls.
    ASSERT_NO_FATAL_FAILURE(SelectThePlane());
    QToolButton* pen = ShownToolButton(QStringLiteral("toolButtonMaskPen"));
    ASSERT_TRUE(pen);
    ShowMaskControl(pen, mask->ID());
    if (HasFatalFailure())
        return;

    // Corners 1, 3 and 5 picked with a small marquee each, started outside the hexagon; the
    // mask tool's marquee adds to the picked points.
    const std::vector<std::pair<QPoint, QPoint>> marquees{
        {hexagon[1].toPoint() + QPoint(-8, -15), hexagon[1].toPoint() + QPoint(8, 5)},
        {hexagon[3].toPoint() + QPoint(15, -8), hexagon[3].toPoint() + QPoint(-5, 8)},
        {hexagon[5].toPoint() + QPoint(-8, 15), hexagon[5].toPoint() + QPoint(8, -5)},
    };
    QUndoStack* undo = editor->Undo();
    const int before = undo->index();
    for (const auto& [from, to] : marquees) {
        ASSERT_TRUE(UserDrag(view, from, to, 4)) << "the drag's press lands on the view";
        QTest::qWait(50);
    }
    EXPECT_EQ(undo->index(), before) << "picking points changes nothing";
    const auto picked = model->Selection().value(1602);
    ASSERT_EQ(picked.size(), 3) << "the three clicked corners";
    for (std::size_t i : {1u, 3u, 5u})
        EXPECT_TRUE(picked.contains(mask->Path()->Points()[i]->ID())) << "corner " << i;

    QWidget* keys = ClickViewerForKeys(view);
    ASSERT_TRUE(keys) << "a click on the viewer's playback bar gives the viewer the keys";
    QTest::keyClick(keys, Qt::Key_Delete);
    ASSERT_EQ(undo->index(), before + 1) << "one undo step";
    EXPECT_EQ(undo->text(before), QStringLiteral("Delete Mask Point(s)"));
    ASSERT_EQ(layer->Masks().size(), 1u);
    ASSERT_EQ(mask->Path()->Points().Count(), 3u);
    EXPECT_TRUE(mask->Path()->IsClosed());
    for (std::size_t i = 0; i < 3; ++i) {
        const auto at =
            boost::get<qvtl::matl::QvPoint<2, float>>(mask->Path()->Points()[i]->Properties()->StaticValue("position"));
        EXPECT_EQ(QPointF(at.x, at.y), corners[2 * i]);
    }
    EXPECT_EQ(model->Selection().value(1600), QList<qvtl::QvID>{mask->ID()});
    QTRY_VERIFY_WITH_TIMEOUT(Mismatches(image = view->grabFramebuffer(), triangle, plane, hexagon) == 0, 60000);
    EXPECT_GT(Mismatches(image, hexagon, plane, hexagon), 20);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undo->index(), before);
    EXPECT_EQ(mask->Path()->Points().Count(), 6u);
    QTRY_VERIFY_WITH_TIMEOUT(Mismatches(image = view->grabFramebuffer(), hexagon, plane, hexagon) == 0, 60000);
}

// Two masks of the plane selected together are dragged as one with a mask shape tool: while the
// star panel is open the drag is live (no undo step), once it is closed the drag is one undo
// step; the other tools' presses are refused.
TEST_F(MasksEndToEnd, TwoSelectedMasksDragTogetherLiveWhileThePanelIsOpen)
{
    using Point2 = qvtl::matl::QvPoint<2, float>;
    ASSERT_NO_FATAL_FAILURE(Open());
    const auto layer = model->Composition()->Layers().GetByID(planeId);
    ASSERT_TRUE(layer);
    QToolButton* shapes = ShownToolButton(QStringLiteral("toolButtonMaskShape"));
    ASSERT_TRUE(shapes);
    const auto pick = [&](const QString& text) { ASSERT_TRUE(PickHeldToolButton(shapes, text)) << text.toStdString(); };
    const auto drag = [&](QPoint from, QPoint by) {
        ASSERT_TRUE(UserDrag(view, from, from + by, 4)) << "the drag's press lands on the view";
    };
    // A square about the plane's centre, then a star on its right.
    ASSERT_NO_FATAL_FAILURE(SelectThePlane());
    pick(QStringLiteral("Rectangle Mask"));
    ASSERT_EQ(view->CurrentToolMode()->Mode(), 1004);
    const QPoint corner = m.ToView(-20, 20).toPoint();
    drag(corner, m.ToView(20, -20).toPoint() - corner);
    ASSERT_EQ(layer->Masks().size(), 1u);
    const auto square = layer->Masks()[0];
    ASSERT_NO_FATAL_FAILURE(SelectThePlane());
    pick(QStringLiteral("Star Mask"));
    ASSERT_EQ(view->CurrentToolMode()->Mode(), 1008);
    const QPoint centre = m.ToView(60, 0).toPoint();
    drag(centre, m.ToView(60, 25).toPoint() - centre);
    ASSERT_EQ(layer->Masks().size(), 2u);
    const auto star = layer->Masks()[1];
    auto* tool = dynamic_cast<viewer::MaskShapeToolMode*>(view->CurrentToolMode().get());
    ASSERT_TRUE(tool && tool->ShapeWidget() && tool->ShapeWidget()->isVisible()) << "the star panel is open";

    ASSERT_NO_FATAL_FAILURE(SelectMask(square->ID()));
    ASSERT_NO_FATAL_FAILURE(SelectMask(star->ID(), Qt::ControlModifier));
    QTest::qWait(200);
    const auto positionOf = [](const std::shared_ptr<kesp::ledra::Mask>& mask) {
        return boost::get<Point2>(mask->Properties()->StaticValue("position"));
    };
    QUndoStack* undo = editor->Undo();
    const int entries = undo->count();
    const Point2 square0 = positionOf(square), star0 = positionOf(star);
    // Right of the square's right side: uncovered before the drag, inside the moved square.
    const QPoint probe = m.ToView(20, 0).toPoint() + QPoint(8, 0);
    QTRY_VERIFY_WITH_TIMEOUT(IsRed((image = view->grabFramebuffer()).pixelColor(m.ToView(0, 0).toPoint())), 60000);
    ASSERT_FALSE(IsRed(image.pixelColor(probe)));

    // Inside the square, away from its outline, with the panel open.
    const QPoint grab = m.ToView(0, 0).toPoint() + QPoint(-5, 0);
    drag(grab, QPoint(20, 0));
    const Point2 square1 = positionOf(square), star1 = positionOf(star);
    EXPECT_EQ(undo->count(), entries) << "a live drag adds no undo step";
    EXPECT_NEAR(std::fabs(square1.x - square0.x), 20.0 / m.scale, 1.0);
    EXPECT_NEAR(square1.y, square0.y, 1e-3);
    EXPECT_NEAR(star1.x - star0.x, square1.x - square0.x, 1e-3) << "both masks move together";
    EXPECT_EQ(square->Path()->Points().Count(), 4u) << "the path itself is left";
    QTRY_VERIFY_WITH_TIMEOUT(IsRed((image = view->grabFramebuffer()).pixelColor(probe)), 60000);

    // With the panel closed the same drag back is one undo step; undo returns the masks.
    // Escape in the panel closes it, the panel given the keys as the window manager gives a
    // clicked window them.
    QWidget* starPanel = tool->ShapeWidget();
    QApplication::setActiveWindow(starPanel);
    QTest::keyClick(starPanel, Qt::Key_Escape);
    QTRY_VERIFY(!tool->ShapeWidget() || !tool->ShapeWidget()->isVisible());
    drag(grab + QPoint(20, 0), QPoint(-20, 0));
    EXPECT_EQ(undo->count(), entries + 1) << "one undo step for the drag";
    EXPECT_NEAR(positionOf(square).x, square0.x, 1.0);
    ASSERT_TRUE(editor->UndoFromMenu()) << "Edit > Undo";
    EXPECT_NEAR(positionOf(square).x, square1.x, 1e-3);
    EXPECT_NEAR(positionOf(star).x, star1.x, 1e-3);

    // The selection and freehand tools refuse the press that the shape tools take. Each tool is
    // chosen as a user chooses it (its button, or its entry of the button held), both masks are
    // selected again and dragged from inside the square: a shape tool moves them together, the
    // others leave them where they are. Whatever else a tool makes of the drag (the layer moved,
    // a path drawn) is undone, and masks a live drag moved are dragged back.
    struct ToolPick {
        const char* button;
        const char* entry;
        int code;
    };
    const ToolPick tools[] = {
        {"toolButtonPointer", nullptr, 1001},
        {"toolButtonMaskPen", "Freehand Mask / Edit Points", 1009},
        {"toolButtonMaskPen", "Freehand Path / Edit Points", 1010},
        {"toolButtonMaskShape", "Rectangle Mask", 1004},
        {"toolButtonMaskShape", "Ellipse Mask", 1005},
        {"toolButtonMaskShape", "Polygon Mask", 1006},
        {"toolButtonMaskShape", "Rounded Rect Mask", 1007},
        {"toolButtonMaskShape", "Star Mask", 1008},
    };
    const QPoint inside = m.ToView(0, 0).toPoint() + QPoint(20, 0);
    for (const ToolPick& pickTool : tools) {
        SCOPED_TRACE(pickTool.entry ? pickTool.entry : pickTool.button);
        QToolButton* button = ViewsToolButton(QString::fromLatin1(pickTool.button));
        ASSERT_TRUE(button) << "the tool's button";
        if (pickTool.entry) {
            ASSERT_TRUE(PickHeldToolButton(button, QString::fromLatin1(pickTool.entry)));
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        ASSERT_EQ(view->CurrentToolMode()->Mode(), pickTool.code);
        ASSERT_NO_FATAL_FAILURE(SelectMask(square->ID()));
        ASSERT_NO_FATAL_FAILURE(SelectMask(star->ID(), Qt::ControlModifier));
        QTest::qWait(200);
        const int stepsBefore = undo->index();
        const Point2 squareBefore = positionOf(square), starBefore = positionOf(star);
        drag(inside, QPoint(20, 0));
        const bool takes = pickTool.code >= 1004 && pickTool.code <= 1008;
        const Point2 squareMoved = positionOf(square), starMoved = positionOf(star);
        if (takes) {
            EXPECT_NEAR(std::fabs(squareMoved.x - squareBefore.x), 20.0 / m.scale, 1.0)
                << "the shape tool moves the masks";
            EXPECT_NEAR(starMoved.x - starBefore.x, squareMoved.x - squareBefore.x, 1e-3) << "both together";
        } else {
            EXPECT_EQ(squareMoved.x, squareBefore.x) << "the tool leaves the square";
            EXPECT_EQ(starMoved.x, starBefore.x) << "the tool leaves the star";
        }
        while (undo->index() > stepsBefore)
            ASSERT_TRUE(editor->UndoFromMenu()) << "Edit > Undo";
        if (positionOf(square).x != squareBefore.x)
            drag(inside + QPoint(20, 0), QPoint(-20, 0));
        ASSERT_NEAR(positionOf(square).x, squareBefore.x, 1.0) << "the square is back";
        ASSERT_NEAR(positionOf(star).x, starBefore.x, 1.0) << "the star is back";
        ASSERT_EQ(layer->Masks().size(), 2u);
    }
}

/// A closed mask path of the plane (plane units, +y up) as a polygon in view pixels: straight
/// segments as they are, curved ones sampled at 64 steps of their cubic.
std::vector<QPointF> MaskOutline(const kesp::ledra::Mask& mask, const ViewMapping& m)
{
    using Point2 = qvtl::matl::QvPoint<2, float>;
    using Vector2 = qvtl::matl::QvVector<2, float>;
    const auto& points = mask.Path()->Points();
    std::vector<QPointF> outline;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& a = *points[i];
        const auto& b = *points[(i + 1) % points.size()];
        const auto p0 = boost::get<Point2>(a.Properties()->StaticValue("position"));
        const auto p3 = boost::get<Point2>(b.Properties()->StaticValue("position"));
        const auto right = boost::get<Vector2>(a.Properties()->StaticValue("rightHandle"));
        const auto left = boost::get<Vector2>(b.Properties()->StaticValue("leftHandle"));
        const QPointF q0(p0.x, p0.y), q3(p3.x, p3.y);
        const QPointF q1 = a.IsLinear() ? q0 : q0 + QPointF(right.x, right.y);
        const QPointF q2 = b.IsLinear() ? q3 : q3 + QPointF(left.x, left.y);
        for (int k = 0; k < 64; ++k) {
            const double t = k / 64.0, u = 1.0 - t;
            const QPointF at = u * u * u * q0 + 3 * u * u * t * q1 + 3 * u * t * t * q2 + t * t * t * q3;
            outline.push_back(m.ToView(at.x(), at.y()));
        }
    }
    return outline;
}

/// The plane (200 x 100 units) masked to its middle band, 60 units high, by a closed
/// four-point rectangle mask (corners from the bottom left, counterclockwise).
void DressWithBandMask(const std::shared_ptr<kesp::ledra::AssetLayer>& layer, qvtl::QvID& maskId)
{
    auto mask = kesp::ledra::Mask::Create(layer->ID(), L"Band");
    for (const QPointF& at : {QPointF(-100, -30), QPointF(100, -30), QPointF(100, 30), QPointF(-100, 30)})
        mask->Path()->Points().PushBack(kesp::ledra::PathPoint::Create(
            mask->Path()->ID(), qvtl::matl::QvPoint<2, float>{float(at.x()), float(at.y())}));
    mask->Path()->SetClosed(true);
    layer->Masks().PushBack(mask);
    maskId = mask->ID();
}

std::vector<QPointF> BandCorners(const ViewMapping& m)
{
    return {m.ToView(-100, -30), m.ToView(100, -30), m.ToView(100, 30), m.ToView(-100, 30)};
}

// A rectangle mask selected with its plane shows its bounding box; Ctrl-dragging the box's
// corner 2 (top right) scales the mask uniformly about the point opposite the press, near
// corner 0, and the masked plane is drawn so; undo brings the band back.
TEST_F(MasksEndToEnd, CtrlDraggingABoxCornerScalesTheMaskFromTheOppositeCorner)
{
    qvtl::QvID maskId = qvtl::QvID::Null();
    ASSERT_NO_FATAL_FAILURE(
        Open([&](const std::shared_ptr<kesp::ledra::AssetLayer>& layer) { DressWithBandMask(layer, maskId); }));
    const auto layer = model->Composition()->Layers().GetByID(planeId);
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->Masks().size(), 1u);
    const auto mask = layer->Masks()[0];
    const auto band = BandCorners(m);
    QTRY_VERIFY_WITH_TIMEOUT(Mismatches(image = view->grabFramebuffer(), band, plane) == 0, 60000);

    // The selection tool, the plane and its mask selected: the mask's box is drawn.
    ASSERT_NO_FATAL_FAILURE(SelectThePlane());
    ASSERT_NO_FATAL_FAILURE(SelectMask(mask->ID(), Qt::ControlModifier));
    QTest::qWait(200);
    view->update();
    QTest::qWait(200);

    // Ctrl-drag of corner 2 towards corner 0, through the view.
    QUndoStack* undo = editor->Undo();
    const int before = undo->index();
    const QPoint press = band[2].toPoint();
    const QPoint release = press + QPoint(static_cast<int>(-80 * m.scale), static_cast<int>(20 * m.scale));
    ASSERT_TRUE(UserDrag(view, press, release, 5, Qt::ControlModifier)) << "the drag's press lands on the view";
    ASSERT_EQ(undo->index(), before + 1) << "one undo step";

    // The box's rule, computed here: with s the press and e the release (plane units) and the
    // box centred on the origin, the factor is |s + e| / |2 s|, about the point -s.
    const QPointF s((press.x() - m.cx) / m.scale, (m.cy - press.y()) / m.scale);
    const QPointF e((release.x() - m.cx) / m.scale, (m.cy - release.y()) / m.scale);
    const double k = std::hypot(s.x() + e.x(), s.y() + e.y()) / std::hypot(2 * s.x(), 2 * s.y());
    ASSERT_LT(k, 0.8);
    std::vector<QPointF> scaled;
    for (const QPointF& at : {QPointF(-100, -30), QPointF(100, -30), QPointF(100, 30), QPointF(-100, 30)}) {
        const QPointF moved = -s + k * (at + s);
        scaled.push_back(m.ToView(moved.x(), moved.y()));
    }
    ASSERT_NO_FATAL_FAILURE(ClearSelection());
    QTRY_VERIFY_WITH_TIMEOUT(Mismatches(image = view->grabFramebuffer(), scaled, plane) == 0, 60000);
    EXPECT_GT(Mismatches(image, band, plane), 50) << "no longer the band";

    ASSERT_TRUE(editor->UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(undo->index(), before);
    QTRY_VERIFY_WITH_TIMEOUT(Mismatches(image = view->grabFramebuffer(), band, plane) == 0, 60000);
}

// With the mask tool, a corner of the rectangle mask clicked and made a locked curve from its
// menu, then one of its handles dragged: the mask's edge is drawn along the curve the points
// and handles now give.
TEST_F(MasksEndToEnd, ALockedCurveCornerDraggedByItsHandleCurvesTheMaskedEdge)
{
    qvtl::QvID maskId = qvtl::QvID::Null();
    ASSERT_NO_FATAL_FAILURE(
        Open([&](const std::shared_ptr<kesp::ledra::AssetLayer>& layer) { DressWithBandMask(layer, maskId); }));
    const auto layer = model->Composition()->Layers().GetByID(planeId);
    ASSERT_TRUE(layer);
    const auto mask = layer->Masks()[0];
    const auto band = BandCorners(m);
    QTRY_VERIFY_WITH_TIMEOUT(Mismatches(image = view->grabFramebuffer(), band, plane) == 0, 60000);

    ASSERT_NO_FATAL_FAILURE(SelectThePlane());
    QToolButton* pen = ShownToolButton(QStringLiteral("toolButtonMaskPen"));
    ASSERT_TRUE(pen);
    ShowMaskControl(pen, mask->ID());
    if (HasFatalFailure())
        return;

    // Corner 2 picked with a small marquee started outside the mask, then "Locked Curve(s)"
    // from its menu.
    const auto corner = mask->Path()->Points()[2];
    const QPoint at = band[2].toPoint();
    const QPoint from = at + QPoint(15, -15), until = at + QPoint(-5, 5);
    ASSERT_TRUE(UserDrag(view, from, until, 4)) << "the drag's press lands on the view";
    view->update();
    QTest::qWait(200);
    ASSERT_EQ(model->Selection().value(1602), QList<qvtl::QvID>{corner->ID()});
    bool chosen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll.stop();
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Locked Curve(s)")) {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                chosen = true;
            }
        if (!chosen)
            menu->close();
    });
    poll.start();
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, at);
    QTRY_VERIFY_WITH_TIMEOUT(chosen && !QApplication::activePopupWidget(), 10000);
    ASSERT_FALSE(corner->IsLinear());
    ASSERT_TRUE(corner->IsLocked());
    view->update();
    QTest::qWait(200);

    // Its right handle dragged 25 pixels up, through the view.
    using Point2 = qvtl::matl::QvPoint<2, float>;
    using Vector2 = qvtl::matl::QvVector<2, float>;
    const auto position = boost::get<Point2>(corner->Properties()->StaticValue("position"));
    const auto handle = boost::get<Vector2>(corner->Properties()->StaticValue("rightHandle"));
    const QPoint grab = m.ToView(position.x + handle.x, position.y + handle.y).toPoint();
    const QPoint to = grab + QPoint(0, -25);
    QUndoStack* undo = editor->Undo();
    const int before = undo->index();
    ASSERT_TRUE(UserDrag(view, grab, to, 5)) << "the drag's press lands on the view";
    ASSERT_EQ(undo->index(), before + 1) << "one undo step";
    const auto dragged = boost::get<Vector2>(corner->Properties()->StaticValue("rightHandle"));
    EXPECT_NEAR(dragged.x, handle.x, 1.0 / m.scale + 0.01);
    EXPECT_NEAR(dragged.y, handle.y + 25.0 / m.scale, 1.0 / m.scale + 0.01);

    ASSERT_NO_FATAL_FAILURE(ClearSelection());
    const auto curved = MaskOutline(*mask, m);
    QTRY_VERIFY_WITH_TIMEOUT(Mismatches(image = view->grabFramebuffer(), curved, plane) == 0, 60000);
    EXPECT_GT(Mismatches(image, band, plane), 10) << "the edge is no longer straight";
}

} // namespace

// The rectangle tool of the real window: a drag on the selected plane cuts it to the drawn box
// (red inside, nothing of the plane outside), as one undo step; undo gives the whole plane back.
TEST_F(MasksEndToEnd, ARectangleDrawnOnThePlaneCutsItToTheBox)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const auto layer = model->Composition()->Layers().GetByID(planeId);
    ASSERT_TRUE(layer);
    ASSERT_NO_FATAL_FAILURE(SelectThePlane());
    QToolButton* shapes = ShownToolButton(QStringLiteral("toolButtonMaskShape"));
    ASSERT_TRUE(shapes);
    ASSERT_TRUE(PickHeldToolButton(shapes, QStringLiteral("Rectangle Mask")));
    ASSERT_EQ(view->CurrentToolMode()->Mode(), 1004);

    QUndoStack* undo = editor->Undo();
    const int entries = undo->count();
    const QPoint from = m.ToView(-60, 30).toPoint();
    const QPoint to = m.ToView(40, -20).toPoint();
    ASSERT_TRUE(UserDrag(view, from, to, 5)) << "the drag's press lands on the view";
    ASSERT_EQ(layer->Masks().size(), 1u);
    EXPECT_EQ(undo->count(), entries + 1) << "one undo step";
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Add Mask"));

    const std::vector<QPointF> box = {from, QPointF(to.x(), from.y()), to, QPointF(from.x(), to.y())};
    QTRY_VERIFY_WITH_TIMEOUT(Mismatches(image = view->grabFramebuffer(), box, plane, box) == 0, 60000);
    EXPECT_FALSE(IsRed(image.pixelColor(m.ToView(80, 40).toPoint()))) << "the plane's corner is cut away";
    EXPECT_TRUE(IsRed(image.pixelColor(m.ToView(-10, 5).toPoint())));

    ASSERT_TRUE(editor->UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(layer->Masks().empty());
    QTRY_VERIFY_WITH_TIMEOUT(IsRed((image = view->grabFramebuffer()).pixelColor(m.ToView(80, 40).toPoint())), 60000);
}

// The freehand mask tool of the real window: three clicks on the selected plane and a click on
// the first point draw a closed triangle that cuts the plane, each click one undo step; undoing
// them all gives the whole plane back.
TEST_F(MasksEndToEnd, ThreeFreehandClicksAndTheFirstPointAgainMaskATriangle)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const auto layer = model->Composition()->Layers().GetByID(planeId);
    ASSERT_TRUE(layer);
    ASSERT_NO_FATAL_FAILURE(SelectThePlane());
    QToolButton* pen = ShownToolButton(QStringLiteral("toolButtonMaskPen"));
    ASSERT_TRUE(pen);
    QTest::mouseClick(pen, Qt::LeftButton);
    ASSERT_EQ(view->CurrentToolMode()->Mode(), 1009);

    QUndoStack* undo = editor->Undo();
    const int entries = undo->count();
    const std::vector<QPointF> triangle = {m.ToView(-80, 40), m.ToView(80, 40), m.ToView(0, -40)};
    const auto click = [&](QPointF at) {
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at.toPoint());
        QTest::qWait(100);
    };
    for (const QPointF& corner : triangle)
        click(corner);
    ASSERT_EQ(layer->Masks().size(), 1u) << "the first click made the mask";
    const auto mask = layer->Masks()[0];
    ASSERT_EQ(mask->Path()->Points().Count(), 3u);
    EXPECT_FALSE(mask->Path()->IsClosed());
    EXPECT_EQ(undo->count(), entries + 3);
    EXPECT_EQ(undo->text(entries), QStringLiteral("Add Mask Point"));

    click(triangle[0]);
    EXPECT_TRUE(mask->Path()->IsClosed()) << "the first point again closes the path";
    EXPECT_EQ(mask->Path()->Points().Count(), 3u);
    ASSERT_EQ(undo->count(), entries + 4);
    EXPECT_EQ(undo->text(entries + 3), QStringLiteral("Set Path Closed"));
    QTRY_VERIFY_WITH_TIMEOUT(Mismatches(image = view->grabFramebuffer(), triangle, plane, triangle) == 0, 60000);

    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(editor->UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(layer->Masks().empty());
    QTRY_VERIFY_WITH_TIMEOUT(IsRed((image = view->grabFramebuffer()).pixelColor(m.ToView(90, 45).toPoint()))
                                 && IsRed(image.pixelColor(m.ToView(-90, -45).toPoint())),
                             60000);
}
