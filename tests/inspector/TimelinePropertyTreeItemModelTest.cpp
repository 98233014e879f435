// The item model of the trees beside a timeline: flags by object kind, expanders without
// counting, the placeholder key-frame icon, and the drag payload read back as a drop would.

#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIcon>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

using namespace kesp::ui::common;

namespace {

// Rows are built below the root first and handed to the model with SetRootItem afterwards, so
// these tests need no insertion signals. The model is then asked directly through its index, flag,
// data and drag functions.
class TimelineItemModelTest : public ::testing::Test {
protected:
    void SetUp() override { root = TreeItem::CreateRoot(); }

    // Appends a top-level row of the given kind. The item flags are the same 0x3 for all of them,
    // so differences between such rows come from the kind and the enabled state.
    std::shared_ptr<TreeItem> AddObject(int dataType, bool enabled = true)
    {
        auto row = TreeItem::CreateObjectItem(qvtl::QvID::Generate(), QStringLiteral("Object"), dataType, 0x3);
        row->SetStateFlags(TreeItem::StateEnabled, enabled);
        root->AppendChild(row);
        return row;
    }

    QModelIndex At(const std::shared_ptr<TreeItem>& row, int column = 0) const
    {
        // The column is chosen through sibling(), so the helper does not depend on which column
        // IndexFromItem answers with. An invalid index stays invalid.
        const QModelIndex index = model.IndexFromItem(row);
        return index.sibling(index.row(), column);
    }

    /// One payload entry: the kind, the count and the identifiers.
    struct Entry {
        qint32 type = 0;
        qint32 count = 0;
        QStringList ids;
    };

    // Reads in the order the payload is written: kind, count, then that many identifiers. A format
    // the payload lacks gives kind 0, count 0 and no identifiers, because its data is empty and a
    // stream read past its end yields 0.
    static Entry Read(const QMimeData& mime, const QString& format)
    {
        Entry entry;
        QDataStream stream(mime.data(format));
        stream >> entry.type >> entry.count;
        for (qint32 i = 0; i < entry.count; ++i) {
            QString id;
            stream >> id;
            entry.ids << id;
        }
        // Bytes left over would mean that the count does not match the identifiers written.
        EXPECT_TRUE(stream.atEnd());
        return entry;
    }

    static QString Text(const std::shared_ptr<TreeItem>& row)
    {
        // Identifiers travel as text, so a row's identifier is brought into the same form for
        // comparison.
        return QString::fromStdString(row->ID().ToStdString());
    }

    TimelinePropertyTreeItemModel model;
    std::shared_ptr<TreeItem> root;
};

TEST_F(TimelineItemModelTest, FlagsFollowTheObjectKindAndTheEnabledState)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<TreeItem>(const std::shared_ptr<TreeItem>&)> make;
        // Both numbers are sums of Qt::ItemFlag values. 0x2F is 32+8+4+2+1: enabled, drop, drag,
        // editable and selectable. 0x2B lacks drag (4), 0x23 lacks drag and drop (12), and 0xA3 is
        // 0x23 plus 128, never has children. Disabled rows keep editable (2), and field and
        // property rows keep the 128 as well.
        int enabled;
        int disabled;
    };
    const auto object = [](int dataType) {
        return [dataType](const std::shared_ptr<TreeItem>&) {
            return TreeItem::CreateObjectItem(qvtl::QvID::Generate(), QStringLiteral("o"), dataType, 0x3);
        };
    };
    const auto group = [](int dataType) {
        return [dataType](const std::shared_ptr<TreeItem>&) {
            return TreeItem::CreateGroupItem(QStringLiteral("g"), dataType, 0x3);
        };
    };
    // One owner serves the field and property rows. It has no row of its own in this tree, so
    // their flags must come from the rows themselves.
    const qvtl::QvID owner = qvtl::QvID::Generate();
    const std::vector<Case> cases = {
        {"asset layer", object(1500), 0x2F, 0x02},
        {"text layer", object(1506), 0x2F, 0x02},
        {"any layer", object(1508), 0x2F, 0x02},
        {"mask", object(1600), 0x2F, 0x02},
        {"emitter", object(1700), 0x2F, 0x02},
        {"force", object(1706), 0x2F, 0x02},
        {"visual effect", object(1900), 0x2F, 0x02},
        {"behaviour effect", object(1905), 0x2F, 0x02},
        {"model instance", object(2700), 0x2F, 0x02},
        {"animation instance", object(3100), 0x2F, 0x02},
        {"masks group", group(2103), 0x2B, 0x02},
        {"behaviours group", group(2109), 0x2B, 0x02},
        {"models group", group(2701), 0x2B, 0x02},
        {"animations group", group(3101), 0x2B, 0x02},
        {"property group", group(2102), 0x23, 0x02},
        {"tracker", object(2400), 0x23, 0x02},
        {"field row",
         [owner](const std::shared_ptr<TreeItem>&) {
             return TreeItem::CreateFieldItem(owner, QStringLiteral("f"), 3000, boost::any(), 0x3);
         },
         0xA3, 0x82},
        {"property row",
         [owner](const std::shared_ptr<TreeItem>&) {
             return TreeItem::CreatePropertyItem(owner, QStringLiteral("p"), "opacity", boost::any(), 0x3);
         },
         0xA3, 0x82},
        {"large property row",
         [owner](const std::shared_ptr<TreeItem>&) {
             // The added 0x100 makes the row unselectable and not enabled in the view even while
             // its own state is enabled: 0x82 in both columns of the table.
             return TreeItem::CreatePropertyItem(owner, QStringLiteral("p"), "curves", boost::any(), 0x3 | 0x100);
         },
         0x82, 0x82},
    };
    for (const Case& each : cases)
        root->AppendChild(each.make(root));
    model.SetRootItem(root);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Rows were appended in the order of the table, so the same number finds the row and its
        // case.
        const auto& row = root->Children()[i];
        EXPECT_EQ(int(model.flags(At(row))), cases[i].enabled) << cases[i].name;
        // Switched off after the model has the tree: flags are worked out when asked for, not kept
        // from SetRootItem.
        row->SetStateFlags(TreeItem::StateEnabled, false);
        EXPECT_EQ(int(model.flags(At(row))), cases[i].disabled) << cases[i].name << " (disabled)";
    }
    EXPECT_EQ(int(model.flags(QModelIndex())), 0);
    // A model without a root must answer an invalid index just as one with a root does.
    TimelinePropertyTreeItemModel empty;
    EXPECT_EQ(int(empty.flags(QModelIndex())), 0);
}

TEST_F(TimelineItemModelTest, ExpandersWithoutCountingAndThePlaceholderIcon)
{
    const auto layer = AddObject(1500);
    const auto plain = TreeItem::CreatePropertyItem(layer->ID(), QStringLiteral("Plain"), "plain", boost::any(), 0x3);
    // The 0x4 and, below, the 0x800 are the only item flags that set these rows apart from the
    // plain one, and either is enough to lose the placeholder icon.
    const auto animated =
        TreeItem::CreatePropertyItem(layer->ID(), QStringLiteral("Animated"), "animated", boost::any(), 0x3 | 0x4);
    const auto publishable =
        TreeItem::CreatePropertyItem(layer->ID(), QStringLiteral("Publish"), "published", boost::any(), 0x3 | 0x800);
    const auto field = TreeItem::CreateFieldItem(layer->ID(), QStringLiteral("Field"), 3000, boost::any(), 0x3);
    for (const auto& row : {plain, animated, publishable, field})
        layer->AppendChild(row);
    // Has no children on purpose: hasChildren() must answer from the kind of row, so that a view
    // can offer an expander before anything is counted.
    const auto childless = AddObject(1600);
    model.SetRootItem(root);

    EXPECT_TRUE(model.hasChildren(At(childless))) << "object rows show an expander without children";
    EXPECT_TRUE(model.hasChildren(At(layer)));
    EXPECT_FALSE(model.hasChildren(At(plain)));
    EXPECT_TRUE(model.hasChildren(QModelIndex()));

    // Copies of a QIcon share one cache key, so equal keys mean the very same icon.
    const qint64 voidKey = TimelinePropertyTreeItemModel::KeyFrameVoidIcon().cacheKey();
    EXPECT_FALSE(TimelinePropertyTreeItemModel::KeyFrameVoidIcon().availableSizes().isEmpty())
        << "the icon comes from the application's images";
    const auto iconOf = [&](const std::shared_ptr<TreeItem>& row, int column = 0) {
        // A cell without a decoration gives a null icon, whose key is 0. The "not equal" checks
        // therefore hold both for another icon and for none.
        return model.data(At(row, column), Qt::DecorationRole).value<QIcon>().cacheKey();
    };
    EXPECT_EQ(iconOf(plain), voidKey);
    EXPECT_EQ(iconOf(field), voidKey);
    EXPECT_NE(iconOf(animated), voidKey);
    EXPECT_NE(iconOf(publishable), voidKey);
    // The placeholder belongs to column 0; the same row's second column does not show it.
    EXPECT_NE(iconOf(plain, 1), voidKey);
    EXPECT_NE(iconOf(layer), voidKey);
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DecorationRole).isValid());
}

TEST_F(TimelineItemModelTest, DraggedLayersAndAMaskGiveOneEntryPerKind)
{
    const auto asset = AddObject(1500);
    const auto mask = AddObject(1600);
    const auto camera = AddObject(1503);
    // Disabled, so it has to be left out although its kind would travel with the layers.
    const auto locked = AddObject(1501, false);
    model.SetRootItem(root);

    // A view passes one index per selected cell, so a row selected across two columns arrives
    // twice. The caller owns the returned object, hence the unique_ptr.
    std::unique_ptr<QMimeData> mime(
        model.mimeData({At(asset), At(asset, 1), At(mask), At(camera), At(camera, 1), At(locked)}));
    ASSERT_TRUE(mime);
    const QString version = QCoreApplication::applicationVersion();
    // The application version is part of the format name, so a payload is found only by a reader
    // that asks for the same version.
    const QString layerFormat = QStringLiteral("application/kesp-composition-layer-") + version;
    const QString maskFormat = QStringLiteral("application/kesp-mask-") + version;
    EXPECT_EQ(mime->formats().size(), 2);
    const Entry layers = Read(*mime, layerFormat);
    // Layers of different kinds, here 1500 and 1503, share one entry under the common kind 1508.
    EXPECT_EQ(layers.type, 1508);
    EXPECT_EQ(layers.count, 2) << "column 1 and the disabled layer are left out";
    // Identifiers keep the order in which the indexes were passed.
    EXPECT_EQ(layers.ids, QStringList({Text(asset), Text(camera)}));
    const Entry masks = Read(*mime, maskFormat);
    EXPECT_EQ(masks.type, 1600);
    EXPECT_EQ(masks.count, 1);
    EXPECT_EQ(masks.ids, QStringList({Text(mask)}));
}

TEST_F(TimelineItemModelTest, VisualAndAudioEffectsTravelAsAnyEffectUnderTheirOwnFormats)
{
    const auto visual = AddObject(1900);
    const auto audio = AddObject(1901);
    model.SetRootItem(root);
    // Passed with the audio effect first, to show that the order does not decide which format an
    // effect goes to.
    std::unique_ptr<QMimeData> mime(model.mimeData({At(audio), At(visual)}));
    ASSERT_TRUE(mime);
    const QString version = QCoreApplication::applicationVersion();
    const Entry visuals = Read(*mime, QStringLiteral("application/kesp-composition-visual-effect-instance-") + version);
    const Entry audios = Read(*mime, QStringLiteral("application/kesp-composition-audio-effect-instance-") + version);
    // Both entries carry 1902 instead of the rows' own 1900 and 1901, so a reader can tell the two
    // apart by format name alone.
    EXPECT_EQ(visuals.type, 1902);
    EXPECT_EQ(audios.type, 1902);
    EXPECT_EQ(visuals.ids, QStringList({Text(visual)}));
    EXPECT_EQ(audios.ids, QStringList({Text(audio)}));
}

TEST_F(TimelineItemModelTest, RowsThatAreNotDraggedGiveNoPayloadAndDropsAreNotTakenHere)
{
    const auto layer = AddObject(1500);
    const auto property = TreeItem::CreatePropertyItem(layer->ID(), QStringLiteral("p"), "p", boost::any(), 0x3);
    const auto field = TreeItem::CreateFieldItem(layer->ID(), QStringLiteral("f"), 3000, boost::any(), 0x3);
    layer->AppendChild(property);
    layer->AppendChild(field);
    const auto disabled = AddObject(1600, false);
    model.SetRootItem(root);
    // Without anything to drag the result is null, not an empty object; callers have to check it
    // before use.
    EXPECT_EQ(model.mimeData({}), nullptr);
    EXPECT_EQ(model.mimeData({At(property), At(field)}), nullptr);
    EXPECT_EQ(model.mimeData({At(disabled)}), nullptr);
    // Even a draggable layer counts through its column 0 index alone.
    EXPECT_EQ(model.mimeData({At(layer, 1)}), nullptr);
    EXPECT_TRUE(model.mimeTypes().isEmpty());
    QMimeData any;
    // The model refuses drops itself, although it names copy and move as supported actions below
    // and object rows carry the drop flag.
    EXPECT_FALSE(model.canDropMimeData(&any, Qt::MoveAction, 0, 0, At(layer)));
    EXPECT_FALSE(model.dropMimeData(&any, Qt::MoveAction, 0, 0, At(layer)));
    EXPECT_EQ(model.supportedDropActions(), Qt::CopyAction | Qt::MoveAction);
    EXPECT_EQ(model.supportedDragActions(), Qt::CopyAction | Qt::MoveAction);
}

} // namespace
