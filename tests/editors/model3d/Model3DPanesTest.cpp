// The Groups and Advanced panes of the 3D model dialog on a real asset: the group list's order,
// menu and selection publishing; the import options' defaults, modes, comparison and the
// Update Preview step that re-processes the geometry.

#include "engines/kivo/IntegerComboBox.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DGroup.h"
#include "engines/ledra/assets/Model3DImportOptions.h"
#include "media/model3d/Model3DAdvancedPane.h"
#include "media/model3d/Model3DGroupsPane.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QListView>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kesp::ledra;
using namespace kesp::ui::common;

namespace {

// Builds an asset whose root group holds one child per pair, in the order given and not sorted.
// The bool becomes the group's individual-transform flag, which the pane shows as its tick.
std::shared_ptr<Model3DAsset> GroupsAsset(const std::vector<std::pair<std::wstring, bool>>& groups)
{
    auto asset = Model3DAsset::Create(L"/models/robot.obj");
    for (const auto& [name, ticked] : groups) {
        auto group = Model3DGroup::Create(name);
        group->SetUseIndividualTransform(ticked);
        asset->RootGroup()->AppendChildGroup(group);
    }
    return asset;
}

// Reads the names through the view's model, so the result has the order the user sees, not the
// order in which the asset stores its groups.
QStringList Rows(Model3DGroupsPane& pane)
{
    QStringList rows;
    for (int row = 0; row < pane.View()->model()->rowCount(); ++row)
        rows << pane.View()->model()->index(row, 0).data().toString();
    return rows;
}

// Keeps the order of MenuActions() and drops hidden entries, so one comparison checks both which
// entries appear and how they are ordered.
QStringList Shown(Model3DGroupsPane& pane)
{
    QStringList shown;
    for (QAction* action : pane.MenuActions()) {
        if (action->isVisible())
            shown << action->text();
    }
    return shown;
}

// Replaces the selection: the old one is cleared first, and an empty `rows` leaves nothing
// selected. The numbers are view rows, so after sorting they differ from the stored group
// positions. Rows are selected one at a time, in the order given.
void Select(Model3DGroupsPane& pane, const std::vector<int>& rows)
{
    auto* selection = pane.View()->selectionModel();
    selection->clearSelection();
    for (int row : rows)
        selection->select(pane.View()->model()->index(row, 0), QItemSelectionModel::Select);
}

TEST(Model3DGroupsPane, ListsSortedAndOffersTheMenuForTheSelection)
{
    Model3DGroupsPane pane;
    // Stored as b, A, c and listed as A, b, c. In the cases below row 0 is therefore the unticked
    // A and row 1 the ticked b.
    pane.SetAsset(GroupsAsset({{L"b", true}, {L"A", false}, {L"c", false}}));
    EXPECT_EQ(Rows(pane), (QStringList{"A", "b", "c"}));
    struct Case {
        const char* what;
        std::vector<int> selected;
        QStringList shown;
    };
    // Rename needs exactly one selected row. Tick Selected shows when the selection holds an
    // unticked group and Untick Selected when it holds a ticked one, so a mixed selection offers
    // both.
    const Case cases[] = {
        {"nothing selected", {}, {"Tick All", "Tick None"}},
        {"one unticked", {0}, {"Rename", "Tick Selected", "Tick All", "Tick None"}},
        {"one ticked", {1}, {"Rename", "Untick Selected", "Tick All", "Tick None"}},
        {"ticked and unticked", {0, 1}, {"Tick Selected", "Untick Selected", "Tick All", "Tick None"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(pane, c.selected);
        EXPECT_EQ(Shown(pane), c.shown);
    }
    // Ticking all leaves only the untick entries; ticking none the tick entries.
    Select(pane, {0, 2});
    // The index counts hidden entries too, so it stays the same whatever the selection shows. A
    // and c get ticked here and b already was; with nothing left to tick, Tick All disappears as
    // well.
    pane.MenuActions()[1]->trigger(); // Tick Selected
    EXPECT_EQ(Shown(pane), (QStringList{"Untick Selected", "Tick None"}));
    pane.MenuActions()[4]->trigger(); // Tick None
    EXPECT_EQ(Shown(pane), (QStringList{"Tick Selected", "Tick All"}));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(pane.View()->model()->index(row, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    Model3DGroupsPane empty;
    // Without groups even Tick All and Tick None are hidden, though they otherwise need no
    // selection.
    empty.SetAsset(GroupsAsset({}));
    EXPECT_TRUE(Shown(empty).isEmpty());
}

TEST(Model3DGroupsPane, EditsGroupsAndPublishesTheSelection)
{
    const auto asset = GroupsAsset({{L"b", true}, {L"A", false}, {L"c", false}});
    // View rows map to this list as row 0 = groups[1] (A), row 1 = groups[0] (b) and row 2 =
    // groups[2] (c). The checks below edit by view row and verify by stored position.
    const auto& groups = asset->RootGroup()->ChildGroups(); // b, A, c as stored
    QTabWidget tabs;
    // The tab widget takes ownership in addTab, so the pane is created on the heap and never
    // deleted here.
    auto* pane = new Model3DGroupsPane;
    tabs.addTab(pane, QStringLiteral("Groups"));
    tabs.addTab(new QWidget, QStringLiteral("Other"));
    pane->SetAsset(asset);
    // The tabs have to be on screen, because the later page switches act on the pane through its
    // being hidden and shown.
    tabs.show();
    QSignalSpy views(pane, &Model3DGroupsPane::UpdateView);
    auto* model = pane->View()->model();

    // Renaming, also to nothing, and ticking write into the groups; neither repaints.
    EXPECT_TRUE(model->setData(model->index(0, 0), QString(), Qt::EditRole));
    // An empty name also sorts before the others, so row 0 still means groups[1] for the rest of
    // the test.
    EXPECT_EQ(groups[1]->Name(), L"");
    EXPECT_TRUE(model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(groups[2]->UseIndividualTransform());
    // A partial check counts as unticked: b started ticked and ends with its flag cleared, while
    // setData still reports success.
    EXPECT_TRUE(model->setData(model->index(1, 0), Qt::PartiallyChecked, Qt::CheckStateRole));
    EXPECT_FALSE(groups[0]->UseIndividualTransform());
    EXPECT_FALSE(model->setData(model->index(1, 0), 5, Qt::ToolTipRole));
    EXPECT_EQ(views.count(), 0);

    // The selection order is the order of the published identifiers.
    pane->View()->selectionModel()->select(model->index(2, 0), QItemSelectionModel::Select);
    // Row 2 is selected before row 0, so the expected list is c, A; a list built in row order
    // would give A, c. Each selection change repaints once, which makes two.
    pane->View()->selectionModel()->select(model->index(0, 0), QItemSelectionModel::Select);
    EXPECT_EQ(asset->SelectedGroupIDList(), (std::vector<qvtl::QvID>{groups[2]->ID(), groups[1]->ID()}));
    EXPECT_EQ(views.count(), 2);
    // Leaving the tab empties the list without a repaint; coming back publishes it again.
    tabs.setCurrentIndex(1);
    EXPECT_TRUE(asset->SelectedGroupIDList().empty());
    EXPECT_EQ(views.count(), 2);
    tabs.setCurrentIndex(0);
    // The view's own selection survives the hiding, including its order, so the same two
    // identifiers return with a single further repaint.
    EXPECT_EQ(asset->SelectedGroupIDList(), (std::vector<qvtl::QvID>{groups[2]->ID(), groups[1]->ID()}));
    EXPECT_EQ(views.count(), 3);
}

/// A one-triangle OBJ the Advanced pane's asset is read from.
class Model3DAdvancedPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile file(folder.Path("tri.obj"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("v 0 0 0\nv 10 0 0\nv 0 10 0\nf 1 2 3\n");
        file.close();
        // The asset gets default import options, the same values a fresh pane shows. The pane is
        // not given the asset here; each test does that after choosing the mode with SetProject.
        asset = Model3DAsset::Create(folder.Path("tri.obj").toStdWString(), *Model3DImportOptions::Create());
    }
    // Looks a widget up by its object name, so renaming one in the pane breaks these tests. A
    // missing widget is reported under that name.
    template <class T>
    T* Child(const char* name)
    {
        auto* child = pane.findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(child) << name;
        return child;
    }
    bool UpdateEnabled() { return Child<QToolButton>("toolButtonUpdatePreview")->isEnabled(); }

    // Members are destroyed in reverse order: the pane goes first, then the asset, and the folder
    // with the OBJ file last.
    zdtest::TempFolder folder;
    std::shared_ptr<Model3DAsset> asset;
    Model3DAdvancedPane pane;
};

TEST_F(Model3DAdvancedPaneTest, FreshPaneShowsDefaultsDisabled)
{
    EXPECT_FALSE(pane.isEnabled());
    EXPECT_TRUE(pane.ImportMode());
    EXPECT_FALSE(Child<QCheckBox>("checkBoxFlipYZAxis")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>("checkBoxCenterAnchorPoint")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>("checkBoxAutoNormalize")->isChecked());
    EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>("doubleSpinBoxSingleUnitScale")->value(), 1.0);
    EXPECT_EQ(Child<kesp::ui::kivo::IntegerComboBox>("comboBoxSingleUnitType")->currentText(), "Meter");
    EXPECT_EQ(Child<kesp::ui::kivo::IntegerComboBox>("comboBoxGenerationMethod")->currentText(), "From File");
    EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>("doubleSpinBoxAutoSmoothingAngle")->value(), 80.0);
    EXPECT_FALSE(Child<QDoubleSpinBox>("doubleSpinBoxAutoSmoothingAngle")->isEnabled());
    EXPECT_FALSE(pane.OptionsDiffer());
    // Rows outside the eleven read false and refuse writes.
    struct OpenModel : Model3DAdvancedPaneModel {
        // createIndex is protected in Qt's item models, hence the subclass. It makes indexes for
        // rows that do not exist, which index() would normally turn into invalid ones.
        QModelIndex At(int row) const { return createIndex(row, 0); }
    } model;
    // Valid rows are 0 to 10. The loop tries the neighbours on both sides, and the check after it
    // shows that row 10 still accepts a write.
    for (int row : {-1, 11, 12}) {
        EXPECT_EQ(model.data(model.At(row)), QVariant(false)) << row;
        EXPECT_FALSE(model.setData(model.At(row), true)) << row;
    }
    EXPECT_TRUE(model.setData(model.At(10), true));
    EXPECT_EQ(model.data(model.At(10)), QVariant(true));
}

TEST_F(Model3DAdvancedPaneTest, UpdatePreviewFollowsTheDifferenceAndTheAngleTheMethod)
{
    // The second argument selects import mode (true) or edit mode (false). No document is needed
    // for either.
    pane.SetProject(nullptr, true);
    pane.SetAsset(asset);
    pane.show();
    EXPECT_TRUE(pane.isEnabled());
    EXPECT_FALSE(UpdateEnabled());
    auto* flip = Child<QCheckBox>("checkBoxFlipNormals");
    flip->click();
    EXPECT_TRUE(UpdateEnabled());
    // The second click restores the asset's value and disables the button again: the pane compares
    // values and does not merely remember that something was touched.
    flip->click();
    EXPECT_FALSE(UpdateEnabled());

    auto* model = pane.Model();
    auto* angle = Child<QDoubleSpinBox>("doubleSpinBoxAutoSmoothingAngle");
    struct Case {
        int method;
        bool angleEnabled;
        bool angleCounts;
    };
    // Methods 1 and 3 use the smoothing angle, 0 and 2 do not. For those two the angle box is
    // disabled and a changed angle must not count as a difference.
    for (const Case& c : {Case{0, false, false}, Case{1, true, true}, Case{2, false, false}, Case{3, true, true}}) {
        SCOPED_TRACE(c.method);
        model->setData(model->index(Model3DAdvancedPaneModel::NormalGenerationMode, 0), c.method);
        EXPECT_EQ(angle->isEnabled(), c.angleEnabled);
        // Only the angle differs from the options when the method is the file's own.
        model->setData(model->index(Model3DAdvancedPaneModel::NormalGenerationMode, 0), 0);
        const int saved = int(asset->SessionOptions().NormalGenerationMode());
        // The asset's method is set to the one under test so that pane and asset agree on it. The
        // angle, 30 in the pane against 80 in the asset, is then the only difference: method 1
        // enables the button, method 2 does not.
        asset->SessionOptions().SetNormalGenerationMode(Model3DImportOptions::NormalGenerationType(c.method));
        model->setData(model->index(Model3DAdvancedPaneModel::NormalGenerationMode, 0), c.method);
        model->setData(model->index(Model3DAdvancedPaneModel::AutoSmoothingAngle, 0), 30.0f);
        EXPECT_EQ(pane.OptionsDiffer(), c.angleCounts);
        EXPECT_EQ(UpdateEnabled(), c.angleCounts);
        model->setData(model->index(Model3DAdvancedPaneModel::AutoSmoothingAngle, 0), 80.0f);
        // Angle and method go back to their former values in both places, so the next case starts
        // without a difference; the check after the loop relies on this too.
        asset->SessionOptions().SetNormalGenerationMode(Model3DImportOptions::NormalGenerationType(saved));
        model->setData(model->index(Model3DAdvancedPaneModel::NormalGenerationMode, 0), saved);
    }
    EXPECT_FALSE(UpdateEnabled());
}

TEST_F(Model3DAdvancedPaneTest, EditModeHidesImportOnlyGroupsAndUpdatePreviewAppliesAll)
{
    pane.SetProject(nullptr, false);
    pane.SetAsset(asset);
    // isVisible() is true only for widgets actually shown, so without this call the check on the
    // normals group would fail.
    pane.show();
    EXPECT_FALSE(Child<QGroupBox>("groupBoxCoordinateSystem")->isVisible());
    EXPECT_FALSE(Child<QGroupBox>("groupBoxModelUnitScale")->isVisible());
    EXPECT_FALSE(Child<QGroupBox>("groupBoxCoordinateSystem")->isEnabled());
    EXPECT_TRUE(Child<QGroupBox>("groupBoxNormals")->isVisible());
    // The import-only values do not count here.
    auto* model = pane.Model();
    // Both values now differ from the asset's, yet the button stays disabled because edit mode
    // leaves them out of the comparison. They remain in the pane's model and are written along
    // with the rest once another option triggers the update.
    model->setData(model->index(Model3DAdvancedPaneModel::FlipZYAxis, 0), true);
    model->setData(model->index(Model3DAdvancedPaneModel::ModelScale, 0), 3.0);
    EXPECT_FALSE(UpdateEnabled());

    QSignalSpy views(&pane, &Model3DAdvancedPane::SignalUpdateView);
    const auto before = asset->Geometry();
    // Two options change before one press of the button, which must apply both and ask for a
    // single repaint.
    Child<QCheckBox>("checkBoxFlipNormals")->click();
    Child<QCheckBox>("checkBoxFlipUVCoordinates")->click();
    ASSERT_TRUE(UpdateEnabled());
    Child<QToolButton>("toolButtonUpdatePreview")->click();
    EXPECT_EQ(views.count(), 1);
    EXPECT_FALSE(UpdateEnabled());
    const auto& options = asset->SessionOptions();
    EXPECT_TRUE(options.FlipNormals());
    EXPECT_TRUE(options.FlipUVCoordinates());
    EXPECT_TRUE(options.FlipZYAxis()); // all ten are written
    EXPECT_FLOAT_EQ(options.ModelScale(), 3.0f);
    // The options recorded for the geometry must follow the session options, which shows that the
    // flip reached the processed mesh and not just the settings.
    EXPECT_TRUE(asset->GeometryOptions().FlipNormals());
    EXPECT_NE(asset->Geometry(), before); // re-processed once
    EXPECT_FALSE(pane.OptionsDiffer());
}

} // namespace
