// Making a layer 2D flattens its depth in one step; making it 3D unrolled clears the pickers
// that refuse such layers.

#include "LayerCommandsFixture.h"

#include "commands/SetLayerDimensionsCmd.h"
#include "common/CommandTransaction.h"

#include <boost/variant/get.hpp>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

// Starts each test from a 3D plane layer, because the change to 2D has depth to remove only if the
// layer is not 2D already.
class LayerDimensions : public zdtest::LayerCommandsFixture {
protected:
    void SetUp() override
    {
        LayerCommandsFixture::SetUp();
        layer->SetDimensions(LayerDimensions_3DPlane);
    }
};

TEST_F(LayerDimensions, MakingALayer2DFlattensItsDepthInOneStep)
{
    PropertyManager& p = Layer();
    p.SetStaticValue("orientation", PropertyValue(Orientation3D(10, 20, 30)));
    // Two keyframes with non-zero values make the property animated. Going 2D must therefore both
    // remove the animation and reset the value, which accounts for two children however many
    // keyframes there are.
    p.KeyFrames("rotationX").Add(KeyFrame::Create(0, PropertyValue(15.0f), 1));
    p.KeyFrames("rotationX").Add(KeyFrame::Create(1000, PropertyValue(45.0f), 1));
    p.SetStaticValue("scale", PropertyValue(Scale3D(50, 50, 200)));
    p.KeyFrames("scale").Add(KeyFrame::Create(0, PropertyValue(Scale3D(80, 80, 100)), 1));
    p.KeyFrames("position").Add(KeyFrame::Create(0, PropertyValue(Point3{10, 20, 30}), 1));
    // This keyframe already has z 0 but still gets a child, so the count of position children
    // follows the number of keyframes and not the number of real changes.
    p.KeyFrames("position").Add(KeyFrame::Create(1000, PropertyValue(Point3{40, 50, 0}), 1));
    const QString before = LayerXml();

    auto* command = new SetLayerDimensionsCmd(model, layer, LayerDimensions_2D, nullptr);
    // orientation (1), rotationX (removal + value), scale (static + 1 keyframe), position (static
    // + 2 keyframes: the second one sets its value to itself), the field; "rotationY" and
    // "anchorPoint" are at their defaults.
    EXPECT_EQ(command->childCount(), 1 + 2 + 2 + 3 + 1);
    Push(command);
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Layer Dimensions"));
    EXPECT_EQ(layer->Dimensions(), LayerDimensions_2D);
    EXPECT_TRUE(p.IsDefault("orientation"));
    EXPECT_TRUE(p.IsStatic("rotationX"));
    EXPECT_TRUE(p.IsDefault("rotationX"));
    // Flattening a scale resets only z, to the neutral 100 percent: static (50, 50, 200) becomes
    // (50, 50, 100), and x keeps its value.
    const auto scale = boost::get<Scale3D>(p.StaticValue("scale"));
    EXPECT_DOUBLE_EQ(scale.x, 50.0);
    EXPECT_DOUBLE_EQ(scale.z, 100.0);
    EXPECT_DOUBLE_EQ(boost::get<Scale3D>(p.KeyFrames("scale").At(0)->Value()).z, 100.0);
    for (int time : {0, 1000})
        EXPECT_EQ(boost::get<Point3>(p.KeyFrames("position").At(time)->Value()).z, 0.0f);
    EXPECT_EQ(boost::get<Point3>(p.KeyFrames("position").At(0)->Value()).x, 10.0f);

    Stack().undo();
    EXPECT_EQ(LayerXml(), before);
    EXPECT_EQ(layer->Dimensions(), LayerDimensions_3DPlane);
}

TEST_F(LayerDimensions, AValueOfAnotherKindLeavesTheCommandUnbuilt)
{
    Layer().SetStaticValue("scale", PropertyValue(Scale3D(50, 50, 200)));
    // Replaces the 3D point with a plain float, so reading the position as a point throws
    // boost::bad_get while the command is still being constructed. The scale above is valid and
    // would need a change.
    Layer().CreateProperty("position", PropertyValue(3.0f));
    Layer().SetStaticValue("position", PropertyValue(4.0f));
    const QString before = LayerXml();
    {
        // The inner scope ends the transaction before the checks below, which expect an empty
        // stack and an unchanged layer.
        CommandTransaction transaction(model, QStringLiteral("Edit"));
        EXPECT_THROW(new SetLayerDimensionsCmd(model, layer, LayerDimensions_2D, nullptr), boost::bad_get);
    }
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_EQ(LayerXml(), before);
}

TEST_F(LayerDimensions, OtherLayerTypesOnlyChangeTheField)
{
    // The orientation is not at its default, yet the light gets a single child: its properties are
    // not flattened.
    light->Properties()->SetStaticValue("orientation", PropertyValue(Orientation3D(10, 20, 30)));
    auto* command = new SetLayerDimensionsCmd(model, light, LayerDimensions_2D, nullptr);
    EXPECT_EQ(command->childCount(), 1);
    Push(command);
    EXPECT_EQ(light->Dimensions(), LayerDimensions_2D);
}

} // namespace
