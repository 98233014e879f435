// Deleting selected points of a mask's shape: one undo step, a closed shape left with fewer than
// three points opened, a shape left without points taking its mask with it.

#include "composition/tools/ToolsShotFixture.h"

#include "commands/InsertMaskCmd.h"
#include "composition/dragdrop/DeleteMaskPoints.h"

#include <QUndoStack>

#include <set>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

class DeleteMaskPointsTest : public zdtest::ToolsShotFixture { };

TEST_F(DeleteMaskPointsTest, TidiesTheShapeAfterTheRemovals)
{
    // A row removes the first points of a fresh shape, and the number left decides the outcome: 5
    // - 2 = 3 keeps a closed shape closed, 4 - 2 = 2 opens it, and 3 - 2 = 1 leaves an open shape
    // as it was.
    struct Case {
        const char* name;
        int points; // of the shape before
        bool closed;
        int deleted; // the first ones
        bool closedAfter;
    };
    const std::vector<Case> cases{
        {"two of five of a closed shape stay closed", 5, true, 2, true},
        {"two of four of a closed shape are opened", 4, true, 2, false},
        {"two of three of an open shape leave one, open", 3, false, 2, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Each row gets its own mask; the masks of earlier rows stay on the layer, so the
        // insertion below appends at the current count.
        const auto mask = ledra::Mask::Create(layer->ID(), L"Shape");
        mask->Path()->SetClosed(each.closed);
        // The points zigzag: (0, 0), (10, 10), (20, 0) and so on.
        for (int i = 0; i < each.points; ++i)
            mask->Path()->Points().PushBack(ledra::PathPoint::Create(
                mask->Path()->ID(), qvtl::matl::QvPoint<2, float>{float(i) * 10.0f, float(i % 2) * 10.0f}));
        CommonModel::Push(model,
                          new InsertMaskCmd(model, mask, MaskParent(ledra::LayerPtr(layer)), layer->Masks().size()));
        // Clearing drops the insertion from the history without undoing it, so the mask stays and
        // the count of one below is the deletion alone.
        Stack().clear();
        std::set<std::shared_ptr<ledra::PathPoint>> points;
        for (int i = 0; i < each.deleted; ++i)
            points.insert(mask->Path()->Points().At(std::size_t(i)));
        QHash<int, QList<qvtl::QvID>> selection;
        composition::DeleteMaskPoints(model, points, selection);
        EXPECT_EQ(int(mask->Path()->Points().size()), each.points - each.deleted);
        EXPECT_EQ(mask->Path()->IsClosed(), each.closedAfter);
        EXPECT_EQ(selection.value(TypeMask), QList<qvtl::QvID>{mask->ID()});
        ASSERT_EQ(Stack().count(), 1);
        EXPECT_EQ(Stack().text(0), QStringLiteral("Delete Mask Point(s)"));
        // A single undo has to restore both the points and the closed flag, which shows that the
        // opening belongs to the same step as the removals.
        Stack().undo();
        EXPECT_EQ(int(mask->Path()->Points().size()), each.points);
        EXPECT_EQ(mask->Path()->IsClosed(), each.closed);
    }
}

TEST_F(DeleteMaskPointsTest, AShapeWithoutPointsTakesItsMaskAndSelectsTheLayer)
{
    const auto mask = masks[0];
    // The set shares ownership of the points, so they outlive their removal from the path.
    const std::set<std::shared_ptr<ledra::PathPoint>> points(mask->Path()->Points().begin(),
                                                             mask->Path()->Points().end());
    QHash<int, QList<qvtl::QvID>> selection;
    composition::DeleteMaskPoints(model, points, selection);
    EXPECT_EQ(layer->Masks().size(), 1u);
    EXPECT_EQ(selection.value(TypeAssetLayer), QList<qvtl::QvID>{layer->ID()});
    EXPECT_TRUE(selection.value(TypeMask).isEmpty());
    ASSERT_EQ(Stack().count(), 1);
    Stack().undo();
    ASSERT_EQ(layer->Masks().size(), 2u);
    // Compared by pointer: undo puts the same mask object back at its old place, ahead of the
    // other one, not a copy of it.
    EXPECT_EQ(layer->Masks().At(0), mask);
    EXPECT_EQ(mask->Path()->Points().size(), 3u);

    // Nothing selected: no step.
    Stack().clear();
    composition::DeleteMaskPoints(model, {}, selection);
    EXPECT_EQ(Stack().count(), 0);
}

} // namespace
