// The editing sequence's property tree in a real shown tree: the row widget each row gets from
// the tree's delegate, the row colours and bottom line read back from painted pixels, the effect
// row's on/off box and rename as undo steps, and the effect group rows' "+" buttons.

#include "../SequenceModelFixture.h"
#include "common/CommandProcessor.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TimelineSelection.h"
#include "common/rows/TreeItem.h"
#include "composition/rows/MaskPropertyTreeWidget.h"
#include "dialogs/EffectTreeMenu.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "sequence/tree/EffectGroupWidgets.h"
#include "sequence/tree/SequenceObjectPropertyTreeEffectWidget.h"
#include "sequence/tree/SequenceTreeItemDelegate.h"
#include "support/FakeEffectPlugin.h"
#include "support/QtTestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>

using namespace kesp::ui::common;
using namespace kesp::ui::sequence;
using namespace kesp;

namespace {

using EffectPtr = std::shared_ptr<ledra::EffectInstance>;

// Every test here starts from one small project: two picture clips with a transition between them,
// a text clip, an audio clip, a mask, and effects that differ in on/off state, plug-in and kind.
// The tree that shows it is real and visible, but most tests ask its delegate for row widgets
// directly through Editor, so that one row can be looked at without the view's own timing.
class SequenceTreeRowsTest : public zdtest::SequenceModelFixture {
protected:
    // The order matters: the base fixture first, then the objects, then the model's reset, and the
    // tree last, so that the tree opens on the finished set of rows.
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        clip = Add(Video(0), 0, 10);
        next = Add(Video(0), 10, 20);
        transition = ledra::Transition::Create(qvtl::QvID::Generate(), 2, 4, -2);
        Video(0)->AddTransition(transition, clip, next);
        text = ledra::TextVisualObject::Create();
        text->SetFrames(30, 40);
        Video(0)->InsertObject(text);
        sound = Add<ledra::AssetAudioObject>(Audio(0), 0, 10);
        mask = ledra::Mask::Create(clip->ID(), L"Mask");
        static_cast<ledra::VisualObject&>(*clip).Masks().PushBack(mask);
        // A and B start on and C starts off. The switching tests need this mix to tell "restore
        // each effect's own state" from "turn everything on".
        a = AddEffect(clip, L"A", true, plugin);
        b = AddEffect(clip, L"B", true, plugin);
        c = AddEffect(clip, L"C", false, plugin);
        old = AddEffect(next, L"Old", true, std::make_shared<zdtest::FakeEffectPlugin>(0x100000));
        orphan = AddEffect(next, L"Orphan", true, nullptr);
        // Built by hand because AddEffect makes visual effects only; the same holds for the
        // behaviour below.
        echo = ledra::EffectInstance::Create(qvtl::QvID::Generate(), ledra::EffectInstance::AudioEffect, 1, L"Echo");
        echo->SetParentID(sound->ID());
        echo->SetPlugin(plugin);
        sound->Dazezov().PushBack(echo);
        wobble =
            ledra::EffectInstance::Create(qvtl::QvID::Generate(), ledra::EffectInstance::BehaviorEffect, 1, L"Wobble");
        wobble->SetParentID(text->ID());
        wobble->SetPlugin(plugin);
        text->BehaviorDazezov().PushBack(wobble); // only text clips keep behaviours
        model->Reset();

        tree = std::make_unique<TimelinePropertyTree>();
        // As the controls panel shows it: row widgets stay open.
        tree->SetOptions(PropertyTree::OptionPersistentEditors);
        tree->SetTimelineModel(model);
        tree->resize(600, 900);
        tree->show();
        // Qt gives keyboard focus to widgets of the active window, and the rename test types into
        // one.
        QApplication::setActiveWindow(tree.get());
        // Expanding works on rows that are already there, so it has to follow SetTimelineModel.
        tree->expandAll();
        // The cast gives null if the tree made some other delegate. The first test asserts on it;
        // the others use the pointer unchecked.
        delegate = dynamic_cast<SequenceTreeItemDelegate*>(tree->itemDelegate());
    }

    void TearDown() override
    {
        // Just one test creates this menu, so the pointer is null after the others. Hiding it here
        // keeps a test that stopped early from leaving a popup open.
        if (const auto& menu = document->EffectTreeMenu())
            menu->hide();
        // The tree goes while the model it shows still exists. The delegate pointer was borrowed
        // from the tree and must not be used after this.
        tree.reset();
    }

    // Sets the effect up directly on the objects, without a command, so it adds nothing the undo
    // checks would count. A null plug-in is allowed and gives an effect without one, as for the
    // orphan.
    EffectPtr AddEffect(const ClipPtr& owner, const wchar_t* name, bool enabled,
                        std::shared_ptr<ledra::AbstractPlugin> withPlugin)
    {
        auto effect =
            ledra::EffectInstance::Create(qvtl::QvID::Generate(), ledra::EffectInstance::VisualEffect, 1, name);
        effect->SetParentID(owner->ID());
        effect->SetEnabled(enabled);
        effect->SetPlugin(std::move(withPlugin));
        owner->Dazezov().PushBack(effect);
        return effect;
    }

    std::shared_ptr<TreeItem> RowOf(const qvtl::QvID& id) const { return model->Rows().FindByID(id); }
    // Looks below the owner's row for a row of the given data type. It serves for group rows as
    // well as for field and property rows, and the tests check for null before they use the
    // result.
    std::shared_ptr<TreeItem> GroupOf(const ClipPtr& owner, int kind) const
    {
        return TreeItem::FindByDataType(RowOf(owner->ID()), kind);
    }

    // The index belongs to the source model, not to the filter proxy the tree shows; map it
    // through the proxy before handing it to the tree. The sibling call changes the column and
    // keeps row and parent.
    QModelIndex IndexOf(const std::shared_ptr<TreeItem>& row, int column = 0) const
    {
        const QModelIndex source = model->PropertyTreeModel().IndexFromItem(row);
        return source.sibling(source.row(), column);
    }

    // Asks the delegate as the view would, but the view does not learn of the widget, so the
    // caller has to delete it. Null means that the row gets no widget.
    QWidget* Editor(const std::shared_ptr<TreeItem>& row, int column = 0) const
    {
        return delegate->createEditor(tree->viewport(), QStyleOptionViewItem(), IndexOf(row, column));
    }

    // Makes an effect row's widget and fills it with the effect's state, since creating it and
    // loading its data are separate delegate calls. It gets a size and is shown so that mouse
    // clicks land on laid-out children. If the row has another kind of widget, the expectation
    // fails and the result is null.
    std::unique_ptr<SequenceObjectPropertyTreeEffectWidget> EffectRow(const EffectPtr& effect) const
    {
        auto* widget = dynamic_cast<SequenceObjectPropertyTreeEffectWidget*>(Editor(RowOf(effect->ID())));
        EXPECT_TRUE(widget);
        if (widget) {
            delegate->setEditorData(widget, IndexOf(RowOf(effect->ID())));
            widget->resize(300, 23);
            widget->show();
        }
        // The widget may have the viewport as its parent; a QWidget leaves its parent when
        // deleted, so owning it here does not delete it twice.
        return std::unique_ptr<SequenceObjectPropertyTreeEffectWidget>(widget);
    }

    // Files every ID under TypeVisualEffect, so pass visual effects only, not the audio effect or
    // the behaviour.
    void SelectEffects(const QList<EffectPtr>& effects)
    {
        QHash<int, QList<qvtl::QvID>> selection;
        for (const auto& each : effects)
            selection[TypeVisualEffect].append(each->ID());
        SelectIds(selection);
    }

    // The document has one stack for everything, so the tests compare its count with the count
    // before the action instead of with a fixed number.
    QUndoStack* Stack() const { return document->CommandProcessor().UndoStack(); }

    // Made with 0 where the Old effect's plug-in gets 0x100000; the name tag test rests on that
    // difference.
    std::shared_ptr<ledra::AbstractPlugin> plugin = std::make_shared<zdtest::FakeEffectPlugin>(0);
    ClipPtr clip, next, text, sound;
    std::shared_ptr<ledra::Transition> transition;
    std::shared_ptr<ledra::Mask> mask;
    EffectPtr a, b, c, old, orphan, echo, wobble;
    std::unique_ptr<TimelinePropertyTree> tree;
    SequenceTreeItemDelegate* delegate = nullptr;
};

} // namespace

// Creates a widget for one row of each kind and counts the delegate's signal, which must come once
// for a row with a widget and not at all for a row without. The last part checks that the tree
// itself reaches the same delegate path.
TEST_F(SequenceTreeRowsTest, EachRowGetsTheWidgetOfItsKind)
{
    ASSERT_TRUE(delegate) << "the sequence's tree makes the sequence's delegate";
    int created = 0;
    QObject::connect(delegate, &PropertyTreeItemDelegate::EditorWasCreated,
                     [&](std::shared_ptr<TreeItem>, QWidget*) { ++created; });
    // The argument is a null pointer that carries nothing but its type; the returned check casts
    // to that type. A null widget fails the cast, so a missing widget counts as wrong too.
    const auto is = [](auto* typed) {
        return [](QWidget* widget) { return dynamic_cast<decltype(typed)>(widget) != nullptr; };
    };
    const auto none = [](QWidget* widget) { return widget == nullptr; };
    struct Case {
        const char* name;
        std::shared_ptr<TreeItem> row;
        std::function<bool(QWidget*)> expected;
        bool announced;
    };
    // The behaviours group is taken from the picture clip, which holds no behaviour, so that group
    // row is there even when it is empty.
    const std::vector<Case> cases = {
        {"transition", RowOf(transition->ID()), none, false},
        {"clip properties", GroupOf(clip, TypeObjectPropertiesGroup), none, false},
        {"transform", GroupOf(clip, TypePropertyGroup), none, false},
        {"audio properties", GroupOf(sound, TypePropertyGroup), none, false},
        {"mask", RowOf(mask->ID()), is(static_cast<MaskPropertyTreeWidget*>(nullptr)), true},
        {"visual effect", RowOf(a->ID()), is(static_cast<SequenceObjectPropertyTreeEffectWidget*>(nullptr)), true},
        {"audio effect", RowOf(echo->ID()), is(static_cast<SequenceObjectPropertyTreeEffectWidget*>(nullptr)), true},
        {"behaviour effect", RowOf(wobble->ID()), is(static_cast<SequenceObjectPropertyTreeEffectWidget*>(nullptr)),
         true},
        {"effects group", GroupOf(clip, TypeEffectGroup), is(static_cast<EffectGroupWidget*>(nullptr)), true},
        {"audio effects group", GroupOf(sound, TypeEffectGroup), is(static_cast<EffectGroupWidget*>(nullptr)), true},
        {"behaviours group", GroupOf(clip, TypeBehaviorsGroup), is(static_cast<BehaviorEffectGroupWidget*>(nullptr)),
         true},
    };
    for (const Case& each : cases) {
        ASSERT_TRUE(each.row) << each.name;
        // The counter runs on across signals, so it starts again for each case.
        created = 0;
        QWidget* widget = Editor(each.row);
        EXPECT_TRUE(each.expected(widget)) << each.name;
        EXPECT_EQ(created, each.announced ? 1 : 0) << each.name;
        // For the rows without a widget this deletes null, which does nothing.
        delete widget;
    }
    // The tree places the widgets itself when it opens the rows.
    const QModelIndex shown = tree->FilterProxyModel()->mapFromSource(IndexOf(RowOf(b->ID())));
    ASSERT_TRUE(shown.isValid()) << "the effect's row is shown";
    // Goes through the view this time, so the widget is looked up with the proxy's index. Pending
    // events run first, in case opening the editors leaves work queued.
    tree->OpenAllRowEditors();
    QApplication::processEvents();
    EXPECT_TRUE(dynamic_cast<SequenceObjectPropertyTreeEffectWidget*>(tree->indexWidget(shown)));
}

// While a search hides a row, destroying its editor parks the widget in the delegate, and the next
// createEditor for that row returns the parked one. Listeners must hear of it again, because to
// them it is an editor that has just appeared.
TEST_F(SequenceTreeRowsTest, AHeldWidgetIsHandedBackAndAnnouncedAgain)
{
    // A typed search holds the editors of the rows it hides instead of deleting them.
    QLineEdit search;
    tree->FilterProxyModel()->SetSearchText(&search);
    search.setText(QStringLiteral("nothing shows this"));
    const QModelIndex at = IndexOf(RowOf(a->ID()));
    QWidget* first = Editor(RowOf(a->ID()));
    ASSERT_TRUE(first);
    // Called directly, in place of the view closing the editor. The search is already hiding the
    // row at this point, which is what makes the delegate park the widget.
    delegate->destroyEditor(first, at);
    ASSERT_EQ(delegate->ParkedEditorCount(), 1);

    std::vector<QWidget*> announced;
    QObject::connect(delegate, &PropertyTreeItemDelegate::EditorWasCreated,
                     [&](std::shared_ptr<TreeItem> row, QWidget* widget) {
                         EXPECT_EQ(row, RowOf(a->ID()));
                         announced.push_back(widget);
                     });
    QWidget* again = Editor(RowOf(a->ID()));
    EXPECT_EQ(again, first) << "no second widget is made";
    // Comparing the whole list checks two things: the signal came exactly once, and it carried the
    // first widget.
    EXPECT_EQ(announced, std::vector<QWidget*>{first});
    EXPECT_EQ(delegate->ParkedEditorCount(), 0);
    // With the parked count back at 0 the delegate has let go of the widget, so the test deletes
    // it.
    delete again;
}

TEST_F(SequenceTreeRowsTest, AGoneModelOrAnObjectOfAnotherKindGivesNoRowWidget)
{
    // A delegate whose model has gone while its tree still asks.
    auto other = SequenceModel::Create(document);
    // Lives on the stack although the tree is its parent; it is destroyed at the end of the test,
    // before the tree, and takes itself off the tree's children.
    SequenceTreeItemDelegate orphaned(other, tree.get());
    other.reset();
    // All three rows get a widget from the working delegate, so a null here comes from the missing
    // model and not from the kind of row.
    for (const auto& row : {RowOf(mask->ID()), RowOf(a->ID()), GroupOf(clip, TypeEffectGroup)})
        EXPECT_FALSE(orphaned.createEditor(tree->viewport(), QStyleOptionViewItem(), IndexOf(row)));

    // A row that claims to be an effect but names a mask: refused, not thrown out of the view.
    const auto wrong = TreeItem::CreateObjectItem(mask->ID(), QStringLiteral("Wrong"), TypeVisualEffect, 0);
    // The row has to hang in the model's tree, or IndexOf would have no index to give to the
    // delegate.
    RowOf(clip->ID())->AppendChild(wrong);
    QWidget* widget = nullptr;
    // Has to be in place before the call below, which is what produces the message.
    const zdtest::ExpectQtMessage warned(QStringLiteral("No editor can be made for the row \"Wrong\""));
    EXPECT_NO_THROW(widget = Editor(wrong));
    EXPECT_FALSE(widget);
}

TEST_F(SequenceTreeRowsTest, RowsArePaintedInTheTreesColoursWithTheirBottomLine)
{
    // Five different colours, so that a pixel read back tells which brush painted it.
    tree->SetGroupItemBrush(QColor(10, 20, 30));
    tree->SetPropertyItemBrush(QColor(40, 50, 60));
    tree->SetItemSelectedBrush(QColor(200, 0, 0));
    tree->SetItemHoverBrush(QColor(0, 200, 0));
    tree->SetItemBorderColor(QColor(250, 250, 0));
    const auto clipRow = RowOf(clip->ID());
    const auto field = GroupOf(clip, TypeFieldRow);
    const auto property = GroupOf(clip, TypePropertyRow);
    ASSERT_TRUE(field);
    ASSERT_TRUE(property);
    struct Case {
        const char* name;
        std::shared_ptr<TreeItem> row;
        QStyle::State state;
        bool enabled;
        QColor expected;
    };
    // The order of precedence is selected, then hovered, then the row's own colour. A disabled row
    // ignores both states: the disabled selected property keeps its (40, 50, 60) and the disabled
    // hovered group its (10, 20, 30).
    const std::vector<Case> cases = {
        {"group", clipRow, QStyle::State_None, true, QColor(10, 20, 30)},
        {"field", field, QStyle::State_None, true, QColor(40, 50, 60)},
        {"property", property, QStyle::State_None, true, QColor(40, 50, 60)},
        {"hovered", property, QStyle::State_MouseOver, true, QColor(0, 200, 0)},
        {"hovered group", clipRow, QStyle::State_MouseOver, true, QColor(0, 200, 0)},
        {"selected", clipRow, QStyle::State_Selected, true, QColor(200, 0, 0)},
        {"selected over hover", property, QStyle::State_MouseOver | QStyle::State_Selected, true, QColor(200, 0, 0)},
        {"disabled selected", property, QStyle::State_Selected, false, QColor(40, 50, 60)},
        {"disabled hovered group", clipRow, QStyle::State_MouseOver, false, QColor(10, 20, 30)},
    };
    const int width = 40, height = 23;
    for (const Case& each : cases) {
        const uint32_t state = each.row->State();
        // Bit 0x8 of the row's state carries the enabled column of the table. The same rows serve
        // several cases, so the old bit is kept and put back at the end of the loop.
        each.row->SetStateFlags(0x8, each.enabled);
        // Four pixel rows taller than the painted rectangle and white to start with, so that
        // painting below the row would show.
        QImage image(width, height + 4, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, width, height);
        // Replaces the whole state, and no case sets State_Enabled. The selected and hovered
        // colours of the enabled cases can therefore come out only if the delegate goes by the
        // row's own flag.
        option.state = each.state;
        // Column 1 carries no text at the probe on the right.
        delegate->paint(&painter, option, IndexOf(each.row, 1));
        painter.end();
        const auto at = [&](int x, int y) { return QColor(image.pixel(x, y)).name().toStdString(); };
        // With a width of 40 and a height of 23 the probe sits at (38, 5); the fill is probed
        // again at y = 21, the line at y = 22 and the untouched white at y = 23.
        EXPECT_EQ(at(width - 2, 5), each.expected.name().toStdString()) << each.name;
        // The fill stops half a pixel short of the bottom; the line covers the last pixel row
        // (centre y = height - 0.5) across the whole width, and nothing is drawn below it.
        EXPECT_EQ(at(width - 2, height - 2), each.expected.name().toStdString()) << each.name;
        // The border colour (250, 250, 0) reads back as #fafa00. An exact match also shows that
        // the line is not blended with the fill by antialiasing.
        EXPECT_EQ(at(0, height - 1), "#fafa00") << each.name;
        EXPECT_EQ(at(width - 1, height - 1), "#fafa00") << each.name;
        EXPECT_EQ(at(width / 2, height), "#ffffff") << each.name;
        each.row->SetStateFlags(0x8, (state & 0x8) != 0);
    }
}

// The clicked effect is part of the selection, so one click on its box acts on all three selected
// effects and leaves a single undo step.
TEST_F(SequenceTreeRowsTest, UntickingASelectedEffectSwitchesTheSelectedOnesInOneStep)
{
    const auto row = EffectRow(a);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->EnableBox()->isChecked());
    EXPECT_EQ(row->NameEdit()->text(), QStringLiteral("A"));
    SelectEffects({a, b, c});
    const int before = Stack()->count();

    // A check box reacts to clicks on its indicator and label, not on the empty space to their
    // right. The click therefore goes near the left edge, at half the height, and not to the
    // centre of the widget.
    QTest::mouseClick(row->EnableBox(), Qt::LeftButton, {}, QPoint(4, row->EnableBox()->height() / 2));
    EXPECT_FALSE(a->Enabled());
    EXPECT_FALSE(b->Enabled());
    EXPECT_FALSE(c->Enabled());
    ASSERT_EQ(Stack()->count(), before + 1);
    EXPECT_EQ(Stack()->text(Stack()->count() - 1), QStringLiteral("Set Effect(s) Enabled"));

    // Undo has to bring back each effect's earlier state; setting all of them to the opposite
    // would wrongly turn C on.
    Stack()->undo();
    EXPECT_TRUE(a->Enabled());
    EXPECT_TRUE(b->Enabled());
    EXPECT_FALSE(c->Enabled()) << "C was off before and stays off";
    // The next refresh shows the effect's state again.
    delegate->setEditorData(row.get(), IndexOf(RowOf(a->ID())));
    EXPECT_TRUE(row->EnableBox()->isChecked());
}

// Covers the limits of switching. The selection counts only when the row's own effect is in it, a
// state that is already there makes no step, and effects without a plug-in stay as they are.
TEST_F(SequenceTreeRowsTest, SwitchingLeavesWhatItShouldNotTouch)
{
    struct Case {
        const char* name;
        EffectPtr effect;
        QList<EffectPtr> selected;
        bool on;
        int steps;
        std::vector<bool> after; // a, b, c, orphan
    };
    // In the first case A is not selected, so A alone goes off and the selected B keeps its state.
    // In the third the row's own effect has no plug-in, so nothing happens, not even to the
    // selected A.
    const std::vector<Case> cases = {
        {"unselected alone", a, {b, c}, false, 1, {false, true, false, true}},
        {"already in that state", a, {a, b}, true, 0, {true, true, false, true}},
        {"no plug-in", orphan, {orphan, a}, false, 0, {true, true, false, true}},
        {"a plug-in-less one selected is skipped", b, {b, orphan}, false, 1, {true, false, false, true}},
    };
    for (const Case& each : cases) {
        SelectEffects(each.selected);
        const int before = Stack()->count();
        const auto row = EffectRow(each.effect);
        // Called directly because a click flips the box and could not ask for the state the effect
        // already has.
        row->SetEffectEnabled(each.on);
        EXPECT_EQ(Stack()->count(), before + each.steps) << each.name;
        EXPECT_EQ((std::vector<bool>{a->Enabled(), b->Enabled(), c->Enabled(), orphan->Enabled()}), each.after)
            << each.name;
        // Brings the effects back to on, on, off, on, which the next row of the table starts from.
        while (Stack()->canUndo())
            Stack()->undo();
        // QUndoStack counts undone steps too, and a push throws them away. Without clearing, the
        // count would stand at 1 after the first case, and the step of the last case would replace
        // the undone one and leave it at 1 instead of 2.
        Stack()->clear();
    }
}

// An effect with a plain plug-in, one with no plug-in and an audio effect all stay untagged; the
// orphan also shows that a null plug-in is handled when the name is shown.
TEST_F(SequenceTreeRowsTest, OnlyADeprecatedPlugInTagsTheName)
{
    EXPECT_EQ(EffectRow(old)->NameEdit()->Suffix(), QStringLiteral("[Deprecated]"));
    for (const auto& effect : {a, orphan, echo})
        EXPECT_TRUE(EffectRow(effect)->NameEdit()->Suffix().isEmpty());
}

// Return ends the editing in both halves of the test, but a command is pushed only when the text
// differs from the effect's name.
TEST_F(SequenceTreeRowsTest, ARenameIsOneStepAndAnUnchangedNameNone)
{
    const auto row = EffectRow(b);
    auto* edit = row->NameEdit();
    const int before = Stack()->count();
    edit->SetState(kesp::ui::kivo::InLineEdit::StateEditing);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Stack()->count(), before) << "Return without a change";

    // The first Return ended the editing, so the field is put back into that state before typing.
    edit->SetState(kesp::ui::kivo::InLineEdit::StateEditing);
    // With all of the text selected, typing replaces "B" instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Bee"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(b->Name(), L"Bee");
    EXPECT_EQ(a->Name(), L"A");
    EXPECT_EQ(Stack()->count(), before + 1);
    Stack()->undo();
    EXPECT_EQ(b->Name(), L"B");
}

// Each "+" button must do two things in one click: make its clip the whole selection and open the
// effect menu for the sequence.
TEST_F(SequenceTreeRowsTest, GroupButtonsOfferTheClipsEffectsAndSelectTheClip)
{
    // The plug-in manager is set before the menu is created, so that it is there when the menu is
    // built.
    document->SetPluginManager(std::make_shared<ledra::testkit::TestPluginManager>());
    document->CreateEffectTreeMenu();
    const auto menu = document->EffectTreeMenu();
    ASSERT_TRUE(menu);
    struct Case {
        const char* name;
        ClipPtr owner;
        int group;
        QList<int> categories;
        bool textEffects;
        int selectedKind;
    };
    // A text clip offers the same categories as a picture clip and differs by the text effects
    // flag alone. It also counts as a visual clip in the selection.
    const std::vector<Case> cases = {
        {"picture clip effects", clip, TypeEffectGroup, {2, 11, 10}, false, TypeVisualClip},
        {"text clip effects", text, TypeEffectGroup, {2, 11, 10}, true, TypeVisualClip},
        {"audio clip effects", sound, TypeEffectGroup, {3}, false, TypeAudioClip},
        {"picture clip behaviours", clip, TypeBehaviorsGroup, {9}, false, TypeVisualClip},
        {"text clip behaviours", text, TypeBehaviorsGroup, {9}, true, TypeVisualClip},
    };
    for (const Case& each : cases) {
        // Starts with one picture clip and one audio clip selected, so that the click has
        // something to clear. For the audio case the owner is already selected and the other clip
        // has to drop out.
        Select({next, sound});
        // Both kinds of group widget are checked through the base class they share.
        auto* widget = dynamic_cast<ClipEffectGroupRowWidget*>(Editor(GroupOf(each.owner, each.group)));
        ASSERT_TRUE(widget) << each.name;
        std::unique_ptr<QWidget> owned(widget);
        widget->resize(300, 23);
        widget->show();
        EXPECT_EQ(widget->Categories(), each.categories) << each.name;
        EXPECT_EQ(widget->OffersTextEffects(), each.textEffects) << each.name;
        EXPECT_EQ(widget->InsertButton()->property("icon-image").toString(), QStringLiteral("new-add-plus"));
        EXPECT_EQ(widget->InsertButton()->toolTip(),
                  each.group == TypeEffectGroup ? QStringLiteral("Insert 2D Effect")
                                                : QStringLiteral("Insert Behavior Effect"));

        QTest::mouseClick(widget->InsertButton(), Qt::LeftButton);
        EXPECT_TRUE(menu->isVisible()) << each.name;
        // The menu is aimed at the sequence, not at the clip; which clip is meant shows in the
        // selection checked next.
        EXPECT_EQ(menu->TargetID(), model->ID()) << each.name;
        const auto selection = model->Selection();
        EXPECT_EQ(TimelineSelection::ItemsOfType(selection, each.selectedKind), QList<qvtl::QvID>{each.owner->ID()})
            << each.name;
        EXPECT_TRUE(TimelineSelection::ItemsOfType(selection,
                                                   each.selectedKind == TypeVisualClip ? TypeAudioClip : TypeVisualClip)
                        .isEmpty())
            << each.name << ": the clip alone";
        // Hidden after each case, so that a visible menu in the next one proves that case's own
        // click.
        menu->hide();
    }
}
