// The value graph of a composite shot: curves sampled from the data model's interpolation, the
// grid's spacings, key-frame points and handles, their drags, the fit of the value axis, the
// model's messages and the mouse, wheel and key input, each edit one undo step.

#include "support/SentMouse.h"
#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "common/FieldChangeMsg.h"
#include "common/KeyFrameFieldChangeMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/properties/KeyFrameHelper.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "shell/TimelineControlPanel.h"
#include "timeline/ControlPanelValueGraphGraphicsView.h"
#include "timeline/GraphEditor.h"
#include "timeline/ValueGraphGraphicsView.h"
#include "timeline/graph/ValueGraphCurveGraphicsItem.h"
#include "timeline/graph/ValueGraphGridGraphicsItem.h"
#include "timeline/graph/ValueGraphKeyFrameEditor.h"
#include "timeline/graph/ValueGraphKeyFrameGraphicsItem.h"
#include "widgets/TipLabel.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;
using ControlPoint = KeyFrame::TemporalControlPoint;

// One row of the table of position keys. The tests find a key by its index in that table, so a new
// row in the middle shifts the indices they use.
struct Key {
    // Also the key's x in the scene, as long as the layer starts at frame 0.
    int ms;
    int type;
    Point3 value;
};

/// Position keys of every temporal type; at 25 fps a frame is 40 ms and 40 scene units, so a
/// key's time in ms is its x.
const std::vector<Key> kPositionKeys = {
    {0, KeyFrame::TemporalLinear, {0, 0, 0}},
    {480, KeyFrame::TemporalSmooth, {10, 20, 0}},
    {800, KeyFrame::TemporalSmoothIn, {40, 5, 10}},
    {1600, KeyFrame::TemporalSmoothOut, {20, 30, 5}},
    {2000, KeyFrame::TemporalManualBezier, {50, 10, 0}},
    {2400, KeyFrame::TemporalConstant, {30, 40, 20}},
    {3200, KeyFrame::TemporalLinear, {60, 0, 10}},
};

// Gives the keys of a list their handles. The calculated ones depend on the neighbouring keys, so
// the list must be complete before this is called.
void SetComputedHandles(KeyFrameList& list)
{
    for (const KeyFramePtr& key : list) {
        if (key->TemporalType() == KeyFrame::TemporalManualBezier) {
            // Handles are offsets from their key in milliseconds and value. These put the incoming
            // one 150 ms before and 8 above the key, and the outgoing one 200 ms after and 6 below
            // it.
            key->SetTemporalIncomingControlPoint({-150.0f, 8.0f});
            key->SetTemporalOutgoingControlPoint({200.0f, -6.0f});
            continue;
        }
        const auto points = KeyFrameHelper::CalculateTemporalControlPoints(key, list);
        key->SetTemporalIncomingControlPoint(points.first);
        key->SetTemporalOutgoingControlPoint(points.second);
    }
}

// Builds a shot with seven position keys and two opacity keys and shows its model in a value
// graph. A test picks a property with Show, reaches a key's points through Point, and changes
// values through the key-frame editor, model messages or input events. Grid coordinates have the
// time in milliseconds as x and the value as y, and ViewPoint turns them into viewport pixels for
// the mouse.
class ValueGraph : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 100, [this] {
            KeyFrameList& list = layer->Properties()->KeyFrames("position");
            for (const Key& key : kPositionKeys) {
                // Stored in the order of the table, so positionKeys[i] belongs to
                // kPositionKeys[i].
                positionKeys.push_back(KeyFrame::Create(key.ms, PropertyValue(key.value), key.type));
                list.Add(positionKeys.back());
            }
            // Runs after the loop, because a key's handles cannot be calculated while the key
            // after it is still missing.
            SetComputedHandles(list);
            KeyFrameList& opacity = layer->Properties()->KeyFrames("opacity");
            // The two opacity keys make a straight line from 10 at 400 ms to 20 at 2000 ms, so its
            // value at 1200 ms is 15.
            opacity.Add(opacityKeys[0] = KeyFrame::Create(400, PropertyValue(10.0f), KeyFrame::TemporalLinear));
            opacity.Add(opacityKeys[1] = KeyFrame::Create(2000, PropertyValue(20.0f), KeyFrame::TemporalLinear));
            SetComputedHandles(opacity);
        });
        view.resize(1000, 400);
        view.SetModel(model);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // The lowest scale power without animation shows the whole shot, about 10 pixels for a
        // frame in this window.
        view.SetScalePower(0.0, false);
        QApplication::processEvents();
    }
    // The tip belongs to the application and not to the view, so one left open would reach into
    // the next test.
    void TearDown() override { TipLabel::HideText(); }

    std::shared_ptr<TreeItem> RowOf(const qvtl::QvID& object, const std::string& property) const
    {
        return model->ItemForKey(TreeItem::MakePropertyKey(object, property));
    }
    void Show(const std::string& property) { view.ShowProperty(RowOf(layer->ID(), property)); }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    /// The viewport point of a grid point (x in scene units, y in graph units).
    QPoint ViewPoint(double x, double y) const { return view.mapFromScene(view.Grid()->mapToScene(QPointF(x, y))); }
    // A key has one point for each shown channel. The result is null when the key is not shown or
    // has no such channel.
    ValueGraphKeyFrameGraphicsItem* Point(const KeyFramePtr& key, std::size_t channel = 0) const
    {
        const auto items = view.KeyFrameItems(key);
        return channel < items.size() ? items[channel] : nullptr;
    }
    // Converts a property value to the units of the value axis with the shown property's own
    // editor, so a property must be shown first.
    double GraphValue(const PropertyValue& value, std::size_t channel) const
    {
        return view.Editor()->ComponentValue(value, channel);
    }

    // Destroyed before the base fixture's members, since members of the derived class go first.
    ValueGraphGraphicsView view;
    std::vector<KeyFramePtr> positionKeys;
    KeyFramePtr opacityKeys[2];
};

// ---------------------------------------------------------------- curve

struct CurveCase {
    const char* name;
    // Passed on to SetTimeRange, where it allows larger deviations while the user is dragging.
    bool coarse;
    // The largest distance in pixels between a straight piece of the curve and the true value.
    double tolerance;
};

// Takes the drawn path apart and compares it with values read from the data model: first the
// vertices, then the middle of each longer piece, then the hold of the constant key.
TEST_F(ValueGraph, EveryCurveVertexLiesOnTheDataModelsValueAndEveryChordStaysWithinTheTolerance)
{
    // A light's colour gives a second property with three channels, at the same times and with the
    // same key types as the position.
    std::shared_ptr<LightLayer> light = LightLayer::Create(L"Light", LightType_Spot, 0, 100);
    {
        KeyFrameList& list = light->Properties()->KeyFrames("color");
        const float c[][3] = {{0.1f, 0.9f, 0.2f}, {0.8f, 0.1f, 0.5f}, {0.3f, 0.6f, 1.0f}, {1.0f, 0.0f, 0.4f},
                              {0.2f, 0.2f, 0.9f}, {0.7f, 0.8f, 0.1f}, {0.5f, 0.4f, 0.3f}};
        // Reuses the times and types of the position table, so the checks of the constant key
        // further down hold for both properties.
        for (std::size_t i = 0; i < kPositionKeys.size(); ++i)
            list.Add(KeyFrame::Create(kPositionKeys[i].ms,
                                      PropertyValue(KespColor(c[i][0], c[i][1], c[i][2], 1.0f, false)),
                                      kPositionKeys[i].type));
        SetComputedHandles(list);
    }
    AddLayer(light);
    struct Property {
        qvtl::QvID object;
        const char* name;
        std::size_t channels;
        // The scale of the value axis handed to RebuildPaths. Differences in value are multiplied
        // by it, so they are judged in pixels.
        double pixelsPerUnit;
    };
    for (const Property& property :
         {Property{layer->ID(), "position", 2, 3.0}, Property{light->ID(), "color", 3, 1.0}}) {
        view.ShowProperty(RowOf(property.object, property.name));
        ValueGraphCurveGraphicsItem* curve = view.Curve();
        ASSERT_NE(curve, nullptr) << property.name;
        const PropertyReference& reference = curve->Reference();
        for (const CurveCase& row : {CurveCase{"still", false, 2.0}, CurveCase{"dragging", true, 5.0}}) {
            SCOPED_TRACE(std::string(property.name) + ", " + row.name);
            curve->SetTimeRange(0, 100, row.coarse);
            // Pixels for one millisecond: a frame of 40 ms is 20 pixels wide and one pixel is 2
            // ms.
            const double h = 0.5;
            const double v = property.pixelsPerUnit;
            // The rectangle and both scales are given directly, so the result does not depend on
            // the zoom of the view.
            curve->RebuildPaths(QRectF(0, -100, 4000, 400), h, v);
            ASSERT_EQ(curve->Paths().size(), property.channels);
            for (std::size_t c = 0; c < property.channels; ++c) {
                const QPainterPath& path = curve->Paths()[c];
                // Guards the loop: a path of a few points would pass without having followed any
                // curve.
                ASSERT_GT(path.elementCount(), 10);
                for (int i = 0; i < path.elementCount(); ++i) {
                    const QPointF p = path.elementAt(i);
                    // The data model takes whole milliseconds, so the vertex's x is rounded before
                    // the value is asked for.
                    const double expected = GraphValue(reference.ValueAtTime(static_cast<int>(std::lround(p.x()))), c);
                    ASSERT_NEAR(p.y() * v, expected * v, 0.5) << "vertex " << i << " at x " << p.x();
                    if (i == 0)
                        continue;
                    const QPointF q = path.elementAt(i - 1);
                    // Pieces up to about one pixel wide, 2 ms at this scale, are skipped because
                    // the step at the end of a hold would look like a large error.
                    if ((p.x() - q.x()) * h <= 1.01)
                        continue; // a hold's step or a sample closer than the span
                    const int t0 = static_cast<int>(std::lround(q.x()));
                    const int t1 = static_cast<int>(std::lround(p.x()));
                    // The middle the sampling tests: over two frames long, the nearest whole frame.
                    int tm = (t0 + t1) / 2;
                    // Two frames are 80 ms. For a piece from 0 to 200 ms the middle of 100 ms is
                    // 2.5 frames, which rounds to 3, so the test looks at 120 ms.
                    if (t1 - t0 > 80)
                        tm = static_cast<int>(std::lround(tm / 40.0)) * 40;
                    // The value of the straight piece at `tm`: it starts at q and adds the share
                    // of the rise that belongs to the time passed.
                    const double chord = q.y() + (p.y() - q.y()) * (tm - t0) / double(t1 - t0);
                    EXPECT_LT(std::abs(GraphValue(reference.ValueAtTime(tm), c) - chord) * v, row.tolerance)
                        << "chord " << q.x() << " .. " << p.x();
                }
            }
            // The Constant key at 2400 ms holds to one pixel before the next key, then steps.
            const QPainterPath& path = curve->Paths()[0];
            bool stepped = false;
            for (int i = 1; i < path.elementCount(); ++i) {
                const QPointF q = path.elementAt(i - 1);
                const QPointF p = path.elementAt(i);
                // One pixel is 1 / 0.5 = 2 ms here, so the step runs from 3198 to 3200 ms. The
                // small tolerance allows for rounding in the path's coordinates.
                if (std::abs(p.x() - 3200) < 1e-6 && std::abs(q.x() - (3200 - 1 / h)) < 1e-6) {
                    stepped = true;
                    // Before the step the curve still has the value of the key at 2400 ms, and
                    // after it the value of the key at 3200 ms.
                    EXPECT_DOUBLE_EQ(q.y(), GraphValue(reference.ValueAtTime(2400), 0));
                    EXPECT_DOUBLE_EQ(p.y(), GraphValue(reference.ValueAtTime(3200), 0));
                }
                // Looks at the pieces after 2400 ms that end at 3198 ms or earlier, the part in
                // which the value is held.
                if (q.x() > 2400 && p.x() <= 3200 - 1 / h + 1e-6) {
                    EXPECT_DOUBLE_EQ(p.y(), q.y()) << "flat while held";
                }
            }
            // Shows that the loop really met the step, since its checks run just when the two
            // vertices are found.
            EXPECT_TRUE(stepped);
        }
    }
}

TEST_F(ValueGraph, OneKeyOrAStaticValueDrawsOneFlatLine)
{
    KeyFrameList& list = layer->Properties()->KeyFrames("opacity");
    // Leaves opacity with one key, while rotationZ has none in this shot: the two cases in which
    // there is nothing to interpolate.
    list.Remove(opacityKeys[1]->ID());
    for (const char* name : {"opacity", "rotationZ"}) {
        SCOPED_TRACE(name);
        Show(name);
        ValueGraphCurveGraphicsItem* curve = view.Curve();
        ASSERT_NE(curve, nullptr);
        curve->RebuildPaths(QRectF(0, -100, 4000, 400), 0.5, 2.0);
        for (const QPainterPath& path : curve->Paths()) {
            // Compared exactly, because a level line has to repeat one value and not merely come
            // close to it.
            for (int i = 1; i < path.elementCount(); ++i)
                EXPECT_EQ(path.elementAt(i).y, path.elementAt(0).y);
        }
    }
}

/// Strokes level lines as a value curve looks: each a one-pixel cosmetic line in its channel's
/// colour over a half-transparent black one a device pixel under it, clipped to what is exposed.
class StrokedLines : public QGraphicsItem {
public:
    StrokedLines(std::vector<QPainterPath> paths, std::shared_ptr<GraphEditor> editor, const QRectF& rect,
                 QGraphicsItem* parent)
        : QGraphicsItem(parent)
        , m_paths(std::move(paths))
        , m_editor(std::move(editor))
        , m_rect(rect)
    {
        // Without this flag Qt hands the whole bounding rectangle to paint as exposed, and the
        // clip below would cut nothing off.
        setFlag(ItemUsesExtendedStyleOption);
    }
    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override
    {
        // Clips to the exposed part, so a line that reaches beyond it ends where the curve's own
        // drawing has to end.
        painter->setClipRect(option->exposedRect);
        QPen pen;
        // A cosmetic pen keeps its width of one pixel whatever the zoom is.
        pen.setCosmetic(true);
        for (std::size_t c = 0; c < m_paths.size(); ++c) {
            pen.setColor(m_editor->ComponentColor(c));
            painter->setPen(pen);
            painter->drawPath(m_paths[c]);
        }
        // The height of one device pixel in the item's units. The absolute value is needed because
        // the value axis points up, which makes the vertical factor negative. At 2 pixels a unit
        // the result is 0.5.
        const double deviceY = 1.0 / std::abs(painter->transform().m22());
        pen.setColor(QColor(0, 0, 0, 128));
        painter->setPen(pen);
        // The shadows come after all the coloured lines, so a shadow may darken the line of
        // another channel. With the axis pointing up, a negative shift moves them down on screen.
        for (const QPainterPath& path : m_paths)
            painter->drawPath(path.translated(0, -deviceY));
    }

private:
    std::vector<QPainterPath> m_paths;
    // Gives the channel colours, and is shared with the view so that both draw in the same ones.
    std::shared_ptr<GraphEditor> m_editor;
    QRectF m_rect;
};

TEST_F(ValueGraph, AFlatCurvePaintsItsStrokedLineAndShadowPixelForPixelAtAnyZoomAndScroll)
{
    // A value without key frames is one level line a channel: a one-pixel cosmetic line in the
    // channel's colour, and a half-transparent black one a device pixel under it, clipped to what
    // the view exposes of the curve. The reference strokes those lines in the curve's place.
    KeyFrameList& opacity = layer->Properties()->KeyFrames("opacity");
    // Both keys have to go, so that opacity is a static value like rotationZ and its curve a
    // single level line.
    opacity.Remove(opacityKeys[0]->ID());
    opacity.Remove(opacityKeys[1]->ID());
    const struct {
        double power;
        double pixelsPerUnit;
        int scroll;
    } cases[] = {{0.0, 1.0, 0}, {0.23, 0.37, 0}, {0.5, 2.71, 7}, {0.77, 13.3, 113}, {0.61, 0.093, 29}};
    for (const char* name : {"opacity", "rotationZ"}) {
        Show(name);
        for (const auto& zoom : cases) {
            SCOPED_TRACE(testing::Message() << name << " at power " << zoom.power << ", " << zoom.pixelsPerUnit
                                            << " pixels a unit, scrolled " << zoom.scroll);
            view.SetScalePower(zoom.power, false);
            // The scales are set before the scroll position, because the range of the scroll bar
            // depends on the scale and a value beyond it would be cut.
            view.SetVerticalScale(zoom.pixelsPerUnit);
            view.horizontalScrollBar()->setValue(zoom.scroll);
            // Lets the pending layout and paint events run, so that the picture is taken of the
            // final zoom.
            QApplication::processEvents();
            ValueGraphCurveGraphicsItem* curve = view.Curve();
            ASSERT_NE(curve, nullptr);
            // The picture of the real curve has to be taken before the curve is hidden further
            // down.
            const QImage painted = view.viewport()->grab().toImage();
            // Parts of the view painted alone, as an exposure of part of it paints them: the
            // left half cuts the lines across, the upper rows down to the line cut it from its
            // shadow, and a narrow band cuts both ways.
            const QRect whole = view.viewport()->rect();
            // The three parts cut the lines in different directions, so an error in clipping along
            // one axis cannot hide behind the other.
            const QRegion parts[] = {QRect(0, 0, whole.width() / 2, whole.height()),
                                     QRect(0, 0, whole.width(), whole.height() / 2),
                                     QRect(whole.width() / 3, whole.height() / 3, 17, whole.height() / 3)};
            const auto paintPart = [&](const QRegion& part) {
                QImage image(whole.size(), QImage::Format_ARGB32_Premultiplied);
                // A background that nothing in the graph is expected to paint, so pixels outside
                // the part stay recognisable in both pictures.
                image.fill(Qt::magenta);
                view.viewport()->render(&image, QPoint(), part);
                return image;
            };
            std::vector<QImage> paintedParts;
            for (const QRegion& part : parts)
                paintedParts.push_back(paintPart(part));
            ASSERT_FALSE(curve->Paths().empty());
            // Two elements are a move and a line. A flat curve that was sampled like a moving one
            // would have many more.
            for (const QPainterPath& path : curve->Paths())
                ASSERT_EQ(path.elementCount(), 2) << "one level line";
            // The reference: the same lines stroked by an item in the curve's place.
            curve->hide();
            // The view with neither the curve nor its replacement, needed to tell whether the
            // curve shows at all.
            const QImage without = view.viewport()->grab().toImage();
            StrokedLines lines(curve->Paths(), view.Editor(), curve->boundingRect(), curve->parentItem());
            // A parent that is in the scene brings the new item with it. It has to be added by
            // hand only when the curve has no parent.
            if (!lines.scene())
                view.scene()->addItem(&lines);
            // Position, transform and stacking are copied, so the replacement lies over the same
            // grid lines and under the same points as the curve.
            lines.setPos(curve->pos());
            lines.setTransform(curve->transform());
            lines.setZValue(curve->zValue());
            const QImage expected = view.viewport()->grab().toImage();
            std::vector<QImage> expectedParts;
            for (const QRegion& part : parts)
                expectedParts.push_back(paintPart(part));
            // The item lives on the stack, so it is taken out of the scene before it goes, and
            // before the curve is shown again for the next zoom.
            lines.setParentItem(nullptr);
            view.scene()->removeItem(&lines);
            curve->show();
            // Two empty pictures would also be equal, so the curve must first be shown to change
            // some pixels.
            EXPECT_NE(painted, without) << "the curve shows";
            // Counting the pixels instead of comparing the pictures makes a failure tell how far
            // they are apart.
            int differing = 0;
            for (int y = 0; y < painted.height(); ++y)
                for (int x = 0; x < painted.width(); ++x)
                    differing += painted.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
            EXPECT_EQ(differing, 0);
            // The exposures of a part are compared as whole pictures, so a pixel painted outside
            // the part counts as well.
            for (std::size_t i = 0; i < paintedParts.size(); ++i)
                EXPECT_EQ(paintedParts[i], expectedParts[i]) << "part " << i << " painted alone";
        }
    }
}

// Taking a picture of the viewport forces a paint at once, after which the curve tells whether
// that paint had to build its paths again.
TEST_F(ValueGraph, PaintingReusesThePathsUntilTheDataOrTheVisibleRectangleChanges)
{
    Show("position");
    ValueGraphCurveGraphicsItem* curve = view.Curve();
    ASSERT_NE(curve, nullptr);
    view.viewport()->grab();
    EXPECT_TRUE(curve->LastPaintRebuilt());
    view.viewport()->grab();
    EXPECT_FALSE(curve->LastPaintRebuilt()) << "nothing changed";
    // Another scale changes the part of the curve that is visible, and the paths are built for
    // that part.
    view.SetScalePower(0.5, false);
    view.viewport()->grab();
    EXPECT_TRUE(curve->LastPaintRebuilt()) << "the visible rectangle moved";
    // The range is the same as before. Setting it still counts as new data, since the curve is not
    // told what has changed in it.
    curve->SetTimeRange(0, 100, false);
    view.viewport()->grab();
    EXPECT_TRUE(curve->LastPaintRebuilt()) << "the data changed";
}

// ---------------------------------------------------------------- grid

TEST(ValueGraphGrid, TimeAndValueStepsFollowTheZoomAndTheFrameRate)
{
    ValueGraphGridGraphicsItem grid;
    // For a frame rate and a horizontal scale, the spacing of the time lines in scene units and
    // the number of parts each gap is divided into.
    struct Row {
        double rate;
        double pixelsPerUnit;
        double spacing;
        int subdivisions;
    };
    // A frame is 40 units at every rate, so one second is 40 * rate: 960 at 24 and 1200 at 29.97,
    // which counts as 30. The scales are written so that the expected spacing comes out at 100
    // pixels, or 91 for the five-frame step of 200 units.
    for (const Row& row :
         {Row{25.0, 100.0 / 1000.0, 1000.0, 5}, Row{24.0, 100.0 / 960.0, 960.0, 6}, Row{23.0, 100.0 / 920.0, 920.0, 6},
          Row{26.0, 100.0 / 1040.0, 1040.0, 4}, Row{25.0, 91.0 / 200.0, 200.0, 5},
          Row{29.97, 100.0 / 1200.0, 1200.0, 5}, Row{0.3, 0.001, 200.0, 5}}) {
        SCOPED_TRACE(row.rate);
        grid.SetFrameRate(row.rate);
        const auto step = grid.TimeStepAt(row.pixelsPerUnit);
        EXPECT_DOUBLE_EQ(step.spacing, row.spacing);
        EXPECT_EQ(step.subdivisions, row.subdivisions);
    }
    grid.SetFrameRate(29.97);
    // The entry after the five-frame step is one second: 30 * 40 = 1200 units.
    EXPECT_DOUBLE_EQ(grid.TimeSteps().at(1), 1200.0) << "29.97 counts as 30";
    grid.SetFrameRate(0.3);
    EXPECT_EQ(grid.TimeSteps().size(), 1u) << "below half a frame a second only the 5-frame step is left";

    // The steps grow by 5 and 2 in turn, starting at 0.01.
    const std::vector<double> firstSteps(grid.ValueSteps().begin(), grid.ValueSteps().begin() + 6);
    EXPECT_EQ(firstSteps, (std::vector<double>{0.01, 0.05, 0.1, 0.5, 1.0, 5.0}));
    // The largest step must be a real number, because steps are used as divisors and as distances
    // between lines.
    EXPECT_TRUE(std::isfinite(grid.ValueSteps().back()));
    // At 40 pixels a unit a step of 1 is 40 pixels, while the next smaller one would be 20. The
    // cases below come out at 40 and 50 pixels.
    EXPECT_DOUBLE_EQ(grid.ValueStepAt(40.0), 1.0);
    EXPECT_DOUBLE_EQ(grid.ValueStepAt(80.0), 0.5);
    EXPECT_DOUBLE_EQ(grid.ValueStepAt(1.0), 50.0);
    // The second argument is the step. Labels have two decimals at steps of 0.5 and 1, and none at
    // a step of 5.
    EXPECT_EQ(ValueGraphGridGraphicsItem::ValueLabel(0.5, 0.5), QStringLiteral("0.50"));
    EXPECT_EQ(ValueGraphGridGraphicsItem::ValueLabel(3.0, 1.0), QStringLiteral("3.00"));
    EXPECT_EQ(ValueGraphGridGraphicsItem::ValueLabel(50.0, 5.0), QStringLiteral("50"));
}

// ---------------------------------------------------------------- points and handles

TEST_F(ValueGraph, PointsShowTheirTemporalTypeStackBySelectionAndHideOutsideTheirLayer)
{
    Show("position");
    // The picture numbers in the order of the position table. The first and the last key are both
    // linear and so share one.
    const int expected[] = {1002, 1010, 1014, 1018, 1022, 1006, 1002};
    for (std::size_t i = 0; i < positionKeys.size(); ++i)
        EXPECT_EQ(Point(positionKeys[i])->SelectedCode(), expected[i]) << positionKeys[i]->Time();
    // The third component exists in the value but is not drawn for a 2D layer, so a key has two
    // points.
    ASSERT_EQ(view.KeyFrameItems(positionKeys[0]).size(), 2u) << "a 2D layer's position: X and Y";

    // The key is changed without a message, so the point has to be told to choose its pictures
    // again. It then has the number of the fifth key, which is of the same type.
    positionKeys[0]->SetTemporalType(KeyFrame::TemporalManualBezier);
    Point(positionKeys[0])->UpdateIcons();
    EXPECT_EQ(Point(positionKeys[0])->SelectedCode(), 1022);

    ValueGraphKeyFrameGraphicsItem* point = Point(positionKeys[1]);
    // The stacking value is read after a paint, both here and after the selection below.
    view.viewport()->grab();
    EXPECT_DOUBLE_EQ(point->zValue(), point->x() + 3);
    point->setSelected(true);
    view.viewport()->grab();
    // Selecting adds 5000, so the point at x 480 gets 5480 and lies above unselected points
    // further right, whose values follow their own x.
    EXPECT_DOUBLE_EQ(point->zValue(), point->x() + 5000);

    // Half opacity leaves the handles opaque, and full transparency hides them too: the handles do
    // not simply take over the point's number.
    point->setOpacity(0.5);
    EXPECT_EQ(point->IncomingHandle()->opacity(), 1.0) << "a point off a whole frame keeps opaque handles";
    point->setOpacity(0.0);
    EXPECT_EQ(point->IncomingHandle()->opacity(), 0.0);
    point->setOpacity(1.0);

    point->SetClampToOwner(true);
    const QPointF inside = point->pos();
    // Two frames left of the layer's start. The point and its handle then stop painting, but stay
    // in the scene as items.
    point->setPos(-80, inside.y());
    EXPECT_TRUE(point->flags() & QGraphicsItem::ItemHasNoContents) << "left of the layer's start";
    EXPECT_TRUE(point->OutgoingHandle()->flags() & QGraphicsItem::ItemHasNoContents);
    point->setPos(inside);
    EXPECT_FALSE(point->flags() & QGraphicsItem::ItemHasNoContents) << "back inside";
}

TEST_F(ValueGraph, APointMovesOnlyPastADragThresholdOfTwoPixels)
{
    Show("opacity");
    // Auto zoom would fit the axis again once the value changes, and a pixel would no longer mean
    // the same value.
    view.SetAutoZoom(false);
    for (const int distance : {2, 3}) {
        SCOPED_TRACE(distance);
        // Looked up in each round, since an edit may have given the key new items.
        ValueGraphKeyFrameGraphicsItem* point = Point(opacityKeys[0]);
        const QPoint at = view.mapFromScene(point->scenePos());
        // Drags straight up by 2 and then by 3 pixels. The first must change nothing, so the
        // second still starts from the value 10.
        zdtest::SendDrag(view.viewport(), at, at + QPoint(0, -distance), Qt::NoModifier, 1);
        const bool moved = std::abs(boost::get<float>(opacityKeys[0]->Value()) - 10.0f) > 1e-6;
        EXPECT_EQ(moved, distance == 3);
    }
}

// ---------------------------------------------------------------- key-frame editor

TEST_F(ValueGraph, DraggedKeysSnapToFramesUnlessCarriedWithOthersAndStopAtTheirLimits)
{
    // A key at 1.5 frames (60 ms).
    KeyFrameList& list = layer->Properties()->KeyFrames("opacity");
    // Stands between two frames, so rounding the position and rounding the shift give different
    // results below.
    const KeyFramePtr half = KeyFrame::Create(60, PropertyValue(30.0f), KeyFrame::TemporalLinear);
    list.Add(half);
    Show("opacity");
    ValueGraphKeyFrameEditor& editor = *view.KeyFrameEditor();
    // Runs one whole drag without the mouse. Moving the primary point is enough, as the editor
    // carries the others along and writes the keys. The set is taken by value so that the primary
    // can be added to it.
    const auto drag = [&](const KeyFramePtr& key, std::set<ValueGraphKeyFrameGraphicsItem*> with, double frame) {
        ValueGraphKeyFrameGraphicsItem* point = Point(key);
        with.insert(point);
        editor.BeginKeyFrameDrag(point, with, false);
        // Keeps the height, so just the time is dragged.
        point->setPos(frame * 40.0, point->y());
        editor.EndDrag();
    };
    drag(half, {}, 5.5);
    EXPECT_EQ(half->Time(), 240) << "alone: 5.5 frames round to 6, a whole frame";
    Stack().undo();
    // The next drag is calculated from this time, so a failed undo must stop the test here.
    ASSERT_EQ(half->Time(), 60);
    // The shift from frame 1.5 to 5 is 3.5 frames and rounds to 4. The key goes from 60 to 60 +
    // 160 = 220 ms and the other one moves by the same 160 ms.
    drag(half, {Point(opacityKeys[1])}, 5.0);
    EXPECT_EQ(half->Time(), 220) << "with another key: its half frame stays";
    Stack().undo();

    // The layer now ends before the timeline does, so the two limits can be told apart: 60 frames
    // are 2400 ms and 100 frames are 4000 ms.
    layer->SetEndFrame(60);
    // Frame 90 lies past the layer's end but inside the timeline, so the key may go there: 90 * 40
    // = 3600 ms.
    drag(opacityKeys[1], {}, 90.0);
    EXPECT_EQ(opacityKeys[1]->Time(), 3600) << "without the clamp: the timeline's 100 frames";
    Stack().undo();
    // The limit is switched on at the point itself, so the point is looked up again after the undo
    // before the flag is set.
    Point(opacityKeys[1])->SetClampToOwner(true);
    drag(opacityKeys[1], {}, 90.0);
    EXPECT_EQ(opacityKeys[1]->Time(), 2400) << "with the clamp: the layer's end at frame 60";
    Stack().undo();
}

// Scaling keeps the key at the far end in place and spreads the others in proportion. It needs the
// first or the last of at least three keys of a channel as the primary.
TEST_F(ValueGraph, ScalingThreeKeysMovesTheMiddleByItsRatioAndStopsThePrimaryAtTheAnchor)
{
    KeyFrameList& list = layer->Properties()->KeyFrames("opacity");
    for (const KeyFramePtr& key : opacityKeys)
        list.Remove(key->ID());
    // Keys at 400, 800 and 1200 ms, which are frames 10, 20 and 30, with the values 0, 10 and 20.
    KeyFramePtr keys[3];
    for (int i = 0; i < 3; ++i)
        list.Add(keys[i] = KeyFrame::Create((i + 1) * 400, PropertyValue(10.0f * i), KeyFrame::TemporalLinear));
    Show("opacity");
    // Remembered before any drag, so that the undo at the end can be checked down to the handles.
    std::vector<std::pair<KeyFrame::TemporalControlPoint, KeyFrame::TemporalControlPoint>> handles;
    for (const KeyFramePtr& key : keys)
        handles.emplace_back(key->TemporalIncomingControlPoint(), key->TemporalOutgoingControlPoint());
    ValueGraphKeyFrameEditor& editor = *view.KeyFrameEditor();
    const std::set<ValueGraphKeyFrameGraphicsItem*> all{Point(keys[0]), Point(keys[1]), Point(keys[2])};

    // Scaling is asked for here and in the next drag too, but neither selection allows it, so the
    // editor falls back to moving.
    editor.BeginKeyFrameDrag(Point(keys[1]), all, true);
    EXPECT_FALSE(editor.IsScaling()) << "a middle primary moves";
    editor.EndDrag();
    editor.BeginKeyFrameDrag(Point(keys[2]), {Point(keys[1]), Point(keys[2])}, true);
    EXPECT_FALSE(editor.IsScaling()) << "two points of one channel move";
    editor.EndDrag();

    editor.BeginKeyFrameDrag(Point(keys[2]), all, true);
    EXPECT_TRUE(editor.IsScaling());
    // Drags the last key from frame 30 to 40. The middle one lay halfway between frames 10 and 30
    // and so lands halfway between 10 and 40, on frame 25.
    Point(keys[2])->setPos(40 * 40.0, Point(keys[2])->y());
    EXPECT_EQ(keys[2]->Time(), 1600);
    EXPECT_EQ(keys[1]->Time(), 1000) << "20 frames become 25";
    EXPECT_EQ(keys[0]->Time(), 400) << "the anchor stays";
    EXPECT_DOUBLE_EQ(view.KeyFrameItems(keys[1]).at(0)->x(), 25 * 40.0);
    // Frame 5 lies before the anchor at frame 10, so the primary is held there at 400 ms instead
    // of turning the order round.
    Point(keys[2])->setPos(5 * 40.0, Point(keys[2])->y());
    EXPECT_EQ(keys[2]->Time(), 400) << "the primary stops at the anchor";
    editor.EndDrag();

    // The primary stood on the anchor's time when the drag ended; undoing brings back the very
    // key frames the drag started from.
    while (Stack().canUndo())
        Stack().undo();
    // While the primary stood on the anchor's time some keys were covered, so the full count shows
    // that undoing put them back.
    ASSERT_EQ(list.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Compares the key objects and not just their values, because others may hold pointers to
        // the original keys.
        EXPECT_EQ(list.At((i + 1) * 400), keys[i]) << "the same key frame back at its time";
        EXPECT_EQ(boost::get<float>(keys[i]->Value()), 10.0f * i);
        EXPECT_EQ(keys[i]->TemporalIncomingControlPoint(), handles[i].first);
        EXPECT_EQ(keys[i]->TemporalOutgoingControlPoint(), handles[i].second);
    }
}
// Drags a handle past both of its limits. They are the key's own time and the time of the key
// before it.
TEST_F(ValueGraph, AnIncomingHandleNeverPassesItsKeyNorThePreviousKey)
{
    Show("position");
    const KeyFramePtr key = positionKeys[4]; // Manual Bezier at 2000 ms, previous key at 1600 ms
    ValueGraphKeyFrameGraphicsItem* point = Point(key);
    // Handles show for selected points only, and their visibility is brought up to date by the
    // call that follows.
    point->setSelected(true);
    view.UpdateHandleVisibility();
    ValueGraphHandleGraphicsItem* handle = point->IncomingHandle();
    ASSERT_TRUE(handle->isVisible());
    ValueGraphKeyFrameEditor& editor = *view.KeyFrameEditor();
    editor.BeginHandleDrag(handle);
    // An incoming handle 200 ms after its key would make the curve run backwards in time, so it
    // stops at the key.
    handle->setPos(point->x() + 200, handle->y());
    EXPECT_DOUBLE_EQ(handle->x(), point->x()) << "not after its key";
    handle->setPos(point->x() - 1000, handle->y());
    EXPECT_DOUBLE_EQ(handle->x(), 1600.0) << "not before the previous key";
    editor.EndDrag();
    // Stored relative to the key: 1600 - 2000 = -400 ms.
    EXPECT_EQ(key->TemporalIncomingControlPoint().x, -400.0f);
    // The two positions during the drag become one undo step, which is made when the drag ends.
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Keyframe Control Point(s)"));
}

// ---------------------------------------------------------------- view

TEST_F(ValueGraph, TheValueAxisFitsFlatCurvesWithAPadAndScalesWithinItsLimits)
{
    // The limits of the property matter to the pad: with a factor of 0.1 a range of 100 gives 10.
    view.SetValueRange(0, 100, 2);
    // A flat curve has no height to fit, so the pad of 10 on both sides turns 50 into 40 to 60.
    view.FitVerticalRange(50, 50, 0.1, true);
    EXPECT_EQ(view.FitRange(), (ValueGraphGraphicsView::Range{40, 60}));
    const double height = view.viewport()->height();
    // The fitted range takes the middle 90 % of the viewport. The tolerance of 1.5 pixels allows
    // for rounding to whole pixels.
    EXPECT_NEAR(view.mapFromScene(0, 60).y(), 0.05 * height, 1.5) << "5 % free above";
    EXPECT_NEAR(view.mapFromScene(0, 40).y(), 0.95 * height, 1.5) << "and below";

    view.SetValueRange(-1e6, 1e6, 2);
    // A tenth of this range would be 200000, which would flatten any curve, so the limit of 10
    // applies.
    view.FitVerticalRange(0, 0, 0.1, true);
    EXPECT_EQ(view.FitRange(), (ValueGraphGraphicsView::Range{-10, 10})) << "the pad is at most 10";

    // Far beyond both ends on purpose. The upper limit is a fixed 4000 pixels a unit, while the
    // lower one is the scale at which the whole scene just fills the viewport.
    view.SetVerticalScale(1e9);
    EXPECT_DOUBLE_EQ(view.VerticalScale(), 4000.0);
    view.SetVerticalScale(1e-9);
    EXPECT_DOUBLE_EQ(view.VerticalScale(), height / view.sceneRect().height());

    const auto before = view.FitRange();
    // A value that is not a number must not reach the scale, since the view's transform would then
    // become unusable.
    view.FitVerticalRange(std::nan(""), 3, 0.1, true);
    EXPECT_EQ(view.FitRange(), before) << "a non-finite range keeps the last one";
    EXPECT_TRUE(std::isfinite(view.VerticalScale()));
}

// Sends selections as the rest of the program would and checks which row the graph shows after
// each of them. The steps build on one another, so their order matters.
TEST_F(ValueGraph, SelectingARowShowsItsCurvesAndOtherSelectionsKeepOrClearThem)
{
    const std::shared_ptr<TreeItem> position = RowOf(layer->ID(), "position");
    const std::shared_ptr<TreeItem> opacity = RowOf(layer->ID(), "opacity");
    const auto select = [&](QHash<int, QList<qvtl::QvID>> selection) {
        SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 2);
        model->Notify(message);
    };
    select({{TypePropertyRow, {position->ID()}}});
    ASSERT_EQ(view.ShownRow(), position);
    // Kept to show that asking for the same row again leaves the curve item in place instead of
    // making a new one.
    ValueGraphCurveGraphicsItem* curve = view.Curve();
    view.ShowProperty(position);
    EXPECT_EQ(view.Curve(), curve) << "the same row again changes nothing";

    select({{TypePropertyRow, {position->ID(), opacity->ID()}}});
    EXPECT_EQ(view.ShownRow(), position) << "two rows keep the graph";
    select({{TypeAssetLayer, {layer->ID()}}});
    EXPECT_EQ(view.ShownRow(), position) << "a layer row keeps the graph";

    // Names the key together with its row, so the graph stays on the row and selects the key's
    // points.
    select({{TypeKeyFrame, {positionKeys[1]->ID()}}, {TypePropertyRow, {position->ID()}}});
    EXPECT_TRUE(Point(positionKeys[1])->isSelected());
    EXPECT_TRUE(Point(positionKeys[1])->OutgoingHandle()->isVisible());
    // An empty selection takes the selection off the points but leaves the shown property alone.
    select({});
    EXPECT_FALSE(Point(positionKeys[1])->isSelected()) << "an empty selection deselects";
    EXPECT_FALSE(Point(positionKeys[1])->OutgoingHandle()->isVisible()) << "and hides the handles";

    std::shared_ptr<LightLayer> light = LightLayer::Create(L"Light", LightType_Spot, 0, 100);
    AddLayer(light);
    const std::shared_ptr<TreeItem> color = RowOf(light->ID(), "color");
    ASSERT_NE(color, nullptr);
    // The lock compares the layers and not the rows: opacity of the same layer may replace
    // position, the light's colour may not.
    view.SetSelectionLocked(true);
    select({{TypePropertyRow, {color->ID()}}});
    EXPECT_EQ(view.ShownRow(), position) << "locked: another layer's property stays out";
    select({{TypePropertyRow, {opacity->ID()}}});
    EXPECT_EQ(view.ShownRow(), opacity) << "locked: the same layer's property switches";
    view.SetSelectionLocked(false);
    select({{TypePropertyRow, {color->ID()}}});
    EXPECT_EQ(view.ShownRow(), color);
    ASSERT_NE(view.Curve(), nullptr);
    // Nothing has been painted since the property changed, so the paths have to be built by hand
    // before they are counted.
    view.Curve()->RebuildPaths(QRectF(0, 0, 4000, 255), 0.5, 1.0);
    EXPECT_EQ(view.Curve()->Paths().size(), 3u) << "a colour: red, green and blue";
}

// The graph keeps the range of the keys up to date at all times outside a drag, but moves the axis
// to it only with auto zoom.
TEST_F(ValueGraph, AKeyValueChangeRefitsOnlyWithAutoZoomAndNotDuringADrag)
{
    Show("opacity");
    const auto fitBefore = view.FitRange();
    // Posts the change separately from making it, so the test decides when the view learns of a
    // new value.
    const auto post = [&] {
        FieldChangeMsg change;
        change.type = TypeKeyFrame;
        change.id = opacityKeys[1]->ID();
        change.field = 4001;
        change.object = opacityKeys[1];
        model->Notify(change);
    };
    // Changes the key itself. The view does not follow until the message is posted.
    opacityKeys[1]->SetValue(PropertyValue(80.0f));
    const double scale = view.VerticalScale();
    view.SetAutoZoom(false);
    post();
    EXPECT_EQ(view.FitRange(), (ValueGraphGraphicsView::Range{10, 80})) << "the range is kept for later";
    EXPECT_DOUBLE_EQ(view.VerticalScale(), scale) << "without auto zoom the axis stays";
    EXPECT_DOUBLE_EQ(Point(opacityKeys[1])->y(), 80.0) << "the point follows";
    // Switching auto zoom on uses the range that was kept meanwhile, 10 to 80, so the scale
    // changes without another message.
    view.SetAutoZoom(true);
    EXPECT_NE(view.VerticalScale(), scale);
    EXPECT_NE(fitBefore, view.FitRange());

    ValueGraphKeyFrameEditor& editor = *view.KeyFrameEditor();
    // A drag of the other key is enough: while it runs, the editor places the points itself.
    editor.BeginKeyFrameDrag(Point(opacityKeys[0]), {Point(opacityKeys[0])}, false);
    opacityKeys[1]->SetValue(PropertyValue(90.0f));
    post();
    // The key already has the value 90, but its point is still at the 80 of the last message that
    // was heard.
    EXPECT_DOUBLE_EQ(Point(opacityKeys[1])->y(), 80.0) << "during a drag the message changes nothing";
    editor.EndDrag();
}

// ---------------------------------------------------------------- input

TEST_F(ValueGraph, ASegmentDragShiftsBothKeysEquallyAndStopsAtTheRangeAsOneStep)
{
    // Opacity is a straight line between its two keys, so the point to press on can be calculated.
    Show("opacity");
    // Keeps the axis still, so the pixels worked out before the drag mean the same values during
    // it.
    view.SetAutoZoom(false);
    ValueGraphCurveGraphicsItem* curve = view.Curve();
    view.viewport()->grab(); // builds the hit areas
    const QPoint from = ViewPoint(1200, 15); // on the chord between 400 ms (10) and 2000 ms (20)
    // Makes sure that the press reaches the curve and not a point or the empty grid.
    ASSERT_EQ(view.itemAt(from), curve);
    // Asks for a shift of -515. The lower key can go down by 10 before it reaches 0, so both keys
    // move by -10, to 0 and 10.
    zdtest::SendDrag(view.viewport(), from, ViewPoint(1200, -500));
    EXPECT_FLOAT_EQ(boost::get<float>(opacityKeys[0]->Value()), 0.0f) << "the lower key stops at the range";
    EXPECT_FLOAT_EQ(boost::get<float>(opacityKeys[1]->Value()), 10.0f) << "the other moves as far";
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Move Keyframe(s)"));
    Stack().undo();
    EXPECT_FLOAT_EQ(boost::get<float>(opacityKeys[0]->Value()), 10.0f);
}

// The mode belongs to the key that is held down: pressing Control switches the curve over and
// releasing it switches back.
TEST_F(ValueGraph, ControlTurnsTheCurveIntoInsertionWhereAClickAddsAKeyHoldingTheCurvesValue)
{
    Show("position");
    view.viewport()->grab();
    ValueGraphCurveGraphicsItem* curve = view.Curve();
    QTest::keyPress(&view, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(curve->GetMode(), ValueGraphCurveGraphicsItem::InsertMode);
    // Read before the click, because after it the new key itself would decide the value at this
    // time.
    const PropertyValue expected = curve->Reference().ValueAtTime(1200);
    // Frame 30 is 1200 ms and lies between the keys at 800 and 1600 ms.
    const QPoint at = ViewPoint(30 * 40.0, 0);
    zdtest::SendClick(view.viewport(), at);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Keyframe"));
    const KeyFramePtr inserted = layer->Properties()->KeyFrames("position").At(1200);
    ASSERT_NE(inserted, nullptr);
    // Compares all components, so the undrawn third one must hold the curve's value too.
    EXPECT_TRUE(PropertyReference::ValuesEqual(inserted->Value(), expected));
    EXPECT_TRUE(model->Selection().value(TypeKeyFrame).contains(inserted->ID())) << "the new key is selected";
    EXPECT_EQ(view.KeyFrameItems(inserted).size(), 2u);

    // Frame 12 is 480 ms, the time of the second key.
    zdtest::SendClick(view.viewport(), ViewPoint(12 * 40.0, 0));
    EXPECT_EQ(Stack().count(), 1) << "over a key nothing is inserted";
    QTest::keyRelease(&view, Qt::Key_Control);
    EXPECT_EQ(curve->GetMode(), ValueGraphCurveGraphicsItem::ValueMode);
    Stack().undo();
    // Looks the key up by its time, which must be free again after the undo.
    EXPECT_FALSE(layer->Properties()->KeyFrames("position").Exists(1200));
}

TEST_F(ValueGraph, AKeyTipNamesObjectPropertyFrameAndValues)
{
    Show("position");
    view.SetTimeFormat(0);
    // The key at 480 ms is on frame 12. The tip lists the two drawn components of its value, each
    // followed by a space.
    EXPECT_EQ(view.KeyFrameToolTipText(*Point(positionKeys[1])),
              QStringLiteral("Layer > Position\nFrame: 12\n10.00 20.00 "));
}

TEST_F(ValueGraph, WheelAndPanLeaveTheValueAxisToAutoZoom)
{
    Show("position");
    const double scale = view.VerticalScale();
    // One notch of the wheel is 120 units. Control and Shift together address the value axis.
    QWheelEvent up(QPointF(50, 50), view.viewport()->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::ControlModifier | Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &up);
    EXPECT_DOUBLE_EQ(view.VerticalScale(), scale) << "auto zoom: the wheel does nothing";
    view.SetAutoZoom(false);
    // The same event is sent a second time, so the different result comes from auto zoom alone.
    QApplication::sendEvent(view.viewport(), &up);
    EXPECT_NEAR(view.VerticalScale(), scale * 1.1, scale * 1e-9) << "one step: 10 % more";

    view.SetAutoZoom(true);
    view.setDragMode(QGraphicsView::ScrollHandDrag);
    const int y = view.verticalScrollBar()->value();
    // Drags 50 pixels to the left and 200 down. The vertical part is the larger one, so a pan that
    // moved the value axis would be noticed.
    zdtest::SendDrag(view.viewport(), QPoint(500, 100), QPoint(450, 300));
    EXPECT_EQ(view.verticalScrollBar()->value(), y) << "the pan moves the time axis only";
    view.setDragMode(QGraphicsView::NoDrag);
}

TEST_F(ValueGraph, ADoubleClickOnAKeyPastTheEndMovesThePlayheadToTheFrameCount)
{
    // 4400 ms is frame 110, ten frames past the end of a shot of 100 frames.
    layer->Properties()->KeyFrames("opacity").Move(opacityKeys[1]->ID(), 4400);
    Show("opacity");
    // The key lies outside the shot's own frames, so the view is scrolled to its far end to bring
    // the point under the mouse.
    view.SetScrollPosition(view.horizontalScrollBar()->maximum());
    ValueGraphKeyFrameGraphicsItem* point = Point(opacityKeys[1]);
    const QPoint at = view.mapFromScene(point->scenePos());
    zdtest::DoubleClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The request is the frame count itself; the shot keeps its playhead on its last frame.
    EXPECT_EQ(model->PlayheadFrame(), 99);
}

TEST_F(ValueGraph, ChoosingOnePointOfAKeySelectsAllItsPointsAndKeepsTheRowSelected)
{
    Show("position");
    // Selects the Y point; the X point of the same key has to follow.
    Point(positionKeys[2], 1)->setSelected(true);
    EXPECT_TRUE(Point(positionKeys[2], 0)->isSelected());
    // The key and its row are both expected in the model's selection, so that panels showing the
    // row do not lose it when a key is chosen.
    const auto selection = model->Selection();
    EXPECT_EQ(selection.value(TypeKeyFrame), QList<qvtl::QvID>{positionKeys[2]->ID()});
    EXPECT_TRUE(selection.value(TypePropertyRow).contains(RowOf(layer->ID(), "position")->ID()));
}

TEST_F(ValueGraph, AControlDragCopiesEveryDraggedKeyOnce)
{
    Show("opacity");
    Point(opacityKeys[0])->setSelected(true);
    Point(opacityKeys[1])->setSelected(true);
    const QPoint at = view.mapFromScene(Point(opacityKeys[0])->scenePos());
    // The Control key makes the drag a copy. The six moves must leave one copy of each dragged key
    // and not one for each move.
    zdtest::SendDrag(view.viewport(), at, at + QPoint(60, 0), Qt::ControlModifier, 6);
    EXPECT_EQ(layer->Properties()->KeyFrames("opacity").Count(), 4) << "two moved, two copies left behind";
    EXPECT_EQ(Stack().count(), 1);
    // One undo takes back the copies and the move together, which leaves the two original keys.
    Stack().undo();
    EXPECT_EQ(layer->Properties()->KeyFrames("opacity").Count(), 2);
}

// ---------------------------------------------------------------- controls panel and bad input

TEST_F(ValueGraph, TheControlsPanelsGraphPageKeepsItsInAndOutAndLocksWithThePin)
{
    // The panel and the fixture's view listen to the same model, so their different reactions to
    // one message can be compared.
    TimelineControlPanel panel(qvtl::QvID::Generate(), nullptr, nullptr);
    panel.resize(1000, 400);
    panel.SetModel(model);
    panel.TimelineAction()->setChecked(true);
    // The panel shows itself once it shows an object.
    SelectionChangedMsg layerSelected(TypeAssetLayer, layer->ID(), qvtl::QvID::Null());
    model->Notify(layerSelected);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ControlPanelValueGraphGraphicsView* graph = panel.ValueGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->objectName(), QStringLiteral("graphicsViewValueGraph"));
    EXPECT_FALSE(panel.AutoZoomButton()->isEnabled()) << "only on the graph page";
    // Switches the panel from the key-frame rows to the graph page, on which the auto zoom button
    // can be used.
    QTest::mouseClick(panel.ValueGraphButton(), Qt::LeftButton);
    EXPECT_TRUE(graph->isVisible());
    EXPECT_TRUE(panel.AutoZoomButton()->isEnabled());
    // Auto zoom starts switched on, so one click turns it off.
    QTest::mouseClick(panel.AutoZoomButton(), Qt::LeftButton);
    EXPECT_FALSE(graph->AutoZoom());

    const auto position = RowOf(layer->ID(), "position");
    SelectionChangedMsg select({{TypePropertyRow, {position->ID()}}}, TypeNone, qvtl::QvID::Null(), 0, 2);
    model->Notify(select);
    EXPECT_EQ(graph->ShownRow(), position);
    // Compared with its own earlier value, while the fixture's view must take over the new one.
    const int in = graph->InPoint();
    model->SetInPoint(10);
    EXPECT_EQ(graph->InPoint(), in) << "the controls panel's graph ignores in and out";
    EXPECT_EQ(view.InPoint(), 10) << "the shot's own graph follows";

    // The pin locks the graph to its layer in the way SetSelectionLocked does in the test of the
    // selection above.
    panel.PinButton()->setChecked(true);
    std::shared_ptr<LightLayer> light = LightLayer::Create(L"Light", LightType_Spot, 0, 100);
    AddLayer(light);
    SelectionChangedMsg other({{TypePropertyRow, {RowOf(light->ID(), "color")->ID()}}}, TypeNone, qvtl::QvID::Null(), 0,
                              2);
    model->Notify(other);
    EXPECT_EQ(graph->ShownRow(), position) << "pinned: another layer's property stays out";
}

TEST_F(ValueGraph, NonFiniteKeysAreLeftOutOfTheFitAndRemovingTheLayerClearsTheGraph)
{
    Show("opacity");
    // Not a number compares false with everything, so a plain search for the smallest and largest
    // value could let it spoil the range.
    opacityKeys[1]->SetValue(PropertyValue(std::numeric_limits<float>::quiet_NaN()));
    view.FitToKeyFrames({opacityKeys[0], opacityKeys[1]}, true);
    const auto fit = view.FitRange();
    EXPECT_TRUE(std::isfinite(fit.first) && std::isfinite(fit.second));
    EXPECT_TRUE(std::isfinite(view.VerticalScale()));
    // Without any finite key there is no range to fit, so the earlier one must stay instead of
    // becoming empty.
    view.FitToKeyFrames({opacityKeys[1]}, true);
    EXPECT_EQ(view.FitRange(), fit) << "nothing finite left: the last range stays";
    // Paints once with the bad key still in the list, which takes its value through the curve and
    // the points.
    view.viewport()->grab();

    // The message stores the object as boost::any, which gives back just the exact type put in.
    // The layer is therefore converted to a pointer to its base class first.
    RemoveMsg removed(TypeAssetLayer, layer->ID(), std::shared_ptr<AbstractLayer>(layer));
    model->Notify(removed);
    EXPECT_EQ(view.ShownRow(), nullptr) << "no edit can reach a removed layer";
    EXPECT_EQ(view.Curve(), nullptr);
}

// Makes a change, posts the message for it and looks for the one effect that is expected. The rows
// run in order on the same graph, so later ones start from what earlier ones left.
TEST_F(ValueGraph, ModelMessagesRebuildRelayoutOrRedrawWhatTheyTouch)
{
    Show("position");
    const std::shared_ptr<TreeItem> row = RowOf(layer->ID(), "position");
    const auto field = [&](int type, const qvtl::QvID& id, int number, const boost::any& object) {
        FieldChangeMsg change;
        change.type = type;
        change.id = id;
        change.field = number;
        change.object = object;
        model->Notify(change);
    };
    const KeyFramePtr key = positionKeys[1];
    struct Row {
        const char* name;
        std::function<void()> change;
        std::function<bool()> happened;
    };
    // Held by shared pointer, so the old editor stays alive and a new one cannot turn up at the
    // same address and be taken for it.
    const std::shared_ptr<GraphEditor> firstEditor = view.Editor();
    const double keyX = Point(key)->x();
    // The checks look the point up again each time, because the first message makes the graph and
    // its items anew.
    const std::vector<Row> rows = {
        {"1101 colour depth: the graph is made again", [&] { field(TypeProject, project->ID(), 1101, project); },
         [&] { return view.Editor() != firstEditor && view.ShownRow() == row; }},
        {"3005 layer start: the points move with the layer",
         [&] {
             // Ten frames are 400 ms, and key times count from the layer's start, so the points
             // move right by 400 units.
             layer->SetStartFrame(10);
             field(TypeAssetLayer, layer->ID(), 3005, std::shared_ptr<AbstractLayer>(layer));
         },
         [&] { return std::abs(Point(key)->x() - (keyX + 400)) < 1e-9; }},
        {"4002 incoming handle: the handle follows",
         [&] {
             // The offset is relative to the key, so the handle must end 120 units left of
             // wherever its point is now.
             key->SetTemporalIncomingControlPoint({-120.0f, 4.0f});
             field(TypeKeyFrame, key->ID(), 4002, key);
         },
         [&] { return std::abs(Point(key)->IncomingHandle()->x() - (Point(key)->x() - 120)) < 1e-6; }},
        {"4004 temporal type: the pictures follow",
         [&] {
             key->SetTemporalType(KeyFrame::TemporalConstant);
             field(TypeKeyFrame, key->ID(), 4004, key);
         },
         [&] { return Point(key)->SelectedCode() == 1006; }},
        {"5607 row state: the grid follows",
         [&] {
             row->SetStateFlags(TreeItem::StateEnabled, false);
             field(TypePropertyRow, row->ID(), 5607, row);
         },
         [&] { return !view.Grid()->isEnabled(); }},
    };
    for (const Row& each : rows) {
        SCOPED_TRACE(each.name);
        each.change();
        EXPECT_TRUE(each.happened());
    }

    // A key frame field message (type 9) is left alone: the field change that follows it counts.
    key->SetTemporalType(KeyFrame::TemporalSmoothIn);
    // The key has already changed its type, but its point must keep the picture of the constant
    // type, because this message is not the one that counts.
    KeyFrameFieldChangeMsg ignored;
    ignored.id = layer->ID();
    ignored.property = "position";
    model->Notify(ignored);
    EXPECT_EQ(Point(key)->SelectedCode(), 1006);

    // A static value's change refits.
    Show("rotationZ");
    ASSERT_NE(view.Curve(), nullptr);
    {
        view.SetAutoZoom(false);
        // Without keys the graph draws the static value as a level line, and the message below
        // tells the view to fit it again.
        layer->Properties()->SetStaticValue("rotationZ", PropertyValue(45.0f));
        PropertyChangeMsg change;
        change.id = layer->ID();
        change.property = "rotationZ";
        model->Notify(change);
        // A flat line at 45 with a pad of 10 on both sides. The range is kept up to date although
        // auto zoom is off.
        EXPECT_EQ(view.FitRange(), (ValueGraphGraphicsView::Range{35, 55}));
    }
}

// Moves one key over the other and past it. The covered key leaves the list and returns to it
// within a single drag.
TEST_F(ValueGraph, AKeyTakenOffAndPutBackDuringADragKeepsItsItems)
{
    Show("opacity");
    const auto items = view.KeyFrameItems(opacityKeys[1]);
    ValueGraphKeyFrameEditor& editor = *view.KeyFrameEditor();
    ValueGraphKeyFrameGraphicsItem* moving = Point(opacityKeys[0]);
    editor.BeginKeyFrameDrag(moving, {moving}, false);
    // 2000 ms is the second key's time, so that key is covered and its items are no longer found.
    moving->setPos(2000, moving->y());
    EXPECT_FALSE(layer->Properties()->KeyFrames("opacity").Exists(opacityKeys[1]->ID())) << "covered";
    EXPECT_TRUE(view.KeyFrameItems(opacityKeys[1]).empty());
    moving->setPos(2400, moving->y());
    EXPECT_TRUE(layer->Properties()->KeyFrames("opacity").Exists(opacityKeys[1]->ID())) << "uncovered";
    // Compares the item pointers with those from before the drag: the items were kept while their
    // key was away.
    EXPECT_EQ(view.KeyFrameItems(opacityKeys[1]), items) << "the same items, not new ones";
    // Made visible again as well, so the key does not come back as an item that cannot be seen.
    EXPECT_EQ(items.at(0)->opacity(), 1.0);
    editor.EndDrag();
}

TEST_F(ValueGraph, ShiftKeepsADraggedKeysValueAndExactlyShiftAHandlesHeight)
{
    Show("opacity");
    ValueGraphKeyFrameEditor& editor = *view.KeyFrameEditor();
    ValueGraphKeyFrameGraphicsItem* point = Point(opacityKeys[0]);
    QTest::keyPress(&view, Qt::Key_Shift, Qt::ShiftModifier); // the application's modifiers now hold Shift
    editor.BeginKeyFrameDrag(point, {point}, false);
    // Moves ten frames to the right and 30 units up. With Shift held, the height is dropped and
    // 400 ms becomes 800 ms.
    point->setPos(point->x() + 400, point->y() + 30);
    editor.EndDrag();
    EXPECT_EQ(opacityKeys[0]->Time(), 800) << "the time moves";
    EXPECT_FLOAT_EQ(boost::get<float>(opacityKeys[0]->Value()), 10.0f) << "the value stays";

    // Looked up again, since the finished edit may have given the key a new item.
    point = Point(opacityKeys[0]);
    point->setSelected(true);
    view.UpdateHandleVisibility();
    ValueGraphHandleGraphicsItem* handle = point->OutgoingHandle();
    ASSERT_TRUE(handle->isVisible());
    const double height = handle->y();
    editor.BeginHandleDrag(handle);
    // The sideways part is allowed and just the height is put back, so the handle can still be
    // made longer or shorter.
    handle->setPos(handle->x() + 40, height + 5);
    EXPECT_DOUBLE_EQ(handle->y(), height) << "exactly Shift: the height stays";
    QTest::keyRelease(&view, Qt::Key_Shift);
    // Both modifiers are now reported as held during the same drag, so the rule is read again for
    // each move and not once at its start.
    QTest::keyPress(&view, Qt::Key_Control, Qt::ControlModifier | Qt::ShiftModifier);
    handle->setPos(handle->x() + 40, height + 5);
    EXPECT_DOUBLE_EQ(handle->y(), height + 5) << "Shift with another modifier moves it";
    // Releases the last key, so the application is not left with modifiers that would change later
    // input.
    QTest::keyRelease(&view, Qt::Key_Control);
    editor.EndDrag();
}

TEST_F(ValueGraph, APressOffEveryStrokeDragsTheFirstComponent)
{
    Show("position");
    view.viewport()->grab(); // builds the hit areas
    ValueGraphCurveGraphicsItem* curve = view.Curve();
    // Collects what the curve asks to be changed, in the order in which it asks.
    std::vector<std::pair<KeyFramePtr, PropertyValue>> edits;
    QObject::connect(curve, &ValueGraphCurveGraphicsItem::EditKeyFrameValue, curve,
                     [&](const KeyFramePtr& key, const PropertyValue& value) { edits.emplace_back(key, value); });
    // Sends the event straight to the curve item. A press through the view would not find the
    // curve so far away from its strokes.
    const auto send = [&](QEvent::Type type, QPointF at) {
        QGraphicsSceneMouseEvent event(type);
        event.setButton(Qt::LeftButton);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        // The item position decides the segment and the shift. The scene and screen positions are
        // filled in to match it, as they would be in a real event.
        event.setPos(at);
        event.setScenePos(curve->mapToScene(at));
        event.setScreenPos(view.viewport()->mapToGlobal(view.mapFromScene(event.scenePos())));
        event.setWidget(view.viewport());
        view.scene()->sendEvent(curve, &event);
    };
    // Copies of the values from before the drag. The check needs them even if the edits reach the
    // keys meanwhile.
    const Point3 second = boost::get<Point3>(positionKeys[2]->Value());
    const Point3 third = boost::get<Point3>(positionKeys[3]->Value());
    send(QEvent::GraphicsSceneMousePress, QPointF(1000, 5000)); // between 800 and 1600 ms, far from both curves
    send(QEvent::GraphicsSceneMouseMove, QPointF(1000, 5010));
    send(QEvent::GraphicsSceneMouseRelease, QPointF(1000, 5010));
    // One move gives one edit for each end of the segment between 800 and 1600 ms.
    ASSERT_EQ(edits.size(), 2u) << "both keys of the segment";
    EXPECT_EQ(edits[0].first, positionKeys[2]);
    EXPECT_EQ(edits[1].first, positionKeys[3]);
    for (const auto& [key, before] : {std::make_pair(edits[0], second), std::make_pair(edits[1], third)}) {
        const Point3 after = boost::get<Point3>(key.second);
        EXPECT_NE(after.x, before.x) << "the first component moves";
        EXPECT_EQ(after.y, before.y);
        // The expected shift is taken from the first edit, so both keys are held to the same one
        // whatever the scale of the graph is.
        EXPECT_FLOAT_EQ(after.x - before.x, boost::get<Point3>(edits[0].second).x - second.x) << "by one shift";
    }
}

TEST_F(ValueGraph, TheZeroLineIsTwiceAsThickAsTheOtherValueLines)
{
    // White lines are easy to tell from the background by their brightness. No property is shown
    // in this test, so no curve can cross the column.
    view.SetGridColor(Qt::white);
    EXPECT_EQ(view.GridColor(), QColor(Qt::white));
    const QImage image = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double step = view.Grid()->ValueStepAt(view.VerticalScale());
    const int column = 500; // away from the labels and, at 25 fps, between time lines of whole seconds
    // Counts the bright pixels in the seven rows around a value's line. The lines of two steps lie
    // further apart than that, so a neighbour is not counted.
    const auto thickness = [&](double value) {
        const int y = view.mapFromScene(view.Grid()->mapToScene(QPointF(0, value))).y();
        int rows = 0;
        // Rows outside the picture are skipped, because a line may lie close to its edge.
        for (int row = y - 3; row <= y + 3; ++row)
            rows += row >= 0 && row < image.height() && qGray(image.pixel(column, row)) > 200 ? 1 : 0;
        return rows;
    };
    EXPECT_EQ(thickness(0.0), 2);
    EXPECT_EQ(thickness(step), 1);
}

TEST_F(ValueGraph, TheInsertionMarkerStandsOnlyWhereNoKeyIs)
{
    Show("position");
    view.viewport()->grab();
    ValueGraphCurveGraphicsItem* curve = view.Curve();
    // Set directly, without holding Control, so just the marker's rule is tested.
    curve->SetMode(ValueGraphCurveGraphicsItem::InsertMode);
    // Sends one hover event to the curve and returns where the marker stands afterwards; -1 means
    // that there is none.
    const auto hover = [&](QEvent::Type type, double x) {
        QGraphicsSceneHoverEvent event(type);
        event.setPos(QPointF(x, 0));
        event.setScenePos(curve->mapToScene(QPointF(x, 0)));
        view.scene()->sendEvent(curve, &event);
        return curve->InsertMarkerX();
    };
    // The marker follows the mouse after it has entered the curve, so the moves are preceded by an
    // enter event.
    hover(QEvent::GraphicsSceneHoverEnter, 1000);
    EXPECT_GE(hover(QEvent::GraphicsSceneHoverMove, 25 * 40.0), 0.0) << "frame 25 has no key";
    // 12 * 40 = 480 ms is the second key's time, and a second key cannot be put there.
    EXPECT_EQ(hover(QEvent::GraphicsSceneHoverMove, 12 * 40.0), -1.0) << "frame 12 has one";
}

} // namespace
