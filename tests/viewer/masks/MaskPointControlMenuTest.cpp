// The path-point menu of a mask on a real composition model: its entries, check marks from the
// selection, and each entry as one undo step.

#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "common/SelectionChangedMsg.h"
#include "composition/CompositionModel.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/masks/MaskPointControlMenu.h"

#include <QAction>
#include <QApplication>
#include <QUndoStack>

#include <gtest/gtest.h>

using kesp::ui::viewer::MaskPointControlMenu;
namespace ledra = kesp::ledra;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Vector2 = qvtl::matl::QvVector<2, float>;
using Selection = QHash<int, QList<qvtl::QvID>>;

namespace {

// Each value stands for one pair of flags as AddMask writes them: Linear is linear and not locked,
// Locked is locked and not linear, Unlocked is neither.
enum Kind { Linear, Locked, Unlocked };

// Each test builds masks with AddMask, makes a menu for one of them, sets the selection through a
// message to the model, then triggers entries and reads back the model's selection, the points and
// the undo stack. The helpers write to the mask directly, so the undo steps a test counts come
// from the menu's entries.
class MaskPointControlMenuTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override { BuildShot(0, 100); }

    /// A mask of the layer with points of the given kinds on a square, closed.
    std::shared_ptr<ledra::Mask> AddMask(const std::vector<Kind>& kinds)
    {
        auto mask = ledra::Mask::Create(layer->ID(), L"Mask");
        // The index wraps after five, so a sixth point would land on the first corner again. The
        // fifth lies outside the square, at (50, 150).
        const Point2 corners[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {50, 150}};
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            auto point = ledra::PathPoint::Create(mask->Path()->ID(), corners[i % 5]);
            point->SetLinear(kinds[i] == Linear);
            point->SetLocked(kinds[i] == Locked);
            // The two handles are deliberately not in one line, for Locked points too: (-10, 0)
            // against (20, 5). Converting such a point to locked therefore has to change the right
            // handle, which the conversion test measures. Linear points keep their handles at the
            // default.
            if (kinds[i] != Linear) {
                point->Properties()->SetStaticValue("leftHandle", ledra::PropertyValue(Vector2{-10, 0}));
                point->Properties()->SetStaticValue("rightHandle", ledra::PropertyValue(Vector2{20, 5}));
            }
            mask->Path()->Points().PushBack(point);
        }
        mask->Path()->SetClosed(true);
        layer->Masks().PushBack(mask);
        // The mask was put into the layer without a command, so the model is reset before a menu
        // or a selection refers to the new points.
        model->Reset();
        return mask;
    }
    // The message carries the whole selection and replaces the previous one; nothing is merged. In
    // the tests the key 1500 holds layers, 1600 masks and 1602 path points.
    void Select(const Selection& selection)
    {
        kesp::ui::common::SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 2);
        model->Notify(message);
    }
    void SelectPoints(const std::vector<std::shared_ptr<ledra::PathPoint>>& points)
    {
        QList<qvtl::QvID> ids;
        for (const auto& p : points)
            ids.append(p->ID());
        // With no points the result has no 1602 key at all. A key with an empty list would compare
        // unequal to an empty selection.
        Select(ids.isEmpty() ? Selection() : Selection{{1602, ids}});
    }
    // Unlike the corners in AddMask the index does not wrap, so it must be below the number of
    // points in the path.
    std::shared_ptr<ledra::PathPoint> PointOf(const std::shared_ptr<ledra::Mask>& mask, int i)
    {
        return mask->Path()->Points()[static_cast<std::size_t>(i)];
    }
    QUndoStack* Stack() { return document->CommandProcessor().UndoStack(); }
    /// Shows the menu as the real window does and closes it again.
    void Show(MaskPointControlMenu& menu)
    {
        // popup() returns at once where exec() would block the test until the menu closes. Showing
        // matters because the check marks and enabled states are brought up to date at that
        // moment, so tests call this after changing the selection or the path.
        menu.popup(QPoint(10, 10));
        EXPECT_EQ(QApplication::activePopupWidget(), &menu);
        menu.hide();
    }
};

TEST_F(MaskPointControlMenuTest, HoldsItsEntriesInOrder)
{
    const auto mask = AddMask({Linear, Linear, Linear});
    MaskPointControlMenu menu(mask, model);
    QStringList texts;
    // Separators are listed as "-", so a group that moves or loses its separator fails the
    // comparison as well.
    for (QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts,
              (QStringList{"Linear", "Locked Curve(s)", "Unlocked Curve(s)", "-", "Select All", "Invert Selection", "-",
                           "Remove", "Reset", "-", "Closed"}));
    EXPECT_TRUE(menu.LinearAction()->isCheckable());
    EXPECT_TRUE(menu.LockedAction()->isCheckable());
    EXPECT_TRUE(menu.UnlockedAction()->isCheckable());
    EXPECT_TRUE(menu.ClosedAction()->isCheckable());
    EXPECT_FALSE(menu.SelectAllAction()->isCheckable());
    // The menu lives on the test's stack. A parent would also delete it, so it must have none.
    EXPECT_EQ(menu.parent(), nullptr);
}

TEST_F(MaskPointControlMenuTest, ChecksThePointKindsOfTheSelection)
{
    const auto mask = AddMask({Linear, Locked, Unlocked, Locked, Linear});
    MaskPointControlMenu menu(mask, model);
    struct Row {
        std::vector<int> selected;
        bool linear, locked, unlocked;
    };
    // A mark is set when all selected points are of its kind. Points 0 and 4 are both linear, so
    // only that entry is checked; 0 and 1 mix linear with locked, so none is. With no point
    // selected the condition holds for each kind, and all three are checked.
    const Row rows[] = {
        {{0, 4}, true, false, false},  {{1, 3}, false, true, false},  {{2}, false, false, true},
        {{0, 1}, false, false, false}, {{1, 2}, false, false, false}, {{}, true, true, true},
    };
    for (const Row& row : rows) {
        std::vector<std::shared_ptr<ledra::PathPoint>> points;
        for (int i : row.selected)
            points.push_back(PointOf(mask, i));
        // The selection has to be in place before the menu shows, since the marks are taken from
        // it then.
        SelectPoints(points);
        Show(menu);
        EXPECT_EQ(menu.LinearAction()->isChecked(), row.linear) << row.selected.size();
        EXPECT_EQ(menu.LockedAction()->isChecked(), row.locked) << row.selected.size();
        EXPECT_EQ(menu.UnlockedAction()->isChecked(), row.unlocked) << row.selected.size();
        // No row selects more than two of the five points, so there is always something left to
        // select, the empty row included.
        EXPECT_TRUE(menu.SelectAllAction()->isEnabled());
        EXPECT_TRUE(menu.InvertAction()->isEnabled());
    }
    // With all five points selected, selecting all would change nothing, and both entries are
    // disabled.
    SelectPoints({PointOf(mask, 0), PointOf(mask, 1), PointOf(mask, 2), PointOf(mask, 3), PointOf(mask, 4)});
    Show(menu);
    EXPECT_FALSE(menu.SelectAllAction()->isEnabled());
    EXPECT_FALSE(menu.InvertAction()->isEnabled());
}

TEST_F(MaskPointControlMenuTest, SelectsTheMaskAndItsPointsInPathOrder)
{
    const auto mask = AddMask({Linear, Linear, Linear, Linear});
    const auto other = AddMask({Linear, Linear, Linear});
    MaskPointControlMenu menu(mask, model);
    // The start holds a layer and a point of another mask. Neither may survive: the entry replaces
    // the selection with this mask and its own points.
    Select({{1500, {layer->ID()}}, {1602, {PointOf(mask, 2)->ID(), PointOf(other, 0)->ID()}}});
    menu.SelectAllAction()->trigger();
    // The lists are compared in order, so point 2, which was selected beforehand, must still come
    // third.
    EXPECT_EQ(
        model->Selection(),
        (Selection{
            {1600, {mask->ID()}},
            {1602, {PointOf(mask, 0)->ID(), PointOf(mask, 1)->ID(), PointOf(mask, 2)->ID(), PointOf(mask, 3)->ID()}}}));

    // Selected as 2, then 0, to show that the result follows the path and not the order of
    // selection: what remains is 1, then 3.
    SelectPoints({PointOf(mask, 2), PointOf(mask, 0)});
    menu.InvertAction()->trigger();
    EXPECT_EQ(model->Selection(),
              (Selection{{1600, {mask->ID()}}, {1602, {PointOf(mask, 1)->ID(), PointOf(mask, 3)->ID()}}}));
    // Inverting a full selection leaves the mask with no point entry.
    SelectPoints({PointOf(mask, 0), PointOf(mask, 1), PointOf(mask, 2), PointOf(mask, 3)});
    menu.InvertAction()->trigger();
    EXPECT_EQ(model->Selection(), (Selection{{1600, {mask->ID()}}}));
}

TEST_F(MaskPointControlMenuTest, ConvertsThePointsOfEveryMaskInOneStep)
{
    const auto mask = AddMask({Locked, Unlocked, Linear});
    const auto other = AddMask({Unlocked, Locked, Linear});
    MaskPointControlMenu menu(mask, model);
    // Two points come from a mask the menu was not made for. Conversion works on the selected
    // points whatever their mask, unlike Select All, which keeps to the menu's own.
    SelectPoints({PointOf(mask, 0), PointOf(mask, 1), PointOf(other, 0), PointOf(other, 1)});
    const int before = Stack()->count();
    menu.LinearAction()->trigger();
    // Stack indexes start at zero, so the new step sits at index before. The assertion stops the
    // test here if there is no such step to read.
    ASSERT_EQ(Stack()->count(), before + 1);
    EXPECT_EQ(Stack()->text(before), "Convert to Linear");
    // Becoming linear also puts both handles back to their defaults; the flag alone is not enough.
    for (const auto& p : {PointOf(mask, 0), PointOf(mask, 1), PointOf(other, 0), PointOf(other, 1)}) {
        EXPECT_TRUE(p->IsLinear());
        EXPECT_TRUE(p->Properties()->IsDefault("leftHandle"));
        EXPECT_TRUE(p->Properties()->IsDefault("rightHandle"));
    }
    // One undo brings back the flag and the handle values, checked on the other mask to show that
    // it was part of the same step.
    Stack()->undo();
    EXPECT_FALSE(PointOf(other, 0)->IsLinear());
    EXPECT_EQ(boost::get<Vector2>(PointOf(other, 0)->Properties()->StaticValue("rightHandle")), (Vector2{20, 5}));

    // Locking turns the right handle opposite the left one, keeping its length.
    SelectPoints({PointOf(mask, 1)});
    // The undone step is still on the stack and is dropped by this push, so the count would not
    // grow. The text is therefore looked up at index() - 1, the step done last.
    menu.LockedAction()->trigger();
    EXPECT_EQ(Stack()->text(Stack()->index() - 1), "Convert to Locked Bezier");
    EXPECT_TRUE(PointOf(mask, 1)->IsLocked());
    const auto right = boost::get<Vector2>(PointOf(mask, 1)->Properties()->StaticValue("rightHandle"));
    // The left handle (-10, 0) points along negative x, so the right one must point along positive
    // x. Its length stays sqrt(20² + 5²), about 20.616, which gives (20.616, 0).
    EXPECT_NEAR(right.x, std::hypot(20.0f, 5.0f), 1e-4f);
    EXPECT_NEAR(right.y, 0.0f, 1e-4f);
    // A linear point made a curve gets handles that are not zero.
    SelectPoints({PointOf(mask, 2)});
    menu.UnlockedAction()->trigger();
    EXPECT_EQ(Stack()->text(Stack()->index() - 1), "Convert to Unlocked Bezier");
    EXPECT_FALSE(PointOf(mask, 2)->IsLinear());
    EXPECT_FALSE(PointOf(mask, 2)->IsLocked());
    // AddMask left this point's handles unset, so a value other than the default can only come
    // from the conversion.
    EXPECT_FALSE(PointOf(mask, 2)->Properties()->IsDefault("leftHandle"));
}

TEST_F(MaskPointControlMenuTest, RemovesPointsInOneStepAndPostsTheSelection)
{
    const auto mask = AddMask({Linear, Linear, Linear});
    MaskPointControlMenu menu(mask, model);
    SelectPoints({PointOf(mask, 1)});
    const int before = Stack()->count();
    menu.RemoveAction()->trigger();
    ASSERT_EQ(Stack()->count(), before + 1);
    EXPECT_EQ(Stack()->text(before), "Delete Mask Point(s)");
    // Going from three points to two also opens the path. Both changes belong to the one step, so
    // the undo below restores the third point and the closed state together.
    EXPECT_EQ(mask->Path()->Points().size(), 2u);
    EXPECT_FALSE(mask->Path()->IsClosed()) << "two points enclose nothing";
    EXPECT_EQ(model->Selection(), (Selection{{1600, {mask->ID()}}}));
    Stack()->undo();
    EXPECT_EQ(mask->Path()->Points().size(), 3u);
    EXPECT_TRUE(mask->Path()->IsClosed());

    // The last points take the mask with them; the layer is selected instead.
    SelectPoints({PointOf(mask, 0), PointOf(mask, 1), PointOf(mask, 2)});
    menu.RemoveAction()->trigger();
    EXPECT_EQ(layer->Masks().size(), 0u);
    EXPECT_EQ(model->Selection(), (Selection{{1500, {layer->ID()}}}));

    // Nothing selected: nothing removed, nothing posted.
    Stack()->undo();
    // The undo above has put the mask and its points back, so there would be points to remove; the
    // empty selection alone is what stops the entry.
    SelectPoints({});
    // Counted after the undo. Undoing moves the stack's index but leaves its count, so an unwanted
    // step is not hidden by it: a push would cut the undone step first, which is why the points
    // are worth checking too when this test is extended.
    const int count = Stack()->count();
    menu.RemoveAction()->trigger();
    EXPECT_EQ(Stack()->count(), count);
}

TEST_F(MaskPointControlMenuTest, ResetsOnlyWhatDiffersFromTheDefaults)
{
    // Point 0 has handles to reset, while point 1 is linear and has none. Both are selected, and
    // together they must give a single step.
    const auto mask = AddMask({Unlocked, Linear, Linear});
    MaskPointControlMenu menu(mask, model);
    SelectPoints({PointOf(mask, 0), PointOf(mask, 1)});
    const int before = Stack()->count();
    menu.ResetAction()->trigger();
    ASSERT_EQ(Stack()->count(), before + 1);
    EXPECT_EQ(Stack()->text(before), "Reset Path Point(s)");
    EXPECT_TRUE(PointOf(mask, 0)->Properties()->IsDefault("rightHandle"));
    EXPECT_TRUE(PointOf(mask, 0)->Properties()->IsDefault("position"));
    // Everything at its default now: a second reset leaves no step.
    menu.ResetAction()->trigger();
    EXPECT_EQ(Stack()->count(), before + 1);
}

TEST_F(MaskPointControlMenuTest, OpensAndClosesThePathInOneStep)
{
    const auto mask = AddMask({Linear, Linear, Linear});
    // Opened directly on the path, so the stack holds no step for it and the count below starts
    // before the entry is used.
    mask->Path()->SetClosed(false);
    MaskPointControlMenu menu(mask, model);
    Show(menu);
    EXPECT_FALSE(menu.ClosedAction()->isChecked());
    const int before = Stack()->count();
    // Triggering a checkable action flips its mark before the handler runs, so the mark goes from
    // off to on along with the path.
    menu.ClosedAction()->trigger();
    ASSERT_EQ(Stack()->count(), before + 1);
    EXPECT_EQ(Stack()->text(before), "Set Path Closed");
    EXPECT_TRUE(mask->Path()->IsClosed());
    // The undo changes the path but not the action, so the two disagree until Show reads the path
    // again.
    Stack()->undo();
    EXPECT_FALSE(mask->Path()->IsClosed());
    EXPECT_TRUE(menu.ClosedAction()->isChecked()) << "until the menu shows again";
    Show(menu);
    EXPECT_FALSE(menu.ClosedAction()->isChecked());
}

} // namespace
