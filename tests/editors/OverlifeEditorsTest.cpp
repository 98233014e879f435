// The over-life property list, the preset curves and "Set Preset", and the curve graph drawn in a
// real window: geometry read back from the widget and pixels of its grabbed image.

#include "../composition/tools/ToolsShotFixture.h"

#include "editors/LifeTimeColor.h"
#include "editors/LifeTimeGraph.h"
#include "editors/LifeTimeWidget.h"
#include "editors/OverlifeListModel.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QIcon>
#include <QImage>
#include <QSignalSpy>

#include <cmath>

using namespace kesp::ui::composition;
namespace ledra = kesp::ledra;

namespace {

float ValueOf(const ledra::KeyFrame& keyFrame) { return boost::get<float>(keyFrame.Value()); }

/// Whether a one-pixel line crossing at widget row `y` (antialiased, so spread over the rows
/// y - 1 and y) is drawn at column x in a colour with more blue than the fill.
bool CurveAt(const QImage& image, int x, int y)
{
    // Half the line colour over the fill gives blue (115 + 255) / 2 = 185 and red (86 + 18) / 2 =
    // 52, which still passes. The bare fill fails on its blue of 115, a grey square (204, 204,
    // 204) on its red.
    for (const int row : {y - 1, y}) {
        const QColor c = image.pixelColor(x, row);
        if (c.blue() >= 170 && c.red() < 140)
            return true;
    }
    return false;
}

TEST(OverlifeList, TheTableAndItsTwoLookUps)
{
    const auto table = OverlifeListModel::Properties();
    ASSERT_EQ(table.size(), 18u);
    EXPECT_EQ(table.front().key, "scaleOverlife");
    EXPECT_EQ(table.front().color, QColor(0, 194, 177));
    EXPECT_EQ(table.back().key, "colorOverlife");
    EXPECT_FALSE(table.back().color.isValid());
    // The colour properties are a subset, so both look-ups answer true for them. Keys are compared
    // exactly: another case or an empty key gives false twice.
    struct Row {
        const char* key;
        bool color;
        bool overlife;
    };
    for (const Row row :
         {Row{"alphaOverlife", true, true}, Row{"colorOverlife", true, true}, Row{"scaleOverlife", false, true},
          Row{"", false, false}, Row{"ColorOverlife", false, false}, Row{"SCALEOVERLIFE", false, false}}) {
        EXPECT_EQ(OverlifeListModel::IsColorProperty(row.key), row.color) << row.key;
        EXPECT_EQ(OverlifeListModel::IsOverlifeProperty(row.key), row.overlife) << row.key;
    }
}

TEST(OverlifeList, SortedRowsFlagsIconAndTheCheckBox)
{
    OverlifeListModel list(nullptr);
    list.Reset();
    ASSERT_EQ(list.rowCount(), 18);
    const auto label = [&](int row) { return list.data(list.index(row), Qt::DisplayRole).toString(); };
    // Rows are sorted by label, not by table order: scaleOverlife opens the table but is row 14
    // here.
    EXPECT_EQ(label(0), "Acceleration (X)");
    EXPECT_EQ(label(3), "Alpha");
    EXPECT_EQ(label(7), "Color");
    EXPECT_EQ(label(17), "Texture Angle Per Second");
    const QModelIndex alpha = list.index(3);
    const QModelIndex scale = list.index(14);
    ASSERT_EQ(label(14), "Scale");
    EXPECT_EQ(static_cast<int>(list.flags(alpha)), 33);
    // The extra 16 is Qt::ItemIsUserCheckable: a colour property such as Alpha can be selected but
    // not ticked, and it has a blank icon where other rows have a check box.
    EXPECT_EQ(static_cast<int>(list.flags(scale)), 49);
    EXPECT_FALSE(list.data(alpha, Qt::CheckStateRole).isValid());
    EXPECT_EQ(list.data(scale, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    const QIcon blank = list.data(alpha, Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(blank.isNull()) << "the blank icon is in the resources";
    EXPECT_EQ(blank.pixmap(16, 16).toImage().pixelColor(8, 8).alpha(), 0);
    EXPECT_FALSE(list.data(scale, Qt::DecorationRole).isValid());

    // QSignalSpy can record an argument only if its type is known to the meta-type system; the
    // roles of dataChanged are read from the spy below.
    qRegisterMetaType<QVector<int>>();
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(list.setData(scale, QVariant(Qt::Checked), Qt::EditRole));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(list.setData(scale, QVariant(Qt::Checked), Qt::CheckStateRole));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), scale);
    EXPECT_EQ(changed[0][2].value<QVector<int>>(), QVector<int>{Qt::CheckStateRole});
    // A ticked row takes the colour of its curve, here that of the first table entry; unticking
    // takes the role away again.
    EXPECT_EQ(list.data(scale, Qt::ForegroundRole).value<QColor>(), QColor(0, 194, 177));
    EXPECT_TRUE(list.Rows()[14].shown);
    list.setData(scale, QVariant(Qt::Unchecked), Qt::CheckStateRole);
    EXPECT_FALSE(list.data(scale, Qt::ForegroundRole).isValid());
}

TEST(OverlifePresets, KeyFramesScaledToTheRange)
{
    struct Expected {
        int time;
        float value;
        int type;
    };
    struct Row {
        int preset;
        float minimum, maximum;
        std::vector<Expected> keys;
    };
    // The factor applies to the width of the range without its sign: preset 1000 gives 0 + 1 *
    // 0.55 = 0.55, and from 10 to -10 it gives 10 + 20 * 0.55 = 21. An unknown preset number gives
    // an empty list.
    const Row rows[] = {
        {1000, 0, 1, {{0, 0.55f, 1}, {1000, 0.55f, 1}}},
        {1001, -10, 10, {{0, 1.5f, 1}, {1000, 0.5f, 1}}},
        {1002, -10, 10, {{0, 1.0f, 1}, {200, 1.5f, 1}, {1000, 0.5f, 1}}},
        {1003, -10, 10, {{0, 0.0f, 6}, {1000, 4.0f, 6}}},
        {999, -10, 10, {}},
        {1000, 10, -10, {{0, 21.0f, 1}, {1000, 21.0f, 1}}},
    };
    for (const Row& row : rows) {
        const auto keys = OverlifeListModel::PresetKeyFrames(row.preset, row.minimum, row.maximum);
        ASSERT_EQ(keys.size(), row.keys.size()) << row.preset;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i]->Time(), row.keys[i].time) << row.preset;
            EXPECT_EQ(ValueOf(*keys[i]), row.keys[i].value) << row.preset << ' ' << i;
            EXPECT_EQ(static_cast<int>(keys[i]->TemporalType()), row.keys[i].type) << row.preset;
        }
    }
    const auto up = OverlifeListModel::PresetKeyFrames(1003, -10, 10);
    // The handle covers 100 of the 1000 life units between the two keyframes, which matches the
    // influence of 0.1 below; its y of 5 is a quarter of the range of 20.
    EXPECT_EQ(up[0]->TemporalOutgoingControlPoint().x, 100.0f);
    EXPECT_EQ(up[0]->TemporalOutgoingControlPoint().y, 5.0f);
    EXPECT_EQ(up[0]->TemporalOutgoingInfluence(), 0.1f);
    EXPECT_EQ(up[1]->TemporalIncomingControlPoint().x, -100.0f);
    EXPECT_EQ(up[1]->TemporalIncomingControlPoint().y, 0.0f);
    EXPECT_EQ(up[1]->TemporalIncomingInfluence(), 0.1f);
}

class OverlifeShotTest : public zdtest::ToolsShotFixture {
protected:
    ledra::KeyFrameList& Keys(const char* key) { return system->Properties()->KeyFrames(key); }
    void AddKey(const char* key, int time, float value, int type = 1)
    {
        Keys(key).Add(ledra::KeyFrame::Create(time, ledra::PropertyValue(value), type));
    }
    OverlifeTarget Target() { return OverlifeTarget(system); }
};

TEST_F(OverlifeShotTest, SetPresetReplacesEveryKeyFrameInOneStep)
{
    AddKey("speedOverlife", 100, 1.0f);
    AddKey("speedOverlife", 400, 2.0f);
    AddKey("speedOverlife", 900, 3.0f);
    // IDs rather than locations: undo has to return the same keyframes, not new ones at the same
    // places.
    const std::vector<qvtl::QvID> before = Keys("speedOverlife").Identifiers();
    SetOverlifePreset(model, Target(), "speedOverlife", 1002);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), "Set Preset");
    const QUndoCommand* step = Stack().command(0);
    ASSERT_EQ(step->childCount(), 6);
    // Three old keyframes go and preset 1002 brings three, hence 6. The removals come first, so no
    // insert meets an old keyframe at its location.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(step->child(i)->text(), i < 3 ? "Remove Keyframe" : "Insert Keyframe") << i;
    EXPECT_EQ(Keys("speedOverlife").Locations(), (std::vector<int>{0, 200, 1000}));
    Stack().undo();
    EXPECT_EQ(Keys("speedOverlife").Identifiers(), before);

    // Without keyframes only the inserts; without a model, object or key nothing at all.
    SetOverlifePreset(model, Target(), "scaleOverlife", 1000);
    // The count is 1 again because pushing after an undo makes QUndoStack drop the undone step,
    // and the new one takes its place.
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().command(0)->childCount(), 2);
    Stack().clear();
    SetOverlifePreset(nullptr, Target(), "angleOverlife", 1000);
    SetOverlifePreset(model, OverlifeTarget(), "angleOverlife", 1000);
    SetOverlifePreset(model, Target(), "", 1000);
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_TRUE(Keys("angleOverlife").IsEmpty());
}

class GraphTest : public OverlifeShotTest {
protected:
    void SetUp() override
    {
        OverlifeShotTest::SetUp();
        graph = std::make_unique<LifeTimeGraph>(nullptr);
        graph->resize(207, 157);
        // Fixed colours that differ clearly from each other let a test tell from a single pixel
        // what was drawn there.
        graph->SetFillColor(QColor(86, 104, 115));
        graph->SetLineColor(QColor(18, 176, 255));
        graph->SetBorderColor(QColor(27, 27, 27));
        graph->SetInactiveColor(QColor(204, 204, 204));
        graph->SetInvalidColor(QColor(255, 0, 0));
        graph->show();
        graph->SetModel(model);
        graph->SetObject(Target());
    }
    // RGB32 has no alpha, so pixelColor() gives opaque colours that compare equal to a QColor made
    // from three numbers.
    QImage Grab() { return graph->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    std::unique_ptr<LifeTimeGraph> graph;
};

TEST_F(GraphTest, TheMappingOfLifeValueAndPixels)
{
    // The graph is 7 pixels smaller than the widget in both directions, and ToPixel() counts from
    // the graph's corner, so a mouse position needs 3 added.
    EXPECT_EQ(graph->GraphWidth(), 200);
    EXPECT_EQ(graph->GraphHeight(), 150);
    EXPECT_EQ(graph->ToPixel(500, 0).x(), 100);
    EXPECT_EQ(graph->ToPixel(500, 0).y(), 75);
    EXPECT_EQ(graph->ToPixel(500, 10).y(), 0);
    EXPECT_EQ(graph->ToPixel(500, -10).y(), 150);
    EXPECT_EQ(graph->LocationAt(37), 185);
    // One pixel covers 1000 / 200 = 5 locations, so x 100 stands for 498 to 502, listed from the
    // largest down. 1200 is off the graph and comes back alone.
    EXPECT_EQ(graph->LocationsInColumn(500), (QList<int>{502, 501, 500, 499, 498}));
    EXPECT_EQ(graph->LocationsInColumn(1200), QList<int>{1200});
}

TEST_F(GraphTest, HitsWithinFivePixelsAndHandlesWithinFour)
{
    AddKey("scaleOverlife", 500, 0.0f, 6);
    Keys("scaleOverlife").At(500)->SetTemporalOutgoingControlPoint({100.0f, 0.0f});
    graph->SetProperty("scaleOverlife");
    struct Row {
        QPoint offset;
        int hit;
    };
    // The hit area is a square around the centre (103, 78), edges included: 5 off on both axes
    // still hits, 6 off on one axis misses.
    for (const Row row : {Row{{5, 5}, 500}, Row{{-5, -5}, 500}, Row{{6, 0}, -1}, Row{{0, -6}, -1}})
        EXPECT_EQ(graph->KeyFrameAtPoint(QPoint(103, 78) + row.offset), row.hit) << row.offset.x() << row.offset.y();
    // Select it: its outgoing handle at life 600 is drawn at widget (123, 78).
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(103, 78), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QSignalSpy selected(graph.get(), &LifeTimeGraph::SignalSelectedKeyFrameChanged);
    QCoreApplication::sendEvent(graph.get(), &press);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toInt(), 500);
    // The answer is 2 for the outgoing handle and 0 for no handle.
    EXPECT_EQ(graph->HandleAtPoint(QPoint(123 + 4, 78 - 4)), 2);
    EXPECT_EQ(graph->HandleAtPoint(QPoint(123 + 5, 78)), 0);
}

TEST_F(GraphTest, TheSmallerLocationWinsAnOverlapUnlessTheOtherIsSelected)
{
    AddKey("scaleOverlife", 400, 0.0f);
    AddKey("scaleOverlife", 410, 0.0f);
    graph->SetProperty("scaleOverlife");
    // Drawn at graph x 80 and 82: their hit areas share x 80 to 88.
    const QPoint both(83, 78);
    EXPECT_EQ(graph->KeyFrameAtPoint(both), 400);
    // Select 410 outside 400's area; then the overlap answers 410.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(89, 78), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // x 89 is past the area of 400, which ends at 83 + 5 = 88, and inside that of 410, which ends
    // at 85 + 5 = 90.
    QCoreApplication::sendEvent(graph.get(), &press);
    ASSERT_EQ(graph->SelectedLocation(), 410);
    EXPECT_EQ(graph->KeyFrameAtPoint(both), 410);
}

TEST_F(GraphTest, AStaticPropertyIsAFlatLineWithOneSquareAndFilledBelow)
{
    graph->SetProperty("scaleOverlife");
    const float value = boost::get<float>(system->Properties()->StaticValue("scaleOverlife"));
    const int y = graph->ToPixel(500, value).y();
    const QImage image = Grab();
    // The square at life 500: 6 x 6 from the graph point taken as widget point.
    EXPECT_EQ(image.pixelColor(100 + 2, y + 2), QColor(204, 204, 204));
    // The curve row is drawn in the line colour near both edges.
    EXPECT_TRUE(CurveAt(image, 20, y + 3));
    EXPECT_TRUE(CurveAt(image, 190, y + 3));
    // Filled below the line down to the bottom line, nothing filled above.
    EXPECT_EQ(image.pixelColor(50, (y + 3 + 153) / 2), QColor(86, 104, 115));
    EXPECT_NE(image.pixelColor(50, (y + 3) / 2 + 1), QColor(86, 104, 115));
}

TEST_F(GraphTest, EndsAndTailsOfTheCurve)
{
    struct Row {
        int first, last;
        bool startTail, endTail;
    };
    for (const Row row : {Row{0, 1000, false, false}, Row{200, 800, true, true}}) {
        Keys("speedOverlife")
            .Remove(Keys("speedOverlife").Identifiers().empty() ? qvtl::QvID::Null()
                                                                : Keys("speedOverlife").Identifiers()[0]);
        while (!Keys("speedOverlife").IsEmpty())
            Keys("speedOverlife").Remove(Keys("speedOverlife").Identifiers()[0]);
        AddKey("speedOverlife", row.first, 5.0f);
        AddKey("speedOverlife", row.last, 5.0f);
        graph->SetProperty("speedOverlife");
        const QImage image = Grab();
        const int y = graph->ToPixel(0, 5.0f).y() + 3;
        // At value 5 the fill lies below the curve; the curve is flat at y from x 4 to W + 3.
        EXPECT_EQ(image.pixelColor(5, y + 10), QColor(86, 104, 115)) << row.first;
        // x 202 is life 995. In the second row the last keyframe is at 800, so the curve has to
        // run on flat to the edge for the fill to be here; likewise at x 5, life 10, ahead of the
        // keyframe at 200.
        EXPECT_EQ(image.pixelColor(202, y + 10), QColor(86, 104, 115)) << row.first;
        EXPECT_TRUE(CurveAt(image, 30, y)) << row.first;
    }
}

TEST_F(GraphTest, BackgroundCurvesAreDashedAndNeverTheShownKeyOrAGradient)
{
    graph->SetProperty("scaleOverlife");
    AddKey("speedOverlife", 0, -5.0f);
    AddKey("speedOverlife", 1000, -5.0f);
    const int y = graph->ToPixel(0, -5.0f).y() + 3;
    graph->SetOverlayCurves({"speedOverlife", "scaleOverlife", "alphaOverlife"},
                            {QColor(255, 213, 0), QColor(0, 255, 0), QColor(255, 0, 255)});
    const QImage image = Grab();
    int coloured = 0;
    int gaps = 0;
    for (int x = 10; x < 190; ++x) {
        bool dash = false;
        for (const int row : {y - 1, y}) {
            const QColor c = image.pixelColor(x, row);
            // The overlay at 0.75 over the fill has red 0.75 * 255 + 0.25 * 86 = 213 and blue 29;
            // if it covers half the row, still about 149 and 72. The bare fill has red 86 and
            // fails.
            dash = dash || (c.red() > 116 && c.blue() < 95);
            EXPECT_NE(c, QColor(0, 255, 0));
        }
        dash ? ++coloured : ++gaps;
    }
    // Each of the 180 columns counts as either dash or gap, so a solid line would fail on the gaps
    // and a missing one on the dashes.
    EXPECT_GT(coloured, 40);
    EXPECT_GT(gaps, 40) << "dashed";
    // At 0.75 opacity over the fill the colour is mixed, never the pure one.
    for (int x = 10; x < 190; ++x)
        EXPECT_NE(image.pixelColor(x, y), QColor(255, 213, 0));
}

TEST_F(GraphTest, AGradientKeyChangesNothingAndSetObjectSelectsNothing)
{
    graph->SetProperty("scaleOverlife");
    const QImage shown = Grab();
    // A colour property has no curve to draw here, so the call is ignored and the curve shown
    // before stays.
    graph->SetProperty("colorOverlife");
    EXPECT_EQ(Grab(), shown);
    QSignalSpy selected(graph.get(), &LifeTimeGraph::SignalSelectedKeyFrameChanged);
    graph->SetObject(Target());
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(graph->SelectedLocation(), -1);
    // No property after SetObject: nothing is drawn over the window background.
    const QImage empty = Grab();
    EXPECT_NE(empty, shown);
}

TEST_F(GraphTest, HoverDrawsTheMarker)
{
    AddKey("scaleOverlife", 500, 0.0f);
    graph->SetProperty("scaleOverlife");
    EXPECT_EQ(Grab().pixelColor(102, 77), QColor(204, 204, 204));
    QMouseEvent move(QEvent::MouseMove, QPointF(104, 79), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Sent straight to the widget, a move without buttons arrives whether or not mouse tracking is
    // on.
    QCoreApplication::sendEvent(graph.get(), &move);
    const QImage image = Grab();
    // The square covers x 100 to 105 and y 75 to 80. (99, 74) and (106, 81) lie one pixel outside
    // its corners, so it is the hover marker that colours them.
    EXPECT_EQ(image.pixelColor(99, 74), QColor(18, 176, 255));
    EXPECT_EQ(image.pixelColor(106, 81), QColor(18, 176, 255));
}

TEST_F(GraphTest, BelowEightPixelsNothingIsDrawn)
{
    graph->SetProperty("scaleOverlife");
    for (const QSize size : {QSize(7, 157), QSize(207, 7), QSize(1, 1)}) {
        graph->resize(size);
        // The size is not clamped: a width of 1 gives 1 - 7 = -6. Painting and hit tests have to
        // cope with zero and negative graph sizes.
        EXPECT_EQ(graph->GraphWidth(), size.width() - 7);
        EXPECT_EQ(graph->GraphHeight(), size.height() - 7);
        EXPECT_FALSE(Grab().isNull());
        EXPECT_EQ(graph->KeyFrameAtPoint(QPoint(3, 3)), -1);
    }
}

} // namespace

namespace {

TEST(OverlifeEditors, AMetaCastToTheObserverNameFindsTheObserverBase)
{
    const char* const name = "composition::CompositionModelObserver";
    LifeTimeGraph graph(nullptr);
    QObject* object = &graph;
    // The observer is a further base beside the widget, so its address differs from the object's.
    // The static_cast yields the adjusted pointer; a metacast that returned the plain object
    // pointer would fail here.
    EXPECT_EQ(object->qt_metacast(name), static_cast<CompositionModelObserver*>(&graph));
    // For a type that is not a QObject, qobject_cast asks qt_metacast for the declared interface
    // name.
    EXPECT_EQ(qobject_cast<CompositionModelObserver*>(object), static_cast<CompositionModelObserver*>(&graph));
    LifeTimeColor color;
    object = &color;
    EXPECT_EQ(object->qt_metacast(name), static_cast<CompositionModelObserver*>(&color));
    // The class's own name matches only in full, namespaces included.
    EXPECT_EQ(object->qt_metacast("LifeTimeColor"), nullptr);
    EXPECT_EQ(object->qt_metacast("kesp::ui::composition::LifeTimeColor"), &color);
    // Another widget has no such base.
    QWidget plain;
    EXPECT_EQ(static_cast<QObject*>(&plain)->qt_metacast(name), nullptr);
}

} // namespace
