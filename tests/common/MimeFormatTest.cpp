// The versioned format names of the editor's clipboard and drag payloads.

#include "common/MimeFormat.h"

#include <QCoreApplication>
#include <QDataStream>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kesp::ui::common;

namespace {

// The application version is global to the process and these tests change it. The fixture puts the
// old value back so that later tests aren't affected.
class MimeFormatTest : public ::testing::Test {
protected:
    // GoogleTest calls this even when a failed ASSERT ended the test body early.
    void TearDown() override { QCoreApplication::setApplicationVersion(saved); }

    // Initialised when the fixture is constructed, which is before the body sets a version of its
    // own.
    const QString saved = QCoreApplication::applicationVersion();
};

} // namespace

TEST_F(MimeFormatTest, EveryNameIsItsKindFollowedByTheVersionReadAtTheCall)
{
    // Holds the functions and not their results, so each name is made after the version has been
    // set. The last three prefixes end without a dash and take the version directly: the mask
    // motion path becomes application/kesp-mask-motion-pathzavora-effects.
    const std::vector<std::pair<std::function<QString()>, QString>> formats = {
        {MimeFormat::SequenceObject, "application/kesp-sequence-object-"},
        {MimeFormat::SequenceVisualEffectInstance, "application/kesp-sequence-visual-effect-instance-"},
        {MimeFormat::SequenceBehaviorEffectInstance, "application/kesp-sequence-behavior-effect-instance-"},
        {MimeFormat::SequenceAudioEffectInstance, "application/kesp-sequence-audio-effect-instance-"},
        {MimeFormat::AudioPresetCompOnly, "application/kesp-effects-resource-audiopreset-componly-"},
        {MimeFormat::VisualEffectInstance, "application/kesp-composition-visual-effect-instance-"},
        {MimeFormat::AudioEffectInstance, "application/kesp-composition-audio-effect-instance-"},
        {MimeFormat::GeometryInstance, "application/kesp-composition-geometry-instance-"},
        {MimeFormat::BehaviorInstance, "application/kesp-composition-behavior-instance-"},
        {MimeFormat::Mask, "application/kesp-mask-"},
        {MimeFormat::RootEmitterSystem, "application/kesp-composition-root-emitter-system-"},
        {MimeFormat::ParticleSystem, "application/kesp-composition-particle-system-"},
        {MimeFormat::FreeEmitterSystem, "application/kesp-composition-free-emitter-system-"},
        {MimeFormat::ModelInstance, "application/kesp-composition-model-instance-"},
        {MimeFormat::ModelAnimationInstance, "application/kesp-composition-model-animation-instance-"},
        {MimeFormat::SingleLayer, "application/kesp-composition-single-layer-"},
        {MimeFormat::Tracker, "application/kesp-composition-tracker-"},
        {MimeFormat::EffectPluginId, "application/kesp-effect-plugin-id-"},
        {MimeFormat::MaskMotionPath, "application/kesp-mask-motion-path"},
        {MimeFormat::CurveMotionPath, "application/kesp-curve-motion-path"},
        {MimeFormat::PropertyManager, "application/kesp-property-manager"},
    };
    QCoreApplication::setApplicationVersion(QStringLiteral("zavora-effects"));
    // One name written out in full, so the check doesn't rest only on texts joined in the same way
    // as the table's.
    EXPECT_EQ(MimeFormat::Mask(), QStringLiteral("application/kesp-mask-zavora-effects"));
    QStringList seen;
    for (const auto& [format, prefix] : formats) {
        EXPECT_EQ(format(), prefix + "zavora-effects");
        seen << format();
    }
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    EXPECT_EQ(MimeFormat::EffectPluginId(), QStringLiteral("application/kesp-effect-plugin-id-1.0"));
    QCoreApplication::setApplicationVersion(QStringLiteral("zavora-effects"));
    // All 21 names were collected under one version, so losing one to removeDuplicates would mean
    // that two payload kinds share a name and could be taken for each other.
    seen.removeDuplicates();
    EXPECT_EQ(seen.size(), 21);

    // A changed version changes every name at once: nothing is cached.
    QCoreApplication::setApplicationVersion(QStringLiteral("6.1.0.7"));
    for (const auto& [format, prefix] : formats)
        EXPECT_EQ(format(), prefix + "6.1.0.7");
}

TEST_F(MimeFormatTest, TheEditionsNamesNeverMeetAndTheThreeWithoutADashJoinTheVersionAtOnce)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("zavora-effects"));
    EXPECT_EQ(MimeFormat::MediaTree(), QStringLiteral("application/kesp-media-tree-zavora-effects"));
    EXPECT_EQ(MimeFormat::PropertyManager(), QStringLiteral("application/kesp-property-managerzavora-effects"));
    EXPECT_EQ(MimeFormat::MediaTrimmer(), QStringLiteral("application/kesp-media-trimmer-zavora-effects"));
    // The names are built here, under the first version. Collected after the change below, both
    // lists would carry the same version and the comparison would mean nothing.
    const QStringList ours = MimeFormat::IdentifierDragListFormats() + MimeFormat::EffectIdentifierListFormats()
        + MimeFormat::PresetPathListFormats();
    // The lengths are fixed numbers, so a format added to or dropped from these two lists has to
    // be matched here.
    EXPECT_EQ(MimeFormat::IdentifierDragListFormats().size(), 13);
    EXPECT_EQ(MimeFormat::PresetPathListFormats().size(), 8);
    QCoreApplication::setApplicationVersion(QStringLiteral("corvel"));
    const QStringList theirs = MimeFormat::IdentifierDragListFormats() + MimeFormat::EffectIdentifierListFormats()
        + MimeFormat::PresetPathListFormats();
    // A single common name would let one edition accept a payload written by the other.
    for (const QString& format : theirs)
        EXPECT_FALSE(ours.contains(format)) << format.toStdString();
}

TEST_F(MimeFormatTest, EveryStreamShapeReadsBackWhatWasWrittenAndRefusesWhatDoesNotFit)
{
    // The last text is a null QString: a text without characters must come back too and keep the
    // list at three entries.
    const QStringList texts = {QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"), QStringLiteral("<Layer/>"),
                               QString()};
    QStringList list;
    ASSERT_TRUE(MimeFormat::ReadTextList(MimeFormat::WriteTextList(texts), list));
    EXPECT_EQ(list, texts);
    int code = 0;
    QStringList ids;
    ASSERT_TRUE(MimeFormat::ReadIdentifierDragList(MimeFormat::WriteIdentifierDragList(1600, texts), code, ids));
    EXPECT_EQ(code, 1600);
    EXPECT_EQ(ids, texts);
    QString one;
    ASSERT_TRUE(MimeFormat::ReadSingleString(MimeFormat::WriteSingleString(QStringLiteral("/p/a b.preset")), one));
    EXPECT_EQ(one, QStringLiteral("/p/a b.preset"));
    ASSERT_TRUE(MimeFormat::ReadTaggedIdentifier(MimeFormat::WriteTaggedIdentifier(texts[0]), one));
    EXPECT_EQ(one, texts[0]);
    int grab = 0;
    // A negative number shows that the grab value is signed; -12 must not return as a large
    // positive one.
    ASSERT_TRUE(MimeFormat::ReadSequenceDragList(MimeFormat::WriteSequenceDragList(-12, texts), grab, ids));
    EXPECT_EQ(grab, -12);
    EXPECT_EQ(ids, texts);

    // The bytes as Qt's default stream writes them: big-endian counts, UTF-16 texts.
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        // The layout is the code, the number of texts, then the texts. With 36 characters the
        // identifier takes 4 bytes of length and 72 of UTF-16, so the whole payload has 4 + 4 + 4
        // + 72 = 84 bytes.
        out << qint32(1508) << qint32(1) << texts[0];
    }
    EXPECT_EQ(MimeFormat::WriteIdentifierDragList(1508, {texts[0]}), expected);

    // Damaged: cut short, a count beyond the bytes, a wrong tag; the outputs stay as they were.
    QByteArray cut = MimeFormat::WriteTextList(texts);
    // In Qt's string format a text without characters takes only its four-byte length, so the cut
    // falls in the last text. The two whole texts before it must still not reach the output.
    cut.chop(3);
    QByteArray huge;
    {
        QDataStream out(&huge, QIODevice::WriteOnly);
        // Announces 1073741824 texts and supplies none. A reader that reserved room by the count
        // alone would ask for a huge block before it noticed the end of the data.
        out << qint32(1 << 30);
    }
    QByteArray untagged;
    {
        QDataStream out(&untagged, QIODevice::WriteOnly);
        // The text after the number is a well-formed identifier, so a refusal can only come from
        // the number in front of it.
        out << qint32(10) << texts[0];
    }
    // A known content, so the check after the three failed reads can tell an untouched list from
    // one that was emptied or partly filled.
    list = QStringList{QStringLiteral("kept")};
    EXPECT_FALSE(MimeFormat::ReadTextList(cut, list));
    EXPECT_FALSE(MimeFormat::ReadTextList(huge, list));
    EXPECT_FALSE(MimeFormat::ReadTextList(QByteArray(), list));
    EXPECT_EQ(list, QStringList{"kept"});
    EXPECT_FALSE(MimeFormat::ReadTaggedIdentifier(untagged, one));
    // Two numbers are joined because this shape carries a grab value besides the count of its
    // texts.
    EXPECT_FALSE(MimeFormat::ReadSequenceDragList(huge + huge, grab, ids));
}

TEST_F(MimeFormatTest, OnlyTextsOfAnIdentifiersFormLookLikeOne)
{
    // Upper and lower case digits are both accepted. The refused identifiers each break one rule:
    // braces around the text, 35 characters instead of 36, an underscore in place of the last
    // dash, and a g where a hexadecimal digit belongs. A path and an empty text must not pass
    // either.
    const struct {
        const char* text;
        bool id;
    } rows[] = {
        {"0f8fad5b-d9cb-469f-a165-70867728950e", true},    {"0F8FAD5B-D9CB-469F-A165-70867728950E", true},
        {"{0f8fad5b-d9cb-469f-a165-70867728950e}", false}, {"0f8fad5b-d9cb-469f-a165-70867728950", false},
        {"0f8fad5b-d9cb-469f-a165_70867728950e", false},   {"0f8fad5b-d9cb-469f-a165-70867728950g", false},
        {"/home/me/presets/Glow.preset", false},           {"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(MimeFormat::LooksLikeIdentifier(QLatin1String(row.text)), row.id) << row.text;
}
