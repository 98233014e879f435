// The Lifetime panel's curve graph in the real main window, end to end: the panel opened from
// the Window menu, a saved project's particle system clicked in the shot panel's tree, "Scale"
// clicked in the over-life list; "Flat" from the preset buttons, a keyframe clicked in, dragged
// and deleted from the graph's context menu, each one undo step; Ctrl+Z and Ctrl+Y and the
// graph's picture following them; a ticked "Speed" row drawn as a dashed background curve.
// The picture is checked against the curve worked out here from the keyframes.

#include "ParticleShotFixture.h"
#include "ViewerE2EFixture.h"
#include "WindowSteps.h"

#include "common/application/KespApplication.h"

#include "common/CommandProcessor.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "editors/LifeTimeGraph.h"
#include "editors/LifeTimeWidget.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/DirectionStrategy.h"
#include "inspector/TimelinePropertyTree.h"
#include "shell/WindowHeaderWidget.h"

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <cmath>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

struct Ids {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID system = qvtl::QvID::Null();
};

// The static value of "Speed" over life, drawn as the background curve.
constexpr float kSpeedStatic = -5.0f;

QString WriteProject(zdtest::TempFolder& folder, Ids& ids)
{
    using namespace kesp::pyxa;
    ParticleShotSettings settings;
    settings.file = QStringLiteral("graph.zavpx");
    settings.shape = EmitterShapePoint;
    settings.trajectory = DirectionRandom;
    settings.systems = {{L"Sparks", [](PropertyManager& p) { p.SetStaticValue("speedOverlife", kSpeedStatic); }}};
    ParticleShotIds written;
    const QString path = WriteParticleShot(folder, settings, written);
    ids.shot = written.shot;
    ids.system = written.systems.at(0);
    return path;
}

/// The graph's geometry worked out from its widget size: 3 pixels of margin on every side, life
/// 0 to 1000 left to right, values -10 at the bottom to 10 at the top.
struct Geometry {
    int w = 0, h = 0; // graph width and height
    int height = 0; // widget height
    int X(int location) const { return qRound(location / 1000.0 * w); }
    int Y(float value) const { return qRound((1.0f - (value + 10.0f) / 20.0f) * h); }
    /// The widget point at the centre of a keyframe's square.
    QPoint Centre(int location, float value) const { return QPoint(X(location) + 3, Y(value) + 3); }
    /// The widget y of the curve through straight segments between (location, value) points
    /// at widget column `column`; the curve passes a point at graph x + 4 (x + 3 at the end).
    double CurveY(const std::vector<std::pair<int, float>>& points, int column) const
    {
        const auto px = [&](const std::pair<int, float>& p) {
            return double(X(p.first) == w ? w + 3 : X(p.first) + 4);
        };
        const auto py = [&](const std::pair<int, float>& p) { return double(Y(p.second) + 3); };
        if (column <= px(points.front()))
            return py(points.front());
        for (size_t i = 1; i < points.size(); ++i) {
            const double x0 = px(points[i - 1]), x1 = px(points[i]);
            if (column <= x1) {
                const double t = (column - x0) / (x1 - x0);
                return py(points[i - 1]) + t * (py(points[i]) - py(points[i - 1]));
            }
        }
        return py(points.back());
    }
};

/// The first row from the top of the graph area at widget column `x` painted in the fill colour
/// (the fill is drawn without antialiasing, so its colour is exact); -1 when none.
int FirstFillRow(const QImage& image, int x, const QColor& fill, const Geometry& g)
{
    const int zeroLine = (g.height - 2) / 2 + 1; // the zero line tints the fill it crosses
    for (int y = 4; y < g.height - 4; ++y)
        if (y != zeroLine && image.pixelColor(x, y) == fill)
            return y;
    return -1;
}

/// Columns of the graph where no keyframe square, tick or edge sits.
std::vector<int> ProbeColumns(const Geometry& g)
{
    std::vector<int> columns;
    for (const int location : {80, 150, 420, 520, 700, 850, 950})
        columns.push_back(g.X(location) + 4);
    return columns;
}

/// The curve of `points` as the picture shows it: at every probe column the fill starts right
/// below the curve.
::testing::AssertionResult ShowsCurve(const QImage& image, const QColor& fill, const Geometry& g,
                                      const std::vector<std::pair<int, float>>& points)
{
    for (const int x : ProbeColumns(g)) {
        const double expected = g.CurveY(points, x);
        const int row = FirstFillRow(image, x, fill, g);
        if (row < 0 || std::abs(row - expected) > 3.0)
            return ::testing::AssertionFailure()
                << "column " << x << ": the fill starts at " << row << ", the curve is at " << expected;
    }
    return ::testing::AssertionSuccess();
}

class LifetimeGraphEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application's style sheet, as start-up sets it: it gives the graph its colours.
        qApp->setStyleSheet(common::KespApplication::StyleSheet(QString(), false));
        path = WriteProject(folder, ids);
        editor.document->SetParticleEngine(kesp::pyxa::Pyxa::Create({L"*.png"}, std::wstring()));
        screen = OpenFixtureShot(editor, path, ids.shot);
        ASSERT_TRUE(screen);
        shown = ShowShotInViewer(editor, screen, ids.shot);
        ASSERT_TRUE(shown.model);
        QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
        ASSERT_TRUE(shotPanel);
        tree = shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
        ASSERT_TRUE(tree);
        editor.window->activateWindow();
        QApplication::setActiveWindow(editor.window.get());
    }

    /// Opens the rows above the object's, as clicks on their arrows do, and clicks its row.
    void ClickRow(const qvtl::QvID& id)
    {
        const auto row = shown.model->TreeItemForID(id);
        ASSERT_TRUE(row);
        const auto viewIndex = [&](const std::shared_ptr<common::TreeItem>& item) {
            const QModelIndex source = shown.model->PropertyTreeModel().IndexFromItem(item);
            return source.isValid() ? tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0))
                                    : QModelIndex();
        };
        const QModelIndex index = viewIndex(row);
        ASSERT_TRUE(index.isValid());
        ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(tree, index, RowsOutOfView::Scroll));
        const QRect rect = tree->visualRect(index);
        ASSERT_TRUE(rect.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rect.left() + 40, rect.center().y()));
    }

    void TearDown() override { qApp->setStyleSheet(QString()); }

    /// The list row of that label.
    QModelIndex ListRow(QListView* list, const QString& label) const
    {
        const auto rows = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, label);
        if (rows.size() != 1)
            return QModelIndex();
        // The panel's list shows its properties at once: the row lies in view, to be clicked.
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(rows[0]).center())) << label.toStdString();
        return rows[0];
    }

    zdtest::TempFolder folder;
    Ids ids;
    QString path;
    Editor editor;
    DazezovScreen* screen = nullptr;
    ShownShot shown;
    common::TimelinePropertyTree* tree = nullptr;
};

TEST_F(LifetimeGraphEndToEnd, KeyFramesAddedMovedAndDeletedWithTheMouseOneUndoStepEach)
{
    // The Lifetime panel from its Window menu entry.
    if (!screen->PanelManager().Contains(common::PanelTypeLifetime)) {
        ASSERT_TRUE(editor.PickFromMenuBar(editor.window->Header()->menuWindow, {QStringLiteral("Lifetime")}))
            << "Window > Lifetime";
    }
    ASSERT_TRUE(screen->PanelManager().Contains(common::PanelTypeLifetime));
    ClickRow(ids.system);
    composition::LifeTimeWidget* lifetime = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((lifetime = editor.window->findChild<composition::LifeTimeWidget*>()) != nullptr
                                 && lifetime->isVisible(),
                             20000);
    const auto sparks =
        boost::any_cast<std::shared_ptr<kesp::pyxa::ParticleSystem>>(shown.model->Object(ids.system, common::TypeNone));
    ASSERT_TRUE(sparks);

    // "Scale" clicked in the list shows its curve: no keyframes yet, flat at its static value.
    auto* list = lifetime->findChild<QListView*>("listView");
    ASSERT_TRUE(list);
    const QModelIndex scaleRow = ListRow(list, "Scale");
    ASSERT_TRUE(scaleRow.isValid());
    const QRect scaleRect = list->visualRect(scaleRow);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, scaleRect.center() + QPoint(20, 0));
    ASSERT_EQ(list->selectionModel()->selectedIndexes().value(0), scaleRow);
    auto* graph = lifetime->findChild<composition::LifeTimeGraph*>();
    ASSERT_TRUE(graph);
    QTRY_VERIFY_WITH_TIMEOUT(graph->isVisible() && graph->width() > 150 && graph->height() > 80, 10000);
    Geometry g;
    g.w = graph->width() - 7;
    g.h = graph->height() - 7;
    g.height = graph->height();
    const QColor fill = graph->FillColor();
    EXPECT_EQ(fill, QColor(86, 104, 115)) << "the style sheet's colour";
    const float scaleStatic = boost::get<float>(sparks->Properties()->StaticValue("scaleOverlife"));
    const auto grab = [&] { return graph->grab().toImage(); };
    EXPECT_TRUE(ShowsCurve(grab(), fill, g, {{500, scaleStatic}}));

    QUndoStack* stack = editor.Undo();
    const int before = stack->count();
    const KeyFrameList& scale = sparks->Properties()->KeyFrames("scaleOverlife");

    // "Flat" from the preset buttons.
    auto* flat = lifetime->findChild<QToolButton*>("toolButtonPreset1");
    ASSERT_TRUE(flat && flat->isVisible());
    QTest::mouseClick(flat, Qt::LeftButton);
    ASSERT_EQ(stack->count(), before + 1);
    EXPECT_EQ(stack->text(before), "Set Preset");
    ASSERT_EQ(scale.Locations(), (std::vector<int>{0, 1000}));
    EXPECT_TRUE(ShowsCurve(grab(), fill, g, {{0, 1.0f}, {1000, 1.0f}}));

    // A click on the empty graph adds a linear keyframe where it lands.
    const int addAt = 300;
    const float addValue = 6.0f;
    const QPoint addPoint = g.Centre(addAt, addValue);
    ASSERT_TRUE(UserClick(graph, addPoint)) << "the click reaches the graph";
    ASSERT_EQ(stack->count(), before + 2);
    EXPECT_EQ(stack->text(before + 1), "Add Keyframe");
    ASSERT_EQ(scale.Count(), 3);
    const int added = scale.Locations()[1];
    EXPECT_NEAR(added, addAt, 5);
    const float addedValue = boost::get<float>(scale.At(added)->Value());
    EXPECT_NEAR(addedValue, addValue, 0.15f);
    EXPECT_EQ(scale.At(added)->TemporalType(), 1);
    EXPECT_EQ(graph->SelectedLocation(), added);
    EXPECT_TRUE(ShowsCurve(grab(), fill, g, {{0, 1.0f}, {added, addedValue}, {1000, 1.0f}}));

    // Dragged right and down: one "Move Keyframe"; the picture follows.
    const QPoint dragTo = g.Centre(600, -4.0f);
    ASSERT_TRUE(UserDrag(graph, g.Centre(added, addedValue), dragTo, 6)) << "the press reaches the graph";
    ASSERT_EQ(stack->count(), before + 3);
    EXPECT_EQ(stack->text(before + 2), "Move Keyframe");
    ASSERT_EQ(scale.Count(), 3);
    const int moved = scale.Locations()[1];
    EXPECT_NEAR(moved, 600, 5);
    const float movedValue = boost::get<float>(scale.At(moved)->Value());
    EXPECT_NEAR(movedValue, -4.0f, 0.15f);
    EXPECT_TRUE(ShowsCurve(grab(), fill, g, {{0, 1.0f}, {moved, movedValue}, {1000, 1.0f}}));

    // A right press selects it and its context menu's "Delete" removes it.
    const QPoint at = g.Centre(moved, movedValue);
    QStringList offered;
    bool chosen = false;
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        pick.stop();
        for (QAction* action : menu->actions())
            if (action->isVisible() && !action->isSeparator())
                offered << action->text();
        for (QAction* action : menu->actions())
            if (action->text() == "Delete" && action->isEnabled()) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                chosen = true;
                return;
            }
        menu->close();
    });
    pick.start(50);
    // The right press opens the menu, as the window system's does, and its loop runs the pick.
    ASSERT_TRUE(UserClick(graph, at, Qt::NoModifier, Qt::RightButton)) << "the right click reaches the graph";
    pick.stop();
    EXPECT_TRUE(chosen);
    EXPECT_EQ(offered, (QStringList{"Convert To Smooth", "Delete"}));
    ASSERT_EQ(stack->count(), before + 4);
    EXPECT_EQ(stack->text(before + 3), "Delete Keyframe");
    EXPECT_EQ(scale.Locations(), (std::vector<int>{0, 1000}));
    EXPECT_EQ(graph->SelectedLocation(), -1);
    EXPECT_TRUE(ShowsCurve(grab(), fill, g, {{0, 1.0f}, {1000, 1.0f}}));

    // Ctrl+Z steps back through the four, the graph redrawn after each.
    QApplication::setActiveWindow(editor.window.get());
    const auto undoKey = [&] { QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier); };
    undoKey();
    ASSERT_EQ(scale.Locations(), (std::vector<int>{0, moved, 1000}));
    EXPECT_TRUE(ShowsCurve(grab(), fill, g, {{0, 1.0f}, {moved, movedValue}, {1000, 1.0f}}));
    undoKey();
    ASSERT_EQ(scale.Locations(), (std::vector<int>{0, added, 1000}));
    EXPECT_TRUE(ShowsCurve(grab(), fill, g, {{0, 1.0f}, {added, addedValue}, {1000, 1.0f}}));
    undoKey();
    ASSERT_EQ(scale.Locations(), (std::vector<int>{0, 1000}));
    EXPECT_TRUE(ShowsCurve(grab(), fill, g, {{0, 1.0f}, {1000, 1.0f}}));
    undoKey();
    EXPECT_TRUE(scale.IsEmpty());
    EXPECT_EQ(stack->index(), before);
    EXPECT_TRUE(ShowsCurve(grab(), fill, g, {{500, scaleStatic}}));
    // Ctrl+Y brings the preset and the added keyframe again.
    QTest::keyClick(editor.window.get(), Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(scale.Locations(), (std::vector<int>{0, 1000}));
    EXPECT_TRUE(ShowsCurve(grab(), fill, g, {{0, 1.0f}, {1000, 1.0f}}));
    QTest::keyClick(editor.window.get(), Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(scale.Locations(), (std::vector<int>{0, added, 1000}));
    EXPECT_TRUE(ShowsCurve(grab(), fill, g, {{0, 1.0f}, {added, addedValue}, {1000, 1.0f}}));

    // Ticking "Speed" in the list draws its flat curve dashed in its colour behind, at 0.75.
    const QModelIndex speedRow = ListRow(list, "Speed");
    ASSERT_TRUE(speedRow.isValid());
    const QColor speedColour(255, 213, 0);
    const int dashRow = g.Y(kSpeedStatic) + 3;
    const auto dashPixels = [&](const QImage& image) {
        int count = 0;
        for (int x = 10; x < g.w - 4; ++x)
            for (int y = dashRow - 1; y <= dashRow + 1; ++y) {
                const QColor c = image.pixelColor(x, y);
                // Yellow however the antialiasing spreads it over two rows; the fill and the
                // panel behind are grey-blue.
                count += c.red() - c.blue() > 50 && c.green() - c.blue() > 40;
            }
        return count;
    };
    EXPECT_EQ(dashPixels(grab()), 0);
    const QRect speedRect = list->visualRect(speedRow);
    // The check box sits at the row's left end, before the label.
    for (int x = speedRect.left() + 2; x < speedRect.left() + 30 && speedRow.data(Qt::CheckStateRole) != Qt::Checked;
         x += 4)
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, speedRect.center().y()));
    ASSERT_EQ(speedRow.data(Qt::CheckStateRole), Qt::Checked);
    EXPECT_EQ(speedRow.data(Qt::ForegroundRole).value<QColor>(), speedColour);
    // The press on the check box also chose the row, as in any list: the graph shows "Speed"
    // itself, flat at its static value, and never its own background curve.
    ASSERT_EQ(list->selectionModel()->selectedIndexes().value(0), speedRow);
    EXPECT_TRUE(ShowsCurve(grab(), fill, g, {{500, kSpeedStatic}}));
    // "Scale" chosen again: its curve in front, "Speed" behind it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(scaleRow).center() + QPoint(20, 0));
    ASSERT_EQ(list->selectionModel()->selectedIndexes().value(0), scaleRow);
    EXPECT_EQ(speedRow.data(Qt::CheckStateRole), Qt::Checked);
    const QImage dashed = grab();
    // Dashes of 6 on, 6 off along the row: about half of it painted, in the curve's colour.
    const int painted = dashPixels(dashed);
    EXPECT_GT(painted, g.w / 4);
    EXPECT_LT(painted, g.w * 3);
    // The shown curve is unchanged underneath.
    EXPECT_TRUE(ShowsCurve(dashed, fill, g, {{0, 1.0f}, {added, addedValue}, {1000, 1.0f}}));
}

} // namespace
