// Effects dropped on the viewer take the drop position in the parameters their plug-in marks for
// it: a point in a 1280 x 720 frame centred on the target, negated or added to the old value by
// the node's option bits, and a colour from the screen pixel under the cursor or its complement.

#include "ViewerDropFixture.h"

#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/testing/TestPlugin.h"
#include "viewer/drop/ViewerDropDelegates.h"

using namespace kesp::ledra;
using namespace kesp::ui::viewer;
using zdtest::ViewerDrops;
using Point2 = qvtl::matl::QvPoint<2, float>;

namespace {

/// A visual effect whose tree holds, inside a group, the point and colour parameters named by
/// the options given.
class DropPointPlugin : public testkit::TestPlugin {
public:
    explicit DropPointPlugin(const std::vector<std::pair<std::wstring, int>>& points, int colourOptions)
        : TestPlugin(qvtl::QvID::Generate(), L"Drop Point", AbstractPlugin::VisualEffect, 1)
    {
        m_root = std::make_shared<PluginUIRootContainer>(nullptr, L"", L"", 0);
        auto group = m_root->AppendChildNode(std::make_shared<PluginUIGroup>(m_root, L"Group", L"", 0));
        for (const auto& [name, options] : points)
            group->AppendChildNode(
                std::make_shared<PluginUIPoint>(group, name, name, options, Point2{-5000, -5000}, Point2{5000, 5000}));
        if (colourOptions)
            group->AppendChildNode(std::make_shared<PluginUIColorPicker>(group, L"colour", L"colour", colourOptions));
    }
    std::shared_ptr<const AbstractPluginUITreeNode> UI() const override { return m_root; }

private:
    PluginUITreeNodePtr m_root;
};

Point2 PointOf(const EffectInstance& effect, const char* name)
{
    return boost::get<Point2>(effect.Properties()->StaticValue(name));
}

} // namespace

class ViewerDropFit : public ViewerDrops {
protected:
    std::shared_ptr<EffectInstance> Effect(const std::vector<std::pair<std::wstring, int>>& points,
                                           int colourOptions = 0)
    {
        auto plugin = std::make_shared<DropPointPlugin>(points, colourOptions);
        auto effect = EffectInstance::Create(nullptr, plugin);
        for (const auto& [name, options] : points)
            effect->Properties()->CreateProperty(std::string(name.begin(), name.end()), Point2{10, 20});
        effect->Properties()->CreateProperty("colour", KespColor(0.1f, 0.2f, 0.3f, 1.0f, false));
        return effect;
    }
};

TEST_F(ViewerDropFit, TheCanvasCentreIsTheOriginAndTheOptionBitsNegateOrAdd)
{
    SelectLayers({layer});
    QCoreApplication::processEvents();
    ASSERT_FALSE(ControlsOf(layer->ID()).empty());
    auto effect = Effect({{L"plain", 0x800}, {L"negated", 0x1800}, {L"added", 0x2800}, {L"untouched", 0x1000}});
    FitDazezovToDropPoint({effect}, layer->ID(), Centre(), proxy, true, 0);
    // One view pixel is two canvas pixels here, 1.33 units of the 1280-wide frame.
    const Point2 plain = PointOf(*effect, "plain");
    EXPECT_NEAR(plain.x, 0.0f, 1.5f);
    EXPECT_NEAR(plain.y, 0.0f, 1.5f);

    // Off the centre the bits act on the same point.
    const QPoint off = Centre() + QPoint(120, -60);
    FitDazezovToDropPoint({effect}, layer->ID(), off, proxy, true, 0);
    const Point2 moved = PointOf(*effect, "plain");
    EXPECT_GT(std::abs(moved.x), 100.0f);
    EXPECT_GT(std::abs(moved.y), 50.0f);
    EXPECT_FLOAT_EQ(PointOf(*effect, "negated").x, -moved.x);
    EXPECT_FLOAT_EQ(PointOf(*effect, "negated").y, -moved.y);
    // Added to the value the centre drop left (about 10, 20 plus the centre point).
    const Point2 added = PointOf(*effect, "added");
    EXPECT_NEAR(added.x, moved.x + 10.0f + plain.x, 1e-3f);
    EXPECT_NEAR(added.y, moved.y + 20.0f + plain.y, 1e-3f);
    // Without 0x800 the parameter is left alone.
    EXPECT_FLOAT_EQ(PointOf(*effect, "untouched").x, 10.0f);
    EXPECT_FLOAT_EQ(PointOf(*effect, "untouched").y, 20.0f);
}

TEST_F(ViewerDropFit, WithoutAControlThePointStaysInViewPixels)
{
    auto effect = Effect({{L"plain", 0x800}});
    const QPoint at = view->mapToGlobal(QPoint(100, 50));
    FitDazezovToDropPoint({effect}, qvtl::QvID::Generate(), at, proxy, true, 0);
    const double ratio = proxy->DevicePixelRatio();
    EXPECT_FLOAT_EQ(PointOf(*effect, "plain").x, float(100 * ratio));
    EXPECT_FLOAT_EQ(PointOf(*effect, "plain").y, float(50 * ratio));
}

TEST_F(ViewerDropFit, AColourTakesTheScreenPixelOrItsComplement)
{
    auto plain = Effect({}, 0x800);
    auto complement = Effect({}, 0x1800);
    // The red plane is drawn around the view's centre (its 100 x 50 pixels; the centre itself may
    // carry a control's mark).
    const QPoint inside = Centre() + QPoint(30, 12);
    QTRY_VERIFY(Near(Frame().pixelColor(view->mapFromGlobal(inside)), QColor(255, 0, 0)));
    FitDazezovToDropPoint({plain, complement}, layer->ID(), inside, proxy, true, 0);
    const auto colour = boost::get<KespColor>(plain->Properties()->StaticValue("colour"));
    const auto inverse = boost::get<KespColor>(complement->Properties()->StaticValue("colour"));
    // Both read the same screen pixel; the old value (0.1, 0.2, 0.3) is replaced.
    EXPECT_NEAR(colour.R(false) + inverse.R(false), 1.0f, 1e-5f);
    EXPECT_NEAR(colour.G(false) + inverse.G(false), 1.0f, 1e-5f);
    EXPECT_NEAR(colour.B(false) + inverse.B(false), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(colour.A(), 1.0f);
    EXPECT_FLOAT_EQ(inverse.A(), 1.0f);
    EXPECT_FALSE(std::abs(colour.R(false) - 0.1f) < 1e-5f && std::abs(colour.G(false) - 0.2f) < 1e-5f);
}
