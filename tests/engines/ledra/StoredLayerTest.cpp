// A layer as the program stores it (masks of many points, animated points, effects with curves,
// key frames of every kind, properties of every value type with ranges) read from a file written
// earlier: every value read back, and writing it again gives the file's bytes.

#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <QFile>
#include <QRegularExpression>

#include <cmath>

using namespace kesp::ledra;
using qvtl::QvID;
using qvtl::matl::QvPoint;
using qvtl::matl::QvVector;

namespace {

// Checks one stored layer from three sides. The fixture's bytes are parsed and turned into a layer
// by ReadStored, and Written turns a layer back into bytes. The first test compares those bytes
// with the file. The second compares them with the text of the layer that MakeStoredLayer builds
// in memory, after WithoutIdentifiers has evened out the identifiers. The third asks the read
// layer for single values, which also covers what the masked text can't show. Fixture,
// MakeStoredLayer and the literals in the third test describe the same layer, so a change to one
// has to be made in all three.
const char* const kFixture = ZD_TEST_DATA_DIR "/stored-layer.xml";

// A file that can't be opened gives an empty array, just as an empty file would; the first test
// turns both into a failure that names the path.
QByteArray FixtureBytes()
{
    QFile file(QString::fromUtf8(kFixture));
    // Opened without the text flag, so line ends arrive exactly as stored. The byte comparison
    // depends on that on platforms where text mode would translate them.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Puts the layer directly under a root element, the place where ReadStored looks for it. The
// root's name is part of the bytes compared with the fixture, so it can't be changed alone.
QByteArray Written(const AbstractLayer& layer)
{
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    layer.Serialize(root);
    return document.ToByteArray();
}

/// The layer the fixture holds, made again (with fresh identifiers).
std::shared_ptr<AssetLayer> MakeStoredLayer()
{
    // The name mixes a non-ASCII letter with an ampersand and angle brackets, which XML has to
    // escape on writing and restore on reading.
    auto layer = AssetLayer::Create(QvID("0a0a0a0a-0b0b-0c0c-0d0d-0e0e0e0e0e0e"), L"Stored \u00e9 & <layer>", 3, 240,
                                    true, true);
    PropertyManager& properties = *layer->Properties();
    const int animate = PropertyManager::Flag_CanAnimate | PropertyManager::Flag_AffectsOutput;
    float matrix[16];
    // Gives sixteen different elements from -1.5 through 0 (at index 6) to 2.25 (at index 15). All
    // are multiples of a quarter, so a float holds them exactly, and a swapped row and column
    // would show.
    for (int i = 0; i < 16; ++i)
        matrix[i] = 0.25f * static_cast<float>(i) - 1.5f;
    // The order is fixed: an entry's index becomes the number in its key and is later compared
    // with the value type and with the variant's which(). Several values sit at awkward spots:
    // 4000000000 is above the largest signed 32-bit number, and 0.1f and 1.0 / 3.0 have no exact
    // binary form, so the text must carry enough digits to restore them.
    const PropertyValue values[] = {
        PropertyValue(-42),
        PropertyValue(4000000000u),
        PropertyValue(0.1f),
        PropertyValue(1.0 / 3.0),
        PropertyValue(true),
        PropertyValue(Scale3D(1.5, -2.25, 1e-7)),
        PropertyValue(Orientation3D(10.5f, -20.125f, 370.0f)),
        PropertyValue(KespColor(0.2f, 0.4f, 0.6f, 0.8f, false)),
        PropertyValue(QvPoint<2, float>{12.5f, -7.75f}),
        PropertyValue(QvPoint<3, float>{1.0f, 2.0f, -3.5f}),
        PropertyValue(QvVector<2, float>{0.001f, 1e6f}),
        PropertyValue(QvVector<3, float>{-0.5f, 0.5f, 123456.789f}),
        PropertyValue(QvID("abcdefab-1234-5678-9abc-def012345678")),
        PropertyValue(qvtl::matl::QvMatrix<4, 4, float>(matrix)),
        PropertyValue(std::wstring(L"caf\u00e9 \"quoted\" & <tag> \U0001F600")),
        PropertyValue(CustomProperty(L"curve-text", L"0 0;1 1 & more")),
    };
    // Runs to the number of value types, not to the length of the array, so a new value type needs
    // its entry in values before this loop reaches it. Type 4 gets a different flag from the rest,
    // which lets the third test see that flags are kept per property.
    for (int type = 0; type < PropertyValueType_Count; ++type) {
        const std::string key = "stored" + std::to_string(type);
        properties.CreateProperty(key, values[type], type == 4 ? PropertyManager::Flag_ResetDisabled : animate);
    }
    // Ranges are given to an int, a float and a point property. The others created here stay
    // without one, and the third test checks that stored9 has not gained a range.
    properties.SetRange("stored0", PropertyValue(-100), PropertyValue(100));
    properties.SetRange("stored2", PropertyValue(-1.0f), PropertyValue(2.5f));
    properties.SetRange("stored8", PropertyValue(QvPoint<2, float>{-50, -60}),
                        PropertyValue(QvPoint<2, float>{50, 60}));
    // From here the static value differs from the default given at creation: stored3 has default
    // 1/3 and static value 2/7. A reader that mixed up the two would be caught.
    properties.SetStaticValue("stored3", PropertyValue(2.0 / 7.0));
    // Leading spaces are easily lost when XML text is trimmed or normalised, so this value shows
    // that they survive.
    properties.SetStaticValue("stored14", PropertyValue(std::wstring(L"  three spaces before")));
    // Key frames of several kinds, with every attribute away from its default on one of them.
    KeyFramePtr bezier = KeyFrame::Create(40, PropertyValue(0.75f), KeyFrame::TemporalManualBezier);
    // Incoming and outgoing settings get different numbers throughout, and the temporal lock is on
    // while the spatial one is off, so that exchanged attributes change the written text.
    bezier->SetTemporalIncomingControlPoint({0.1f, 0.2f});
    bezier->SetTemporalOutgoingControlPoint({0.3f, 0.4f});
    bezier->SetTemporalIncomingInfluence(0.125f);
    bezier->SetTemporalOutgoingInfluence(0.875f);
    bezier->SetTemporalControlPointsLocked(true);
    bezier->SetSpatialType(KeyFrame::SpatialManualBezier);
    bezier->SetSpatialIncomingControlPoint({1.0f, 2.0f, 3.0f});
    bezier->SetSpatialOutgoingControlPoint({-1.0f, -2.0f, -3.0f});
    bezier->SetSpatialControlPointsLocked(false);
    // The key frames go in with the latest first (40, 0, -20). The third test expects them by
    // time, with -20 at index 0 and this one at index 2.
    properties.KeyFrames("stored2").Add(bezier);
    properties.KeyFrames("stored2").Add(KeyFrame::Create(0, PropertyValue(0.5f), KeyFrame::TemporalConstant));
    properties.KeyFrames("stored2").Add(KeyFrame::Create(-20, PropertyValue(-1.0f), KeyFrame::TemporalLinear));
    properties.KeyFrames("stored7").Add(
        KeyFrame::Create(10, PropertyValue(KespColor(1, 0, 0, 1, false)), KeyFrame::TemporalLinear));
    properties.KeyFrames("stored7").Add(
        KeyFrame::Create(90, PropertyValue(KespColor(0, 0, 1, 0.5f, false)), KeyFrame::TemporalLinear));
    properties.KeyFrames("stored9").Add(
        KeyFrame::Create(5, PropertyValue(QvPoint<3, float>{1, 1, 1}), KeyFrame::TemporalLinear));
    properties.KeyFrames("stored13").Add(KeyFrame::Create(7, values[13], KeyFrame::TemporalConstant));
    // Changes two settings of the list itself, not of a key frame, so that they too must pass
    // through the file.
    properties.KeyFrames("stored0").SetDefaultTemporalType(KeyFrame::TemporalConstant);
    properties.KeyFrames("stored0").SetTimesRelative(false);
    properties.KeyFrames("stored0").Add(KeyFrame::Create(1000, PropertyValue(7), KeyFrame::TemporalConstant));
    // This property is not created above: it comes with the asset layer, so a built-in property
    // gets key frames as well as the added ones.
    properties.KeyFrames("opacity").Add(KeyFrame::Create(0, PropertyValue(100.0f), 1));
    properties.KeyFrames("opacity").Add(KeyFrame::Create(125, PropertyValue(12.5f), 3));

    // Two masks: one of twelve points (some animated, with handles), one of three.
    for (int m = 0; m < 2; ++m) {
        auto mask = Mask::Create(layer->ID(), m == 0 ? L"Many points" : L"Three");
        const int count = m == 0 ? 12 : 3;
        for (int i = 0; i < count; ++i) {
            // Spreads the points evenly on a circle of radius 100 whose centre is moved to (0.5,
            // -0.25); point 0 lies at (100.5, -0.25). The results are compared as text with the
            // fixture, so even a rearranged formula that changes the last bit of a float can make
            // the second test fail.
            const float angle = static_cast<float>(i) * 6.2831853f / static_cast<float>(count);
            // The point is created with the identifier of its path, so the mask and its path must
            // exist first. The third test checks this link.
            auto point = PathPoint::Create(
                mask->Path()->ID(), QvPoint<2, float>{100 * std::cos(angle) + 0.5f, 100 * std::sin(angle) - 0.25f});
            // The two divisors give every combination of the flags: point 0 is linear and locked,
            // 1 is neither, 2 is locked alone and 3 is linear alone.
            point->SetLinear(i % 3 == 0);
            point->SetLocked(i % 2 == 0);
            // The handles depend on the index, so points read in the wrong order are noticed:
            // point 4 has (-7, 1.5) and (7, -1.5).
            point->Properties()->SetStaticValue("leftHandle", PropertyValue(QvVector<2, float>{-3.0f - i, 1.5f}));
            point->Properties()->SetStaticValue("rightHandle", PropertyValue(QvVector<2, float>{3.0f + i, -1.5f}));
            // Picks points 1, 5 and 9 of the twelve and point 1 of the three, leaving animated and
            // still points side by side. Point 5, for example, moves from (5, 2) at time 0 to (15,
            // -4) at time 50.
            if (i % 4 == 1) {
                point->Properties()
                    ->KeyFrames("position")
                    .Add(KeyFrame::Create(0, PropertyValue(QvPoint<2, float>{1.0f * i, 2.0f}), 5));
                point->Properties()
                    ->KeyFrames("position")
                    .Add(KeyFrame::Create(50, PropertyValue(QvPoint<2, float>{3.0f * i, -4.0f}), 4));
                point->Properties()
                    ->KeyFrames("rightHandle")
                    .Add(KeyFrame::Create(25, PropertyValue(QvVector<2, float>{9.0f, 9.5f}), 3));
            }
            mask->Path()->Points().PushBack(point);
        }
        mask->Properties()->KeyFrames("opacity").Add(KeyFrame::Create(12, PropertyValue(50.0f), 1));
        layer->Masks().PushBack(mask);
    }
    auto curves =
        EffectInstance::Create(BuiltIn2DPluginQvID::Curves2DPluginID, EffectInstance::VisualEffect, 1, L"Curves");
    curves->SetParentID(layer->ID());
    // The order of adding counts: the third test looks for the blur and its key frame at index 1.
    layer->Dazezov().PushBack(curves);
    auto blur =
        EffectInstance::Create(BuiltIn2DPluginQvID::GaussianBlurPluginID, EffectInstance::VisualEffect, 1, L"Blur");
    blur->SetParentID(layer->ID());
    // The radius is created by hand before its key frames are asked for.
    blur->Properties()->CreateProperty("radius", PropertyValue(4.0f));
    blur->Properties()->KeyFrames("radius").Add(KeyFrame::Create(30, PropertyValue(8.0f), 6));
    layer->Dazezov().PushBack(blur);
    return layer;
}

/// The layer the fixture's text holds, read as a copied layer is: the text parsed, then the layer.
LayerPtr ReadStored(const QByteArray& bytes, XmlDocument& document)
{
    // Null stands for text that could not be parsed. The caller owns the document, so it can still
    // ask for the error text after this returns.
    if (!document.Read(bytes))
        return nullptr;
    // Takes the first child of the root, the counterpart of Written.
    return AbstractLayer::CreateFromXml(document.RootElementNode().FirstChildNode());
}

/// The text with every identifier replaced by the same mark.
QString WithoutIdentifiers(const QByteArray& bytes)
{
    // Matches lower-case hexadecimal groups of 8, 4, 4, 4 and 12 digits. That also covers
    // identifiers that are plain data, such as the value of stored12 and the asset's identifier.
    static const QRegularExpression identifier(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
    QString text = QString::fromUtf8(bytes);
    // The marked text still shows where identifiers stand and how many there are, but not which
    // ones are equal. That is why the third test checks stored12 and the points' parent path
    // directly.
    text.replace(identifier, QStringLiteral("ID"));
    return text;
}

} // namespace

// Reading the stored layer and writing it again gives the stored bytes, identifiers and all.
TEST(StoredLayerTest, WritingTheReadLayerGivesTheStoredBytes)
{
    const QByteArray stored = FixtureBytes();
    ASSERT_FALSE(stored.isEmpty()) << kFixture;
    XmlDocument document;
    const LayerPtr layer = ReadStored(stored, document);
    ASSERT_TRUE(layer) << document.ErrorText().toStdString();
    // Compares whole files, so the fixture must be kept byte for byte: an editor that changes its
    // line ends or indentation breaks this test.
    EXPECT_EQ(Written(*layer).toStdString(), stored.toStdString());
}

// Every value read is the one the layer was made with: the read layer writes the text of the same
// layer made again, but for the identifiers it renews.
TEST(StoredLayerTest, TheReadLayerHoldsTheValuesItWasMadeWith)
{
    XmlDocument document;
    const LayerPtr layer = ReadStored(FixtureBytes(), document);
    ASSERT_TRUE(layer);
    // Both layers pass through the same writer and the same masking, so a difference left over is
    // one of content.
    EXPECT_EQ(WithoutIdentifiers(Written(*layer)).toStdString(),
              WithoutIdentifiers(Written(*MakeStoredLayer())).toStdString());
}

// Values of each kind read through the program's interface, the references between the parts and
// the key frames' settings among them.
TEST(StoredLayerTest, ValuesOfEveryKindReadBack)
{
    XmlDocument document;
    const LayerPtr layer = ReadStored(FixtureBytes(), document);
    ASSERT_TRUE(layer);
    const PropertyManager& properties = *layer->Properties();
    for (int type = 0; type < PropertyValueType_Count; ++type) {
        SCOPED_TRACE(type);
        const std::string key = "stored" + std::to_string(type);
        ASSERT_TRUE(properties.HasProperty(key));
        EXPECT_EQ(properties.ValueType(key), type);
        // which() is the index of the alternative held by the variant, so this also ties the order
        // of the alternatives to the numbering of the value types.
        EXPECT_EQ(properties.DefaultValue(key).which(), type);
    }
    // Here and below, boost::get on a reference throws when the variant holds another type, so a
    // value of the wrong type fails the test instead of being converted.
    EXPECT_EQ(boost::get<unsigned>(properties.StaticValue("stored1")), 4000000000u);
    // Exact equality on purpose: the written digits must give back the same double, not a near
    // one.
    EXPECT_EQ(boost::get<double>(properties.StaticValue("stored3")), 2.0 / 7.0);
    EXPECT_EQ(boost::get<double>(properties.DefaultValue("stored3")), 1.0 / 3.0);
    EXPECT_EQ(boost::get<std::wstring>(properties.DefaultValue("stored14")),
              L"caf\u00e9 \"quoted\" & <tag> \U0001F600");
    EXPECT_EQ(boost::get<std::wstring>(properties.StaticValue("stored14")), L"  three spaces before");
    const auto& custom = boost::get<CustomProperty>(properties.StaticValue("stored15"));
    EXPECT_EQ(custom.TypeName(), L"curve-text");
    EXPECT_EQ(custom.Data(), L"0 0;1 1 & more");
    EXPECT_EQ(boost::get<QvID>(properties.StaticValue("stored12")), QvID("abcdefab-1234-5678-9abc-def012345678"));
    const auto& matrix = boost::get<qvtl::matl::QvMatrix<4, 4, float>>(properties.StaticValue("stored13"));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix[i], 0.25f * static_cast<float>(i) - 1.5f) << i;
    // Compares the whole set of flags, so a flag gained on reading fails as much as a lost one.
    EXPECT_EQ(properties.Flags("stored4"), PropertyManager::Flag_ResetDisabled);
    ASSERT_TRUE(properties.HasRange("stored8"));
    // The extra parentheses keep the comma in the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ((boost::get<QvPoint<2, float>>(properties.Range("stored8").maximum).y), 60.0f);
    EXPECT_FALSE(properties.HasRange("stored9"));

    const KeyFrameList& frames = properties.KeyFrames("stored2");
    ASSERT_EQ(frames.Count(), 3);
    EXPECT_EQ(frames.AtIndex(0)->Time(), -20);
    const KeyFramePtr bezier = frames.AtIndex(2);
    EXPECT_EQ(bezier->Time(), 40);
    EXPECT_EQ(boost::get<float>(bezier->Value()), 0.75f);
    EXPECT_EQ(bezier->TemporalType(), KeyFrame::TemporalManualBezier);
    EXPECT_EQ(bezier->SpatialType(), KeyFrame::SpatialManualBezier);
    EXPECT_EQ(bezier->TemporalOutgoingControlPoint().y, 0.4f);
    EXPECT_EQ(bezier->TemporalIncomingInfluence(), 0.125f);
    EXPECT_TRUE(bezier->AreTemporalControlPointsLocked());
    EXPECT_EQ(bezier->SpatialOutgoingControlPoint().z, -3.0f);
    // Looking up by identifier must lead to the same key frame as looking up by position.
    EXPECT_EQ(frames.GetByID(bezier->ID()), bezier);
    EXPECT_EQ(properties.KeyFrames("stored0").DefaultTemporalType(), KeyFrame::TemporalConstant);
    EXPECT_FALSE(properties.KeyFrames("stored0").AreTimesRelative());

    ASSERT_EQ(layer->Masks().Count(), 2);
    const MotionPathPtr& path = layer->Masks().At(0)->Path();
    ASSERT_EQ(path->Points().Count(), 12);
    // Repeats the rules by which MakeStoredLayer set up the points; the two have to change
    // together.
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const PathPointPtr& point = path->Points().At(i);
        EXPECT_EQ(point->ParentPathID(), path->ID());
        EXPECT_EQ(point->IsLinear(), i % 3 == 0);
        EXPECT_EQ(point->IsLocked(), i % 2 == 0);
        EXPECT_EQ(path->Points().GetByID(point->ID()), point);
        const PropertyManager& own = *point->Properties();
        // The three are position, leftHandle and rightHandle; reading must neither drop one nor
        // add another.
        EXPECT_EQ(own.Count(), 3);
        EXPECT_EQ((boost::get<QvVector<2, float>>(own.StaticValue("leftHandle")).x), -3.0f - i);
        EXPECT_TRUE(own.IsSpatial("position"));
        EXPECT_EQ(own.KeyFrames("position").Count(), i % 4 == 1 ? 2 : 0);
        EXPECT_EQ(own.KeyFrames("rightHandle").Count(), i % 4 == 1 ? 1 : 0);
        if (i % 4 == 1) {
            const KeyFramePtr last = own.KeyFrames("position").AtIndex(1);
            EXPECT_EQ(last->Time(), 50);
            EXPECT_EQ((boost::get<QvPoint<2, float>>(last->Value()).x), 3.0f * i);
            // MakeStoredLayer gave this key frame its type as the plain number 4.
            EXPECT_EQ(last->TemporalType(), KeyFrame::TemporalSmoothIn);
        }
    }
    ASSERT_EQ(layer->Dazezov().Count(), 2);
    EXPECT_EQ(layer->Dazezov().At(1)->Properties()->KeyFrames("radius").Count(), 1);
}
