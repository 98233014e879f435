// Numbered names of duplicated layers, and copy and paste of property values, key frames and
// mask shapes between property rows of a composite shot.

#include "composition/tools/ToolsShotFixture.h"

#include "commands/InsertKeyFrameCmd.h"
#include "common/DataType.h"
#include "common/MimeFormat.h"
#include "common/rows/TreeItem.h"
#include "composition/dragdrop/DuplicateUtilities.h"
#include "composition/dragdrop/PasteUtilities.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include "../../inspector/EditorTable.h"

#include <boost/core/demangle.hpp>

#include <QMimeData>
#include <QUndoStack>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ui::common;
namespace Paste = kesp::ui::composition::PasteUtilities;
namespace Dup = kesp::ui::composition::DuplicateUtilities;
namespace ledra = kesp::ledra;

namespace {

// One call of the naming function: the wanted name, the names already taken and the name it must
// return.
struct NameCase {
    std::wstring name;
    std::vector<std::wstring> inUse;
    std::wstring expected;
};

TEST(UniqueName, NumbersFromTwoAndStripsBracketedNumbers)
{
    // A free name is returned as it is. A taken one loses every bracketed number and is then
    // counted up from 2, so Title[7] becomes Title[2] even though plain Title is free. Brackets
    // without digits stay: Take [A] becomes Take [A][2].
    const std::vector<NameCase> cases{
        {L"Title", {}, L"Title"},
        {L"Title", {L"Title"}, L"Title[2]"},
        {L"Title", {L"Title", L"Title[2]"}, L"Title[3]"},
        {L"Title[7]", {L"Title[7]"}, L"Title[2]"},
        {L"Take [A]", {L"Take [A]"}, L"Take [A][2]"},
        {L"Shot[1] Left[3]", {L"Shot[1] Left[3]"}, L"Shot Left[2]"},
    };
    for (const NameCase& each : cases) {
        // This set compares names exactly. Whether case matters is decided by the predicate handed
        // in, not by the naming function.
        const std::set<std::wstring> names(each.inUse.begin(), each.inUse.end());
        EXPECT_EQ(Dup::UniqueName(each.name, [&names](const std::wstring& name) { return names.count(name) != 0; }),
                  each.expected)
            << QString::fromStdWString(each.name).toStdString();
    }
}

// Works on property rows of the shot. Times given to Key and returned by Times are milliseconds
// counted from the start of the owning layer, while the playhead is set in frames.
class PasteUtilitiesTest : public zdtest::ToolsShotFixture {
protected:
    std::shared_ptr<TreeItem> Row(const std::shared_ptr<ledra::AbstractLayer>& owner, const std::string& key) const
    {
        // Rows are found by a key made from the owner's identifier and the property's key. Tests
        // that depend on a row assert it first, since the result can be null.
        return model->ItemForKey(TreeItem::MakePropertyKey(owner->ID(), key));
    }

    /// Selects the rows, the tree numbered afresh as the paste command does.
    void SelectRows(const std::vector<std::shared_ptr<TreeItem>>& rows)
    {
        // Pasting pairs copied properties with rows by their number in the tree, so the numbers
        // must be current before a test reads Order() or pastes.
        composition::CompositionTools::RenumberTree(*model);
        Selection selection;
        for (const auto& row : rows)
            selection[TypePropertyRow].append(row->ID());
        Select(selection);
    }

    // Adds the key through a command, which leaves a step on the undo stack. Tests that count
    // steps afterwards clear the stack first.
    void Key(const std::shared_ptr<ledra::AbstractLayer>& owner, const std::string& key, int time,
             const ledra::PropertyValue& value)
    {
        CommonModel::Push(model,
                          new InsertKeyFrameCmd(
                              model, DataUtilities::LayerDataType(owner->Type()), boost::any(owner), key,
                              ledra::KeyFrame::Create(time, value, ledra::KeyFrame::TemporalLinear), nullptr, false));
    }

    std::vector<int> Times(const std::shared_ptr<ledra::AbstractLayer>& owner, const std::string& key) const
    {
        return owner->Properties()->KeyFrames(key).Locations();
    }
};

TEST_F(PasteUtilitiesTest, DuplicatedLayersStandAsOneBlockWithNumberedNames)
{
    const auto title = AddLayer(ledra::TextLayer::Create(L"Title", 200, 50, 0, 100));
    // Lower case on purpose: it must still count as a taken variant of Title in the checks below.
    const auto other = AddLayer(ledra::TextLayer::Create(L"title[2]", 200, 50, 0, 100));
    // Indices: layer 0, particles 1, text 2, model 3, Title 4, title[2] 5.
    const auto copies = Dup::DuplicateLayers(model, {text, other});
    ASSERT_EQ(copies.size(), 2u);
    ASSERT_EQ(shot->Layers().size(), 8u);
    // Both copies stand together where the upper original was, at indices 2 and 3. The originals
    // move down by two: text from 2 to 4 and other from 5 to 7.
    EXPECT_EQ(shot->Layers().At(2), copies[0]);
    EXPECT_EQ(shot->Layers().At(3), copies[1]);
    EXPECT_EQ(shot->Layers().At(4), text);
    EXPECT_EQ(shot->Layers().At(7), other);
    EXPECT_EQ(copies[0]->Name(), L"Text[2]");
    // The number is stripped from title[2], and counting starts again at 2. That name is taken, so
    // the copy gets 3.
    EXPECT_EQ(copies[1]->Name(), L"title[3]");
    EXPECT_TRUE(model->Selection().value(TypeTextLayer).contains(copies[0]->ID()));
    // Two layers were duplicated in one call, so one step must cover both.
    EXPECT_EQ(Stack().count(), 1);

    // Names compare ignoring case: title[2] and title[3] are taken. Two copies of Title in a
    // row: the second sees the first's name.
    const auto again = Dup::DuplicateLayers(model, {title});
    // Called again with the original and not with the copy. Title[4] exists by now, so the next
    // free number is 5.
    const auto third = Dup::DuplicateLayers(model, {title});
    EXPECT_EQ(again.front()->Name(), L"Title[4]");
    EXPECT_EQ(third.front()->Name(), L"Title[5]");

    // One undo for each of the three duplicate calls brings back the six layers in their first
    // order.
    Stack().undo();
    Stack().undo();
    Stack().undo();
    EXPECT_EQ(shot->Layers().size(), 6u);
    EXPECT_EQ(shot->Layers().At(2), text);
}

TEST_F(PasteUtilitiesTest, CopiedKeyFramesArePastedFromThePlayheadOnReplacingThoseAtTheirTimes)
{
    // Opacity keyed at 400 ms and 1000 ms later.
    AddOpacityKeyFrame();
    Key(layer, "opacity", 1400, 80.0f);
    // Placed at 2000 ms, exactly where the second copied key will land: playhead at 1000 plus an
    // offset of 1000. This is the key that must be replaced.
    Key(text, "opacity", 1000 + 1000, 10.0f);
    // Lies before the playhead and away from the pasted times, so it must survive the paste.
    Key(text, "opacity", 200, 30.0f);
    // The keys above were added as undo steps. Clearing them lets the count below measure the
    // paste alone.
    Stack().clear();
    const auto source = Row(layer, "opacity");
    ASSERT_TRUE(source);
    std::set<std::shared_ptr<ledra::KeyFrame>> selected;
    for (const auto& keyFrame : layer->Properties()->KeyFrames("opacity"))
        selected.insert(keyFrame);
    const auto clipboard = Paste::BuildPropertyClipboard(model, {source}, selected);
    ASSERT_TRUE(clipboard);
    const std::vector<std::string> names = clipboard->PropertyNames();
    ASSERT_EQ(names.size(), 1u);
    // The name carries the property key, the owner's identifier and the row number. Pasting reads
    // the number after the last underscore to put the copied properties in order.
    EXPECT_EQ(names.front(), "opacity_" + layer->ID().ToStdString() + "_" + std::to_string(source->Order()));
    // Times are stored relative to the earliest copied key: 400 and 1400 become 0 and 1000.
    EXPECT_EQ(clipboard->KeyFrames(names.front()).Locations(), (std::vector<int>{0, 1000}));

    model->SetPlayheadFrame(25, false); // 1000 ms
    SelectRows({Row(text, "opacity")});
    QHash<int, QList<qvtl::QvID>> created;
    Paste::PasteProperties(model, {clipboard}, created);
    // The copied offsets 0 and 1000 are added to the playhead's 1000 ms. The result is a new key
    // at 1000 and a replaced one at 2000, with the key at 200 untouched.
    EXPECT_EQ(Times(text, "opacity"), (std::vector<int>{200, 1000, 2000}));
    EXPECT_FLOAT_EQ(boost::get<float>(text->Properties()->KeyFrames("opacity").At(2000)->Value()), 80.0f);
    // The key that replaced an existing one is reported as created too, so the count is 2.
    EXPECT_EQ(created.value(TypeKeyFrame).size(), 2);
    EXPECT_EQ(created.value(TypePropertyRow).size(), 1);
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Paste Properties"));
    Stack().undo();
    EXPECT_EQ(Times(text, "opacity"), (std::vector<int>{200, 2000}));
    // The undo must bring back the replaced key with its old value and not merely remove the
    // pasted ones.
    EXPECT_FLOAT_EQ(boost::get<float>(text->Properties()->KeyFrames("opacity").At(2000)->Value()), 10.0f);
}

TEST_F(PasteUtilitiesTest, StaticValuesConvertKeyAnimatedRowsAndSkipWhatDoesNotFit)
{
    // Here `changes` tells whether the paste may alter the row at all; a value that does not fit
    // must not leave even an undo step.
    struct Case {
        const char* name;
        ledra::PropertyValue copied;
        bool targetAnimated;
        bool changes;
    };
    const std::vector<Case> cases{
        {"a double onto a float row converts", ledra::PropertyValue(25.0), false, true},
        {"a static value onto an animated row keys it", ledra::PropertyValue(25.0f), true, true},
        {"a colour onto a float row is skipped", ledra::PropertyValue(ledra::KespColor(1.0f, 0.0f, 0.0f, 1.0f, false)),
         false, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // A new layer for each case, so that no value or key from an earlier case can make a check
        // pass.
        const auto target = AddLayer(ledra::TextLayer::Create(L"Target", 200, 50, 0, 100));
        if (each.targetAnimated)
            Key(target, "opacity", 0, 90.0f);
        Stack().clear();
        const auto manager = ledra::PropertyManager::Create();
        // The owner part of the name is made up. Pasting needs the trailing number, not an
        // existing layer.
        manager->CreateProperty("copied_x_1", each.copied, 0, nullptr);
        // Frame 10 is 400 ms at the shot's 40 ms per frame, the time expected for the new key
        // below.
        model->SetPlayheadFrame(10, false);
        SelectRows({Row(target, "opacity")});
        QHash<int, QList<qvtl::QvID>> created;
        Paste::PasteProperties(model, {manager}, created);
        EXPECT_EQ(Stack().count(), each.changes ? 1 : 0);
        if (!each.changes)
            continue;
        // Holds for the animated row as well: its static value changes along with the new key.
        EXPECT_FLOAT_EQ(boost::get<float>(target->Properties()->StaticValue("opacity")), 25.0f);
        if (each.targetAnimated) {
            // The key at 0 stays and the pasted value becomes a second key at the playhead.
            EXPECT_EQ(Times(target, "opacity"), (std::vector<int>{0, 400}));
            EXPECT_EQ(created.value(TypeKeyFrame).size(), 1);
        } else {
            EXPECT_TRUE(Times(target, "opacity").empty());
        }
    }
}

TEST_F(PasteUtilitiesTest, SeveralPropertiesPairWithTheRowsInTreeOrderAndNamesWithoutNumbersFail)
{
    const auto target = AddLayer(ledra::TextLayer::Create(L"Target", 200, 50, 0, 100));
    Stack().clear();
    // Copied rows 9 and 5: the lower number goes onto the first target row.
    const auto manager = ledra::PropertyManager::Create();
    // Created in descending order on purpose, so that pairing by creation order would give the
    // wrong result.
    manager->CreateProperty("a_x_9", ledra::PropertyValue(75.0f), 0, nullptr);
    manager->CreateProperty("b_x_5", ledra::PropertyValue(0.5f), 0, nullptr);
    // The suffix marks a link flag and not a property of its own. Though 7 lies between 5 and 9,
    // it must take no target row.
    manager->CreateProperty("c_x_7Linked", ledra::PropertyValue(true), 0, nullptr);
    const auto opacity = Row(target, "opacity");
    const auto rotation = Row(target, "rotationX");
    ASSERT_TRUE(opacity && rotation);
    // The rows are selected in a fixed order that need not match the tree. The two names below are
    // worked out from Order(), so the test holds for either layout.
    SelectRows({rotation, opacity});
    const auto first = opacity->Order() < rotation->Order() ? "opacity" : "rotationX";
    const auto second = opacity->Order() < rotation->Order() ? "rotationX" : "opacity";
    QHash<int, QList<qvtl::QvID>> created;
    Paste::PasteProperties(model, {manager}, created);
    EXPECT_FLOAT_EQ(boost::get<float>(target->Properties()->StaticValue(first)), 0.5f);
    EXPECT_FLOAT_EQ(boost::get<float>(target->Properties()->StaticValue(second)), 75.0f);

    const auto broken = ledra::PropertyManager::Create();
    broken->CreateProperty("a_x_1", ledra::PropertyValue(1.0f), 0, nullptr);
    // The last part is not a number, so this property cannot be given a place among the others.
    broken->CreateProperty("a_x_y", ledra::PropertyValue(2.0f), 0, nullptr);
    const auto single = ledra::PropertyManager::Create();
    single->CreateProperty("only_x_3", ledra::PropertyValue(33.0f), 0, nullptr);
    Stack().clear();
    // The managers are handled in turn. The first is pasted before the second one throws, so its
    // value and its single undo step remain, as the next two checks require.
    EXPECT_THROW(Paste::PasteProperties(model, {single, broken}, created), std::invalid_argument);
    EXPECT_FLOAT_EQ(boost::get<float>(target->Properties()->StaticValue("opacity")), 33.0f);
    EXPECT_EQ(Stack().count(), 1);
}

} // namespace

namespace {

TEST_F(PasteUtilitiesTest, CopyAndPasteCarryKeyFramesThroughTheClipboardFormat)
{
    AddOpacityKeyFrame();
    const auto source = Row(layer, "opacity");
    const auto target = Row(text, "opacity");
    ASSERT_TRUE(source && target);
    // The row and its key are both selected: the row says which property is copied, and the key
    // says which of its key frames go along.
    Selection selection{{TypePropertyRow, {source->ID()}}, {TypeKeyFrame, {keyFrame->ID()}}};
    Select(selection);
    // The returned data belongs to the caller, so it is held in a smart pointer and only lent to
    // the paste.
    std::unique_ptr<QMimeData> copied(composition::CompositionTools::CopyToClipboard(model));
    ASSERT_TRUE(copied);
    ASSERT_TRUE(copied->hasFormat(MimeFormat::PropertyManager()));
    SelectRows({target});
    model->SetPlayheadFrame(25, false);
    composition::CompositionTools::Paste(model, copied.get());
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Paste Properties"));
    // The copied key is stored at offset 0, whatever its original time, and so lands exactly on
    // the playhead at 1000 ms.
    EXPECT_EQ(Times(text, "opacity"), (std::vector<int>{1000}));
    EXPECT_FLOAT_EQ(boost::get<float>(text->Properties()->KeyFrames("opacity").At(1000)->Value()), 50.0f);
}

} // namespace

namespace {

// Builds one entry for each type in the editor table: its readable type name and a
// default-constructed descriptor wrapped the way a row holds it. The table is walked at compile
// time through the index sequence.
template <std::size_t... I>
std::vector<std::pair<std::string, boost::any>> AllDescriptors(std::index_sequence<I...>)
{
    using kesp::ui::test::EditorTable;
    return {{boost::core::demangle(typeid(typename std::tuple_element_t<I, EditorTable>::descriptor).name()),
             boost::any(typename std::tuple_element_t<I, EditorTable>::descriptor{})}...};
}

TEST(ClipboardProperty, TheNineteenValueEditorsAreCopyableAndNoOther)
{
    // The expected set is written out by name, so an editor added to the table counts as not
    // copyable until it is listed here.
    const std::set<std::string> copyable{
        "BooleanEditor",         "LineEditor",        "MultiLineEditor",  "FilePathEditor", "DirectoryPathEditor",
        "OrientationEditor",     "IntegerListEditor", "LayerListEditor",  "FloatEditor",    "IntegerEditor",
        "UnsignedIntegerEditor", "AngleEditor",       "Point2DEditor",    "Point3DEditor",  "Vector3DEditor",
        "Scale3DLinkedEditor",   "ColorEditor",       "MotionPathEditor", "Matrix4x4Editor"};
    // A name entered twice would silently shrink the set, and this check shows it.
    ASSERT_EQ(copyable.size(), 19u);
    std::size_t found = 0;
    for (const auto& [name, descriptor] :
         AllDescriptors(std::make_index_sequence<std::tuple_size_v<kesp::ui::test::EditorTable>>())) {
        // Keeps what follows the last colon of the qualified name. Without a colon, npos + 1 wraps
        // to 0 and the whole name is used.
        const std::string shortName = name.substr(name.rfind(':') + 1);
        const bool expected = copyable.count(shortName) != 0;
        found += expected ? 1 : 0;
        EXPECT_EQ(Paste::IsClipboardProperty(descriptor), expected) << name;
    }
    // A listed name that matches no table entry would never be tested in the loop; the count
    // reveals it.
    EXPECT_EQ(found, copyable.size()) << "every copyable editor is in the table";
    // An empty descriptor is what a group row has, and such a row carries no value to copy.
    EXPECT_FALSE(Paste::IsClipboardProperty(boost::any()));
}

class PropertyPasteCases : public PasteUtilitiesTest {
protected:
    std::shared_ptr<TreeItem> MaskRow(const std::shared_ptr<ledra::Mask>& mask, const std::string& key) const
    {
        return model->ItemForKey(TreeItem::MakePropertyKey(mask->ID(), key));
    }

    // Builds clipboard content by hand. The key times are offsets from the playhead, as a real
    // copy would store them, and without keys the property is purely static.
    static std::shared_ptr<ledra::PropertyManager> Copied(
        const std::string& name, const ledra::PropertyValue& value,
        const std::vector<std::pair<int, ledra::PropertyValue>>& keys = {})
    {
        const auto manager = ledra::PropertyManager::Create();
        // The property has to exist before its key frame list can be filled below.
        manager->CreateProperty(name, value, 0, nullptr);
        for (const auto& [time, keyValue] : keys)
            manager->KeyFrames(name).Add(ledra::KeyFrame::Create(time, keyValue, ledra::KeyFrame::TemporalLinear));
        return manager;
    }
};

// A single copied property is not paired by number but goes onto every selected row.
TEST_F(PropertyPasteCases, OnePropertyGoesOntoEveryRowAndEachKeyAndRowIsNotedOnce)
{
    const auto second = AddLayer(ledra::TextLayer::Create(L"Second", 200, 50, 0, 100));
    Stack().clear();
    model->SetPlayheadFrame(25, false); // 1000 ms
    SelectRows({Row(layer, "opacity"), Row(text, "opacity"), Row(second, "opacity")});
    QHash<int, QList<qvtl::QvID>> created;
    Paste::PasteProperties(model, {Copied("opacity_x_3", 10.0f, {{0, 10.0f}, {400, 20.0f}})}, created);
    // Each layer gets keys at 1000 + 0 and 1000 + 400 ms.
    for (const auto& owner : {ledra::LayerPtr(layer), ledra::LayerPtr(text), second})
        EXPECT_EQ(Times(owner, "opacity"), (std::vector<int>{1000, 1400}));
    // Two keys on each of three rows give six identifiers, while a row that received two keys is
    // still reported once.
    EXPECT_EQ(created.value(TypeKeyFrame).size(), 6) << "one per pasted key";
    EXPECT_EQ(created.value(TypePropertyRow).size(), 3) << "each row once";
    EXPECT_EQ(Stack().count(), 1);
}

TEST_F(PropertyPasteCases, SeveralPairByRowNumberAndExtraNamesOrRowsAreIgnored)
{
    // The expected pairing is not stored here; the loop works it out by sorting the rows and the
    // copied names in the same way as the paste must.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, float>> copied; // name, value
        std::vector<std::string> rows; // of a new layer
    };
    const std::vector<Case> cases{
        {"rows 5 and 9 onto two rows: the lower number on the upper row",
         {{"a_x_9", 70.0f}, {"b_x_5", 0.5f}},
         {"opacity", "rotationZ"}},
        {"three copied onto two rows: the third is ignored",
         {{"a_x_1", 11.0f}, {"b_x_2", 22.0f}, {"c_x_3", 33.0f}},
         {"opacity", "rotationZ"}},
        {"two copied onto three rows: the third row is left",
         {{"a_x_1", 11.0f}, {"b_x_2", 22.0f}},
         {"opacity", "rotationZ", "rotationX"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const auto target = AddLayer(ledra::TextLayer::Create(L"Target", 200, 50, 0, 100));
        std::vector<std::shared_ptr<TreeItem>> rows;
        for (const std::string& key : each.rows)
            rows.push_back(Row(target, key));
        SelectRows(rows);
        // Sorting has to follow SelectRows, which renumbers the tree; before that the new layer's
        // rows may have no usable order.
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->Order() < b->Order(); });
        std::vector<std::pair<std::string, float>> copied = each.copied;
        // Compares the trailing numbers as text, which is right only while they have one digit:
        // "_10" would sort before "_9".
        std::sort(copied.begin(), copied.end(), [](const auto& a, const auto& b) {
            return a.first.substr(a.first.rfind('_')) < b.first.substr(b.first.rfind('_'));
        });
        // Remembers the values before the paste, since a row without a partner must keep the one
        // it had.
        std::vector<float> before;
        for (const auto& row : rows)
            before.push_back(boost::get<float>(target->Properties()->StaticValue(row->PropertyKey())));
        const auto manager = ledra::PropertyManager::Create();
        for (const auto& [name, value] : each.copied)
            manager->CreateProperty(name, ledra::PropertyValue(value), 0, nullptr);
        QHash<int, QList<qvtl::QvID>> created;
        Paste::PasteProperties(model, {manager}, created);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const float now = boost::get<float>(target->Properties()->StaticValue(rows[i]->PropertyKey()));
            // Rows beyond the copied properties are compared with their old value. In the third
            // case i = 2 has no partner, so the third row must be unchanged.
            EXPECT_FLOAT_EQ(now, i < copied.size() ? copied[i].second : before[i]) << rows[i]->PropertyKey();
        }
    }
}

TEST_F(PropertyPasteCases, AComboTakesOnlyItsEntriesAndARowThatCannotAnimateTakesTheStaticValue)
{
    // The mask's feather mode: a combo of 0, 1 and 2 that is never animated.
    const auto mask = masks[0];
    const auto feather = MaskRow(mask, "featherMode");
    ASSERT_TRUE(feather);
    ASSERT_TRUE(boost::any_cast<kivo::IntegerListEditor>(&feather->Editor()));
    // If the mode were 1 already, the first case would pass without anything being pasted.
    ASSERT_NE(boost::get<int>(mask->Properties()->StaticValue("featherMode")), 1);
    struct Case {
        const char* name;
        int value;
        std::vector<std::pair<int, ledra::PropertyValue>> keys;
        int after;
    };
    // The cases share one mask and build on each other. The first sets 1, the second must leave
    // that 1 in place, and the third must give the static 0 and neither of its keyed values 2 and
    // 1.
    const std::vector<Case> cases{
        {"1 is an entry", 1, {}, 1},
        {"5 is none: skipped", 5, {}, 1},
        {"keyed, onto a row that cannot animate: the static value", 0, {{0, 2}, {400, 1}}, 0},
    };
    model->SetPlayheadFrame(25, false);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        SelectRows({feather});
        QHash<int, QList<qvtl::QvID>> created;
        Paste::PasteProperties(model, {Copied("featherMode_x_4", each.value, each.keys)}, created);
        EXPECT_EQ(boost::get<int>(mask->Properties()->StaticValue("featherMode")), each.after);
        // Checked after every case, because the keyed case would otherwise animate a property that
        // cannot be animated.
        EXPECT_TRUE(mask->Properties()->KeyFrames("featherMode").IsEmpty());
        EXPECT_TRUE(created.value(TypeKeyFrame).isEmpty());
    }
}

TEST_F(PropertyPasteCases, AScaleBringsItsLinkFlagButNeverItsKeys)
{
    const auto row = Row(text, "scale");
    ASSERT_TRUE(row);
    // The pointer form of the cast gives null for another editor type, so a changed editor fails
    // the assertion instead of throwing.
    const auto* editor = boost::any_cast<kivo::Scale3DLinkedEditor>(&row->Editor());
    ASSERT_TRUE(editor);
    // The flag is a separate property of the layer, and its key is taken from the editor instead
    // of being written out here.
    const std::string flag = editor->key;
    const bool linked = boost::get<bool>(text->Properties()->StaticValue(flag));
    const ledra::Scale3D scale{2.0f, 3.0f, 4.0f};
    const auto manager = Copied("scale_x_6", scale, {{0, scale}});
    // The opposite of the present flag, so the paste has something to change and the undo
    // something to restore.
    manager->CreateProperty("scale_x_6Linked", ledra::PropertyValue(!linked), 0, nullptr);
    // A key on the flag is added only to show that it is dropped while the scale's own key is
    // pasted.
    manager->KeyFrames("scale_x_6Linked")
        .Add(ledra::KeyFrame::Create(0, ledra::PropertyValue(linked), ledra::KeyFrame::TemporalConstant));
    model->SetPlayheadFrame(25, false);
    SelectRows({row});
    QHash<int, QList<qvtl::QvID>> created;
    Paste::PasteProperties(model, {manager}, created);
    EXPECT_EQ(boost::get<bool>(text->Properties()->StaticValue(flag)), !linked);
    EXPECT_TRUE(text->Properties()->KeyFrames(flag).IsEmpty()) << "the link flag's keys are never pasted";
    ASSERT_EQ(Times(text, "scale"), (std::vector<int>{1000}));
    const auto pasted = boost::get<ledra::Scale3D>(text->Properties()->KeyFrames("scale").At(1000)->Value());
    EXPECT_DOUBLE_EQ(pasted.y, 3.0);
    // The scale and its flag change together, so one undo must restore both.
    EXPECT_EQ(Stack().count(), 1);
    Stack().undo();
    EXPECT_EQ(boost::get<bool>(text->Properties()->StaticValue(flag)), linked);
    EXPECT_TRUE(Times(text, "scale").empty());

    // The copy side: a scale row brings its flag as "<name>Linked".
    composition::CompositionTools::RenumberTree(*model);
    const auto clipboard = Paste::BuildPropertyClipboard(model, {row}, {});
    ASSERT_TRUE(clipboard);
    const auto names = clipboard->PropertyNames();
    // A single row gives two properties here: the scale and its flag.
    ASSERT_EQ(names.size(), 2u);
    const std::string name = "scale_" + text->ID().ToStdString() + "_" + std::to_string(row->Order());
    EXPECT_TRUE(clipboard->HasProperty(name));
    EXPECT_EQ(boost::get<bool>(clipboard->StaticValue(name + "Linked")), linked);
}

// The clipboard has one time origin for all rows, so the distance between keys of different layers
// is kept even when the layers start at different times.
TEST_F(PropertyPasteCases, CopiedTimesCountFromTheEarliestKeyOnTheTimelineAndNothingCopyableGivesNull)
{
    // A layer starting at frame 25 (1000 ms) keyed at 0 ms, `layer` keyed at 1500 ms: on the
    // timeline the late layer's key comes first.
    const auto late = AddLayer(ledra::TextLayer::Create(L"Late", 200, 50, 25, 100));
    Key(late, "opacity", 0, 5.0f);
    // On the timeline this key is at 1500 ms and the late layer's at 1000 + 0. By layer time alone
    // their distance would wrongly be 1500.
    Key(layer, "opacity", 1500, 15.0f);
    std::set<std::shared_ptr<ledra::KeyFrame>> selected;
    for (const auto& owner : {late, ledra::LayerPtr(layer)})
        for (const auto& keyFrame : owner->Properties()->KeyFrames("opacity"))
            selected.insert(keyFrame);
    const auto lateRow = Row(late, "opacity");
    const auto earlyRow = Row(layer, "opacity");
    const auto clipboard = Paste::BuildPropertyClipboard(model, {lateRow, earlyRow}, selected);
    ASSERT_TRUE(clipboard);
    const auto nameOf = [](const std::shared_ptr<ledra::AbstractLayer>& owner, const std::shared_ptr<TreeItem>& row) {
        return "opacity_" + owner->ID().ToStdString() + "_" + std::to_string(row->Order());
    };
    EXPECT_EQ(clipboard->KeyFrames(nameOf(late, lateRow)).Locations(), (std::vector<int>{0}));
    // The common origin is 1000 ms, the late layer's key, so this one is stored at 1500 - 1000 =
    // 500.
    EXPECT_EQ(clipboard->KeyFrames(nameOf(layer, earlyRow)).Locations(), (std::vector<int>{500}));

    // A group row carries no value: nothing to copy.
    const auto group = earlyRow->Parent();
    // Confirms that the parent really is a row without an editor; otherwise the null result below
    // would prove nothing about group rows.
    ASSERT_TRUE(group && group->Editor().empty());
    EXPECT_FALSE(Paste::BuildPropertyClipboard(model, {group}, {}));
    // Selected key frames alone are not enough: without a row there is no property to store them
    // under, and the result is null.
    EXPECT_FALSE(Paste::BuildPropertyClipboard(model, {}, selected));
}

} // namespace
