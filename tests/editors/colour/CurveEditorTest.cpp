// The tone-curve editor of a Curves effect, shown on a composite shot with a real effect and driven
// by mouse events: the plot's coordinates and spline, what a press does where, the undo entries of
// each gesture, the animated and static channels, the presets and what the editor follows.

#include "inspector/editors/colour/CurveWidget.h"
#include "inspector/editors/colour/TonalRangeCurveWidget.h"

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/PropertyChangeMsg.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "support/SentMouse.h"
#include "support/ShotModelFixture.h"

#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <cmath>
#include <functional>
#include <vector>

using namespace kesp;
using namespace kesp::ui::common;
using Point2 = qvtl::matl::QvPoint<2, float>;

namespace {

// The plot of the normal-size editor (227 x 232): left 12, top 7, right 219, bottom 214.
constexpr double Left = 12, Top = 7, Right = 219, Bottom = 214;

QPoint Pixel(double x, double y)
{
    return QPoint(int(std::lround(Left + (Right - Left) * x)), int(std::lround(Bottom - (Bottom - Top) * y)));
}

QPointF Curve(const QPoint& pixel)
{
    return QPointF((pixel.x() - Left) / (Right - Left + 1), (Bottom - pixel.y() + 1) / (Bottom - Top + 1));
}

// The natural cubic spline through (0, 0), (0.5, 0.7), (1, 1), worked by hand: the middle second
// derivative M solves (1/3) M = (0.3 - 0.7) / 0.5 - 0.7 / 0.5 = -0.8, so M = -2.4.
double HandSpline(double u)
{
    const double m = -2.4, h = 0.5;
    if (u <= 0.5) {
        const double b = u / h;
        return b * 0.7 + h * h / 6 * (b * b * b - b) * m;
    }
    const double b = (u - 0.5) / h, a = 1 - b;
    return a * 0.7 + b * 1.0 + h * h / 6 * (a * a * a - a) * m;
}

class CurveEditorTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 100, [this] {
            effect = ledra::EffectInstance::Create(ledra::BuiltIn2DPluginQvID::Curves2DPluginID,
                                                   ledra::EffectInstance::VisualEffect, 1, L"Curves");
            effect->Properties()->CreateProperty("channels", ledra::PropertyValue(0), 0);
            for (const char* name : ledra::Curves2DInstanceData::ChannelPropertyNames)
                effect->Properties()->CreateProperty(name, ledra::PropertyValue(false),
                                                     ledra::PropertyManager::Flag_CanAnimate);
            effect->SetParent(layer->ID(), shot->ID(), 0);
            layer->Dazezov().PushBack(effect);
        });
        SetPoints({{0, 0}, {0.5f, 0.7f}, {1, 1}});
        editor = std::make_unique<TonalRangeCurveWidget>();
        editor->SetEffect(effect);
        editor->SetModel(model);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        ASSERT_EQ(Plot()->size(), QSize(227, 232));
    }

    void TearDown() override { editor.reset(); }

    ledra::MotionPathPtr Path(int channel = 0) const
    {
        return std::dynamic_pointer_cast<ledra::Curves2DInstanceData>(effect->EffectInstanceData())->CurvePath(channel);
    }
    CurveWidget* Plot() const { return editor->Curve(); }
    QUndoStack* Stack() const { return document->CommandProcessor().UndoStack(); }

    /// Replaces the master curve's points without an undo step and shows them.
    void SetPoints(const std::vector<Point2>& points)
    {
        const auto path = Path();
        while (!path->Points().IsEmpty())
            path->Points().Erase(0);
        for (const Point2& point : points)
            path->Points().PushBack(ledra::PathPoint::Create(path->ID(), point));
        if (editor)
            Plot()->SetPath(path);
        if (Stack())
            Stack()->clear();
    }

    Point2 At(std::size_t index, int time = 0) const
    {
        return boost::get<Point2>(Path()->Points().At(index)->Properties()->ValueAtTime("position", false, time));
    }

    std::vector<Point2> Positions() const
    {
        std::vector<Point2> positions;
        for (std::size_t i = 0; i < Path()->Points().Count(); ++i)
            positions.push_back(At(i, Plot()->Time()));
        return positions;
    }

    void Press(const QPoint& at)
    {
        zdtest::SendMouse(Plot(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    }
    void Move(const QPoint& at) { zdtest::SendMouse(Plot(), QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void Release(const QPoint& at)
    {
        zdtest::SendMouse(Plot(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

    ledra::EffectInstancePtr effect;
    std::unique_ptr<TonalRangeCurveWidget> editor;
};

TEST(CurveMapping, BothMapsAndTheSplineThroughThreePoints)
{
    CurveWidget widget;
    widget.resize(227, 232);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    EXPECT_EQ(widget.PlotRect(), QRect(QPoint(12, 7), QPoint(219, 214)));
    EXPECT_EQ(widget.CurveToPixel(QPointF(0, 0)), QPointF(12, 214));
    EXPECT_EQ(widget.CurveToPixel(QPointF(1, 1)), QPointF(219, 7));
    EXPECT_EQ(widget.CurveToPixel(QPointF(0.5, 0.7)), QPointF(115.5, 214 - 207 * 0.7));
    // The reverse divides by the width and height (208), so it is not the exact inverse.
    EXPECT_EQ(widget.PixelToCurve(QPointF(219, 7)), QPointF(207.0 / 208, 1.0));
    EXPECT_EQ(widget.PixelToCurve(QPointF(12, 214)), QPointF(0, 1.0 / 208));
}

TEST_F(CurveEditorTest, TheSampledCurveFollowsTheSplineIsFlatOutsideItsEndsAndClamped)
{
    // 1e-6: the points are single-precision floats (0.7f), the hand values exact.
    const QVector<QPointF> samples = Plot()->SampleCurve(100);
    ASSERT_FALSE(samples.isEmpty());
    for (const QPointF& sample : samples)
        EXPECT_NEAR(sample.y(), HandSpline(sample.x()), 1e-6) << sample.x();

    SetPoints({{0.2f, 0.3f}, {0.5f, 1.0f}, {0.8f, 0.1f}});
    const QVector<QPointF> flat = Plot()->SampleCurve(100);
    EXPECT_EQ(flat.front(), QPointF(0, 0.3f));
    EXPECT_EQ(flat.back(), QPointF(1, 0.1f));
    for (const QPointF& sample : flat) {
        EXPECT_GE(sample.y(), 0.0);
        EXPECT_LE(sample.y(), 1.0) << "the overshoot past the top point is clamped";
    }

    // Points closer than 0.005 are one, at the lower y; non-finite and negative x are left out.
    SetPoints({{0, 0}, {0.5f, 0.7f}, {0.503f, 0.4f}, {-1, 0.5f}, {NAN, 0.5f}, {0.6f, INFINITY}, {1, 1}});
    const QVector<QPointF> shown = Plot()->DisplayPoints();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_NEAR(shown[1].y(), 0.4, 1e-6);
}

TEST_F(CurveEditorTest, PressesSelectMoveAddOrDoNothingByTheirDistance)
{
    // Columns of the points (0, 0), (0.4, 0.3), (0.4758, 0.6), (1, 1): 12, 94, 110, 219.
    const std::vector<Point2> points{{0, 0}, {0.4f, 0.3f}, {0.4758f, 0.6f}, {1, 1}};
    struct Row {
        const char* what;
        QPoint press;
        int selected; // index of the selected point; 4 for a new one, -1 for none
        bool moved;
    };
    const Row rows[] = {
        {"within 1 pixel selects", Pixel(0.4, 0.3), 1, false},
        {"5 pixels beside moves it to the mouse", QPoint(99, 152), 1, true},
        {"9 pixels beside moves it", QPoint(21, 150), 0, true},
        {"10 pixels from every column adds", QPoint(22, 150), 4, false},
        {"a tie goes to the column on the right", QPoint(102, 120), 2, true},
        {"far and inside adds", QPoint(160, 100), 4, false},
        {"far and outside does nothing", QPoint(160, 225), -1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetPoints(points);
        Press(row.press);
        const auto selected = Plot()->SelectedPoint();
        if (row.selected < 0) {
            EXPECT_FALSE(selected);
            EXPECT_EQ(Stack()->count(), 0);
        } else {
            ASSERT_TRUE(selected);
            EXPECT_EQ(Path()->Points().IndexOf(selected), std::size_t(row.selected));
            EXPECT_EQ(Stack()->count(), row.selected == 4 || row.moved ? 1 : 0);
            const auto position = boost::get<Point2>(selected->Properties()->StaticValue("position"));
            if (row.moved || row.selected == 4) {
                EXPECT_FLOAT_EQ(position.x, float(Curve(row.press).x()));
                EXPECT_FLOAT_EQ(position.y, float(Curve(row.press).y()));
            } else {
                EXPECT_EQ(position, points[std::size_t(row.selected)]);
            }
        }
        Release(row.press);
        EXPECT_EQ(Path()->Points().Count(), row.selected == 4 ? 5u : 4u);
    }
}

TEST_F(CurveEditorTest, ACaretDragChangesOnlyX)
{
    SetPoints({{0, 0.2f}, {1, 0.9f}});
    // The caret of the first point lies under the plot at x = 0.
    Press(QPoint(12, 226));
    ASSERT_TRUE(Plot()->SelectedPoint());
    EXPECT_EQ(Stack()->count(), 0) << "a press outside the plot does not move the point";
    Move(QPoint(60, 180));
    Release(QPoint(60, 180));
    EXPECT_FLOAT_EQ(At(0).x, float(Curve(QPoint(60, 180)).x()));
    EXPECT_FLOAT_EQ(At(0).y, 0.2f);
    EXPECT_DOUBLE_EQ(Plot()->FirstX(), At(0).x);
}

TEST_F(CurveEditorTest, DraggingPastANeighbourStopsShortOnTwoPointsAndRemovesOnThree)
{
    SetPoints({{0, 0}, {1, 1}});
    zdtest::SendDrag(Plot(), Pixel(1, 1), QPoint(5, 7));
    EXPECT_EQ(Path()->Points().Count(), 2u);
    EXPECT_FLOAT_EQ(At(1).x, 0.01f);

    SetPoints({{0, 0}, {0.5f, 0.7f}, {1, 1}});
    Press(Pixel(0.5, 0.7));
    Move(QPoint(230, 69));
    EXPECT_FLOAT_EQ(At(1).x, -1.0f) << "marked while the button is held";
    EXPECT_EQ(Plot()->DisplayPoints().size(), 2);
    Release(QPoint(230, 69));
    EXPECT_EQ(Path()->Points().Count(), 2u);
    ASSERT_EQ(Stack()->count(), 1);
    Stack()->undo();
    ASSERT_EQ(Path()->Points().Count(), 3u);
    EXPECT_EQ(At(1), (Point2{0.5f, 0.7f})) << "back at its index with its value";
}

TEST_F(CurveEditorTest, TheDrawnCurvePassesWithinAPixelOfItsSamples)
{
    Plot()->SetBackgroundColor(Qt::white);
    Plot()->SetGridColor(Qt::white);
    Plot()->SetIdentityLineColor(Qt::white);
    Plot()->SetCurveColor(Qt::red);
    const QImage image = Plot()->grab().toImage();
    for (const int column : {30, 60, 90, 140, 170, 200}) {
        const double y = Bottom - (Bottom - Top) * HandSpline((column - Left) / (Right - Left));
        int nearest = 1000;
        for (int row = 0; row < image.height(); ++row) {
            const QColor pixel = image.pixelColor(column, row);
            if (pixel.red() > 200 && pixel.green() < 160)
                nearest = std::min(nearest, int(std::lround(std::abs(row - y))));
        }
        EXPECT_LE(nearest, 1) << "column " << column;
    }
}

TEST_F(CurveEditorTest, EachGestureIsOneEditCurveEntry)
{
    // Click on an empty spot and drag: undo removes the point, redo restores its last place.
    zdtest::SendDrag(Plot(), QPoint(160, 100), QPoint(170, 90));
    ASSERT_EQ(Stack()->count(), 1);
    EXPECT_EQ(Stack()->text(0), QStringLiteral("Edit Curve"));
    ASSERT_EQ(Path()->Points().Count(), 4u);
    const Point2 placed = At(3);
    EXPECT_FLOAT_EQ(placed.x, float(Curve(QPoint(170, 90)).x()));
    Stack()->undo();
    EXPECT_EQ(Path()->Points().Count(), 3u);
    Stack()->redo();
    ASSERT_EQ(Path()->Points().Count(), 4u);
    EXPECT_EQ(At(3), placed);

    // Click, drag off the curve, release: one entry that changes nothing.
    SetPoints({{0, 0}, {0.5f, 0.7f}, {1, 1}});
    zdtest::SendDrag(Plot(), QPoint(160, 100), QPoint(235, 100));
    EXPECT_EQ(Stack()->count(), 1);
    EXPECT_EQ(Path()->Points().Count(), 3u);
    Stack()->undo();
    EXPECT_EQ(Path()->Points().Count(), 3u);
    Stack()->redo();
    EXPECT_EQ(Path()->Points().Count(), 3u);

    // Two drags of the same point: two entries.
    SetPoints({{0, 0}, {0.5f, 0.7f}, {1, 1}});
    zdtest::SendDrag(Plot(), Pixel(0.5, 0.7), Pixel(0.5, 0.8));
    zdtest::SendDrag(Plot(), Pixel(0.5, 0.8), Pixel(0.5, 0.9));
    EXPECT_EQ(Stack()->count(), 2);

    // With merging off every step is its own entry.
    SetPoints({{0, 0}, {0.5f, 0.7f}, {1, 1}});
    document->CommandProcessor().SetMergeEnabled(false);
    zdtest::SendDrag(Plot(), Pixel(0.5, 0.7), Pixel(0.5, 0.9), Qt::NoModifier, 4);
    EXPECT_EQ(Stack()->count(), 4);
    document->CommandProcessor().SetMergeEnabled(true);
}

TEST_F(CurveEditorTest, AnAnimatedChannelIsKeyedAtTheFrameAndAStaticOneIsNot)
{
    const std::string switchName = ledra::Curves2DInstanceData::PropertyNameForChannel(0);
    model->SetPlayheadFrame(10, false);
    const int time = model->ObjectTimeRange(effect->ID()).playheadTime;
    Plot()->SetTime(time);
    Plot()->UpdatePoints();
    effect->Properties()->KeyFrames(switchName).Set(0, ledra::PropertyValue(false));
    ASSERT_FALSE(effect->Properties()->IsStatic(switchName));
    const auto mid = Path()->Points().At(1);
    ledra::KeyFrameList& midKeys = mid->Properties()->KeyFrames("position");

    // No key at the frame: a "position" key and a switch key (true); undo removes both.
    zdtest::SendDrag(Plot(), Pixel(0.5, 0.7), Pixel(0.5, 0.9));
    ASSERT_TRUE(midKeys.Exists(time));
    EXPECT_NEAR(boost::get<Point2>(midKeys.At(time)->Value()).y, Curve(Pixel(0.5, 0.9)).y(), 1e-6);
    ASSERT_TRUE(effect->Properties()->KeyFrames(switchName).Exists(time));
    EXPECT_TRUE(boost::get<bool>(effect->Properties()->KeyFrames(switchName).At(time)->Value()));
    EXPECT_EQ(boost::get<Point2>(mid->Properties()->StaticValue("position")), (Point2{0.5f, 0.7f}));
    ASSERT_EQ(Stack()->count(), 1);
    Stack()->undo();
    EXPECT_FALSE(midKeys.Exists(time));
    EXPECT_FALSE(effect->Properties()->KeyFrames(switchName).Exists(time));

    // A key at the frame: only its value changes.
    midKeys.Set(time, ledra::PropertyValue(Point2{0.5f, 0.6f}));
    Plot()->UpdatePoints();
    const std::size_t keyCount = midKeys.Count();
    zdtest::SendDrag(Plot(), Pixel(0.5, 0.6), Pixel(0.5, 0.3));
    EXPECT_EQ(midKeys.Count(), keyCount);
    EXPECT_NEAR(boost::get<Point2>(midKeys.At(time)->Value()).y, Curve(Pixel(0.5, 0.3)).y(), 1e-6);
    EXPECT_FALSE(effect->Properties()->KeyFrames(switchName).Exists(time));
    Stack()->undo();
    EXPECT_EQ(boost::get<Point2>(midKeys.At(time)->Value()), (Point2{0.5f, 0.6f}));

    // A static channel: the static value only.
    effect->Properties()->KeyFrames(switchName).Clear();
    midKeys.Clear();
    ASSERT_TRUE(effect->Properties()->IsStatic(switchName));
    zdtest::SendDrag(Plot(), Pixel(0.5, 0.7), Pixel(0.5, 0.9));
    EXPECT_EQ(midKeys.Count(), 0u);
    EXPECT_NEAR(boost::get<Point2>(mid->Properties()->StaticValue("position")).y, Curve(Pixel(0.5, 0.9)).y(), 1e-6);
}

TEST_F(CurveEditorTest, PresetsAreOneEntryEach)
{
    struct Row {
        const char* toolTip;
        const char* text;
        std::vector<Point2> points;
    };
    const Row rows[] = {
        {"Default", "Curve Preset 1", {{0, 0}, {1, 1}}},
        {"S-Curve", "Curve Preset 2", {{0, 0}, {0.266932f, 0.213439f}, {0.625498f, 0.640316f}, {1, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.toolTip);
        SetPoints({{0, 0.1f}, {0.3f, 0.9f}, {0.6f, 0.2f}, {1, 0.5f}});
        QToolButton* button = nullptr;
        for (QToolButton* candidate : editor->findChildren<QToolButton*>())
            if (candidate->toolTip() == QString::fromLatin1(row.toolTip))
                button = candidate;
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(Positions(), row.points);
        ASSERT_EQ(Stack()->count(), 1);
        EXPECT_EQ(Stack()->text(0), QString::fromLatin1(row.text));
        Stack()->undo();
        EXPECT_EQ(Path()->Points().Count(), 4u);
    }
}

TEST_F(CurveEditorTest, TheFirstEditTurnsTheSwitchOnForGood)
{
    const std::string switchName = ledra::Curves2DInstanceData::PropertyNameForChannel(0);
    ASSERT_FALSE(boost::get<bool>(effect->Properties()->StaticValue(switchName)));
    zdtest::SendDrag(Plot(), Pixel(0.5, 0.7), Pixel(0.5, 0.9));
    EXPECT_TRUE(boost::get<bool>(effect->Properties()->StaticValue(switchName)));
    Stack()->undo();
    EXPECT_TRUE(boost::get<bool>(effect->Properties()->StaticValue(switchName)));
}

TEST_F(CurveEditorTest, ItFollowsTheChannelAndThePlayheadAndIgnoresOtherCurves)
{
    // Another channel's curve at the same frame.
    effect->Properties()->SetStaticValue("channels", ledra::PropertyValue(2));
    PropertyChangeMsg channel;
    channel.type = TypeVisualEffect;
    channel.id = effect->ID();
    channel.object = effect;
    channel.property = "channels";
    model->Notify(channel);
    EXPECT_EQ(Plot()->Path(), Path(2));

    // Playback rereads keyframed points.
    effect->Properties()->SetStaticValue("channels", ledra::PropertyValue(0));
    model->Notify(channel);
    const auto mid = Path()->Points().At(1);
    model->SetPlayheadFrame(0, false);
    const int early = model->ObjectTimeRange(effect->ID()).playheadTime;
    model->SetPlayheadFrame(20, false);
    const int late = model->ObjectTimeRange(effect->ID()).playheadTime;
    ASSERT_NE(early, late);
    mid->Properties()->KeyFrames("position").Set(early, ledra::PropertyValue(Point2{0.5f, 0.2f}));
    mid->Properties()->KeyFrames("position").Set(late, ledra::PropertyValue(Point2{0.5f, 0.9f}));
    model->SetPlayheadFrame(0, true);
    EXPECT_NEAR(Plot()->DisplayPoints()[1].y(), 0.2, 1e-6);
    model->SetPlayheadFrame(20, true);
    EXPECT_EQ(Plot()->Time(), late);
    EXPECT_NEAR(Plot()->DisplayPoints()[1].y(), 0.9, 1e-6);

    // Points of another curve of the effect, or of a mask, refresh nothing.
    const int refreshes = editor->RefreshCount();
    for (const auto& point : {Path(1)->Points().At(0), ledra::PathPoint::Create(qvtl::QvID::Generate(), Point2{})}) {
        PropertyChangeMsg other;
        other.type = TypePathPoint;
        other.id = point->ID();
        other.object = point;
        other.property = "position";
        model->Notify(other);
    }
    EXPECT_EQ(editor->RefreshCount(), refreshes);
}

} // namespace

// The frame, grid and tone bars are drawn once and kept through a drag; a colour, a resize or a
// new size draws them again, and what is shown always has the current colours and places.
TEST_F(CurveEditorTest, TheFixedPictureIsKeptThroughADragAndRedrawnWhenItsLookChanges)
{
    // The frame's left edge runs down column Left - 2 between the grid's rows: at row 50 it is
    // the grid colour whatever the curve does.
    const auto frameColour = [this] { return Plot()->grab().toImage().pixelColor(int(Left) - 2, 50); };
    Plot()->SetGridColor(QColor(0, 200, 0));
    EXPECT_EQ(frameColour(), QColor(0, 200, 0));
    const int first = Plot()->BackgroundRenders();

    // A drag step repaints the curve over the kept picture.
    Press(Pixel(0.5, 0.7));
    Move(Pixel(0.5, 0.2));
    const QImage dragged = Plot()->grab().toImage();
    Release(Pixel(0.5, 0.2));
    EXPECT_EQ(Plot()->BackgroundRenders(), first) << "a drag draws no fixed picture";
    EXPECT_EQ(dragged.pixelColor(int(Left) - 2, 50), QColor(0, 200, 0));
    EXPECT_NEAR(At(1).y, Curve(Pixel(0.5, 0.2)).y(), 1e-6);

    struct Change {
        const char* what;
        std::function<void()> apply;
        QPoint probe; // a pixel of the frame after the change
        QColor expected;
    };
    const std::vector<Change> changes = {
        {"the grid colour", [this] { Plot()->SetGridColor(QColor(200, 0, 0)); }, QPoint(int(Left) - 2, 50),
         QColor(200, 0, 0)},
        {"the background colour", [this] { Plot()->SetBackgroundColor(QColor(10, 20, 30)); }, QPoint(2, 2),
         QColor(10, 20, 30)},
        // The large editor's plot is 483 x 488: its frame's right edge is column 483 - 8 + 2.
        {"the size", [this] { editor->SetLarge(true); }, QPoint(483 - 8 + 2, 50), QColor(200, 0, 0)},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const int before = Plot()->BackgroundRenders();
        change.apply();
        const QImage shown = Plot()->grab().toImage();
        EXPECT_EQ(Plot()->BackgroundRenders(), before + 1);
        EXPECT_EQ(shown.pixelColor(change.probe), change.expected);
    }
}

// A point is marked by a white ring of 4 x 4 pixels round 2 x 2 black ones, at the whole pixels
// below the square's corner (the point's pixel less 2), wherever the point falls between pixels.
TEST_F(CurveEditorTest, EachPointIsMarkedByAWhiteRingRoundBlack)
{
    Plot()->SetBackgroundColor(QColor(90, 90, 90));
    Plot()->SetGridColor(QColor(90, 90, 90));
    Plot()->SetIdentityLineColor(QColor(90, 90, 90));
    Plot()->SetCurveColor(QColor(90, 90, 90));
    SetPoints({{0, 0}, {0.2113f, 0.3377f}, {0.5f, 0.7f}, {0.7391f, 0.61f}, {1, 1}});
    const QImage image = Plot()->grab().toImage();
    for (const QPointF& point : {QPointF(0.2113f, 0.3377f), QPointF(0.5f, 0.7f), QPointF(0.7391f, 0.61f)}) {
        SCOPED_TRACE(QStringLiteral("%1, %2").arg(point.x()).arg(point.y()).toStdString());
        const double px = Left + (Right - Left) * point.x(), py = Bottom - (Bottom - Top) * point.y();
        const int x = int(std::floor(px - 2)), y = int(std::floor(py - 2));
        for (int dy = 0; dy < 4; ++dy) {
            for (int dx = 0; dx < 4; ++dx) {
                const bool inner = dx >= 1 && dx <= 2 && dy >= 1 && dy <= 2;
                EXPECT_EQ(image.pixelColor(x + dx, y + dy), inner ? QColor(Qt::black) : QColor(Qt::white))
                    << dx << ", " << dy;
            }
        }
        EXPECT_EQ(image.pixelColor(x - 1, y + 1), QColor(90, 90, 90)) << "nothing left of the ring";
        EXPECT_EQ(image.pixelColor(x + 4, y + 2), QColor(90, 90, 90)) << "nothing right of it";
    }
    // The pressed point: a ring of 6 x 6 round 4 x 4 of the curve's colour, at its pixel less 3.
    Plot()->SetCurveColor(QColor(0, 0, 255));
    Press(Pixel(0.7391, 0.61));
    ASSERT_NE(Plot()->SelectedPoint(), nullptr);
    const QImage pressed = Plot()->grab().toImage();
    Release(Pixel(0.7391, 0.61));
    const double px = Left + (Right - Left) * 0.7391f, py = Bottom - (Bottom - Top) * 0.61f;
    const int x = int(std::floor(px - 3)), y = int(std::floor(py - 3));
    for (int dy = 0; dy < 6; ++dy) {
        for (int dx = 0; dx < 6; ++dx) {
            const bool inner = dx >= 1 && dx <= 4 && dy >= 1 && dy <= 4;
            EXPECT_EQ(pressed.pixelColor(x + dx, y + dy), inner ? QColor(0, 0, 255) : QColor(Qt::white))
                << dx << ", " << dy;
        }
    }
}
