// A Curves effect carries five curves of its own: made with the effect, copied with it (fresh
// identifiers unless kept), made again when it is read, and found by number.

#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace kesp::ledra;

namespace {

// The cast gives null both when an effect has no instance data and when its data is of another
// type, so the first test asserts the result before using it. Later chained calls such as
// CurvesOf(*effect)->CurvePath(1) depend on the effect being a Curves effect.
std::shared_ptr<Curves2DInstanceData> CurvesOf(const EffectInstance& effect)
{
    return std::dynamic_pointer_cast<Curves2DInstanceData>(effect.EffectInstanceData());
}

} // namespace

TEST(Curves2DInstanceData, ACurvesEffectHasFiveStraightOpenCurvesOwnedByIt)
{
    const auto effect =
        EffectInstance::Create(BuiltIn2DPluginQvID::Curves2DPluginID, EffectInstance::VisualEffect, 1, L"Curves");
    const auto curves = CurvesOf(*effect);
    ASSERT_TRUE(curves);
    // Equal identifiers would collapse in this set, so a final size of 5 proves that no two curves
    // share one.
    std::unordered_set<qvtl::QvID> ids;
    for (int number = 0; number < Curves2DInstanceData::CurveCount; ++number) {
        const MotionPathPtr curve = curves->CurvePath(number);
        ASSERT_TRUE(curve) << number;
        EXPECT_EQ(curve->ParentID(), effect->ID());
        EXPECT_EQ(curve->Type(), MotionPath::Curve);
        EXPECT_FALSE(curve->IsClosed());
        EXPECT_EQ(curve->Points().Count(), 2u);
        ids.insert(curve->ID());
    }
    EXPECT_EQ(ids.size(), 5u);
    // Valid numbers run from 0 to 4. The values -1 and 5 sit just outside each end, and a number
    // out of range must give a null curve, not an exception or a neighbouring curve.
    for (const int outside : {-1, 5, 100})
        EXPECT_FALSE(curves->CurvePath(outside)) << outside;

    // Instance data depends on the plug-in identifier: a newly generated one matches no Curves
    // effect, so the pointer stays null.
    const auto blur = EffectInstance::Create(qvtl::QvID::Generate(), EffectInstance::VisualEffect, 1, L"Blur");
    EXPECT_FALSE(blur->EffectInstanceData());
}

TEST(Curves2DInstanceData, CopiesGetTheirOwnCurvesAndReadEffectsGetNewOnes)
{
    const auto effect =
        EffectInstance::Create(BuiltIn2DPluginQvID::Curves2DPluginID, EffectInstance::VisualEffect, 1, L"Curves");
    const auto fresh = EffectInstance::Copy(*effect, 0);
    const auto kept = EffectInstance::Copy(*effect, CopyOption_KeepIdentifiers);
    for (int number = 0; number < Curves2DInstanceData::CurveCount; ++number) {
        const auto source = CurvesOf(*effect)->CurvePath(number);
        const auto freshCurve = CurvesOf(*fresh)->CurvePath(number);
        const auto keptCurve = CurvesOf(*kept)->CurvePath(number);
        // Both the object and its identifier must differ. A copy that shared the curve objects
        // would let an edit of one effect change the other.
        EXPECT_NE(freshCurve, source);
        EXPECT_NE(freshCurve->ID(), source->ID());
        EXPECT_EQ(freshCurve->ParentID(), fresh->ID());
        EXPECT_EQ(keptCurve->ID(), source->ID());
        // The kept copy has the same identifier as its source, so comparing the parent with
        // effect->ID() is right here, while the fresh copy's curves must point to the fresh
        // effect.
        EXPECT_EQ(keptCurve->ParentID(), effect->ID());
    }

    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    const XmlNode element = effect->Serialize(root);
    const auto read = EffectInstance::CreateFromXml(element);
    ASSERT_TRUE(CurvesOf(*read));
    // Number 4 is the last curve. Its parent equals the identifier of the written effect, so
    // reading keeps that identifier and hands it on to the curves.
    EXPECT_EQ(CurvesOf(*read)->CurvePath(4)->ParentID(), effect->ID());
}

TEST(Curves2DInstanceData, EditedCurvesAreWrittenAndReadBackAndOlderEffectsReadStraightOnes)
{
    const auto effect =
        EffectInstance::Create(BuiltIn2DPluginQvID::Curves2DPluginID, EffectInstance::VisualEffect, 1, L"Curves");
    const MotionPathPtr red = CurvesOf(*effect)->CurvePath(1);
    // Index 1 lies between the two end points, so the curve now has three points. The new point is
    // given the curve's identifier as its parent, which is checked again after reading.
    red->Points().Insert(1, PathPoint::Create(0.5f, 0.8f, red->ID()));
    red->Points()
        .At(1)
        ->Properties()
        ->KeyFrames("position")
        .Set(40, PropertyValue(qvtl::matl::QvPoint<2, float>{0.5f, 0.2f}));

    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    XmlNode element = effect->Serialize(root);
    const auto read = EffectInstance::CreateFromXml(element);
    const MotionPathPtr readRed = CurvesOf(*read)->CurvePath(1);
    // This has to be an assertion, because the point at index 1 is dereferenced below.
    ASSERT_EQ(readRed->Points().Count(), 3u);
    EXPECT_EQ(readRed->ID(), red->ID());
    EXPECT_EQ(readRed->ParentID(), effect->ID());
    const auto& point = *readRed->Points().At(1);
    EXPECT_EQ(point.ParentPathID(), readRed->ID());
    using Point2 = qvtl::matl::QvPoint<2, float>;
    // The static value and the keyframe at 40 differ in y (0.8 and 0.2), so losing either one, or
    // mixing them up, shows.
    EXPECT_EQ(boost::get<Point2>(point.Properties()->StaticValue("position")), (Point2{0.5f, 0.8f}));
    EXPECT_EQ(boost::get<Point2>(point.Properties()->ValueAtTime("position", 40)), (Point2{0.5f, 0.2f}));
    EXPECT_EQ(CurvesOf(*read)->CurvePath(0)->Points().Count(), 2u);

    // Only the first two curves written: the red one is read, the three after it are straight
    // and owned by the effect.
    XmlNode written = element.ChildNode(QStringLiteral("Curves"));
    ASSERT_EQ(written.ChildNodeCount(), Curves2DInstanceData::CurveCount);
    // Each pass removes the third child, taking the count from 5 to 4, 3 and then 2. The first two
    // stay in place, which matters because the curves are matched to their numbers by order.
    while (written.ChildNodeCount() > 2)
        written.RemoveChildNode(written.FirstChildNode().NextSiblingNode().NextSiblingNode());
    const auto fewer = EffectInstance::CreateFromXml(element);
    EXPECT_EQ(CurvesOf(*fewer)->CurvePath(1)->Points().Count(), 3u);
    for (int number = 2; number < Curves2DInstanceData::CurveCount; ++number) {
        const MotionPathPtr straight = CurvesOf(*fewer)->CurvePath(number);
        ASSERT_TRUE(straight) << number;
        EXPECT_EQ(straight->Points().Count(), 2u) << number;
        EXPECT_EQ(straight->ParentID(), fewer->ID()) << number;
        EXPECT_FALSE(straight->IsClosed()) << number;
    }

    // An effect written before the curves were kept: five straight curves.
    element.RemoveChildNode(element.ChildNode(QStringLiteral("Curves")));
    const auto older = EffectInstance::CreateFromXml(element);
    for (int number = 0; number < Curves2DInstanceData::CurveCount; ++number)
        EXPECT_EQ(CurvesOf(*older)->CurvePath(number)->Points().Count(), 2u) << number;
}
