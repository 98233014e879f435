// The path-point services of the mask tools on a real composition model: smooth handles from the
// neighbours, undoable property edits on static and animated points, the point-type conversions
// as one undo step each, and the masks that own the selection.

#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/controls/SelectedParts.h"
#include "viewer/tools/MaskToolModeHelper.h"

#include <QUndoStack>

#include <gtest/gtest.h>

namespace ledra = kesp::ledra;
namespace helper = kesp::ui::viewer::MaskToolModeHelper;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Vector2 = qvtl::matl::QvVector<2, float>;
using Selection = QHash<int, QList<qvtl::QvID>>;

namespace {

// Each test builds its masks with AddMask, drives the helpers through the shared model, then reads
// points back directly. Undo checks compare stack counts taken just before a call, because one
// stack serves the whole test.
class MaskPointEditsTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override { BuildShot(0, 100); }

    /// A mask of the layer with linear points at the given positions.
    std::shared_ptr<ledra::Mask> AddMask(const std::vector<Point2>& at, bool closed)
    {
        auto mask = ledra::Mask::Create(layer->ID(), L"Mask");
        for (const Point2& p : at) {
            auto point = ledra::PathPoint::Create(mask->Path()->ID(), p);
            point->SetLinear(true);
            point->SetLocked(false);
            mask->Path()->Points().PushBack(point);
        }
        mask->Path()->SetClosed(closed);
        layer->Masks().PushBack(mask);
        model->Reset();
        return mask;
    }
    static std::shared_ptr<ledra::PathPoint> PointOf(const std::shared_ptr<ledra::Mask>& mask, std::size_t i)
    {
        return mask->Path()->Points()[i];
    }
    // Reads only the static value, so it suits handles without key frames; animated ones are read
    // with Vector2ValueAtTime instead. boost::get throws if the property holds another type.
    static Vector2 Handle(const std::shared_ptr<ledra::PathPoint>& point, const char* key)
    {
        return boost::get<Vector2>(point->Properties()->StaticValue(key));
    }
    // Sends the selection as a message, the way the model learns of it here. Only the map varies
    // between calls, from a numeric row kind to the identifiers selected under it.
    void Select(const Selection& selection)
    {
        kesp::ui::common::SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 2);
        model->Notify(message);
    }
    QUndoStack* Stack() { return document->CommandProcessor().UndoStack(); }
};

void ExpectVector(const Vector2& actual, const Vector2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

} // namespace

TEST_F(MaskPointEditsTest, SmoothHandlesFollowTheNeighbours)
{
    struct Case {
        const char* what;
        std::vector<Point2> points;
        bool closed;
        std::size_t index;
        Vector2 left, right;
    };
    // The last two rows follow the same rule as the middle ones. For the open end the missing
    // neighbour is mirrored to (0, -100), so the half chord (0, 100) splits evenly into 50 and 50.
    // For the closed wrap the chord from (0, 100) to (100, 0) halves to (50, -50), and equal
    // distances give (25, -25) forward and its opposite back.
    const Case cases[] = {
        // A lone point: 150 units either way, half of that as handles.
        {"lone point", {{10, 20}}, false, 0, {-75, 0}, {75, 0}},
        // Three collinear points 100 apart: half the spacing back and forward.
        {"middle of a line", {{0, 0}, {100, 0}, {200, 0}}, false, 1, {-50, 0}, {50, 0}},
        // Unequal distances 100 and 300 split the half chord of 200 as 1 : 3.
        {"unequal neighbours", {{0, 0}, {100, 0}, {400, 0}}, false, 1, {-50, 0}, {150, 0}},
        // The first point of an open path mirrors its next neighbour.
        {"open end", {{0, 0}, {0, 100}}, false, 0, {0, -50}, {0, 50}},
        // On a closed path the first point's previous neighbour is the last point.
        {"closed wrap", {{0, 0}, {100, 0}, {0, 100}}, true, 0, {-25, 25}, {25, -25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto mask = AddMask(c.points, c.closed);
        const auto point = PointOf(mask, c.index);
        // Read inside the loop because every case adds its own edits to the same stack.
        const int before = Stack()->count();
        helper::SmoothHandles(*mask->Path(), point, model, 0);
        EXPECT_EQ(Stack()->count(), before + 2) << "one edit per handle";
        ExpectVector(Handle(point, "leftHandle"), c.left);
        ExpectVector(Handle(point, "rightHandle"), c.right);
    }
}

TEST_F(MaskPointEditsTest, PropertyEditsWriteTheStaticValueOrEveryKeyFrame)
{
    const auto mask = AddMask({{0, 0}, {100, 0}}, false);
    const auto still = PointOf(mask, 0), animated = PointOf(mask, 1);
    // Held by reference, so the later checks on locations see what the edits, undos and resets did
    // to the live list.
    auto& keys = animated->Properties()->KeyFrames("rightHandle");
    keys.Set(0, ledra::PropertyValue(Vector2{1, 1}));
    keys.Set(50, ledra::PropertyValue(Vector2{2, 2}));
    model->Reset();

    const int before = Stack()->count();
    helper::SetPointProperty(model, still, "rightHandle", ledra::PropertyValue(Vector2{7, 8}));
    EXPECT_EQ(Stack()->count(), before + 1);
    ExpectVector(Handle(still, "rightHandle"), {7, 8});

    helper::SetPointProperty(model, animated, "rightHandle", ledra::PropertyValue(Vector2{7, 8}));
    // One edit for the static point plus two for the key frames at 0 and 50 makes three.
    EXPECT_EQ(Stack()->count(), before + 3) << "one edit per key frame";
    ASSERT_EQ(keys.Locations(), (std::vector<int>{0, 50}));
    // Frame 25 has no key of its own. It shows that the value between the keys is (7, 8) too, and
    // the location check above shows that no extra key was added to get there.
    for (int frame : {0, 25, 50}) {
        SCOPED_TRACE(frame);
        ExpectVector(kesp::ui::viewer::Vector2ValueAtTime(*animated->Properties(), "rightHandle", frame), {7, 8});
    }
    // Each key frame was a separate edit, so two undos are needed to bring both old values back.
    // The edit of the static point stays applied, which leaves it at (7, 8) for the reset below to
    // clear.
    Stack()->undo();
    Stack()->undo();
    ExpectVector(kesp::ui::viewer::Vector2ValueAtTime(*animated->Properties(), "rightHandle", 50), {2, 2});

    // A reset: the default when static, every key frame gone when animated.
    helper::ResetPointProperty(model, still, "rightHandle");
    EXPECT_TRUE(still->Properties()->IsDefault("rightHandle"));
    helper::ResetPointProperty(model, animated, "rightHandle");
    EXPECT_TRUE(animated->Properties()->IsStatic("rightHandle"));
    EXPECT_TRUE(keys.Locations().empty());
}

TEST_F(MaskPointEditsTest, ConversionsAreOneStepEachAndReportWhetherATypeChanged)
{
    const auto mask = AddMask({{0, 0}, {100, 0}, {200, 0}}, false);
    const auto p = PointOf(mask, 1);
    // The starting state is written directly on the point, so none of it lands on the undo stack
    // and the first command counted below is the conversion itself.
    p->SetLinear(false);
    p->SetLocked(false);
    p->Properties()->SetStaticValue("leftHandle", ledra::PropertyValue(Vector2{10, 0}));
    p->Properties()->SetStaticValue("rightHandle", ledra::PropertyValue(Vector2{0, 5}));
    model->Reset();

    // Locking keeps the left handle and turns the right one opposite at its own length.
    int before = Stack()->count();
    // The right handle (0, 5) has length 5 and the left one points along +x, so the locked right
    // handle becomes (-5, 0). The left handle's length of 10 is not copied over.
    EXPECT_TRUE(helper::ConvertToLockedBezier(model, {p}));
    ASSERT_EQ(Stack()->count(), before + 1);
    // Commands are indexed from 0, so the count taken before the call is the index of the new
    // command. The assertion above makes sure that it exists.
    EXPECT_EQ(Stack()->text(before), QStringLiteral("Convert to Locked Bezier"));
    EXPECT_TRUE(p->IsLocked());
    ExpectVector(Handle(p, "leftHandle"), {10, 0});
    ExpectVector(Handle(p, "rightHandle"), {-5, 0});
    // A single undo has to restore both the flag and the turned handle, which holds only if the
    // conversion groups them into one step.
    Stack()->undo();
    EXPECT_FALSE(p->IsLocked());
    ExpectVector(Handle(p, "rightHandle"), {0, 5});

    // Nothing to change: no flag command and false.
    before = Stack()->count();
    // The undo left this point an unlocked curve, point 0 has been linear since AddMask, and the
    // last call gets an empty list. Each is already in the wanted state or has nothing to convert,
    // so all three return false.
    EXPECT_FALSE(helper::ConvertToUnlockedBezier(model, {p}));
    EXPECT_FALSE(p->IsLocked());
    EXPECT_FALSE(helper::ConvertToLinear(model, {PointOf(mask, 0)}));
    EXPECT_FALSE(helper::ConvertToLinear(model, {}));
    EXPECT_EQ(Stack()->count(), before);

    // A linear point made a curve gets smooth handles from its neighbours.
    EXPECT_TRUE(helper::ConvertToUnlockedBezier(model, {PointOf(mask, 2)}));
    EXPECT_FALSE(PointOf(mask, 2)->IsLinear());
    ExpectVector(Handle(PointOf(mask, 2), "leftHandle"), {-50, 0});
    ExpectVector(Handle(PointOf(mask, 2), "rightHandle"), {50, 0});

    // Linear on an animated handle removes its key frames.
    auto& keys = p->Properties()->KeyFrames("leftHandle");
    keys.Set(0, ledra::PropertyValue(Vector2{3, 0}));
    keys.Set(40, ledra::PropertyValue(Vector2{6, 0}));
    model->Reset();
    EXPECT_TRUE(helper::ConvertToLinear(model, {p}));
    EXPECT_TRUE(p->IsLinear());
    EXPECT_TRUE(keys.Locations().empty());
    EXPECT_TRUE(p->Properties()->IsDefault("rightHandle"));
    Stack()->undo();
    EXPECT_EQ(keys.Locations(), (std::vector<int>{0, 40}));
    EXPECT_FALSE(p->IsLinear());
}

TEST_F(MaskPointEditsTest, TheMasksThatOwnTheSelection)
{
    using kesp::ui::viewer::SelectionOwningMasks;
    const auto first = AddMask({{0, 0}, {100, 0}, {0, 100}}, true);
    const auto second = AddMask({{0, 0}, {50, 0}}, false);
    const auto other = AddLayer(ledra::AssetLayer::Create(qvtl::QvID::Null(), L"Other", 0, 100, true, true));
    // This mask hangs on a second layer, so the cases can tell a mask found through its points
    // from one that also passes the owner filter.
    auto foreign = ledra::Mask::Create(other->ID(), L"Mask");
    foreign->Path()->Points().PushBack(ledra::PathPoint::Create(foreign->Path()->ID(), Point2{1, 1}));
    other->Masks().PushBack(foreign);
    model->Reset();

    using Masks = std::set<std::shared_ptr<ledra::Mask>>;
    struct Case {
        const char* what;
        Selection selection;
        // A null identifier means no filter; otherwise only masks of the layer with this
        // identifier are expected.
        qvtl::QvID owner;
        Masks expected;
    };
    const Case cases[] = {
        {"two points of one mask, one of another",
         {{1602, {PointOf(first, 0)->ID(), PointOf(first, 1)->ID(), PointOf(second, 1)->ID()}}},
         qvtl::QvID::Null(),
         {first, second}},
        {"a layer row", {{1500, {layer->ID()}}}, qvtl::QvID::Null(), {}},
        {"a mask row and its path",
         {{1600, {first->ID()}}, {1604, {first->Path()->ID()}}},
         qvtl::QvID::Null(),
         {first}},
        {"points of two layers, no owner",
         {{1602, {PointOf(first, 0)->ID(), foreign->Path()->Points()[0]->ID()}}},
         qvtl::QvID::Null(),
         {first, foreign}},
        {"points of two layers, owner filter",
         {{1602, {PointOf(first, 0)->ID(), foreign->Path()->Points()[0]->ID()}}},
         other->ID(),
         {foreign}},
        {"an identifier without a row", {{1602, {qvtl::QvID::Generate()}}}, qvtl::QvID::Null(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each message replaces the previous selection. The layer row expects no masks right after
        // a case that found two, so nothing may carry over.
        Select(c.selection);
        EXPECT_EQ(SelectionOwningMasks(model, c.owner), c.expected);
    }
    // The selected rows themselves.
    Select({{1500, {layer->ID()}}, {1602, {PointOf(first, 0)->ID()}}, {1700, {qvtl::QvID::Generate()}}});
    const auto items = kesp::ui::viewer::SelectedModelItems(model);
    // Three identifiers are selected, but only the layer yields an item: the point and the unknown
    // identifier add none. The size is asserted first, so finding the layer below proves it is the
    // sole entry.
    ASSERT_EQ(items.size(), 1u) << "points keep no row";
    QList<qvtl::QvID> ids;
    for (const auto& item : items)
        ids << item->ID();
    EXPECT_TRUE(ids.contains(layer->ID()));
}
