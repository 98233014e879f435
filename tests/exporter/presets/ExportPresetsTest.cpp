/*
 * Checks that export presets of five formats survive being written to XML, read back, upgraded
 * from old versions, validated and turned into writers. Most tests are tables: a row gives a
 * preset, an edit of its properties and the expected result, and one loop runs the rows under
 * SCOPED_TRACE, so a failure names its row. Reading goes through PresetDocument, which edits and
 * writes a preset and parses the text again, and then through ExportPreset::CreateFromXml or a
 * format's own constructor. Numeric preset columns are positions in the list that NewPresets
 * returns. The hooks for free space, temporary files and volume queries are static state, so a
 * test that sets one has to clear it again.
 */
#include "exporter/presets/AVIExportPreset.h"
#include "exporter/presets/ImageSequenceExportPreset.h"
#include "exporter/presets/MOVExportPreset.h"
#include "exporter/presets/MP4ExportPreset.h"
#include "exporter/presets/WAVExportPreset.h"

#include "engines/ledra/xml/InvalidProjectVersionException.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlParseException.h"
#include "exporter/ExportTask.h"
#include "projectio/DirectoryUtilities.h"

#include "support/TempFolder.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

using namespace kesp::ui::exporter;
using kesp::ledra::AudioVideoSettings;
using kesp::ledra::ProjectSettings;
using kesp::ledra::PropertyManager;
using kesp::ledra::XmlDocument;
using kesp::ledra::XmlNode;

namespace {

using Edit = std::function<void(PropertyManager&)>;

/// A preset document: the preset written as the program writes it, then its format element's
/// version set to `version` and its properties edited first by `edit`.
XmlDocument PresetDocument(ExportPreset& preset, int version = -1, const Edit& edit = {})
{
    // The edit changes the caller's preset itself, not a copy, so a test can compare what was read
    // with that same preset afterwards. An empty Edit is skipped, because calling an empty
    // std::function throws std::bad_function_call.
    if (edit)
        edit(*preset.Properties());
    XmlDocument document;
    document.AppendXmlDeclaration();
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Preset"));
    preset.WriteXml(root);
    // The default of -1 keeps the version that the preset wrote. Version 0 is a real file version,
    // so the test is for zero or more, not for a value above zero.
    if (version >= 0)
        root.FirstChildNode().SetAttribute(QStringLiteral("Version"), QString::number(version));
    // Through text, as a preset file is read.
    XmlDocument read;
    // This has to be EXPECT and not ASSERT: a fatal gtest assertion returns without a value, which
    // does not compile in a function that returns a document.
    EXPECT_TRUE(read.Read(document.ToByteArray()));
    return read;
}

// The root's first child is the element named after the format, such as MP4, which carries the
// format's version. The format constructors take this element, while CreateFromXml takes the root
// above it.
XmlNode FormatElement(const XmlDocument& document) { return document.RootElementNode().FirstChildNode(); }

/// Redefines a property without its range, so that a test can store values a file may hold.
void Store(PropertyManager& p, const std::string& key, const kesp::ledra::PropertyValue& value)
{
    p.CreateProperty(key, value, 1, nullptr);
}

int Int(const ExportPresetPtr& preset, const std::string& key)
{
    // boost::get throws boost::bad_get when the value holds another type, so a property that comes
    // back as a double or a bool fails the test instead of being converted.
    return boost::get<int>(preset->Properties()->StaticValue(key));
}

// Settings that play the part of the project's timeline in validation and writer tests. The length
// is fixed at 30 frames, which ImageSequenceWriterSettings expects back as frameCount. The sample
// rate matters to the audio rows, as a preset follows it unless its own flag says otherwise.
AudioVideoSettings Timeline(int width, int height, double frameRate,
                            kesp::ledra::AudioSamplingRate rate = kesp::ledra::AudioSamplingRate_48000)
{
    AudioVideoSettings settings;
    settings.SetWidth(width);
    settings.SetHeight(height);
    settings.SetFrameRate(frameRate);
    settings.SetFrameCount(30);
    settings.SetAudioSampleRate(rate);
    return settings;
}

// The order is a contract with the tables below: 0 is MP4, 1 the image sequence, 2 AVI, 3 MOV and
// 4 WAV. Inserting a format anywhere but at the end shifts the rows that use these numbers. A call
// makes new objects, so edits made in one row do not reach the next.
std::vector<ExportPresetPtr> NewPresets()
{
    return {std::make_shared<MP4ExportPreset>(), std::make_shared<ImageSequenceExportPreset>(),
            std::make_shared<AVIExportPreset>(), std::make_shared<MOVExportPreset>(),
            std::make_shared<WAVExportPreset>()};
}

} // namespace

// The rows are matched to NewPresets by position, not looked up by type. The loop runs to the
// number of presets, so a format added there needs a row here at the same place, or the table is
// read past its end.
TEST(ExportPresets, EachFormatNamesItsFileAndWhetherItResumes)
{
    struct Row {
        const char* type;
        const char* extension;
        bool resumes;
        bool video;
        bool audio;
    };
    // The image sequence is the odd one out: it is the one format here that resumes, and it has no
    // extension because its output path is a folder that receives numbered images.
    const Row rows[] = {{"MP4", "mp4", false, true, true},
                        {"ImageSequence", "", true, true, false},
                        {"AVI", "avi", false, true, true},
                        {"MOV", "mov", false, true, true},
                        {"WAV", "wav", false, false, true}};
    const auto presets = NewPresets();
    for (std::size_t i = 0; i < presets.size(); ++i) {
        SCOPED_TRACE(rows[i].type);
        EXPECT_EQ(presets[i]->FormatInfo().type, QLatin1String(rows[i].type));
        EXPECT_EQ(presets[i]->FileExtension(), QLatin1String(rows[i].extension));
        EXPECT_EQ(presets[i]->CanResume(), rows[i].resumes);
        EXPECT_EQ(presets[i]->ExportsVideo(), rows[i].video);
        EXPECT_EQ(presets[i]->ExportsAudio(), rows[i].audio);
        EXPECT_EQ(presets[i]->Name(), QStringLiteral("New Preset"));
        EXPECT_TRUE(presets[i]->IsUserCreated());
    }
}

TEST(ExportPresets, NewPresetsFollowTheSourceWhereTheirTablesSay)
{
    struct Row {
        int preset;
        const char* key;
        bool follows;
    };
    // These are the defaults of an untouched preset. Two keys of one preset can differ: the MP4
    // audio sample rate follows the source while its bit rate does not, and in the image sequence
    // jpg_quality follows while png_compression does not. Later tables depend on this, for
    // instance when they expect a JPEG quality left to the encoder without setting any flag.
    const Row rows[] = {{0, "width", true},        {0, "frameRate", true},      {0, "aac_sampleRate", true},
                        {0, "aac_bitRate", false}, {1, "colorBitDepth", true},  {1, "png_compression", false},
                        {1, "jpg_quality", true},  {2, "pcm_sampleRate", true}, {3, "audio_samplerateHz", true},
                        {3, "videoCodec", false},  {4, "pcm_sampleRate", true}};
    const auto presets = NewPresets();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(presets[row.preset]->UsesSource(row.key), row.follows);
    }
    // A value without a flag does not follow the source.
    auto mp4 = presets[0];
    // The flag is a property of its own, named by the key plus "_useSource". Once it is gone,
    // UsesSource has to answer false and not throw or fall back to the default of true that the
    // first row of the table checks.
    mp4->Properties()->RemoveProperty("width_useSource");
    EXPECT_FALSE(mp4->HasUseSourceFlag("width"));
    EXPECT_FALSE(mp4->UsesSource("width"));
    // Other tables rely on these two defaults. The rows "mov cineform" leave videoCodec at 7, and
    // "avi uncompressed" leaves codec at 2, so changing a default here changes what those rows
    // test.
    EXPECT_EQ(Int(presets[3], "videoCodec"), 7);
    EXPECT_EQ(Int(presets[2], "codec"), 2);
}

TEST(ExportPresets, EveryFormatReadsBackWhatItWrote)
{
    for (const auto& preset : NewPresets()) {
        SCOPED_TRACE(preset->FormatInfo().type.toStdString());
        preset->SetComment(QStringLiteral("for the web"));
        // The edit is applied to `preset`, so the comparisons further down are against the changed
        // value. A reader that ignored the file and returned defaults would fail on that key.
        const XmlDocument document = PresetDocument(*preset, -1, [](PropertyManager& p) {
            // One value changed from its default in every format.
            const std::string key = p.HasProperty("scaleMode") ? "scaleMode" : "pcm_sampleRate";
            // The value 3 has to lie inside the range of whichever key is chosen, since reading
            // brings stray values into range and would make the comparison fail. It is the top of
            // the MP4 scaleMode range and a valid PCM sample rate code.
            p.SetStaticValue(key, 3);
        });
        const ExportPresetPtr read = ExportPreset::CreateFromXml(document.RootElementNode());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->FormatInfo().type, preset->FormatInfo().type);
        EXPECT_EQ(read->Comment(), QStringLiteral("for the web"));
        EXPECT_TRUE(read->IsUserCreated());
        // Everything else matches, but a preset read from a document is a separate preset with an
        // id of its own.
        EXPECT_NE(read->Id(), preset->Id());
        // The name lists are compared first because the loop below walks only the written preset's
        // keys. On its own it would not notice a key that exists just in the preset that was read.
        EXPECT_EQ(read->Properties()->PropertyNames(), preset->Properties()->PropertyNames());
        for (const std::string& key : preset->Properties()->PropertyNames()) {
            SCOPED_TRACE(key);
            EXPECT_TRUE(kesp::ledra::PropertyValuesEqual(read->Properties()->StaticValue(key),
                                                         preset->Properties()->StaticValue(key)));
        }
        const ExportPresetPtr clone = read->Clone();
        EXPECT_EQ(clone->FormatInfo().type, read->FormatInfo().type);
        // A key is added to the clone alone. If the clone shared its property manager with `read`,
        // the key would show up there too.
        Store(*clone->Properties(), "cloneOnly", 1);
        EXPECT_FALSE(read->Properties()->HasProperty("cloneOnly"));
    }
}

// Stores a value that the property would not normally hold, sends it through the file and checks
// what the reader makes of it. A value past an end moves to that end: a height of 100000 becomes
// 8192, an h264_level of -4 becomes 0, and a frame rate of 500 becomes 100. An h264_bitRate of
// 999999999 comes back unchanged, so that Validate can report it instead of the reader altering it
// silently. PCM code 11 is the top of its range and stays, while 20 becomes 11.
TEST(ExportPresets, HandEditedValuesOutsideTheirRangesAreBroughtIntoThem)
{
    using kesp::ledra::PropertyValue;
    struct Row {
        int preset;
        const char* key;
        PropertyValue stored;
        PropertyValue read;
    };
    // Sizes, rates and list codes are brought into their ranges; bit rates stay for the checks.
    const Row rows[] = {
        {0, "width", 0, 1},           {0, "height", 100000, 8192},    {0, "scaleMode", 9, 3},
        {0, "h264_level", -4, 0},     {0, "frameRate", 500.0, 100.0}, {0, "h264_bitRate", 999999999, 999999999},
        {1, "width", -3, 1},          {1, "exr_compression", 12, 7},  {1, "jpg_quality", 250, 100},
        {2, "codec", 7, 3},           {2, "frameRate", 0.5, 1.0},     {2, "pcm_sampleRate", 11, 11},
        {3, "cfhd_quality", 9, 5},    {3, "frameRate", 500.0, 100.0}, {3, "imageChannels", -1, 0},
        {4, "pcm_sampleRate", 20, 11}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        // The list is built anew for the row because Store strips the range from the preset it
        // edits, which must not carry over to a later row.
        auto preset = NewPresets()[row.preset];
        const XmlDocument document =
            PresetDocument(*preset, -1, [&row](PropertyManager& p) { Store(p, row.key, row.stored); });
        const ExportPresetPtr read = ExportPreset::CreateFromXml(document.RootElementNode());
        ASSERT_TRUE(read);
        EXPECT_TRUE(kesp::ledra::PropertyValuesEqual(read->Properties()->StaticValue(row.key), row.read));
    }
}

TEST(ExportPresets, OutputSettingsCarryWhatTheExportImposes)
{
    struct Row {
        const char* what;
        int preset;
        bool fixedSize;
        bool fixedRate;
        int width;
        int height;
        double frameRate;
    };
    // A size that follows the source is 0; a rate that follows it keeps the record's own.
    const double own = AudioVideoSettings().FrameRate();
    // Width and height share one flag, so a row has a single fixedSize. The image sequence and WAV
    // rows ask for a fixed rate but expect the record's own, which means the 50 must not reach
    // their output. The WAV row likewise stays at 0 x 0 even though it asks for a fixed size.
    const Row rows[] = {{"mp4 from source", 0, false, false, 0, 0, own},
                        {"mp4 fixed", 0, true, true, 1280, 720, 50.0},
                        {"image sequence fixed", 1, true, true, 1280, 720, own},
                        {"avi fixed size", 2, true, false, 1280, 720, own},
                        {"wav", 4, true, true, 0, 0, own}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto preset = NewPresets()[row.preset];
        auto& p = *preset->Properties();
        if (p.HasProperty("width")) {
            p.SetStaticValue("width", 1280);
            p.SetStaticValue("height", 720);
            // The flag is the reverse of the column. The 1280 x 720 is stored even when the flag
            // is on, so "mp4 from source" shows that a stored size is ignored while the preset
            // follows the source: it expects 0 x 0, not 1280 x 720.
            p.SetStaticValue("width_useSource", !row.fixedSize);
        }
        if (p.HasProperty("frameRate")) {
            p.SetStaticValue("frameRate", 50.0);
            p.SetStaticValue("frameRate_useSource", !row.fixedRate);
        }
        const AudioVideoSettings output = preset->OutputSettings();
        EXPECT_EQ(output.Width(), row.width);
        EXPECT_EQ(output.Height(), row.height);
        EXPECT_DOUBLE_EQ(output.FrameRate(), row.frameRate);
    }
}

// Pins the layout that saved files depend on: the format element with its version, then inside it
// the ExportPreset envelope, followed directly by PropertyManager as its sibling. The order of
// these two is checked as well as their names.
TEST(ExportPresets, FileLayoutCarriesFormatVersionEnvelopeAndProperties)
{
    struct Row {
        ExportPresetPtr preset;
        const char* version;
    };
    // These are the versions written today. For MP4, the image sequence, MOV and WAV,
    // OldFilesAreUpgradedOrRefused also checks that the next number up is refused, so raising a
    // version here means revising those rows and adding an upgrade row for the version left
    // behind.
    const Row rows[] = {{std::make_shared<MP4ExportPreset>(), "4"},
                        {std::make_shared<ImageSequenceExportPreset>(), "2"},
                        {std::make_shared<AVIExportPreset>(), "2"},
                        {std::make_shared<MOVExportPreset>(), "4"},
                        {std::make_shared<WAVExportPreset>(), "0"}};
    for (const Row& row : rows) {
        // The document is a temporary that is gone after this statement, while the node is used
        // through the rest of the loop. The test therefore relies on a node keeping its content
        // alive by itself.
        const XmlNode element = FormatElement(PresetDocument(*row.preset));
        SCOPED_TRACE(element.Name().toStdString());
        EXPECT_EQ(element.Attribute(QStringLiteral("Version")), QLatin1String(row.version));
        const XmlNode envelope = element.FirstChildNode();
        EXPECT_EQ(envelope.Name(), QStringLiteral("ExportPreset"));
        EXPECT_EQ(envelope.Attribute(QStringLiteral("Version")), QStringLiteral("0"));
        EXPECT_EQ(envelope.Attribute(QStringLiteral("IsUserCreated")), QStringLiteral("1"));
        // No comment was set on these presets, yet the element must be written. The reader refuses
        // an envelope without it, as the "no Comment" row of EnvelopeRules shows.
        EXPECT_FALSE(envelope.ChildNode(QStringLiteral("Comment")).IsNull());
        EXPECT_EQ(envelope.NextSiblingNode().Name(), QStringLiteral("PropertyManager"));
    }
}

// Covers the inputs for which CreateFromXml answers with a null pointer instead of an exception: a
// null node, a root that is not a Preset, a format name in the wrong case, an unknown format and a
// root with no child.
TEST(ExportPresets, TheManagerChoosesTheFormatByItsExactElementName)
{
    XmlDocument document = PresetDocument(*std::make_shared<MP4ExportPreset>());
    XmlNode root = document.RootElementNode();
    ASSERT_TRUE(ExportPreset::CreateFromXml(root));
    EXPECT_FALSE(ExportPreset::CreateFromXml(XmlNode()));
    EXPECT_FALSE(ExportPreset::CreateFromXml(FormatElement(document))); // not a "Preset" root

    // The format's own reader takes its name in any case; the manager's choice does not.
    XmlDocument lower;
    // The opening and the closing tag have to change together, because XML names are case
    // sensitive and a mismatched pair would fail to parse before the preset code was reached.
    ASSERT_TRUE(lower.Read(document.ToByteArray().replace("<MP4", "<mp4").replace("</MP4", "</mp4")));
    EXPECT_FALSE(ExportPreset::CreateFromXml(lower.RootElementNode()));
    EXPECT_NO_THROW(MP4ExportPreset{FormatElement(lower)});

    XmlDocument unknown;
    ASSERT_TRUE(unknown.Read(QByteArray("<Preset><GIF Version=\"0\"/></Preset>")));
    EXPECT_FALSE(ExportPreset::CreateFromXml(unknown.RootElementNode()));
    XmlDocument empty;
    ASSERT_TRUE(empty.Read(QByteArray("<Preset/>")));
    EXPECT_FALSE(ExportPreset::CreateFromXml(empty.RootElementNode()));
}

// Takes one valid WAV document per row, changes a single thing in its envelope and checks whether
// it still loads. A broken envelope is reported by an exception, unlike an unknown format, which
// gives a null pointer. Callers of CreateFromXml therefore have to deal with both.
TEST(ExportPresets, EnvelopeRules)
{
    struct Row {
        const char* name;
        std::function<void(XmlNode& envelope)> edit;
        bool loads;
        bool userCreated;
        const char* comment;
    };
    // IsUserCreated behaves like a number tested against zero: 7 counts as true, while 0 and the
    // text "x" count as false without stopping the load. An empty Comment is accepted but a
    // missing one is not. In rows that do not load, the last two columns are never compared.
    const Row rows[] = {
        {"as written", [](XmlNode&) {}, true, true, "c"},
        {"envelope version 1", [](XmlNode& e) { e.SetAttribute(QStringLiteral("Version"), QStringLiteral("1")); },
         false, false, ""},
        {"IsUserCreated 7", [](XmlNode& e) { e.SetAttribute(QStringLiteral("IsUserCreated"), QStringLiteral("7")); },
         true, true, "c"},
        {"IsUserCreated 0", [](XmlNode& e) { e.SetAttribute(QStringLiteral("IsUserCreated"), QStringLiteral("0")); },
         true, false, "c"},
        {"IsUserCreated text", [](XmlNode& e) { e.SetAttribute(QStringLiteral("IsUserCreated"), QStringLiteral("x")); },
         true, false, "c"},
        {"no Comment", [](XmlNode& e) { e.RemoveChildNode(e.ChildNode(QStringLiteral("Comment"))); }, false, false, ""},
        {"empty Comment", [](XmlNode& e) { e.ChildNode(QStringLiteral("Comment")).SetText(QString()); }, true, true,
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto preset = std::make_shared<WAVExportPreset>();
        preset->SetComment(QStringLiteral("c"));
        XmlDocument document = PresetDocument(*preset);
        // A node is a handle into its document, so an edit made through `envelope` changes
        // `document`, which is what gets read below.
        XmlNode envelope = FormatElement(document).ChildNode(QStringLiteral("ExportPreset"));
        row.edit(envelope);
        if (!row.loads) {
            // Both ways in are checked, so that CreateFromXml is known to pass the constructor's
            // exception on and not turn it into a null pointer.
            EXPECT_ANY_THROW(WAVExportPreset{FormatElement(document)});
            EXPECT_ANY_THROW(ExportPreset::CreateFromXml(document.RootElementNode()));
            continue;
        }
        const ExportPresetPtr read = ExportPreset::CreateFromXml(document.RootElementNode());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->IsUserCreated(), row.userCreated);
        EXPECT_EQ(read->Comment(), QLatin1String(row.comment));
    }
}

// Cloning is the way from a shipped preset to one the user owns: the copy must flip IsUserCreated
// to true while it keeps the name and comment of the original.
TEST(ExportPresets, ACopyIsAUserPresetWithTheShownNameAndComment)
{
    auto shipped = std::make_shared<MP4ExportPreset>();
    shipped->SetComment(QStringLiteral("Full HD for the web"));
    XmlDocument document = PresetDocument(*shipped);
    // A preset made in code counts as user created, so the only way to get a shipped one here is
    // to change the attribute in the document before reading it.
    FormatElement(document)
        .ChildNode(QStringLiteral("ExportPreset"))
        .SetAttribute(QStringLiteral("IsUserCreated"), QStringLiteral("0"));
    ExportPresetPtr read = ExportPreset::CreateFromXml(document.RootElementNode());
    ASSERT_TRUE(read);
    read->SetName(QStringLiteral("YouTube 1080p HD"));
    ASSERT_FALSE(read->IsUserCreated());
    const ExportPresetPtr copy = read->Clone();
    EXPECT_TRUE(copy->IsUserCreated());
    EXPECT_EQ(copy->Name(), QStringLiteral("YouTube 1080p HD"));
    EXPECT_EQ(copy->Comment(), QStringLiteral("Full HD for the web"));
}

// Rows start from a preset with today's properties, stamp an older version on it and store the
// values that version would have held. MP4 version 3 kept positions in lists: sample rate 7
// becomes 44100 and bit rate 6 becomes 192000, while bit rate position 17 is refused. Version 4
// holds the real numbers and moves an unlisted one to a listed one, so 22050 Hz becomes 24000 and
// a bit rate of 16000 becomes 32000.
TEST(ExportPresets, OldFilesAreUpgradedOrRefused)
{
    enum Outcome { Loads, Refused };
    struct Row {
        const char* name;
        std::function<ExportPresetPtr()> make;
        int version;
        Edit edit;
        Outcome outcome;
        const char* key;
        int expected;
    };
    const auto mp4 = [] { return std::make_shared<MP4ExportPreset>(); };
    const auto seq = [] { return std::make_shared<ImageSequenceExportPreset>(); };
    const auto avi = [] { return std::make_shared<AVIExportPreset>(); };
    const auto mov = [] { return std::make_shared<MOVExportPreset>(); };
    const auto wav = [] { return std::make_shared<WAVExportPreset>(); };
    // The helpers capture by value because the Edit they return is stored in the table and runs
    // long after the arguments are gone. Store is used so that an old or stray number is not held
    // to today's range.
    const auto set = [](std::string key, int value) { return Edit([=](PropertyManager& p) { Store(p, key, value); }); };
    const auto drop = [](std::string key) { return Edit([=](PropertyManager& p) { p.RemoveProperty(key); }); };
    // Runs `a` and then `b`, and can be nested for three edits. The MP4 rows before version 4 need
    // it because sample rate and bit rate are both read as positions, so both must hold one and
    // not today's number.
    const auto both = [](Edit a, Edit b) {
        return Edit([=](PropertyManager& p) {
            a(p);
            b(p);
        });
    };
    // Image sequence version 1 counted compression the other way round, so 30 becomes 100 - 30 =
    // 70, while version 2 keeps 30. AVI version 1 could hold PCM codes 4 and 9, which
    // SampleRateTables does not list; they move up to 5 and 10, and 12 drops to 11. MOV codec
    // codes before version 4 sit one lower, so 1 becomes 2 and 5 becomes 6, and version 1 derives
    // the codec from format, 3 giving 4. From version 2 on a MOV file without videoCodec is
    // refused.
    const Row rows[] = {
        {"mp4 v3 sample-rate position 7", mp4, 3, both(set("aac_sampleRate", 7), set("aac_bitRate", 6)), Loads,
         "aac_sampleRate", 44100},
        {"mp4 v3 bit-rate position 6", mp4, 3, both(set("aac_sampleRate", 7), set("aac_bitRate", 6)), Loads,
         "aac_bitRate", 192000},
        {"mp4 v3 bit-rate position 17", mp4, 3, both(set("aac_sampleRate", 7), set("aac_bitRate", 17)), Refused, "", 0},
        {"mp4 v0 aspect 9", mp4, 0,
         both(set("h264_aspectRatio", 9), both(set("aac_sampleRate", 8), set("aac_bitRate", 6))), Loads,
         "h264_aspectRatio", 0},
        {"mp4 v4 unlisted bit rate above", mp4, 4, set("aac_bitRate", 100000), Loads, "aac_bitRate", 1024000},
        {"mp4 v4 bit rate below the list", mp4, 4, set("aac_bitRate", 16000), Loads, "aac_bitRate", 32000},
        {"mp4 v4 unsupported sample rate", mp4, 4, set("aac_sampleRate", 22050), Loads, "aac_sampleRate", 24000},
        {"mp4 v5", mp4, 5, {}, Refused, "", 0},
        {"mp4 without frameRate", mp4, 4, drop("frameRate"), Refused, "", 0},
        {"sequence v0 gets compression", seq, 0, both(drop("png_compression"), drop("jpg_quality")), Loads,
         "png_compression", 20},
        {"sequence v0 gets quality", seq, 0, both(drop("png_compression"), drop("jpg_quality")), Loads, "jpg_quality",
         80},
        {"sequence v0 depth raised", seq, 0, set("colorBitDepth", 1000), Loads, "colorBitDepth", 1001},
        {"sequence v1 compression inverted", seq, 1, set("png_compression", 30), Loads, "png_compression", 70},
        {"sequence v2 compression kept", seq, 2, set("png_compression", 30), Loads, "png_compression", 30},
        {"sequence v3", seq, 3, {}, Refused, "", 0},
        {"avi v1 code 4", avi, 1, set("pcm_sampleRate", 4), Loads, "pcm_sampleRate", 5},
        {"avi v1 code 9", avi, 1, set("pcm_sampleRate", 9), Loads, "pcm_sampleRate", 10},
        {"avi v1 code 12", avi, 1, set("pcm_sampleRate", 12), Loads, "pcm_sampleRate", 11},
        {"avi v2 code 4 kept", avi, 2, set("pcm_sampleRate", 4), Loads, "pcm_sampleRate", 4},
        {"avi v0 width capped", avi, 0, set("width", 10000), Loads, "width", MaxExportWidth()},
        {"avi v0 width 0", avi, 0, set("width", 0), Loads, "width", 1},
        {"avi without codec", avi, 2, drop("codec"), Refused, "", 0},
        {"mov v4 codec 0", mov, 4, set("videoCodec", 0), Refused, "", 0},
        {"mov v4 codec 1", mov, 4, set("videoCodec", 1), Refused, "", 0},
        {"mov v3 old photo jpeg", mov, 3, set("videoCodec", 6), Refused, "", 0},
        {"mov v3 old prores 422", mov, 3, set("videoCodec", 1), Loads, "videoCodec", 2},
        {"mov v3 old 4444", mov, 3, set("videoCodec", 5), Loads, "videoCodec", 6},
        {"mov v1 codec from format", mov, 1, both(both(drop("videoCodec"), drop("pcm_sampleRate")), set("format", 3)),
         Loads, "videoCodec", 4},
        {"mov v2 without videoCodec", mov, 2, drop("videoCodec"), Refused, "", 0},
        {"mov v2 code 4", mov, 2, set("pcm_sampleRate", 4), Loads, "pcm_sampleRate", 5},
        {"mov v2 22050 Hz", mov, 2, set("audio_samplerateHz", 22050), Loads, "audio_samplerateHz", 24000},
        {"mov v2 100000 Hz", mov, 2, set("audio_samplerateHz", 100000), Loads, "audio_samplerateHz", 96000},
        {"mov v3 22050 Hz kept", mov, 3, set("audio_samplerateHz", 22050), Loads, "audio_samplerateHz", 22050},
        {"mov v0 width capped", mov, 0, both(set("width", 10000), set("format", 7)), Loads, "width", MaxExportWidth()},
        {"mov v5", mov, 5, {}, Refused, "", 0},
        {"wav code 4 kept", wav, 0, set("pcm_sampleRate", 4), Loads, "pcm_sampleRate", 4},
        {"wav v1", wav, 1, {}, Refused, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ExportPresetPtr preset = row.make();
        const XmlDocument document = PresetDocument(*preset, row.version, row.edit);
        ExportPresetPtr read;
        // A refusal may arrive as an exception or as a null pointer. The empty handler folds both
        // into a null `read`, and the same check then covers them. A row that should load but
        // throws is still caught, by ASSERT_TRUE(read).
        try {
            read = ExportPreset::CreateFromXml(document.RootElementNode());
        } catch (const std::exception&) {
        }
        if (row.outcome == Refused) {
            EXPECT_FALSE(read);
            continue;
        }
        ASSERT_TRUE(read);
        EXPECT_EQ(Int(read, row.key), row.expected);
    }
}

TEST(ExportPresets, ReadersNameWhatStoppedThem)
{
    // A missing key is code 7 with the key as its text.
    struct Row {
        const char* name;
        std::function<void(const XmlNode&)> read;
        ExportPresetPtr preset;
        int version;
        const char* missing;
    };
    // The version in a row is chosen so that the key is truly required. An image sequence of
    // version 0 gets jpg_quality filled in, so version 1 is used, and a MOV file of version 1
    // derives videoCodec from format, so version 2 is used. The braces matter too: with
    // parentheses the statement would declare a variable named `e` instead of constructing a
    // preset from it.
    const Row rows[] = {
        {"sequence", [](const XmlNode& e) { ImageSequenceExportPreset{e}; },
         std::make_shared<ImageSequenceExportPreset>(), 1, "jpg_quality"},
        {"mov", [](const XmlNode& e) { MOVExportPreset{e}; }, std::make_shared<MOVExportPreset>(), 2, "videoCodec"},
        {"wav", [](const XmlNode& e) { WAVExportPreset{e}; }, std::make_shared<WAVExportPreset>(), 0, "pcm_sampleRate"},
        {"avi", [](const XmlNode& e) { AVIExportPreset{e}; }, std::make_shared<AVIExportPreset>(), 2, "cfhd_format"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string key = row.missing;
        const XmlDocument document =
            PresetDocument(*row.preset, row.version, [&](PropertyManager& p) { p.RemoveProperty(key); });
        // The format's constructor is called directly, so its exception arrives with its own type.
        // If nothing is thrown, ADD_FAILURE fails the row, since otherwise a reader that accepted
        // the document would pass unnoticed.
        try {
            row.read(FormatElement(document));
            ADD_FAILURE() << "read";
        } catch (const kesp::ledra::XmlParseException& e) {
            EXPECT_EQ(e.Code(), 7);
            EXPECT_EQ(e.NarrowText(), key);
        }
    }
    // Code 1 is present and readable but no longer allowed at version 4, so this is not a missing
    // key: the reader throws a std::runtime_error whose text is compared word for word.
    const XmlDocument retired =
        PresetDocument(*std::make_shared<MOVExportPreset>(), 4, [](PropertyManager& p) { Store(p, "videoCodec", 1); });
    try {
        MOVExportPreset{FormatElement(retired)};
        ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot load Apple ProRes .mov presets on Windows.");
    }
    // WAV files are written as version 0, so 1 already counts as newer than the reader knows. That
    // has an exception type of its own, distinct from a parse error.
    const XmlDocument newer = PresetDocument(*std::make_shared<WAVExportPreset>(), 1);
    EXPECT_THROW(WAVExportPreset{FormatElement(newer)}, kesp::ledra::InvalidProjectVersionException);
}

// Compares the whole message list, wording and order included, so a row fails on an extra message
// as well as on a missing one. Valid rows expect an empty list.
TEST(ExportPresets, ValidationTexts)
{
    const AudioVideoSettings hd = Timeline(1920, 1080, 25.0);
    struct Row {
        const char* name;
        std::function<ExportPresetPtr()> make;
        Edit edit;
        // When this is false, Validate gets a null source and the `source` column goes unused.
        // Checks that need the source's size or rate are then skipped: an odd 1921 x 1080 source
        // is reported with a source and passes without one. Checks on the preset's own values
        // still run, such as the odd own width or the RGBA format.
        bool withSource;
        AudioVideoSettings source;
        bool valid;
        QStringList messages;
    };
    const auto mp4 = [] { return std::make_shared<MP4ExportPreset>(); };
    const auto avi = [] { return std::make_shared<AVIExportPreset>(); };
    const auto mov = [] { return std::make_shared<MOVExportPreset>(); };
    // Gives the preset a size of its own. Turning off the width flag frees the height as well, as
    // both share it. `more` is an optional further edit that runs last, for rows that also choose
    // a codec.
    const auto own = [](int width, int height, Edit more = {}) {
        return Edit([=](PropertyManager& p) {
            p.SetStaticValue("width_useSource", false);
            p.SetStaticValue("width", width);
            p.SetStaticValue("height", height);
            if (more)
                more(p);
        });
    };
    const auto values = [](std::vector<std::pair<std::string, kesp::ledra::PropertyValue>> list) {
        return Edit([=](PropertyManager& p) {
            for (const auto& [key, value] : list)
                p.SetStaticValue(key, value);
        });
    };
    // The bit rate mode decides which rates count. In mode 0 only h264_bitRate is checked, so a
    // maximum of 1 goes unreported; the default mode checks target and maximum and ignores an
    // h264_bitRate of 1. Rates are shown divided by a million, so 900000000 reads 900 Mbps and 1
    // reads 1e-06 Mbps. Cineform needs a width divisible by 16 and a height divisible by 8: 1918 /
    // 16 is 119.875 and fails, while 1920 / 16 = 120 and 1080 / 8 = 135 pass. The MOV rows without
    // a codec test this rule because 7 is the default.
    const Row rows[] = {
        {"mp4 default", mp4, {}, true, hd, true, {}},
        {"mp4 odd width",
         mp4,
         own(1921, 1080),
         false,
         hd,
         false,
         {"(H264) The width and height (1921 x 1080) must be multiples of 2."}},
        {"mp4 odd source, size from source, no source", mp4, {}, false, Timeline(1921, 1080, 25), true, {}},
        {"mp4 odd source",
         mp4,
         {},
         true,
         Timeline(1921, 1080, 25),
         false,
         {"(H264) The width and height (1921 x 1080) must be multiples of 2."}},
        {"mp4 nothing exported",
         mp4,
         values({{"exportVideo", false}, {"exportAudio", false}}),
         true,
         hd,
         false,
         {"Video and/or Audio export must be enabled."}},
        {"mp4 level too low",
         mp4,
         values({{"h264_level", 0}, {"h264_targetBitRate", 64000}, {"h264_maxBitRate", 64000}}),
         true,
         hd,
         false,
         {"(H264) The dimensions and frame rate (1920 x 1080 @ 25 fps) are too high for the specified level."}},
        {"mp4 constant rate too high, others unchecked",
         mp4,
         values({{"h264_bitRateMode", 0}, {"h264_bitRate", 900000000}, {"h264_maxBitRate", 1}}),
         true,
         hd,
         false,
         {"(H264) The bit rate (900 Mbps) is too high for this profile and level."}},
        {"mp4 variable max too high names the max",
         mp4,
         values({{"h264_maxBitRate", 900000000}, {"h264_bitRate", 1}}),
         true,
         hd,
         false,
         {"(H264) The maximum bit rate (900 Mbps) is too high for this profile and level."}},
        {"mp4 variable target too low, max checked",
         mp4,
         values({{"h264_targetBitRate", 1}, {"h264_maxBitRate", 900000000}}),
         true,
         hd,
         false,
         {"(H264) The target bit rate (1e-06 Mbps) is too low for this profile and level.",
          "(H264) The maximum bit rate (900 Mbps) is too high for this profile and level."}},
        {"mp4 unsupported sample rate and bit rate",
         mp4,
         values({{"aac_sampleRate_useSource", false}, {"aac_sampleRate", 22050}, {"aac_bitRate", 100000}}),
         true,
         hd,
         false,
         {"(AAC) The sample rate (22050 Hz) is not supported by the encoder.",
          "(AAC) The bitrate 100 Kbps is not supported by the encoder."}},
        {"mp4 bit rate too high for the rate",
         mp4,
         values({{"aac_sampleRate_useSource", false}, {"aac_sampleRate", 8000}, {"aac_bitRate", 512000}}),
         true,
         hd,
         false,
         {"(AAC) The bit rate 512 Kbps is too high for the sample rate 8000 Hz."}},
        {"avi dv pal wrong source",
         avi,
         values({{"codec", 0}}),
         true,
         hd,
         false,
         {"(DV PAL) The dimensions and frame rate must be 720 x 576 @ 25 fps."}},
        {"avi dv pal no source", avi, values({{"codec", 0}}), false, hd, true, {}},
        {"avi dv ntsc", avi, values({{"codec", 1}}), true, Timeline(720, 480, 30000.0 / 1001.0), true, {}},
        {"avi dv ntsc at 30",
         avi,
         values({{"codec", 1}}),
         true,
         Timeline(720, 480, 30.0),
         false,
         {"(DV NTSC) The dimensions and frame rate must be 720 x 480 @ 29.97 fps."}},
        {"avi cineform 1918",
         avi,
         own(1918, 1080, values({{"codec", 3}})),
         true,
         hd,
         false,
         {"(GoPro Cineform) The width and height (1918 x 1080) must be multiples of 16 and 8 respectively."}},
        {"avi cineform 1920", avi, own(1920, 1080, values({{"codec", 3}})), true, hd, true, {}},
        {"avi cineform rgba 10-bit, no source",
         avi,
         values({{"codec", 3}, {"imageChannels", 1}, {"cfhd_format", 0}}),
         false,
         hd,
         false,
         {"(GoPro Cineform) The format must be set to 12-bit RGB/RGBA to export RGBA."}},
        {"avi nothing exported",
         avi,
         values({{"exportVideo", false}, {"exportAudio", false}}),
         true,
         hd,
         false,
         {"Video and/or Audio export must be enabled."}},
        {"mov cineform 1366 x 768",
         mov,
         own(1366, 768),
         true,
         hd,
         false,
         {"(GoPro Cineform) The width and height (1366 x 768) must be multiples of 16 and 8 respectively."}},
        {"mov cineform 1280 x 720", mov, own(1280, 720), true, hd, true, {}},
        {"mov prores odd size", mov, own(1366, 767, values({{"videoCodec", 3}})), true, hd, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ExportPresetPtr preset = row.make();
        if (row.edit)
            row.edit(*preset->Properties());
        QStringList messages;
        // Validate is run on the edited preset directly, without a trip through a file. This is
        // why out-of-range or unlisted numbers such as 22050 Hz reach the checks here, whereas
        // reading a file would have replaced them.
        EXPECT_EQ(preset->Validate(&messages, nullptr, nullptr, row.withSource ? &row.source : nullptr), row.valid);
        EXPECT_EQ(messages, row.messages);
    }
}

// The order of the checks is part of the behaviour: folder exists, enough free space, then a trial
// file. A failure ends the check with one message, so the user sees the first cause and not its
// consequences. Hooks replace the disk's answers to bring about states that a real temporary
// folder would not show.
TEST(ExportPresets, OutputPathChecksStopAtTheFirstFailure)
{
    zdtest::TempFolder folder;
    QStringList messages;
    const QString missing = folder.Path(QStringLiteral("none/out.mp4"));
    // The full volume is not reported: the missing folder comes first.
    ExportDelegate::SetFreeSpaceHook([](const QString&) { return qint64(0); });
    EXPECT_FALSE(ExportPreset::CheckOutputPath(missing, messages));
    // The count is asserted fatally because the next line reads messages[0], which must not happen
    // on an empty list.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The export directory '%1' does not exist.")
                                           .arg(QDir::toNativeSeparators(folder.Path(QStringLiteral("none"))))));

    const QString path = folder.Path(QStringLiteral("out.mp4"));
    messages.clear();
    // Shifting 100 left by 20 gives 104857600 bytes, exactly the limit. That amount still passes,
    // and the hook below reports one byte less, which fails.
    ExportDelegate::SetFreeSpaceHook([](const QString&) { return qint64(100) << 20; });
    EXPECT_TRUE(ExportPreset::CheckOutputPath(path, messages));
    EXPECT_TRUE(messages.isEmpty());
    ExportDelegate::SetFreeSpaceHook([](const QString&) { return (qint64(100) << 20) - 1; });
    EXPECT_FALSE(ExportPreset::CheckOutputPath(path, messages));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("has less than 100 MBs available.")));
    ExportDelegate::SetFreeSpaceHook({});

    // A folder that takes no new file on a volume that is not read-only is the folder's fault;
    // the probe sits beside the output file.
    messages.clear();
    QString probed;
    // Returning false stands for a trial file that could not be created. The lambda holds a
    // reference to the local `probed`, so the hook must be removed before this test returns.
    ExportPreset::SetTemporaryFileHook([&probed](const QString& templatePath) {
        probed = templatePath;
        return false;
    });
    EXPECT_FALSE(ExportPreset::CheckOutputPath(path, messages));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(probed, path + QStringLiteral("_XXXXXX"));
    EXPECT_EQ(messages[0],
              QStringLiteral("The export directory '%1' is not writable.\nPlease check that you have "
                             "permission to write to it.")
                  .arg(QDir::toNativeSeparators(folder.Path())));
    // On a volume mounted read-only it is the volume's.
    messages.clear();
    // The trial file hook is still in place, so the same failure happens again. Only the answer
    // about the volume differs, and that alone must move the blame from the folder to the volume.
    kesp::ui::common::DirectoryUtilities::SetVolumeQuery([](const QString&) {
        kesp::ui::common::DirectoryUtilities::VolumeInfo info;
        info.valid = info.ready = info.readOnly = true;
        info.rootPath = QStringLiteral("/vol");
        return info;
    });
    EXPECT_FALSE(ExportPreset::CheckOutputPath(path, messages));
    // The query and the trial file hook are cleared before the fatal assertion below, which would
    // leave the function on failure and carry both into later tests.
    kesp::ui::common::DirectoryUtilities::SetVolumeQuery(nullptr);
    ExportPreset::SetTemporaryFileHook({});
    ASSERT_EQ(messages.size(), 1);
    // The root in the message is the one QStorageInfo gives for the real folder, not the "/vol"
    // that the query reported.
    EXPECT_EQ(messages[0],
              QStringLiteral("The volume '%1' is read only.\nPlease check the drive/volume and try again.")
                  .arg(QStorageInfo(folder.Path()).rootPath()));
    messages.clear();
    // With the hooks gone, the check makes its trial file for real. The empty folder listing
    // afterwards shows that the trial file is removed again and that the check does not create the
    // output file.
    EXPECT_TRUE(ExportPreset::CheckOutputPath(path, messages));
    EXPECT_TRUE(QDir(folder.Path()).entryList(QDir::Files).isEmpty());

    // The check runs before any writer is made.
    messages.clear();
    auto wav = std::make_shared<WAVExportPreset>();
    // Here `missing` lies in a folder that does not exist, so the path check fails and no writer
    // comes back. The single message shows that nothing after that check added another. The path
    // ends in .mp4 although the preset is WAV, which plays no part in the result.
    EXPECT_FALSE(wav->CreateExportDelegate(ProjectSettings(), Timeline(320, 180, 30), missing, &messages));
    EXPECT_EQ(messages.size(), 1);
}

TEST(ExportPresets, PresetFilesAreNamedSafelyInThePresetFolder)
{
    // The name contains nine characters that file names cannot hold on Windows, the slash and
    // backslash among them. Each turns into a dash, so a name cannot lead out of the preset
    // folder. Spaces are kept, as the second name shows.
    const QString path = ExportPreset::PresetFilePath(QStringLiteral("a/b:c*d?e\"f<g>h\\i|j"));
    EXPECT_EQ(path, ExportPreset::PresetsDirectory() + QStringLiteral("/a-b-c-d-e-f-g-h-i-j.cvxp"));
    EXPECT_EQ(ExportPreset::PresetFilePath(QStringLiteral("YouTube 1080p HD")),
              ExportPreset::PresetsDirectory() + QStringLiteral("/YouTube 1080p HD.cvxp"));
}

// A preset knows its tasks without owning them. Adding the same task twice counts once, and a task
// that nobody else holds disappears from the set.
TEST(ExportPresets, TasksAreHeldOnceAndOnlyWhileAlive)
{
    auto preset = std::make_shared<WAVExportPreset>();
    auto task = std::make_shared<ExportTask>(QStringLiteral("t"), QStringLiteral("p"), QStringLiteral("/tmp/t.wav"));
    auto other = std::make_shared<ExportTask>(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("/tmp/u.wav"));
    preset->AddTask(task);
    preset->AddTask(task);
    preset->AddTask(other);
    // The returned set holds shared pointers, but only until the end of this statement. Keeping it
    // in a local variable would keep `other` alive and defeat the reset that follows.
    EXPECT_EQ(preset->Tasks().size(), 2u);
    other.reset();
    EXPECT_EQ(preset->Tasks(), (std::set<std::shared_ptr<ExportTask>>{task}));
    preset->RemoveTask(task);
    EXPECT_TRUE(preset->Tasks().empty());
}

TEST(ExportPresets, SampleRateTables)
{
    // The codes leave gaps at 1, 4 and 9. Rates without a code of their own, here 22050 and 11025,
    // get 8, the code of 48000, and not the code of a neighbouring rate.
    const std::pair<int, int> pcm[] = {{8000, 0},  {12000, 2},  {16000, 3},  {24000, 5}, {32000, 6}, {44100, 7},
                                       {48000, 8}, {88200, 10}, {96000, 11}, {22050, 8}, {11025, 8}};
    for (const auto& [hertz, code] : pcm)
        EXPECT_EQ(PcmSampleRateIndex(hertz), code) << hertz;
    EXPECT_EQ(MP4ExportPreset::SupportedSampleRates(),
              (std::vector<int>{8000, 12000, 16000, 24000, 32000, 44100, 48000, 88200, 96000}));
    // Unlike the PCM codes above, this picks the closest listed rate: 22050 is 1950 away from
    // 24000 but 6050 away from 16000. Rates beyond the ends of the list go to its first or last
    // entry.
    const std::pair<int, int> nearest[] = {{22050, 24000}, {44100, 44100}, {7000, 8000}, {200000, 96000}};
    for (const auto& [hertz, expected] : nearest)
        EXPECT_EQ(MP4ExportPreset::NearestSupportedSampleRate(hertz), expected) << hertz;
}

// Builds a real writer for each row and reads back what it took from the preset and the timeline.
// An exported size or sample rate comes from the timeline unless the preset turns the matching
// flag off, as "mp4 own size" does.
TEST(ExportPresets, PresetsMakeTheirWritersFromTheTimeline)
{
    zdtest::TempFolder folder;
    // Reports 2 to the power of 40 bytes free, so the 100 MB check passes whatever the state of
    // the disk that runs the test.
    ExportDelegate::SetFreeSpaceHook([](const QString&) { return qint64(1) << 40; });
    const AudioVideoSettings small = Timeline(320, 180, 30.0);
    // Width and height are compared only in rows with video, and the sample rate only in rows with
    // audio. The zeros in audio-only rows are not expectations.
    struct Row {
        const char* name;
        std::function<ExportPresetPtr()> make;
        Edit edit;
        AudioVideoSettings timeline;
        bool video;
        bool audio;
        int width;
        int height;
        int sampleRate;
        QStringList messages;
    };
    const auto values = [](std::vector<std::pair<std::string, kesp::ledra::PropertyValue>> list) {
        return Edit([=](PropertyManager& p) {
            for (const auto& [key, value] : list)
                p.SetStaticValue(key, value);
        });
    };
    const auto mp4 = [] { return std::make_shared<MP4ExportPreset>(); };
    const auto avi = [] { return std::make_shared<AVIExportPreset>(); };
    const auto mov = [] { return std::make_shared<MOVExportPreset>(); };
    // The 8000 Hz row shows that messages do not always mean failure: the writer is made, and the
    // list says that 1024 Kbps was lowered to 96. The Cineform rows use 320 x 176 because the
    // height must divide by 8: 176 / 8 = 22, while 180 / 8 = 22.5 would be refused. DV PAL needs
    // its exact 720 x 576 at 25 frames per second.
    const Row rows[] = {
        {"mp4 from the source", mp4, {}, small, true, true, 320, 180, 48000, {}},
        {"mp4 own size",
         mp4,
         values({{"width_useSource", false}, {"width", 640}, {"height", 360}}),
         small,
         true,
         true,
         640,
         360,
         48000,
         {}},
        {"mp4 bit rate lowered for 8000 Hz",
         mp4,
         values({{"aac_bitRate", 1024000}, {"exportVideo", false}}),
         Timeline(320, 180, 30.0, kesp::ledra::AudioSamplingRate_8000),
         false,
         true,
         0,
         0,
         8000,
         {"(AAC) The bit rate 1024 Kbps is too high for the sample rate 8000 Hz; 96 Kbps will be used instead."}},
        {"avi audio only at 44100",
         avi,
         values({{"exportVideo", false}}),
         Timeline(320, 180, 30.0, kesp::ledra::AudioSamplingRate_44100),
         false,
         true,
         0,
         0,
         44100,
         {}},
        {"avi uncompressed", avi, {}, small, true, true, 320, 180, 48000, {}},
        {"avi dv pal", avi, values({{"codec", 0}}), Timeline(720, 576, 25.0), true, true, 720, 576, 48000, {}},
        {"avi cineform",
         avi,
         values({{"codec", 3}, {"exportAudio", false}}),
         Timeline(320, 176, 30.0),
         true,
         false,
         320,
         176,
         48000,
         {}},
        {"mov cineform", mov, {}, Timeline(320, 176, 30.0), true, true, 320, 176, 48000, {}},
        {"mov prores 4444 with alpha",
         mov,
         values({{"videoCodec", 6}, {"imageChannels", 1}}),
         small,
         true,
         true,
         320,
         180,
         48000,
         {}},
        {"wav at 44100",
         [] { return std::make_shared<WAVExportPreset>(); },
         {},
         Timeline(320, 180, 30.0, kesp::ledra::AudioSamplingRate_44100),
         false,
         true,
         0,
         0,
         44100,
         {}},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ExportPresetPtr preset = row.make();
        if (row.edit)
            row.edit(*preset->Properties());
        // The counter gives each row its own file, such as out1.mp4, so the check that the output
        // does not exist cannot be upset by an earlier row.
        const QString path = folder.Path(QStringLiteral("out%1.%2").arg(++n).arg(preset->FileExtension()));
        QStringList messages;
        const ExportDelegatePtr writer = preset->CreateExportDelegate(ProjectSettings(), row.timeline, path, &messages);
        ASSERT_TRUE(writer) << messages.join('\n').toStdString();
        EXPECT_EQ(messages, row.messages);
        EXPECT_EQ(writer->HasVideo(), row.video);
        EXPECT_EQ(writer->HasAudio(), row.audio);
        if (row.video) {
            EXPECT_EQ(writer->Width(), row.width);
            EXPECT_EQ(writer->Height(), row.height);
        }
        if (row.audio) {
            EXPECT_EQ(writer->AudioSampleRate(), row.sampleRate);
        }
        // The writer opened its file under the working name; with nothing written it gives the
        // output's name to nothing.
        EXPECT_TRUE(QFileInfo::exists(ExportDelegate::WorkingPath(path)));
        // Finishing without any frames or samples counts as success and returns 0, yet no file
        // appears under the output's name.
        EXPECT_EQ(writer->Finish(), 0);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    ExportDelegate::SetFreeSpaceHook({});
}

// Follows the preset's choices into the settings of the image writer, where the encoder's default,
// the project's depth and the preset's own values compete.
TEST(ExportPresets, ImageSequenceWriterSettings)
{
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, kesp::ledra::PropertyValue>> values;
        kesp::ledra::BPC projectDepth;
        int quality;
        int depth;
        int compression;
    };
    // A quality of -1 leaves the choice to the encoder. PNG compression turns into quality as 100
    // minus the value, so the default of 20 gives 80, while a JPEG quality of 60 is passed as it
    // is. B44, code 6, is kept at depth 1001 but becomes 1 at 1002, the depth that a 32-bit
    // project gives. The last row sets its own depth of 1001, which overrides the 32-bit project
    // and so keeps 6.
    const Row rows[] = {
        {"png, compression from the encoder",
         {{"png_compression_useSource", true}},
         kesp::ledra::BPC_8BitInteger,
         -1,
         1001,
         1},
        {"png, compression 20", {}, kesp::ledra::BPC_8BitInteger, 80, 1001, 1},
        {"jpeg from the encoder", {{"format", 1}}, kesp::ledra::BPC_8BitInteger, -1, 1001, 1},
        {"jpeg 60",
         {{"format", 1}, {"jpg_quality_useSource", false}, {"jpg_quality", 60}},
         kesp::ledra::BPC_8BitInteger,
         60,
         1001,
         1},
        {"bmp", {{"format", 2}}, kesp::ledra::BPC_8BitInteger, -1, 1001, 1},
        {"exr b44 at the project's 32 bits falls back to piz",
         {{"format", 3}, {"exr_compression", 6}},
         kesp::ledra::BPC_32BitFloat,
         -1,
         1002,
         1},
        {"exr b44 at the project's 16 bits",
         {{"format", 3}, {"exr_compression", 6}},
         kesp::ledra::BPC_16BitFloat,
         -1,
         1001,
         6},
        {"exr b44 at its own 16 bits",
         {{"format", 3}, {"exr_compression", 6}, {"colorBitDepth_useSource", false}, {"colorBitDepth", 1001}},
         kesp::ledra::BPC_32BitFloat,
         -1,
         1001,
         6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ImageSequenceExportPreset preset;
        for (const auto& [key, value] : row.values)
            preset.Properties()->SetStaticValue(key, value);
        ProjectSettings project;
        project.SetColorBitDepth(row.projectDepth);
        project.SetUseLinearColor(true);
        const auto settings = preset.WriterSettings(project, Timeline(320, 180, 30.0));
        EXPECT_EQ(settings.quality, row.quality);
        EXPECT_EQ(settings.exrBitDepth, row.depth);
        EXPECT_EQ(settings.exrCompression, row.compression);
        EXPECT_EQ(settings.width, 320);
        EXPECT_EQ(settings.frameCount, 30);
        EXPECT_EQ(settings.prefix, QStringLiteral("image"));
        EXPECT_TRUE(settings.linear);
    }
    zdtest::TempFolder folder;
    ImageSequenceExportPreset preset;
    QStringList messages;
    // For a sequence the output path names a folder, and the images go inside it. The check below
    // expects the image number padded to two digits for this 30-frame timeline.
    const auto writer = preset.CreateExportDelegate(ProjectSettings(), Timeline(320, 180, 30.0),
                                                    folder.Path(QStringLiteral("frames")), &messages);
    ASSERT_TRUE(writer);
    EXPECT_FALSE(writer->HasAudio());
    // FilePath belongs to the sequence writer and not to the general delegate, hence the cast. It
    // relies on this preset returning that type.
    EXPECT_EQ(static_cast<ImageSequenceExportDelegate&>(*writer).FilePath(7),
              folder.Path(QStringLiteral("frames/image07.png")));
}

TEST(ExportPresets, AFolderThatRefusesNewFilesIsNamedInTheOutputCheck)
{
    // The superuser may write to a folder whatever its permission bits say, so the body has to run
    // without those rights for the locked folder to refuse a file. The fatal assertions inside
    // leave only the lambda.
    zdtest::RunUnprivileged([] {
        zdtest::TempFolder folder;
        const QString locked = folder.Path(QStringLiteral("locked"));
        ASSERT_TRUE(QDir().mkpath(locked));
        // Read and execute without write lets the folder be found and entered while new files in
        // it fail. This reaches by a real refusal the same message that
        // OutputPathChecksStopAtTheFirstFailure gets through its hook.
        ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        QStringList messages;
        // Five hundred times 2 to the power of 20 bytes is well above the limit of 100, so the
        // space check cannot fail first and hide the one about permissions.
        ExportDelegate::SetFreeSpaceHook([](const QString&) { return qint64(500) << 20; });
        EXPECT_FALSE(ExportPreset::CheckOutputPath(locked + QStringLiteral("/out.mp4"), messages));
        ExportDelegate::SetFreeSpaceHook({});
        // Write access is given back before `folder` goes out of scope, so that its destructor is
        // left with an ordinary folder.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(messages,
                  QStringList{QStringLiteral("The export directory '%1' is not writable.\nPlease check "
                                             "that you have permission to write to it.")
                                  .arg(QDir::toNativeSeparators(locked))});
    });
}
