// The layout editors' measurement of the selection: which layers take part, the box they cover
// and the four numbers shown in frame pixels.

#include "editors/layout/LayoutShotFixture.h"

#include "editors/layout/SelectionMeasurement.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/text/TextBox.h"

#include <cmath>

using namespace kesp::ledra;
using namespace kesp::ui::common;

namespace {

// Builds small shots through the fixture and compares MeasureSelection, EligibleLayers and
// DirectionOffset with figures worked out by hand. Layers are placed in world pixels, with the
// origin at the frame's centre and y up. The measured x and y come back in frame pixels from the
// top left with y down, so world (X, Y) reads as (960 + X, 540 - Y). The box in `bounds` and the
// centres in `records` stay in world or layer units, which is why the expectations mix both kinds
// of number.
class SelectionMeasurementTest : public zdtest::LayoutShotFixture {
protected:
    // Direction 1 is the centre of the box, so tests that pass no direction read x and y there.
    SelectionMeasurement Measure(const std::vector<LayerPtr>& layers, int direction = 1)
    {
        return MeasureSelection(*model, Entries(layers), direction);
    }

    /// A layer showing a 1920 x 1080 solid centred on `position`, turned by `rotation`.
    LayerPtr AddCentredFullFrame(zdtest::Point3 position, float rotation)
    {
        auto picture = AddPicture(1920, 1080, position, rotation);
        // AddPicture anchors a picture at its lower left corner. A zero anchor puts the centre at
        // `position` instead, so the turn leaves the centre where it is.
        picture->Properties()->SetStaticValue("anchorPoint", zdtest::Point3{0, 0, 0});
        return picture;
    }
};

} // namespace

TEST_F(SelectionMeasurementTest, OnlyFlatLayersWithAPictureOrAPointTakePart)
{
    auto media = MediaAsset::Create(L"/nowhere/sound.wav");
    media->SetMediaInfo(false, true, 0, 0, 25.0, 100);
    // The layer refers to its media by ID only. Without this entry the sound case would merely
    // repeat the missing asset case below.
    project->Assets().All().PushBack(media);
    const auto soundOnly = AssetLayer::Create(media->ID(), L"Sound", 0, 100, false, true);
    const auto picture = AddPicture(100, 100, {0, 0, 0});
    auto plane = AddPicture(100, 100, {0, 0, 0});
    plane->SetDimension(LayerDimensions_3DPlane);
    auto unrolled = AddPicture(100, 100, {0, 0, 0});
    unrolled->SetDimension(LayerDimensions_3DUnrolled);
    auto flatPoint = PointLayer::Create(L"Point", 0, 100);
    auto deepPoint = PointLayer::Create(L"Point", 0, 100);
    deepPoint->SetDimension(LayerDimensions_3DPlane);

    // The two point layers differ only in their dimension, as do the solid pictures, so those rows
    // show the 3D setting alone shutting a layer out.
    const std::vector<std::pair<const char*, std::pair<LayerPtr, bool>>> cases = {
        {"asset layer of a solid", {picture, true}},
        {"asset layer of a sound", {soundOnly, false}},
        {"asset layer of a missing asset",
         {AssetLayer::Create(qvtl::QvID::Generate(), L"Gone", 0, 100, true, true), false}},
        {"3D plane", {plane, false}},
        {"3D unrolled", {unrolled, false}},
        {"grade layer", {GradeLayer::Create(L"Grade", 1920, 1080, 0, 100), true}},
        {"text layer", {TextLayer::Create(L"Text", 100, 50, 0, 100), true}},
        {"point layer", {flatPoint, true}},
        {"point layer in 3D", {deepPoint, false}},
        {"camera", {CameraLayer::Create(L"Camera", 0, 100), false}},
        {"light", {LightLayer::Create(L"Light", LightType_Point, 0, 100), false}},
        {"3D model", {Model3DLayer::Create(L"Model", 100, 100, 0, 100), false}},
    };
    for (const auto& [name, each] : cases) {
        SCOPED_TRACE(name);
        // Each layer is passed on its own, so the result holds one entry or none.
        const auto entries = EligibleLayers(*project, {each.first});
        EXPECT_EQ(entries.size(), each.second ? 1u : 0u);
    }
    // The order of the selection is kept.
    const auto both = EligibleLayers(*project, {flatPoint, soundOnly, picture});
    // The sound layer sits between the two others, so this checks that dropping it leaves their
    // order alone. A wrong count must stop the test, because the next lines index both entries.
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].layer.lock(), flatPoint);
    EXPECT_EQ(both[1].layer.lock(), picture);
}

TEST_F(SelectionMeasurementTest, DirectionCodesPickPointsOfTheBox)
{
    // The index is the direction code, and each pair counts half sizes from the box's centre, x to
    // the right and y up. For a box 0..400 x 0..100, code 5 gives (200 + 200, 50 - 50) = (400, 0),
    // the bottom right corner. Code 9 lies past the last direction and falls back to the centre.
    const std::pair<float, float> expected[] = {{-1, 1}, {0, 0},  {0, 1},   {1, 1},  {1, 0},
                                                {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {0, 0}};
    for (int code = 0; code <= 9; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(DirectionOffset(code), expected[code]);
    }
    EXPECT_EQ(DirectionOffset(-1), std::make_pair(0.0f, 0.0f));
}

TEST_F(SelectionMeasurementTest, ALoneTurnedLayerShowsItsOwnSizeAndTwoShowTheCoveringBox)
{
    const auto first = AddCentredFullFrame({0, 0, 0}, 30.0f);
    const auto second = AddCentredFullFrame({100, 0, 0}, 30.0f);

    // The size is taken in the layer's own frame, so the 30 degree turn does not widen it.
    const SelectionMeasurement alone = Measure({first});
    EXPECT_NEAR(alone.width, 1920.0, 0.01);
    EXPECT_NEAR(alone.height, 1080.0, 0.01);
    EXPECT_NEAR(alone.x, 960.0, 0.01);
    EXPECT_NEAR(alone.y, 540.0, 0.01);
    ASSERT_EQ(alone.records.count(first->ID()), 1u);

    // A 1920 x 1080 rectangle turned by 30 degrees reaches these far from its centre.
    const double c = std::cos(M_PI / 6.0), s = std::sin(M_PI / 6.0);
    // In numbers, 831.4 + 270 = 1101.4 across and 480 + 467.7 = 947.7 up. The pair, 100 apart,
    // therefore covers about 2302.8 x 1895.3.
    const double reachX = 960.0 * c + 540.0 * s;
    const double reachY = 960.0 * s + 540.0 * c;
    const SelectionMeasurement both = Measure({first, second});
    EXPECT_NEAR(both.width, 2.0 * reachX + 100.0, 0.05);
    EXPECT_NEAR(both.height, 2.0 * reachY, 0.05);
    EXPECT_NEAR(both.x, 960.0 + 50.0, 0.05);
    EXPECT_NEAR(both.y, 540.0, 0.05);
    EXPECT_EQ(both.records.size(), 2u);
    // Record centres are in world units: (100, 0) here, where frame pixels would read (1060, 540).
    zdtest::ExpectPoint(both.records.at(second->ID()).centre, 100, 0, 0.01f);
}

TEST_F(SelectionMeasurementTest, ReferencePointsAreShownFromTheTopLeftWithYDown)
{
    // Two 100 x 100 pictures, world x 0..400 and y 0..100.
    const auto first = AddPicture(100, 100, {0, 0, 0});
    const auto second = AddPicture(100, 100, {300, 0, 0});
    struct Case {
        int direction;
        double x, y;
    };
    // In world terms these are the centre (200, 50), the top left corner (0, 100) and the bottom
    // right corner (400, 0). The size must not depend on which one is chosen.
    for (const Case& each : {Case{1, 960 + 200, 540 - 50}, Case{0, 960, 540 - 100}, Case{5, 960 + 400, 540}}) {
        SCOPED_TRACE(each.direction);
        const SelectionMeasurement measured = Measure({first, second}, each.direction);
        EXPECT_NEAR(measured.width, 400.0, 1e-3);
        EXPECT_NEAR(measured.height, 100.0, 1e-3);
        EXPECT_NEAR(measured.x, each.x, 1e-3);
        EXPECT_NEAR(measured.y, each.y, 1e-3);
    }
    // Alone, direction 0 gives the picture's own top-left corner.
    const SelectionMeasurement alone = Measure({second}, 0);
    EXPECT_NEAR(alone.x, 960 + 300, 1e-3);
    EXPECT_NEAR(alone.y, 540 - 100, 1e-3);
}

TEST_F(SelectionMeasurementTest, APointLayerMeasuresAsAPoint)
{
    auto point = PointLayer::Create(L"Point", 0, 100);
    Place(*point, {100, 50, 0});
    AddLayer(point);
    const SelectionMeasurement measured = Measure({point});
    // Compared exactly, since a point has no extent at all and not just a very small one.
    EXPECT_EQ(measured.width, 0.0);
    EXPECT_EQ(measured.height, 0.0);
    EXPECT_NEAR(measured.x, 1060.0, 1e-3);
    EXPECT_NEAR(measured.y, 490.0, 1e-3);
}

TEST_F(SelectionMeasurementTest, ATextLayerIsMeasuredByItsTextBox)
{
    auto text = TextLayer::Create(L"Text", 500, 100, 0, 100);
    // The box is 500 x 100, the same as the layer's creation size, but its middle lies 50 right of
    // the layer's origin. Only the positions below can therefore show that the box was used.
    text->Text()->SetMinX(-200);
    text->Text()->SetMaxX(300);
    text->Text()->SetMinY(-50);
    text->Text()->SetMaxY(50);
    Place(*text, {10, 20, 0});
    AddLayer(text);
    const auto other = AddPicture(100, 100, {1000, 0, 0});

    const SelectionMeasurement alone = Measure({text});
    EXPECT_NEAR(alone.width, 500.0, 1e-3);
    EXPECT_NEAR(alone.height, 100.0, 1e-3);
    EXPECT_NEAR(alone.bounds.minX, 10 - 200, 1e-3);
    EXPECT_NEAR(alone.x, 960 + 10 + 50, 1e-3);
    // The text centre is kept in the layer's own space, so the position (10, 20) is not part of
    // it.
    zdtest::ExpectPoint(alone.records.at(text->ID()).textCentre, 50, 0);

    // The left edge, -190, comes from the text box and the right edge, 1100, from the picture.
    const SelectionMeasurement both = Measure({text, other});
    EXPECT_NEAR(both.bounds.minX, 10 - 200, 1e-3);
    EXPECT_NEAR(both.bounds.maxX, 1100, 1e-3);
}

TEST_F(SelectionMeasurementTest, ADeletedLayerIsLeftOut)
{
    const auto kept = AddPicture(100, 100, {0, 0, 0});
    auto entries = Entries({kept});
    {
        auto gone = AssetLayer::Create(AddSolid(50, 50)->ID(), L"Gone", 0, 100, true, false);
        // The entry refers to its layer weakly, and this layer is not added to the shot, so the
        // end of the block leaves an entry whose layer is gone.
        entries.push_back({gone, {}});
    }
    const SelectionMeasurement measured = MeasureSelection(*model, entries, 1);
    EXPECT_EQ(measured.records.size(), 1u);
    EXPECT_NEAR(measured.width, 100.0, 1e-3);
}
