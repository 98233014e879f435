// Damaged editing sequences read from a project file: repeated clip identifiers are refused as
// unreadable, links naming no clip are cleared and transitions naming a clip the track does not
// hold are dropped, each of the last two with a warning line.

#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlParseException.h"

#include "support/XmlText.h"

#include <QRegularExpression>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kesp::ledra;
using zdtest::ParseXml;
using zdtest::SerializedText;

// Hands back the objects behind the serialized text, because the tests need the clips' identifiers
// to find the elements they damage.
struct Damaged {
    std::shared_ptr<EditorSequence> sequence;
    std::shared_ptr<AssetVisualObject> a, b;
    std::shared_ptr<Transition> transition;
};

// The new sequence already has a video track, and both clips go there: a covers frames 0 to 9, b
// 10 to 19, so the cut lies at 10. With length 4 and relative start -2 the transition spans 8 to
// 12. The clips are on the track before AddTransition joins them.
Damaged TwoClipsWithATransition()
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    Damaged edit;
    edit.sequence = EditorSequence::Create(L"Edit", settings);
    const auto plane = SolidAsset::Create(L"Plane", KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
    const auto& track = edit.sequence->VideoTracks().front();
    edit.a = AssetVisualObject::Create(plane);
    edit.a->SetFrames(0, 10);
    edit.b = AssetVisualObject::Create(plane);
    edit.b->SetFrames(10, 20);
    track->InsertObject(edit.a);
    track->InsertObject(edit.b);
    edit.transition = Transition::Create(qvtl::QvID::Generate(), Transition::VideoTransition, 4, -2);
    track->AddTransition(edit.transition, edit.a, edit.b);
    return edit;
}

// Searches with this text ignore case, so they do not depend on how the writer spells the
// hexadecimal digits.
QString IdText(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

// The document ends with this call, so the sequence handed back has to stand without its nodes.
std::shared_ptr<EditorSequence> Read(const QString& text)
{
    XmlDocument document = ParseXml(text);
    return EditorSequence::CreateFromXml(document.RootElementNode());
}

// A Qt message handler is a plain function pointer and cannot capture, hence the counter at
// namespace scope; a test sets it to 0 before installing the handler.
int warnings = 0;
void CountWarnings(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type == QtWarningMsg)
        ++warnings;
}

TEST(SequenceDamage, RepeatedClipIdentifiersAreRefused)
{
    const Damaged edit = TwoClipsWithATransition();
    QString text = SerializedText(*edit.sequence);
    // Without this check a replacement that found nothing would leave the text intact, and the
    // missing exception would be blamed on the reader.
    ASSERT_TRUE(text.contains(IdText(edit.b->ID()), Qt::CaseInsensitive));
    text.replace(IdText(edit.b->ID()), IdText(edit.a->ID()), Qt::CaseInsensitive);
    EXPECT_THROW(Read(text), XmlParseException);
}

TEST(SequenceDamage, ADanglingLinkIsClearedAndADanglingTransitionDropped)
{
    const Damaged edit = TwoClipsWithATransition();
    edit.a->SetLinkedObjectID(qvtl::QvID::Generate());
    QString text = SerializedText(*edit.sequence);
    // The transition's far side names a clip that is nowhere in the file.
    const QRegularExpression to(QStringLiteral("<ToObjectID>[^<]*</ToObjectID>"));
    const auto match = to.match(text);
    ASSERT_TRUE(match.hasMatch());
    QString element = match.captured(0);
    // Just the captured element changes; b keeps its own identifier, so both clips still read and
    // the transition alone points nowhere.
    element.replace(IdText(edit.b->ID()), IdText(qvtl::QvID::Generate()), Qt::CaseInsensitive);
    text.replace(match.capturedStart(0), match.capturedLength(0), element);

    warnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler(CountWarnings);
    std::shared_ptr<EditorSequence> read;
    // EXPECT and not ASSERT: a fatal failure would return before the previous handler is put back.
    EXPECT_NO_THROW(read = Read(text));
    qInstallMessageHandler(previous);
    ASSERT_TRUE(read);
    // One warning for the link of a, one for the transition.
    EXPECT_EQ(warnings, 2);
    const auto& track = read->VideoTracks().front();
    ASSERT_EQ(track->Objects().Count(), 2u);
    EXPECT_TRUE(track->Transitions().empty());
    EXPECT_FALSE(track->Objects().At(0)->OutgoingTransition());
    EXPECT_TRUE(track->Objects().At(0)->LinkedObjectID().IsNull());
}

TEST(SequenceDamage, APreviewSizeOfNoKnownSizeReadsAsMedium)
{
    const Damaged edit = TwoClipsWithATransition();
    edit.sequence->SetSequenceVideoTrackPreviewSize(EditorSequence::PreviewSize_Large);
    edit.sequence->SetSequenceAudioTrackPreviewSize(EditorSequence::PreviewSize_ExtraLarge);
    const QString text = SerializedText(*edit.sequence);
    // Each row puts two texts in place of the sizes and names what must be read. In the second row
    // 7 becomes 1001 while the audio size stays 1003, so one damaged value leaves the other alone.
    const struct {
        const char* video;
        const char* audio;
        int readVideo;
        int readAudio;
    } rows[] = {
        {"1002", "1003", 1002, 1003}, // kept as written
        {"7", "1003", 1001, 1003}, // video below the sizes
        {"1002", "1004", 1002, 1001}, // audio past them
        {"-1", "999", 1001, 1001},
    };
    for (const auto& row : rows) {
        QString damaged = text;
        damaged.replace(QStringLiteral("<VideoTrackPreviewSize>1002<"),
                        QStringLiteral("<VideoTrackPreviewSize>%1<").arg(QLatin1String(row.video)));
        damaged.replace(QStringLiteral("<AudioTrackPreviewSize>1003<"),
                        QStringLiteral("<AudioTrackPreviewSize>%1<").arg(QLatin1String(row.audio)));
        std::shared_ptr<EditorSequence> read;
        ASSERT_NO_THROW(read = Read(damaged)) << row.video << " " << row.audio;
        EXPECT_EQ(read->SequenceVideoTrackPreviewSize(), row.readVideo) << row.video;
        EXPECT_EQ(read->SequenceAudioTrackPreviewSize(), row.readAudio) << row.audio;
    }
}

} // namespace
