// Copy and paste of mask shapes between the shape rows of a composite shot: a static shape adds
// the points the target lacks, an animated one keys the target's points from the playhead on and
// keys the mask's shape property where it had no key, one copied shape goes onto every selected
// row, several pair with the rows.

#include "composition/tools/ToolsShotFixture.h"

#include "commands/InsertMaskCmd.h"
#include "common/DataType.h"
#include "common/rows/TreeItem.h"
#include "composition/dragdrop/PasteUtilities.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QUndoStack>

#include <set>
#include <utility>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ui::common;
namespace Paste = kesp::ui::composition::PasteUtilities;
namespace ledra = kesp::ledra;

namespace {

using Point = qvtl::matl::QvPoint<2, float>;
using Points = std::vector<std::pair<float, float>>;

class MotionPathPasteTest : public zdtest::ToolsShotFixture {
protected:
    std::shared_ptr<TreeItem> Row(const std::shared_ptr<ledra::Mask>& mask) const
    {
        return model->ItemForKey(TreeItem::MakePropertyKey(mask->ID(), "motionPath"));
    }

    void SelectRows(const std::vector<std::shared_ptr<ledra::Mask>>& owners)
    {
        composition::CompositionTools::RenumberTree(*model);
        Selection selection;
        for (const auto& mask : owners) {
            const auto row = Row(mask);
            ASSERT_TRUE(row);
            selection[TypePropertyRow].append(row->ID());
        }
        Select(selection);
    }

    /// A third mask of `layer` with the given points, added as the user would (the stack emptied).
    std::shared_ptr<ledra::Mask> AddMask(const Points& points)
    {
        const auto mask = ledra::Mask::Create(layer->ID(), L"Third");
        for (const auto& [x, y] : points)
            mask->Path()->Points().PushBack(ledra::PathPoint::Create(mask->Path()->ID(), Point{x, y}));
        CommonModel::Push(model,
                          new InsertMaskCmd(model, mask, MaskParent(ledra::LayerPtr(layer)), layer->Masks().size()));
        Stack().clear();
        return mask;
    }

    static ledra::MotionPathPtr Shape(const Points& points)
    {
        const auto path = ledra::MotionPath::Create(ledra::MotionPath::MaskShape, qvtl::QvID::Null());
        for (const auto& [x, y] : points)
            path->Points().PushBack(ledra::PathPoint::Create(path->ID(), Point{x, y}));
        return path;
    }

    static Points Static(const ledra::MotionPath& path)
    {
        Points points;
        for (const auto& point : path.Points()) {
            const Point at = boost::get<Point>(point->Properties()->StaticValue("position"));
            points.emplace_back(at.x, at.y);
        }
        return points;
    }

    static void KeyPosition(const ledra::PathPointPtr& point, int time, float x, float y)
    {
        point->Properties()
            ->KeyFrames("position")
            .Add(ledra::KeyFrame::Create(time, ledra::PropertyValue(Point{x, y}), ledra::KeyFrame::TemporalLinear));
    }

    static std::vector<int> PathKeys(const ledra::Mask& mask)
    {
        return mask.Properties()->KeyFrames("motionPath").Locations();
    }

    QHash<int, QList<qvtl::QvID>> created;
};

TEST_F(MotionPathPasteTest, AStaticShapeAddsOnlyThePointsTheTargetLacks)
{
    struct Case {
        const char* name;
        bool targetAnimated; // its last point keyed from (20, 0) at 0 ms to (30, 5) at 1000 ms
        Points after;
    };
    const std::vector<Case> cases{
        {"a static target compares its static points", false, {{0, 0}, {10, 0}, {20, 0}, {30, 5}, {40, 5}}},
        {"an animated target compares its points at the playhead", true, {{0, 0}, {10, 0}, {20, 0}, {40, 5}}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const auto target = AddMask({{0, 0}, {10, 0}, {20, 0}});
        if (each.targetAnimated) {
            KeyPosition(target->Path()->Points().At(2), 0, 20, 0);
            KeyPosition(target->Path()->Points().At(2), 1000, 30, 5);
        }
        const std::vector<ledra::PathPointPtr> before(target->Path()->Points().begin(), target->Path()->Points().end());
        model->SetPlayheadFrame(25, false); // 1000 ms
        SelectRows({target});
        // Its first point a hair off (0, 0), within the tolerance.
        Paste::PasteMotionPath(model, {Shape({{0.000001f, 0}, {10, 0}, {30, 5}, {40, 5}})}, created);
        EXPECT_EQ(Static(*target->Path()), each.after);
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(target->Path()->Points().At(i), before[i]) << "the target's own points stay in place";
        for (std::size_t i = before.size(); i < target->Path()->Points().Count(); ++i)
            EXPECT_TRUE(target->Path()->Points().At(i)->Properties()->KeyFrames("position").IsEmpty());
        EXPECT_TRUE(PathKeys(*target).empty());
        EXPECT_TRUE(created.value(TypeKeyFrame).isEmpty());
        ASSERT_EQ(Stack().count(), 1);
        EXPECT_EQ(Stack().text(0), QStringLiteral("Paste Motion Path"));
        Stack().undo();
        EXPECT_EQ(target->Path()->Points().Count(), 3u);
    }
}

TEST_F(MotionPathPasteTest, AnAnimatedShapeKeysTheTargetFromThePlayheadOn)
{
    // The source shape keyed at 400 and 900 ms (its shape property too, as the keys the user
    // selects); copied, its keys count from 0.
    const auto source = masks[0];
    const Points moved{{5, 5}, {15, 5}, {25, 5}};
    for (std::size_t i = 0; i < 3; ++i) {
        const Point at = boost::get<Point>(source->Path()->Points().At(i)->Properties()->StaticValue("position"));
        KeyPosition(source->Path()->Points().At(i), 400, at.x, at.y);
        KeyPosition(source->Path()->Points().At(i), 900, moved[i].first, moved[i].second);
    }
    // A key at 1500 ms that was not selected stays behind.
    KeyPosition(source->Path()->Points().At(0), 1500, 99, 99);
    std::set<ledra::KeyFramePtr> selected;
    for (const int time : {400, 900}) {
        auto key = ledra::KeyFrame::Create(time, ledra::PropertyValue(true), ledra::KeyFrame::TemporalLinear);
        source->Properties()->KeyFrames("motionPath").Add(key);
        selected.insert(key);
    }
    const auto copies = Paste::BuildMotionPathClipboard(model, {source->Path()}, selected);
    ASSERT_EQ(copies.size(), 1u);
    ASSERT_NE(copies[0]->ID(), source->Path()->ID());
    for (const auto& point : copies[0]->Points())
        EXPECT_EQ(point->Properties()->KeyFrames("position").Locations(), (std::vector<int>{0, 500}));
    EXPECT_EQ(source->Path()->Points().At(0)->Properties()->KeyFrames("position").Count(), 3);

    // Onto a two-point static mask whose first point already has a key at 2500 ms, the playhead
    // at 2000 ms: the paired points keyed at 2000 and 2500 ms, the one at 2500 ms given the
    // copied value; the third copied point appended, keyed from the playhead on as well; the
    // shape property keyed where it lacked.
    const auto target = AddMask({{100, 100}, {110, 100}});
    KeyPosition(target->Path()->Points().At(0), 2500, 1, 1);
    target->Properties()
        ->KeyFrames("motionPath")
        .Add(ledra::KeyFrame::Create(2500, ledra::PropertyValue(true), ledra::KeyFrame::TemporalLinear));
    model->SetPlayheadFrame(50, false);
    SelectRows({target});
    Paste::PasteMotionPath(model, {copies[0]}, created);
    ASSERT_EQ(target->Path()->Points().Count(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& keys = target->Path()->Points().At(i)->Properties()->KeyFrames("position");
        EXPECT_EQ(keys.Locations(), (std::vector<int>{2000, 2500})) << "point " << i;
        const Point late = boost::get<Point>(keys.At(2500)->Value());
        EXPECT_EQ(std::make_pair(late.x, late.y), moved[i]);
    }
    const auto& appended = target->Path()->Points().At(2)->Properties()->KeyFrames("position");
    EXPECT_EQ(appended.Locations(), (std::vector<int>{2000, 2500}));
    const Point late = boost::get<Point>(appended.At(2500)->Value());
    EXPECT_EQ(std::make_pair(late.x, late.y), moved[2]);
    EXPECT_EQ(PathKeys(*target), (std::vector<int>{2000, 2500})) << "the key at 2500 ms not doubled";
    EXPECT_EQ(created.value(TypeKeyFrame).size(), 1) << "only the shape key made at 2000 ms";
    EXPECT_EQ(created.value(TypePropertyRow).size(), 1);
    ASSERT_EQ(Stack().count(), 1);
    Stack().undo();
    EXPECT_EQ(target->Path()->Points().Count(), 2u);
    EXPECT_EQ(PathKeys(*target), (std::vector<int>{2500}));
    EXPECT_EQ(target->Path()->Points().At(0)->Properties()->KeyFrames("position").Locations(),
              (std::vector<int>{2500}));
    EXPECT_TRUE(target->Path()->Points().At(1)->Properties()->KeyFrames("position").IsEmpty());

    // Copied without selected keys, the same shape is static: pasting it adds no key.
    const auto still = Paste::BuildMotionPathClipboard(model, {source->Path()}, {});
    ASSERT_EQ(still.size(), 1u);
    for (const auto& point : still[0]->Points())
        EXPECT_TRUE(point->Properties()->KeyFrames("position").IsEmpty());
    created.clear();
    Paste::PasteMotionPath(model, {still[0]}, created);
    EXPECT_EQ(PathKeys(*target), (std::vector<int>{2500}));
    EXPECT_TRUE(created.value(TypeKeyFrame).isEmpty());
}

TEST_F(MotionPathPasteTest, OneShapeGoesOntoEveryRowAndSeveralPairWithTheRows)
{
    const auto third = AddMask({{0, 0}});
    SelectRows({masks[0], masks[1], third});
    Paste::PasteMotionPath(model, {Shape({{50, 50}})}, created);
    for (const auto& mask : {masks[0], masks[1], third})
        EXPECT_EQ(Static(*mask->Path()).back(), std::make_pair(50.0f, 50.0f));
    EXPECT_EQ(Stack().count(), 1);

    // Two shapes onto one row: the first only.
    SelectRows({third});
    Paste::PasteMotionPath(model, {Shape({{60, 60}}), Shape({{70, 70}})}, created);
    EXPECT_EQ(Static(*third->Path()), (Points{{0, 0}, {50, 50}, {60, 60}}));
    EXPECT_EQ(Static(*masks[0]->Path()).size(), 4u);

    // Nothing pasted: no step.
    const int steps = Stack().count();
    Paste::PasteMotionPath(model, {}, created);
    EXPECT_EQ(Stack().count(), steps);
}

} // namespace
