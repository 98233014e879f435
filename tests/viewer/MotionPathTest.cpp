// The motion path of a layer on a real composite shot in an engine view on Mesa's OpenGL: the key
// frame window and its point cache, the refinement of the path on screen, the behaviour window,
// what rebuilds it, and its points, tangent handles and context menu against the real model,
// command processor and undo stack.

#include "ControlFixture.h"

#include "commands/SetFieldCmd.h"
#include "common/CommandProcessor.h"
#include "common/FieldChangeMsg.h"
#include "common/ModelObserverAdaptor.h"
#include "common/PropertyChangeMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "composition/actions/KeyFrameSpatialTypeActionGroup.h"
#include "composition/actions/KeyFrameTypeActionGroup.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameHelper.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/controls/MotionPathControl.h"
#include "viewer/controls/MotionPathPointContextMenu.h"
#include "viewer/controls/MotionPathPointControl.h"
#include "viewer/controls/MotionPathPointHandleControl.h"
#include "viewer/controls/MotionPathSampler.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTest>
#include <QUndoStack>
#include <QWidget>

#include <cmath>

using namespace kesp::ui::viewer;
using kesp::ledra::KeyFrame;
using kesp::ledra::KeyFramePtr;
using kesp::ledra::PropertyValue;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Vector3 = qvtl::matl::QvVector<3, float>;
using Selection = QHash<int, QList<qvtl::QvID>>;

namespace {

// The key under which key frame identifiers are held in a Selection.
constexpr int kKeyFrameKind = 2300;

// Hands the model's field and selection messages to the control manager, as the view does.
class Forwarder : public kesp::ui::common::ModelObserverAdaptor<kesp::ui::common::CommonModel> {
public:
    // While this is null, field messages are recorded but not passed on, and selection messages
    // are ignored.
    std::shared_ptr<ControlManager> manager;
    // Copies of the field messages in the order they arrived. The tangent drag test clears the
    // list and then checks which fields were announced, and in what order.
    std::vector<kesp::ui::common::FieldChangeMsg> fields;
    void OnMessage(const kesp::ui::common::Message& message) override
    {
        // The type is checked before the cast, as a static_cast verifies nothing. The message is
        // recorded first, so it is kept even without a manager.
        if (message.Type() == kesp::ui::common::MsgFieldChange) {
            const auto& field = static_cast<const kesp::ui::common::FieldChangeMsg&>(message);
            fields.push_back(field);
            if (manager)
                manager->OnFieldChange(field);
        } else if (message.Type() == kesp::ui::common::MsgSelectionChanged && manager) {
            manager->Refresh();
        }
    }
};

} // namespace

// Most tests here go BuildLayers, Animate, MakePath, then Select or Paint. Animate writes the key
// frames and connects the forwarder, which makes the controls follow model messages as they would
// in the view. MakePath creates the path control for the first layer, and PointOf finds its point
// controls.
class MotionPathTest : public zdtest::ControlFixture {
protected:
    // The forwarder is a member of this class and is destroyed before those of the base fixture,
    // so it is detached from the model here, while both still exist.
    void TearDown() override { forwarder.SetModel(nullptr); }

    /// Keys the first layer's position at the given times; every key frame gets the spatial
    /// type. The model is reset so that its caches hold them.
    std::vector<KeyFramePtr> Animate(const std::vector<std::pair<int, Point3>>& keys, int spatialType)
    {
        std::vector<KeyFramePtr> made;
        // Adds to the keys already there, so a test that animates twice clears the list in
        // between.
        auto& list = layers[0]->Properties()->KeyFrames("position");
        for (const auto& [time, value] : keys) {
            auto keyFrame = KeyFrame::Create(time, PropertyValue(value), KeyFrame::TemporalLinear);
            keyFrame->SetSpatialType(spatialType);
            list.Add(keyFrame);
            made.push_back(keyFrame);
        }
        model->Reset();
        // Set before the forwarder is attached, so that it does not observe the model without a
        // manager to pass messages to.
        forwarder.manager = manager;
        forwarder.SetModel(model);
        return made;
    }

    std::shared_ptr<MotionPathControl> MakePath()
    {
        // Selects the layer alone before the control is made, so that the path starts out selected
        // and no point is.
        Select({});
        auto path = std::make_shared<MotionPathControl>(ObjectOf(layers[0]), manager);
        // Registered so that the manager can find it, paint it and send it mouse events. Tests
        // that just read values from a path skip this step.
        manager->Register(path);
        return path;
    }

    /// Selects the first layer and the key frames.
    void Select(const std::vector<KeyFramePtr>& keyFrames)
    {
        // Replaces the whole selection. With no key frames given, the key frame entry is not
        // created at all, which the click test tells apart from an empty list.
        Selection selection;
        selection[ObjectOf(layers[0])->DataType()] = {layers[0]->ID()};
        for (const auto& keyFrame : keyFrames)
            selection[kKeyFrameKind].append(keyFrame->ID());
        kesp::ui::common::SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
        // Refreshes the controls directly, so this also works while the forwarder is not attached.
        manager->Refresh();
    }

    void Paint()
    {
        // The image is thrown away. The call matters for its side effect: points and handles have
        // no valid icon rectangle, and so cannot be hit, until they have been drawn.
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        manager->PaintOverlay(painter);
    }

    std::shared_ptr<MotionPathPointControl> PointOf(const MotionPathControl& path, const KeyFramePtr& keyFrame)
    {
        // Compares key frame objects and not times. The result is null when the key frame lies
        // outside the path's window.
        for (const auto& child : path.Children()) {
            auto point = std::dynamic_pointer_cast<MotionPathPointControl>(child);
            if (point && point->KeyFrame() == keyFrame)
                return point;
        }
        return nullptr;
    }

    /// The logical view point of a world point of the first layer.
    QPointF View(const Control& control, const Point3& world)
    {
        // ObjectToView answers in device pixels, so it is divided by the ratio to give the logical
        // pixels that IconRect uses.
        return control.ObjectToView(world) / proxy->DevicePixelRatio();
    }

    static kesp::ui::viewer::MouseState Move(const MouseState& from, int dx, int dy)
    {
        // Each state records where the last one was, so a drag of several steps must feed the
        // returned state into the next call. The left button is held.
        MouseState state = from;
        state.previousX = from.x;
        state.previousY = from.y;
        state.x = from.x + dx;
        state.y = from.y + dy;
        state.leftDown = true;
        return state;
    }

    // Throws boost::bad_get if the key frame holds anything other than a 3D point.
    Point3 ValueOf(const KeyFramePtr& keyFrame) { return boost::get<Point3>(keyFrame->Value()); }
    QUndoStack* Stack() { return document->CommandProcessor().UndoStack(); }

    Forwarder forwarder;
};

TEST(KeyFrameWindowTest, TakesCountEitherSideOfTheTime)
{
    struct Case {
        std::vector<int> times;
        int time;
        int count;
        std::vector<int> expected;
    };
    // The window is centred on the first key frame at or after the time. For 250 that is 300, and
    // one either side gives 200, 300, 400. For 900 the centre falls one past the end, so two
    // either side leaves just 300 and 400.
    const std::vector<int> five{0, 100, 200, 300, 400};
    const Case cases[] = {
        {{}, 0, 3, {}},
        {{500}, 500, 100, {500}},
        {five, 200, 1, {100, 200, 300}},
        {five, 200, 100, five},
        {five, 0, 2, {0, 100, 200}},
        {five, 400, 2, {200, 300, 400}},
        {five, 250, 1, {200, 300, 400}},
        {five, 900, 2, {300, 400}},
        {five, -50, 1, {0, 100}},
        {five, 200, 0, {200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "time " << c.time << " count " << c.count);
        EXPECT_EQ(KeyFrameWindow(c.times, c.time, c.count), c.expected);
    }
}

TEST_F(MotionPathTest, WindowAroundTheNearestKeyFrameAndAPreferenceChange)
{
    BuildLayers(1);
    std::vector<std::pair<int, Point3>> keys;
    for (int i = 0; i < 300; ++i)
        keys.push_back({i * 20, Point3{float(i), 0, 0}});
    Animate(keys, KeyFrame::SpatialLinear);
    // Key frames are 20 ms apart, so 3000 ms is number 150, and 100 either side runs from 50 to
    // 250, both included: 201 times. The point cache holds 2 x 100 = 200.
    model->SetPlayheadFrame(75, false); // 3000 ms: key frame 150
    auto path = MakePath();
    ASSERT_TRUE(path->isSelected());
    EXPECT_EQ(path->MaxKeyFrames(), 100);
    EXPECT_EQ(path->CacheCapacity(), 200u);
    ASSERT_EQ(path->WindowTimes().size(), 201u);
    EXPECT_EQ(path->WindowTimes().front(), 50 * 20);
    EXPECT_EQ(path->WindowTimes().back(), 250 * 20);
    EXPECT_EQ(path->Children().size(), 201u);
    EXPECT_EQ(manager->ControlsOfType(1045, 0).size(), 201u);

    // The preference changed in the user's settings (the private home's store of the editor's
    // organisation), announced with its signal; the store is emptied again at the end.
    struct Store {
        // Saved by the member initialisers, which run before the constructor body sets the new
        // names.
        QString organisation = QCoreApplication::organizationName();
        QString application = QCoreApplication::applicationName();
        Store()
        {
            QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
            QCoreApplication::setApplicationName(QStringLiteral("Zavora Dazezov"));
        }
        ~Store()
        {
            // The key is removed first, while the names still lead to that store. With the old
            // names back, QSettings() would open another one.
            QSettings().remove(QStringLiteral("Options/MotionPathKeyFrames"));
            QCoreApplication::setOrganizationName(organisation);
            QCoreApplication::setApplicationName(application);
        }
    } store;
    ASSERT_TRUE(kesp::ui::common::KespUserPref::SetValue("Options", "MotionPathKeyFrames", 5));
    // Writing the stored value does not reach the path that already exists; that one follows the
    // signal. A path made afterwards reads the store, so both ways are checked.
    emit document->UserPref().MotionPathMaxKeyFramesWasChanged(5);
    EXPECT_EQ(std::make_shared<MotionPathControl>(ObjectOf(layers[0]), manager)->MaxKeyFrames(), 5)
        << "a new path reads the stored preference";
    EXPECT_EQ(path->MaxKeyFrames(), 5);
    // Five either side and the centre make 11 points, and the cache shrinks to 2 x 5 = 10.
    EXPECT_EQ(path->WindowTimes().size(), 11u);
    EXPECT_EQ(path->Children().size(), 11u);
    EXPECT_EQ(path->CacheCapacity(), 10u);
    EXPECT_LE(path->CachedPointCount(), 10u);
    EXPECT_EQ(manager->ControlsOfType(1045, 0).size(), 11u) << "the dropped points left the manager";

    // Out of range counts as 100.
    emit document->UserPref().MotionPathMaxKeyFramesWasChanged(1001);
    EXPECT_EQ(path->MaxKeyFrames(), 100);
    emit document->UserPref().MotionPathMaxKeyFramesWasChanged(0);
    EXPECT_EQ(path->MaxKeyFrames(), 100);
}

TEST_F(MotionPathTest, PointControlsAreReusedFromTheCache)
{
    BuildLayers(1);
    std::vector<std::pair<int, Point3>> keys;
    for (int i = 0; i < 20; ++i)
        keys.push_back({i * 200, Point3{float(i), 0, 0}});
    const auto made = Animate(keys, KeyFrame::SpatialLinear);
    auto path = MakePath();
    // Two either side also sets the point cache to 2 x 2 = 4 entries, few enough for the far
    // window below to push out all the earlier ones.
    path->SetMaxKeyFrames(2);
    const auto first = PointOf(*path, made[1]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(path->WindowTimes(), (std::vector<int>{0, 200, 400}));
    path->Rebuild();
    EXPECT_EQ(PointOf(*path, made[1]), first) << "a key frame seen recently keeps its control";
    // 3600 / 200 = 18, so the window would be 16 to 20 and is cut at the last key frame, 19. Its
    // four new points fill the cache and push out the one held in first.
    model->SetPlayheadFrame(90, false); // 3600 ms: key frame 18
    path->Rebuild();
    EXPECT_EQ(path->WindowTimes(), (std::vector<int>{3200, 3400, 3600, 3800}));
    model->SetPlayheadFrame(0, false);
    path->Rebuild();
    // As first still owns the old control, a new one cannot be given the same address, and the
    // comparison is reliable.
    EXPECT_NE(PointOf(*path, made[1]), first) << "dropped from the cache of 4 in the meantime";
    EXPECT_EQ(path->CachedPointCount(), 4u);
}

TEST_F(MotionPathTest, OneKeyFrameGivesOnePointAndNoPath)
{
    BuildLayers(1);
    Animate({{0, Point3{0, 0, 0}}}, KeyFrame::SpatialLinear);
    auto path = MakePath();
    // A path needs two ends, so a single key frame gives a point to click but no sampler.
    EXPECT_EQ(path->WindowTimes(), std::vector<int>{0});
    EXPECT_EQ(path->Children().size(), 1u);
    EXPECT_EQ(path->SampleKeyFramePath(nullptr), nullptr);
}

TEST_F(MotionPathTest, LinearSegmentsStayWholeBezierOnesAreSplitOnScreen)
{
    BuildLayers(1);
    for (int type : {int(KeyFrame::SpatialLinear), int(KeyFrame::SpatialAutoBezier)}) {
        SCOPED_TRACE(type);
        // The list still holds the keys of the previous round, and Animate would add the new ones
        // to them.
        layers[0]->Properties()->KeyFrames("position").Clear();
        Animate({{0, Point3{-300, -100, 0}}, {2000, Point3{300, 150, 0}}}, type);
        auto path = MakePath();
        const auto sampler = path->SampleKeyFramePath(nullptr);
        ASSERT_NE(sampler, nullptr);
        const auto& samples = sampler->Samples();
        ASSERT_GE(samples.size(), 2u);
        for (const auto& entry : samples)
            EXPECT_TRUE(entry.second.connected);
        // The end samples are the key frames' positions on screen (within a pixel).
        const QPointF a = View(*path, Point3{-300, -100, 0});
        const QPointF b = View(*path, Point3{300, 150, 0});
        ASSERT_TRUE(QRectF(0, 0, 800, 600).contains(a) && QRectF(0, 0, 800, 600).contains(b));
        EXPECT_NEAR(samples.begin()->second.view.x(), a.x(), 1.0);
        EXPECT_NEAR(samples.rbegin()->second.view.y(), b.y(), 1.0);
        // The curve type is the one difference between the rounds: the straight segment keeps its
        // two end samples, and the checks that follow are for the split one.
        if (type == KeyFrame::SpatialLinear) {
            EXPECT_EQ(samples.size(), 2u) << "a straight segment is not split";
            continue;
        }
        EXPECT_GT(samples.size(), 2u);
        // Walks neighbouring samples in time order. Splitting goes on until two neighbours are
        // less than 10 view pixels apart, so that the straight pieces look like a curve.
        for (auto it = samples.begin(), next = std::next(it); next != samples.end(); ++it, ++next) {
            const QLineF span(it->second.view, next->second.view);
            EXPECT_LT(span.length(), 10.0) << it->first << ".." << next->first;
        }
        // All samples are connected, so the path is one move followed by lines, with one element
        // for each sample.
        EXPECT_EQ(sampler->Path().elementCount(), int(samples.size()));
        // Takes this round's path and points out of the manager before the next round registers
        // its own.
        manager->RemoveControlsForObject(layers[0]->ID());
    }
}

TEST_F(MotionPathTest, ASegmentCrossingTheViewIsDrawnOneOutsideBreaksTheStroke)
{
    BuildLayers(1);
    // Both ends far off screen, left and right, the segment across the middle; then a
    // segment wholly above the view.
    Animate({{0, Point3{-3000, 0, 0}},
             {1000, Point3{3000, 0, 0}},
             {2000, Point3{3000, 40000, 0}},
             {3000, Point3{-3000, 40000, 0}}},
            KeyFrame::SpatialManualBezier); // zero tangents: straight, but still refined
    auto path = MakePath();
    // Makes sure the scene is what the test needs: ends left and right of the 800 pixel view, and
    // the last segment above it, where y is negative.
    ASSERT_LT(View(*path, Point3{-3000, 0, 0}).x(), 0.0);
    ASSERT_GT(View(*path, Point3{3000, 0, 0}).x(), 800.0);
    ASSERT_LT(View(*path, Point3{3000, 40000, 0}).y(), 0.0);
    ASSERT_LT(View(*path, Point3{-3000, 40000, 0}).y(), 0.0);
    const auto sampler = path->SampleKeyFramePath(nullptr);
    ASSERT_NE(sampler, nullptr);
    const auto& samples = sampler->Samples();
    // Counted so that the loop cannot pass without having looked at a single visible sample.
    int inside = 0;
    for (const auto& [time, sample] : samples) {
        // The crossing segment's parts off screen break the stroke; its visible part is one
        // connected run.
        if (time > 0 && time < 1000 && QRectF(1, 1, 798, 598).contains(sample.view)) {
            ++inside;
            EXPECT_TRUE(sample.connected) << time;
        }
    }
    EXPECT_GT(inside, 10) << "the crossing segment is refined";
    // 2500 is halfway between 2000 and 3000, the time at which a first split would have added a
    // sample.
    EXPECT_EQ(samples.count(2500), 0u) << "the outside segment is not split";
    EXPECT_FALSE(samples.at(2000).connected);
    EXPECT_FALSE(samples.at(3000).connected);
}

TEST_F(MotionPathTest, AVeryLongVisibleGapStopsAtTheDepthCap)
{
    BuildLayers(1);
    // The ends are 4,000,000 units apart, about 2,000,000 pixels at zoom 0.5, so pieces under 10
    // pixels would need 18 halvings. The 700 s between the keys leave over 2 ms per piece at that
    // depth, so the split does not run out of whole milliseconds first.
    Animate({{0, Point3{-2000000, 0, 0}}, {700000, Point3{2000000, 0, 0}}}, KeyFrame::SpatialManualBezier);
    auto path = MakePath();
    // The notice goes to standard output, so the capture has to start before sampling and be
    // collected right after it.
    testing::internal::CaptureStdout();
    const auto sampler = path->SampleKeyFramePath(nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(sampler, nullptr);
    EXPECT_GT(sampler->DepthCapHits(), 0);
    EXPECT_NE(out.find("recursion exceeds max calls, aborting\n"), std::string::npos);
}

TEST_F(MotionPathTest, BehaviourWindowAndItsEffects)
{
    BuildLayers(2);
    // Works on a copy of the settings that is handed back. The longer shot makes room for the
    // playhead and the layer ends used below.
    auto settings = shot->Settings();
    settings.SetFrameCount(3000);
    shot->SetSettings(settings);
    struct Case {
        int playhead;
        int end;
        int first;
        int last;
    };
    // A frame lasts 40 ms, so playhead 1000 is 40000 ms and the window runs from 10000 to 70000. A
    // layer end at frame 1100 cuts it at 44000. An end at frame 1015 is 40600, which goes down to
    // 40500.
    const Case cases[] = {
        {50, 100, 0, 4000}, // clipped at 0 and at the layer's length
        {1000, 3000, 10000, 70000}, // 30 s either side
        {1000, 1100, 10000, 44000}, // the layer ends first
        {1000, 1015, 10000, 40500}, // the end is taken down to a 500 ms step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playhead);
        layers[0]->SetEndFrame(c.end);
        model->SetPlayheadFrame(c.playhead, false);
        auto path = std::make_shared<MotionPathControl>(ObjectOf(layers[0]), manager);
        const auto times = path->BehaviorSampleTimes();
        ASSERT_FALSE(times.empty());
        EXPECT_EQ(times.front(), c.first);
        EXPECT_EQ(times.back(), c.last);
        // Samples stand 500 ms apart with both ends included: from 10000 to 70000 that is 120
        // steps and 121 times.
        EXPECT_EQ(int(times.size()), (c.last - c.first) / 500 + 1);
    }

    // An enabled behaviour effect on the parent moves the layer; a disabled one does not.
    auto path = std::make_shared<MotionPathControl>(ObjectOf(layers[0]), manager);
    EXPECT_FALSE(path->HasBehaviors());
    layers[0]->SetParentLayerID(layers[1]->ID());
    auto effect = kesp::ledra::EffectInstance::Create(qvtl::QvID::Generate(),
                                                      kesp::ledra::EffectInstance::BehaviorEffect, 1, L"Drift");
    // Disabled before it is added, so the first check sees an effect that is present but switched
    // off.
    effect->SetEnabled(false);
    layers[1]->BehaviorDazezov().PushBack(effect);
    EXPECT_FALSE(path->HasBehaviors());
    effect->SetEnabled(true);
    EXPECT_TRUE(path->HasBehaviors());
    // A parent chain that loops ends the walk.
    layers[1]->SetParentLayerID(layers[0]->ID());
    // With the effect off there is nothing to find on the way, so the walk has to notice by itself
    // that the two layers are each other's parent.
    effect->SetEnabled(false);
    EXPECT_FALSE(path->HasBehaviors());
}

TEST_F(MotionPathTest, RebuildsOnTimeItsPositionAndItsOwnParentChange)
{
    BuildLayers(2);
    Animate({{0, Point3{0, 0, 0}}, {400, Point3{10, 0, 0}}}, KeyFrame::SpatialLinear);
    auto path = MakePath();
    struct Case {
        const char* what;
        std::function<void()> send;
        bool rebuilds;
    };
    // The identifier and the layer are captured by value, because these parameters are gone by the
    // time the returned function runs. The path outlives it and is taken by reference.
    auto field = [&](int id, const std::shared_ptr<kesp::ledra::AbstractLayer>& l) {
        return [&, id, l] {
            kesp::ui::common::FieldChangeMsg message;
            message.field = id;
            // Without a layer the message carries no object: the two time changes concern whatever
            // path is shown.
            if (l) {
                message.id = l->ID();
                message.object = l;
            }
            path->onFieldChange(message);
        };
    };
    auto property = [&](const std::shared_ptr<kesp::ledra::AbstractLayer>& l, const char* key) {
        return [&, l, key] {
            kesp::ui::common::PropertyChangeMsg message;
            message.id = l->ID();
            message.property = key;
            path->onPropertyChange(message);
        };
    };
    std::shared_ptr<kesp::ledra::AbstractLayer> own = layers[0];
    std::shared_ptr<kesp::ledra::AbstractLayer> other = layers[1];
    const Case cases[] = {
        {"sequence time", field(1203, nullptr), true},
        {"shot time", field(2609, nullptr), true},
        {"own parent", field(3004, own), true},
        {"another layer's parent", field(3004, other), false},
        {"another field", field(3005, own), false},
        {"own position", property(own, "position"), true},
        {"own opacity", property(own, "opacity"), false},
        {"another layer's position", property(other, "position"), false},
    };
    // Starts after the last key frame at 400 and grows by 400, so each case looks for a time of
    // its own. A key left unseen by one case turns up with the next rebuild but is not checked
    // again.
    int time = 800;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A key frame added behind the model's back shows only after a rebuild.
        layers[0]
            ->Properties()
            ->KeyFrames("position")
            .Add(KeyFrame::Create(time, PropertyValue(Point3{0, 0, 0}), KeyFrame::TemporalLinear));
        c.send();
        const auto& times = path->WindowTimes();
        // The key went into the list without any message, so finding its time in the window proves
        // that the path was rebuilt.
        EXPECT_EQ(std::find(times.begin(), times.end(), time) != times.end(), c.rebuilds);
        time += 400;
    }
}

TEST_F(MotionPathTest, ClickRulesOfThePoints)
{
    BuildLayers(1);
    const auto k =
        Animate({{0, Point3{-200, 0, 0}}, {400, Point3{0, 0, 0}}, {800, Point3{200, 0, 0}}}, KeyFrame::SpatialLinear);
    auto path = MakePath();
    struct Case {
        // This list and the one called after hold indices into k.
        std::vector<int> before;
        int clicked;
        int modifiers;
        std::vector<int> after; // empty: no key frame selected
    };
    // Without a modifier, a click on an unselected point selects it alone, while a click on a
    // selected one keeps the group, so that the group can be dragged. Shift adds and never takes
    // away. Control toggles: with 0 and 1 selected, clicking 1 leaves 0.
    const Case cases[] = {
        {{1, 2}, 0, 0, {0}},
        {{0, 1, 2}, 1, 0, {0, 1, 2}},
        {{0}, 0, Qt::ControlModifier, {}},
        {{0, 1}, 0, Qt::ShiftModifier, {0, 1}},
        {{0}, 1, Qt::ShiftModifier, {0, 1}},
        {{0, 1}, 2, Qt::ControlModifier, {0, 1, 2}},
        {{0, 1}, 1, Qt::ControlModifier, {0}},
        {{}, 1, Qt::ControlModifier, {1}},
        {{}, 2, 0, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "clicked " << c.clicked << " modifiers " << c.modifiers);
        std::vector<KeyFramePtr> before;
        for (int i : c.before)
            before.push_back(k[i]);
        Select(before);
        const auto point = PointOf(*path, k[c.clicked]);
        ASSERT_NE(point, nullptr);
        MouseState state = At(0, 0);
        state.modifiers = c.modifiers;
        EXPECT_TRUE(point->claimsClick(state));
        const Selection& now = model->Selection();
        if (c.after.empty()) {
            // When the last key frame is toggled off, its entry leaves the selection altogether
            // and is not kept as an empty list.
            EXPECT_FALSE(now.contains(kKeyFrameKind));
        } else {
            QList<qvtl::QvID> expected;
            for (int i : c.after)
                expected.append(k[i]->ID());
            QList<qvtl::QvID> got = now.value(kKeyFrameKind);
            // The order of the identifiers is not part of the rule, so the sizes are compared and
            // then each identifier is looked up.
            EXPECT_EQ(got.size(), expected.size());
            for (const auto& id : expected)
                EXPECT_TRUE(got.contains(id));
        }
        const auto row = model->FindKeyFrameEntry(k[c.clicked]);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(now.value(2111), QList<qvtl::QvID>{row->ID()}) << "the position row is selected";
        EXPECT_TRUE(now.contains(ObjectOf(layers[0])->DataType())) << "the object stays selected";
    }
}

TEST_F(MotionPathTest, DraggingOneOfThreeSelectedPointsMovesAllAtTheirTimesAsOneUndoStep)
{
    BuildLayers(1);
    const auto k = Animate(
        {{0, Point3{-200, 0, 0}}, {400, Point3{0, 50, 0}}, {800, Point3{200, 0, 0}}, {1200, Point3{300, 100, 0}}},
        KeyFrame::SpatialLinear);
    auto path = MakePath();
    Select({k[0], k[1], k[2]});
    ASSERT_TRUE(PointOf(*path, k[1])->isSelected());
    ASSERT_FALSE(PointOf(*path, k[3])->isSelected());
    // Needed before the press: a point can be hit only where it was last drawn.
    Paint();
    const auto pressed = PointOf(*path, k[1]);
    ASSERT_TRUE(pressed->IconRectValid());
    const QPointF centre = pressed->IconRect().center();
    EXPECT_FALSE(pressed->hitTest(-100, -100));
    const MouseState press = At(int(centre.x()), int(centre.y()));
    const std::vector<Point3> before{ValueOf(k[0]), ValueOf(k[1]), ValueOf(k[2]), ValueOf(k[3])};
    // Worked out before anything moves, from the unmoved value of the pressed point. The offset of
    // 30 and -20 is the sum of the two moves below, (10, -5) and (20, -15).
    const Vector3 step = path->DragDelta3D(press.x, press.y, press.x + 30, press.y - 20, before[1]);
    const int entries = Stack()->index();

    QWidget widget;
    widget.resize(50, 50);
    // The manager gets its mouse states directly. This widget takes no part in the drag and is
    // there so that Qt itself also sees the left button go down and, after the moves, up.
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(manager->MousePress(press, qvtl::QvID::Null()));
    // The press collects the selected points that will move together, and the release must empty
    // the list again.
    EXPECT_EQ(pressed->DragGroup().size(), 3u);
    MouseState moved = Move(press, 10, -5);
    EXPECT_TRUE(manager->MouseMove(moved));
    moved = Move(moved, 20, -15);
    EXPECT_TRUE(manager->MouseMove(moved));
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    moved.releaseButton = Qt::LeftButton;
    EXPECT_TRUE(manager->MouseRelease(moved));
    EXPECT_TRUE(pressed->DragGroup().empty());

    EXPECT_EQ(Stack()->index(), entries + 1) << "one undo entry for the drag";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // All three points get the offset worked out for the pressed one, so the shape of the
        // group is kept. The tolerance allows for rounding over two separate moves.
        EXPECT_NEAR(ValueOf(k[i]).x, before[i].x + step.x, 1e-2);
        EXPECT_NEAR(ValueOf(k[i]).y, before[i].y + step.y, 1e-2);
        EXPECT_EQ(k[i]->Time(), i * 400) << "written at its own time";
    }
    EXPECT_EQ(ValueOf(k[3]), before[3]) << "an unselected key frame stays";
    // Writing at the playhead's time could have added a key frame; there are still four.
    EXPECT_EQ(layers[0]->Properties()->KeyFrames("position").Count(), 4);
    // One undo has to bring back all three values, which shows that both moves and all the points
    // share one entry.
    Stack()->undo();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ValueOf(k[i]), before[i]) << i;
}

TEST_F(MotionPathTest, RightReleaseIsNotTakenOthersAre)
{
    BuildLayers(1);
    const auto k = Animate({{0, Point3{0, 0, 0}}, {400, Point3{50, 0, 0}}}, KeyFrame::SpatialLinear);
    auto path = MakePath();
    const auto point = PointOf(*path, k[0]);
    for (int button : {int(Qt::RightButton), int(Qt::LeftButton), int(Qt::MiddleButton)}) {
        MouseState state = At(0, 0);
        state.releaseButton = button;
        // Returns false just for the right button, which leaves that release unclaimed.
        EXPECT_EQ(point->mouseRelease(state), button != Qt::RightButton) << button;
    }
}

TEST_F(MotionPathTest, HandlesFollowSelectionAndTheSpatialType)
{
    BuildLayers(1);
    const auto k =
        Animate({{0, Point3{-100, 0, 0}}, {400, Point3{0, 0, 0}}, {800, Point3{100, 0, 0}}}, KeyFrame::SpatialLinear);
    auto path = MakePath();
    Select({k[1]});
    const auto point = PointOf(*path, k[1]);
    ASSERT_TRUE(point->isSelected());
    EXPECT_TRUE(point->Children().empty()) << "no tangents on a linear key frame";

    // The change goes through a command, whose field message reaches the manager by way of the
    // forwarder. No rebuild or refresh is called here, so the handles must come from that message
    // alone.
    kesp::ui::common::CommonModel::Push(
        model,
        new kesp::ui::common::SetFieldCmd(model, kKeyFrameKind, k[1], 4006,
                                          KeyFrame::KeyFrameSpatialType(KeyFrame::SpatialAutoBezier), boost::any(),
                                          nullptr));
    ASSERT_EQ(point->Children().size(), 2u) << "the spatial type message adds them at once";
    const auto in = std::dynamic_pointer_cast<MotionPathPointHandleControl>(point->Children()[0]);
    const auto out = std::dynamic_pointer_cast<MotionPathPointHandleControl>(point->Children()[1]);
    ASSERT_TRUE(in && out);
    // Side 0 is the incoming tangent and side 1 the outgoing one, in the same order as the
    // children.
    EXPECT_EQ(in->Side(), 0);
    EXPECT_EQ(out->Side(), 1);
    EXPECT_EQ(manager->ControlsOfType(1046, 0).size(), 2u);

    Select({});
    EXPECT_TRUE(point->Children().empty());
    // The handles must leave the manager as well as the point, or it would go on finding controls
    // that are no longer shown.
    EXPECT_TRUE(manager->ControlsOfType(1046, 0).empty());
}

TEST_F(MotionPathTest, TangentDragEditsLiveAndRecordsOneStepAtRelease)
{
    BuildLayers(1);
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        layers[0]->Properties()->KeyFrames("position").Clear();
        const auto k = Animate({{0, Point3{-200, 0, 0}}, {400, Point3{0, 0, 0}}, {800, Point3{200, 0, 0}}},
                               KeyFrame::SpatialAutoBezier);
        k[1]->SetSpatialIncomingControlPoint(Vector3{-60, 0, 0});
        k[1]->SetSpatialOutgoingControlPoint(Vector3{60, 0, 0});
        k[1]->SetSpatialControlPointsLocked(locked);
        auto path = MakePath();
        Select({k[1]});
        const auto point = PointOf(*path, k[1]);
        ASSERT_EQ(point->Children().size(), 2u);
        const auto out = std::dynamic_pointer_cast<MotionPathPointHandleControl>(point->Children()[1]);
        Paint();
        ASSERT_TRUE(out->IconRectValid());
        // The key frame lies at the origin, so the outgoing control point and the place of its
        // handle have the same coordinates.
        const QPointF end = View(*out, Point3{60, 0, 0});
        EXPECT_NEAR(out->IconRect().center().x(), std::trunc(end.x()), 1.0);
        const MouseState press = At(int(out->IconRect().center().x()), int(out->IconRect().center().y()));
        const int entries = Stack()->index();

        ASSERT_TRUE(manager->MousePress(press, qvtl::QvID::Null()));
        EXPECT_EQ(k[1]->SpatialType(), KeyFrame::SpatialManualBezier) << "grabbing makes it manual";
        // This first entry is the change of spatial type made by the press. The drag gets an entry
        // of its own at release.
        EXPECT_EQ(Stack()->index(), entries + 1);
        // Drops the messages sent by the press, so that the list below holds those of the move
        // alone.
        forwarder.fields.clear();
        const MouseState moved = Move(press, 0, -40);
        EXPECT_TRUE(manager->MouseMove(moved));
        // The expected offset comes from the handle's own conversion of view pixels at the control
        // point's depth. The control point started at y 0, so its new y is the offset itself.
        const Vector3 step = out->DragDelta3D(press.x, press.y, moved.x, moved.y, Point3{60, 0, 0});
        const Vector3 outgoing = k[1]->SpatialOutgoingControlPoint();
        EXPECT_NEAR(outgoing.x, 60 + step.x, 1e-3);
        EXPECT_NEAR(outgoing.y, step.y, 1e-3);
        EXPECT_EQ(Stack()->index(), entries + 1) << "the drag itself pushes nothing";
        std::vector<int> announced;
        for (const auto& message : forwarder.fields)
            announced.push_back(message.field);
        if (locked) {
            // 4009 is the outgoing control point, announced first as the one being dragged, and
            // 4008 the incoming one derived from it.
            EXPECT_EQ(announced, (std::vector<int>{4009, 4008}));
            const Vector3 expected =
                kesp::ledra::KeyFrameHelper::CalculateLockedSpatialControlPoint(outgoing, Vector3{-60, 0, 0});
            EXPECT_EQ(k[1]->SpatialIncomingControlPoint(), expected) << "the locked side follows";
        } else {
            EXPECT_EQ(announced, std::vector<int>{4009});
            EXPECT_EQ(k[1]->SpatialIncomingControlPoint(), (Vector3{-60, 0, 0}));
        }
        MouseState release = moved;
        release.releaseButton = Qt::LeftButton;
        EXPECT_TRUE(manager->MouseRelease(release));
        EXPECT_EQ(Stack()->index(), entries + 2);
        EXPECT_EQ(Stack()->undoText(), QStringLiteral("Move Keyframe Spatial Control Point"));
        // The move was already applied live, so the command must have kept the value from the
        // press; going back to the last moved value would undo nothing.
        Stack()->undo();
        EXPECT_EQ(k[1]->SpatialOutgoingControlPoint(), (Vector3{60, 0, 0})) << "undo restores the press value";
        EXPECT_EQ(k[1]->SpatialIncomingControlPoint(), (Vector3{-60, 0, 0}));
        // The second undo takes back the entry made by the press, and the automatic type returns.
        Stack()->undo();
        EXPECT_EQ(k[1]->SpatialType(), KeyFrame::SpatialAutoBezier);
        manager->RemoveControlsForObject(layers[0]->ID());
    }
}

TEST_F(MotionPathTest, ContextMenuStatesFollowTheSelection)
{
    BuildLayers(1);
    const auto k =
        Animate({{0, Point3{-100, 0, 0}}, {400, Point3{0, 0, 0}}, {800, Point3{100, 0, 0}}}, KeyFrame::SpatialLinear);
    auto path = MakePath();
    // contextMenu returns a more general type, and the cast gives access to the action groups and
    // SyncToSelection.
    auto* menu = static_cast<MotionPathPointContextMenu*>(PointOf(*path, k[0])->contextMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(PointOf(*path, k[0])->contextMenu(), menu) << "made once";
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    EXPECT_EQ(
        texts,
        (QStringList{"Temporal Interpolation", "Spatial Interpolation", "Lock Spatial Control Points", "|", "Remove"}));

    struct Case {
        const char* what;
        // Changes the key frames before the selection is made. These changes stay in place for the
        // cases that follow.
        std::function<void()> arrange;
        std::vector<int> selected;
        QString temporal;
        QString spatial;
        bool lockEnabled;
        // One unlocked key frame is enough to clear the check mark, as the last case shows. With
        // nothing selected no key frame speaks against it, and the first case expects the entry
        // enabled and checked.
        bool lockChecked;
        bool removeEnabled;
    };
    // The cases build on each other and must keep their order. Key frame 1 stays temporally smooth
    // from the third case on, so the last two, which select 1 and 2, still show "<None>" for the
    // temporal type. The last one unlocks key frame 2 after the fourth has locked all three.
    const Case cases[] = {
        {"nothing selected", [] {}, {}, "<None>", "<None>", true, true, false},
        {"one linear", [] {}, {0}, "Linear", "Linear", false, false, true},
        {"two temporal types",
         [&] { k[1]->SetTemporalType(KeyFrame::TemporalSmooth); },
         {0, 1},
         "<None>",
         "Linear",
         false,
         false,
         true},
        {"manual and locked",
         [&] {
             for (const auto& keyFrame : k) {
                 keyFrame->SetSpatialType(KeyFrame::SpatialManualBezier);
                 keyFrame->SetSpatialControlPointsLocked(true);
             }
         },
         {1, 2},
         "<None>",
         "Manual Bezier",
         true,
         true,
         true},
        {"manual, one unlocked",
         [&] { k[2]->SetSpatialControlPointsLocked(false); },
         {1, 2},
         "<None>",
         "Manual Bezier",
         true,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        std::vector<KeyFramePtr> selected;
        for (int i : c.selected)
            selected.push_back(k[i]);
        Select(selected);
        menu->SyncToSelection();
        // "<None>" is a real entry that is checked when the selection is empty or mixed, so a
        // checked action exists to ask for its text.
        EXPECT_EQ(menu->TemporalGroup()->checkedAction()->text(), c.temporal);
        EXPECT_EQ(menu->SpatialGroup()->checkedAction()->text(), c.spatial);
        EXPECT_EQ(menu->LockAction()->isEnabled(), c.lockEnabled);
        EXPECT_EQ(menu->LockAction()->isChecked(), c.lockChecked);
        EXPECT_EQ(menu->RemoveAction()->isEnabled(), c.removeEnabled);
        // Entry 1 is the first after "<None>" and can be chosen once there is a key frame to apply
        // it to.
        EXPECT_EQ(menu->TemporalGroup()->actions().at(1)->isEnabled(), !c.selected.empty());
    }
    // The menu syncs itself each time it is about to show.
    Select({});
    // The selection is now empty, but the menu still shows the state of the last sync. Changing
    // the selection does not update it until it is about to show.
    ASSERT_TRUE(menu->RemoveAction()->isEnabled());
    emit menu->aboutToShow();
    EXPECT_FALSE(menu->RemoveAction()->isEnabled());
}

TEST_F(MotionPathTest, EachMenuEntryIsOneUndoStep)
{
    BuildLayers(1);
    const auto k =
        Animate({{0, Point3{-100, 0, 0}}, {400, Point3{0, 0, 0}}, {800, Point3{100, 0, 0}}}, KeyFrame::SpatialLinear);
    auto path = MakePath();
    auto* menu = static_cast<MotionPathPointContextMenu*>(PointOf(*path, k[0])->contextMenu());
    Select({k[0], k[1]});
    menu->SyncToSelection();
    struct Step {
        const char* what;
        std::function<void()> trigger;
        std::function<bool()> done;
    };
    // The steps run in order on the same two key frames. Locking comes after the spatial step has
    // made them manual, and removing comes last because it takes them away: one of the three is
    // left.
    const Step steps[] = {
        {"temporal", [&] { menu->TemporalGroup()->actions().at(6)->trigger(); },
         [&] { return k[0]->TemporalType() == KeyFrame::TemporalConstant && k[1]->IsHold(); }},
        {"spatial", [&] { menu->SpatialGroup()->actions().at(3)->trigger(); },
         [&] { return k[0]->SpatialType() == KeyFrame::SpatialManualBezier; }},
        {"lock",
         [&] {
             // The spatial step changed what the lock entry should show. Triggering toggles the
             // entry, so its state has to be up to date first.
             menu->SyncToSelection();
             menu->LockAction()->trigger();
         },
         [&] { return k[0]->AreSpatialControlPointsLocked() && k[1]->AreSpatialControlPointsLocked(); }},
        {"remove", [&] { menu->RemoveAction()->trigger(); },
         [&] { return layers[0]->Properties()->KeyFrames("position").Count() == 1; }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int entries = Stack()->index();
        step.trigger();
        EXPECT_TRUE(step.done());
        // Two key frames are changed each time, yet the undo stack grows by one.
        EXPECT_EQ(Stack()->index(), entries + 1);
    }
}

TEST_F(MotionPathTest, PaintDrawsThePathAndItsPointsWhereTheyProject)
{
    BuildLayers(1);
    const auto k = Animate({{0, Point3{-300, 0, 0}}, {2000, Point3{300, 0, 0}}}, KeyFrame::SpatialLinear);
    auto path = MakePath();
    Select({k[0]});
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&image);
        manager->PaintOverlay(painter);
    }
    const QPointF a = View(*path, Point3{-300, 0, 0});
    const QPointF b = View(*path, Point3{300, 0, 0});
    // On the line between the points, far from both icons: the faint white line or its shadow.
    const QPoint middle = ((a + b) / 2).toPoint();
    // A few rows around the middle are searched, because the projected line may round to a
    // neighbouring row and its shadow lies beside it.
    bool inked = false;
    for (int dy = -1; dy <= 2; ++dy)
        inked = inked || qAlpha(image.pixel(middle.x(), middle.y() + dy)) > 0;
    EXPECT_TRUE(inked) << middle.x() << "," << middle.y();
    // Eight pixels further down there must be nothing, which rules out a filled area passing as a
    // line.
    EXPECT_EQ(qAlpha(image.pixel(middle.x(), middle.y() + 8)), 0) << "nothing beside the line";
    // The selected point's icon is centred on its projection (within a pixel) and white inside;
    // the other one keeps its unselected grey.
    const auto selected = PointOf(*path, k[0]);
    const auto other = PointOf(*path, k[1]);
    ASSERT_TRUE(selected->IconRectValid() && other->IconRectValid());
    EXPECT_NEAR(selected->IconRect().center().x(), a.x(), 1.0);
    EXPECT_NEAR(selected->IconRect().center().y(), a.y(), 1.0);
    EXPECT_EQ(selected->IconRect().size(), QSizeF(16, 16));
    const QPoint ca = selected->IconRect().center().toPoint();
    const QPoint cb = other->IconRect().center().toPoint();
    // Sampled two pixels beside the centre, where the selected icon is opaque white. The other
    // icon must differ from that.
    EXPECT_EQ(image.pixel(ca.x() + 2, ca.y()), qRgba(255, 255, 255, 255));
    EXPECT_NE(image.pixel(cb.x() + 2, cb.y() - 2), qRgba(255, 255, 255, 255));
}

TEST_F(MotionPathTest, AtRatioTwoTheDoubleIconIsUsedAndHitsAreLogical)
{
    BuildLayers(1, 2.0);
    const auto k = Animate({{0, Point3{0, 0, 0}}, {400, Point3{200, 0, 0}}}, KeyFrame::SpatialLinear);
    auto path = MakePath();
    const auto point = PointOf(*path, k[0]);
    EXPECT_FALSE(point->IconRectValid());
    EXPECT_FALSE(point->hitTest(0, 0)) << "not hit before it is drawn";
    Paint();
    ASSERT_TRUE(point->IconRectValid());
    // The pixmap's own width is in device pixels: 16 logical pixels at ratio 2 need an image 32
    // wide.
    EXPECT_EQ(MotionPathIcon(":/images/images/control-point-disabled.png", 2.0).width(), 32);
    EXPECT_EQ(MotionPathIcon(":/images/images/control-point-disabled.png", 1.0).width(), 16);
    EXPECT_EQ(point->IconRect().size(), QSizeF(16, 16)) << "logical pixels";
    const QRectF r = point->IconRect();
    // The hit area is the icon grown by a quarter to the right and down, tested in device pixels.
    struct Case {
        QPointF logical;
        bool hit;
    };
    // The icon is 16 wide and a quarter more makes 20, so 19.5 from the left hits and 20.5 does
    // not. Nothing is added above or to the left, so one pixel outside that corner misses.
    const Case cases[] = {
        {r.center(), true},
        {r.topLeft() + QPointF(0.5, 0.5), true},
        {r.topLeft() + QPointF(19.5, 19.5), true},
        {r.topLeft() + QPointF(20.5, 10), false},
        {r.topLeft() - QPointF(1, 1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(point->hitTest(int(c.logical.x() * 2), int(c.logical.y() * 2)), c.hit)
            << c.logical.x() << "," << c.logical.y();
}

TEST_F(MotionPathTest, ATangentTooShortOnScreenIsNotDrawn)
{
    BuildLayers(1);
    const auto k = Animate({{0, Point3{-100, 0, 0}}, {400, Point3{0, 0, 0}}, {800, Point3{100, 0, 0}}},
                           KeyFrame::SpatialManualBezier);
    k[1]->SetSpatialOutgoingControlPoint(Vector3{4, 0, 0}); // 2 view pixels at zoom 0.5
    // Long enough to show, at about 20 view pixels, so the two sides of one key frame can be
    // compared.
    k[1]->SetSpatialIncomingControlPoint(Vector3{-40, 0, 0});
    auto path = MakePath();
    Select({k[1]});
    const auto point = PointOf(*path, k[1]);
    ASSERT_EQ(point->Children().size(), 2u);
    const auto in = std::dynamic_pointer_cast<MotionPathPointHandleControl>(point->Children()[0]);
    const auto out = std::dynamic_pointer_cast<MotionPathPointHandleControl>(point->Children()[1]);
    // Confirms that the outgoing tangent really is under 4 pixels long in this view.
    ASSERT_LT(QLineF(View(*out, Point3{0, 0, 0}), View(*out, Point3{4, 0, 0})).length(), 4.0);
    Paint();
    EXPECT_TRUE(in->IconRectValid());
    EXPECT_FALSE(out->IconRectValid()) << "too short to show";
    // A tangent drawn once keeps answering at its last place after it shrinks.
    const QRectF last = in->IconRect();
    // Now half a pixel long and not drawn again. Skipping a draw leaves the last icon rectangle as
    // it was, and hits are still tested against it.
    k[1]->SetSpatialIncomingControlPoint(Vector3{-1, 0, 0});
    Paint();
    EXPECT_EQ(in->IconRect(), last);
    EXPECT_TRUE(in->hitTest(int(last.center().x()), int(last.center().y())));
}

TEST_F(MotionPathTest, ThePathIsCutAtTheNearPlaneAndPointsBehindTheCameraAreNotDrawn)
{
    BuildLayers(1);
    // The layer is made three-dimensional so that it is seen through the camera set below, and its
    // depth matters.
    layers[0]->SetDimensions(kesp::ledra::LayerDimensions_3DPlane);
    auto camera = kesp::glarn::GlarnCamera::CreateDefaultCamera(800, 600, 1.0);
    proxy->ActiveViewState().viewType = 2;
    proxy->SetCamera(camera);
    // The eye sits at z = +zoom looking towards -z: two key frames behind it, one in front.
    const float eye = static_cast<float>(camera->Zoom());
    const auto k =
        Animate({{0, Point3{0, 0, eye + 3000}}, {1000, Point3{50, 0, eye + 2000}}, {2000, Point3{100, 0, eye - 800}}},
                KeyFrame::SpatialManualBezier);
    auto path = MakePath();
    const auto sampler = path->SampleKeyFramePath(path->ViewCamera());
    ASSERT_NE(sampler, nullptr);
    // Checks the scene first: 0 and 1000 are behind the near plane and 2000 is in front, so the
    // first segment lies wholly behind and the second crosses the plane.
    ASSERT_FALSE(camera->IsInFrontNearClipPlane(sampler->PointAtTime(0)));
    ASSERT_FALSE(camera->IsInFrontNearClipPlane(sampler->PointAtTime(1000)));
    ASSERT_TRUE(camera->IsInFrontNearClipPlane(sampler->PointAtTime(2000)));
    const auto& samples = sampler->Samples();
    EXPECT_EQ(samples.count(0), 0u) << "the segment wholly behind lost its samples";
    ASSERT_EQ(samples.count(1000), 1u);
    // The end behind the eye was moved onto the near plane.
    const Point3 cut = samples.at(1000).world;
    // The sample keeps its time of 1000, but its point has moved along the segment: more than 1
    // unit nearer than the key frame at eye + 2000, and not as far as the one at eye - 800.
    EXPECT_LT(cut.z, eye + 2000 - 1.0f);
    EXPECT_GT(cut.z, eye - 800.0f);
    // Points at or behind the eye do not project to usable coordinates, so a segment left uncut
    // could show up here as an infinite or undefined position.
    for (const auto& [time, sample] : samples)
        EXPECT_TRUE(std::isfinite(sample.view.x()) && std::isfinite(sample.view.y())) << time;

    Select({k[0], k[2]});
    Paint();
    EXPECT_FALSE(PointOf(*path, k[0])->IconRectValid()) << "behind the camera";
    EXPECT_TRUE(PointOf(*path, k[2])->IconRectValid());
}

TEST_F(MotionPathTest, ABehaviourEffectAddsTheGreenSampledPath)
{
    BuildLayers(2);
    Animate({{0, Point3{-300, -100, 0}}, {2000, Point3{300, -100, 0}}}, KeyFrame::SpatialLinear);
    auto path = MakePath();
    auto render = [&] {
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Paints the path control directly and not through the manager.
        path->paintOverlay(painter, nullptr, Control::Matrix4d());
        return image;
    };
    auto greenPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // White, grey and black have equal red and green, so they fail the test: for 100
                // it asks whether 100 > 220. Faint green pixels still count, as any alpha above 0
                // will do.
                count += qAlpha(p) > 0 && qGreen(p) > 2 * qRed(p) + 20 ? 1 : 0;
            }
        return count;
    };
    // Measured before the effect is added, so the later count can come from nothing but the
    // sampled path.
    EXPECT_EQ(greenPixels(render()), 0);
    auto effect = kesp::ledra::EffectInstance::Create(qvtl::QvID::Generate(),
                                                      kesp::ledra::EffectInstance::BehaviorEffect, 1, L"Drift");
    layers[0]->BehaviorDazezov().PushBack(effect);
    ASSERT_TRUE(path->HasBehaviors());
    const auto sampled = path->SampleBehaviorPath(nullptr);
    ASSERT_NE(sampled, nullptr);
    EXPECT_GE(sampled->Samples().size(), 2u);
    EXPECT_GT(greenPixels(render()), 100) << "the simulated motion is drawn in green";
}

TEST_F(MotionPathTest, APositionOfAnotherTypeRaisesBadGet)
{
    BuildLayers(1);
    Animate({{0, Point3{0, 0, 0}}, {400, Point3{10, 0, 0}}}, KeyFrame::SpatialLinear);
    MotionPathSampler::Context context;
    // A stand-alone context needs a view function too, but these checks evaluate points in world
    // space, so a constant will do.
    context.toView = [](const Point3&) { return QPointF(); };
    context.properties = layers[0]->Properties();
    context.positionName = "position";
    context.kind = 1203; // read as a clip's 2D position, but the value is 3D
    MotionPathSampler sampler(context, false);
    // The stored type is not converted: the mismatch leaves PointAtTime as an exception that the
    // caller has to handle.
    EXPECT_THROW(sampler.PointAtTime(0), boost::bad_get);
    // The kind changes together with the property, so this time the mismatch is a plain number
    // where a point is read.
    context.kind = 1701;
    context.positionName = "opacity"; // a float
    MotionPathSampler other(context, false);
    EXPECT_THROW(other.PointAtTime(0), boost::bad_get);
}
