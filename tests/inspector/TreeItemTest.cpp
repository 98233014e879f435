// Building, walking, linking and notifying property-tree rows.

#include "inspector/TreeItem.h"
#include "app/KespDocument.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/ModelObserverAdaptor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kesp::ui::common;

namespace {

class FieldLog : public ModelObserverAdaptor<CommonModel> {
public:
    void OnMessage(const Message& message) override
    {
        ASSERT_EQ(message.Type(), 4);
        const auto& field = static_cast<const FieldChangeMsg&>(message);
        EXPECT_EQ(field.type, TypeTreeItem);
        EXPECT_TRUE(field.broadcast);
        EXPECT_EQ(field.marker, 1);
        fields.push_back(field.field);
        rows.push_back(boost::any_cast<std::shared_ptr<TreeItem>>(field.object));
    }
    std::vector<int> fields;
    std::vector<std::shared_ptr<TreeItem>> rows;
};

class TestModel : public CommonModel {
public:
    explicit TestModel(const std::shared_ptr<KespDocument>& document)
        : CommonModel(ModelCompositeShot, document)
    {
    }
};

std::shared_ptr<TreeItem> MakeRow(int rowKind, const char* label = "row")
{
    auto row = std::make_shared<TreeItem>(qvtl::QvID::Generate(), TypeNone, QString::fromLatin1(label));
    row->SetRowKind(rowKind);
    return row;
}

class TreeItemTest : public ::testing::Test {
protected:
    void SetUp() override { log.SetModel(model); }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<TestModel> model = std::make_shared<TestModel>(document);
    FieldLog log;
};

} // namespace

TEST_F(TreeItemTest, NotifyingSettersPostOnlyRealChanges)
{
    auto row = MakeRow(TreeItem::RowProperty, "Opacity");
    row->SetState(TreeItem::StateVisible | TreeItem::StateEnabled);

    row->SetName(QStringLiteral("Opacity"), model);
    row->SetName(QStringLiteral("Fade"), model);
    row->SetName(QStringLiteral("Other"), nullptr);
    row->SetVisible(false, model);
    row->SetVisible(false, model);
    row->SetEnabled(false, model);
    row->SetEnabled(false, model);
    row->SetEditor(boost::any(3), model);
    row->SetEditor(boost::any(3), model);
    row->SetStateFlags(TreeItem::StateExpanded, true);
    row->SetGroupKey("transform");

    EXPECT_EQ(log.fields, (std::vector<int>{5602, 5601, 5607, 5605, 5605}));
    for (const auto& posted : log.rows)
        EXPECT_EQ(posted, row);
    EXPECT_EQ(row->Label(), QStringLiteral("Other"));
    EXPECT_FALSE(row->IsVisible());
    EXPECT_FALSE(row->IsEnabled());
    EXPECT_EQ(row->State(), uint32_t(TreeItem::StateExpanded));
    EXPECT_EQ(boost::any_cast<int>(row->Editor()), 3);
    EXPECT_EQ(row->GroupKey(), "transform");
}

TEST_F(TreeItemTest, ChildOperationsKeepParentsAndRows)
{
    auto parent = MakeRow(TreeItem::RowObject);
    auto a = MakeRow(TreeItem::RowProperty), b = MakeRow(TreeItem::RowProperty), c = MakeRow(TreeItem::RowProperty);
    EXPECT_EQ(parent->AppendChildAndReturn(a), parent);
    parent->AppendChild(c);
    parent->InsertChild(1, b);
    EXPECT_EQ(parent->Children(), (std::vector<std::shared_ptr<TreeItem>>{a, b, c}));
    EXPECT_EQ(c->Row(), 2);
    EXPECT_EQ(b->Parent(), parent);
    EXPECT_EQ(parent->Row(), 0);

    auto stranger = MakeRow(TreeItem::RowProperty);
    parent->RemoveChild(stranger);
    EXPECT_EQ(parent->Children().size(), 3u);
    parent->RemoveChild(b);
    EXPECT_EQ(parent->Children(), (std::vector<std::shared_ptr<TreeItem>>{a, c}));
    EXPECT_EQ(b->Parent(), nullptr);
    parent->RemoveAllChildren();
    EXPECT_TRUE(parent->Children().empty());
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(c->Parent(), nullptr);
}

TEST_F(TreeItemTest, RootAndTopLevelItem)
{
    auto root = TreeItem::CreateRoot();
    auto object = MakeRow(TreeItem::RowObject), group = MakeRow(TreeItem::RowGroup);
    auto property = MakeRow(TreeItem::RowProperty);
    root->AppendChild(object);
    object->AppendChild(group);
    group->AppendChild(property);

    EXPECT_EQ(TreeItem::TopLevelItem(property), object);
    EXPECT_EQ(TreeItem::TopLevelItem(object), object);
    EXPECT_EQ(TreeItem::TopLevelItem(root), root);
    EXPECT_EQ(property->Root(), root);
    EXPECT_EQ(root->Root(), root);

    // A chain without a root: its topmost row.
    auto top = MakeRow(TreeItem::RowObject), middle = MakeRow(TreeItem::RowGroup), leaf = MakeRow(TreeItem::RowField);
    top->AppendChild(middle);
    middle->AppendChild(leaf);
    EXPECT_EQ(leaf->Root(), top);
    EXPECT_EQ(TreeItem::TopLevelItem(leaf), top);
}

TEST_F(TreeItemTest, LinksAreWeakAndUnlinkingIsOneSided)
{
    auto a = MakeRow(TreeItem::RowProperty), b = MakeRow(TreeItem::RowProperty);
    a->LinkItem(b);
    EXPECT_EQ(a->LinkedItems(), std::vector<std::shared_ptr<TreeItem>>{b});
    EXPECT_EQ(b->LinkedItems(), std::vector<std::shared_ptr<TreeItem>>{a});
    a->UnlinkItem(b);
    EXPECT_TRUE(a->LinkedItems().empty());
    EXPECT_EQ(b->LinkedItems(), std::vector<std::shared_ptr<TreeItem>>{a});

    {
        auto gone = MakeRow(TreeItem::RowProperty);
        b->LinkItem(gone);
    }
    EXPECT_EQ(b->LinkedItems(), std::vector<std::shared_ptr<TreeItem>>{a});
}

TEST_F(TreeItemTest, KeysJoinTheIdentifierTextAndTheName)
{
    const qvtl::QvID id(L"0a1b2c3d-0000-4000-8000-00000000abcd");
    EXPECT_EQ(TreeItem::MakePropertyKey(id, "opacity"), "0a1b2c3d-0000-4000-8000-00000000abcd_opacity");
    EXPECT_EQ(TreeItem::MakeFieldKey(id, 5), "0a1b2c3d-0000-4000-8000-00000000abcd_5");
    EXPECT_EQ(TreeItem::MakeFieldKey(id, -12), "0a1b2c3d-0000-4000-8000-00000000abcd_-12");
}

TEST_F(TreeItemTest, RowsNotHeldBySharedPointersRefuseToHandThemselvesOut)
{
    TreeItem loose(qvtl::QvID::Generate(), TypeNone, QStringLiteral("loose"));
    auto child = MakeRow(TreeItem::RowProperty);
    EXPECT_THROW(loose.AppendChild(child), std::bad_weak_ptr);
    EXPECT_THROW(loose.Root(), std::bad_weak_ptr);
    EXPECT_THROW(loose.SetName(QStringLiteral("x"), model), std::bad_weak_ptr);
    loose.SetName(QStringLiteral("y"), nullptr);
    EXPECT_EQ(loose.Label(), QStringLiteral("y"));
}
