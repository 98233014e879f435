/*
 * Checks masks, trackers, 3D effects, plug-in effects and motion paths by building an object in
 * memory, sending it through Serialize and CreateFromXml or through Copy, and comparing the result
 * with the source. The two routes follow different rules: reading back keeps identifiers, while a
 * copy gets new ones and its children must name the new parent. The effect tests also pass a
 * plug-in manager to the reader, which collects the names of missing plug-ins and makes data of a
 * newer plug-in version fail. To reach such failures, tests change the serialized XML, either
 * through its nodes or as plain text, and read it again.
 */
#include "CompositionFixtures.h"

#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/testing/SampleProject.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlException.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

using namespace kesp::ledra;
using namespace zdtest::ledra;

namespace {

using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;

// Single-precision rotation by 90 degrees leaves residues near 1e-6 on unit values.
constexpr float kTolerance = 1e-4f;

// Collects the identifiers in list order, so comparing two results checks both which points there
// are and how they are ordered.
std::vector<qvtl::QvID> PointIds(const MotionPath& path)
{
    std::vector<qvtl::QvID> ids;
    for (const PathPointPtr& point : path.Points())
        ids.push_back(point->ID());
    return ids;
}

// Reads x from the static "position" of each point. boost::get on a reference throws bad_get when
// the value is not a Point2, so a position of another type fails the test instead of giving a
// wrong number.
std::vector<float> PointXs(const MotionPath& path)
{
    std::vector<float> xs;
    for (const PathPointPtr& point : path.Points())
        xs.push_back(boost::get<Point2>(point->Properties()->StaticValue("position")).x);
    return xs;
}

TEST(MaskTest, PathPointsKeepTheirOrderThroughFilesAndCopies)
{
    MaskPtr mask = MakeMask(qvtl::QvID::Generate(), 5);
    // The second argument is the index the point has afterwards: the first point is taken out, the
    // other four close up, and it lands at index 4. An order that differs from the order of
    // creation is needed to notice a reader or copier that rebuilds the list by x or by age.
    mask->Path()->Points().Move(0, 4); // x: 10 20 30 40 0
    const std::vector<float> expected{10, 20, 30, 40, 0};
    // The later comparisons reuse this list, so the test stops here if the move itself went wrong.
    ASSERT_EQ(PointXs(*mask->Path()), expected);

    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    // Reading restores the same object: the point identifiers must equal the saved ones, and the
    // path must still name its mask as parent.
    const MaskPtr read = Mask::CreateFromXml(mask->Serialize(root));
    EXPECT_EQ(PointIds(*read->Path()), PointIds(*mask->Path()));
    EXPECT_EQ(PointXs(*read->Path()), expected);
    EXPECT_EQ(read->Path()->ParentID(), read->ID());

    // Copying makes a new object from the same values: x and order stay, while mask, path and
    // points get identifiers of their own.
    const MaskPtr copy = Mask::Copy(*mask, 0);
    EXPECT_EQ(PointXs(*copy->Path()), expected);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NE(copy->Path()->Points().At(i)->ID(), mask->Path()->Points().At(i)->ID());
        // A copied point that kept the old ParentPathID would refer to the source's path, so the
        // link has to be renewed together with the identifier.
        EXPECT_EQ(copy->Path()->Points().At(i)->ParentPathID(), copy->Path()->ID());
    }
    EXPECT_EQ(copy->Path()->ParentID(), copy->ID());
}

TEST(MaskTest, MasksKeepTheirOrderInTheLayer)
{
    AbstractLayer::MaskList masks;
    const qvtl::QvID owner = qvtl::QvID::Generate();
    for (int i = 0; i < 3; ++i) {
        MaskPtr mask = Mask::Create(owner, L"Mask " + std::to_wstring(i));
        masks.PushBack(mask);
    }
    // Starting from 0, 1, 2, taking the last mask to the front gives 2, 0, 1. The others shift
    // back by one and are not swapped.
    masks.Move(2, 0);
    EXPECT_EQ(masks.At(0)->Name(), L"Mask 2");
    EXPECT_EQ(masks.At(1)->Name(), L"Mask 0");
    // Removal goes by identifier, not by index. It takes out "Mask 0" at index 1, so "Mask 1"
    // moves up from index 2 to 1, leaving 2, 1.
    EXPECT_TRUE(masks.Remove(masks.At(1)->ID()));
    EXPECT_EQ(masks.At(1)->Name(), L"Mask 1");
}

TEST(MaskTest, TransformationPlacesTheAnchorOnThePosition)
{
    MaskPtr mask = Mask::Create(qvtl::QvID::Generate(), L"M");
    PropertyManager& p = *mask->Properties();
    p.SetStaticValue("anchorPoint", PropertyValue(Point2{2, 0}));
    p.SetStaticValue("position", PropertyValue(Point2{10, 10}));
    // Scale is in percent, so 300 stretches x by a factor of 3 and 100 leaves the other axes
    // alone. The factors differ so that a scale applied on the wrong side of the rotation would
    // show up in the result.
    p.SetStaticValue("scale", PropertyValue(Scale3D(300.0, 100.0, 100.0)));
    // Two linear key frames, 0 degrees at 0 ms and 180 at 1000 ms, give 180 * 500 / 1000 = 90
    // degrees at the time used below. The rotation must therefore be evaluated at the requested
    // time, not taken from a static value.
    p.KeyFrames("rotationZ").Add(KeyFrame::Create(0, PropertyValue(0.0f), KeyFrame::TemporalLinear));
    p.KeyFrames("rotationZ").Add(KeyFrame::Create(1000, PropertyValue(180.0f), KeyFrame::TemporalLinear));

    // At 500 ms the mask turns clockwise by 90 degrees: (3, 0) is one unit right of the anchor,
    // scaled to 3 units and turned to (0, -3) around the position.
    const Matrix4 m = mask->TransformationAtTime(500, false);
    // The anchor has distance zero from the centre of scaling and rotation, so neither moves it:
    // (2, 0) lands on the position (10, 10) at whatever angle.
    const Point3 anchor = m.TransformPoint(Point3{2, 0, 0});
    const Point3 right = m.TransformPoint(Point3{3, 0, 0});
    EXPECT_NEAR(anchor.x, 10, kTolerance);
    EXPECT_NEAR(anchor.y, 10, kTolerance);
    EXPECT_NEAR(right.x, 10, kTolerance);
    EXPECT_NEAR(right.y, 7, kTolerance);

    // The extra transform applies first, in mask space.
    Matrix4 shift;
    // Row 0, column 3 holds the x translation, so this matrix moves points by one unit in x and
    // changes nothing else.
    shift(0, 3) = 1.0f;
    p.SetStaticValue("extraTransform", PropertyValue(shift));
    // With the flag set, (2, 0) first becomes (3, 0), the point called right above, and so ends at
    // (10, 7) as well. Applied last instead, the shift would give (11, 10).
    const Point3 shifted = mask->TransformationAtTime(500, true).TransformPoint(Point3{2, 0, 0});
    EXPECT_NEAR(shifted.x, 10, kTolerance);
    EXPECT_NEAR(shifted.y, 7, kTolerance);
    // The property is still set here; the false flag alone leaves it out, and the anchor is back
    // at y = 10.
    const Point3 unshifted = mask->TransformationAtTime(500, false).TransformPoint(Point3{2, 0, 0});
    EXPECT_NEAR(unshifted.y, 10, kTolerance);
}

TEST(MaskTest, ColorIsTheStaticValueOfColor)
{
    MaskPtr mask = Mask::Create(qvtl::QvID::Generate(), L"M");
    // The colour has no storage apart from the property: the setter's value must be readable as
    // the static value of "color", and alpha must come through unchanged.
    mask->SetColor(KespColor(0.1f, 0.2f, 0.3f, 0.4f, false));
    EXPECT_EQ(boost::get<KespColor>(mask->Properties()->StaticValue("color")), mask->Color());
    EXPECT_FLOAT_EQ(mask->Color().A(), 0.4f);
    // A new mask already owns a path, which is closed and of the mask kind before any point is
    // added.
    EXPECT_EQ(mask->Path()->Type(), MotionPath::MaskShape);
    EXPECT_TRUE(mask->Path()->IsClosed());
}

TEST(TrackerTest, PointsBelongToTheirTrackerAndStartCentred)
{
    // The two numbers are the feature size and a margin around it. The search area expected below
    // is 40 + 2 * 10 = 60 on each side, and it is centred, hence the search position (0, 0).
    TrackerPtr tracker = Tracker::Create(qvtl::QvID::Generate(), L"T", 40.0f, 10.0f);
    EXPECT_EQ(tracker->PrimaryTrackingPoint()->ParentTrackerID(), tracker->ID());
    EXPECT_TRUE(tracker->PrimaryTrackingPoint()->IsVisible());
    // The secondary point exists from the start, with its parent set, and is merely hidden. Code
    // that walks both points therefore need not expect a null one.
    EXPECT_FALSE(tracker->SecondaryTrackingPoint()->IsVisible());
    const PropertyManager& p = *tracker->PrimaryTrackingPoint()->Properties();
    EXPECT_EQ(boost::get<Point2>(p.StaticValue("featureDimensions")), (Point2{40, 40}));
    EXPECT_EQ(boost::get<Point2>(p.StaticValue("searchDimensions")), (Point2{60, 60}));
    EXPECT_EQ(boost::get<Point2>(p.StaticValue("searchPosition")), (Point2{0, 0}));

    const TrackerPtr copy = Tracker::Copy(*tracker, 0);
    EXPECT_NE(copy->PrimaryTrackingPoint()->ID(), tracker->PrimaryTrackingPoint()->ID());
    EXPECT_EQ(copy->SecondaryTrackingPoint()->ParentTrackerID(), copy->ID());
    // Compares the property managers themselves, not their values: a shared one would let a change
    // to the copy's point show up in the source.
    EXPECT_NE(copy->PrimaryTrackingPoint()->Properties(), tracker->PrimaryTrackingPoint()->Properties());
}

TEST(TrackerTest, ATrackerOfTwoPointsAndTwoSizesPlacesBothFeatures)
{
    // In this overload the last number is the full search size, not a margin: 30 and 60 give a
    // search area of 60, whereas a margin of 60 would give 150.
    const TrackerPtr tracker = Tracker::Create(qvtl::QvID::Generate(), L"T", Point2{0, 0}, Point2{30, 0}, 30.0f, 60.0f);
    EXPECT_TRUE(tracker->PrimaryTrackingPoint()->IsVisible());
    // Giving the second point a place does not make it visible; its position and sizes are set all
    // the same, as the loop below checks.
    EXPECT_FALSE(tracker->SecondaryTrackingPoint()->IsVisible());
    struct Case {
        TrackingPointPtr point;
        Point2 at;
    };
    for (const Case& each : {Case{tracker->PrimaryTrackingPoint(), Point2{0, 0}},
                             Case{tracker->SecondaryTrackingPoint(), Point2{30, 0}}}) {
        const PropertyManager& p = *each.point->Properties();
        EXPECT_EQ(each.point->ParentTrackerID(), tracker->ID());
        EXPECT_EQ(boost::get<Point2>(p.StaticValue("featurePosition")), each.at);
        EXPECT_EQ(boost::get<Point2>(p.StaticValue("featureDimensions")), (Point2{30, 30}));
        EXPECT_EQ(boost::get<Point2>(p.StaticValue("searchDimensions")), (Point2{60, 60}));
        EXPECT_EQ(boost::get<Point2>(p.StaticValue("searchPosition")), (Point2{0, 0}));
    }
}

// A minimal 3D effect kind that fills in the hooks of Abstract3DEffect. The base class drives
// creation, reading and copying, and calls these hooks for whatever it cannot know about the
// derived class.
class Rain3DEffect : public Abstract3DEffect {
public:
    // Kept outside the property manager on purpose of the checks: it survives XML only through
    // WriteContent and ReadContent, and a copy only through CopyContent.
    int drops = 0;

protected:
    void DefineProperties(PropertyManager& properties) override
    {
        properties.CreateProperty("density", PropertyValue(1.0f));
    }
    void WriteContent(XmlNode& content) const override
    {
        content.AppendTextElementNode(QStringLiteral("Drops"), QString::number(drops));
    }
    void ReadContent(const XmlNode& content) override
    {
        // Must use the same element name as WriteContent. toInt gives 0 for text that is not a
        // number, so a wrong element would show up as 0 instead of 42.
        drops = content.ChildNode(QStringLiteral("Drops")).Text().toInt();
    }
    void CopyContent(const Abstract3DEffect& source, unsigned) override
    {
        // The cast is unchecked, so the source has to be a Rain3DEffect too. Copying from an
        // object of the same registered kind fulfils that.
        drops = static_cast<const Rain3DEffect&>(source).drops;
    }
};

TEST(Effect3DTest, RegisteredKindsAreReadAsTheirOwnClass)
{
    const qvtl::QvID rainType = qvtl::QvID::Generate();
    // Registration has to come before both Create and CreateFromXml, since the factory is looked
    // up by this identifier. A freshly generated one cannot clash with a kind registered
    // elsewhere.
    Abstract3DEffect::RegisterType(rainType, [] { return std::make_shared<Rain3DEffect>(); });
    Abstract3DEffectPtr effect = Abstract3DEffect::Create(rainType, L"Rain");
    // Guards the static casts further down, which would be undefined behaviour on an object of
    // another class.
    ASSERT_NE(std::dynamic_pointer_cast<Rain3DEffect>(effect), nullptr);
    EXPECT_TRUE(effect->Properties()->HasProperty("density"));
    std::static_pointer_cast<Rain3DEffect>(effect)->drops = 42;

    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    const Abstract3DEffectPtr read = Abstract3DEffect::CreateFromXml(effect->Serialize(root));
    ASSERT_NE(std::dynamic_pointer_cast<Rain3DEffect>(read), nullptr);
    EXPECT_EQ(std::static_pointer_cast<Rain3DEffect>(read)->drops, 42);
    const Abstract3DEffectPtr copy = Abstract3DEffect::Copy(*effect, 0);
    EXPECT_EQ(std::static_pointer_cast<Rain3DEffect>(copy)->drops, 42);
    EXPECT_NE(copy->ID(), effect->ID());
}

TEST(EffectInstanceTest, PluginTypesAndCategories)
{
    // A type that is not an effect is refused with an exception, so callers do not get a null
    // pointer to test for in this case.
    EXPECT_THROW(EffectInstance::Create(qvtl::QvID::Generate(), 2, 1, L"Cut"), std::invalid_argument);
    EXPECT_EQ(MakeEffect(EffectInstance::GeometryEffect)->EffectCategory(), EffectInstance::CategoryGeometry);
    EXPECT_EQ(MakeEffect(EffectInstance::BehaviorEffect)->EffectCategory(), EffectInstance::CategoryBehavior);
    EXPECT_EQ(MakeEffect(EffectInstance::AudioEffect)->EffectCategory(), EffectInstance::CategoryAudio);
    const EffectInstancePtr effect = MakeEffect(EffectInstance::VisualEffect);
    const EffectInstancePtr copy = EffectInstance::Copy(*effect, 0);
    EXPECT_NE(copy->ID(), effect->ID());
    EXPECT_EQ(copy->PluginID(), effect->PluginID());
    EXPECT_FALSE(copy->Enabled());
    // Key frames are copied one by one with new identifiers, so editing a key frame of the copy by
    // its identifier cannot hit the source's.
    EXPECT_NE(copy->Properties()->KeyFrames("amount").At(0)->ID(),
              effect->Properties()->KeyFrames("amount").At(0)->ID());
}

TEST(EffectInstanceTest, ParentsPickersAndChangeNotices)
{
    const EffectInstancePtr effect = MakeEffect(EffectInstance::VisualEffect);
    const qvtl::QvID clip = qvtl::QvID::Generate();
    const qvtl::QvID sequence = qvtl::QvID::Generate();
    // Clip, sequence and location are set in one call and, further down, reset in one call: both
    // identifiers become null and the location returns to 0.
    effect->SetParent(clip, sequence, 1);
    EXPECT_EQ(effect->ParentID(), clip);
    EXPECT_EQ(effect->ParentTimelineID(), sequence);
    EXPECT_EQ(effect->PluginLocation(), 1);

    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    const EffectInstancePtr read = EffectInstance::CreateFromXml(effect->Serialize(root));
    EXPECT_EQ(read->PluginLocation(), 1);
    // Stops the test before the index below would run past the end of an empty list.
    ASSERT_EQ(read->LayerPickerPropertyNames().size(), 1u);
    EXPECT_STREQ(read->LayerPickerPropertyNames()[0], "sourceLayer");
    EXPECT_TRUE(read->MaskPickerPropertyNames().empty());
    EXPECT_STREQ(EffectInstance::Copy(*effect, 0)->LayerPickerPropertyNames()[0], "sourceLayer");

    effect->ClearParent();
    EXPECT_TRUE(effect->ParentID().IsNull());
    EXPECT_TRUE(effect->ParentTimelineID().IsNull());
    EXPECT_EQ(effect->PluginLocation(), 0);

    std::vector<std::pair<std::string, int>> notices;
    effect->PropertyChanged("amount", 0); // no handler: nothing happens
    effect->SetPropertyChangedHandler(
        [&notices](const EffectInstance&, const std::string& key, int reason) { notices.emplace_back(key, reason); });
    // Only this call is recorded. The one made before the handler was set is dropped, not kept for
    // later delivery, hence exactly one notice.
    effect->PropertyChanged("amount", 0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, "amount");

    // Begin and end are counted: two begins and one end leave one change open, and the second end
    // closes it. A plain flag would already be cleared by the first end.
    effect->BeginInteractiveChange();
    effect->BeginInteractiveChange();
    effect->EndInteractiveChange();
    EXPECT_TRUE(effect->IsInInteractiveChange());
    effect->EndInteractiveChange();
    effect->EndInteractiveChange(); // one end too many changes nothing
    EXPECT_FALSE(effect->IsInInteractiveChange());
}

TEST(EffectInstanceTest, ReadingWithThePluginsKeepsMissingOnesAndRefusesNewerData)
{
    auto plugins = std::make_shared<testkit::TestPluginManager>();
    // Given a plug-in manager, Create takes the name and version from the installed plug-in. An
    // identifier the manager does not know gives null, whereas a known plug-in that is no effect
    // throws.
    const EffectInstancePtr blur = EffectInstance::Create(*plugins, testkit::TestPluginManager::BlurID);
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->Name(), L"Test Blur");
    EXPECT_EQ(blur->PluginVersion(), 1u);
    EXPECT_EQ(EffectInstance::Create(*plugins, qvtl::QvID::Generate()), nullptr);
    EXPECT_THROW(EffectInstance::Create(*plugins, testkit::TestPluginManager::DissolveID), std::invalid_argument);

    auto layer = PointLayer::Create(L"P", 0, 10);
    layer->Dazezov().PushBack(blur);
    layer->Dazezov().PushBack(MakeEffect(EffectInstance::VisualEffect)); // a plug-in nobody has
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    XmlNode element = layer->Serialize(root);
    // The effect without a plug-in stays in the layer, so opening and saving a project on a
    // machine lacking it does not lose the effect. Its name goes into the manager's list of
    // missing plug-ins.
    const LayerPtr read = AbstractLayer::CreateFromXml(element, plugins);
    EXPECT_EQ(read->Dazezov().Count(), 2u);
    EXPECT_EQ(plugins->MissingPlugins(), std::vector<std::wstring>{L"Glow \u00e9"});

    // Data saved by version 2 of a plug-in that is installed in version 1.
    XmlNode version =
        element.ChildNode(QStringLiteral("Dazezov")).FirstChildNode().ChildNode(QStringLiteral("PluginVersion"));
    // The node is a handle into the document, so this edit is visible through element when it is
    // read again. The first child is the blur, because it was pushed first; its stored version
    // goes from 1 to 2.
    version.SetText(QStringLiteral("2"));
    try {
        AbstractLayer::CreateFromXml(element, plugins);
        // FAIL records the failure and returns from the test, so a read that wrongly succeeds
        // cannot pass unnoticed.
        FAIL() << "no exception";
    } catch (const XmlException& error) {
        EXPECT_EQ(error.Kind(), XmlException::NewerPluginVersion);
        EXPECT_EQ(error.Text(), L"Test Blur");
    }
}

// A sequence clip's effects are read from a project file with the installed plug-ins, as a
// layer's are: a missing plug-in is reported and data of a newer plug-in version refused.
TEST(EffectInstanceTest, AProjectsClipEffectsAreReadWithThePluginsToo)
{
    auto plugins = std::make_shared<testkit::TestPluginManager>();
    const auto project = testkit::SampleProject::Create();
    std::shared_ptr<AbstractAsset> still;
    // The loop does not stop at the first hit, so the last image of the sample project is used.
    // Any image will do, as long as there is one.
    for (const auto& asset : project->Assets().All()) {
        if (asset->Type() == AssetType_Image)
            still = asset;
    }
    ASSERT_NE(still, nullptr);
    auto clip = AssetVisualObject::Create(still);
    clip->SetFrames(600, 620);
    clip->Dazezov().PushBack(EffectInstance::Create(*plugins, testkit::TestPluginManager::BlurID));
    clip->Dazezov().PushBack(MakeEffect(EffectInstance::VisualEffect)); // a plug-in nobody has
    project->Sequence()->VideoTracks().front()->InsertObject(clip);
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    XmlNode element = project->Serialize(document, root);

    const auto read = Project::CreateFromXml(element, plugins, nullptr, CreationOption_OpenProject);
    // The clip is looked up by identifier, which works because reading a project keeps the
    // identifiers that were saved.
    const auto readClip = read->Sequence()->FindObjectByID(clip->ID());
    ASSERT_NE(readClip, nullptr);
    EXPECT_EQ(readClip->Dazezov().Count(), 2u);
    EXPECT_EQ(plugins->MissingPlugins(), std::vector<std::wstring>{L"Glow \u00e9"});

    // The saved blur of that clip: its track is the first video track.
    XmlNode effects;
    const XmlNode track = element.ChildNode(QStringLiteral("EditorSequence"))
                              .ChildNode(QStringLiteral("VideoTracks"))
                              .ChildNode(QStringLiteral("VideoTrack"));
    // The track may hold clips of the sample project as well, so the right one is found by
    // identifier, not by position. If none matches, effects stays null and the assertion after the
    // loop stops the test.
    for (XmlNode object = track.ChildNode(QStringLiteral("Objects")).FirstChildNode(); !object.IsNull();
         object = object.NextSiblingNode()) {
        if (XmlHelper::ReadQvID(object, QStringLiteral("ID")) == clip->ID())
            effects = object.ChildNode(QStringLiteral("Dazezov"));
    }
    ASSERT_FALSE(effects.IsNull());
    effects.FirstChildNode().ChildNode(QStringLiteral("PluginVersion")).SetText(QStringLiteral("2"));
    try {
        Project::CreateFromXml(element, plugins, nullptr, CreationOption_OpenProject);
        FAIL() << "no exception";
    } catch (const XmlException& error) {
        EXPECT_EQ(error.Kind(), XmlException::NewerPluginVersion);
        EXPECT_EQ(error.Text(), L"Test Blur");
    }
}

} // namespace

namespace {

/// The text with the `nth` (0 first) element named `name` taken out, or moved to the end of its
/// parent when `move`.
QString Edited(QString text, const QString& name, int nth, bool move)
{
    // Matches only elements that hold plain text or are empty; one with child elements contains
    // "<" and is passed over. As "<" must stand directly before the name, searching for ID does
    // not hit ParentID.
    const QRegularExpression element(QStringLiteral("<%1>[^<]*</%1>|<%1/>").arg(name));
    QRegularExpressionMatchIterator it = element.globalMatch(text);
    QRegularExpressionMatch match;
    // nth = 1 calls next twice and keeps the second match. With fewer matches than asked for, the
    // last one found is used; the text comes back unchanged only when there is none.
    for (int i = 0; i <= nth && it.hasNext(); ++i)
        match = it.next();
    if (!match.hasMatch())
        return text;
    const QString taken = match.captured(0);
    // After the removal, the start offset of the match points at whatever followed the element, so
    // the search below begins just behind its old place.
    text.remove(match.capturedStart(0), taken.size());
    // Moving looks for the end tag of a PathPoint, so it is meant for children of a point.
    // Removing works for elements anywhere.
    if (move) {
        // The parent's end tag follows its last child: after the element's old place, the first
        // end tag that closes an element the match did not open.
        const int close = text.indexOf(QStringLiteral("</PathPoint>"), match.capturedStart(0));
        text.insert(close, taken);
    }
    return text;
}

} // namespace

TEST(MaskTest, APathAndItsPointsReadTheirPartsInAnyOrderAndNameThePartTheyMiss)
{
    const auto path = MotionPath::Create(MotionPath::MaskShape, qvtl::QvID::Generate());
    path->SetClosed(true);
    const auto point = PathPoint::Create(path->ID(), qvtl::matl::QvPoint<2, float>{3.0f, 4.0f});
    point->SetLinear(true);
    path->Points().PushBack(point);
    XmlDocument written;
    XmlNode root = written.AppendRootElementNode(QStringLiteral("Root"));
    // The path is serialized once and every case edits this text. The path's own ID is written
    // before its point's, which is why index 0 means the path and 1 the point.
    const QString text = path->Serialize(root).ToXmlString();
    const auto read = [](const QString& xml) {
        XmlDocument document;
        // An edit that broke the XML throws another exception type here, so the handler below
        // cannot mistake it for a missing element.
        if (!document.Read(xml))
            throw std::runtime_error("not XML");
        return MotionPath::CreateFromXml(document.RootElementNode());
    };

    // The point's children in another order (its identifier last) read the same.
    const MotionPathPtr moved = read(Edited(text, QStringLiteral("ID"), 1, true));
    ASSERT_EQ(moved->Points().Count(), 1);
    EXPECT_EQ(moved->ID(), path->ID());
    EXPECT_TRUE(moved->IsClosed());
    EXPECT_EQ(moved->Points().At(0)->ID(), point->ID());
    EXPECT_TRUE(moved->Points().At(0)->IsLinear());
    using Point = qvtl::matl::QvPoint<2, float>;
    const Point position = boost::get<Point>(moved->Points().At(0)->Properties()->StaticValue("position"));
    EXPECT_EQ(position, (Point{3.0f, 4.0f}));

    struct Missing {
        const char* name;
        int nth; // 0: the path's own, 1: the point's
        const char* message;
    };
    for (const Missing& missing :
         {Missing{"ID", 0, "Expected: ID"}, Missing{"ParentID", 0, "Expected: ParentID"},
          Missing{"Type", 0, "Expected: Type"}, Missing{"Closed", 0, "Expected: Closed"},
          Missing{"ID", 1, "Expected: ID"}, Missing{"ParentPathID", 0, "Expected: ParentPathID"},
          Missing{"Linear", 0, "Expected: Linear"}, Missing{"Locked", 0, "Expected: Locked"}}) {
        SCOPED_TRACE(std::string(missing.name) + " " + std::to_string(missing.nth));
        const QString edited = Edited(text, QString::fromLatin1(missing.name), missing.nth, false);
        // Makes sure something was really taken out; otherwise a misspelt name would only show as
        // a read that succeeds.
        ASSERT_NE(edited, text);
        try {
            read(edited);
            // Unlike FAIL, this does not return, so the remaining rows still run.
            ADD_FAILURE() << "read without its " << missing.name;
        } catch (const XmlParseException& error) {
            EXPECT_EQ(error.Code(), XmlParseException::MissingElement);
            EXPECT_EQ(error.NarrowText(), missing.message);
        }
    }
}
