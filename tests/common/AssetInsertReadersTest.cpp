// Reading bin and trimmer drags: the assets a media-tree payload names, at any depth and in
// document order, and the stream switches of a trimmer payload for the asset it names.

#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/project/Project.h"
#include "media/AssetInsertUtilities.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace kesp::ledra;
namespace Insert = kesp::ui::common::AssetInsertUtilities;

namespace {

// Feeds small payload texts to the two readers and checks which assets they name and which stream
// switches they set. Both tests walk a table of cases over one project that holds the assets A and
// B. The identifiers exist only at run time, so the tables carry markers that Payload fills in
// before each call. Results go into variables made anew for each case, so nothing carries over
// from one to the next.
struct Fixture {
    std::shared_ptr<Project> project = Project::Create(AudioVideoSettings());
    std::shared_ptr<SolidAsset> a = SolidAsset::Create(L"A", KespColor(), 100, 100, 1.0);
    std::shared_ptr<SolidAsset> b = SolidAsset::Create(L"B", KespColor(), 100, 100, 1.0);

    Fixture()
    {
        project->Assets().All().PushBack(a);
        project->Assets().All().PushBack(b);
    }

    static QString Id(const std::shared_ptr<AbstractAsset>& asset)
    {
        return QString::fromStdString(asset->ID().ToStdString());
    }

    /// `text` with %A and %B replaced by the two assets' identifiers.
    QByteArray Payload(QString text) const
    {
        // The text is taken by value because replace changes it in place.
        return text.replace(QStringLiteral("%A"), Id(a)).replace(QStringLiteral("%B"), Id(b)).toUtf8();
    }
};

struct TreeCase {
    const char* name;
    const char* payload;
    /// The names of the assets read, in order ("" when none).
    std::string read;
    /// The error raised; empty when none.
    std::string error;
};

TEST(AssetInsertReaders, AMediaTreePayloadNamesItsAssetsInDocumentOrderAtAnyDepth)
{
    // An asset named twice is read twice, as the ABA case shows. Text that is not XML, or that
    // declares an entity, gives no assets and no error, whereas a well-formed identifier the
    // project does not hold raises one.
    const TreeCase cases[] = {
        {"one", "<Asset ID=\"%A\"/>", "A", ""},
        {"nested first", "<Items><Folder><Asset ID=\"%B\"/></Folder><Asset ID=\"%A\"/></Items>", "BA", ""},
        {"deep", "<Items><F><F><F><Asset ID=\"%A\"/></F></F></F><F/><Asset ID=\"%B\"/><Asset ID=\"%A\"/></Items>",
         "ABA", ""},
        {"no assets", "<Items><Folder/></Items>", "", ""},
        {"not XML", "Asset ID=%A", "", ""},
        {"empty", "", "", ""},
        {"entity refused", "<!DOCTYPE x [<!ENTITY e \"%A\">]><Asset ID=\"&e;\"/>", "", ""},
        {"unknown asset", "<Items><Asset ID=\"%A\"/><Asset ID=\"00000000-0000-0000-0000-0000000000aa\"/></Items>", "",
         "Asset not found."},
    };
    Fixture f;
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        QList<std::shared_ptr<AbstractAsset>> assets;
        std::string error;
        try {
            Insert::ReadMediaTreeAssets(f.project, f.Payload(QString::fromUtf8(c.payload)), assets);
        } catch (const std::runtime_error& thrown) {
            error = thrown.what();
        }
        EXPECT_EQ(error, c.error);
        std::string read;
        // The names are single letters, so the joined text shows both the assets and their order.
        for (const auto& asset : assets)
            read += QString::fromStdWString(asset->Name()).toStdString();
        // When an error is raised, the content of the list is left open. The failing case names A
        // first, so it might already be there.
        if (c.error.empty()) {
            EXPECT_EQ(read, c.read);
        }
    }
    // An entry without a readable identifier is refused, not taken for another asset.
    QList<std::shared_ptr<AbstractAsset>> assets;
    // Any kind of exception will do here, but the list must stay empty.
    EXPECT_THROW(Insert::ReadMediaTreeAssets(f.project, "<Items><Asset/></Items>", assets), std::exception);
    EXPECT_TRUE(assets.isEmpty());
}

struct FlagCase {
    const char* name;
    const char* payload;
    // Chooses the asset the reader is asked about. The payloads name B, so false stands for a
    // payload about another asset.
    bool first_is_b;
    bool video, audio;
};

TEST(AssetInsertReaders, ATrimmerPayloadSetsTheStreamSwitchesOfItsOwnAssetOnly)
{
    // A switch changes only if the root is an Asset with the right identifier and the attribute is
    // present. In the case without UseAudio, video goes off and audio keeps the caller's value.
    const FlagCase cases[] = {
        {"its own asset", "<Asset ID=\"%B\" UseVideo=\"0\" UseAudio=\"1\"/>", true, false, true},
        {"both off", "<Asset ID=\"%B\" UseVideo=\"0\" UseAudio=\"0\"/>", true, false, false},
        {"another asset", "<Asset ID=\"%B\" UseVideo=\"0\" UseAudio=\"0\"/>", false, true, true},
        {"audio absent", "<Asset ID=\"%B\" UseVideo=\"0\"/>", true, false, true},
        {"not an asset root", "<Items ID=\"%B\" UseVideo=\"0\" UseAudio=\"0\"/>", true, true, true},
        {"not XML", "UseVideo=0", true, true, true},
    };
    Fixture f;
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both start as true, so an untouched switch can be told from one set to 0.
        bool video = true;
        bool audio = true;
        Insert::ReadTrimmerFlags(f.Payload(QString::fromUtf8(c.payload)), c.first_is_b ? f.b : f.a, video, audio);
        EXPECT_EQ(video, c.video);
        EXPECT_EQ(audio, c.audio);
    }
}

} // namespace
