// The property tree beside a timeline, on a real composite shot's model in shown windows: what
// the model's messages do to it, expansion shared between trees, the two-way selection link,
// filter modes, mouse gestures, double clicks and the effect-insertion question.

#include "inspector/TimelinePropertyTree.h"
#include "commands/InsertLayerCmd.h"
#include "common/CommandProcessor.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/InsertMsg.h"
#include "common/KespSignals.h"
#include "common/MoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "common/settings/EditionConstants.h"
#include "composition/groups/PropertyGroupFactory.h"
#include "engines/kivo/ColorEditorWidget.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/tracking/Tracker.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/PropertyTreeItemDelegate.h"
#include "inspector/editors/LayerComboBox.h"
#include "support/BoxAnswerer.h"
#include "support/ShotModelFixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <unordered_set>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

/// Records the selection messages the model hands its observers.
class SelectionLog : public ModelObserverAdaptor<CommonModel> {
public:
    void OnMessage(const Message& message) override
    {
        // The type tag is what makes the cast below valid, so it has to be checked first.
        if (message.Type() == MsgSelectionChanged)
            selections.push_back(static_cast<const SelectionChangedMsg&>(message).selection);
    }
    // One entry per message, in order of arrival. Each maps a kind of object to the identifiers
    // selected for it, so the number of entries shows how often a selection was announced.
    std::vector<QHash<int, QList<qvtl::QvID>>> selections;
};

// Builds a composite shot whose layer has one mask and one tracker, and shows a tree on its model.
// Tests change the data, notify the model or act on the tree, then look at the tree, its signals
// or the messages recorded by a log. Further trees from MakeTree share the same model and the same
// row items.
class TimelinePropertyTreeTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        // Both controllers are on the document before the model and the tree are made, so that
        // either can find them from its start.
        document->SetShortcutsController(ShortcutsController::Create(kZavoraEdition, true));
        document->SetSignalSlotController(std::make_shared<SignalSlotController>());
        BuildShot(0, 100, [this] {
            // Mask and tracker are put into the layer's lists without an insert message. Their
            // rows have to come from the model's own reading of the shot.
            mask = Mask::Create(layer->ID(), L"Mask 1");
            layer->Masks().PushBack(mask);
            tracker = Tracker::Create(layer->ID(), L"Tracker", 10.f, 20.f);
            layer->Trackers().PushBack(tracker);
        });
        tree = MakeTree(0);
    }

    void TearDown() override
    {
        // Destroys the widgets while the model they show is still held by the base fixture. The
        // raw pointer refers into this list and is cleared with it.
        trees.clear();
        tree = nullptr;
    }

    /// The height of the trees made from here on.
    int treeHeight = 900;

    // The tree belongs to the trees list, and the returned pointer is good until its entry is
    // removed. Options are set before the model so that the first fill already follows them.
    TimelinePropertyTree* MakeTree(int options)
    {
        auto made = std::make_unique<TimelinePropertyTree>();
        made->SetOptions(options | PropertyTree::OptionPersistentEditors);
        made->SetModel(model);
        made->resize(500, treeHeight);
        made->show();
        TimelinePropertyTree* raw = made.get();
        trees.push_back(std::move(made));
        return raw;
    }

    // Goes from item to source index to proxy index, always at column 0. The result is invalid
    // when the filter hides the row, so callers assert on it or use it as the check.
    QModelIndex ProxyIndex(TimelinePropertyTree* view, const std::shared_ptr<TreeItem>& row) const
    {
        const QModelIndex source = model->PropertyTreeModel().IndexFromItem(row);
        return view->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0));
    }

    std::shared_ptr<TreeItem> PropertyRow(const qvtl::QvID& id, const std::string& property) const
    {
        // The key is made from the owner's identifier and the property's name, as properties of
        // the same name exist on several layers.
        return model->Rows().FindByKey(TreeItem::MakePropertyKey(id, property));
    }

    // Adds to the layer's data first and notifies afterwards, since the model hears of the key
    // frame through the message alone. The key frame takes the property's current static value.
    KeyFramePtr AddKeyFrame(const std::shared_ptr<AbstractLayer>& owner, const std::string& property, int time)
    {
        const KeyFramePtr keyFrame =
            KeyFrame::Create(time, owner->Properties()->StaticValue(property), KeyFrame::KeyFrameTemporalType(0));
        owner->Properties()->KeyFrames(property).Add(keyFrame);
        InsertKeyFrameMsg insert;
        insert.type = DataUtilities::LayerDataType(owner->Type());
        insert.id = owner->ID();
        insert.object = owner;
        insert.property = property;
        insert.keyFrame = keyFrame;
        model->Notify(insert);
        return keyFrame;
    }

    /// Marks a property row and the group above it as shown in ordinary trees, as the group
    /// factories mark the rows they build, and lets the tree filter them again.
    std::shared_ptr<TreeItem> Shown(const std::shared_ptr<TreeItem>& row)
    {
        // Climbs from the row to just below the object row that owns it. A property row whose
        // group stayed hidden would not appear either, so the groups are marked on the way.
        for (auto at = row; at && at->RowKindOf() != TreeItem::RowObject; at = at->Parent()) {
            // Flags are added to those already there; the animatable one goes to property rows and
            // not to the groups above them.
            at->SetItemFlags(at->ItemFlags() | TreeItem::ItemInTree | TreeItem::ItemInTimeline
                             | (at->RowKindOf() == TreeItem::RowProperty ? TreeItem::ItemAnimatable : 0));
            // Trees made later need no refresh, as they read the flags when they are filled.
            for (const auto& view : trees)
                view->RefreshItem(at);
        }
        // Lets refiltering and layout that wait for the event loop finish before the caller asks
        // for indexes.
        QApplication::processEvents();
        return row;
    }

    void ExpandAllRows(TimelinePropertyTree* view)
    {
        view->expandAll();
        QApplication::processEvents();
    }

    std::shared_ptr<Mask> mask;
    std::shared_ptr<Tracker> tracker;
    std::vector<std::unique_ptr<TimelinePropertyTree>> trees;
    // The first entry of the list above, not a second owner.
    TimelinePropertyTree* tree = nullptr;
};

/// The identifiers' texts in order: equal for the same identifiers, each as often, in any order.
std::vector<std::string> SortedTexts(const QList<qvtl::QvID>& ids)
{
    std::vector<std::string> texts;
    for (const qvtl::QvID& id : ids)
        texts.push_back(id.ToStdString());
    // Sorting removes the order but keeps repetitions, so an identifier reported twice makes the
    // lists differ. A set would hide that.
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace

TEST_F(TimelinePropertyTreeTest, ListChangesReachTheEditorsOncePerPass)
{
    // Each case performs its change in post and states how often the layer list and mask list
    // signals have to follow once the event loop has run.
    struct Case {
        const char* name;
        std::function<void()> post;
        int layers;
        int masks;
    };
    // Sends the same layer and message each time and varies just the number of the reordered list:
    // 3010 and 3802 count as layer list changes, 3502 as a mask list change and 4000 as neither.
    const auto move = [this](int field) {
        MoveMsg moved;
        moved.type = TypeAssetLayer;
        moved.id = layer->ID();
        moved.object = std::static_pointer_cast<AbstractLayer>(layer);
        moved.field = field;
        model->Notify(moved);
    };
    // Nothing on the layer is really changed here; the field number in the message decides the
    // outcome.
    const auto field = [this](int number) {
        FieldChangeMsg change;
        change.type = TypeAssetLayer;
        change.id = layer->ID();
        change.object = std::static_pointer_cast<AbstractLayer>(layer);
        change.field = number;
        model->Notify(change);
    };
    const std::vector<Case> cases = {
        {"twenty layer insertions in one call chain",
         [&] {
             // Twenty insertions must end in one signal, because the tree gathers the changes and
             // announces them together.
             for (int i = 0; i < 20; ++i)
                 AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"More", 0, 100, true, true));
         },
         1, 0},
        {"a layer renamed", [&] { field(3000); }, 1, 0},
        {"a layer reparented", [&] { field(3004); }, 1, 0},
        {"a layer's opacity field is no list change", [&] { field(3001); }, 0, 0},
        {"a mask renamed",
         [&] {
             FieldChangeMsg change;
             change.type = TypeMask;
             change.id = mask->ID();
             change.object = mask;
             change.field = 3500;
             model->Notify(change);
         },
         0, 1},
        {"layers reordered", [&] { move(3010); }, 1, 0},
        {"effects reordered", [&] { move(3802); }, 1, 0},
        {"masks reordered", [&] { move(3502); }, 0, 1},
        {"another list reordered", [&] { move(4000); }, 0, 0},
        {"a mask inserted",
         [&] {
             const auto added = Mask::Create(layer->ID(), L"Mask 2");
             layer->Masks().PushBack(added);
             // The mask is already in the list, so its position is the size less one: with the
             // fixture's mask before it the size is 2 and the position 1.
             InsertMsg insert(TypeMask, added, layer->ID(), layer->Masks().size() - 1);
             model->Notify(insert);
         },
         0, 1},
    };
    tree->OpenAllRowEditors();
    // Delivers what opening the editors and building the tree left waiting, so that it is not
    // counted in the first case.
    QApplication::processEvents();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // New spies for each case start at 0, so the expected numbers need not add up over the
        // table.
        QSignalSpy layers(tree, &TimelinePropertyTree::LayerListDidChange);
        QSignalSpy masks(tree, &TimelinePropertyTree::MaskListDidChange);
        QSignalSpy sequenceObjects(tree, &TimelinePropertyTree::SequenceObjectListDidChange);
        each.post();
        // Checked before events are processed: a signal sent straight from the message would
        // already be counted here.
        EXPECT_EQ(layers.count() + masks.count(), 0) << each.name << ": nothing before the event loop runs";
        QApplication::processEvents();
        EXPECT_EQ(layers.count(), each.layers) << each.name;
        EXPECT_EQ(masks.count(), each.masks) << each.name;
        EXPECT_EQ(sequenceObjects.count(), 0) << each.name << ": a composite shot has no sequence objects";
    }
}

TEST_F(TimelinePropertyTreeTest, ProjectColourFieldsAreAnnouncedWithTheStoredValues)
{
    std::vector<BPC> depths;
    QObject::connect(tree, &TimelinePropertyTree::ColorBitDepthWasChanged, [&](BPC depth) { depths.push_back(depth); });
    QSignalSpy linear(tree, &TimelinePropertyTree::UseLinearColorWasChanged);
    const auto post = [this](int field) {
        FieldChangeMsg change;
        change.type = TypeProject;
        change.id = project->ID();
        change.object = project;
        change.field = field;
        model->Notify(change);
    };
    // The setting is stored before the message goes out, because the message carries just the
    // field number and the tree reads the value from the project.
    project->Settings().SetColorBitDepth(BPC_16BitFloat);
    post(1101);
    EXPECT_EQ(depths, std::vector<BPC>{BPC_16BitFloat});
    project->Settings().SetUseLinearColor(true);
    post(1106);
    ASSERT_EQ(linear.count(), 1);
    EXPECT_TRUE(linear.at(0).at(0).toBool());
    post(1102);
    // Field 1102 must leave both records as they were, so the earlier counts of one still stand.
    EXPECT_EQ(depths.size(), 1u) << "other project fields announce nothing";
    EXPECT_EQ(linear.count(), 1);
}

TEST_F(TimelinePropertyTreeTest, ExpansionFollowsTreesOfTheSameKindOnly)
{
    // Made with the same options as the fixture's tree, while the next one shows a single item as
    // its root and so is of the other kind.
    TimelinePropertyTree* second = MakeTree(0);
    TimelinePropertyTree* controls = MakeTree(PropertyTree::OptionRootItem);
    const auto layerRow = model->Rows().FindByID(layer->ID());
    controls->SetRootItem(layerRow);
    QApplication::processEvents();

    tree->setExpanded(ProxyIndex(tree, layerRow), true);
    // The state lives on the row item, which all trees on the model share. There is one flag for
    // ordinary trees and another for root-item trees, and this keeps the kinds apart.
    EXPECT_TRUE(layerRow->State() & TreeItem::StateExpanded);
    EXPECT_TRUE(second->isExpanded(ProxyIndex(second, layerRow))) << "another ordinary tree follows";
    EXPECT_FALSE(layerRow->State() & TreeItem::StateExpandedInTimeline) << "root-item trees keep their own state";

    // Collapsing has to travel the same way: the second tree follows and the shared flag is
    // cleared.
    tree->setExpanded(ProxyIndex(tree, layerRow), false);
    EXPECT_FALSE(second->isExpanded(ProxyIndex(second, layerRow)));
    EXPECT_FALSE(layerRow->State() & TreeItem::StateExpanded);
}

TEST_F(TimelinePropertyTreeTest, TheRootItemOfARootItemTreeStaysExpanded)
{
    TimelinePropertyTree* controls = MakeTree(PropertyTree::OptionRootItem);
    const auto layerRow = model->Rows().FindByID(layer->ID());
    controls->SetRootItem(layerRow);
    // Set by hand so that there is a flag to lose when the collapse below is reported.
    layerRow->SetStateFlags(TreeItem::StateExpandedInTimeline, true);
    // The tree's own collapse of its root row.
    emit controls->collapsed(ProxyIndex(controls, layerRow));
    // The signal is emitted directly, as the view would on collapsing. The handler must recognise
    // the root row and leave its flag alone.
    EXPECT_TRUE(layerRow->State() & TreeItem::StateExpandedInTimeline);
}

TEST_F(TimelinePropertyTreeTest, AnInsertedRowThatASearchHidesClearsTheSearch)
{
    QLineEdit search;
    // Ties the line edit to the filter, so that clearing the search can empty the field the user
    // sees as well.
    tree->FilterProxyModel()->SetSearchText(&search);
    search.setText(QStringLiteral("Mask 1"));
    tree->FilterProxyModel()->ApplyFilter();
    QApplication::processEvents();
    // Proves that a search is active; without it the checks below would pass on a tree that was
    // never filtered.
    ASSERT_FALSE(tree->FilterProxyModel()->TypedSearchText().isEmpty());

    // The name does not contain "Mask 1", so the new row would be hidden and the user would not
    // see what was inserted.
    AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Hidden by the search", 0, 100, true, true));
    EXPECT_TRUE(tree->FilterProxyModel()->TypedSearchText().isEmpty());
    EXPECT_TRUE(search.text().isEmpty());
}

TEST_F(TimelinePropertyTreeTest, ARevealOfThisTimelineExpandsAndSelectsAndOfAnotherDoesNothing)
{
    SelectionLog log;
    log.SetModel(model);
    const auto maskRow = model->Rows().FindByID(mask->ID());
    const auto layerRow = model->Rows().FindByID(layer->ID());
    ASSERT_TRUE(maskRow);
    // Both flags are cleared first, so that finding them set later can be put down to the reveal.
    layerRow->SetStateFlags(TreeItem::StateExpanded | TreeItem::StateExpandedInTimeline, false);

    // The first argument names the shot the request is meant for. A new identifier is not this
    // shot's, so nothing may be expanded or selected although the mask exists here.
    emit document->Signals()->RevealInstance(qvtl::QvID::Generate(), mask->ID());
    EXPECT_TRUE(log.selections.empty());
    EXPECT_FALSE(layerRow->State() & TreeItem::StateExpanded);

    emit document->Signals()->RevealInstance(shot->ID(), mask->ID());
    // A reveal sets the flag of both kinds of tree, unlike a click on an expander, which sets that
    // of its own kind.
    EXPECT_TRUE(layerRow->State() & TreeItem::StateExpanded);
    EXPECT_TRUE(layerRow->State() & TreeItem::StateExpandedInTimeline);
    // Exactly one message: expanding the rows above the mask must not announce a selection of its
    // own.
    ASSERT_EQ(log.selections.size(), 1u);
    EXPECT_EQ(log.selections[0].value(TypeMask), QList<qvtl::QvID>{mask->ID()});
}

TEST_F(TimelinePropertyTreeTest, ModelSwitchesKeepOneDelegateAndRegisterTheFilterOnce)
{
    // A second model on the same document and shot, so every pass of the loop is a real change of
    // model. It is reset to fill it before a tree shows it.
    const auto other = kesp::ui::composition::CompositionModel::Create(document, shot);
    other->Reset();
    for (int i = 0; i < 10; ++i)
        tree->SetModel(i % 2 ? model : other);
    // Even passes set the other model and odd ones the fixture's, so the last pass, 9, ends on the
    // fixture's model. Ten switches must not have left older delegates behind as children.
    EXPECT_EQ(tree->findChildren<PropertyTreeItemDelegate*>().size(), 1);
    EXPECT_EQ(tree->itemDelegate(), tree->Delegate());

    QSignalSpy layers(tree, &TimelinePropertyTree::LayerListDidChange);
    // The layer goes in through the fixture's model, the one the tree ended on.
    AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"After switching", 0, 100, true, true));
    QApplication::processEvents();
    EXPECT_EQ(layers.count(), 1) << "one connection to the model, however often it was switched";

    // The filter action keeps its shortcut through all the switches.
    EXPECT_EQ(tree->FilterAction()->shortcut(), QKeySequence(QStringLiteral("U")));
    tree->SetModel(nullptr);
    // Taking the model away also removes the delegate, so code that uses Delegate() has to allow
    // for null.
    EXPECT_FALSE(tree->Delegate());
    EXPECT_FALSE(tree->SourceModel());
}

TEST_F(TimelinePropertyTreeTest, SelectingAnAnimatedRowSelectsItsKeyFrames)
{
    // Marked as shown, since a row that the filter hides has no index to select.
    const auto opacity = Shown(PropertyRow(layer->ID(), "opacity"));
    const auto position = Shown(PropertyRow(layer->ID(), "position"));
    ASSERT_TRUE(opacity && position);
    const auto first = AddKeyFrame(layer, "opacity", 0);
    const auto second = AddKeyFrame(layer, "opacity", 1000);
    ExpandAllRows(tree);
    // Attached after the key frames and the expansion, and emptied for each case, so it holds what
    // the selection itself causes.
    SelectionLog log;
    log.SetModel(model);

    struct Case {
        const char* name;
        std::shared_ptr<TreeItem> row;
        QList<qvtl::QvID> keyFrames;
    };
    // The row with two key frames must bring both into the selection; the one without any must
    // bring just itself.
    for (const Case& each : {Case{"animated", opacity, {first->ID(), second->ID()}}, Case{"static", position, {}}}) {
        log.selections.clear();
        const QModelIndex index = ProxyIndex(tree, each.row);
        ASSERT_TRUE(index.isValid()) << each.name;
        tree->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ASSERT_EQ(log.selections.size(), 1u) << each.name;
        // Property rows are filed under the number after TypeFieldRow, apart from the objects and
        // key frames in the same message.
        EXPECT_EQ(log.selections[0].value(TypeFieldRow + 1), QList<qvtl::QvID>{each.row->ID()}) << each.name;
        const auto texts = [](const QList<qvtl::QvID>& ids) {
            std::set<std::string> result;
            for (const qvtl::QvID& id : ids)
                result.insert(id.ToStdString());
            return result;
        };
        // For the static row the hash has no key-frame entry; value() then gives an empty list,
        // which equals the expected one.
        EXPECT_EQ(texts(log.selections[0].value(TypeKeyFrame)), texts(each.keyFrames)) << each.name;
    }

    // A row given by two of its cells (two ranges of one row) is one row of the selection, and
    // its key frames come once, beside a row that no two ranges share.
    log.selections.clear();
    const QModelIndex name = ProxyIndex(tree, opacity);
    // The selection below needs a second cell in the row; with one column it would be built from
    // an invalid index.
    ASSERT_GE(tree->model()->columnCount(name.parent()), 2);
    QItemSelection cells;
    cells.append(QItemSelectionRange(name));
    cells.append(QItemSelectionRange(name.sibling(name.row(), 1)));
    cells.append(QItemSelectionRange(ProxyIndex(tree, position)));
    // Selected without the Rows flag, which would widen each range to the full row and change the
    // case being tried.
    tree->selectionModel()->select(cells, QItemSelectionModel::ClearAndSelect);
    // Makes sure that the case is as intended, two ranges for opacity and one for position, before
    // the result is judged.
    ASSERT_EQ(tree->selectionModel()->selection().size(), 3) << "the two cells stay two ranges";
    ASSERT_EQ(log.selections.size(), 1u);
    EXPECT_EQ(SortedTexts(log.selections[0].value(TypeFieldRow + 1)), SortedTexts({opacity->ID(), position->ID()}));
    // Compared as sorted lists, because a key frame added once for each range would turn two
    // entries into four.
    EXPECT_EQ(SortedTexts(log.selections[0].value(TypeKeyFrame)), SortedTexts({first->ID(), second->ID()}));
}

TEST_F(TimelinePropertyTreeTest, SelectingRowsOfSeveralLayersSelectsEachRecordedKeyFrameOnce)
{
    // A second layer with the same property names shows that key frames are looked up by layer and
    // property together, not by name.
    const auto other = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Second", 0, 100, true, true));
    const auto opacity = Shown(PropertyRow(layer->ID(), "opacity"));
    const auto position = Shown(PropertyRow(layer->ID(), "position"));
    const auto otherOpacity = Shown(PropertyRow(other->ID(), "opacity"));
    const auto otherPosition = Shown(PropertyRow(other->ID(), "position"));
    ASSERT_TRUE(opacity && position && otherOpacity && otherPosition);
    const auto first = AddKeyFrame(layer, "opacity", 0);
    const auto second = AddKeyFrame(layer, "opacity", 1000);
    const auto third = AddKeyFrame(other, "opacity", 500);
    // A key frame the model was never told of: its row's key frames stay out of the selection.
    other->Properties()
        ->KeyFrames("position")
        .Add(KeyFrame::Create(0, other->Properties()->StaticValue("position"), KeyFrame::KeyFrameTemporalType(0)));
    ExpandAllRows(tree);
    SelectionLog log;
    log.SetModel(model);

    const auto layerRow = model->Rows().FindByID(layer->ID());
    const auto otherRow = model->Rows().FindByID(other->ID());
    ASSERT_TRUE(layerRow && otherRow);
    QItemSelection rows;
    // Layer rows stand between the property rows, so one selection mixes kinds and has to be
    // sorted into separate entries.
    for (const auto& row : {layerRow, opacity, position, otherRow, otherOpacity, otherPosition}) {
        const QModelIndex index = ProxyIndex(tree, row);
        ASSERT_TRUE(index.isValid()) << row->Key();
        // Each row is added as a range of its own; the Rows flag below extends it over all
        // columns.
        rows.select(index, index);
    }
    tree->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(log.selections.size(), 1u);
    const auto& selection = log.selections[0];
    EXPECT_EQ(SortedTexts(selection.value(TypeFieldRow + 1)),
              SortedTexts({opacity->ID(), position->ID(), otherOpacity->ID(), otherPosition->ID()}));
    // The layers are filed under their own type, so the same message holds two layers, four
    // property rows and three key frames.
    EXPECT_EQ(SortedTexts(selection.value(TypeAssetLayer)), SortedTexts({layer->ID(), other->ID()}));
    // Two from the first layer's opacity and one from the second's make three. The key frame that
    // was added without a message is missing.
    EXPECT_EQ(SortedTexts(selection.value(TypeKeyFrame)), SortedTexts({first->ID(), second->ID(), third->ID()}));

    // Rows without a recorded key frame add no key-frame entry at all.
    log.selections.clear();
    QItemSelection statics;
    for (const auto& row : {position, otherPosition}) {
        const QModelIndex index = ProxyIndex(tree, row);
        statics.select(index, index);
    }
    tree->selectionModel()->select(statics, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(log.selections.size(), 1u);
    // Tests for the entry itself, since value() would give an empty list for a missing entry and
    // for an empty one alike.
    EXPECT_FALSE(log.selections[0].contains(TypeKeyFrame));
    EXPECT_EQ(log.selections[0].value(TypeFieldRow + 1).size(), 2);
}

TEST_F(TimelinePropertyTreeTest, TheModelsSelectionReachesTheViewWithoutComingBack)
{
    SelectionLog log;
    log.SetModel(model);
    QHash<int, QList<qvtl::QvID>> selection;
    selection[TypeAssetLayer].append(layer->ID());
    SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 0);
    // The model passes the message to the log and to the tree. If the tree answered its own change
    // of selection with a new message, the log would hold two.
    model->Notify(message);
    EXPECT_EQ(log.selections.size(), 1u) << "only the posted message, no echo from the tree";
    // selectedRows() lists a row only when all its columns are selected, so this also checks that
    // whole rows were taken.
    const auto rows = tree->selectionModel()->selectedRows(0);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(tree->ItemFromIndex(rows[0])->ID(), layer->ID());
}

TEST_F(TimelinePropertyTreeTest, TheModelsSelectionSelectsTheRowsOfItsIdentifiersWhereverTheyStand)
{
    // Rows far down the tree, nested rows and rows inserted after the tree was shown, with the
    // tree's cached indexes emptied by each insert; an identifier without a row is skipped.
    std::vector<std::shared_ptr<AbstractLayer>> added;
    // Thirty more layers make the tree longer than its window, and each insert moves the rows that
    // stand below it.
    for (int i = 0; i < 30; ++i)
        added.push_back(AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Added", 0, 100, true, true)));
    QApplication::processEvents();
    // The first tree lived through the inserts and this one was made after them; both must find
    // the same rows.
    TimelinePropertyTree* second = MakeTree(0);
    QApplication::processEvents();
    struct Case {
        const char* what;
        QHash<int, QList<qvtl::QvID>> selection;
        std::unordered_set<qvtl::QvID> rows;
    };
    // Belongs to no object, so it can have no row. The known identifier beside it must still be
    // selected.
    const qvtl::QvID gone = qvtl::QvID::Generate();
    const std::vector<Case> cases{
        {"the bottom layer", {{TypeAssetLayer, {layer->ID()}}}, {layer->ID()}},
        {"the top layer and one in the middle",
         {{TypeAssetLayer, {added.back()->ID(), added[10]->ID()}}},
         {added.back()->ID(), added[10]->ID()}},
        {"a mask and a tracker of the bottom layer",
         {{TypeMask, {mask->ID()}}, {TypeTracker, {tracker->ID()}}},
         {mask->ID(), tracker->ID()}},
        {"a layer and an identifier no row has", {{TypeAssetLayer, {added[3]->ID(), gone}}}, {added[3]->ID()}},
    };
    for (const Case& each : cases) {
        // Each message replaces the selection of the case before, so rows left over from that case
        // would show up in the comparison.
        SelectionChangedMsg message(each.selection, TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
        for (TimelinePropertyTree* view : {tree, second}) {
            // Collected as a set, as the order in which rows are selected is not part of the rule.
            std::unordered_set<qvtl::QvID> selected;
            for (const QModelIndex& row : view->selectionModel()->selectedRows(0))
                selected.insert(view->ItemFromIndex(row)->ID());
            EXPECT_EQ(selected, each.rows) << each.what;
        }
    }
}

TEST_F(TimelinePropertyTreeTest, TheFilterKeyCyclesThroughAnimatedModifiedAndNone)
{
    // Gives opacity key frames, while rotationZ gets a changed static value and position stays as
    // it was: one property for each outcome of the filters.
    AddKeyFrame(layer, "opacity", 0);
    AddKeyFrame(layer, "opacity", 1000);
    layer->Properties()->SetStaticValue("rotationZ", 45.0f);
    Shown(PropertyRow(layer->ID(), "position"));
    ExpandAllRows(tree);

    // Asks for the matching rows directly, without changing the tree's current filter mode.
    const auto animated = tree->CollectFilterItems(TimelinePropertyTree::FilterAnimated);
    EXPECT_EQ(animated, std::set<std::shared_ptr<TreeItem>>{PropertyRow(layer->ID(), "opacity")});
    const auto modified = tree->CollectFilterItems(TimelinePropertyTree::FilterModified);
    // Tested by membership, so other properties that count as modified do not matter here.
    EXPECT_TRUE(modified.count(PropertyRow(layer->ID(), "rotationZ")));
    EXPECT_FALSE(modified.count(PropertyRow(layer->ID(), "position")));

    struct Step {
        int mode;
        const char* text;
    };
    // Starting from 0, three triggers give 1, 2 and 0 again, and the text of the action changes
    // with each.
    for (const Step& step : {Step{1, "Filter: Animated"}, Step{2, "Filter: Modified"}, Step{0, "Filter: None"}}) {
        tree->FilterAction()->trigger();
        EXPECT_EQ(tree->CurrentFilterMode(), step.mode);
        EXPECT_EQ(tree->FilterAction()->text(), QString::fromLatin1(step.text));
    }
    // The position row is neither animated nor modified, so it has an index again only when no
    // filter is left.
    EXPECT_TRUE(ProxyIndex(tree, PropertyRow(layer->ID(), "position")).isValid()) << "the whole tree again";

    tree->SetModel(nullptr);
    // With a model this trigger would go from 0 to 1.
    tree->FilterAction()->trigger();
    EXPECT_EQ(tree->CurrentFilterMode(), 0) << "without a model the key does nothing";
}

TEST_F(TimelinePropertyTreeTest, ControlAltClickSelectsTheLayersOfTheSameLabel)
{
    const auto second = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Same label", 0, 100, true, true));
    const auto third = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Other label", 0, 100, true, true));
    // Two layers share label 3 and the third has 5, so the right answer holds exactly two
    // identifiers.
    layer->SetLabel(LabelNumber(3));
    second->SetLabel(LabelNumber(3));
    third->SetLabel(LabelNumber(5));
    // The rows have to be laid out before visualRect() can say where to click.
    QApplication::processEvents();
    SelectionLog log;
    log.SetModel(model);
    const QRect rect = tree->visualRect(ProxyIndex(tree, model->Rows().FindByID(layer->ID())));
    ASSERT_TRUE(rect.isValid());

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier,
                      rect.center());
    // The click may still select the clicked layer in the ordinary way. What must not appear is
    // the second layer, which it would bring in by its label alone.
    const bool labelSelectionWithShift = std::any_of(log.selections.begin(), log.selections.end(), [&](const auto& s) {
        return s.value(TypeAssetLayer).contains(second->ID());
    });
    EXPECT_FALSE(labelSelectionWithShift) << "with Shift, no label selection";

    log.selections.clear();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, rect.center());
    // Looks for the entry with two layers instead of taking the first, because the click may
    // announce other selections as well.
    const auto labelled = std::find_if(log.selections.begin(), log.selections.end(),
                                       [&](const auto& s) { return s.value(TypeAssetLayer).size() == 2; });
    ASSERT_NE(labelled, log.selections.end());
    QList<qvtl::QvID> ids = labelled->value(TypeAssetLayer);
    EXPECT_TRUE(ids.contains(layer->ID()) && ids.contains(second->ID()));
    EXPECT_FALSE(ids.contains(third->ID()));
}

TEST_F(TimelinePropertyTreeTest, AnAltReleaseChangesNoSelectionAndTheTreeNeverScrollsSideways)
{
    const QRect rect = tree->visualRect(ProxyIndex(tree, model->Rows().FindByID(layer->ID())));
    SelectionLog log;
    log.SetModel(model);
    // Sends a release with no press before it, so a change of selection could come from the
    // release handler alone.
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::AltModifier, rect.center());
    EXPECT_TRUE(log.selections.empty());

    QSignalSpy horizontal(tree, &PropertyTree::WasScrolledHorizontally);
    const int before = tree->horizontalScrollBar()->value();
    // Moves the bar from code, which works even while it is hidden. The tree must still report no
    // sideways scroll.
    tree->horizontalScrollBar()->setValue(before + 50);
    QApplication::processEvents();
    EXPECT_EQ(horizontal.count(), 0);
    EXPECT_EQ(tree->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(TimelinePropertyTreeTest, OnlyEffectInsertionWithAPluginIdentifierIsAsked)
{
    struct Case {
        QString method;
        QString action;
    };
    // First the right method with an action that is no identifier, then the right method with a
    // new identifier that no plugin has, then a method that inserts no effect. Each is refused.
    for (const Case& each :
         {Case{QStringLiteral("insertEffect"), QStringLiteral("not an identifier")},
          Case{QStringLiteral("insertEffect"), QString::fromStdString(qvtl::QvID::Generate().ToStdString())},
          Case{QStringLiteral("deleteLayer"), QString::fromStdString(qvtl::QvID::Generate().ToStdString())}})
        EXPECT_FALSE(tree->MethodIsValid(each.method, each.action))
            << each.method.toStdString() << " " << each.action.toStdString();
    // The question must also be answered, with no, while the tree has no model.
    tree->SetModel(nullptr);
    EXPECT_FALSE(tree->MethodIsValid(QStringLiteral("insertEffect"), QString()));
}

TEST_F(TimelinePropertyTreeTest, ADoubleClickOnATrackerOpensTheTrackAndLayerPanels)
{
    ExpandAllRows(tree);
    // One list for three signals, so that their order among each other can be compared and not
    // just how often each came.
    std::vector<std::string> signalsSeen;
    const auto controller = document->SignalSlotController().get();
    QObject::connect(controller, &SignalSlotController::SignalOpenPanelFromType,
                     [&](int32_t type) { signalsSeen.push_back("open " + std::to_string(type)); });
    // The signal has several forms; qOverload picks the one that takes a PanelType.
    QObject::connect(controller, qOverload<PanelType>(&SignalSlotController::SignalSetPanelActive),
                     [&](PanelType type) { signalsSeen.push_back("active " + std::to_string(int(type))); });
    QObject::connect(controller, &SignalSlotController::SignalSetCurrentPanel,
                     [&](PanelType type) { signalsSeen.push_back("current " + std::to_string(int(type))); });
    // The tracker's row lies below its layer, which is why the tree was expanded first.
    const QModelIndex index = ProxyIndex(tree, model->Rows().FindByID(tracker->ID()));
    ASSERT_TRUE(index.isValid());
    emit tree->doubleClicked(index);
    // Panel 1024 is opened and made active before 512 is opened and made current. A panel has to
    // be open before it can be brought forward.
    EXPECT_EQ(signalsSeen, (std::vector<std::string>{"open 1024", "active 1024", "open 512", "current 512"}));
}

TEST_F(TimelinePropertyTreeTest, AColourEditorFollowsTheProjectsBitDepth)
{
    kesp::ui::kivo::ColorEditorWidget editor;
    const auto row = PropertyRow(layer->ID(), "opacity");
    ASSERT_TRUE(tree->Delegate());
    // Announces the widget as if the delegate had just created it, so the tree connects it without
    // a row having to open a real editor.
    emit tree->Delegate()->EditorWasCreated(row, &editor);
    EXPECT_FALSE(editor.IsFloatingPoint());
    // Goes from float to integer and back to float, so each message has to change the editor and a
    // missed one is noticed.
    for (const BPC depth : {BPC_16BitFloat, BPC_8BitInteger, BPC_32BitFloat}) {
        // Stored first, announced second: the tree takes the new depth from the project when the
        // message arrives.
        project->Settings().SetColorBitDepth(depth);
        FieldChangeMsg change;
        change.type = TypeProject;
        change.id = project->ID();
        change.object = project;
        change.field = 1101;
        model->Notify(change);
        EXPECT_EQ(editor.IsFloatingPoint(), depth != BPC_8BitInteger) << depth;
    }
}

namespace {

/// Records the field changes the model hands its observers.
class FieldLog : public ModelObserverAdaptor<CommonModel> {
public:
    void OnMessage(const Message& message) override
    {
        if (message.Type() == MsgFieldChange) {
            const auto& change = static_cast<const FieldChangeMsg&>(message);
            // Keeps the object's identifier with the field, so a test can tell a message about its
            // own layer from one about another.
            fields.emplace_back(change.id, change.field);
        }
    }
    std::vector<std::pair<qvtl::QvID, int>> fields;
};

} // namespace

TEST_F(TimelinePropertyTreeTest, ARefusedTargetLeavesTheComboOnTheStoredLayer)
{
    const auto second = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Second", 0, 100, true, true));
    // The first layer now aims at the second. Choosing the first as the second's target would
    // close the circle: second, first, second.
    layer->SetAutoOrientationLayerID(second->ID());
    // The row belongs to the second layer, so a choice in the combo sets that layer's target.
    const auto row = model->Rows().FindByKey(TreeItem::MakeFieldKey(second->ID(), FieldLayerAlignmentLayer));
    ASSERT_TRUE(row);
    LayerComboBox combo;
    emit tree->Delegate()->EditorWasCreated(row, &combo);
    FieldLog log;
    log.SetModel(model);
    // Answers the message box that the refusal opens; left open, it would hold up the test. It
    // keeps the texts, so their number tells how many boxes appeared.
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);

    // Emits the combo's signal with the forbidden layer, as a choice by the user would.
    emit combo.LayerChanged(layer);
    EXPECT_TRUE(second->AutoOrientationLayerID().IsNull()) << "a target cycle is refused";
    EXPECT_EQ(boxes.texts.size(), 1);
    // The combo already shows the refused layer although the data never changed. The repeated
    // message for the same field is what sets it back.
    const bool reposted = std::any_of(log.fields.begin(), log.fields.end(), [&](const auto& field) {
        return field.first == second->ID() && field.second == FieldLayerAlignmentLayer;
    });
    EXPECT_TRUE(reposted) << "the row is told the stored value again";

    log.fields.clear();
    // The new layer has no target of its own, so aiming at it closes no circle.
    const auto third = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Third", 0, 100, true, true));
    emit combo.LayerChanged(third);
    EXPECT_EQ(second->AutoOrientationLayerID(), third->ID());
    // The total is still 1, the box from the refusal above.
    EXPECT_EQ(boxes.texts.size(), 1) << "an allowed target asks nothing";
}

TEST_F(TimelinePropertyTreeTest, DecliningTheCameraLeavesTheDimensionsShown)
{
    // Made by hand and not added to the model's rows; the tree needs its owner and field number to
    // know what the combo edits.
    const auto row =
        TreeItem::CreateFieldItem(layer->ID(), QStringLiteral("Dimensions"), FieldLayerDimensions, boost::any(), 0);
    kesp::ui::kivo::IntegerComboBox combo;
    emit tree->Delegate()->EditorWasCreated(row, &combo);
    FieldLog log;
    log.SetModel(model);
    const int before = static_cast<int>(layer->Dimensions());
    {
        // Answers No to the offer of a camera. The inner block ends the answerer's life before the
        // results are checked.
        zdtest::BoxAnswerer boxes(QMessageBox::No);
        emit combo.ValueChanged(static_cast<int>(LayerDimensions_3DPlane));
        EXPECT_EQ(boxes.texts.size(), 1) << "a shot without a camera asks for one";
    }
    // Declining gives up the whole change; the layer must not become a 3D plane without a camera.
    EXPECT_EQ(static_cast<int>(layer->Dimensions()), before);
    const bool reposted = std::any_of(log.fields.begin(), log.fields.end(), [&](const auto& field) {
        return field.first == layer->ID() && field.second == FieldLayerDimensions;
    });
    // As with a refused target, the stored value is announced again so that the combo stops
    // showing the declined choice.
    EXPECT_TRUE(reposted);
}

namespace {

/// What a tree shows of each row in view (every ancestor expanded): span, expansion and which columns have an editor
/// open.
struct ShownRow {
    // Borrowed from the model. Trees on one model show the same items, so comparing addresses
    // tells whether two trees show the same row.
    const TreeItem* item = nullptr;
    bool spanned = false;
    bool expanded = false;
    // One entry per column, true where the cell has an editor widget.
    std::vector<bool> editors;
    bool operator==(const ShownRow& other) const
    {
        return item == other.item && spanned == other.spanned && expanded == other.expanded && editors == other.editors;
    }
};

// Lets a failed comparison print each row by its key, state and editors instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const ShownRow& row)
{
    out << row.item->Key() << (row.spanned ? " spanned" : "") << (row.expanded ? " expanded" : "") << " editors";
    for (const bool open : row.editors)
        out << ' ' << open;
    return out;
}

// Walks the view from top to bottom with a stack of its own and goes below a row only if it is
// expanded, so two results can be compared entry by entry.
std::vector<ShownRow> ShownRows(TimelinePropertyTree& view)
{
    std::vector<ShownRow> rows;
    QAbstractItemModel* shown = view.model();
    std::vector<QModelIndex> pending;
    // Pushed last to first, because the stack gives back the latest entry. With A above B, A comes
    // off first, and its children are pushed on top and listed before B.
    for (int row = shown->rowCount() - 1; row >= 0; --row)
        pending.push_back(shown->index(row, 0));
    while (!pending.empty()) {
        const QModelIndex at = pending.back();
        pending.pop_back();
        ShownRow row;
        row.item = view.ItemFromIndex(at).get();
        // Span and expansion are asked from the view, not from the row's flags, as the view is
        // what the tests compare.
        row.spanned = view.isFirstColumnSpanned(at.row(), at.parent());
        row.expanded = view.isExpanded(at);
        for (int column = 0; column < shown->columnCount(at.parent()); ++column)
            row.editors.push_back(view.indexWidget(at.sibling(at.row(), column)) != nullptr);
        rows.push_back(row);
        // Rows below a collapsed one are out of sight, whatever the view may already hold for
        // them.
        if (!row.expanded)
            continue;
        for (int child = shown->rowCount(at) - 1; child >= 0; --child)
            pending.push_back(shown->index(child, 0, at));
    }
    return rows;
}

} // namespace

// Masks that come in outside any step below an expanded layer get their rows at once, and below
// a collapsed layer when it is expanded: as a tree opened on the shot shows them at each point.
TEST_F(TimelinePropertyTreeTest, MasksInsertedBelowExpandedAndCollapsedLayersGetTheRowsOfATreeOpenedAfterThem)
{
    const auto other = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Other", 0, 100, true, true));
    tree->OpenAllRowEditors();
    QApplication::processEvents();
    // The first layer and its masks group open, through the view as a click opens them.
    const auto expandRows = [this](TimelinePropertyTree* view, const std::shared_ptr<AbstractLayer>& owner) {
        for (const auto& row :
             {model->Rows().FindByID(owner->ID()),
              model->Rows().FindByKey(kesp::ui::composition::PropertyGroupFactory::GroupKey(owner->ID(), "masks"))}) {
            // The lambda returns nothing, so a failed ASSERT may leave it; the test body then
            // carries on.
            ASSERT_TRUE(row);
            // The layer comes before its masks group in the list, so each row is expanded after
            // the one above it.
            view->expand(ProxyIndex(view, row));
        }
        QApplication::processEvents();
    };
    expandRows(tree, layer);
    // Changes the list and notifies by hand, with no command and no transaction, which is what
    // places the insert outside any step.
    const auto insertMask = [this](const std::shared_ptr<AbstractLayer>& owner, const wchar_t* name) {
        const auto added = Mask::Create(owner->ID(), name);
        owner->Masks().PushBack(added);
        // As the mask was just appended, its position is the last one.
        InsertMsg insert(TypeMask, added, owner->ID(), owner->Masks().size() - 1);
        model->Notify(insert);
        return added;
    };
    const auto inExpanded = insertMask(layer, L"Mask 2");
    const auto inCollapsed = insertMask(other, L"Mask 3");
    QApplication::processEvents();
    const auto compareWithAFreshTree = [this](const char* when) {
        SCOPED_TRACE(when);
        // Taken before the second tree is made and events run, so the tree under test gets no
        // further chance to catch up.
        const std::vector<ShownRow> seen = ShownRows(*tree);
        // The new tree reads expansion from the shared row items, so it opens with the same rows
        // expanded and is a fair measure.
        TimelinePropertyTree* fresh = MakeTree(0);
        fresh->OpenAllRowEditors();
        QApplication::processEvents();
        EXPECT_EQ(seen, ShownRows(*fresh));
        // Removes the comparison tree, which MakeTree put last, and leaves the fixture's own.
        trees.pop_back();
        return seen;
    };
    const auto shownAtOnce = compareWithAFreshTree("after the inserts");
    const auto isShown = [](const std::vector<ShownRow>& rows, const TreeItem* item) {
        return std::any_of(rows.begin(), rows.end(), [item](const ShownRow& row) { return row.item == item; });
    };
    // Equal trees could both lack the mask, so its presence is checked separately, and its absence
    // for the collapsed layer.
    EXPECT_TRUE(isShown(shownAtOnce, model->Rows().FindByID(inExpanded->ID()).get()));
    EXPECT_FALSE(isShown(shownAtOnce, model->Rows().FindByID(inCollapsed->ID()).get()));

    expandRows(tree, other);
    const auto shownAfter = compareWithAFreshTree("after the second layer is expanded");
    EXPECT_TRUE(isShown(shownAfter, model->Rows().FindByID(inCollapsed->ID()).get()));
}

// Layers that come in during one step of the undo stack get the rows a tree opened on the
// finished shot has: the same spans, expansion and editors near the viewport, as soon as the step
// has ended; a step the stack does not record has them by the next turn of the event loop, and
// layers inserted outside any step at once.
TEST_F(TimelinePropertyTreeTest, LayersInsertedInOneStepGetTheRowsOfATreeOpenedAfterIt)
{
    CommandProcessor& processor = document->CommandProcessor();
    QUndoStack& stack = *processor.UndoStack();
    // Builds three layers without inserting them, so each case can choose its own way in. Each has
    // a mask, which gives the new layer rows nested below it.
    const auto newLayers = [this] {
        std::vector<std::shared_ptr<AbstractLayer>> made;
        for (int i = 0; i < 3; ++i) {
            auto added = AssetLayer::Create(qvtl::QvID::Null(), L"Added", 0, 100, true, true);
            added->Masks().PushBack(Mask::Create(added->ID(), L"Mask"));
            made.push_back(added);
        }
        return made;
    };
    struct Case {
        const char* name;
        std::function<void()> step;
        // Whether events may run before the tree is looked at. It is set just for the step that
        // records nothing; the others must be right at once.
        bool eventLoopFirst;
    };
    const std::vector<Case> cases = {
        {"a transaction of inserts",
         [&] {
             // The commands pushed up to EndTransaction become one entry of the undo stack, so the
             // tree sees several inserts within a single step.
             processor.BeginTransaction(QStringLiteral("Insert"));
             for (const auto& added : newLayers())
                 CommonModel::Push(model, new InsertLayerCmd(model, added, shot, 0));
             processor.EndTransaction();
         },
         false},
        {"the redo of those inserts",
         [&] {
             // Expanded first so that undo takes away expanded rows and redo has to bring them
             // back in that state. Events run after the undo but not after the redo, whose result
             // must stand by itself.
             tree->expandAll();
             QApplication::processEvents();
             stack.undo();
             QApplication::processEvents();
             stack.redo();
         },
         false},
        {"inserts outside any step",
         [&] {
             for (const auto& added : newLayers())
                 AddLayer(added);
         },
         false},
        {"a step that records nothing",
         [&] {
             // The layers are added directly and no command is pushed, so the transaction leaves
             // nothing for the stack to record.
             processor.BeginTransaction(QStringLiteral("Nothing"));
             for (const auto& added : newLayers())
                 AddLayer(added);
             processor.EndTransaction();
         },
         true},
    };
    // Every row of the finished shots lies near the viewport: a row opened while near keeps its
    // editors after rows inserted above push it further down, where a fresh tree leaves them
    // waiting.
    treeHeight = 1200;
    // The height set above applies to trees made later; the fixture's tree already exists and has
    // to be resized to match them.
    tree->resize(500, treeHeight);
    tree->OpenAllRowEditors();
    QApplication::processEvents();
    // The cases build on one another: each works on the shot the last one left, and the redo needs
    // the first case's step on top of the stack. Their order matters.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        each.step();
        if (each.eventLoopFirst)
            QApplication::processEvents();
        // Read before a fresh tree is made and events are processed, so it shows what the step
        // alone achieved.
        const std::vector<ShownRow> seen = ShownRows(*tree);
        TimelinePropertyTree* fresh = MakeTree(0);
        fresh->OpenAllRowEditors();
        QApplication::processEvents();
        const std::vector<ShownRow> expected = ShownRows(*fresh);
        // Two empty lists would be equal too. The fixture's layer and three added ones make at
        // least four rows.
        ASSERT_GE(expected.size(), 4u);
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const ShownRow& row) { return row.spanned; }),
                  std::count_if(expected.begin(), expected.end(), [](const ShownRow& row) { return row.spanned; }));
        // Drops the fresh tree, so the next step again acts on the fixture's tree alone.
        trees.pop_back();
    }
}
