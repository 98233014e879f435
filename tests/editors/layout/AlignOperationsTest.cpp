// Align and distribute against placements worked out by hand: pictures anchored at their lower
// left corner, so a w x h picture at position (x, y) covers x..x+w, y..y+h.

#include "editors/layout/LayoutShotFixture.h"

#include "editors/layout/AlignOperations.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/text/TextBox.h"

#include <cmath>

using namespace kesp::ledra;
using namespace kesp::ui::common;
using zdtest::ExpectPoint;

namespace {

class AlignOperationsTest : public zdtest::LayoutShotFixture {
protected:
    static std::vector<AlignmentItem> Items(const std::vector<LayerPtr>& layers)
    {
        std::vector<AlignmentItem> items;
        for (const auto& each : layers)
            items.push_back({each, {}, {}, 0, {}});
        return items;
    }

    void Align(const std::vector<LayerPtr>& layers, int alignment, int alignTo = AlignToSelection)
    {
        AlignObjects(Timeline(), Items(layers), alignment, alignTo);
        EndGesture();
    }
    void Distribute(const std::vector<LayerPtr>& layers, int mode)
    {
        DistributeObjects(Timeline(), Items(layers), mode);
        EndGesture();
    }
};

struct Expected {
    LayerPtr layer;
    float x, y;
};

} // namespace

TEST_F(AlignOperationsTest, AlignmentsMoveEachBoxToTheReference)
{
    // x 0..100 and x 300..500.
    const auto narrow = AddPicture(100, 100, {0, 0, 0});
    const auto wide = AddPicture(200, 100, {300, 0, 0});
    struct Case {
        const char* name;
        int alignment;
        int alignTo;
        std::vector<Expected> expected;
    };
    const std::vector<Case> cases = {
        {"left to the selection", Qt::AlignLeft, AlignToSelection, {{narrow, 0, 0}, {wide, 0, 0}}},
        {"right to the selection", Qt::AlignRight, AlignToSelection, {{narrow, 400, 0}, {wide, 300, 0}}},
        {"centres to the selection", Qt::AlignHCenter, AlignToSelection, {{narrow, 200, 0}, {wide, 150, 0}}},
        {"left to the frame", Qt::AlignLeft, AlignToTimeline, {{narrow, -960, 0}, {wide, -960, 0}}},
        {"top to the frame", Qt::AlignTop, AlignToTimeline, {{narrow, 0, 440}, {wide, 300, 440}}},
        {"bottom to the frame", Qt::AlignBottom, AlignToTimeline, {{narrow, 0, -540}, {wide, 300, -540}}},
        {"middles to the frame", Qt::AlignVCenter, AlignToTimeline, {{narrow, 0, -50}, {wide, 300, -50}}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const int before = Stack().index();
        Align({narrow, wide}, each.alignment, each.alignTo);
        EXPECT_EQ(Stack().index(), before + 1);
        for (const Expected& place : each.expected)
            ExpectPoint(PositionOf(*place.layer), place.x, place.y);
        Stack().undo();
        ExpectPoint(PositionOf(*wide), 300, 0);
    }
}

TEST_F(AlignOperationsTest, BoxesFollowTurnsTextBoxesAndPoints)
{
    const auto anchor = AddPicture(100, 100, {0, 0, 0});
    // Turned by 45 degrees about its centre (300, 0): its box reaches 50 * sqrt(2) either side.
    const auto turned = AddPicture(100, 100, {300, 0, 0}, 45.0f);
    turned->Properties()->SetStaticValue("anchorPoint", zdtest::Point3{0, 0, 0});
    auto text = TextLayer::Create(L"Text", 500, 100, 0, 100);
    text->Text()->SetMinX(-200);
    text->Text()->SetMaxX(300);
    text->Text()->SetMinY(-50);
    text->Text()->SetMaxY(50);
    Place(*text, {1000, 0, 0});
    AddLayer(text);
    auto point = PointLayer::Create(L"Point", 0, 100);
    Place(*point, {500, 200, 0});
    AddLayer(point);

    Align({anchor, turned, text, point}, Qt::AlignLeft);
    const float reach = 50.0f * std::sqrt(2.0f);
    ExpectPoint(PositionOf(*turned), reach, 0, 1e-2f);
    // The text box starts 200 left of the layer's origin.
    ExpectPoint(PositionOf(*text), 200, 0);
    ExpectPoint(PositionOf(*point), 0, 200);
    ExpectPoint(PositionOf(*anchor), 0, 0);
}

TEST_F(AlignOperationsTest, AChildLandsAfterItsParentMoved)
{
    const auto parent = AddPicture(100, 100, {200, 0, 0});
    // Its corner 300 right of its parent's centre (250, 50): world x 550..650.
    const auto child = AddPicture(100, 100, {300, 0, 0});
    child->SetParentLayerID(parent->ID());
    const auto other = AddPicture(200, 100, {100, 0, 0});
    const int before = Stack().index();
    Align({child, parent, other}, Qt::AlignLeft);
    EXPECT_EQ(Stack().index(), before + 1);
    ExpectPoint(PositionOf(*parent), 100, 0);
    // The child's left edge goes to world 100 too, where its moved parent's corner is: 50 left of
    // the parent's centre.
    ExpectPoint(PositionOf(*child), -50, 0);
}

TEST_F(AlignOperationsTest, DistributingSpacesTheEdgesEvenly)
{
    const auto a = AddPicture(100, 100, {0, 0, 0});
    const auto b = AddPicture(100, 100, {150, 50, 0});
    const auto c = AddPicture(100, 100, {600, 400, 0});
    struct Case {
        const char* name;
        int mode;
        std::vector<Expected> expected;
    };
    const std::vector<Case> cases = {
        // Left edges 0, 150, 600: the middle one goes to 300.
        {"left", DistributeLeft, {{a, 0, 0}, {b, 300, 50}, {c, 600, 400}}},
        {"horizontally", DistributeHorizontally, {{a, 0, 0}, {b, 300, 50}, {c, 600, 400}}},
        // Tops 100, 150, 500 ranked from the highest: the middle top goes to 300.
        {"top", DistributeTop, {{a, 0, 0}, {b, 150, 200}, {c, 600, 400}}},
        // Bottoms 0, 50, 400 ranked from the lowest: the middle bottom goes to 200.
        {"bottom", DistributeBottom, {{a, 0, 0}, {b, 150, 200}, {c, 600, 400}}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const int before = Stack().index();
        Distribute({c, a, b}, each.mode);
        EXPECT_EQ(Stack().index(), before + 1);
        for (const Expected& place : each.expected)
            ExpectPoint(PositionOf(*place.layer), place.x, place.y);
        Stack().undo();
    }
    // Fewer than three do nothing.
    const int before = Stack().index();
    Distribute({a, b}, DistributeLeft);
    EXPECT_EQ(Stack().index(), before);
}

TEST_F(AlignOperationsTest, EqualEdgesGiveAStepOfNothing)
{
    const auto a = AddPicture(100, 100, {0, 0, 0});
    const auto b = AddPicture(50, 100, {0, 200, 0});
    const auto c = AddPicture(200, 100, {0, 400, 0});
    const int before = Stack().index();
    Distribute({a, b, c}, DistributeLeft);
    EXPECT_EQ(Stack().index(), before);
    for (const auto& each : {a, b, c})
        EXPECT_NEAR(PositionOf(*each).x, 0.0f, zdtest::kPixelTolerance);
}

TEST_F(AlignOperationsTest, TheAnchorOffsetTurnsAndScalesWithTheLayer)
{
    // At 200 % turned by 90 degrees with its anchor 10 right of its lower left corner, the
    // picture covers x 0..200, y -180..20 (that corner lies at world (0, 20)).
    const auto picture = AddPicture(100, 100, {0, 0, 0}, 90.0f);
    picture->Properties()->SetStaticValue("anchorPoint", zdtest::Point3{10 - 50, 0 - 50, 0});
    picture->Properties()->SetStaticValue("scale", Scale3D(200, 200, 100));
    Align({picture}, Qt::AlignLeft, AlignToTimeline);
    // The whole picture moves by -960, so its position (where the anchor lies) does too.
    ExpectPoint(PositionOf(*picture), -960, 0, 1e-2f);
}

TEST_F(AlignOperationsTest, ADeletedLayerIsLeftOut)
{
    const auto kept = AddPicture(100, 100, {300, 0, 0});
    auto items = Items({kept});
    {
        const auto gone = AddSolid(10, 10);
        auto layerGone = AssetLayer::Create(gone->ID(), L"Gone", 0, 100, true, false);
        items.push_back({layerGone, {}, {}, 0, {}});
    }
    AlignObjects(Timeline(), items, Qt::AlignLeft, AlignToTimeline);
    EndGesture();
    ExpectPoint(PositionOf(*kept), -960, 0);
}
