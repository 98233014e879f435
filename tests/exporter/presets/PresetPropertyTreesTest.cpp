/*
 * Checks the setting rows of five export presets, and the rules by which one value changes others.
 * A preset builds a root with one or two sections; a test then stores values with SetStaticValue,
 * calls OnPropertyChanged with one key, and compares the stored values, the state of the rows and
 * the two reported sets with what it expects. Both sets are optional and may be null. Several
 * tests run tables of cases: where one preset serves the whole table, values carry over from case
 * to case, so the order of the cases counts. The root must stay in scope for as long as rows are
 * to react.
 */
#include "exporter/presets/AVIExportPreset.h"
#include "exporter/presets/ImageSequenceExportPreset.h"
#include "exporter/presets/MOVExportPreset.h"
#include "exporter/presets/MP4ExportPreset.h"
#include "exporter/presets/WAVExportPreset.h"

#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/EditorDescriptors.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>
#include <boost/variant/get.hpp>

#include <string>
#include <vector>

using namespace kesp::ui::exporter;
using kesp::ui::common::TreeItem;

namespace {

// Labels may repeat within a section, as "Compression" does for image sequences, so this serves to
// check the layout; single rows are looked up by key with Row.
QStringList Labels(const std::shared_ptr<TreeItem>& row)
{
    QStringList labels;
    for (const auto& child : row->Children())
        labels << child->Label();
    return labels;
}

// Matches the property key among the direct children only, so the caller has to pass the section
// and not the root. ADD_FAILURE lets the test run on, and the null returned for an unknown key is
// not checked by the callers that dereference it.
std::shared_ptr<TreeItem> Row(const std::shared_ptr<TreeItem>& section, const std::string& key)
{
    for (const auto& child : section->Children()) {
        if (child->PropertyKey() == key)
            return child;
    }
    ADD_FAILURE() << "no row " << key;
    return nullptr;
}

// Takes the limits from the row's own editor rather than from the properties. An editor of another
// type gives (-2, -2), so the comparison fails with readable numbers instead of an exception.
std::pair<int, int> BitRateLimits(const std::shared_ptr<TreeItem>& row)
{
    const auto* editor = boost::any_cast<kesp::ui::kivo::BitRateEditor>(&row->Editor());
    return editor ? std::make_pair(int(editor->minimum), int(editor->maximum)) : std::make_pair(-2, -2);
}

// Both bounds must hold an int, otherwise boost::get throws and the test fails. A bit rate's
// limits are not constant: they follow the level, so they have to be read again after an edit.
std::pair<int, int> Range(const MP4ExportPreset& preset, const std::string& key)
{
    const auto range = preset.Properties()->Range(key);
    return {boost::get<int>(range.minimum), boost::get<int>(range.maximum)};
}

/// Video off disables every row under the video section and reports each, leaving the audio rows
/// enabled; then video goes on again.
void SwitchVideoOffAndOn(ExportPreset& preset, const std::shared_ptr<TreeItem>& video,
                         const std::shared_ptr<TreeItem>& audio)
{
    // The audio rows must be enabled on entry, as they are checked to be so below. Callers that
    // also switch audio off do it after this helper.
    preset.Properties()->SetStaticValue("exportVideo", false);
    ExportPreset::TreeRows changed;
    preset.OnPropertyChanged("exportVideo", nullptr, &changed);
    // Hidden rows count too, so the reported number equals the full number of children, whatever
    // the codec shows at the moment.
    EXPECT_EQ(changed.size(), video->Children().size());
    for (const auto& row : video->Children())
        EXPECT_FALSE(row->IsEnabled()) << row->Label().toStdString();
    for (const auto& row : audio->Children())
        EXPECT_TRUE(row->IsEnabled()) << row->Label().toStdString();
    preset.Properties()->SetStaticValue("exportVideo", true);
    // Nothing is checked after switching back on, because the result depends on the preset: codec
    // rules may keep some rows disabled. Each caller checks the rows it cares about.
    preset.OnPropertyChanged("exportVideo", nullptr, nullptr);
}

} // namespace

// Covers a fresh MP4 tree before any edit: layout, flags, editors and the first visibility. The
// fatal checks stand before lines that index or dereference what they test.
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
    // The flags of a section are those of a plain row, 3, with 1024 added. The image sequence and
    // WAV sections further down have just 3.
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
    // any_cast succeeds only for the exact type stored, so the null check also proves which kind
    // of editor the row has. The pointer refers to the row's own editor and is valid while the
    // tree lives and the editor is not replaced.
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
    ASSERT_EQ(levels->entries.size(), 16u);
    // Text and value are separate: the entry at position 7 reads "3.0", while the last entry, at
    // position 15, has the value 15.
    EXPECT_EQ(levels->entries[7].text, QStringLiteral("3.0"));
    EXPECT_EQ(levels->entries[15].value, 15);
    const auto* rates = boost::any_cast<kesp::ui::kivo::IntegerListEditor>(&Row(audio, "aac_sampleRate")->Editor());
    ASSERT_TRUE(rates);
    ASSERT_EQ(rates->entries.size(), MP4ExportPreset::SupportedSampleRates().size());
    // The expected text is built from the preset's own list, so a last rate of 48000 would have to
    // read "48000 Hz".
    EXPECT_EQ(rates->entries.back().text, QStringLiteral("%1 Hz").arg(MP4ExportPreset::SupportedSampleRates().back()));
    const auto* audioRates = boost::any_cast<kesp::ui::kivo::IntegerListEditor>(&Row(audio, "aac_bitRate")->Editor());
    ASSERT_TRUE(audioRates);
    ASSERT_FALSE(audioRates->entries.empty());
    EXPECT_EQ(audioRates->entries.front().text, QStringLiteral("32 Kbps"));

    // The new tree starts in the state of the values: variable mode shows target and maximum.
    EXPECT_FALSE(Row(video, "h264_bitRate")->IsVisible());
    EXPECT_TRUE(Row(video, "h264_targetBitRate")->IsVisible());
    EXPECT_TRUE(Row(video, "h264_maxBitRate")->IsVisible());
    // The editor must offer the limits the property already has, before any change has been
    // announced.
    EXPECT_EQ(BitRateLimits(Row(video, "h264_bitRate")), Range(preset, "h264_bitRate"));

    // Rows are found by any of several keys below a start row, the start included.
    EXPECT_EQ(TreeItem::FindByKeys(root, {"h264_bitRate", "aac_bitRate", "nothing"}),
              ExportPreset::TreeRows({Row(video, "h264_bitRate"), Row(audio, "aac_bitRate")}));
    // The start row itself matches here, while h264_bitRate is not found because it lies in the
    // other section. A key without a match is left out and is no error.
    EXPECT_EQ(TreeItem::FindByKeys(audio, {"exportAudio", "h264_bitRate"}), ExportPreset::TreeRows({audio}));
    // A null start row gives an empty set.
    EXPECT_TRUE(TreeItem::FindByKeys(nullptr, {"exportAudio"}).empty());
}

// Follows one preset through a chain of edits. Each step starts from the state the last one left,
// so the steps can't be reordered freely.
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
    // All three rows flip at once: the constant rate appears while target and maximum disappear. A
    // mode change is reported as visibility only, which leaves the second set empty.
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
    // The set was cleared first, so these two come from the repeated call alone. They are reported
    // without having flipped, unlike the constant bit-rate row.
    EXPECT_EQ(visibility.size(), 2u);
    EXPECT_EQ(visibility.count(Row(video, "h264_bitRate")), 0u);

    // A lower level renews the bit-rate limits of the properties and of their editors.
    const auto before = Range(preset, "h264_bitRate");
    p.SetStaticValue("h264_level", 4);
    changed.clear();
    preset.OnPropertyChanged("h264_level", nullptr, &changed);
    // The second argument is the level stored above. Asking the preset for the range avoids fixed
    // numbers here, and the check against the earlier limits makes sure that the level really made
    // a difference.
    const auto expected = MP4ExportPreset::BitRateRange(2, 4);
    const std::pair<int, int> limits{boost::get<int>(expected.minimum), boost::get<int>(expected.maximum)};
    EXPECT_NE(limits, before);
    for (const char* key : {"h264_bitRate", "h264_targetBitRate", "h264_maxBitRate"}) {
        EXPECT_EQ(Range(preset, key), limits) << key;
        EXPECT_EQ(BitRateLimits(Row(video, key)), limits) << key;
        EXPECT_EQ(changed.count(Row(video, key)), 1u) << key;
    }
    // With the three rows counted in the loop, a size of 3 means that nothing else was reported.
    EXPECT_EQ(changed.size(), 3u);

    // Video off disables every row under "Video", the codec placeholder too; audio is untouched.
    SwitchVideoOffAndOn(preset, video, audio);
    EXPECT_TRUE(Row(video, "videoCodec")->IsEnabled());

    // Other keys change nothing.
    changed.clear();
    visibility.clear();
    preset.OnPropertyChanged("scaleMode", &visibility, &changed);
    EXPECT_TRUE(changed.empty() && visibility.empty());
}

// The tree belongs to whoever holds the root. Once it is released, changes to the values still
// succeed but reach no rows, even though one row is kept alive by its own pointer.
TEST(MP4PropertyTree, NothingHappensOnceTheTreeIsGone)
{
    MP4ExportPreset preset;
    std::shared_ptr<TreeItem> row;
    {
        const auto root = preset.CreatePropertyTree();
        row = root->Children()[0]->Children()[0];
    }
    preset.Properties()->SetStaticValue("exportVideo", false);
    ExportPreset::TreeRows changed;
    preset.OnPropertyChanged("exportVideo", nullptr, &changed);
    EXPECT_TRUE(changed.empty());
    // The stored switch is already off here, yet the row left over keeps the state it had when the
    // tree went.
    EXPECT_TRUE(row->IsEnabled());
    // A clone has no tree of its own.
    const auto clone = preset.Clone();
    clone->OnPropertyChanged("exportVideo", nullptr, &changed);
    EXPECT_TRUE(changed.empty());
}

// The format decides the file extension, the channels and the visible rows; the bit depth decides
// which EXR compressions can be chosen. Both rules may also rewrite stored values.
TEST(ImageSequencePropertyTree, RowsFollowTheFormatAndBitDepth)
{
    ImageSequenceExportPreset preset;
    auto& p = *preset.Properties();
    const auto root = preset.CreatePropertyTree();
    ASSERT_EQ(root->Children().size(), 1u);
    const auto group = root->Children()[0];
    EXPECT_EQ(group->Label(), QStringLiteral("Video"));
    EXPECT_EQ(group->ItemFlags(), 3);
    // Two rows read "Compression": one belongs to PNG, the other to EXR, and their keys tell them
    // apart.
    EXPECT_EQ(Labels(group),
              QStringList({"Format", "Prefix", "Example", "Dimensions", "Scale Mode", "Channels", "Compression",
                           "Color Bit Depth", "Compression", "Quality"}));
    const auto* percent = boost::any_cast<kesp::ui::common::IntegerEditor>(&Row(group, "png_compression")->Editor());
    ASSERT_TRUE(percent);
    EXPECT_EQ(percent->maximum, 100);
    EXPECT_EQ(percent->suffix, QStringLiteral("%"));
    EXPECT_EQ(Row(group, "width")->SearchTerms(), QStringList({"Width", "Height"}));

    // Reads the stored value anew on each call, so it shows what the last OnPropertyChanged made
    // of format and prefix.
    const auto example = [&p] {
        return QString::fromStdWString(boost::get<std::wstring>(p.StaticValue("fileNameExample")));
    };
    const auto shown = [&group](const char* key) { return Row(group, key)->IsVisible(); };
    // Fetches the row's editor on every call, because a change of bit depth alters its list and a
    // kept pointer could refer to an old one. This form of any_cast copies the editor and throws
    // if the type is wrong.
    const auto entries = [&group] {
        return boost::any_cast<kesp::ui::kivo::IntegerListEditor>(Row(group, "exr_compression")->Editor())
            .entries.size();
    };
    // A new preset: PNG with choosable channels, the PNG compression shown.
    EXPECT_EQ(example(), QStringLiteral("imageXXXX.png"));
    EXPECT_TRUE(Row(group, "imageChannels")->IsEnabled());
    EXPECT_TRUE(shown("png_compression"));
    EXPECT_FALSE(shown("jpg_quality"));
    EXPECT_FALSE(shown("exr_compression"));
    EXPECT_FALSE(shown("colorBitDepth"));
    EXPECT_EQ(entries(), 8u);

    // The underscore keeps the name apart from the function Row: a local type called Row would
    // hide it, and the loop below calls it.
    struct Row_ {
        const char* what;
        int format;
        const wchar_t* prefix;
        const char* example;
        // Stands for two expectations: whether the channels can be chosen, and whether the stored
        // 1 survives or is forced to 0.
        bool channelsEnabled;
        bool png;
        bool jpeg;
        // Covers two rows, since the EXR compression and the color bit depth are shown together.
        bool exr;
    };
    const Row_ rows[] = {{"JPEG", 1, L"image", "imageXXXX.jpg", false, false, true, false},
                         {"BMP", 2, L"image", "imageXXXX.bmp", false, false, false, false},
                         {"OpenEXR", 3, L"shot", "shotXXXX.exr", true, false, false, true},
                         {"PNG", 0, L"shot", "shotXXXX.png", true, true, false, false}};
    // One preset goes through all the cases and ends on PNG, the format it began with, so the way
    // back is checked as well. The prefix changes at OpenEXR, which shows that the example follows
    // it.
    for (const Row_& row : rows) {
        SCOPED_TRACE(row.what);
        // Set again in every case, because JPEG and BMP reset it to 0 and a later case would
        // otherwise start without alpha.
        p.SetStaticValue("imageChannels", 1);
        p.SetStaticValue("format", row.format);
        p.SetStaticValue("prefix", std::wstring(row.prefix));
        ExportPreset::TreeRows visibility;
        ExportPreset::TreeRows changed;
        // Only the format is announced, though the prefix was stored too. The example is put
        // together from both: "shot" and format 3 give "shotXXXX.exr".
        preset.OnPropertyChanged("format", &visibility, &changed);
        EXPECT_EQ(example(), QString::fromLatin1(row.example));
        EXPECT_EQ(Row(group, "imageChannels")->IsEnabled(), row.channelsEnabled);
        // A format without alpha forces RGB.
        EXPECT_EQ(boost::get<int>(p.StaticValue("imageChannels")), row.channelsEnabled ? 1 : 0);
        EXPECT_EQ(shown("png_compression"), row.png);
        EXPECT_EQ(shown("jpg_quality"), row.jpeg);
        EXPECT_EQ(shown("exr_compression"), row.exr);
        EXPECT_EQ(shown("colorBitDepth"), row.exr);
        // The same four rows are reported every time, whether they flipped or not: from JPEG to
        // BMP only the JPEG quality disappears, yet the PNG and EXR rows are in the set as well.
        EXPECT_EQ(visibility,
                  ExportPreset::TreeRows({Row(group, "png_compression"), Row(group, "jpg_quality"),
                                          Row(group, "exr_compression"), Row(group, "colorBitDepth")}));
        // The channels row is reported even when its state stays the same, as from JPEG to BMP,
        // where it is disabled before and after.
        EXPECT_EQ(changed, ExportPreset::TreeRows({Row(group, "imageChannels"), Row(group, "fileNameExample")}));
    }

    // 32-bit float takes only the first five compressions: B44 becomes PIZ.
    p.SetStaticValue("exr_compression", 6);
    p.SetStaticValue("colorBitDepth", 1002);
    // The own depth counts only while this flag is off; with it on, the depth stored above is
    // passed over.
    p.SetStaticValue("colorBitDepth_useSource", false);
    ExportPreset::TreeRows changed;
    preset.OnPropertyChanged("colorBitDepth", nullptr, &changed);
    // The stored 6 is no longer on offer, so it is replaced by 1. The format is PNG at this point,
    // so the rule works on the hidden EXR row too.
    EXPECT_EQ(boost::get<int>(p.StaticValue("exr_compression")), 1);
    EXPECT_EQ(entries(), 5u);
    EXPECT_EQ(changed, ExportPreset::TreeRows({Row(group, "exr_compression")}));
    // Following the project's depth offers all eight again and keeps a stored value.
    p.SetStaticValue("exr_compression", 6);
    p.SetStaticValue("colorBitDepth_useSource", true);
    // The depth itself still holds 1002; turning the flag on is enough to bring the full list
    // back. The 6 stored just before is on offer again and therefore stays.
    preset.OnPropertyChanged("colorBitDepth_useSource", nullptr, nullptr);
    EXPECT_EQ(entries(), 8u);
    EXPECT_EQ(boost::get<int>(p.StaticValue("exr_compression")), 6);
}

// The codec rule can set size, frame rate and channels, lock their rows and choose which extra
// rows appear. The AVI video section has no bit-rate rows.
TEST(AVIPropertyTree, TheCodecDecidesSizeRateAndRows)
{
    AVIExportPreset preset;
    auto& p = *preset.Properties();
    const auto root = preset.CreatePropertyTree();
    ASSERT_EQ(root->Children().size(), 2u);
    const auto video = root->Children()[0];
    const auto audio = root->Children()[1];
    EXPECT_EQ(video->ItemFlags(), 1027);
    EXPECT_EQ(audio->ItemFlags(), 1027);
    EXPECT_EQ(Labels(video),
              QStringList({"Codec", "Dimensions", "Scale Mode", "Frame Rate", "Aspect Ratio", "Channels", "Quality",
                           "Format"}));
    EXPECT_EQ(Labels(audio), QStringList({"Codec", "Channels", "Sample Rate"}));
    const auto* rates = boost::any_cast<kesp::ui::kivo::IntegerListEditor>(&Row(audio, "pcm_sampleRate")->Editor());
    ASSERT_TRUE(rates);
    EXPECT_EQ(rates->entries.size(), 9u);
    // Uncompressed: size, rate and channels are free; the DV and CineForm rows are hidden.
    EXPECT_TRUE(Row(video, "width")->IsEnabled());
    EXPECT_FALSE(Row(video, "dv_aspectRatio")->IsVisible());
    EXPECT_FALSE(Row(video, "cfhd_quality")->IsVisible());

    const auto integer = [&p](const char* key) { return boost::get<int>(p.StaticValue(key)); };
    const auto flag = [&p](const char* key) { return boost::get<bool>(p.StaticValue(key)); };
    // Codec is the input; width, height and frame rate are the values expected afterwards. The
    // three flags say whether the common rows can be edited and which extra rows are visible.
    struct Case {
        const char* what;
        int codec;
        int width;
        int height;
        double frameRate;
        bool free;
        bool dv;
        bool cineForm;
    };
    const Case cases[] = {{"DV PAL", 0, 720, 576, 25.0, false, true, false},
                          {"DV NTSC", 1, 720, 480, 29.97, false, true, false},
                          {"CineForm", 3, 720, 480, 29.97, true, false, true},
                          {"Uncompressed", 2, 720, 480, 29.97, true, false, false}};
    // The order of the cases matters because they share one preset. DV PAL sets 720 x 576 at 25,
    // DV NTSC then sets 720 x 480 at 29.97, and CineForm and Uncompressed expect just those
    // numbers because they leave size and rate alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from 1 makes the reset visible: a DV codec has to bring it down to 0.
        p.SetStaticValue("imageChannels", 1);
        p.SetStaticValue("codec", c.codec);
        ExportPreset::TreeRows visibility;
        ExportPreset::TreeRows changed;
        preset.OnPropertyChanged("codec", &visibility, &changed);
        EXPECT_EQ(integer("width"), c.width);
        EXPECT_EQ(integer("height"), c.height);
        EXPECT_DOUBLE_EQ(boost::get<double>(p.StaticValue("frameRate")), c.frameRate);
        if (c.dv) {
            // DV dictates size and rate, so none of the three may go on following the source. The
            // other codecs are not tested for this.
            EXPECT_FALSE(flag("width_useSource") || flag("height_useSource") || flag("frameRate_useSource"));
            EXPECT_EQ(integer("imageChannels"), 0);
        }
        for (const char* key : {"width", "frameRate", "imageChannels"})
            EXPECT_EQ(Row(video, key)->IsEnabled(), c.free) << key;
        // The set names the rows the codec rule handles, not those that flipped: going from DV PAL
        // to DV NTSC leaves all three disabled, and they are still reported.
        EXPECT_EQ(changed,
                  ExportPreset::TreeRows({Row(video, "width"), Row(video, "frameRate"), Row(video, "imageChannels")}));
        EXPECT_EQ(Row(video, "dv_aspectRatio")->IsVisible(), c.dv);
        EXPECT_EQ(Row(video, "cfhd_quality")->IsVisible(), c.cineForm);
        EXPECT_EQ(Row(video, "cfhd_format")->IsVisible(), c.cineForm);
        // The count is three for each codec, even from DV PAL to DV NTSC, where the three rows
        // checked above keep their visibility.
        EXPECT_EQ(visibility.size(), 3u);
    }

    // RGBA needs the 12-bit RGB format, which can then not be changed.
    p.SetStaticValue("codec", 3);
    preset.OnPropertyChanged("codec", nullptr, nullptr);
    p.SetStaticValue("cfhd_format", 0);
    p.SetStaticValue("imageChannels", 1);
    ExportPreset::TreeRows changed;
    // The change of channels is announced here, not the codec, so the format rule has to run for
    // either key. The stored format 0 moves to 1 and its row is locked.
    preset.OnPropertyChanged("imageChannels", nullptr, &changed);
    EXPECT_EQ(integer("cfhd_format"), 1);
    EXPECT_FALSE(Row(video, "cfhd_format")->IsEnabled());
    EXPECT_EQ(changed, ExportPreset::TreeRows({Row(video, "cfhd_format")}));
    p.SetStaticValue("imageChannels", 0);
    preset.OnPropertyChanged("imageChannels", nullptr, nullptr);
    // Going back to 0 unlocks the row; which format is stored then is not checked.
    EXPECT_TRUE(Row(video, "cfhd_format")->IsEnabled());

    // Video off disables every video row; on again, the codec's rules hold once more.
    p.SetStaticValue("codec", 0);
    preset.OnPropertyChanged("codec", nullptr, nullptr);
    // Codec 0, DV PAL, is active, so the way back must not simply enable every row: codec and
    // scale mode open up again while the size stays locked.
    SwitchVideoOffAndOn(preset, video, audio);
    EXPECT_TRUE(Row(video, "codec")->IsEnabled());
    EXPECT_TRUE(Row(video, "scaleMode")->IsEnabled());
    EXPECT_FALSE(Row(video, "width")->IsEnabled());
    // Comes after the helper, which expects the audio rows to be enabled.
    p.SetStaticValue("exportAudio", false);
    preset.OnPropertyChanged("exportAudio", nullptr, nullptr);
    EXPECT_FALSE(Row(audio, "pcm_sampleRate")->IsEnabled());
    EXPECT_FALSE(Row(audio, "audioCodec")->IsEnabled());
}

namespace {

// Collects the values in list order, not the texts. An editor of another type gives an empty
// vector, so the comparison with the expected values fails without a crash.
std::vector<int> ListValues(const std::shared_ptr<TreeItem>& row)
{
    std::vector<int> values;
    if (const auto* list = boost::any_cast<kesp::ui::kivo::IntegerListEditor>(&row->Editor())) {
        for (const auto& entry : list->entries)
            values.push_back(entry.value);
    }
    return values;
}

} // namespace

// Looks at a fresh MOV tree, whose codec is CineForm. Rows for other codecs exist from the start
// and are merely hidden, which is why the label lists are longer than what is shown.
TEST(MOVPropertyTree, RowsOwnersAndEditors)
{
    MOVExportPreset preset;
    const auto root = preset.CreatePropertyTree();
    ASSERT_EQ(root->Children().size(), 2u);
    const auto video = root->Children()[0];
    const auto audio = root->Children()[1];
    EXPECT_EQ(video->PropertyKey(), "exportVideo");
    EXPECT_EQ(audio->PropertyKey(), "exportAudio");
    // 0x403 is 1027, the same flags as the MP4 and AVI sections.
    EXPECT_EQ(video->ItemFlags(), 0x403);
    EXPECT_EQ(audio->ItemFlags(), 0x403);
    EXPECT_NE(video->OwnerID(), audio->OwnerID());
    EXPECT_EQ(Labels(video),
              QStringList({"Codec", "Dimensions", "Scale Mode", "Frame Rate", "Channels", "Quality", "Bitrate",
                           "Key Frame Interval", "Quality", "Format"}));
    EXPECT_EQ(Labels(audio), QStringList({"Codec", "Channels", "Sample Rate", "Bitrate", "Sample Rate"}));
    for (const auto& section : {video, audio}) {
        for (const auto& row : section->Children()) {
            EXPECT_EQ(row->ItemFlags(), 3) << row->Label().toStdString();
            // A row names its section by ID. As the two sections have different owner IDs, the
            // rows of video and audio can be told apart by their owner.
            EXPECT_EQ(row->OwnerID(), section->ID()) << row->Label().toStdString();
        }
    }
    // The order is part of the check: 8 is listed before 7, so the list is not sorted by value.
    EXPECT_EQ(ListValues(Row(video, "videoCodec")), std::vector<int>({2, 3, 4, 5, 6, 8, 7}));
    // Nine rates are offered, and their values have gaps: 1, 4 and 9 are not among them.
    EXPECT_EQ(ListValues(Row(audio, "pcm_sampleRate")), std::vector<int>({0, 2, 3, 5, 6, 7, 8, 10, 11}));
    const auto* size = boost::any_cast<kesp::ui::kivo::DimensionsEditor>(&Row(video, "width")->Editor());
    ASSERT_TRUE(size);
    EXPECT_EQ(size->maximumWidth, MaxExportWidth());
    EXPECT_EQ(size->maximumHeight, MaxExportHeight());
    EXPECT_EQ(size->linkedKey, "widthAndHeightAreLinked");
    EXPECT_EQ(Row(video, "width")->SearchTerms(), QStringList({"Width", "Height"}));
    const auto* interval =
        boost::any_cast<kesp::ui::common::IntegerEditor>(&Row(video, "h264_keyframeInterval")->Editor());
    ASSERT_TRUE(interval);
    EXPECT_EQ(interval->maximum, 29);
    // A new preset: CineForm, so its quality and format rows show; the retired codecs' rows and
    // the unused audio rows never do, the PCM rate always.
    const std::pair<const char*, bool> shown[] = {
        {"jpeg_quality", false},     {"h264_bitrateBps", false}, {"h264_keyframeInterval", false},
        {"cfhd_quality", true},      {"cfhd_format", true},      {"audio_samplerateHz", false},
        {"audio_bitrateBps", false}, {"pcm_sampleRate", true},   {"imageChannels", true}};
    // Searches from the root, so one table can hold keys from both sections; Row would need the
    // right section for each.
    for (const auto& [key, visible] : shown)
        EXPECT_EQ(TreeItem::FindByKey(root, key)->IsVisible(), visible) << key;
}

// Runs the codec rule over combinations of codec, channels and video switch. Codecs 2 to 5 force
// the channels to 0, while 6, 7 and 8 leave them as stored.
TEST(MOVPropertyTree, CodecChannelsAndVideoDecideTheRows)
{
    struct Case {
        int codec;
        int channels;
        bool video;
        // The fields from here on are expectations. For codec 7 with channels 1, the channels stay
        // 1 and the format is shown but locked at 1; with channels 0 it stays 0 and can be edited.
        int channelsAfter;
        bool channelsEnabled;
        bool formatShown;
        bool formatEnabled;
        int formatAfter;
    };
    // The format starts at 0 ("10-bit YUV 4:2:2") in every case.
    const Case cases[] = {
        {2, 1, true, 0, false, false, true, 0},   {3, 1, true, 0, false, false, true, 0},
        {4, 1, true, 0, false, false, true, 0},   {5, 1, true, 0, false, false, true, 0},
        {6, 1, true, 1, true, false, false, 1},   {8, 0, true, 0, true, false, true, 0},
        {7, 1, true, 1, true, true, false, 1},    {7, 0, true, 0, true, true, true, 0},
        {7, 0, false, 0, false, true, false, 0},  {2, 1, false, 0, false, false, false, 0},
        {8, 1, false, 1, false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "codec " << c.codec << " channels " << c.channels << " video " << c.video);
        // Each case gets its own preset, so no value carries over and cases can be added or moved
        // freely.
        MOVExportPreset preset;
        auto& p = *preset.Properties();
        const auto root = preset.CreatePropertyTree();
        const auto video = root->Children()[0];
        p.SetStaticValue("exportVideo", c.video);
        // The switch is announced before the codec, so a case with video off checks that the codec
        // rule does not enable the channels or format row again.
        preset.OnPropertyChanged("exportVideo", nullptr, nullptr);
        p.SetStaticValue("imageChannels", c.channels);
        p.SetStaticValue("cfhd_format", 0);
        p.SetStaticValue("videoCodec", c.codec);
        ExportPreset::TreeRows visibility;
        ExportPreset::TreeRows changed;
        // Channels and format were stored without being announced; this one call has to bring
        // everything in line. It also works on hidden rows: with codec 6 and channels 1 the format
        // becomes 1 although its row is not visible.
        preset.OnPropertyChanged("videoCodec", &visibility, &changed);
        EXPECT_EQ(boost::get<int>(p.StaticValue("imageChannels")), c.channelsAfter);
        EXPECT_EQ(Row(video, "imageChannels")->IsEnabled(), c.channelsEnabled);
        EXPECT_EQ(Row(video, "cfhd_format")->IsVisible(), c.formatShown);
        EXPECT_EQ(Row(video, "cfhd_format")->IsEnabled(), c.formatEnabled);
        EXPECT_EQ(boost::get<int>(p.StaticValue("cfhd_format")), c.formatAfter);
        // Visibility depends on the codec alone: with codec 7 and video off the row is still
        // shown, only disabled.
        EXPECT_EQ(Row(video, "cfhd_quality")->IsVisible(), c.codec == 7);
        EXPECT_EQ(changed, ExportPreset::TreeRows({Row(video, "imageChannels"), Row(video, "cfhd_format")}));
        // The number of rows reported is the same for every codec, so it does not tell how many of
        // them flipped.
        EXPECT_EQ(visibility.size(), 8u);
        // Every video row follows the switch except the two the codec rules own.
        for (const char* key : {"videoCodec", "width", "scaleMode", "frameRate", "cfhd_quality"})
            EXPECT_EQ(Row(video, key)->IsEnabled(), c.video) << key;
    }
}

// Goes through the remaining MOV edits on one preset, from the channels to the switches and
// finally a clone that is made while the first tree is still alive.
TEST(MOVPropertyTree, SwitchesFormatRuleAndClones)
{
    MOVExportPreset preset;
    auto& p = *preset.Properties();
    const auto root = preset.CreatePropertyTree();
    const auto video = root->Children()[0];
    const auto audio = root->Children()[1];
    // CineForm with RGBA: the format is fixed at 12-bit RGB; RGB frees it again.
    p.SetStaticValue("cfhd_format", 0);
    p.SetStaticValue("imageChannels", 1);
    ExportPreset::TreeRows visibility;
    ExportPreset::TreeRows changed;
    // No codec is stored first, because a new preset already has CineForm, the codec this rule is
    // about.
    preset.OnPropertyChanged("imageChannels", &visibility, &changed);
    EXPECT_EQ(boost::get<int>(p.StaticValue("cfhd_format")), 1);
    EXPECT_FALSE(Row(video, "cfhd_format")->IsEnabled());
    EXPECT_EQ(changed, ExportPreset::TreeRows({Row(video, "cfhd_format")}));
    // The format row was visible before and still is; it is reported all the same.
    EXPECT_EQ(visibility, ExportPreset::TreeRows({Row(video, "cfhd_format")}));
    p.SetStaticValue("imageChannels", 0);
    preset.OnPropertyChanged("imageChannels", nullptr, nullptr);
    EXPECT_TRUE(Row(video, "cfhd_format")->IsEnabled());

    // Video off and on again: the ProRes 422 rule holds once more.
    p.SetStaticValue("videoCodec", 3);
    preset.OnPropertyChanged("videoCodec", nullptr, nullptr);
    SwitchVideoOffAndOn(preset, video, audio);
    EXPECT_TRUE(Row(video, "videoCodec")->IsEnabled());
    // The switch alone would enable this row; the codec keeps it locked because ProRes 422 has no
    // choice of channels.
    EXPECT_FALSE(Row(video, "imageChannels")->IsEnabled());
    p.SetStaticValue("exportAudio", false);
    changed.clear();
    preset.OnPropertyChanged("exportAudio", nullptr, &changed);
    // All five audio rows are reported, among them the two that are never shown.
    EXPECT_EQ(changed.size(), audio->Children().size());
    EXPECT_FALSE(Row(audio, "pcm_sampleRate")->IsEnabled());
    EXPECT_TRUE(Row(video, "videoCodec")->IsEnabled());

    // A clone owns its values and has no rows until it builds its own.
    const auto clone = preset.Clone();
    clone->Properties()->SetStaticValue("videoCodec", 7);
    clone->Properties()->SetStaticValue("width", 640);
    EXPECT_EQ(boost::get<int>(p.StaticValue("videoCodec")), 3);
    EXPECT_EQ(boost::get<int>(p.StaticValue("width")), 1920);
    changed.clear();
    // The original's tree still exists here, so an empty set shows that the clone did not take
    // over its rows.
    clone->OnPropertyChanged("videoCodec", nullptr, &changed);
    EXPECT_TRUE(changed.empty());
    // Had the clone's codec 7 reached the original's rows, this one would have become visible; it
    // stays hidden because the original still has codec 3.
    EXPECT_FALSE(Row(video, "cfhd_quality")->IsVisible());
}

// Sound is the whole content here, so there is one section and no switch for it: its flags are 3,
// without the 1024 seen on the MP4, AVI and MOV sections.
TEST(WAVPropertyTree, AHeadingWithoutSwitchAndTheNineRates)
{
    WAVExportPreset preset;
    const auto root = preset.CreatePropertyTree();
    ASSERT_EQ(root->Children().size(), 1u);
    const auto audio = root->Children()[0];
    EXPECT_EQ(audio->Label(), "Audio");
    EXPECT_EQ(audio->ItemFlags(), 3);
    EXPECT_EQ(Labels(audio), QStringList({"Codec", "Channels", "Sample Rate"}));
    const auto* codec = boost::any_cast<kesp::ui::kivo::PlaceHolderEditor>(&Row(audio, "audioCodec")->Editor());
    ASSERT_TRUE(codec);
    EXPECT_EQ(codec->text, "PCM");
    // The same nine values as in the MOV list, in the same order.
    EXPECT_EQ(ListValues(Row(audio, "pcm_sampleRate")), std::vector<int>({0, 2, 3, 5, 6, 7, 8, 10, 11}));
    for (const auto& row : audio->Children()) {
        EXPECT_EQ(row->OwnerID(), audio->ID());
        EXPECT_TRUE(row->IsVisible() && row->IsEnabled());
    }
}
