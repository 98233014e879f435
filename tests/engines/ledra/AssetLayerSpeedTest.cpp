// An asset layer's playback speed: the asset frame it shows at a shot frame, the frame at its
// end, and the speed in the layer's XML (left out at its default, so older files write back
// unchanged).

#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kesp::ledra;

// One layer serves all rows: the speed is a property and so is overwritten per row, while both
// rates are arguments and leave nothing behind in the layer.
TEST(AssetLayerSpeed, AssetFramesFollowTheSpeedAndTheRates)
{
    auto layer = AssetLayer::Create(qvtl::QvID::Null(), L"Clip", 10, 50, true, true);
    layer->SetAssetStartFrame(100);
    struct Case {
        double speed, assetRate, shotRate;
        // Expected asset frame at shot frame 30, which is 20 frames into the layer: 100 + 20 *
        // speed * assetRate / shotRate, so 60 over 30 at speed 1 gives 140.
        double at30;
        // Expected asset frame at the layer's last shot frame, 49, since the end of 50 is
        // exclusive: 39 frames in, speed 2 gives 100 + 78 = 178. Speed 0.5 gives 119.5, which is
        // cut to 119.
        int end;
    };
    const Case cases[] = {
        {1.0, 25.0, 25.0, 120.0, 139},
        {2.0, 25.0, 25.0, 140.0, 178},
        {1.0, 60.0, 30.0, 140.0, 178},
        {0.5, 25.0, 25.0, 110.0, 119},
        {-1.0, 25.0, 25.0, 120.0, 139}, // no speed counts as 1
        {std::numeric_limits<double>::infinity(), 25.0, 25.0, 120.0, 139},
        {1.0, 0.0, 25.0, 100.0, 100}, // an unknown rate counts no frames
    };
    for (const Case& c : cases) {
        layer->Properties()->SetStaticValue("speed", PropertyValue(c.speed));
        EXPECT_DOUBLE_EQ(layer->AssetFrameAt(30, c.assetRate, c.shotRate), c.at30) << c.speed << " " << c.assetRate;
        EXPECT_EQ(layer->AssetEndFrame(c.assetRate, c.shotRate), c.end) << c.speed << " " << c.assetRate;
    }
}

TEST(AssetLayerSpeed, SpeedIsWrittenOnlyWhenItIsNotTheDefault)
{
    auto layer = AssetLayer::Create(qvtl::QvID::Null(), L"Clip", 0, 50, true, true);
    // Each call serializes into a fresh document, so the root's first child is the layer as it
    // stands now.
    const auto written = [&layer] {
        XmlDocument document;
        XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
        layer->Serialize(root);
        return root.FirstChildNode().ToXmlString();
    };
    // The speed has not been set yet, so this covers a newly created layer.
    EXPECT_FALSE(written().contains(QStringLiteral("Key=\"speed\"")));
    layer->Properties()->SetStaticValue("speed", PropertyValue(2.5));
    EXPECT_TRUE(written().contains(QStringLiteral("Key=\"speed\"")));

    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    const XmlNode element = layer->Serialize(root);
    // The cast is unchecked and relies on the element having been written by an AssetLayer.
    const auto read = std::static_pointer_cast<AssetLayer>(AbstractLayer::CreateFromXml(element));
    EXPECT_DOUBLE_EQ(read->Speed(), 2.5);
    layer->Properties()->SetStaticValue("speed", PropertyValue(1.0));
    XmlDocument plain;
    XmlNode plainRoot = plain.AppendRootElementNode(QStringLiteral("Root"));
    const auto again = std::static_pointer_cast<AssetLayer>(AbstractLayer::CreateFromXml(layer->Serialize(plainRoot)));
    // A layer read from XML without a speed must still own the property, not merely report 1.0.
    ASSERT_TRUE(again->Properties()->HasProperty("speed"));
    EXPECT_DOUBLE_EQ(again->Speed(), 1.0);
}
