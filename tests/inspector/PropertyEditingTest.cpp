// The property editing service: unchanged values push nothing, a gesture is one undo entry, and
// values land at the owner's own time.

#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/PropertyEditing.h"

#include <QTest>
#include <QUndoStack>
#include <QWidget>

#include <cmath>
#include <limits>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Vector2 = qvtl::matl::QvVector<2, float>;
using Vector3 = qvtl::matl::QvVector<3, float>;
using Matrix = qvtl::matl::QvMatrix<4, 4, float>;

// Runs the editing service against a real document, layer and undo stack from the base fixture,
// and adds a mask with path points so that owners other than layers can be edited too.
class PropertyEditingTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        // The mask is built inside the callback because it needs the layer's identifier, and layer
        // is already set there. The tests later use the second point, which lies at (100, 0).
        BuildShot(10, 90, [this] {
            mask = Mask::Create(layer->ID(), L"Mask 1");
            for (const Point2& at : {Point2{0, 0}, Point2{100, 0}, Point2{100, 100}})
                mask->Path()->Points().PushBack(PathPoint::Create(mask->Path()->ID(), at));
            layer->Masks().PushBack(mask);
        });
    }

    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    std::shared_ptr<TimelineModel> Timeline() const { return model; }
    // Passes the layer as a pointer to its base class, which is the pointer type the owner takes
    // for layers, rather than the concrete type the fixture holds.
    PropertyEditing::PropertyOwner LayerOwner() const { return std::shared_ptr<AbstractLayer>(layer); }
    PropertyManager& Properties() { return *layer->Properties(); }
    // Reads through ValueAtTime, so it gives the static value or the one interpolated between key
    // frames. The get throws if the property does not hold a float.
    float OpacityAt(int time) const { return boost::get<float>(layer->Properties()->ValueAtTime("opacity", time)); }

    /// The mouse release that ends an editing gesture.
    void EndGesture() { QTest::mouseRelease(&gestureWidget, Qt::LeftButton); }

    std::shared_ptr<Mask> mask;
    // Never shown and tied to no editor; it is just a target for the mouse release.
    QWidget gestureWidget;
};

// Elements are numbered 0 to 15, so the diagonal of the 4x4 matrix is 0, 5, 10 and 15, the
// multiples of 5.
Matrix Identity()
{
    Matrix m;
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return m;
}

// Changes one element by its flat number: 5 lies on the diagonal and replaces a 1, 3 lies off it
// and replaces a 0.
Matrix IdentityWith(int element, float value)
{
    Matrix m = Identity();
    m[element] = value;
    return m;
}

// One row of the equality table: pushes tells whether moving from current to candidate must add an
// undo entry.
struct EqualityCase {
    const char* name;
    PropertyValue current;
    PropertyValue candidate;
    bool pushes;
};

} // namespace

TEST_F(PropertyEditingTest, ValueEqualityDecidesWhetherAStepIsPushed)
{
    // NaN is unequal even to itself, so setting it again counts as a change.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Plain numbers compare exactly, down to the last bit. Points, vectors, orientations and
    // matrices allow a difference relative to their size: 100 against 100.0004 differs by 4e-6 of
    // the value and passes the 1e-5 limit, 100.01 differs by 1e-4 and does not. Scales use 1e-12:
    // 1e-11 on 100 is 1e-13 and passes, 1e-7 on 100 is 1e-9 and does not.
    const std::vector<EqualityCase> cases = {
        {"same float", PropertyValue(0.5f), PropertyValue(0.5f), false},
        {"float one step up", PropertyValue(0.5f), PropertyValue(std::nextafter(0.5f, 1.0f)), true},
        {"NaN float", PropertyValue(nan), PropertyValue(nan), true},
        {"same double", PropertyValue(0.25), PropertyValue(0.25), false},
        {"double in the last bit", PropertyValue(0.25), PropertyValue(std::nextafter(0.25, 1.0)), true},
        {"same int", PropertyValue(3), PropertyValue(3), false},
        {"same unsigned", PropertyValue(3u), PropertyValue(3u), false},
        {"other unsigned", PropertyValue(3u), PropertyValue(4u), true},
        {"same bool", PropertyValue(true), PropertyValue(true), false},
        {"point within 1e-5", PropertyValue(Point3{100, 0, 0}), PropertyValue(Point3{100.0004f, 0, 0}), false},
        {"point beyond 1e-5", PropertyValue(Point3{100, 0, 0}), PropertyValue(Point3{100.01f, 0, 0}), true},
        {"2D point within", PropertyValue(Point2{1, 2}), PropertyValue(Point2{1.000001f, 2}), false},
        {"2D vector within", PropertyValue(Vector2{1, 2}), PropertyValue(Vector2{1, 2.00001f}), false},
        {"3D vector beyond", PropertyValue(Vector3{1, 2, 3}), PropertyValue(Vector3{1, 2, 3.01f}), true},
        {"orientation within", PropertyValue(Orientation3D(10, 20, 30)), PropertyValue(Orientation3D(10, 20, 30.0001f)),
         false},
        {"orientation beyond", PropertyValue(Orientation3D(10, 20, 30)), PropertyValue(Orientation3D(10, 20, 30.1f)),
         true},
        {"scale within 1e-12", PropertyValue(Scale3D(100, 100, 100)), PropertyValue(Scale3D(100, 100, 100 + 1e-11)),
         false},
        // Close enough for the float tolerance, not for the scale's tighter one.
        {"scale beyond 1e-12", PropertyValue(Scale3D(100, 100, 100)), PropertyValue(Scale3D(100, 100, 100 + 1e-7)),
         true},
        {"matrix within", PropertyValue(Identity()), PropertyValue(IdentityWith(5, 1.000001f)), false},
        {"matrix beyond", PropertyValue(Identity()), PropertyValue(IdentityWith(3, 0.01f)), true},
        {"same text", PropertyValue(std::wstring(L"abc")), PropertyValue(std::wstring(L"abc")), false},
        {"longer text", PropertyValue(std::wstring(L"abc")), PropertyValue(std::wstring(L"abcd")), true},
        {"same identifier", PropertyValue(layer->ID()), PropertyValue(layer->ID()), false},
    };
    int probe = 0;
    for (const EqualityCase& each : cases) {
        SCOPED_TRACE(each.name);
        // A fresh key for each case keeps the value left by one case from becoming the current
        // value of the next.
        const std::string key = "probe" + std::to_string(probe++);
        Properties().CreateProperty(key, each.current, PropertyManager::Flag_CanAnimate);
        // Entries pile up on the stack from case to case, so each case looks at the difference and
        // not at the total.
        const int before = Stack().count();
        PropertyEditing::SetValueAtFrame(Timeline(), LayerOwner(), key, 0, each.candidate, QStringLiteral("Probe"));
        EXPECT_EQ(Stack().count() - before, each.pushes ? 1 : 0);
        // Each case is its own gesture.
        EndGesture();
    }
}

TEST_F(PropertyEditingTest, AValueOfAnotherAlternativeAlwaysCountsAsChanged)
{
    // Equal numbers of other types are not the same value: the step goes on to the command,
    // which refuses a value of the wrong type, so nothing lands in the undo stack.
    const std::vector<std::pair<PropertyValue, PropertyValue>> cases = {
        {PropertyValue(1.0f), PropertyValue(1)},
        {PropertyValue(1.0), PropertyValue(1.0f)},
        {PropertyValue(1), PropertyValue(1u)},
        {PropertyValue(Point3{1, 2, 3}), PropertyValue(Vector3{1, 2, 3})},
    };
    int probe = 0;
    for (const auto& [current, candidate] : cases) {
        const std::string key = "other" + std::to_string(probe++);
        SCOPED_TRACE(key);
        Properties().CreateProperty(key, current, PropertyManager::Flag_CanAnimate);
        // The exception shows that the step got past the equality check: had 1.0f and the int 1
        // counted as equal, the call would have returned quietly.
        EXPECT_ANY_THROW(
            PropertyEditing::SetValueAtFrame(Timeline(), LayerOwner(), key, 0, candidate, QStringLiteral("Probe")));
    }
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(PropertyEditingTest, AnUnchangedValuePushesNothing)
{
    // The layer's opacity is 100 already. Besides pushing nothing, the call must not leave a key
    // frame at 400 behind, which would make the property animated.
    PropertyEditing::SetValueAtFrame(Timeline(), LayerOwner(), "opacity", 400, PropertyValue(100.0f),
                                     QStringLiteral("Opacity"));
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_TRUE(Properties().IsStatic("opacity"));
}

TEST_F(PropertyEditingTest, ADragIsOneUndoEntryNamedAfterKindAndLabel)
{
    // The steps run from 99 down to 75 with no mouse release between them, so they all belong to
    // one gesture.
    for (int step = 1; step <= 25; ++step)
        PropertyEditing::SetValueAtFrame(Timeline(), LayerOwner(), "opacity", 400, PropertyValue(100.0f - step),
                                         QStringLiteral("Opacity"));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Asset Layer Opacity"));
    EXPECT_EQ(OpacityAt(400), 75.0f);
    // Undo goes back to the value before the gesture, not to the 76 of the step before last, and
    // redo goes straight to the final 75.
    Stack().undo();
    EXPECT_EQ(OpacityAt(400), 100.0f);
    Stack().redo();
    EXPECT_EQ(OpacityAt(400), 75.0f);
}

TEST_F(PropertyEditingTest, AnAnimatedPropertyGetsAKeyFrameWhereItHasNone)
{
    KeyFrameList& list = Properties().KeyFrames("opacity");
    // Linear from 0 at time 0 to 100 at 1000 gives 40 at time 400, so setting 10 there is a change
    // and needs a third key frame.
    list.Add(KeyFrame::Create(0, PropertyValue(0.0f), KeyFrame::TemporalLinear));
    list.Add(KeyFrame::Create(1000, PropertyValue(100.0f), KeyFrame::TemporalLinear));
    PropertyEditing::SetValueAtFrame(Timeline(), LayerOwner(), "opacity", 400, PropertyValue(10.0f),
                                     QStringLiteral("Opacity"));
    ASSERT_EQ(list.Count(), 3);
    ASSERT_TRUE(list.At(400));
    EXPECT_EQ(boost::get<float>(list.At(400)->Value()), 10.0f);
    // The interpolated value at a key-less time counts as the current one.
    PropertyEditing::SetValueAtFrame(Timeline(), LayerOwner(), "opacity", 700, OpacityAt(700),
                                     QStringLiteral("Opacity"));
    EXPECT_EQ(list.Count(), 3);
    // Undo takes the added key frame out again rather than only resetting its value.
    Stack().undo();
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(PropertyEditingTest, SetValueLandsAtThePlayheadInTheOwnersOwnTime)
{
    // The layer starts at frame 10; the playhead at frame 30 is 20 frames into the layer.
    model->SetPlayheadFrame(30, false);
    // 20 frames at 25 frames per second are 800 ms. Frame 30 of the shot would be 1200 ms, so the
    // two times cannot be confused below.
    const int layerTime = KespTime::FrameToMilliseconds(20, 25.0);
    ASSERT_EQ(model->ObjectPlayheadTime(layer->ID()), layerTime);
    // The property has to be animated for this test, since a static value carries no time to
    // check. At 800 ms the curve reads about 24, so 55 is a real change.
    KeyFrameList& list = Properties().KeyFrames("rotationZ");
    list.Add(KeyFrame::Create(0, PropertyValue(0.0f), KeyFrame::TemporalLinear));
    list.Add(KeyFrame::Create(3000, PropertyValue(90.0f), KeyFrame::TemporalLinear));

    PropertyEditing::SetValue(Timeline(), LayerOwner(), "rotationZ", PropertyValue(55.0f));
    ASSERT_EQ(Stack().count(), 1);
    // Labelled with the row (a 2D layer's "rotationZ" row reads "Rotation"), not the key.
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Asset Layer Rotation"));
    ASSERT_TRUE(list.At(layerTime));
    EXPECT_EQ(boost::get<float>(list.At(layerTime)->Value()), 55.0f);
    // No key frame may stand at the playhead's time in the shot, which is what a missing
    // conversion to layer time would produce.
    EXPECT_FALSE(list.At(KespTime::FrameToMilliseconds(30, 25.0)));
}

TEST_F(PropertyEditingTest, MasksAndPathPointsTakeTheTimeOfTheirLayer)
{
    model->SetPlayheadFrame(30, false);
    const int layerTime = KespTime::FrameToMilliseconds(20, 25.0);
    const std::shared_ptr<PathPoint> point = mask->Path()->Points().At(1);
    // One key frame at 0 is enough to make each property animated, so the edits below have to add
    // key frames whose time can be checked.
    mask->Properties()->KeyFrames("feather").Add(KeyFrame::Create(0, PropertyValue(0.0f), KeyFrame::TemporalLinear));
    point->Properties()
        ->KeyFrames("position")
        .Add(KeyFrame::Create(0, PropertyValue(Point2{100, 0}), KeyFrame::TemporalLinear));

    PropertyEditing::SetValue(Timeline(), mask, "feather", PropertyValue(3.0f));
    // Ends the first edit's gesture, so the mask and the point each get an undo entry of their
    // own.
    EndGesture();
    PropertyEditing::SetValue(Timeline(), point, "position", PropertyValue(Point2{50, 50}));
    EXPECT_EQ(Stack().count(), 2);
    // Neither the mask nor the point has a start of its own here; both land at 800 ms, the time
    // within the layer that holds them.
    EXPECT_TRUE(mask->Properties()->KeyFrames("feather").At(layerTime));
    EXPECT_TRUE(point->Properties()->KeyFrames("position").At(layerTime));
}

TEST_F(PropertyEditingTest, SetValueOfAPropertyWithoutARowIsLabelledWithItsName)
{
    // The new property has no row to take a label from, so the undo text falls back to the key
    // itself.
    Properties().CreateProperty("unshownProbe", PropertyValue(1.0f), PropertyManager::Flag_CanAnimate);
    PropertyEditing::SetValue(Timeline(), LayerOwner(), "unshownProbe", PropertyValue(2.0f));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Asset Layer unshownProbe"));
}

TEST_F(PropertyEditingTest, SetValueWithLabelAlwaysPushesAKeyFrameOfTheCurrentValue)
{
    KeyFrameList& list = Properties().KeyFrames("opacity");
    // A static property becomes animated with the static value keyed.
    PropertyEditing::SetValueWithLabel(Timeline(), LayerOwner(), "opacity", 400, QStringLiteral("Opacity"));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Asset Layer Opacity"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(boost::get<float>(list.At(400)->Value()), 100.0f);
    // With no key frame to take a type from, the new one gets the list's default interpolation.
    EXPECT_EQ(list.At(400)->TemporalType(), list.DefaultTemporalType());
    EndGesture();

    // Where a key frame stands already, the step is still pushed and leaves the value as it was.
    PropertyEditing::SetValueWithLabel(Timeline(), LayerOwner(), "opacity", 400, QStringLiteral("Opacity"));
    EXPECT_EQ(Stack().count(), 2);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(boost::get<float>(list.At(400)->Value()), 100.0f);
    // Each call pushed its own entry, so it takes two undos to get back. Removing the only key
    // frame makes the property static again.
    Stack().undo();
    Stack().undo();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(Properties().IsStatic("opacity"));
}

TEST_F(PropertyEditingTest, ErrorsReachTheCallerWithNothingPushed)
{
    // All three ways into the service are tried with an unknown key. Each has to throw before it
    // pushes, or the stack would hold an entry for an edit that never took place.
    EXPECT_ANY_THROW(PropertyEditing::SetValueAtFrame(Timeline(), LayerOwner(), "noSuchProperty", 0,
                                                      PropertyValue(1.0f), QStringLiteral("X")));
    EXPECT_ANY_THROW(PropertyEditing::SetValue(Timeline(), LayerOwner(), "noSuchProperty", PropertyValue(1.0f)));
    EXPECT_ANY_THROW(
        PropertyEditing::SetValueWithLabel(Timeline(), LayerOwner(), "noSuchProperty", 0, QStringLiteral("X")));
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(PropertyEditingTest, OwnersAreDescribedByKindIdentifierAndProperties)
{
    const std::shared_ptr<PathPoint> point = mask->Path()->Points().At(1);
    struct Case {
        PropertyEditing::PropertyOwner owner;
        int kind;
        qvtl::QvID id;
        PropertyManagerPtr properties;
    };
    // One owner of each kind. The layer is cast to its base class, while the mask and the point go
    // in as they are.
    const std::vector<Case> cases = {
        {std::shared_ptr<AbstractLayer>(layer), TypeAssetLayer, layer->ID(), layer->Properties()},
        {mask, TypeMask, mask->ID(), mask->Properties()},
        {point, TypePathPoint, point->ID(), point->Properties()},
    };
    for (const Case& each : cases) {
        const PropertyEditing::OwnerInfo info = PropertyEditing::MakeOwnerInfo(each.owner);
        EXPECT_EQ(info.dataType, each.kind);
        EXPECT_EQ(info.id, each.id);
        // Compares pointers: the edit has to reach the owner's own property manager, not one with
        // equal contents.
        EXPECT_EQ(info.properties, each.properties);
    }
    // The owner travels in the pointer type the commands cast back: a mask's edit runs.
    PropertyEditing::SetValueAtFrame(Timeline(), mask, "feather", 0, PropertyValue(4.0f), QStringLiteral("Feather"));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(boost::get<float>(mask->Properties()->ValueAtTime("feather", 0)), 4.0f);
}
