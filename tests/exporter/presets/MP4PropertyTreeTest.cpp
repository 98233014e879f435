/*
 * Checks that the rows built for an MP4 preset's settings stay in step with the stored values.
 * CreatePropertyTree gives a root with a video and an audio section, and the helpers find rows by
 * key and read limits from an editor or from the properties. An edit takes two steps:
 * SetStaticValue stores the value, then OnPropertyChanged, given just the key, carries it to the
 * rows and reports them in two optional sets. The caller must hold the root, since without it a
 * change reaches no rows.
 */
#include "exporter/presets/MP4ExportPreset.h"

#include "engines/kivo/EditorDescriptors.h"
#include "inspector/TreeItem.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>
#include <boost/variant/get.hpp>

#include <string>
#include <vector>

using namespace kesp::ui::exporter;
using kesp::ui::common::TreeItem;

namespace {

// Keeps the order of the children, so comparing the result with a list checks order as well as
// content.
QStringList Labels(const std::shared_ptr<TreeItem>& row)
{
    QStringList labels;
    for (const auto& child : row->Children())
        labels << child->Label();
    return labels;
}

// Searches the direct children and returns the first match. A missing key records a non-fatal
// failure and gives null; callers here dereference the result at once, so the key has to exist in
// the given section.
std::shared_ptr<TreeItem> Row(const std::shared_ptr<TreeItem>& section, const std::string& key)
{
    for (const auto& child : section->Children()) {
        if (child->PropertyKey() == key)
            return child;
    }
    ADD_FAILURE() << "no row " << key;
    return nullptr;
}

// Reads the limits the row's editor offers. The pointer form of any_cast gives null instead of
// throwing when the editor has another type, and (-2, -2) then turns up as a mismatch in the
// caller's comparison.
std::pair<int, int> BitRateLimits(const std::shared_ptr<TreeItem>& row)
{
    const auto* editor = boost::any_cast<kesp::ui::kivo::BitRateEditor>(&row->Editor());
    return editor ? std::make_pair(int(editor->minimum), int(editor->maximum)) : std::make_pair(-2, -2);
}

// Reads the limits held by the properties, the counterpart of BitRateLimits, so comparing the two
// shows whether value and editor agree. boost::get throws if a bound is not an int.
std::pair<int, int> Range(const MP4ExportPreset& preset, const std::string& key)
{
    const auto range = preset.Properties()->Range(key);
    return {boost::get<int>(range.minimum), boost::get<int>(range.maximum)};
}

} // namespace

TEST(MP4PropertyTree, SectionsAndRowsInOrder)
{
    MP4ExportPreset preset;
    const auto root = preset.CreatePropertyTree();
    ASSERT_TRUE(root);
    ASSERT_EQ(root->Children().size(), 2u);
    const auto video = root->Children()[0];
    const auto audio = root->Children()[1];
    EXPECT_EQ(video->Label(), QStringLiteral("Video"));
    EXPECT_EQ(video->PropertyKey(), "exportVideo");
    // 1027 is 1024 + 3: a section carries the same 3 as its rows below, plus one more bit.
    EXPECT_EQ(video->ItemFlags(), 1027);
    EXPECT_EQ(audio->Label(), QStringLiteral("Audio"));
    EXPECT_EQ(audio->PropertyKey(), "exportAudio");
    EXPECT_EQ(audio->ItemFlags(), 1027);
    EXPECT_EQ(Labels(video),
              QStringList({"Codec", "Dimensions", "Scale Mode", "Frame Rate", "Aspect Ratio", "Profile", "Level",
                           "Encoding", "Bitrate", "Target Bitrate", "Max. Bitrate"}));
    EXPECT_EQ(Labels(audio), QStringList({"Codec", "Channels", "Sample Rate", "Bitrate"}));
    for (const auto& section : {video, audio}) {
        for (const auto& row : section->Children()) {
            EXPECT_EQ(row->ItemFlags(), 3) << row->Label().toStdString();
            EXPECT_EQ(row->OwnerID(), section->OwnerID());
            EXPECT_TRUE(row->IsEnabled());
        }
    }
    // The pointer leads into the any held by the row, not to a copy. It outlives the temporary
    // shared_ptr from Row because root still keeps the rows alive.
    const auto* codec = boost::any_cast<kesp::ui::kivo::PlaceHolderEditor>(&Row(video, "videoCodec")->Editor());
    ASSERT_TRUE(codec);
    EXPECT_EQ(codec->text, QStringLiteral("H.264"));
    const auto* dimensions = boost::any_cast<kesp::ui::kivo::DimensionsEditor>(&Row(video, "width")->Editor());
    ASSERT_TRUE(dimensions);
    EXPECT_EQ(dimensions->minimumWidth, 1);
    EXPECT_EQ(dimensions->maximumWidth, MaxExportWidth());
    EXPECT_EQ(dimensions->heightKey, "height");
    EXPECT_EQ(dimensions->linkedKey, "widthAndHeightAreLinked");
    const auto* levels = boost::any_cast<kesp::ui::kivo::IntegerListEditor>(&Row(video, "h264_level")->Editor());
    ASSERT_TRUE(levels);
    // This check is fatal because positions 7 and 15 are read next, and 15 is the last position of
    // 16 entries.
    ASSERT_EQ(levels->entries.size(), 16u);
    EXPECT_EQ(levels->entries[7].text, QStringLiteral("3.0"));
    EXPECT_EQ(levels->entries[15].value, 15);
    const auto* rates = boost::any_cast<kesp::ui::kivo::IntegerListEditor>(&Row(audio, "aac_sampleRate")->Editor());
    ASSERT_TRUE(rates);
    ASSERT_EQ(rates->entries.size(), MP4ExportPreset::SupportedSampleRates().size());
    EXPECT_EQ(rates->entries.back().text, QStringLiteral("%1 Hz").arg(MP4ExportPreset::SupportedSampleRates().back()));
    const auto* audioRates = boost::any_cast<kesp::ui::kivo::IntegerListEditor>(&Row(audio, "aac_bitRate")->Editor());
    ASSERT_TRUE(audioRates);
    ASSERT_FALSE(audioRates->entries.empty());
    EXPECT_EQ(audioRates->entries.front().text, QStringLiteral("32 Kbps"));

    // The new tree starts in the state of the values: variable mode shows target and maximum.
    EXPECT_FALSE(Row(video, "h264_bitRate")->IsVisible());
    EXPECT_TRUE(Row(video, "h264_targetBitRate")->IsVisible());
    EXPECT_TRUE(Row(video, "h264_maxBitRate")->IsVisible());
    EXPECT_EQ(BitRateLimits(Row(video, "h264_bitRate")), Range(preset, "h264_bitRate"));
}

TEST(MP4PropertyTree, EditsUpdateTheRows)
{
    MP4ExportPreset preset;
    auto& p = *preset.Properties();
    const auto root = preset.CreatePropertyTree();
    const auto video = root->Children()[0];
    const auto audio = root->Children()[1];

    // Variable to constant: the three bit-rate rows change visibility.
    ExportPreset::TreeRows visibility;
    ExportPreset::TreeRows changed;
    p.SetStaticValue("h264_bitRateMode", 0);
    // The call receives only the key, so the value has to be stored before it. Rows shown or
    // hidden go into the first set, and the second stays empty here.
    preset.OnPropertyChanged("h264_bitRateMode", &visibility, &changed);
    EXPECT_EQ(visibility,
              ExportPreset::TreeRows(
                  {Row(video, "h264_bitRate"), Row(video, "h264_targetBitRate"), Row(video, "h264_maxBitRate")}));
    EXPECT_TRUE(changed.empty());
    EXPECT_TRUE(Row(video, "h264_bitRate")->IsVisible());
    EXPECT_FALSE(Row(video, "h264_maxBitRate")->IsVisible());
    // The same mode again: the bit-rate row's visibility did not change.
    visibility.clear();
    preset.OnPropertyChanged("h264_bitRateMode", &visibility, nullptr);
    // Two rows are reported although the mode stayed the same, so being in this set does not prove
    // that a row flipped.
    EXPECT_EQ(visibility.size(), 2u);
    EXPECT_EQ(visibility.count(Row(video, "h264_bitRate")), 0u);

    // A lower level renews the bit-rate limits of the properties and of their editors.
    const auto before = Range(preset, "h264_bitRate");
    p.SetStaticValue("h264_level", 4);
    changed.clear();
    preset.OnPropertyChanged("h264_level", nullptr, &changed);
    const auto expected = MP4ExportPreset::BitRateRange(2, 4);
    const std::pair<int, int> limits{boost::get<int>(expected.minimum), boost::get<int>(expected.maximum)};
    // Without this check the comparisons below could pass with limits that were never renewed.
    EXPECT_NE(limits, before);
    for (const char* key : {"h264_bitRate", "h264_targetBitRate", "h264_maxBitRate"}) {
        EXPECT_EQ(Range(preset, key), limits) << key;
        EXPECT_EQ(BitRateLimits(Row(video, key)), limits) << key;
        EXPECT_EQ(changed.count(Row(video, key)), 1u) << key;
    }
    EXPECT_EQ(changed.size(), 3u);

    // Video off disables every row under "Video", the codec placeholder too; audio is untouched.
    p.SetStaticValue("exportVideo", false);
    changed.clear();
    preset.OnPropertyChanged("exportVideo", nullptr, &changed);
    // Constant mode is still set, so the hidden maximum row is among those counted: a row is
    // disabled whether or not it is visible.
    EXPECT_EQ(changed.size(), video->Children().size());
    for (const auto& row : video->Children())
        EXPECT_FALSE(row->IsEnabled()) << row->Label().toStdString();
    for (const auto& row : audio->Children())
        EXPECT_TRUE(row->IsEnabled()) << row->Label().toStdString();
    p.SetStaticValue("exportVideo", true);
    preset.OnPropertyChanged("exportVideo", nullptr, nullptr);
    EXPECT_TRUE(Row(video, "videoCodec")->IsEnabled());

    // Other keys change nothing.
    changed.clear();
    visibility.clear();
    preset.OnPropertyChanged("scaleMode", &visibility, &changed);
    EXPECT_TRUE(changed.empty() && visibility.empty());
}

TEST(MP4PropertyTree, NothingHappensOnceTheTreeIsGone)
{
    MP4ExportPreset preset;
    std::shared_ptr<TreeItem> row;
    {
        const auto root = preset.CreatePropertyTree();
        // Holding one row does not keep the tree in use: root is released at the end of this
        // block, and the preset then finds no rows to update.
        row = root->Children()[0]->Children()[0];
    }
    preset.Properties()->SetStaticValue("exportVideo", false);
    ExportPreset::TreeRows changed;
    preset.OnPropertyChanged("exportVideo", nullptr, &changed);
    EXPECT_TRUE(changed.empty());
    EXPECT_TRUE(row->IsEnabled());
    // A clone has no tree of its own.
    const auto clone = preset.Clone();
    clone->OnPropertyChanged("exportVideo", nullptr, &changed);
    EXPECT_TRUE(changed.empty());
}
