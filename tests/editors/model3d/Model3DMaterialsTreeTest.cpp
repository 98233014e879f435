// The Materials tab on a real asset, shown under Xvfb: its open row editors and their reuse,
// the search, the published selection, the coalesced repaint requests, the keys it keeps from
// the view, and the edits each editor writes into the materials.

#include "media/model3d/Model3DMaterialsTree.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/ColorEditorWidget.h"
#include "engines/kivo/DoubleEditorWidget.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "inspector/editors/FilePathEditorWidget.h"
#include "media/model3d/FresnelEditorWidget.h"
#include "media/model3d/Model3DMaterialItemDelegate.h"
#include "media/model3d/Model3DMaterialItemModel.h"
#include "media/model3d/Model3DMaterialWidget.h"
#include "support/QtTestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;
namespace kivo = kesp::ui::kivo;
using Item = Model3DMaterialItemModel;

namespace {

// Shows a real tree over an asset with two materials, Skin in row 0 and Metal in row 1. Tests act
// on the view or its editors and then read the asset, so they check the whole way from the widget
// to the stored material.
class Model3DMaterialsTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        asset = ledra::Model3DAsset::Create(L"/models/robot.obj");
        for (const wchar_t* name : {L"Skin", L"Metal"})
            asset->AppendMaterial(ledra::Model3DMaterial::Create(name));
        tree = std::make_unique<Model3DMaterialsTree>();
        tree->resize(600, 900);
        tree->SetAsset(nullptr, asset);
        tree->show();
        // A fatal failure in SetUp skips the test body, so no test goes on to look for editors in
        // a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
        // Lets queued work finish, so that the material rows have their widgets before a test asks
        // for them. Tests do the same after expanding a row.
        QCoreApplication::processEvents();
    }
    // Destroys the tree while the asset it shows is still held by the fixture.
    void TearDown() override { tree.reset(); }

    // The model the view displays, which leaves out hidden and filtered rows. It is not
    // tree->Model(), which keeps them all, so an index from one must not be handed to the other.
    QAbstractItemModel* Shown() const { return tree->View()->model(); }
    QModelIndex Top(int row) const { return Shown()->index(row, 0); }
    /// The shown cell of field `id` under material row `material`.
    QModelIndex Cell(int material, int id, int column = 1) const
    {
        const QModelIndex top = Top(material);
        for (int row = 0; row < Shown()->rowCount(top); ++row) {
            const QModelIndex at = Shown()->index(row, column, top);
            // The item comes through a role because the displayed model is known here only as a
            // QAbstractItemModel, which has no ItemFromIndex.
            if (at.data(Item::ItemRole).value<TreeItemPtr>()->FieldID() == id)
                return at;
        }
        // Also the answer for a row that exists but is not shown, such as Fresnel under Phong.
        return {};
    }
    QStringList Labels(int material) const
    {
        QStringList labels;
        const QModelIndex top = Top(material);
        for (int row = 0; row < Shown()->rowCount(top); ++row)
            labels << Shown()->index(row, 0, top).data(Item::NameRole).toString();
        return labels;
    }
    void Search(const QString& text)
    {
        tree->SearchEdit()->setText(text);
        // The search is not expected to have run when setText returns. The wait lets the event
        // loop turn until the rows have been filtered, so callers can read them straight away.
        QTest::qWait(650);
    }
    Model3DMaterialWidget* MaterialWidget(int row) const
    {
        // Null if the row has no widget or one of another class, which is why callers assert the
        // result before using it.
        return qobject_cast<Model3DMaterialWidget*>(tree->View()->indexWidget(Top(row)));
    }
    // Goes straight to the asset, past the model and the editors, so a check sees what was really
    // written.
    ledra::Model3DMaterial& Material(int row) const { return *asset->Materials()[std::size_t(row)]; }

    std::shared_ptr<ledra::Model3DAsset> asset;
    std::unique_ptr<Model3DMaterialsTree> tree;
};

} // namespace

TEST_F(Model3DMaterialsTreeTest, EachMaterialRowCarriesItsWidgetAndEachPropertyItsEditor)
{
    ASSERT_EQ(Shown()->rowCount(), 2);
    ASSERT_TRUE(MaterialWidget(0));
    EXPECT_EQ(MaterialWidget(0)->NameEdit()->text(), "Skin");
    EXPECT_EQ(MaterialWidget(1)->NameEdit()->text(), "Metal");
    // The material's widget takes the whole width, so the row must not be split into two columns.
    EXPECT_TRUE(tree->View()->isFirstColumnSpanned(0, QModelIndex()));

    // The property editors are looked up only after the row is open and its events are processed.
    tree->View()->expand(Top(0));
    QCoreApplication::processEvents();
    struct Case {
        int id;
        const char* editor;
    };
    const Case cases[] = {
        {9501, "kesp::ui::common::FilePathEditorWidget"}, {9503, "kesp::ui::kivo::ColorEditorWidget"},
        {9510, "kesp::ui::kivo::DoubleEditorWidget"},     {9516, "kesp::ui::kivo::IntegerComboBox"},
        {9520, "kesp::ui::kivo::IntegerComboBox"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tree->View()->indexWidget(Cell(0, c.id, 0)), nullptr) << "no editor on a label, " << c.id;
        QWidget* editor = tree->View()->indexWidget(Cell(0, c.id, 1));
        ASSERT_TRUE(editor) << c.id;
        EXPECT_STREQ(editor->metaObject()->className(), c.editor) << c.id;
        EXPECT_EQ(editor->height(), 23);
    }
    // Fresnel shows once the material is Cook-Torrance.
    auto* model = qobject_cast<kivo::IntegerComboBox*>(tree->View()->indexWidget(Cell(0, 9516)));
    // Entry 1 is Cook-Torrance. Setting it writes the illumination model, which makes the Fresnel
    // row visible; before that, Cell would return an invalid index for 9517.
    model->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(Material(0).IlluminationModel(), ledra::IlluminationType_CookTorrance);
    auto* fresnel = qobject_cast<FresnelEditorWidget*>(tree->View()->indexWidget(Cell(0, 9517)));
    ASSERT_TRUE(fresnel);
    fresnel->Presets()->setCurrentText("Gold");
    // The material receives the preset's full components, not the three decimals the spin boxes
    // display.
    EXPECT_EQ(Material(0).GetCookTorranceSettings().fresnel, (qvtl::matl::QvPoint3_32f{1.0f, 0.765557f, 0.336057f}));
}

TEST_F(Model3DMaterialsTreeTest, CollapseAndExpandGiveBackTheSameEditorsRefilled)
{
    tree->View()->expand(Top(0));
    QCoreApplication::processEvents();
    auto* before = qobject_cast<kivo::DoubleEditorWidget*>(tree->View()->indexWidget(Cell(0, 9510)));
    ASSERT_TRUE(before);
    tree->View()->collapse(Top(0));
    QCoreApplication::processEvents();
    // Changed on the material itself while the row is closed, without going through the model. The
    // editor can show 25 afterwards only if it is filled again on expanding.
    Material(0).SetOpacity(25.0f);
    tree->View()->expand(Top(0));
    QCoreApplication::processEvents();
    auto* after = qobject_cast<kivo::DoubleEditorWidget*>(tree->View()->indexWidget(Cell(0, 9510)));
    // The same pointer means that the editor was kept over the collapse and not made anew.
    EXPECT_EQ(after, before);
    ASSERT_TRUE(after);
    EXPECT_DOUBLE_EQ(after->Value(), 25.0);
}

TEST_F(Model3DMaterialsTreeTest, AnEditorChangeIsWrittenAndTheOtherEditorsAreRefilled)
{
    tree->View()->expand(Top(0));
    QCoreApplication::processEvents();
    auto* opacity = qobject_cast<kivo::DoubleEditorWidget*>(tree->View()->indexWidget(Cell(0, 9510)));
    auto* path = qobject_cast<FilePathEditorWidget*>(tree->View()->indexWidget(Cell(0, 9501)));
    ASSERT_TRUE(opacity && path);
    QSignalSpy repaint(tree.get(), &Model3DMaterialsTree::SignalUpdateView);
    opacity->SetValue(40.0);
    // Emitted by hand to play the user's edit, so the test does not depend on SetValue raising the
    // signal itself.
    emit opacity->ValueChanged(40.0);
    EXPECT_FLOAT_EQ(Material(0).Opacity(), 40.0f);
    EXPECT_TRUE(tree->Model()->data(tree->Model()->index(0, 0), Item::ModifiedRole).toBool());

    // A texture write reloads the open editors: the path editor shows what the model now holds.
    Material(0).SetTextureMapFilename(ledra::Model3DMaterial::Diffuse, L"/elsewhere/d.png");
    // The first property row is the diffuse map. The editor must end on /maps/s.png, the path
    // written through the model, and not on /elsewhere/d.png, which was put into the material
    // behind its back.
    ASSERT_TRUE(tree->Model()->setData(tree->Model()->index(0, 1, tree->Model()->index(0, 0)), QString("/maps/s.png"),
                                       Item::ApplyRole));
    EXPECT_EQ(path->Path(), "/maps/s.png");
    // The wait succeeds only if the signal arrives during it, so the repaint request must still be
    // pending when the writes have returned.
    EXPECT_TRUE(repaint.wait(1000));
}

TEST_F(Model3DMaterialsTreeTest, TheToggleWritesTheTrimmedNameThenTheFlag)
{
    QSignalSpy overridden(tree.get(), &Model3DMaterialsTree::SignalMaterialOverrideChanged);
    Model3DMaterialWidget* widget = MaterialWidget(1);
    ASSERT_TRUE(widget);
    // The text is changed but not committed. The click on the toggle has to save it first, or the
    // pending name would be lost when the flag is written.
    widget->NameEdit()->setText("  Steel  ");
    QTest::mouseClick(widget->OverrideButton(), Qt::LeftButton);
    EXPECT_EQ(Material(1).Name(), L"Steel");
    EXPECT_TRUE(Material(1).OverrideMaterial());
    EXPECT_EQ(overridden.count(), 1);

    // A blank name commits nothing.
    widget->NameEdit()->setText("   ");
    widget->SlotNameChanged();
    EXPECT_EQ(Material(1).Name(), L"Steel");
}

TEST_F(Model3DMaterialsTreeTest, ResetWritesBackEveryPropertyButKeepsNameAndFlag)
{
    auto& model = *tree->Model();
    const QModelIndex skin = model.index(0, 0);
    // Walks the full model and not the displayed one, so it can also write to fields that are
    // hidden. A failed assertion inside leaves only the lambda, and the test goes on.
    const auto write = [&](int id, const QVariant& value) {
        for (int row = 0; row < model.rowCount(skin); ++row) {
            const QModelIndex cell = model.index(row, 1, skin);
            if (model.ItemFromIndex(cell)->FieldID() == id) {
                ASSERT_TRUE(model.setData(cell, value, Item::ApplyRole)) << id;
            }
        }
    };
    write(9510, QVariant::fromValue(10.0f));
    write(9503, QVariant::fromValue(ledra::KespColor(1, 0, 0, 1, false)));
    write(9517, QVariant::fromValue(qvtl::matl::QvPoint3_32f{0.5f, 0.5f, 0.5f})); // hidden under Phong
    write(9530, QVariant(2));
    // Name and flag are changed along with the properties, to show that Reset leaves these two
    // alone.
    ASSERT_TRUE(model.setData(skin, QString("Renamed"), Item::ApplyRole));
    ASSERT_TRUE(model.setData(skin, true, Item::OverrideRole));

    Model3DMaterialWidget* widget = MaterialWidget(0);
    ASSERT_TRUE(widget);
    ASSERT_EQ(widget->actions().size(), 2);
    widget->actions()[1]->trigger(); // "Reset"
    // A fresh material supplies the expected defaults, so the test holds no copy of them. Its name
    // plays no part in the comparison.
    const auto reference = ledra::Model3DMaterial::Create(L"reference");
    EXPECT_FLOAT_EQ(Material(0).Opacity(), reference->Opacity());
    EXPECT_EQ(Material(0).DiffuseColor(), reference->DiffuseColor());
    // The Fresnel row is not displayed under Phong, so Reset must go through the full model to
    // reach it.
    EXPECT_EQ(Material(0).GetCookTorranceSettings().fresnel, reference->GetCookTorranceSettings().fresnel);
    EXPECT_EQ(Material(0).GetAlphaMode(), reference->GetAlphaMode());
    EXPECT_EQ(Material(0).Name(), L"Renamed");
    EXPECT_TRUE(Material(0).OverrideMaterial());
}

TEST_F(Model3DMaterialsTreeTest, TheSearchShowsTheRowsHoldingEveryWord)
{
    // Covers word order, letter case, a double space and a single word. Each word may match
    // anywhere in the label: "diff map" keeps Diffuse Map but drops Diffuse Color, which holds
    // "diff" and not "map".
    for (const char* text : {"diff map", "MAP diff", "diff  map", "Diff"}) {
        SCOPED_TRACE(text);
        Search(text);
        ASSERT_EQ(Shown()->rowCount(), 2);
        const QStringList expected = QString(text).contains("map", Qt::CaseInsensitive)
            ? QStringList{"Diffuse Map"}
            : QStringList{"Diffuse Map", "Diffuse Color", "Diffuse Reflectivity"};
        EXPECT_EQ(Labels(0), expected);
        EXPECT_EQ(Labels(1), expected);
        // Nobody expanded the row: the search opens the materials that have matches, so that the
        // matches can be seen.
        EXPECT_TRUE(tree->View()->isExpanded(Top(0)));
    }
    Search("skin");
    EXPECT_EQ(Shown()->rowCount(), 0) << "material names are not searched";
    Search("");
    EXPECT_EQ(Shown()->rowCount(), 2);
    // The full model has 37 rows per material; the rest are hidden, Fresnel among them.
    EXPECT_EQ(Labels(0).size(), 20) << "every visible row of a Phong material";
    EXPECT_FALSE(Labels(0).contains("Fresnel"));
}

TEST_F(Model3DMaterialsTreeTest, NoMatchClearsTheSelectionAndThePublishedMaterials)
{
    tree->View()->selectionModel()->select(Top(1), QItemSelectionModel::Select);
    // Selecting the row publishes the material's ID at once, without waiting for events.
    ASSERT_EQ(asset->SelectedMaterialIDList(), std::vector<qvtl::QvID>{Material(1).ID()});
    tree->View()->expand(Top(0));
    QCoreApplication::processEvents();
    // Select adds to the selection, so Metal stays selected and the list keeps its one entry.
    tree->View()->selectionModel()->select(Cell(0, 9510, 0), QItemSelectionModel::Select);
    EXPECT_EQ(asset->SelectedMaterialIDList().size(), 1u) << "a property row publishes nothing";

    QSignalSpy repaint(tree.get(), &Model3DMaterialsTree::SignalUpdateView);
    // Filters out every row, including the selected ones. The published list has to be emptied
    // with them, or the asset would go on naming a material the user no longer sees as selected.
    Search("nothing matches this");
    EXPECT_EQ(Shown()->rowCount(), 0);
    EXPECT_TRUE(asset->SelectedMaterialIDList().empty());
    EXPECT_GE(repaint.count(), 1);
    // Read from the full model, which still has both rows while the view shows none.
    for (int row = 0; row < 2; ++row)
        EXPECT_FALSE(tree->Model()->data(tree->Model()->index(row, 0), Item::SelectedRole).toBool());
}

TEST_F(Model3DMaterialsTreeTest, ClearingTheSearchRestoresTheRowsExpandedWhenItBegan)
{
    // Only Metal is open when the search begins, and this is the state to return to.
    tree->View()->expand(Top(1));
    QCoreApplication::processEvents();
    Search("opac");
    tree->View()->collapse(Top(1));
    // Changing the text continues the same search. The rows remembered at its start must not be
    // replaced by the state at this moment, in which Metal is collapsed.
    Search("refl");
    tree->View()->collapse(Top(0));
    Search("");
    // Both materials had matches and were opened by the search, and each was collapsed by hand
    // during it. Neither counts: Skin ends closed and Metal open, as before the first word.
    EXPECT_FALSE(tree->View()->isExpanded(Top(0)));
    EXPECT_TRUE(tree->View()->isExpanded(Top(1)));
    EXPECT_TRUE(tree->View()->indexWidget(Cell(1, 9510))) << "its editors are open again";
}

TEST_F(Model3DMaterialsTreeTest, HidingTheTabEmptiesThePublishedListAndShowingRebuildsIt)
{
    tree->View()->selectionModel()->select(Top(0), QItemSelectionModel::Select);
    ASSERT_EQ(asset->SelectedMaterialIDList().size(), 1u);
    // Hiding empties only the published list. The selection in the view remains, and showing the
    // tab again publishes from it.
    tree->hide();
    EXPECT_TRUE(asset->SelectedMaterialIDList().empty());
    tree->show();
    EXPECT_EQ(asset->SelectedMaterialIDList(), std::vector<qvtl::QvID>{Material(0).ID()});
}

TEST_F(Model3DMaterialsTreeTest, ABurstOfChangesAsksForOneRepaint)
{
    QSignalSpy repaint(tree.get(), &Model3DMaterialsTree::SignalUpdateView);
    auto& model = *tree->Model();
    // Row 36 is the last of the 37. The assertion below ties it to the opacity field, so a change
    // in row order fails there and not in the counts.
    const QModelIndex cell = model.index(36, 1, model.index(0, 0)); // Opacity
    ASSERT_EQ(model.ItemFromIndex(cell)->FieldID(), 9510);
    for (int i = 0; i < 5; ++i)
        model.setData(cell, QVariant::fromValue(float(50 + i)), Item::ApplyRole);
    // The five writes, 50 to 54, ran without a turn of the event loop, so a deferred request
    // cannot have gone out yet.
    EXPECT_EQ(repaint.count(), 0) << "the request waits";
    QTest::qWait(200);
    EXPECT_EQ(repaint.count(), 1);
    // Comes after the first request was sent, so it must not be swallowed as part of the earlier
    // burst.
    model.setData(cell, QVariant::fromValue(20.0f), Item::ApplyRole);
    QTest::qWait(200);
    EXPECT_EQ(repaint.count(), 2) << "a later change starts a new wait";
}

TEST_F(Model3DMaterialsTreeTest, ControlKeysNeverReachTheView)
{
    for (int key : {Qt::Key_A, Qt::Key_Space, Qt::Key_Down, Qt::Key_End, Qt::Key_PageDown, Qt::Key_Tab}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
        // Sent through the application, so the event passes the filters installed on the view just
        // as a real key press would.
        QApplication::sendEvent(tree->View(), &press);
        // A key event starts out accepted, so finding it ignored shows that it was turned down on
        // the way and can go on to others.
        EXPECT_FALSE(press.isAccepted()) << key;
    }
    EXPECT_FALSE(tree->View()->selectionModel()->hasSelection()) << "Control+A selected nothing";
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // The filter is called directly here: false means that the event is passed on to the view.
    EXPECT_FALSE(tree->eventFilter(tree->View(), &plain)) << "without Control the view gets the key";
}

namespace {

/// A material whose only row carries a descriptor no editor is made for.
class OddRowDelegate : public Item::DataDelegate {
public:
    TreeItemPtr RootItem() override
    {
        auto group = TreeItem::CreateGroupItem("Odd", 2101, 4099);
        // The id is the opacity's, which normally gets a number editor. What differs is the
        // descriptor, a plain int 42, so it must be the descriptor that decides on the editor.
        group->AppendChild(TreeItem::CreateFieldItem(group->ID(), "Odd", 9510, boost::any(42), 2));
        return group;
    }
    Item::Value Data(int, int role) override
    {
        if (role == Item::NameRole)
            return QString("Odd");
        return 0.0f;
    }
    Item::Value Default(int field, int role) override { return Data(field, role); }
    bool SetData(int, int, const Item::Value&) override { return true; }
    bool IsModified() override { return false; }
    bool Validate(QStringList*) override { return true; }
};

} // namespace

TEST(Model3DMaterialItemDelegate, ARowWithAnUnknownDescriptorGetsNoEditorAndNothingEnds)
{
    Model3DMaterialItemModel model;
    // The model is declared before the view, so it outlives the view that reads from it.
    model.AddDataDelegate(std::make_shared<OddRowDelegate>());
    QTreeView view;
    view.setModel(&model);
    // setItemDelegate does not take ownership of the delegate; the parent passed here does, and
    // deletes it with the view.
    auto* delegate = new Model3DMaterialItemDelegate(&view, &model, &view);
    view.setItemDelegate(delegate);
    view.show();
    // Must exist before createEditor runs, since that call logs the message.
    const zdtest::ExpectQtMessage warned("unsupported editor type");
    const QModelIndex odd = model.index(0, 1, model.index(0, 0));
    QWidget* editor = delegate->createEditor(view.viewport(), QStyleOptionViewItem(), odd);
    EXPECT_EQ(editor, nullptr);
    // A bare QWidget is none of the known editors. Filling it and reading it back must simply do
    // nothing; the test passes by reaching its end.
    QWidget plain;
    delegate->setEditorData(&plain, odd);
    delegate->setModelData(&plain, &model, odd);
}
