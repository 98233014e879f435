// Property and key-frame changes reach the model's observers in a fixed order, and nothing is
// posted when nothing changed.

#include "CommandFixture.h"

#include "commands/PropertyEditing.h"
#include "common/NearlyEqual.h"
#include "common/PropertyReference.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/properties/KeyFrame.h"

#include <cmath>
#include <limits>

using namespace kesp::ui::common;
using namespace kesp::ledra;
using zdtest::CommandFixture;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Vector2 = qvtl::matl::QvVector<2, float>;

namespace {

// The tests compare whole logs. Take() returns the recorded lines and empties the log, so each
// comparison covers just what was posted since the previous Take().
class ChangePosting : public CommandFixture {
protected:
    // Binds a key of the fixture's layer to the project. The handle travels as a type-erased
    // object next to its kind, so the two have to agree: a handle of another class fails when it
    // is cast back.
    PropertyReference Reference(const std::string& key) const
    {
        return PropertyReference(project, TypeAssetLayer, LayerObject(), key);
    }
};

using Lines = std::vector<std::string>;

} // namespace

// Runs the whole life of one key frame through PropertyReference and compares the log once at the
// end, so a message that is extra, lost or out of place fails the test.
TEST_F(ChangePosting, KeyFrameOperationsPostTheirMessagesAfterTheChange)
{
    const PropertyReference opacity = Reference("opacity");
    const KeyFramePtr keyFrame = KeyFrame::Create(400, PropertyValue(50.0f), KeyFrame::TemporalLinear);

    opacity.InsertKeyFrame(keyFrame, *model);
    EXPECT_TRUE(Layer().KeyFrames("opacity").Exists(keyFrame->ID()));
    opacity.MoveKeyFrame(keyFrame, 800, *model);
    EXPECT_EQ(keyFrame->Time(), 800);
    opacity.SetKeyFrameValue(keyFrame, PropertyValue(75.0f), *model);
    opacity.SetTemporalType(keyFrame, KeyFrame::TemporalSmooth, *model);
    opacity.SetTemporalIncomingControlPoint(keyFrame, Vector2{-10.0f, 2.0f}, *model);
    opacity.SetTemporalOutgoingControlPoint(keyFrame, Vector2{10.0f, 2.0f}, *model);
    opacity.RemoveKeyFrame(keyFrame, *model);
    opacity.SetStaticValue(PropertyValue(20.0f), *model);

    // Insert, move, remove and the static value post one line each. A change to a key frame's
    // field posts two: first KeyField with the property's key, then Field with the same field
    // number. The numbers follow the calls above: 4001 for the value, 4004 for the type, 4002 for
    // the incoming and 4003 for the outgoing control point.
    EXPECT_EQ(
        log.Take(),
        (Lines{"InsertKey 1500 opacity", "MoveKey 1500 opacity", "KeyField 1500 opacity 4001", "Field 2300 4001",
               "KeyField 1500 opacity 4004", "Field 2300 4004", "KeyField 1500 opacity 4002", "Field 2300 4002",
               "KeyField 1500 opacity 4003", "Field 2300 4003", "RemoveKey 1500 opacity", "Property 1500 opacity"}));
    // The shared pointer keeps the frame alive after its removal, so its ID can still be looked up
    // in the list.
    EXPECT_FALSE(Layer().KeyFrames("opacity").Exists(keyFrame->ID()));
    EXPECT_EQ(boost::get<float>(Layer().StaticValue("opacity")), 20.0f);
}

TEST_F(ChangePosting, UnchangedKeyFrameFieldsPostNothing)
{
    const PropertyReference position = Reference("position");
    const KeyFramePtr keyFrame = KeyFrame::Create(400, PropertyValue(Point3{1.0f, 2.0f, 3.0f}), 1);
    // Set on the frame itself before it is inserted, so that the later call through the reference
    // has a nearly equal point to compare with.
    keyFrame->SetTemporalIncomingControlPoint(Vector2{-5.0f, 1.0f});
    position.InsertKeyFrame(keyFrame, *model);
    // Drops the insertion's own message, so that the check below sees just the five calls that
    // change nothing.
    log.Take();

    position.MoveKeyFrame(keyFrame, 400, *model);
    // In float, 1.0f + 1e-7f rounds to the next value above 1, about 1.00000012. The stored and
    // the new point therefore differ in their bits, and it is the tolerance that makes this no
    // change.
    position.SetKeyFrameValue(keyFrame, PropertyValue(Point3{1.0f + 1e-7f, 2.0f, 3.0f}), *model);
    position.SetTemporalType(keyFrame, KeyFrame::TemporalLinear, *model);
    position.SetTemporalIncomingControlPoint(keyFrame, Vector2{-5.0f + 1e-6f, 1.0f}, *model);
    // The outgoing point was not set on this frame, and a zero vector counts as equal to what it
    // holds.
    position.SetTemporalOutgoingControlPoint(keyFrame, Vector2{}, *model);
    EXPECT_TRUE(log.Take().empty());

    // Another alternative is always a change.
    position.SetKeyFrameValue(keyFrame, PropertyValue(Point2{1.0f, 2.0f}), *model);
    // x and y match the stored 1 and 2, so the switch from a three-part to a two-part point is
    // what counts as the change here.
    EXPECT_EQ(log.Take(), (Lines{"KeyField 1500 position 4001", "Field 2300 4001"}));
}

// One comparison of two property values. The name becomes the suffix of the generated test, so it
// has to be unique and made of letters, digits or underscores.
struct EqualityRow {
    const char* name;
    PropertyValue a;
    PropertyValue b;
    bool equal;
};

class ValueEquality : public ::testing::TestWithParam<EqualityRow> { };

TEST_P(ValueEquality, FollowsTheRuleOfEachAlternative)
{
    EXPECT_EQ(PropertyReference::ValuesEqual(GetParam().a, GetParam().b), GetParam().equal);
}

// NaN compares unequal to itself, so under an exact comparison setting NaN over NaN counts as a
// change.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Single floats and doubles compare exactly, so one step of nextafter is a difference. Points have
// a tolerance: 1000 against 1000.005 is 5e-6 of the value and passes, while 1 against 1.001 is
// 1e-3 and fails. Scales are far stricter: 1e-11 on 100 is a relative 1e-13 and passes, 1e-6 on
// 100 is 1e-8 and fails.
INSTANTIATE_TEST_SUITE_P(
    Rows, ValueEquality,
    ::testing::Values(
        EqualityRow{"IntAgainstFloat", PropertyValue(1), PropertyValue(1.0f), false},
        EqualityRow{"FloatExact", PropertyValue(1.0f), PropertyValue(1.0f), true},
        EqualityRow{"FloatTinyDifference", PropertyValue(1.0f), PropertyValue(std::nextafter(1.0f, 2.0f)), false},
        EqualityRow{"TwoNaNsDiffer", PropertyValue(kNaN), PropertyValue(kNaN), false},
        EqualityRow{"DoubleExact", PropertyValue(2.5), PropertyValue(2.5 + 1e-15), false},
        EqualityRow{"Point2WithinTolerance", PropertyValue(Point2{1.0f, 1.0f}),
                    PropertyValue(Point2{1.0f + 1e-7f, 1.0f}), true},
        EqualityRow{"Point2BeyondTolerance", PropertyValue(Point2{1.0f, 1.0f}), PropertyValue(Point2{1.001f, 1.0f}),
                    false},
        EqualityRow{"Point3WithinTolerance", PropertyValue(Point3{1000.0f, 0.0f, 0.0f}),
                    PropertyValue(Point3{1000.005f, 0.0f, 0.0f}), true},
        EqualityRow{"ScaleWithin1e12", PropertyValue(Scale3D(100.0, 100.0, 100.0)),
                    PropertyValue(Scale3D(100.0 + 1e-11, 100.0, 100.0)), true},
        EqualityRow{"ScaleBeyond1e12", PropertyValue(Scale3D(100.0, 100.0, 100.0)),
                    PropertyValue(Scale3D(100.0 + 1e-6, 100.0, 100.0)), false},
        EqualityRow{"StringsByCodeUnit", PropertyValue(std::wstring(L"a")), PropertyValue(std::wstring(L"a ")), false},
        EqualityRow{"IdentifiersExact", PropertyValue(qvtl::QvID::Null()), PropertyValue(qvtl::QvID::Null()), true}),
    [](const ::testing::TestParamInfo<EqualityRow>& info) { return std::string(info.param.name); });

// The pairs bracket the bound from both sides. Near zero 9e-6 passes and 2e-5 fails; at a million,
// 5 off (5e-6 of the value) passes and 20 off (2e-5) fails. A purely relative rule would refuse 0
// against 9e-6, because that difference is the whole of the larger value.
TEST(NearlyEqualTest, IsRelativeForLargeValuesAndAbsoluteNearZero)
{
    EXPECT_TRUE(NearlyEqual(0.0f, 9e-6f));
    EXPECT_FALSE(NearlyEqual(0.0f, 2e-5f));
    EXPECT_TRUE(NearlyEqual(1.0e6f, 1.0e6f + 5.0f));
    EXPECT_FALSE(NearlyEqual(1.0e6f, 1.0e6f + 20.0f));
    EXPECT_FALSE(NearlyEqual(kNaN, kNaN));
}

// The model is just the receiver of the messages: with a null one the free functions still change
// the layer.
TEST_F(ChangePosting, FreeFunctionsWithoutAModelChangeSilently)
{
    const boost::any object = LayerObject();
    PropertyEditing::SetStaticValueAndNotify(TypeAssetLayer, object, "opacity", PropertyValue(10.0f), nullptr);
    const KeyFramePtr keyFrame = KeyFrame::Create(0, PropertyValue(1.0f), 1);
    PropertyEditing::AddKeyFrameAndNotify(TypeAssetLayer, object, "rotationZ", keyFrame, nullptr);
    PropertyEditing::MoveKeyFrameAndNotify(TypeAssetLayer, object, "rotationZ", keyFrame->ID(), 80, nullptr);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(boost::get<float>(Layer().StaticValue("opacity")), 10.0f);
    // The time is read through the pointer created above, so the list works on that same frame and
    // not on a copy.
    EXPECT_EQ(keyFrame->Time(), 80);

    PropertyEditing::MoveKeyFrameAndNotify(TypeAssetLayer, object, "rotationZ", keyFrame->ID(), 120, model.get());
    PropertyEditing::RemoveKeyFrameAndNotify(TypeAssetLayer, object, "rotationZ", keyFrame, model.get());
    // The free move posts a Field line with 4000 after MoveKey, which the move through
    // PropertyReference in the first test does not.
    EXPECT_EQ(log.Take(), (Lines{"MoveKey 1500 rotationZ", "Field 2300 4000", "RemoveKey 1500 rotationZ"}));
}

TEST_F(ChangePosting, KeyFrameFieldSetterNamesTheFieldAndRefusesWrongTypes)
{
    const boost::any object = LayerObject();
    const KeyFramePtr first = KeyFrame::Create(0, PropertyValue(0.0f), KeyFrame::TemporalManualBezier);
    const KeyFramePtr second = KeyFrame::Create(1000, PropertyValue(10.0f), KeyFrame::TemporalManualBezier);
    // Adding straight to the list posts nothing, so the log is still empty when the setter is
    // first called.
    Layer().KeyFrames("rotationZ").Add(first);
    Layer().KeyFrames("rotationZ").Add(second);

    // The field number selects both what is set and the text that is returned. The value arrives
    // type-erased, so each field needs its own type: a PropertyValue for 4001, a Vector2 for 4002,
    // the enumerator for 4004.
    EXPECT_EQ(PropertyEditing::SetKeyFrameField(TypeAssetLayer, object, "rotationZ", second->ID(), 4001,
                                                PropertyValue(20.0f), model.get()),
              QStringLiteral("Set Keyframe Value"));
    EXPECT_EQ(boost::get<float>(second->Value()), 20.0f);
    EXPECT_EQ(PropertyEditing::SetKeyFrameField(TypeAssetLayer, object, "rotationZ", second->ID(), 4002,
                                                Vector2{-500.0f, 0.0f}, model.get()),
              QStringLiteral("Set Keyframe Incoming Control Point"));
    EXPECT_FLOAT_EQ(second->TemporalIncomingControlPoint().x, -500.0f);
    EXPECT_EQ(PropertyEditing::SetKeyFrameField(TypeAssetLayer, object, "rotationZ", second->ID(), 4004,
                                                KeyFrame::TemporalConstant, model.get()),
              QStringLiteral("Set Keyframe Type"));
    // This path posts KeyField alone, without the Field line that the setters of PropertyReference
    // add.
    EXPECT_EQ(log.Take(),
              (Lines{"KeyField 1500 rotationZ 4001", "KeyField 1500 rotationZ 4002", "KeyField 1500 rotationZ 4004"}));

    // A type-erased value is cast back by its exact type, with no conversion, so the plain int 3
    // is refused where the enumerator was accepted.
    EXPECT_THROW(
        PropertyEditing::SetKeyFrameField(TypeAssetLayer, object, "rotationZ", second->ID(), 4004, 3, model.get()),
        boost::bad_any_cast);
    // The failed cast comes before any change: the type set earlier is still there and nothing was
    // posted.
    EXPECT_EQ(second->TemporalType(), KeyFrame::TemporalConstant);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(ChangePosting, EffectInstancesHearOfChangesWithTheReason)
{
    const std::shared_ptr<EffectInstance> effect = EffectInstance::Create(qvtl::QvID::Null(), 0, 1, L"Blur");
    std::vector<std::pair<std::string, int>> heard;
    // The handler holds `heard` by reference, so the vector has to be alive whenever the effect
    // reports a change.
    effect->SetPropertyChangedHandler(
        [&heard](const EffectInstance&, const std::string& key, int reason) { heard.emplace_back(key, reason); });
    const PropertyReference reference(project, TypeAnyEffect, effect, "amount");
    reference.NotifyObjectOfChange(PropertyReference::ReasonUndo);
    reference.NotifyObjectOfChange(PropertyReference::ReasonRedo);
    // The handler gets the key and the reason as a number: undo arrives as 1 and redo as 2.
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, int>>{{"amount", 1}, {"amount", 2}}));

    // Kinds that are not told; a handle of the wrong class is refused.
    PropertyReference(project, TypeAssetLayer, LayerObject(), "opacity").NotifyObjectOfChange(0);
    EXPECT_THROW(PropertyReference(project, TypeAnyEffect, LayerObject(), "opacity").NotifyObjectOfChange(0),
                 boost::bad_any_cast);
    // An empty handle fails the same cast, so a transition needs a real object even for a mere
    // notification.
    EXPECT_THROW(PropertyReference(project, TypeTransition, boost::any(), "opacity").NotifyObjectOfChange(0),
                 boost::bad_any_cast);
}
