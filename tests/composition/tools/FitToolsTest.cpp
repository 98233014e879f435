// Fitting a layer to the frame and centring it: scale by mode and pixel aspect, link, rotation
// and anchor point reset, the position at the frame's centre, keyframes where the property is
// animated, and nothing where nothing changes.

#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/core/Scale3D.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/text/TextBox.h"

#include <QUndoStack>

using namespace kesp::ui;
using namespace kesp::ledra;
namespace Tools = composition::CompositionTools;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

/// A 1920 x 1080 shot whose layer (from frame 0) shows a plane.
class FitToolsTest : public zdtest::ShotModelFixture {
protected:
    void Build(int width, int height, double shotAspect = 1.0)
    {
        BuildShot(0, 100, [&] {
            shot->Settings().SetWidth(1920);
            shot->Settings().SetHeight(1080);
            if (shotAspect != 1.0) {
                shot->Settings().SetPixelAspectRatio(PAR_Custom);
                shot->Settings().SetCustomPixelAspectRatio(shotAspect);
            }
            auto plane = SolidAsset::Create(L"Plane", KespColor(), width, height, 1.0);
            project->Assets().All().PushBack(plane);
            layer->SetAssetID(plane->ID());
            layer->Properties()->SetStaticValue("position", PropertyValue(Point3{30.0f, -40.0f, 5.0f}));
            layer->Properties()->SetStaticValue("anchorPoint", PropertyValue(Point3{3.0f, 4.0f, 2.0f}));
            layer->Properties()->SetStaticValue("rotationZ", PropertyValue(15.0f));
        });
    }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    template <typename T>
    T Value(const LayerPtr& of, const char* key)
    {
        return boost::get<T>(of->Properties()->ValueAtTime(key, 0));
    }
};

} // namespace

TEST_F(FitToolsTest, ModesScaleByWidthHeightOrBothAndResetThePlacement)
{
    struct Case {
        int width, height;
        int mode;
        double shotAspect;
        double x, y;
        bool linked;
    };
    const Case cases[] = {
        {960, 540, 0, 1.0, 200.0, 200.0, false}, {1000, 500, 1, 1.0, 192.0, 192.0, true},
        {1000, 500, 2, 1.0, 216.0, 216.0, true}, {1920, 1080, 0, 2.0, 200.0, 100.0, false},
        {1000, 500, 7, 1.0, 100.0, 100.0, true},
    };
    for (const Case& c : cases) {
        document = std::make_shared<common::KespDocument>();
        Build(c.width, c.height, c.shotAspect);
        Tools::FitLayerToFrame(model, layer, c.mode);
        const auto scale = Value<Scale3D>(layer, "scale");
        EXPECT_DOUBLE_EQ(scale.x, c.x) << c.width << " mode " << c.mode;
        EXPECT_DOUBLE_EQ(scale.y, c.y) << c.width << " mode " << c.mode;
        EXPECT_DOUBLE_EQ(scale.z, 100.0);
        EXPECT_EQ(Value<bool>(layer, "scaleLinked"), c.linked) << c.mode;
        EXPECT_EQ(Value<float>(layer, "rotationZ"), 0.0f);
        EXPECT_TRUE((Value<Point3>(layer, "anchorPoint") == Point3{0.0f, 0.0f, 2.0f}));
        EXPECT_TRUE((Value<Point3>(layer, "position") == Point3{0.0f, 0.0f, 5.0f}));
        EXPECT_GT(Stack().count(), 0);
        // Fitted and centred already: nothing more.
        const int steps = Stack().count();
        Tools::FitLayerToFrame(model, layer, c.mode);
        EXPECT_EQ(Stack().count(), steps) << c.mode;
    }
}

TEST_F(FitToolsTest, AnimatedScaleGetsAKeyFrameAtThePlayhead)
{
    Build(960, 540);
    auto& keys = layer->Properties()->KeyFrames("scale");
    keys.Add(KeyFrame::Create(0, PropertyValue(Scale3D(50.0, 50.0, 100.0)), 1));
    keys.Add(KeyFrame::Create(2000, PropertyValue(Scale3D(80.0, 80.0, 100.0)), 1));
    shot->SetCurrentFrame(25); // 1000 ms into the layer
    Tools::FitLayerToFrame(model, layer, 0);
    EXPECT_EQ(keys.Count(), 3);
    const auto fitted = boost::get<Scale3D>(layer->Properties()->ValueAtTime("scale", 1000));
    EXPECT_DOUBLE_EQ(fitted.x, 200.0);
}

TEST_F(FitToolsTest, CameraAndZeroSizedLayersStayAsTheyAre)
{
    Build(0, 540);
    Tools::FitLayerToFrame(model, layer, 0);
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_DOUBLE_EQ(Value<Scale3D>(layer, "scale").x, 100.0);
    auto camera = AddLayer(CameraLayer::Create(L"Camera", 0, 100));
    Tools::FitLayerToFrame(model, camera, 0);
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(FitToolsTest, TextIsCentredByItsBox)
{
    Build(100, 100);
    auto text = std::static_pointer_cast<TextLayer>(AddLayer(TextLayer::Create(L"Title", 200.0f, 50.0f, 0, 100)));
    text->Text()->SetMinX(40.0f);
    text->Text()->SetMaxX(240.0f);
    text->Text()->SetMinY(-10.0f);
    text->Text()->SetMaxY(40.0f);
    Tools::CenterLayerInFrame(model, text);
    const auto position = Value<Point3>(text, "position");
    // The box's centre (140, 15) from the layer's origin, moved onto the frame's centre.
    EXPECT_NEAR(position.x, -140.0f, 1e-3);
    EXPECT_NEAR(position.y, -15.0f, 1e-3);
}
