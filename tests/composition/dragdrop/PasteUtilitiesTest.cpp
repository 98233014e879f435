// Numbered names of duplicated layers, and copy and paste of property values, key frames and
// mask shapes between property rows of a composite shot.

#include "composition/tools/ToolsShotFixture.h"

#include "commands/InsertKeyFrameCmd.h"
#include "common/DataType.h"
#include "common/MimeFormat.h"
#include "composition/dragdrop/DuplicateUtilities.h"
#include "composition/dragdrop/PasteUtilities.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/TreeItem.h"

#include <QMimeData>
#include <QUndoStack>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ui::common;
namespace Paste = kesp::ui::composition::PasteUtilities;
namespace Dup = kesp::ui::composition::DuplicateUtilities;
namespace ledra = kesp::ledra;

namespace {

struct NameCase {
    std::wstring name;
    std::vector<std::wstring> inUse;
    std::wstring expected;
};

TEST(UniqueName, NumbersFromTwoAndStripsBracketedNumbers)
{
    const std::vector<NameCase> cases{
        {L"Title", {}, L"Title"},
        {L"Title", {L"Title"}, L"Title[2]"},
        {L"Title", {L"Title", L"Title[2]"}, L"Title[3]"},
        {L"Title[7]", {L"Title[7]"}, L"Title[2]"},
        {L"Take [A]", {L"Take [A]"}, L"Take [A][2]"},
        {L"Shot[1] Left[3]", {L"Shot[1] Left[3]"}, L"Shot Left[2]"},
    };
    for (const NameCase& each : cases) {
        const std::set<std::wstring> names(each.inUse.begin(), each.inUse.end());
        EXPECT_EQ(Dup::UniqueName(each.name, [&names](const std::wstring& name) { return names.count(name) != 0; }),
                  each.expected)
            << QString::fromStdWString(each.name).toStdString();
    }
}

class PasteUtilitiesTest : public zdtest::ToolsShotFixture {
protected:
    std::shared_ptr<TreeItem> Row(const std::shared_ptr<ledra::AbstractLayer>& owner, const std::string& key) const
    {
        return model->ItemForKey(TreeItem::MakePropertyKey(owner->ID(), key));
    }

    /// Selects the rows, the tree numbered afresh as the paste command does.
    void SelectRows(const std::vector<std::shared_ptr<TreeItem>>& rows)
    {
        composition::CompositionTools::RenumberTree(*model);
        Selection selection;
        for (const auto& row : rows)
            selection[TypePropertyRow].append(row->ID());
        Select(selection);
    }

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
    const auto other = AddLayer(ledra::TextLayer::Create(L"title[2]", 200, 50, 0, 100));
    // Indices: layer 0, particles 1, text 2, model 3, Title 4, title[2] 5.
    const auto copies = Dup::DuplicateLayers(model, {text, other});
    ASSERT_EQ(copies.size(), 2u);
    ASSERT_EQ(shot->Layers().size(), 8u);
    EXPECT_EQ(shot->Layers().At(2), copies[0]);
    EXPECT_EQ(shot->Layers().At(3), copies[1]);
    EXPECT_EQ(shot->Layers().At(4), text);
    EXPECT_EQ(shot->Layers().At(7), other);
    EXPECT_EQ(copies[0]->Name(), L"Text[2]");
    EXPECT_EQ(copies[1]->Name(), L"title[3]");
    EXPECT_TRUE(model->Selection().value(TypeTextLayer).contains(copies[0]->ID()));
    EXPECT_EQ(Stack().count(), 1);

    // Names compare ignoring case: title[2] and title[3] are taken. Two copies of Title in a
    // row: the second sees the first's name.
    const auto again = Dup::DuplicateLayers(model, {title});
    const auto third = Dup::DuplicateLayers(model, {title});
    EXPECT_EQ(again.front()->Name(), L"Title[4]");
    EXPECT_EQ(third.front()->Name(), L"Title[5]");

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
    Key(text, "opacity", 1000 + 1000, 10.0f);
    Key(text, "opacity", 200, 30.0f);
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
    EXPECT_EQ(names.front(), "opacity_" + layer->ID().ToStdString() + "_" + std::to_string(source->Order()));
    EXPECT_EQ(clipboard->KeyFrames(names.front()).Locations(), (std::vector<int>{0, 1000}));

    model->SetPlayheadFrame(25, false); // 1000 ms
    SelectRows({Row(text, "opacity")});
    QHash<int, QList<qvtl::QvID>> created;
    Paste::PasteProperties(model, {clipboard}, created);
    EXPECT_EQ(Times(text, "opacity"), (std::vector<int>{200, 1000, 2000}));
    EXPECT_FLOAT_EQ(boost::get<float>(text->Properties()->KeyFrames("opacity").At(2000)->Value()), 80.0f);
    EXPECT_EQ(created.value(TypeKeyFrame).size(), 2);
    EXPECT_EQ(created.value(TypePropertyRow).size(), 1);
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Paste Properties"));
    Stack().undo();
    EXPECT_EQ(Times(text, "opacity"), (std::vector<int>{200, 2000}));
    EXPECT_FLOAT_EQ(boost::get<float>(text->Properties()->KeyFrames("opacity").At(2000)->Value()), 10.0f);
}

TEST_F(PasteUtilitiesTest, StaticValuesConvertKeyAnimatedRowsAndSkipWhatDoesNotFit)
{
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
        const auto target = AddLayer(ledra::TextLayer::Create(L"Target", 200, 50, 0, 100));
        if (each.targetAnimated)
            Key(target, "opacity", 0, 90.0f);
        Stack().clear();
        const auto manager = ledra::PropertyManager::Create();
        manager->CreateProperty("copied_x_1", each.copied, 0, nullptr);
        model->SetPlayheadFrame(10, false);
        SelectRows({Row(target, "opacity")});
        QHash<int, QList<qvtl::QvID>> created;
        Paste::PasteProperties(model, {manager}, created);
        EXPECT_EQ(Stack().count(), each.changes ? 1 : 0);
        if (!each.changes)
            continue;
        EXPECT_FLOAT_EQ(boost::get<float>(target->Properties()->StaticValue("opacity")), 25.0f);
        if (each.targetAnimated) {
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
    manager->CreateProperty("a_x_9", ledra::PropertyValue(75.0f), 0, nullptr);
    manager->CreateProperty("b_x_5", ledra::PropertyValue(0.5f), 0, nullptr);
    manager->CreateProperty("c_x_7Linked", ledra::PropertyValue(true), 0, nullptr);
    const auto opacity = Row(target, "opacity");
    const auto rotation = Row(target, "rotationX");
    ASSERT_TRUE(opacity && rotation);
    SelectRows({rotation, opacity});
    const auto first = opacity->Order() < rotation->Order() ? "opacity" : "rotationX";
    const auto second = opacity->Order() < rotation->Order() ? "rotationX" : "opacity";
    QHash<int, QList<qvtl::QvID>> created;
    Paste::PasteProperties(model, {manager}, created);
    EXPECT_FLOAT_EQ(boost::get<float>(target->Properties()->StaticValue(first)), 0.5f);
    EXPECT_FLOAT_EQ(boost::get<float>(target->Properties()->StaticValue(second)), 75.0f);

    const auto broken = ledra::PropertyManager::Create();
    broken->CreateProperty("a_x_1", ledra::PropertyValue(1.0f), 0, nullptr);
    broken->CreateProperty("a_x_y", ledra::PropertyValue(2.0f), 0, nullptr);
    const auto single = ledra::PropertyManager::Create();
    single->CreateProperty("only_x_3", ledra::PropertyValue(33.0f), 0, nullptr);
    Stack().clear();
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
    Selection selection{{TypePropertyRow, {source->ID()}}, {TypeKeyFrame, {keyFrame->ID()}}};
    Select(selection);
    std::unique_ptr<QMimeData> copied(composition::CompositionTools::CopyToClipboard(model));
    ASSERT_TRUE(copied);
    ASSERT_TRUE(copied->hasFormat(MimeFormat::PropertyManager()));
    SelectRows({target});
    model->SetPlayheadFrame(25, false);
    composition::CompositionTools::Paste(model, copied.get());
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Paste Properties"));
    EXPECT_EQ(Times(text, "opacity"), (std::vector<int>{1000}));
    EXPECT_FLOAT_EQ(boost::get<float>(text->Properties()->KeyFrames("opacity").At(1000)->Value()), 50.0f);
}

} // namespace
