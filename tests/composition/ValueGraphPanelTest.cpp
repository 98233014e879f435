// The value graph inside the composite-shot panel: choosing a property row and "Value Graph"
// draws its curves where the data model's values put them; dragging a key's point and its
// handle and Ctrl-clicking the curve each become one undo step, and the redrawn curve follows.

#include "support/SentMouse.h"
#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "common/PropertyReference.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/TreeItem.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "engines/ledra/properties/KeyFrameHelper.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "timeline/GraphEditor.h"
#include "timeline/ValueGraphGraphicsView.h"
#include "timeline/graph/ValueGraphCurveGraphicsItem.h"
#include "timeline/graph/ValueGraphGridGraphicsItem.h"
#include "timeline/graph/ValueGraphKeyFrameGraphicsItem.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace kesp::ui::common;
using namespace kesp::ui::composition;
using namespace kesp::ledra;

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

class ValueGraphPanel : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 100, [this] {
            KeyFrameList& list = layer->Properties()->KeyFrames("position");
            const std::pair<int, int> keys[] = {{0, KeyFrame::TemporalLinear},
                                                {800, KeyFrame::TemporalSmooth},
                                                {1600, KeyFrame::TemporalConstant},
                                                {2800, KeyFrame::TemporalManualBezier}};
            const Point3 values[] = {{100, 300, 0}, {400, 100, 0}, {250, 400, 0}, {500, 200, 0}};
            for (int i = 0; i < 4; ++i) {
                positionKeys.push_back(KeyFrame::Create(keys[i].first, PropertyValue(values[i]), keys[i].second));
                list.Add(positionKeys.back());
            }
            for (const KeyFramePtr& key : list) {
                const auto points = KeyFrameHelper::CalculateTemporalControlPoints(key, list);
                key->SetTemporalIncomingControlPoint(points.first);
                key->SetTemporalOutgoingControlPoint(points.second);
            }
        });
        panel = new CompositionPanelWidget(model, &host);
        auto* box = new QVBoxLayout(&host);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(panel);
        host.resize(1200, 600);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        QApplication::setActiveWindow(&host);
        graph = panel->findChild<ValueGraphGraphicsView*>(QStringLiteral("graphicsViewValueGraph"));
        ASSERT_NE(graph, nullptr);
    }
    void TearDown() override { delete panel; }

    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    /// The viewport point of a grid point (x in scene units, y in graph units), and back.
    QPointF ViewPoint(double x, double y) const
    {
        return graph->mapFromScene(graph->Grid()->mapToScene(QPointF(x, y)));
    }
    QPointF GridPoint(QPointF viewPoint) const
    {
        return graph->Grid()->mapFromScene(graph->mapToScene(viewPoint.toPoint()));
    }
    ValueGraphKeyFrameGraphicsItem* Point(const KeyFramePtr& key, std::size_t channel = 0) const
    {
        const auto items = graph->KeyFrameItems(key);
        return channel < items.size() ? items[channel] : nullptr;
    }

    /// At sampled columns away from the key points, each curve's colour stands within 2 pixels
    /// of where the data model's value at that column's time puts it. Returns the columns checked.
    int CheckCurvesAgainstTheDataModel()
    {
        graph->scene()->clearSelection(); // the handles' lines lie on the curves
        QApplication::processEvents();
        const QImage image = graph->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const PropertyReference& reference = graph->Curve()->Reference();
        const std::shared_ptr<GraphEditor> editor = graph->Editor();
        const auto keys = reference.KeyFrameVector();
        int checked = 0;
        for (int column = 20; column < image.width() - 20; column += 23) {
            // 25 fps: 40 scene units and 40 ms a frame, so a grid x is a time in ms.
            const double x = GridPoint(QPointF(column, 0)).x();
            const int ms = static_cast<int>(std::lround(x));
            if (ms < 0 || ms > 3900)
                continue;
            bool nearKey = false;
            for (const KeyFramePtr& key : keys)
                nearKey = nearKey || std::abs(ViewPoint(key->Time(), 0).x() - column) < 12;
            if (nearKey)
                continue;
            const PropertyValue value = reference.ValueAtTime(ms);
            const double y0 = ViewPoint(x, editor->ComponentValue(value, 0)).y();
            const double y1 = ViewPoint(x, editor->ComponentValue(value, 1)).y();
            if (std::abs(y0 - y1) < 6)
                continue; // the curves cross here
            for (std::size_t c = 0; c < 2; ++c) {
                const QColor colour = editor->ComponentColor(c);
                const double y = c == 0 ? y0 : y1;
                bool found = false;
                for (int row = static_cast<int>(std::floor(y)) - 2; row <= static_cast<int>(std::ceil(y)) + 2; ++row) {
                    if (row < 0 || row >= image.height())
                        continue;
                    // A thin antialiased line mixes with the background: the pixel leans towards
                    // the component's colour (its strongest channel stands out of the other two).
                    const QColor pixel = image.pixelColor(column, row);
                    const int rgb[] = {pixel.red(), pixel.green(), pixel.blue()};
                    const int want[] = {colour.red(), colour.green(), colour.blue()};
                    const int strongest = int(std::max_element(want, want + 3) - want);
                    const int others = (rgb[0] + rgb[1] + rgb[2] - rgb[strongest]) / 2;
                    found = found || rgb[strongest] - others >= 40;
                }
                EXPECT_TRUE(found) << "component " << c << " at column " << column << " (" << ms << " ms), y " << y;
            }
            ++checked;
        }
        return checked;
    }

    QWidget host;
    CompositionPanelWidget* panel = nullptr;
    ValueGraphGraphicsView* graph = nullptr;
    std::vector<KeyFramePtr> positionKeys;
};

TEST_F(ValueGraphPanel, TheChosenPropertysCurvesAreDrawnWhereTheDataModelPutsThemAndEachEditIsOneStep)
{
    const std::shared_ptr<TreeItem> row = model->ItemForKey(TreeItem::MakePropertyKey(layer->ID(), "position"));
    ASSERT_NE(row, nullptr);
    SelectionChangedMsg select({{2111, {row->ID()}}}, 1000, qvtl::QvID::Null(), 0, 2);
    model->Notify(select);
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("toolButtonGraph")), Qt::LeftButton);
    ASSERT_TRUE(graph->isVisible());
    ASSERT_EQ(graph->ShownRow(), row);
    ASSERT_NE(graph->Curve(), nullptr);
    EXPECT_GT(CheckCurvesAgainstTheDataModel(), 10);

    // The second key's point dragged 40 pixels up.
    const KeyFramePtr second = positionKeys[1];
    const PropertyValue before = second->Value();
    const QPoint at = graph->mapFromScene(Point(second)->scenePos());
    // Forty pixels in graph units at the scale of the press; the value is the float nearest.
    const double expected = boost::get<Point3>(before).x + 40.0 / std::abs(graph->transform().m22());
    zdtest::SendDrag(graph->viewport(), at, at - QPoint(0, 40));
    EXPECT_NEAR(boost::get<Point3>(second->Value()).x, expected, 1e-3);
    EXPECT_EQ(second->Time(), 800);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Move Keyframe(s)"));
    EXPECT_GT(CheckCurvesAgainstTheDataModel(), 10);
    Stack().undo();
    EXPECT_TRUE(PropertyReference::ValuesEqual(second->Value(), before));

    // Its outgoing handle, shown while the key is selected.
    Point(second)->setSelected(true);
    ValueGraphHandleGraphicsItem* handle = Point(second)->OutgoingHandle();
    QApplication::processEvents();
    ASSERT_TRUE(handle->isVisible());
    const QPoint handleAt = graph->mapFromScene(handle->scenePos());
    zdtest::SendDrag(graph->viewport(), handleAt, handleAt + QPoint(25, -30));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Keyframe Control Point(s)"));
    EXPECT_EQ(second->TemporalType(), KeyFrame::TemporalManualBezier);
    EXPECT_GT(CheckCurvesAgainstTheDataModel(), 10);
    Stack().undo();
    EXPECT_EQ(second->TemporalType(), KeyFrame::TemporalSmooth);

    // Ctrl+click at frame 30 inserts a key holding the curve's value at 1,200 ms.
    const PropertyValue at1200 = graph->Curve()->Reference().ValueAtTime(1200);
    graph->horizontalScrollBar()->setValue(graph->horizontalScrollBar()->value() + 400); // frame 30 in view
    EXPECT_GT(CheckCurvesAgainstTheDataModel(), 10) << "scrolled on";
    QTest::keyPress(graph, Qt::Key_Control, Qt::ControlModifier);
    zdtest::SendClick(graph->viewport(), ViewPoint(30 * 40.0, 200).toPoint());
    QTest::keyRelease(graph, Qt::Key_Control);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Keyframe"));
    const KeyFramePtr inserted = layer->Properties()->KeyFrames("position").At(1200);
    ASSERT_NE(inserted, nullptr);
    EXPECT_TRUE(PropertyReference::ValuesEqual(inserted->Value(), at1200));
    Stack().undo();
    EXPECT_FALSE(layer->Properties()->KeyFrames("position").Exists(1200));
}

} // namespace
