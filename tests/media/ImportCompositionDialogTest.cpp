// "Import Composite Shot" shown for real: the order of the list, the ticks and what Import
// and Cancel emit.

#include "media/ImportCompositionDialog.h"
#include "media/CompositionListModel.h"

#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ui::media;

namespace {

// Every shot gets its own generated identifier, so a test can tell whether the emitted shot is the
// one it supplied. The tick is not set here; the rows are expected to start ticked all the same.
CompositeShotData Shot(const char* name)
{
    CompositeShotData shot;
    shot.id = qvtl::QvID::Generate();
    shot.name = QString::fromLatin1(name);
    shot.width = 640;
    shot.height = 360;
    return shot;
}

// Keeps the order of the shots, so comparing two of these lists checks the sorting as well as
// which shots are present.
QStringList Names(const std::vector<CompositeShotData>& shots)
{
    QStringList names;
    for (const CompositeShotData& shot : shots)
        names << shot.name;
    return names;
}

// Clicks the tick of a row the way a user does.
void ClickTick(QListView* view, int row)
{
    // visualRect() answers in viewport coordinates, so the click goes to the viewport and not to
    // the view. Ten pixels from the left edge is where the tick is hit, at half the height of the
    // row.
    const QRect box = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(box.left() + 10, box.center().y()));
}

TEST(ImportCompositionDialog, ListsByNameWithoutCaseAndImportsTheTickedShotsInListOrder)
{
    // Neither sorted nor in one case. A comparison by character code would give Beta, Zeta, alpha,
    // as capitals come before small letters; the dialog must list alpha, Beta, Zeta.
    const std::vector<CompositeShotData> given{Shot("Zeta"), Shot("alpha"), Shot("Beta")};
    struct Case {
        const char* what;
        std::vector<int> untick; ///< rows the user unticks
        const char* button;
        std::optional<QStringList> emitted;
    };
    // Rows count in the sorted list, so unticking row 1 removes Beta and leaves alpha and Zeta. An
    // empty list and nullopt differ: Import with nothing ticked still emits once, with no shots,
    // while Cancel emits nothing.
    const Case cases[] = {
        {"all ticked", {}, "toolButtonImport", QStringList{"alpha", "Beta", "Zeta"}},
        {"one unticked", {1}, "toolButtonImport", QStringList{"alpha", "Zeta"}},
        {"all unticked", {0, 1, 2}, "toolButtonImport", QStringList{}},
        {"Cancel", {0}, "toolButtonCancel", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<ImportCompositionDialog> dialog =
            new ImportCompositionDialog(QStringLiteral("a rather long project file name.zavpx"), given, nullptr);
        // One entry for each emission, so that a signal sent twice would be noticed and not just
        // overwrite the first.
        std::vector<std::vector<CompositeShotData>> emitted;
        QObject::connect(dialog.data(), &ImportCompositionDialog::ImportCompositions,
                         [&](const std::vector<CompositeShotData>& shots) { emitted.push_back(shots); });
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Import Composite Shot"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditProjectName"));
        EXPECT_EQ(name->text(), QStringLiteral("a rather long project file name.zavpx"));
        // QLineEdit leaves the cursor at the end after setText(), which scrolls a long name to its
        // tail. Position 0 keeps the beginning in view.
        EXPECT_EQ(name->cursorPosition(), 0);
        QListView* view = dialog->List();
        ASSERT_EQ(view->model()->rowCount(), 3);
        QStringList shown;
        for (int row = 0; row < 3; ++row) {
            shown << view->model()->index(row, 0).data().toString();
            EXPECT_EQ(view->model()->index(row, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        }
        EXPECT_EQ(shown, (QStringList{"alpha", "Beta", "Zeta"}));
        for (int row : c.untick)
            ClickTick(view, row);
        EXPECT_TRUE(view->selectionModel() == nullptr || !view->selectionModel()->hasSelection())
            << "rows are ticked, never selected";
        dialog->findChild<QToolButton*>(QLatin1String(c.button))->click();
        // Accepts a dialog that has deleted itself as well as one that is only hidden.
        EXPECT_FALSE(dialog && dialog->isVisible()) << "closed";
        if (!c.emitted) {
            EXPECT_TRUE(emitted.empty());
            continue;
        }
        ASSERT_EQ(emitted.size(), 1u);
        EXPECT_EQ(Names(emitted[0]), *c.emitted);
        for (const CompositeShotData& shot : emitted[0]) {
            // Looking the shot up by name works because the three names differ. The matching
            // identifier shows that sorting moved whole shots and not just their names.
            const auto from = std::find_if(given.begin(), given.end(),
                                           [&](const CompositeShotData& g) { return g.name == shot.name; });
            ASSERT_NE(from, given.end());
            EXPECT_EQ(shot.id, from->id) << "the source file's identifier";
        }
    }
}

TEST(CompositionListModel, TakesOnlyTheCheckStateAndNoRowIsSelectable)
{
    CompositionListModel model;
    // Given as b, A but read back with A in row 0: the model sorts as it takes the shots, so row
    // numbers here and in Compositions() follow the sorted order.
    model.SetCompositions({Shot("b"), Shot("A")});
    const QModelIndex first = model.index(0);
    EXPECT_EQ(first.data().toString(), QStringLiteral("A"));
    EXPECT_FALSE(model.setData(first, QStringLiteral("renamed"), Qt::EditRole));
    EXPECT_EQ(first.data().toString(), QStringLiteral("A"));
    EXPECT_TRUE(model.setData(first, int(Qt::Unchecked), Qt::CheckStateRole));
    EXPECT_FALSE(model.Compositions()[0].selected);
    // The row is already unticked at this point. The partial state is accepted, as the return
    // value shows, but does not count as a tick; only Qt::Checked, whose value is 2, sets
    // `selected`.
    EXPECT_TRUE(model.setData(first, int(Qt::PartiallyChecked), Qt::CheckStateRole));
    EXPECT_FALSE(model.Compositions()[0].selected) << "only 2 ticks";
    EXPECT_TRUE(model.setData(first, int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_TRUE(model.Compositions()[0].selected);
    // Compared for equality and not bit by bit, so adding a flag such as ItemIsSelectable or
    // ItemIsEditable fails the test.
    EXPECT_EQ(model.flags(first), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    EXPECT_FALSE(model.data(first, Qt::ToolTipRole).isValid());
}

} // namespace
