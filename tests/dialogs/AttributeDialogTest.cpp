/*
 * Checks which rows AttributeDialog shows, how a check mark spreads to hidden duplicates, and when
 * the action button is enabled. The test dialog fills three groups from real layers and then
 * finishes the tree. The tests look at it from two sides: the view's model holds the filtered rows
 * a user sees, while Rows() also lists the hidden ones. Check marks are changed through the view's
 * model and then verified on the full list, which shows how far one click reaches.
 */
#include "dialogs/AttributeDialog.h"

#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "dialogs/AttributeRows.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/testing/TestPluginManager.h"

#include <QAbstractProxyModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

using Layer = std::shared_ptr<ledra::AssetLayer>;

Layer NewLayer(const wchar_t* name) { return ledra::AssetLayer::Create(qvtl::QvID::Null(), name, 0, 100, true, true); }

/// A dialog over the transform rows, masks and effects of some layers, in three groups.
class TestAttributeDialog : public AttributeDialog {
public:
    TestAttributeDialog(const std::vector<Layer>& layers, const ledra::AbstractPluginManager& plugins,
                        bool propertiesEnabled = true)
        : AttributeDialog(QStringLiteral("Remove Attributes"), nullptr, Form::Remove, QStringLiteral("Check."),
                          QStringLiteral("Reset / Remove"))
    {
        // The tests keep the dialog on the stack, so closing it must not delete it.
        setAttribute(Qt::WA_DeleteOnClose, false);
        const auto properties = AddGroup(QStringLiteral("Properties"), 2102);
        const auto masks = AddGroup(QStringLiteral("Masks"), 2103);
        const auto effects = AddGroup(QStringLiteral("Effects"), 2104);
        // Rows are added layer by layer, so within a group the first layer's rows come before
        // those of the next. The order of the shown texts depends on this.
        for (const Layer& layer : layers) {
            const AttributeRows::Owner owner = std::shared_ptr<ledra::AbstractLayer>(layer);
            // The three rotation keys share one label, which makes them duplicates in the view
            // although each has a row of its own.
            for (const auto& [label, key] :
                 std::vector<std::pair<QString, std::string>>{{QStringLiteral("Opacity"), "opacity"},
                                                              {QStringLiteral("Rotation"), "rotationX"},
                                                              {QStringLiteral("Rotation"), "rotationY"},
                                                              {QStringLiteral("Rotation"), "rotationZ"}})
                AttributeRows::AddPropertyRow(properties, owner, label, key, propertiesEnabled);
            for (const auto& mask : layer->Masks())
                AttributeRows::AddMaskRow(masks, mask);
            for (const auto& effect : layer->Dazezov())
                AttributeRows::AddEffectRow(effects, effect, plugins);
        }
        // This comes last, after the groups have received their rows.
        FinishTree();
    }

    /// The texts the view shows, top-level rows first, each followed by its shown rows.
    QStringList Shown() const
    {
        // The texts come from the view's model, so filtered rows are missing from the list. Two
        // levels are walked: groups, and their rows indented by two spaces.
        QStringList texts;
        const QAbstractItemModel* shown = TreeView()->model();
        for (int g = 0; g < shown->rowCount(); ++g) {
            const QModelIndex group = shown->index(g, 0);
            texts << group.data().toString();
            for (int r = 0; r < shown->rowCount(group); ++r)
                texts << QStringLiteral("  ") + shown->index(r, 0, group).data().toString();
        }
        return texts;
    }
    QModelIndex ShownRow(const QString& text) const
    {
        // The search starts at the first group, goes down into the rows and stops at the first
        // exact match. Hidden rows can't be found this way; with no match the index is invalid.
        const QModelIndexList found = TreeView()->model()->match(TreeView()->model()->index(0, 0), Qt::DisplayRole,
                                                                 text, 1, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.front();
    }
    std::vector<std::shared_ptr<TreeItem>> RowsOfKey(const std::string& key) const
    {
        // This searches the full list, so duplicates hidden in the view are found as well.
        std::vector<std::shared_ptr<TreeItem>> found;
        for (const auto& row : Rows())
            if (row->PropertyKey() == key)
                found.push_back(row);
        return found;
    }
};

class AttributeDialogTest : public ::testing::Test {
protected:
    // Gives a property a value other than its default; without that it gets no row in the dialog.
    void Change(const Layer& layer, const std::string& key, float value)
    {
        layer->Properties()->SetStaticValue(key, value);
    }
    std::shared_ptr<ledra::EffectInstance> AddBlur(const Layer& layer, const std::wstring& name)
    {
        // The test plug-in manager knows this ID, so the effect gets a row, unlike one with a
        // generated ID.
        auto effect = ledra::EffectInstance::Create(*plugins, ledra::testkit::TestPluginManager::BlurID);
        effect->SetName(name);
        layer->Dazezov().PushBack(effect);
        return effect;
    }
    std::shared_ptr<ledra::testkit::TestPluginManager> plugins = std::make_shared<ledra::testkit::TestPluginManager>();
};

// Layer A has three changed rotations and layer B a changed opacity, which is why Rotation is
// listed before Opacity. Both layers carry a blur of the same name.
TEST_F(AttributeDialogTest, DuplicatesShowOnceAndEmptyGroupsAreHidden)
{
    const Layer a = NewLayer(L"A");
    const Layer b = NewLayer(L"B");
    for (const char* key : {"rotationX", "rotationY", "rotationZ"})
        Change(a, key, 10.0f);
    Change(b, "opacity", 50.0f);
    AddBlur(a, L"Blur");
    AddBlur(b, L"Blur");
    // An effect whose plug-in is not installed gets no row.
    a->Dazezov().PushBack(
        ledra::EffectInstance::Create(qvtl::QvID::Generate(), ledra::EffectInstance::VisualEffect, 1, L"Gone"));
    TestAttributeDialog dialog({a, b}, *plugins);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.Shown(), (QStringList{"Properties", "  Rotation", "  Opacity", "Effects", "  [Test Blur] Blur"}))
        << "one Rotation, one Blur, no Masks group, no row for the missing plug-in or the default opacity of A";
    // Three groups, three rotations of A, the opacity of B and two blurs make nine rows. Five are
    // shown; the empty Masks group, two rotations and one blur are hidden.
    EXPECT_EQ(dialog.Rows().size(), 3u + 4u + 2u) << "the hidden rows are listed too";
    EXPECT_EQ(dialog.TreeView()->model()->columnCount(), 1) << "only column 0";
    EXPECT_TRUE(dialog.ActionButton()->isEnabled());

    // One Rotation row reaches the three rotations, one effect row both effects.
    QAbstractItemModel* shown = dialog.TreeView()->model();
    // The change is made on the one visible row, and the loop then checks that the two hidden
    // rotations followed it.
    ASSERT_TRUE(shown->setData(dialog.ShownRow(QStringLiteral("Rotation")), Qt::Unchecked, Qt::CheckStateRole));
    for (const char* key : {"rotationX", "rotationY", "rotationZ"})
        EXPECT_EQ(dialog.RowsOfKey(key).front()->CheckState(), Qt::Unchecked) << key;
    EXPECT_EQ(dialog.RowsOfKey("opacity").front()->CheckState(), Qt::Checked);
    ASSERT_TRUE(shown->setData(dialog.ShownRow(QStringLiteral("[Test Blur] Blur")), Qt::Unchecked, Qt::CheckStateRole));
    int blurs = 0;
    for (const auto& row : dialog.Rows())
        if (row->Kind() == AttributeRows::EffectRowType) {
            ++blurs;
            EXPECT_EQ(row->CheckState(), Qt::Unchecked);
        }
    // The count proves that the loop really met both effect rows; without it, a list with no
    // effects would pass.
    EXPECT_EQ(blurs, 2);
    EXPECT_TRUE(dialog.ActionButton()->isEnabled()) << "Opacity is still checked";
    // Opacity is the last checked row that isn't a group. Groups don't count for the action, so
    // the button goes off here.
    ASSERT_TRUE(shown->setData(dialog.ShownRow(QStringLiteral("Opacity")), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(dialog.ActionButton()->isEnabled()) << "only groups are left checked";
    ASSERT_TRUE(shown->setData(dialog.ShownRow(QStringLiteral("Opacity")), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(dialog.ActionButton()->isEnabled()) << "checking a row enables the action at once";
}

// The property row comes first, so the mask with the same text is the one hidden. The Masks group
// still shows, without rows, because it does have one; a group with no rows at all is hidden.
TEST_F(AttributeDialogTest, ATextSeenUnderAnotherGroupIsHiddenButKeepsItsOwnCheck)
{
    const Layer a = NewLayer(L"A");
    Change(a, "opacity", 50.0f);
    // A mask named like a property row.
    a->Masks().PushBack(ledra::Mask::Create(a->ID(), L"Opacity"));
    TestAttributeDialog dialog({a}, *plugins);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.Shown(), (QStringList{"Properties", "  Opacity", "Masks"}));
    QAbstractItemModel* shown = dialog.TreeView()->model();
    // Only the property row is shown under this text. Its check spreads to duplicates within its
    // own group, so the mask must not follow, or the action would skip a mask the user never
    // unchecked.
    ASSERT_TRUE(shown->setData(dialog.ShownRow(QStringLiteral("Opacity")), Qt::Unchecked, Qt::CheckStateRole));
    for (const auto& row : dialog.Rows())
        if (row->Kind() == AttributeRows::MaskRowType) {
            EXPECT_EQ(row->CheckState(), Qt::Checked) << "a hidden row under another group keeps its check";
        }
}

// Passing false adds the property rows unchecked, which leaves nothing for the action to work on.
TEST_F(AttributeDialogTest, DisabledRowsDoNotEnableTheActionAndResetsForgetWhatWasSeen)
{
    const Layer a = NewLayer(L"A");
    Change(a, "opacity", 50.0f);
    TestAttributeDialog dialog({a}, *plugins, false);
    EXPECT_EQ(dialog.RowsOfKey("opacity").front()->CheckState(), Qt::Unchecked);
    EXPECT_FALSE(dialog.ActionButton()->isEnabled());

    // After a reset of the source, the rows are filtered from scratch.
    dialog.ItemModel()->SetRootItem(dialog.ItemModel()->RootItem());
    // The filter remembers texts it has already shown in order to hide duplicates. If that memory
    // outlived the reset, Opacity would count as a duplicate of itself and disappear.
    EXPECT_EQ(dialog.Shown(), (QStringList{"Properties", "  Opacity"}));
}

TEST(AttributePropertyNamesTest, NamesTheNineKeys)
{
    // Both sides are sets, so the order of the names doesn't matter, but an added or a missing key
    // fails the test.
    EXPECT_EQ(AttributePropertyNames(),
              (std::set<std::string>{"anchorPoint", "audioLevel", "opacity", "orientation", "position", "rotationX",
                                     "rotationY", "rotationZ", "scale"}));
}

} // namespace
