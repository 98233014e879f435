// Damaged project files: every mutation of a full project must either read (and write again)
// or fail with one of the reader's documented exceptions; never anything else, never a crash.

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/xml/InvalidProjectVersionException.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlParseException.h"
#include "support/QtTestEnvironment.h"
#include "support/XmlMutator.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kesp::ledra;

namespace {

QString FixturePath(const QString& name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + name; }

QByteArray FixtureBytes(const QString& name)
{
    QFile file(FixturePath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

std::shared_ptr<MediaAsset> Media()
{
    auto media = MediaAsset::Create(L"/clips/beach.mov");
    media->SetName(L"beach");
    media->SetMediaInfo(true, true, 1920, 1080, 25.0, 250);
    return media;
}

/// A sequence with a picture and sound clip (linked), a text clip, a grade clip and transitions.
std::shared_ptr<EditorSequence> FilledSequence()
{
    const qvtl::QvID dissolve = qvtl::QvID::Generate();
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    auto sequence = EditorSequence::Create(L"Edit", settings);
    auto video = sequence->VideoTracks().front();
    auto audio = sequence->AudioTracks().front();
    auto picture = AssetVisualObject::Create(Media());
    picture->SetFrames(0, 100);
    picture->Properties()->KeyFrames("opacity").Add(
        KeyFrame::Create(400, PropertyValue(50.0f), KeyFrame::TemporalLinear));
    picture->Dazezov().PushBack(EffectInstance::Create(dissolve, EffectInstance::VisualEffect, 2, L"Blur"));
    picture->Masks().PushBack(Mask::Create(picture->ID(), L"Mask 1"));
    auto second = AssetVisualObject::Create(Media());
    second->SetFrames(100, 160);
    auto sound = AssetAudioObject::Create(Media());
    sound->SetFrames(0, 100);
    picture->SetLinkedObjectID(sound->ID());
    sound->SetLinkedObjectID(picture->ID());
    video->InsertObject(picture);
    video->InsertObject(second);
    video->AddTransition(Transition::Create(dissolve, Transition::VideoTransition, 10, -5), picture, second);
    audio->InsertObject(sound);
    audio->AddTransition(Transition::Create(dissolve, Transition::AudioTransition, 12, -12), sound, nullptr);
    auto upper = VideoTrack::Create(sequence, L"Video 2");
    auto box = TextBox::Create();
    box->SetText(L"Title\nline two");
    auto title = TextVisualObject::Create(box);
    title->SetFrames(5, 50);
    upper->InsertObject(title);
    auto grade = GradeVisualObject::Create(1280, 720);
    grade->SetFrames(200, 260);
    upper->InsertObject(grade);
    sequence->InsertVideoTrack(1, upper);
    return sequence;
}

/// The released sample project with a filled sequence in place of its empty one and, `withShot`,
/// the composite shot holding every layer kind among its assets.
QString SeedProjectText(bool withShot = true)
{
    XmlDocument document;
    EXPECT_EQ(document.ReadFile(FixturePath(QStringLiteral("project-v1.zavpx"))), XmlDocument::ReadOk);
    XmlNode project = document.RootElementNode().ChildNode(QStringLiteral("Project"));
    project.RemoveChildNode(project.ChildNode(QStringLiteral("EditorSequence")));
    FilledSequence()->Serialize(project);
    if (!withShot)
        return document.ToXmlString();

    XmlDocument shot;
    EXPECT_TRUE(shot.Read(FixtureBytes(QStringLiteral("composition-layers-v1.xml"))));
    XmlNode assets = project.ChildNode(QStringLiteral("AssetList")).ChildNode(QStringLiteral("Assets"));
    EXPECT_FALSE(assets.IsNull());
    assets.AppendChildNode(shot.RootElementNode().ChildNode(QStringLiteral("CompositionAsset")));
    return document.ToXmlString();
}

enum class Outcome { Read, Documented, Other };

struct ReadResult {
    Outcome outcome = Outcome::Read;
    std::string detail;
};

/// Reads the model object of a parsed file and writes it into `again`.
using ObjectReader = std::function<void(const XmlDocument& document, XmlDocument& again)>;

/// Reads a whole project file text the way the editor opens a project.
void ReadProject(const XmlDocument& document, XmlDocument& again)
{
    const XmlNode element = document.RootElementNode().ChildNode(QStringLiteral("Project"));
    const auto project = Project::CreateFromXml(element, std::make_shared<testkit::TestPluginManager>(), nullptr,
                                                CreationOption_OpenProject);
    if (!project)
        throw std::logic_error("the reader returned no project");
    XmlNode root = again.AppendRootElementNode(QStringLiteral("Root"));
    project->Serialize(again, root);
}

/// Reads a composite shot file (a "Composition" root holding the shot's element).
void ReadShot(const XmlDocument& document, XmlDocument& again)
{
    const XmlNode element = document.RootElementNode().ChildNode(QStringLiteral("CompositionAsset"));
    const auto shot = CompositionAsset::CreateFromXml(element, std::make_shared<testkit::TestPluginManager>(), nullptr);
    if (!shot)
        throw std::logic_error("the reader returned no composite shot");
    XmlNode root = again.AppendRootElementNode(QStringLiteral("Root"));
    shot->Serialize(again, root);
}

ReadResult ReadText(const QString& text, const ObjectReader& reader = ReadProject)
{
    ReadResult result;
    try {
        XmlDocument document;
        if (!document.Read(text)) {
            if (document.ErrorText().isEmpty())
                return {Outcome::Other, "a text that is no XML gave no reason"};
            return {Outcome::Documented, document.ErrorText().toStdString()};
        }
        XmlDocument again;
        reader(document, again);
        XmlDocument reread;
        if (!reread.Read(again.ToXmlString()))
            return {Outcome::Other, "the read project wrote text that does not parse"};
        result.outcome = Outcome::Read;
    } catch (const XmlException& e) {
        result = {std::string(e.what()).empty() ? Outcome::Other : Outcome::Documented, e.what()};
    } catch (const std::runtime_error& e) {
        result = {std::string(e.what()).empty() ? Outcome::Other : Outcome::Documented, e.what()};
    } catch (const std::logic_error& e) {
        result = {Outcome::Other, e.what()};
    } catch (const std::exception& e) {
        result = {Outcome::Other, std::string("undocumented exception: ") + e.what()};
    } catch (...) {
        result = {Outcome::Other, "an exception of no known type"};
    }
    return result;
}

std::vector<QString> Garbage()
{
    return {
        QString(),
        QStringLiteral("garbage"),
        QStringLiteral("-1"),
        QStringLiteral("-2147483648"),
        QStringLiteral("2147483647"),
        QStringLiteral("4294967296"),
        QStringLiteral("99999999999999999999999"),
        QStringLiteral("-99999999999999999999999"),
        QStringLiteral("1e308"),
        QStringLiteral("-1e308"),
        QStringLiteral("nan"),
        QStringLiteral("inf"),
        QStringLiteral("0"),
        QStringLiteral("1.5"),
        QStringLiteral(" 7 "),
        QStringLiteral("0x10"),
        QStringLiteral("00000000-0000-0000-0000-000000000000"),
        QStringLiteral("{not-an-identifier}"),
        QString::fromUtf8("\xc3\xa9\xe4\xb8\xad"),
        QString(4000, QLatin1Char('9')),
    };
}

void ExpectNoOtherOutcome(const ReadResult& result, const QString& input, const std::string& what)
{
    if (result.outcome != Outcome::Other)
        return;
    static int kept = 0;
    const QString path = QDir::temp().filePath(QStringLiteral("zd-bad-input-%1.zavpx").arg(kept++));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(input.toUtf8());
    ADD_FAILURE() << what << ": " << result.detail << " (input kept in " << path.toStdString() << ")";
}

} // namespace

TEST(BadInputMutationTest, TheSeedProjectReads)
{
    const ReadResult result = ReadText(SeedProjectText());
    EXPECT_EQ(result.outcome, Outcome::Read) << result.detail;
}

TEST(BadInputMutationTest, TruncatedProjectsFailCleanly)
{
    const QString seed = SeedProjectText();
    // About 300 cuts spread over the whole text, plus the first bytes one by one.
    const int step = std::max(1, seed.size() / 300);
    int reads = 0;
    const int end = seed.lastIndexOf(QLatin1Char('>'));
    for (int offset = 0; offset < end; offset += offset < 64 ? 1 : step) {
        const QString input = seed.left(offset);
        const ReadResult result = ReadText(input);
        ExpectNoOtherOutcome(result, input, "cut at " + std::to_string(offset));
        reads += result.outcome == Outcome::Read ? 1 : 0;
    }
    EXPECT_EQ(reads, 0) << "a cut project is never read as complete";
}

namespace {

/// Feeds `count` seeded mutations of `seed` to `reader`; both outcomes must occur, so that the
/// mutations reach the reader without all breaking the document.
/// Before them, the text of every kind of element and attribute is replaced by each of `values`.
void MutateAndRead(const QString& seed, const ObjectReader& reader, unsigned randomSeed, int count,
                   const std::vector<QString>& values)
{
    const zdtest::XmlMutator mutator(seed, Garbage(), QStringLiteral("Version"));
    int outcomes[2] = {};
    const auto check = [&](const QString& input, const std::string& what) {
        const ReadResult result = ReadText(input, reader);
        ExpectNoOtherOutcome(result, input, what);
        if (result.outcome != Outcome::Other)
            ++outcomes[result.outcome == Outcome::Read ? 0 : 1];
    };
    const std::vector<QString> replaced = mutator.EveryTextReplaced(values);
    for (size_t i = 0; i < replaced.size(); ++i)
        check(replaced[i], "replaced text " + std::to_string(i));
    std::mt19937 random(randomSeed);
    for (int i = 0; i < count; ++i) {
        const int kind = i % zdtest::XmlMutator::KindCount;
        check(mutator.Mutate(random, kind), "mutation " + std::to_string(i) + " of kind " + std::to_string(kind));
    }
    EXPECT_GT(outcomes[0], 0);
    EXPECT_GT(outcomes[1], 0);
}

} // namespace

// Reading a composite shot with every layer kind costs far more than the rest of a project, so
// the shot has a run of its own and the project runs without it.
TEST(BadInputMutationTest, MutatedProjectsReadOrFailCleanly)
{
    // A damaged sequence keeps what it can: a dangling link is cleared and a dangling transition
    // dropped, each with a warning line.
    const zdtest::ExpectQtMessage danglingLink(QStringLiteral("was linked to a clip the sequence does not hold"));
    const zdtest::ExpectQtMessage danglingTransition(QStringLiteral("names a clip the track does not hold"));
    MutateAndRead(SeedProjectText(false), ReadProject, 20261217u, 800,
                  {QString(), QStringLiteral("garbage"), QStringLiteral("-1"), QStringLiteral("-2147483648"),
                   QStringLiteral("99999999999999999999"), QStringLiteral("nan")});
}

TEST(BadInputMutationTest, MutatedCompositeShotsReadOrFailCleanly)
{
    const QString seed = QString::fromUtf8(FixtureBytes(QStringLiteral("composition-layers-v1.xml")));
    ASSERT_EQ(ReadText(seed, ReadShot).outcome, Outcome::Read);
    MutateAndRead(seed, ReadShot, 1217u, 100,
                  {QStringLiteral("garbage"), QStringLiteral("-1"), QStringLiteral("99999999999999999999")});
}
// Inputs the mutations found faults with, replayed.
TEST(BadInputMutationTest, AClipLongerThanAnyFrameNumberIsRefused)
{
    const ReadResult result = ReadText(QString::fromUtf8(FixtureBytes(QStringLiteral("project-clip-too-long.zavpx"))));
    EXPECT_EQ(result.outcome, Outcome::Documented);
    EXPECT_NE(result.detail.find("EndFrame"), std::string::npos) << result.detail;
}
