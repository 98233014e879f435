/*
 * Checks the rows that a factory builds for clips, tracks and masks: which rows and groups there
 * are, their order, keys, flags, editors and links, and the translation of their texts. The tests
 * create an object, have the factory build a row tree from it and find the parts by label with two
 * small helpers. Keys start with the object's identifier, so the expected ones are put together
 * from it. Texts are fixed when a row is built, so the translation test builds its rows anew for
 * each comparison.
 */
#include "sequence/SequenceFactory.h"

#include "common/DataType.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "tests/composition/groups/GroupRowText.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kesp;
using ui::common::TreeItem;
using ui::sequence::SequenceFactory;

std::vector<std::string> Labels(const std::shared_ptr<TreeItem>& row)
{
    std::vector<std::string> labels;
    for (const auto& child : row->Children())
        labels.push_back(child->Label().toStdString());
    return labels;
}

// Searches the direct children only and returns the first match, or null when the label is
// missing. Calls are nested to go down a level, and the row passed in must not be null.
std::shared_ptr<TreeItem> Child(const std::shared_ptr<TreeItem>& row, const std::string& label)
{
    for (const auto& child : row->Children())
        if (child->Label().toStdString() == label)
            return child;
    return nullptr;
}

struct ClipOrder {
    const char* name;
    // A plain function pointer, so the lambdas in the value list must not capture anything. The
    // text and grade makers ignore the asset they are given.
    std::shared_ptr<ledra::AbstractSequenceObject> (*make)(const std::shared_ptr<ledra::AbstractAsset>&);
    std::vector<std::string> groups;
};

class SequenceClipRowsTest : public ::testing::TestWithParam<ClipOrder> { };

TEST_P(SequenceClipRowsTest, GroupsComeInTheOrderOfTheClipsKind)
{
    const ClipOrder row = GetParam();
    ledra::AssetList assets;
    const auto plane = ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
    assets.All().PushBack(plane);
    const auto clip = row.make(plane);
    const auto item = SequenceFactory::VisualClipItem(clip, &assets);
    EXPECT_EQ(item->Kind(), ui::common::TypeVisualClip);
    // 4099 is 4096 + 2 + 1; the whole set of flags is compared, so an added one fails the test.
    EXPECT_EQ(item->ItemFlags(), 4099);
    // The order is part of the check: an asset clip has Masks and Dazezov ahead of Transform,
    // while text and grade clips have them last.
    EXPECT_EQ(Labels(item), row.groups) << row.name;
    // A plane is no media: no "Use Proxy".
    EXPECT_EQ(Labels(Child(item, "Clip Properties")), (std::vector<std::string>{"Blend", "Motion Blur"})) << row.name;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SequenceClipRowsTest,
    ::testing::Values(
        ClipOrder{
            "asset",
            [](const std::shared_ptr<ledra::AbstractAsset>& asset) -> std::shared_ptr<ledra::AbstractSequenceObject> {
                return ledra::AssetVisualObject::Create(asset);
            },
            {"Clip Properties", "Masks", "Dazezov", "Transform", "Behaviors"}},
        ClipOrder{"text",
                  [](const std::shared_ptr<ledra::AbstractAsset>&) -> std::shared_ptr<ledra::AbstractSequenceObject> {
                      return ledra::TextVisualObject::Create();
                  },
                  {"Clip Properties", "Transform", "Behaviors", "Masks", "Dazezov"}},
        ClipOrder{"grade",
                  [](const std::shared_ptr<ledra::AbstractAsset>&) -> std::shared_ptr<ledra::AbstractSequenceObject> {
                      return ledra::GradeVisualObject::Create(20, 10);
                  },
                  {"Clip Properties", "Transform", "Behaviors", "Masks", "Dazezov"}}));

TEST(SequenceFactory, ClipRowsCarryKeysFlagsAndEditors)
{
    const auto plane = ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
    const auto clip = ledra::AssetVisualObject::Create(plane);
    // Built without an asset list, which the factory has to accept for a clip.
    const auto item = SequenceFactory::VisualClipItem(clip, nullptr);
    const std::string id = clip->ID().ToStdString();

    const auto transform = Child(item, "Transform");
    ASSERT_TRUE(transform);
    // Group keys join the identifier and the name directly, while the keys of the rows inside have
    // an underscore between them, as in _opacity.
    EXPECT_EQ(transform->GroupKey(), id + "transform");
    EXPECT_EQ(transform->Kind(), 2102);
    EXPECT_EQ(
        Labels(transform),
        (std::vector<std::string>{"Anchor Point", "Position", "Scale", "Scale Linked", "Rotation (Z)", "Opacity"}));
    // 11 is 8 + 2 + 1 and is compared whole. For Opacity only the two lowest bits are looked at,
    // so its other flags may differ.
    EXPECT_EQ(Child(transform, "Scale Linked")->ItemFlags(), 11);
    EXPECT_EQ(Child(transform, "Opacity")->ItemFlags() & 3, 3);
    EXPECT_EQ(Child(transform, "Opacity")->Key(), id + "_opacity");
    EXPECT_EQ(Child(item, "Masks")->GroupKey(), id + "masks");
    EXPECT_EQ(Child(item, "Dazezov")->Kind(), 2104);
    EXPECT_EQ(Child(item, "Behaviors")->Kind(), 2113);

    const auto properties = Child(item, "Clip Properties");
    EXPECT_EQ(properties->Kind(), 2101);
    const auto blend = Child(properties, "Blend");
    EXPECT_EQ(blend->Key(), id + "_2256");
    EXPECT_EQ(blend->ItemFlags(), 2);
    // Casting to a reference avoids a copy of the editor and throws if the row carries another
    // type of editor.
    const auto& choices = boost::any_cast<const ui::kivo::IntegerListEditor&>(blend->Editor()).entries;
    ASSERT_EQ(choices.size(), 20u);
    EXPECT_EQ(choices.front().text, "Normal");
    // The stored value is independent of the place in the list: Subtract is the last of 20 entries
    // and has the value 13.
    for (const auto& [label, value] : {std::pair<const char*, int>{"Add", 2}, {"Subtract", 13}, {"Dissolve", 1}})
        for (const auto& choice : choices)
            if (choice.text == label) {
                EXPECT_EQ(choice.value, value) << label;
            }
    EXPECT_EQ(choices.back().text, "Subtract");
}

TEST(SequenceFactory, TrackAndMaskRows)
{
    const auto video = ledra::VideoTrack::Create(L"Video 1");
    const auto videoRow = SequenceFactory::VideoTrackItem(video);
    EXPECT_EQ(videoRow->Label(), "Video 1");
    EXPECT_EQ(Labels(videoRow), std::vector<std::string>{"Visible"});
    EXPECT_EQ(videoRow->Children().front()->Key(), video->ID().ToStdString() + "_1901");

    // Audio tracks store their level as "volume" and their balance as "pan".
    const auto audio = ledra::AudioTrack::Create(L"Audio 1");
    const auto audioRow = SequenceFactory::AudioTrackItem(audio);
    EXPECT_EQ(Labels(audioRow), (std::vector<std::string>{"Muted", "Solo", "Level", "Balance"}));
    const std::string audioId = audio->ID().ToStdString();
    // In the order of the labels above, because the loop compares by position. The two switches
    // are keyed by number and have flags 2; level and balance are keyed by name and have flags 3.
    const std::vector<std::pair<std::string, int>> audioRows = {
        {audioId + "_2001", 2}, {audioId + "_2002", 2}, {audioId + "_volume", 3}, {audioId + "_pan", 3}};
    for (std::size_t i = 0; i < audioRows.size(); ++i) {
        EXPECT_EQ(audioRow->Children()[i]->Key(), audioRows[i].first);
        EXPECT_EQ(audioRow->Children()[i]->ItemFlags(), audioRows[i].second) << audioRows[i].first;
    }
    // The balance editor spans the stored range.
    const auto& balance = boost::any_cast<const ui::common::FloatEditor&>(audioRow->Children()[3]->Editor());
    EXPECT_FLOAT_EQ(balance.minimum, -1.0f);
    EXPECT_FLOAT_EQ(balance.maximum, 1.0f);
    const auto master = ledra::AudioTrack::CreateMaster(L"Master");
    const auto masterRow = SequenceFactory::AudioTrackItem(master);
    // The master has no switches and no balance, but its level is keyed in the same way as on
    // other tracks.
    EXPECT_EQ(Labels(masterRow), std::vector<std::string>{"Level"});
    EXPECT_EQ(masterRow->Children().front()->Key(), master->ID().ToStdString() + "_volume");

    const auto mask = ledra::Mask::Create(qvtl::QvID::Generate(), L"Mask");
    const auto maskRow = SequenceFactory::MaskItem(mask);
    EXPECT_EQ(Labels(maskRow), (std::vector<std::string>{"Color", "Inverted", "Blend", "Shape", "Transform"}));
    EXPECT_EQ(maskRow->Children().front()->ItemFlags(), 8);
    // The search terms name Inverted and Blend only, so Color and the two groups add none.
    EXPECT_EQ(maskRow->SearchTerms(), (QStringList{"Inverted", "Blend"}));
    const auto maskTransform = Child(maskRow, "Transform");
    EXPECT_EQ(
        Labels(maskTransform),
        (std::vector<std::string>{"Path", "Opacity", "Anchor Point", "Position", "Scale", "Scale Linked", "Rotation"}));
    EXPECT_EQ(Labels(Child(maskRow, "Shape")),
              (std::vector<std::string>{"Expansion", "Feather", "Feather Strength", "Roundness"}));
    EXPECT_EQ(Child(maskTransform, "Scale Linked")->ItemFlags(), 11);
}

TEST(SequenceFactory, TheScaleRowsOfEachTransformAreLinkedWithEachOtherOnly)
{
    const auto plane = ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
    const auto clip = ledra::AssetVisualObject::Create(plane);
    const auto mask = ledra::Mask::Create(qvtl::QvID::Generate(), L"Mask");
    // Only the Transform groups are kept; the pointers to the clip and mask rows they came from
    // are temporaries that end with the statement.
    const auto clipTransform = Child(SequenceFactory::VisualClipItem(clip, nullptr), "Transform");
    const auto maskTransform = Child(SequenceFactory::MaskItem(mask), "Transform");
    for (const auto& transform : {clipTransform, maskTransform}) {
        ASSERT_TRUE(transform);
        EXPECT_FALSE(transform->Parent()) << "a group comes without a parent";
        for (const auto& row : transform->Children()) {
            EXPECT_EQ(row->Parent(), transform) << row->Key();
            const auto links = row->LinkedItems();
            const std::string label = row->Label().toStdString();
            // Each of the pair lists exactly the other one of its own transform. Pointers are
            // compared, so a link to the equally named row of the other transform would fail.
            if (label == "Scale")
                EXPECT_EQ(links, std::vector<std::shared_ptr<TreeItem>>{Child(transform, "Scale Linked")});
            else if (label == "Scale Linked")
                EXPECT_EQ(links, std::vector<std::shared_ptr<TreeItem>>{Child(transform, "Scale")});
            else
                EXPECT_TRUE(links.empty()) << label;
        }
    }
}

// Row labels, list choices and units are translated in the factory's class; a translator coming
// or going changes the rows built after it.
TEST(SequenceFactory, ChoicesAndUnitsFollowTheTranslatorsOfTheirBuild)
{
    const auto plane = ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
    const auto visual = ledra::AssetVisualObject::Create(plane);
    const auto audio = ledra::AssetAudioObject::Create(plane);
    const auto mask = ledra::Mask::Create(qvtl::QvID::Generate(), L"Mask");
    // EXPECT_TRUE records a failure but goes on, so the null test is needed before the editor is
    // read.
    const auto choice = [](const std::shared_ptr<TreeItem>& row, int index) {
        EXPECT_TRUE(row);
        if (!row)
            return std::string();
        const auto& entries = boost::any_cast<const ui::kivo::IntegerListEditor&>(row->Editor()).entries;
        return entries.at(std::size_t(index)).text.toStdString();
    };
    // text builds the row again at each call, so its result depends on the translators installed
    // at that moment; plain is what it gives without one.
    struct Probe {
        const char* name;
        std::function<std::string()> text;
        std::string plain;
    };
    // The lambdas hold references to the clips, the mask and choice, so the list must not outlive
    // this test.
    const std::vector<Probe> probes = {
        {"blend label",
         [&] { return Labels(Child(SequenceFactory::VisualClipItem(visual, nullptr), "Clip Properties")).at(0); },
         "Blend"},
        {"blend choice",
         [&] {
             return choice(
                 Child(SequenceFactory::VisualClipItem(visual, nullptr), "Clip Properties")->Children().front(), 1);
         },
         "Add"},
        {"first blend choice",
         [&] {
             return choice(
                 Child(SequenceFactory::VisualClipItem(visual, nullptr), "Clip Properties")->Children().front(), 0);
         },
         "Normal"},
        {"feather choice", [&] { return choice(Child(Child(SequenceFactory::MaskItem(mask), "Shape"), "Feather"), 0); },
         "Both"},
        {"level unit",
         [&] {
             const auto level = Child(Child(SequenceFactory::AudioClipItem(audio, nullptr), "Properties"), "Level");
             EXPECT_TRUE(level);
             return level ? boost::any_cast<const ui::common::FloatEditor&>(level->Editor()).suffix.toStdString()
                          : std::string();
         },
         "dB"},
    };
    // Normal is not in the list, so it has to come through unmarked while Blend, Add, Both and dB
    // come back in angle brackets. The entries are given for the class SequenceFactory, which ties
    // the factory's lookups to that name.
    grouptest::MarkingTranslator translator({{"SequenceFactory", "Blend"},
                                             {"SequenceFactory", "Add"},
                                             {"SequenceFactory", "Both"},
                                             {"SequenceFactory", "dB"}});
    // The same probes run three times: before, during and after the installation. The first pass
    // shows that the texts start out plain, the last that no translated text was kept from the
    // second.
    for (const Probe& probe : probes)
        EXPECT_EQ(probe.text(), probe.plain) << probe.name;
    QCoreApplication::installTranslator(&translator);
    for (const Probe& probe : probes)
        EXPECT_EQ(probe.text(), probe.plain == "Normal" ? probe.plain : "<" + probe.plain + ">") << probe.name;
    // Taken out before translator goes out of scope, and so that later tests see plain texts.
    QCoreApplication::removeTranslator(&translator);
    for (const Probe& probe : probes)
        EXPECT_EQ(probe.text(), probe.plain) << probe.name;
}

} // namespace
