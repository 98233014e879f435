// The timeline tree's value reader and committer on a real composite shot: field and property
// rows, selection before and after an edit, one undo entry per slider drag, edits without undo,
// linked scales, buttons and rows without a value.

#include "commands/MergePropertyCmd.h"
#include "commands/SetFieldCmd.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/Message.h"
#include "common/PropertyChangeMsg.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/CompositionTreeItemDelegate.h"
#include "engines/kivo/DoubleEditorWidget.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "support/QtTestEnvironment.h"
#include "support/ShotModelFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ui::composition;
using namespace kesp::ledra;
namespace kivo = kesp::ui::kivo;

namespace {

/// Records every message of the model it observes.
class MessageRecorder : public CommonModel::Observer {
public:
    using CommonModel::Observer::SetObservedModel;
    // Only property changes are kept; every other kind of message fails the cast and is dropped.
    // The change is copied, so a test can read it after the notification has returned.
    void OnMessage(const Message& message) override
    {
        if (const auto* change = dynamic_cast<const PropertyChangeMsg*>(&message))
            propertyChanges.push_back(*change);
    }
    std::vector<PropertyChangeMsg> propertyChanges;
};

/// Drags a slider's handle with the left button held, as the mouse does.
class SliderDrag {
public:
    // The handle's place is worked out once, here, from the slider's size and value at this
    // moment. The slider must therefore be laid out already and must not change between the
    // construction and Press().
    explicit SliderDrag(QSlider* slider)
        : m_slider(slider)
    {
        // The option is filled by hand because QSlider keeps its own way of filling it protected.
        // The style needs the range, the position and the orientation to tell where the handle
        // stands.
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        // The centre is in the slider's own coordinates. A press there grabs the handle, while a
        // press beside it would land on the groove.
        m_at = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
    }
    void Press() { Send(QEvent::MouseButtonPress, Qt::LeftButton); }
    void MoveBy(int dx)
    {
        // Moves add up: twenty calls of MoveBy(-3) end 60 pixels to the left of the press.
        m_at.rx() += dx;
        Send(QEvent::MouseMove, Qt::LeftButton);
    }
    // Qt reports the buttons still held after the event, so a release has none, although the
    // button that caused it is still the left one.
    void Release() { Send(QEvent::MouseButtonRelease, Qt::NoButton); }

private:
    void Send(QEvent::Type type, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, m_at, m_slider->mapToGlobal(m_at), Qt::LeftButton, buttons, Qt::NoModifier);
        // The event is delivered before this returns, so a test can compare values right after
        // each move without running the event loop.
        QApplication::sendEvent(m_slider, &event);
    }

    QSlider* m_slider;
    QPoint m_at;
};

/// Everything a widget paints from its construction on.
class PaintedRegion : public QObject {
public:
    // Qt takes the filter off when this object is destroyed, so it may go out of scope before the
    // widget does.
    explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
    // In the watched widget's coordinates, the union of all the paints seen. It tells where was
    // painted, not how often.
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        // False lets the event go on to the widget, which paints as usual.
        return false;
    }
};

// Each case starts from a fresh shot whose layer carries one Curves effect, with an empty undo
// stack. Rows are looked up by a key made of the owner's ID and the property's name or field's
// number, then read and changed through the static functions of the timeline tree, or through a
// tree that is really shown.
class RowValueCommitTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 100, [this] {
            effect = EffectInstance::Create(BuiltIn2DPluginQvID::Curves2DPluginID, EffectInstance::VisualEffect, 1,
                                            L"Curves");
            effect->SetParent(layer->ID(), shot->ID(), 0);
            layer->Dazezov().PushBack(effect);
        });
        stack = document->CommandProcessor().UndoStack();
        // With the stack emptied, count() is the number of commands the case itself has pushed.
        stack->clear();
    }

    std::shared_ptr<TreeItem> PropertyRow(const qvtl::QvID& owner, const std::string& key) const
    {
        return model->Rows().FindByKey(TreeItem::MakePropertyKey(owner, key));
    }
    std::shared_ptr<TreeItem> FieldRow(int field) const
    {
        return model->Rows().FindByKey(TreeItem::MakeFieldKey(layer->ID(), field));
    }
    PropertyManager& Properties() const { return *layer->Properties(); }

    /// The opacity row's value cell in `tree`.
    QModelIndex OpacityIndex(const TimelinePropertyTree& tree) const
    {
        // The row is found in the source model and moved to column 1, then mapped through the
        // filter, because the tree only knows indexes of its filter model. The result is invalid
        // when the filter leaves the row out.
        const QModelIndex source = model->PropertyTreeModel().IndexFromItem(PropertyRow(layer->ID(), "opacity"));
        return tree.FilterProxyModel()->mapFromSource(source.sibling(source.row(), 1));
    }

    /// Shows `tree` on the shot with every row's editor open and the opacity row editing through
    /// a slider, and returns that row's editor (null when there is none).
    kivo::DoubleEditorWidget* OpenOpacityEditor(TimelinePropertyTree& tree)
    {
        const auto opacity = PropertyRow(layer->ID(), "opacity");
        if (!opacity)
            return nullptr;
        // The descriptor is replaced before the tree opens its editors, so the one opened below is
        // made from it.
        opacity->SetEditor(FloatEditor(0.f, 100.f, 0.f, 100.f, 1, QString(), QStringLiteral("%"), true), nullptr);
        // The rows from the shot's layer down to the value are shown in ordinary trees.
        for (auto row = opacity; row && row->RowKindOf() != TreeItem::RowRoot; row = row->Parent())
            row->SetItemFlags(row->ItemFlags() | TreeItem::ItemInTree | TreeItem::ItemInTimeline);
        tree.SetOptions(PropertyTree::OptionPersistentEditors);
        tree.SetTimelineModel(model);
        tree.resize(700, 900);
        tree.show();
        // The slider needs real geometry before it can be dragged. If the window does not appear
        // in time the caller gets null and its assertion ends the case.
        if (!QTest::qWaitForWindowExposed(&tree))
            return nullptr;
        tree.expandAll();
        // The editors are opened after the expansion, when the opacity row is no longer under a
        // collapsed parent.
        tree.OpenAllRowEditors();
        const QModelIndex shown = OpacityIndex(tree);
        // The cast also gives null when the cell holds another kind of widget.
        return shown.isValid() ? qobject_cast<kivo::DoubleEditorWidget*>(tree.indexWidget(shown)) : nullptr;
    }

    static bool Holds(const QList<qvtl::QvID>& list, const qvtl::QvID& id) { return list.contains(id); }

    std::shared_ptr<EffectInstance> effect;
    // Borrowed from the document's command processor and not deleted here.
    QUndoStack* stack = nullptr;
};

// The committer takes the plain int of the list entry and turns it into the layer's own
// enumeration, and the reader turns it back.
TEST_F(RowValueCommitTest, ABlendFieldStoresItsEnumerationAndReadsBackAsAnInt)
{
    const auto blend = FieldRow(3009);
    ASSERT_TRUE(blend);
    blend->SetEditor(kivo::IntegerListEditor{{{QStringLiteral("Normal"), 0}, {QStringLiteral("Screen"), 4}}}, nullptr);
    EXPECT_EQ(boost::any_cast<int>(TimelinePropertyTree::ReadRowValue(model, blend)), int(Blend_Normal));
    // Checked before the edit, so that finding the row selected afterwards shows that the commit
    // did it.
    EXPECT_FALSE(Holds(model->Selection().value(TypeFieldRow), blend->ID()));

    TimelinePropertyTree::CommitRowValue(model, blend, int(Blend_Screen));
    EXPECT_EQ(layer->BlendMode(), Blend_Screen);
    ASSERT_EQ(stack->count(), 1);
    const auto* command = dynamic_cast<const SetFieldCmd*>(stack->command(0));
    ASSERT_TRUE(command);
    // The pointer form of any_cast gives null for another type instead of throwing. An int stored
    // in the command would fail here even with the right number in it.
    EXPECT_TRUE(boost::any_cast<Blend>(&command->NewValue())) << "the field keeps its enumeration type";
    EXPECT_TRUE(Holds(model->Selection().value(TypeFieldRow), blend->ID())) << "the edited row was selected";
    EXPECT_EQ(boost::any_cast<int>(TimelinePropertyTree::ReadRowValue(model, blend)), int(Blend_Screen));
    stack->undo();
    EXPECT_EQ(layer->BlendMode(), Blend_Normal);
}

// Without key frames the edit goes to the property's static value, and it must come back through
// the reader as the same float.
TEST_F(RowValueCommitTest, APropertyEditSelectsTheRowFirstAndPushesOneMergeCommand)
{
    const auto opacity = PropertyRow(layer->ID(), "opacity");
    ASSERT_TRUE(opacity);
    const boost::any before = TimelinePropertyTree::ReadRowValue(model, opacity);
    ASSERT_TRUE(boost::any_cast<float>(&before));
    // The literal is a float because boost::any keeps the exact type, and float is what the reader
    // returned above.
    TimelinePropertyTree::CommitRowValue(model, opacity, 40.f);
    EXPECT_FLOAT_EQ(boost::get<float>(Properties().StaticValue("opacity")), 40.f);
    ASSERT_EQ(stack->count(), 1);
    EXPECT_TRUE(dynamic_cast<const MergePropertyCmd*>(stack->command(0)));
    EXPECT_TRUE(Holds(model->Selection().value(TypePropertyRow), opacity->ID()));
    EXPECT_FLOAT_EQ(boost::any_cast<float>(TimelinePropertyTree::ReadRowValue(model, opacity)), 40.f);
}

TEST_F(RowValueCommitTest, AnEditOnAKeyFrameSelectsTheRowAndThatKeyFrame)
{
    const auto opacity = PropertyRow(layer->ID(), "opacity");
    ASSERT_TRUE(opacity);
    const KeyFramePtr key = KeyFrame::Create(0, PropertyValue(80.f), 1);
    // Two keys make the choice visible: the edit has to turn the 80 at time 0 into 55 and leave
    // the key at 2000 out of the selection.
    Properties().KeyFrames("opacity").Add(key);
    Properties().KeyFrames("opacity").Add(KeyFrame::Create(2000, PropertyValue(20.f), 1));
    TimelinePropertyTree::CommitRowValue(model, opacity, 55.f);
    EXPECT_FLOAT_EQ(boost::get<float>(key->Value()), 55.f);
    const QHash<int, QList<qvtl::QvID>>& selection = model->Selection();
    // Whole lists are compared, so a second row or key frame in the selection would fail as well.
    EXPECT_EQ(selection.value(TypePropertyRow), QList<qvtl::QvID>({opacity->ID()}));
    EXPECT_EQ(selection.value(TypeKeyFrame), QList<qvtl::QvID>({key->ID()}));
}

TEST_F(RowValueCommitTest, ARowWithoutUndoChangesTheValueAndLeavesTheStackClean)
{
    const auto opacity = PropertyRow(layer->ID(), "opacity");
    ASSERT_TRUE(opacity);
    opacity->SetItemFlags(opacity->ItemFlags() | TreeItem::ItemNoUndo);
    // The present position is marked as clean. A pushed command would move the stack away from it,
    // and isClean() would then be false.
    stack->setClean();
    TimelinePropertyTree::CommitRowValue(model, opacity, 12.f);
    EXPECT_FLOAT_EQ(boost::get<float>(Properties().StaticValue("opacity")), 12.f);
    EXPECT_EQ(stack->count(), 0);
    EXPECT_TRUE(stack->isClean());
}

TEST_F(RowValueCommitTest, ALinkedScaleIsOneCommandWithItsLinkState)
{
    const auto scale = PropertyRow(layer->ID(), "scale");
    ASSERT_TRUE(scale);
    const auto shown = boost::any_cast<Scale3DLinked>(TimelinePropertyTree::ReadRowValue(model, scale));
    EXPECT_TRUE(shown.linked);
    Scale3DLinked edited;
    // Three different numbers, so that axes mixed up on the way would be noticed.
    edited.scale = Scale3D(50., 60., 70.);
    // The row was shown as linked, so this edit changes two properties at once, the scale and its
    // link.
    edited.linked = false;
    TimelinePropertyTree::CommitRowValue(model, scale, edited);
    ASSERT_EQ(stack->count(), 1);
    const QUndoCommand* command = stack->command(0);
    // The link change hangs below the command on the stack as its child. That is why the single
    // undo() further down brings back both the old scale and the link.
    ASSERT_EQ(command->childCount(), 1);
    EXPECT_EQ(command->child(0)->text(), QStringLiteral("Link Scale"));
    EXPECT_EQ(boost::get<Scale3D>(Properties().StaticValue("scale")), Scale3D(50., 60., 70.));
    EXPECT_FALSE(boost::get<bool>(Properties().StaticValue("scaleLinked")));
    const auto read = boost::any_cast<Scale3DLinked>(TimelinePropertyTree::ReadRowValue(model, scale));
    EXPECT_FALSE(read.linked);
    stack->undo();
    EXPECT_EQ(boost::get<Scale3D>(Properties().StaticValue("scale")), shown.scale);
    EXPECT_TRUE(boost::get<bool>(Properties().StaticValue("scaleLinked")));
}

TEST_F(RowValueCommitTest, AButtonTellsTheOwnerAndItsPlugInAndChangesNothing)
{
    // A plug-in's button row (the plug-in rows are built elsewhere): its owner is the effect's row.
    ASSERT_TRUE(model->Rows().FindByID(effect->ID()));
    // The item is made on its own and not put among the model's rows. The committer reaches the
    // effect through the owner ID given here.
    const auto button = TreeItem::CreatePropertyItem(effect->ID(), QStringLiteral("Reset"), "reset",
                                                     kivo::ButtonEditor{QStringLiteral("Reset")}, 0x3);
    std::vector<std::pair<std::string, int>> told;
    // Each call is written down, so a second notification for the same press would show in the
    // size checked below.
    effect->SetPropertyChangedHandler(
        [&told](const EffectInstance&, const std::string& key, int reason) { told.emplace_back(key, reason); });
    MessageRecorder recorder;
    recorder.SetObservedModel(model);
    // A button has no value to store, hence the empty any.
    TimelinePropertyTree::CommitRowValue(model, button, boost::any());
    EXPECT_EQ(stack->count(), 0);
    ASSERT_EQ(recorder.propertyChanges.size(), 1u);
    const PropertyChangeMsg& change = recorder.propertyChanges[0];
    EXPECT_EQ(change.id, effect->ID());
    EXPECT_EQ(change.property, button->PropertyKey());
    EXPECT_EQ(change.marker, 1);
    // The plug-in's handler is told once, with the same key as the message to the model's
    // observers.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, button->PropertyKey());
    EXPECT_EQ(told[0].second, 0);
    // Detached while the recorder still exists, as it goes out of scope before the fixture's
    // model.
    recorder.Detach();
}

TEST_F(RowValueCommitTest, RowsWithoutAValueRaise)
{
    const auto layerRow = model->Rows().FindByID(layer->ID());
    ASSERT_TRUE(layerRow);
    // Reading and committing go through the same checks, one after the other.
    for (const auto& call :
         std::vector<std::function<void()>>{[&] { TimelinePropertyTree::ReadRowValue(model, layerRow); },
                                            [&] { TimelinePropertyTree::CommitRowValue(model, layerRow, 1); }}) {
        try {
            call();
            // Reached only when the call returns normally. The exception is caught by hand because
            // its text is compared too.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "no editor value");
        }
    }
    EXPECT_EQ(stack->count(), 0);
}

TEST_F(RowValueCommitTest, TheTreesCallbacksWarnOnceInsteadOfEndingTheProgram)
{
    TimelinePropertyTree tree;
    tree.SetTimelineModel(model);
    // The delegate carries the callbacks through which the tree's editors read and store values;
    // the case calls them directly.
    auto* delegate = dynamic_cast<CompositionTreeItemDelegate*>(tree.itemDelegate());
    ASSERT_TRUE(delegate);
    // A field the layer does not have: reading and committing it fail in the data model.
    const auto bogus = std::make_shared<TreeItem>(qvtl::QvID::Generate(), TypeFieldRow, QStringLiteral("Bogus"));
    bogus->SetRowKind(TreeItem::RowField);
    bogus->SetFieldID(999999);
    // The owner is the real layer, so the failure comes from the field number and not from a
    // missing owner.
    bogus->SetOwnerID(layer->ID());
    {
        // Each expectation lives in its own block, so it covers just the one call made inside it.
        zdtest::ExpectQtMessage expected(QStringLiteral("Could not show the value of \"Bogus\""));
        // A failed read gives an empty value to the caller in place of the exception.
        EXPECT_TRUE(delegate->ValueGetter()(bogus, std::string()).empty());
        EXPECT_EQ(expected.Count(), 1);
    }
    {
        zdtest::ExpectQtMessage expected(QStringLiteral("Could not finish the edit of \"Bogus\""));
        // Reading this row has failed already, yet the failed edit is still reported, as it has a
        // message of its own.
        delegate->ValueSetter()(bogus, 3, std::string());
        EXPECT_EQ(expected.Count(), 1);
    }
    // The same failure again is not reported again (a drag would repeat it at every step).
    delegate->ValueSetter()(bogus, 4, std::string());
    EXPECT_EQ(stack->count(), 0);

    // An edit that worked is unaffected.
    const auto opacity = PropertyRow(layer->ID(), "opacity");
    delegate->ValueSetter()(opacity, 33.f, std::string());
    EXPECT_EQ(stack->count(), 1);
    EXPECT_FLOAT_EQ(boost::any_cast<float>(delegate->ValueGetter()(opacity, std::string())), 33.f);
}

// Every move commits at once, and the commits of one drag have to merge into a single command.
TEST_F(RowValueCommitTest, ASliderDragInTheTreeIsOneUndoEntry)
{
    TimelinePropertyTree tree;
    auto* editor = OpenOpacityEditor(tree);
    ASSERT_TRUE(editor);
    QSlider* slider = editor->Slider();
    ASSERT_TRUE(slider->isVisible());

    // Grab the handle, move it 20 times with the button held, let go.
    SliderDrag drag(slider);
    drag.Press();
    // Read after the press, so it is the value the moves set out from and the one undo has to
    // restore.
    const float start = boost::get<float>(Properties().StaticValue("opacity"));
    int steps = 0;
    for (int i = 0; i < 20; ++i) {
        const float previous = boost::get<float>(Properties().StaticValue("opacity"));
        drag.MoveBy(-3);
        // A move of 3 pixels may round to the same slider position and then adds 0. That is why 15
        // changes out of 20 moves are enough below.
        steps += boost::get<float>(Properties().StaticValue("opacity")) != previous ? 1 : 0;
        // Compared after every move, so an editor that stored its value only on release would
        // fail.
        EXPECT_EQ(float(editor->Value()), boost::get<float>(Properties().StaticValue("opacity")));
    }
    drag.Release();
    EXPECT_GE(steps, 15) << "most moves change the value";
    EXPECT_LT(boost::get<float>(Properties().StaticValue("opacity")), start);
    // With at least 15 changed values, commits that did not merge would leave as many entries
    // here.
    EXPECT_EQ(stack->count(), 1) << "the whole drag is one undo entry";
    stack->undo();
    EXPECT_FLOAT_EQ(boost::get<float>(Properties().StaticValue("opacity")), start);
}

TEST_F(RowValueCommitTest, ASliderDragRepaintsTheEditedRowAndNothingElse)
{
    struct Case {
        const char* name;
        bool animated;
    };
    for (const Case& each : {Case{"a static value", false}, Case{"a value on a key frame", true}}) {
        SCOPED_TRACE(each.name);
        KeyFramePtr key;
        if (each.animated) {
            key = KeyFrame::Create(0, PropertyValue(80.f), 1);
            // The shot is shared by both passes, so this key is taken out again at the end of its
            // pass.
            Properties().KeyFrames("opacity").Add(key);
        }
        TimelinePropertyTree tree;
        auto* editor = OpenOpacityEditor(tree);
        ASSERT_TRUE(editor);
        // Rows under the pointer repaint as it moves, and other windows on the display move it.
        tree.viewport()->setAttribute(Qt::WA_Hover, false);
        // With a key frame the edit goes to the key and not to the static value, so the value is
        // read from wherever the drag writes it.
        const auto value = [&] { return boost::get<float>(key ? key->Value() : Properties().StaticValue("opacity")); };

        SliderDrag drag(editor->Slider());
        drag.Press();
        // The first step selects the row, and a new selection repaints the tree.
        drag.MoveBy(-3);
        // The repaint caused by the selection is carried out here, before the recording starts.
        QApplication::processEvents();
        const float start = value();
        // The viewport is watched because that is where an item view paints its rows.
        PaintedRegion painted(tree.viewport());
        for (int i = 0; i < 10; ++i) {
            drag.MoveBy(-3);
            // Qt only schedules an update; the paint itself happens while events are processed, so
            // each step is painted before the next.
            QApplication::processEvents();
        }
        drag.Release();
        QApplication::processEvents();
        EXPECT_LT(value(), start) << "the drag edits the value";
        EXPECT_EQ(float(editor->Value()), value());

        const QModelIndex shown = OpacityIndex(tree);
        // The row on screen: its two cells and its editor, which may stand taller than the cells.
        const QRect cells =
            tree.visualRect(shown.sibling(shown.row(), 0)).united(tree.visualRect(shown)).united(editor->geometry());
        // The band is as wide as the viewport, since only the height matters. With cells from y
        // 200, 20 high, and an editor at y 198, 24 high, it starts at 198 and is 24 high.
        const QRect band(0, cells.top(), tree.viewport()->width(), cells.height());
        EXPECT_FALSE(painted.region.isEmpty()) << "the edited row is repainted";
        // The bounding rectangle grows with any stray paint, so one other row painted in any of
        // the steps pushes it out of the band.
        EXPECT_TRUE(band.contains(painted.region.boundingRect()))
            << "painted " << painted.region.boundingRect().height() << " pixels high from y "
            << painted.region.boundingRect().top() << "; the row is " << band.height() << " high at y " << band.top();
        EXPECT_TRUE(tree.selectionModel()->isRowSelected(shown.row(), shown.parent())) << "the row stays selected";
        if (key)
            Properties().KeyFrames("opacity").Remove(key->ID());
    }
}

// Expansions and layouts are written into one string in the order they happen, and the case then
// compares their positions.
TEST_F(RowValueCommitTest, ExpandingEveryRowOpensTheEditorsOnceTheViewHasLaidOutTheRows)
{
    // The view tells of each row it expands while it is still laying the rows out; a layout
    // started from there frees the rows it is walking. A tree shown again on rows that remember
    // their expansion restores it below each row it expands, which lays the rows out.
    struct RecordingTree : TimelinePropertyTree {
        // Null means that nothing is recorded, so layouts while the tree is set up and shown are
        // left out.
        std::string* log = nullptr;
        void doItemsLayout() override
        {
            // Written before the base class runs, so the letter marks the start of the layout.
            if (log)
                *log += 'L';
            TimelinePropertyTree::doItemsLayout();
        }
    };
    const auto opacity = PropertyRow(layer->ID(), "opacity");
    ASSERT_TRUE(opacity);
    opacity->SetEditor(FloatEditor(0.f, 100.f, 0.f, 100.f, 1, QString(), QStringLiteral("%"), true), nullptr);
    for (auto row = opacity; row && row->RowKindOf() != TreeItem::RowRoot; row = row->Parent())
        row->SetItemFlags(row->ItemFlags() | TreeItem::ItemInTree | TreeItem::ItemInTimeline);
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "shown again" : "shown first");
        RecordingTree tree;
        tree.SetOptions(PropertyTree::OptionPersistentEditors);
        tree.SetTimelineModel(model);
        tree.resize(700, 900);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        // Rows collapsed first give expandAll() something to expand in the second pass too.
        if (again)
            tree.collapseAll();
        std::string log;
        QObject::connect(&tree, &QTreeView::expanded, &tree, [&log] { log += 'E'; });
        tree.log = &log;
        tree.expandAll();
        // Layouts after the expansion are allowed and therefore not recorded.
        tree.log = nullptr;

        // Without an expansion the comparison below would say nothing.
        ASSERT_NE(log.find('E'), std::string::npos) << "rows were expanded";
        const size_t firstLayout = log.find('L');
        // "EEEL" passes, as the first layout at 3 comes after the last expansion at 2. "ELE" fails
        // with 1 against 2. No layout at all passes as well.
        EXPECT_TRUE(firstLayout == std::string::npos || firstLayout > log.find_last_of('E'))
            << "the rows were laid out again while the view expanded them: " << log;
        // OpenAllRowEditors() is not called in this case: the expansion alone has to bring the
        // editors.
        EXPECT_TRUE(tree.indexWidget(OpacityIndex(tree))) << "the expanded rows have their editors";
    }
}

} // namespace
