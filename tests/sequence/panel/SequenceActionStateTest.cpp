// What the selection and the model's messages make of the sequence panel's actions: the editing
// actions over masks, effects and clips, the clip option menus, the key-frame actions and the
// refresh that each kind of message runs.

#include "sequence/SequenceFootage.h"
#include "sequence/SequenceModelFixture.h"

#include "commands/SetFieldCmd.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/ShortcutsController.h"
#include "common/rows/TreeItem.h"
#include "composition/actions/KeyFrameTemporalLockAction.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "engines/ledra/text/TextBox.h"
#include "sequence/SequenceActions.h"
#include "widgets/TransformActionGroup.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QUndoStack>
#include <QWidget>

#include <gtest/gtest.h>

using kesp::ui::sequence::SequenceActions;
namespace common = kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

// Runs a SequenceActions object over the fixture's model and reads back how its QActions stand.
// SetUp builds a sequence with one plane clip, which carries two masks and two effects, and one
// audio clip, then creates the actions on a bare panel widget. The tests either change the
// selection or hand a message to the model's Notify, and then compare enabled, visible and checked
// states. Several of them first set an action to the opposite of what a refresh would give, so
// that a refresh, or its absence, shows.
class SequenceActionStateTest : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        document->SetShortcutsController(common::ShortcutsController::Create(6000, true));
        project->Assets().All().PushBack(plane);
        project->Sequence()->InsertVideoTrack(0, ledra::VideoTrack::Create(L"V1"));
        project->Sequence()->InsertVideoTrack(1, ledra::VideoTrack::Create(L"V2"));
        project->Sequence()->InsertAudioTrack(0, ledra::AudioTrack::Create(L"A1"));
        // The clipboard belongs to the whole application, not to one test, so whatever was copied
        // earlier would still be there when the actions are created.
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        video = Add(Video(0), 0, 100);
        audio = Add<ledra::AssetAudioObject>(Audio(0), 0, 100);
        // Add returns the general clip pointer, while the mask list belongs to VisualObject. The
        // static cast holds because this clip was made on a video track.
        auto& masks = std::static_pointer_cast<ledra::VisualObject>(video)->Masks();
        for (const wchar_t* name : {L"Left", L"Right"}) {
            masks.PushBack(ledra::Mask::Create(video->ID(), name));
        }
        for (const wchar_t* name : {L"Blur", L"Glow"}) {
            auto effect =
                ledra::EffectInstance::Create(qvtl::QvID::Generate(), ledra::EffectInstance::VisualEffect, 1, name);
            // The effect is built on its own with a fresh ID, so it has to be given its clip as
            // parent. It is also kept in effects, in the order Blur, Glow, which is the order
            // EffectIds counts in.
            effect->SetParentID(video->ID());
            video->Dazezov().PushBack(effect);
            effects.push_back(effect);
        }
        // Tracks, clips, masks and effects were put straight into the engine objects, without
        // commands. The model is therefore reset once they are in place and before the actions are
        // created over it.
        model->Reset();
        actions = SequenceActions::Create(model, &panel, model->ID());
    }
    // Lets go of the actions while panel and the inherited members still exist, ahead of the
    // destructors.
    void TearDown() override { actions.reset(); }
    // Takes the first count masks in list order, so 1 gives Left and 2 gives Left and Right. The
    // loop has no bounds check: count may not exceed the two masks from SetUp.
    QList<qvtl::QvID> MaskIds(std::size_t count) const
    {
        QList<qvtl::QvID> ids;
        const auto& masks = std::static_pointer_cast<ledra::VisualObject>(video)->Masks();
        for (std::size_t i = 0; i < count; ++i)
            ids << masks[i]->ID();
        return ids;
    }
    QList<qvtl::QvID> EffectIds(std::size_t count) const
    {
        QList<qvtl::QvID> ids;
        for (std::size_t i = 0; i < count; ++i)
            ids << effects[i]->ID();
        return ids;
    }
    // A menu's place in its parent menu is governed by its menuAction, so that is what gets asked.
    // A null menu reads as not shown, and likewise as not enabled in the helper below.
    static bool Shown(QMenu* menu) { return menu && menu->menuAction()->isVisible(); }
    static bool On(QMenu* menu) { return menu && menu->menuAction()->isEnabled(); }
    // Finds the row by a key made of the clip's ID and the property name. Fetch it again after a
    // model reset, and check it, since nothing here guards against a missing row.
    std::shared_ptr<common::TreeItem> OpacityRow() const
    {
        return model->ItemForKey(common::TreeItem::MakePropertyKey(video->ID(), "opacity"));
    }
    // The time is in milliseconds and the value is fixed at 50, because the tests look at where
    // keys lie and what type they have. The key goes directly into the clip's list, so callers
    // reset the model afterwards.
    ledra::KeyFramePtr Key(int time, int type)
    {
        auto key = ledra::KeyFrame::Create(time, ledra::PropertyValue(50.0f), type);
        video->Properties()->KeyFrames("opacity").Add(key);
        return key;
    }

    // SequenceActions::Create receives the address of this widget. Being declared before actions,
    // it is also destroyed after it.
    QWidget panel;
    std::shared_ptr<SequenceActions> actions;
    ClipPtr video;
    ClipPtr audio;
    std::vector<std::shared_ptr<ledra::EffectInstance>> effects;
};

/// One selection of masks, effects or clips and the editing actions it enables.
struct EditingCase {
    // Doubles as the suffix of the generated test name, where gtest takes letters, digits and
    // underscores but no spaces.
    const char* name;
    // Both counts go to MaskIds and EffectIds, so 2 is the largest value the fixture can serve.
    int masks;
    int effects;
    bool clip;
    // The cases are filled in by position, so this order has to match the table's columns. Two
    // swapped flags would still compile and merely test the wrong action.
    bool rename, duplicate, reset, remove, cut, copy, removeDazezov, removeAttributes;
};

// gtest finds this by argument-dependent lookup and so needs it in the namespace of EditingCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const EditingCase& c, std::ostream* out) { *out << c.name; }

// Adds the parameter on top of the plain fixture, which lets the TEST_F tests go on using
// SequenceActionStateTest without one.
class SequenceEditingStateTest : public SequenceActionStateTest, public ::testing::WithParamInterface<EditingCase> { };

} // namespace

TEST_P(SequenceEditingStateTest, TheSelectionEnablesWhatApplies)
{
    const EditingCase& c = GetParam();
    QHash<int, QList<qvtl::QvID>> selection;
    // A kind with a count of zero gets no entry at all, rather than an entry with an empty list.
    // The case "Nothing" thus passes an empty hash.
    if (c.masks)
        selection[common::TypeMask] = MaskIds(std::size_t(c.masks));
    if (c.effects)
        selection[common::TypeVisualEffect] = EffectIds(std::size_t(c.effects));
    if (c.clip)
        selection[common::TypeVisualClip] = {video->ID()};
    SelectIds(selection);
    const std::pair<QAction*, bool> expected[] = {
        {actions->RenameRowAction(), c.rename},
        {actions->DuplicateAction(), c.duplicate},
        {actions->ResetAction(), c.reset},
        {actions->RemoveAction(), c.remove},
        {actions->CutAction(), c.cut},
        {actions->CopyAction(), c.copy},
        {actions->RemoveDazezovAction(), c.removeDazezov},
        {actions->RemoveAttributesAction(), c.removeAttributes},
    };
    // What does not apply is greyed out, not hidden: each of the eight actions has to stay visible
    // whatever its enabled state.
    for (const auto& [action, enabled] : expected) {
        EXPECT_EQ(action->isEnabled(), enabled) << action->text().toStdString();
        EXPECT_TRUE(action->isVisible()) << action->text().toStdString();
    }
}

// Renaming needs a single target: one mask or one effect enables it, two of a kind do not. With
// one effect and two masks it is enabled all the same, so the two masks do not stand in the way of
// the one effect. A clip turns on the last two columns, which masks and effects selected by
// themselves leave off.
INSTANTIATE_TEST_SUITE_P(
    Selections, SequenceEditingStateTest,
    ::testing::Values(
        //           name            masks effects clip  rename dup   reset  remove cut    copy   dazezov attrs
        EditingCase{"Nothing", 0, 0, false, false, false, false, false, false, false, false, false},
        EditingCase{"OneMask", 1, 0, false, true, true, true, true, true, true, false, false},
        EditingCase{"TwoMasks", 2, 0, false, false, true, true, true, true, true, false, false},
        EditingCase{"OneEffect", 0, 1, false, true, true, true, true, true, true, false, false},
        EditingCase{"TwoEffects", 0, 2, false, false, true, true, true, true, true, false, false},
        EditingCase{"OneEffectTwoMasks", 2, 1, false, true, true, true, true, true, true, false, false},
        EditingCase{"ClipWithEffects", 0, 0, true, false, false, true, true, true, true, true, true}),
    [](const ::testing::TestParamInfo<EditingCase>& info) { return std::string(info.param.name); });

TEST_F(SequenceActionStateTest, ClipOptionMenusFollowTheKindOfClip)
{
    // An audio clip has no blend, options or frame fits; nothing of it can use a proxy.
    Select({audio});
    EXPECT_FALSE(Shown(actions->BlendMenu()));
    EXPECT_FALSE(Shown(actions->OptionsMenu()));
    // Two kinds of "does not apply" meet here: blend and options vanish for an audio clip, while
    // the transform menu and the proxy action keep their place and are only disabled.
    EXPECT_TRUE(Shown(actions->TransformMenu()));
    EXPECT_FALSE(On(actions->TransformMenu()));
    EXPECT_TRUE(actions->UseProxyAction()->isVisible());
    EXPECT_FALSE(actions->UseProxyAction()->isEnabled());
    EXPECT_FALSE(actions->UseProxyAction()->isChecked());

    // A plane has pictures: every visual option applies.
    Select({video});
    EXPECT_TRUE(Shown(actions->BlendMenu()));
    EXPECT_TRUE(Shown(actions->OptionsMenu()));
    EXPECT_TRUE(On(actions->TransformMenu()));
    EXPECT_TRUE(actions->TransformActions()->CenterInFrameAction()->isEnabled());

    // A text clip alone can be fitted too.
    auto text = ledra::TextVisualObject::Create(ledra::TextBox::Create());
    text->SetFrames(0, 10);
    Video(1)->InsertObject(text);
    // The text clip was inserted behind the model's back, so the model is reset before the clip
    // can be selected through it.
    model->Reset();
    Select({text});
    EXPECT_TRUE(On(actions->TransformMenu()));
    // The text clip has just enabled the menu, so this shows that an empty selection takes the
    // state back.
    Select({});
    EXPECT_FALSE(On(actions->TransformMenu()));
}

TEST_F(SequenceActionStateTest, UseProxyIsCheckedOnlyWhenTheQualifyingClipsAgree)
{
    // Makes a 64x36 asset with a 32x18 proxy over the same frames, 0 to 399. Filing the asset in
    // the project matters, because it is looked up there by the clip's asset ID further down.
    const auto withProxy = [this](const wchar_t* path) {
        auto media = zdtest::Footage(path, 64, 36, 25.0, 0, 399);
        auto proxy = ledra::AssetProxy::Create();
        proxy->SetVideoAsset(zdtest::Footage(L"/tmp/proxy.mov", 32, 18, 25.0, 0, 399), nullptr);
        media->SetProxy(proxy);
        project->Assets().All().PushBack(media);
        return media;
    };
    const auto first = ledra::AssetVisualObject::Create(withProxy(L"/tmp/a.mov"));
    const auto second = ledra::AssetVisualObject::Create(withProxy(L"/tmp/b.mov"));
    first->SetFrames(0, 10);
    second->SetFrames(0, 10);
    Video(0)->InsertObject(std::static_pointer_cast<ledra::AbstractSequenceObject>(first));
    Video(1)->InsertObject(std::static_pointer_cast<ledra::AbstractSequenceObject>(second));
    model->Reset();
    struct Row {
        bool firstUses, secondUses, enabled, checked;
    };
    // The flags are set directly and the selection that follows is what refreshes the action. One
    // clip of two using its proxy gives enabled but unchecked. The last row leaves both flags off,
    // which is the starting point for the trigger below.
    for (const Row& row :
         {Row{true, false, true, false}, Row{true, true, true, true}, Row{false, false, true, false}}) {
        first->SetUseProxyMedia(row.firstUses);
        second->SetUseProxyMedia(row.secondUses);
        Select({first, second});
        EXPECT_EQ(actions->UseProxyAction()->isEnabled(), row.enabled) << row.firstUses << row.secondUses;
        EXPECT_EQ(actions->UseProxyAction()->isChecked(), row.checked) << row.firstUses << row.secondUses;
    }
    // The states are weighed once as a step over many clips ends: the entry, its undo and its
    // redo each leave the tick renewed; so does a step changing one of the clips behind it.
    QUndoStack& stack = *document->CommandProcessor().UndoStack();
    const int steps = stack.count();
    actions->UseProxyAction()->trigger();
    // Two clips change, yet the stack grows by one entry, so a single undo is enough to clear the
    // tick again.
    ASSERT_EQ(stack.count(), steps + 1);
    EXPECT_TRUE(first->UseProxyMedia() && second->UseProxyMedia());
    EXPECT_TRUE(actions->UseProxyAction()->isChecked());
    stack.undo();
    EXPECT_FALSE(actions->UseProxyAction()->isChecked());
    stack.redo();
    EXPECT_TRUE(actions->UseProxyAction()->isChecked());
    {
        // The braces bound the life of step: the transaction is destroyed, and with it the step
        // ended, before the checks after them run.
        const auto self = std::static_pointer_cast<common::CommonModel>(model);
        const common::CommandTransaction step(self, QStringLiteral("One Clip"));
        common::CommonModel::Push(
            self,
            new common::SetFieldCmd(self, common::TypeVisualClip,
                                    boost::any(std::static_pointer_cast<ledra::AbstractSequenceObject>(second)),
                                    common::FieldClipUseProxyMedia, boost::any(false), boost::any(), nullptr));
    }
    // The step changed the second clip alone. The first still uses its proxy, so this is the mixed
    // case from the first table row again, this time reached by a command instead of a new
    // selection.
    EXPECT_FALSE(second->UseProxyMedia());
    EXPECT_TRUE(actions->UseProxyAction()->isEnabled());
    EXPECT_FALSE(actions->UseProxyAction()->isChecked());

    // A media clip without a proxy record does not count; the plane clip neither.
    first->SetUseProxyMedia(true);
    // If the plane counted as a clip not using a proxy, the pair would be mixed and the tick would
    // be off.
    Select({first, video});
    EXPECT_TRUE(actions->UseProxyAction()->isChecked());
    // The first clip's own flag is still on. Only the asset has lost its proxy, and that alone
    // disables the action.
    std::static_pointer_cast<ledra::MediaAsset>(project->Assets().GetByID(first->AssetID()))->SetProxy(nullptr);
    Select({first});
    EXPECT_FALSE(actions->UseProxyAction()->isEnabled());
}

TEST_F(SequenceActionStateTest, KeyFrameNavigationFollowsTheAnimatedRowsAroundThePlayhead)
{
    // The playhead at frame 25 is 1000 ms into the clip.
    model->SetPlayheadFrame(25, false);
    struct Row {
        const char* name;
        std::vector<int> times;
        int flags;
        bool toggle, previous, next;
    };
    // The first and last rows have the same keys and differ in the flags alone, so the flag
    // decides there. With the playhead at 1000 ms, keys at 0 and 2000 lie on both sides, while
    // 2000 and 3000 leave nothing to go back to.
    const Row rows[] = {
        {"between two keys", {0, 2000}, 0x4, true, true, true},
        {"before the keys", {2000, 3000}, 0x4, true, false, true},
        {"after the keys", {0, 500}, 0x4, true, true, false},
        {"no keys", {}, 0x4, true, false, false},
        {"a row that cannot animate", {0, 2000}, 0, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Key only adds, so the keys of the previous row must go first.
        video->Properties()->KeyFrames("opacity").Clear();
        for (int time : row.times)
            Key(time, ledra::KeyFrame::TemporalLinear);
        model->Reset();
        const auto opacity = OpacityRow();
        ASSERT_TRUE(opacity);
        // The flags belong to the row object, so they are set after the reset and the lookup, and
        // before the selection that makes the actions read the row.
        opacity->SetItemFlags(row.flags);
        SelectIds({{common::TypePropertyRow, {opacity->ID()}}});
        EXPECT_EQ(actions->ToggleKeyFramesAction()->isEnabled(), row.toggle);
        EXPECT_EQ(actions->PreviousKeyFrameAction()->isEnabled(), row.previous);
        EXPECT_EQ(actions->NextKeyFrameAction()->isEnabled(), row.next);
    }
}

TEST_F(SequenceActionStateTest, TheTemporalLockFollowsTheSelectedManualBezierKeys)
{
    const auto linear = Key(0, ledra::KeyFrame::TemporalLinear);
    const auto lockedKey = Key(1000, ledra::KeyFrame::TemporalManualBezier);
    const auto freeKey = Key(2000, ledra::KeyFrame::TemporalManualBezier);
    lockedKey->SetTemporalControlPointsLocked(true);
    model->Reset();
    QAction* lock = actions->TemporalLockAction();
    struct Row {
        const char* name;
        QList<ledra::KeyFramePtr> keys;
        bool enabled, checked, types;
    };
    // Linear keys have no say in the lock: next to one locked key they leave it checked, and alone
    // they leave it disabled. "none" comes right after a checked row, so it also shows that the
    // tick is cleared.
    const Row rows[] = {
        {"only linear", {linear}, false, false, true},
        {"mixed locks", {lockedKey, freeKey}, true, false, true},
        {"one locked", {lockedKey, linear}, true, true, true},
        {"none", {}, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QList<qvtl::QvID> ids;
        for (const auto& key : row.keys)
            ids << key->ID();
        SelectIds({{common::TypeKeyFrame, ids}});
        EXPECT_EQ(lock->isEnabled(), row.enabled);
        EXPECT_EQ(lock->isChecked(), row.checked);
        EXPECT_EQ(actions->LinearAction()->isEnabled(), row.types);
    }
}

TEST_F(SequenceActionStateTest, ASelectionRefreshesEverythingButTheRippleDeletionsAndHidesCreatePreset)
{
    // The states are set against what the selection should produce: the preset action is shown and
    // Cut is off, so both have to flip. The ripple deletions are switched on by hand and have to
    // stay as they are.
    actions->CreatePresetAction()->setVisible(true);
    actions->RippleDeleteClipAction()->setEnabled(true);
    actions->RippleDeleteGapAction()->setEnabled(true);
    actions->ClearTimelineCacheAction()->setEnabled(true);
    actions->CutAction()->setEnabled(false);
    Select({video});
    EXPECT_FALSE(actions->CreatePresetAction()->isVisible());
    EXPECT_TRUE(actions->CutAction()->isEnabled());
    EXPECT_TRUE(actions->RippleDeleteClipAction()->isEnabled());
    EXPECT_TRUE(actions->RippleDeleteGapAction()->isEnabled());
    EXPECT_TRUE(actions->ClearTimelineCacheAction()->isEnabled());
}

TEST_F(SequenceActionStateTest, EachFieldRefreshesOnlyItsOwnActions)
{
    // A field change whose value is no clip runs only the updates of its field number: each row
    // spoils the states the selection gave and says which come back.
    Select({video});
    struct Row {
        int field;
        bool blend, options, useProxy, keyFrames;
    };
    // Neighbouring numbers are listed on purpose with different results, such as 1203 and 1204 or
    // 4009 and 4010: the match is on the exact field, not on a range. A row of four false values
    // means that none of the four watched states is refreshed.
    const Row rows[] = {
        {1203, false, false, false, true},  {1204, false, false, false, false}, {2001, false, true, false, false},
        {1901, false, true, false, false},  {2256, true, false, false, false},  {2501, false, false, true, false},
        {4000, false, false, false, true},  {4009, false, false, false, true},  {4010, false, false, false, false},
        {2251, false, false, false, false}, {2814, false, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        actions->BlendMenu()->menuAction()->setVisible(false);
        actions->OptionsMenu()->menuAction()->setVisible(false);
        actions->UseProxyAction()->setVisible(false);
        // This one is spoiled the other way round. The others are hidden and come back, while the
        // toggle is switched on and a refresh turns it off.
        actions->ToggleKeyFramesAction()->setEnabled(true);
        common::FieldChangeMsg change;
        change.type = common::TypeSequence;
        change.id = model->ID();
        // The object is the sequence, not a clip, which keeps the message on the path that looks
        // at the field number.
        change.object = project->Sequence();
        change.field = row.field;
        // An exception is recorded as a failure of this row, and the remaining rows still run.
        try {
            model->Notify(change);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(Shown(actions->BlendMenu()), row.blend);
        EXPECT_EQ(Shown(actions->OptionsMenu()), row.options);
        EXPECT_EQ(actions->UseProxyAction()->isVisible(), row.useProxy);
        // The key-frame update disables the toggle: no animatable row is selected.
        EXPECT_EQ(!actions->ToggleKeyFramesAction()->isEnabled(), row.keyFrames);
    }
    // A field change that carries a clip refreshes everything.
    actions->BlendMenu()->menuAction()->setVisible(false);
    common::FieldChangeMsg change;
    change.type = common::TypeVisualClip;
    change.id = video->ID();
    change.object = video;
    // This number is in none of the rows above, so the blend menu's return is owed to the clip in
    // the message.
    change.field = 2204;
    model->Notify(change);
    EXPECT_TRUE(Shown(actions->BlendMenu()));
}

TEST_F(SequenceActionStateTest, AnInsertedOrRemovedClipRefreshesSelectAllButNotCut)
{
    Select({});
    // Removal comes first because SetUp has already put the clip on the track. The second pass
    // puts it back.
    for (bool insert : {false, true}) {
        SCOPED_TRACE(insert);
        actions->SelectAllAction()->setEnabled(false);
        // Cut is enabled although nothing is selected, a state that a full refresh would undo.
        // That it survives shows the narrower update.
        actions->CutAction()->setEnabled(true);
        if (insert) {
            // The engine object is changed first and the message sent by hand afterwards, so the
            // model hears of a clip that is already in place.
            Video(0)->InsertObject(video);
            common::InsertMsg message(common::TypeVisualClip, video, Video(0)->ID(), 0);
            model->Notify(message);
        } else {
            Video(0)->RemoveObject(video);
            common::RemoveMsg message(common::TypeVisualClip, video, Video(0)->ID(), 0, 0);
            model->Notify(message);
        }
        EXPECT_TRUE(actions->SelectAllAction()->isEnabled());
        EXPECT_TRUE(actions->CutAction()->isEnabled());
    }
    // A mask is no clip: nothing is refreshed.
    actions->SelectAllAction()->setEnabled(false);
    auto mask = ledra::Mask::Create(video->ID(), L"Added");
    std::static_pointer_cast<ledra::VisualObject>(video)->Masks().PushBack(mask);
    // The index is 2 because SetUp's two masks hold 0 and 1.
    common::InsertMsg added(common::TypeMask, mask, video->ID(), 2);
    model->Notify(added);
    EXPECT_FALSE(actions->SelectAllAction()->isEnabled());
}
