// The time bar in a shown window following a timeline's field changes: values come from the
// model, the playhead is clamped and centred only during navigation, the frame rate alone does
// not repaint, and the controls panel's bar leaves in and out points alone.

#include "support/ShotModelFixture.h"

#include "common/FieldChangeMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/TimelineModel.h"
#include "common/TimelineTime.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/TimeCode.h"
#include "timeline/TimebarGraphicsView.h"
#include "timeline/TimebarItems.h"
#include "timeline/TimelineDurationSpinBox.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsLineItem>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace kesp::ui::common;

namespace {

/// A timeline whose values the test sets directly; moving its playhead answers like the real
/// models, with a current-frame change of a composite shot.
class BarModel : public TimelineModel {
public:
    explicit BarModel(const std::shared_ptr<KespDocument>& document)
        : TimelineModel(ModelCompositeShot, document)
    {
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
    }

    kesp::ledra::AudioVideoSettings Settings() const override { return settings; }
    int PlayheadFrame() const override { return playhead; }
    void SetPlayheadFrame(int frame, bool) override
    {
        playhead = frame;
        Post(2609);
    }
    int InPoint() const override { return in; }
    void SetInPoint(int frame) override { in = frame; }
    int OutPoint() const override { return out; }
    void SetOutPoint(int frame) override { out = frame; }
    int PreviousEditPoint(int frame) const override { return frame; }
    int NextEditPoint(int frame) const override { return frame; }
    int TimeDisplayFormat() const override { return timeFormat; }
    void SetTimeDisplayFormat(int format) override { timeFormat = format; }
    int ObjectPlayheadTime(const qvtl::QvID&) const override { return 0; }
    ObjectTimes ObjectTimeRange(const qvtl::QvID&) const override { return {}; }

    /// A field change naming an unrelated object, with a flag no handler should read.
    void Post(int field)
    {
        FieldChangeMsg message;
        message.type = 2500;
        message.id = qvtl::QvID::Generate();
        message.field = field;
        message.marker = 12345;
        Notify(message);
    }

    kesp::ledra::AudioVideoSettings settings;
    int playhead = 0;
    int in = 0;
    int out = 0;
    int timeFormat = 1000;
};

/// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

template <class View>
class BarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = std::make_shared<BarModel>(document);
        model->in = 5;
        model->out = 40;
        model->playhead = 2;
        view.resize(400, view.height());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.SetModel(std::static_pointer_cast<TimelineModel>(model));
        QApplication::processEvents();
    }

    /// The paints of the view's viewport that a call causes.
    int PaintsOf(const std::function<void()>& call)
    {
        // Repaints already asked for (the bar throttles them) land before the count starts.
        QTest::qWait(50);
        QApplication::processEvents();
        PaintCounter counter(view.viewport());
        call();
        QTest::qWait(30);
        return counter.count;
    }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<BarModel> model;
    View view;
};

using TimebarTest = BarFixture<TimebarGraphicsView>;
using ControlPanelTimebarTest = BarFixture<ControlPanelTimebarGraphicsView>;

/// The scene x of a frame: 40 content units a frame through the content item's zoom.
double SceneX(const TimebarGraphicsView& view, int frame)
{
    return view.ContentItem()->mapToScene(QPointF(frame * 40.0, 0)).x();
}

/// The frame at a scene x, within the bar's length.
int FrameAtScene(const TimebarGraphicsView& view, double x)
{
    return std::clamp(kesp::ui::timeline::FrameAtScenePosition(QPointF(x, 0), view.ContentItem()), 0,
                      view.Length() - 1);
}

struct Shown {
    double frameRate;
    int timeFormat;
    int frameCount;
    int in;
    int out;
    int playhead;

    bool operator==(const Shown& other) const
    {
        return frameRate == other.frameRate && timeFormat == other.timeFormat && frameCount == other.frameCount
            && in == other.in && out == other.out && playhead == other.playhead;
    }
};

void PrintTo(const Shown& s, std::ostream* os)
{
    *os << "{rate " << s.frameRate << ", format " << s.timeFormat << ", count " << s.frameCount << ", in/out " << s.in
        << "/" << s.out << ", playhead " << s.playhead << "}";
}

Shown ShownBy(const TimebarGraphicsView& view)
{
    return Shown{view.FrameRate(), view.TimeFormat(), view.Length(),
                 view.InPoint(),   view.OutPoint(),   view.ShownPlayhead()};
}

} // namespace

TEST_F(TimebarTest, AttachingAModelLoadsItsValues)
{
    EXPECT_EQ(ShownBy(view), (Shown{25.0, 1000, 100, 5, 40, 2}));
    EXPECT_EQ(view.ShownPlayhead(), 2);
    EXPECT_DOUBLE_EQ(view.sceneRect().width(), SceneX(view, 100) - SceneX(view, 0) + 20) << "with the edge margins";
}

TEST_F(TimebarTest, EachFieldRefreshesItsValueFromTheModel)
{
    struct Case {
        int field;
        Shown expected; // after the model changed to rate 50, format 1001, 200 frames, 7/60, frame 30
    };
    // Each case starts from the loaded state {25, 1000, 100, 5, 40, 2} and changes only what
    // its field names.
    const std::vector<Case> cases = {
        {1201, {25.0, 1000, 100, 7, 60, 2}},
        {1202, {25.0, 1000, 100, 7, 60, 2}},
        {2607, {25.0, 1000, 100, 7, 60, 2}},
        {2608, {25.0, 1000, 100, 7, 60, 2}},
        {1203, {25.0, 1000, 100, 5, 40, 30}},
        {2609, {25.0, 1000, 100, 5, 40, 30}},
        {5550, {25.0, 1000, 100, 5, 40, 30}},
        {5551, {25.0, 1000, 100, 5, 40, 30}},
        {1204, {50.0, 1000, 100, 5, 40, 2}},
        {2604, {50.0, 1000, 100, 5, 40, 2}},
        {1205, {25.0, 1000, 200, 5, 40, 2}},
        {2601, {25.0, 1000, 200, 5, 40, 2}},
        {1210, {25.0, 1001, 100, 5, 40, 2}},
        {2618, {25.0, 1001, 100, 5, 40, 2}},
        // Sequence width and audio sample rate: nothing.
        {1206, {25.0, 1000, 100, 5, 40, 2}},
        {2606, {25.0, 1000, 100, 5, 40, 2}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.field);
        // Back to the loaded state: a fresh attach of the original values.
        view.SetModel(nullptr);
        model->settings.SetFrameRate(25.0);
        model->settings.SetFrameCount(100);
        model->timeFormat = 1000;
        model->in = 5;
        model->out = 40;
        model->playhead = 2;
        view.SetModel(std::static_pointer_cast<TimelineModel>(model));
        ASSERT_EQ(ShownBy(view), (Shown{25.0, 1000, 100, 5, 40, 2}));

        model->settings.SetFrameRate(50.0);
        model->settings.SetFrameCount(200);
        model->timeFormat = 1001;
        model->in = 7;
        model->out = 60;
        model->playhead = 30;
        model->Post(each.field);
        EXPECT_EQ(ShownBy(view), each.expected);
        EXPECT_FALSE(view.IsBlocked());
    }
}

TEST_F(TimebarTest, ThePlayheadStaysWithinTheLength)
{
    model->playhead = 500;
    model->Post(2609);
    EXPECT_EQ(view.ShownPlayhead(), 99);

    model->settings.SetFrameCount(0);
    model->Post(2601);
    model->Post(1203);
    EXPECT_EQ(view.ShownPlayhead(), 0);
}

TEST_F(TimebarTest, TheBarCentresOnThePlayheadOnlyWhileTheModelIsBusy)
{
    view.SetScalePower(1.0, false);
    QScrollBar* bar = view.horizontalScrollBar();
    bar->setValue(0);
    const int width = view.viewport()->width();
    const auto x = [this](int frame) { return static_cast<int>(std::lround(SceneX(view, frame))); };
    ASSERT_GT(x(100), 3 * width) << "zoomed in, the length is several views wide";
    const int visible = FrameAtScene(view, width / 2);
    // Still visible: no scrolling at all.
    model->playhead = visible;
    model->Post(2609);
    EXPECT_EQ(bar->value(), 0);
    // Past the right edge, not busy: the playhead handle (40 pixels centred on the playhead)
    // comes to the left edge of the view.
    const int beyond = FrameAtScene(view, 2 * width);
    model->playhead = beyond;
    model->Post(2609);
    EXPECT_EQ(bar->value(), x(beyond) - 20);
    // Busy (a navigation holds the model): centred on the playhead.
    const int far = FrameAtScene(view, 3 * width);
    {
        const TimelineModel::ReentrancyGuard navigation(model);
        model->playhead = far;
        model->Post(5551);
    }
    EXPECT_NEAR(bar->value() + width / 2, x(far), x(far + 1) - x(far) + 2);
    // Back left of the view, not busy: the handle's right edge comes to the right of the view.
    model->playhead = beyond - 1;
    model->Post(2609);
    EXPECT_EQ(bar->value(), x(beyond - 1) + 20 - width);
}

TEST_F(TimebarTest, ARateAloneDoesNotRepaintButATimeFormatDoes)
{
    model->settings.SetFrameRate(30.0);
    EXPECT_EQ(PaintsOf([this] { model->Post(2604); }), 0);
    EXPECT_EQ(view.FrameRate(), 30.0);
    EXPECT_EQ(TimebarRulerItem::MinorTickCount(TimebarRulerItem::TickStep(0.4, view.FrameRate()), view.FrameRate()), 5);

    model->timeFormat = 1001;
    EXPECT_GT(PaintsOf([this] { model->Post(2618); }), 0);
    EXPECT_EQ(view.RulerLabel(45), QStringLiteral("45"));
    model->timeFormat = 1000;
    EXPECT_GT(PaintsOf([this] { model->Post(1210); }), 0);
    EXPECT_EQ(view.RulerLabel(45), QString::fromStdString(kesp::ledra::TimeCode::FromFrame(45, 30.0).ToString()));
    EXPECT_NE(view.RulerLabel(45), QStringLiteral("45"));
}

TEST_F(TimebarTest, TheBlockFlagIsRestoredOrKeptWhenAlreadySet)
{
    SelectionChangedMsg selection(1000, qvtl::QvID::Generate(), qvtl::QvID::Null());
    model->Notify(selection);
    EXPECT_FALSE(view.IsBlocked());

    // Called by a subclass that blocked the observer already: it still acts and leaves it set.
    view.SetBlocked(true);
    model->playhead = 20;
    FieldChangeMsg frame;
    frame.field = 2609;
    view.OnMessage(frame);
    EXPECT_EQ(view.ShownPlayhead(), 20);
    EXPECT_TRUE(view.IsBlocked());
    view.SetBlocked(false);
}

TEST_F(TimebarTest, PressingAndDraggingOnTheBarMovesTheModelsPlayhead)
{
    const int y = view.viewport()->height() / 2;
    const auto frameAt = [this](int viewX) { return std::clamp(view.FrameAtViewX(viewX), 0, view.Length() - 1); };
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(130, y));
    EXPECT_EQ(model->playhead, frameAt(130));
    EXPECT_EQ(view.ShownPlayhead(), frameAt(130));
    // A move with the button held (QTest's move carries no buttons).
    QMouseEvent move(QEvent::MouseMove, QPointF(250, y), view.viewport()->mapToGlobal(QPoint(250, y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    EXPECT_EQ(model->playhead, frameAt(250));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(250, y));
    EXPECT_EQ(view.ShownPlayhead(), frameAt(250));
    // Afterwards the model's changes move the playhead again.
    model->playhead = 9;
    model->Post(2609);
    EXPECT_EQ(view.ShownPlayhead(), 9);
}

TEST_F(ControlPanelTimebarTest, TheControlsPanelBarIgnoresInAndOutPoints)
{
    model->in = 7;
    model->out = 60;
    for (int field : {1201, 1202, 2607, 2608}) {
        model->Post(field);
        EXPECT_EQ(view.InPoint(), 5);
        EXPECT_EQ(view.OutPoint(), 40);
    }
    model->playhead = 30;
    model->Post(2609);
    EXPECT_EQ(view.ShownPlayhead(), 30);
    EXPECT_FALSE(view.IsBlocked());
}

namespace {

class ShotTimebarTest : public zdtest::ShotModelFixture { };

} // namespace

TEST_F(ShotTimebarTest, TheBarFollowsACompositeShotsPlayheadInAndOutPoints)
{
    BuildShot(0, 100);
    TimebarGraphicsView view;
    view.resize(400, view.height());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.SetModel(std::static_pointer_cast<TimelineModel>(model));
    EXPECT_EQ(view.Length(), 100);

    model->SetPlayheadFrame(40, false);
    EXPECT_EQ(view.ShownPlayhead(), 40);
    model->SetInPoint(10);
    model->SetOutPoint(60);
    EXPECT_EQ(view.InPoint(), model->InPoint());
    EXPECT_EQ(view.OutPoint(), model->OutPoint());
    EXPECT_EQ(model->InPoint(), 10);
    model->SetTimeDisplayFormat(1001);
    EXPECT_EQ(view.TimeFormat(), 1001);
}

TEST_F(TimebarTest, WithTheModelGoneMessagesChangeNothing)
{
    const Shown before = ShownBy(view);
    std::weak_ptr<BarModel> watched = model;
    model.reset();
    ASSERT_TRUE(watched.expired());
    FieldChangeMsg message;
    for (int field : {2607, 2609, 2604, 2601, 2618}) {
        message.field = field;
        view.OnMessage(message);
    }
    EXPECT_EQ(ShownBy(view), before);
    EXPECT_FALSE(view.IsBlocked());
}

TEST(TimelineCounterTest, TheMaximumIsTheLastFrameAlsoAfterARateChangeAndNoCallComesBack)
{
    const auto document = std::make_shared<KespDocument>();
    const auto model = std::make_shared<BarModel>(document);
    model->settings.SetFrameCount(250);
    TimelineDurationSpinBox counter(nullptr);
    counter.SetModel(std::static_pointer_cast<TimelineModel>(model));
    EXPECT_EQ(counter.maximum(), 249);
    model->settings.SetFrameRate(30.0);
    model->Post(2604);
    EXPECT_EQ(counter.maximum(), 249) << "not ten hours of frames";
    EXPECT_DOUBLE_EQ(counter.FrameRate(), 30.0);

    // The box's own move reaches the model once and is not answered back into the box.
    QSignalSpy values(&counter, QOverload<int>::of(&QSpinBox::valueChanged));
    counter.setValue(120);
    EXPECT_EQ(model->playhead, 120);
    EXPECT_EQ(values.count(), 1);
    EXPECT_FALSE(counter.IsBlocked());
}
