/*
 * Covers how an asset enters the project through RegisterAsset or InsertAssetCmd, and what undo
 * and redo then do to the bin, the cached models and the prepared media. The first fixture gives
 * the document a handler that writes down the steps asked of it, so the tests can compare plain
 * strings and no media is opened. The second one wires the real handler, media cache and backend
 * together and waits on the event loop for a real movie's frame times. In both, the handler has to
 * be on the document before an asset is registered.
 */
#include "CommandFixture.h"
#include "commands/InsertAssetCmd.h"
#include "common/AssetUtilities.h"
#include "common/ModelManager.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/qvmedia/QvMediaProbe.h"
#include "engines/tovel/Tovel.h"
#include "projectio/MediaHandler.h"
#include "support/NewModelManager.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <stdexcept>

using kesp::ui::common::AssetUtilities;
using kesp::ui::common::InsertAssetCmd;
namespace ledra = kesp::ledra;

namespace {

/// Records the preparation steps it is asked for, and whether the asset was in the project then.
class RecordingMediaHandler : public kesp::ui::common::MediaHandler {
public:
    explicit RecordingMediaHandler(std::shared_ptr<ledra::Project> project)
        : m_project(std::move(project))
    {
    }
    void LoadMedia(const std::shared_ptr<ledra::MediaAsset>& asset) override { Record("load", asset); }
    void SetVFRCacheFile(const std::shared_ptr<ledra::MediaAsset>& asset) override { Record("vfr", asset); }
    void ConformAudio(const std::shared_ptr<ledra::MediaAsset>& asset) override { Record("conform", asset); }
    void EnsureWaveformPreview(const std::shared_ptr<ledra::MediaAsset>& asset) override { Record("waveform", asset); }

    std::vector<std::string> calls;

private:
    void Record(const char* step, const std::shared_ptr<ledra::MediaAsset>& asset)
    {
        // The lookup happens at the moment of the call, so the suffix tells a step that ran before
        // the insertion ("load") from one that ran after it ("load (inserted)"). A null asset
        // counts as not inserted.
        const bool inProject = asset && m_project->Assets().GetByID(asset->ID()) != nullptr;
        calls.push_back(std::string(step) + (inProject ? " (inserted)" : ""));
    }
    std::shared_ptr<ledra::Project> m_project;
};

class AssetRegistrationTest : public zdtest::CommandFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the handler is built on the fixture's project and
        // then handed to its document.
        CommandFixture::SetUp();
        handler = std::make_shared<RecordingMediaHandler>(project);
        document->SetMediaHandler(handler);
        // Drops whatever was recorded while the handler was being attached, so a test's list
        // starts empty.
        handler->calls.clear();
    }
    void Register(const std::shared_ptr<ledra::AbstractAsset>& asset, int mediaMode,
                  const std::shared_ptr<ledra::BinFolder>& folder = nullptr)
    {
        AssetUtilities::RegisterAsset(model, folder, asset, mediaMode, 1);
    }

    std::shared_ptr<RecordingMediaHandler> handler;
};

} // namespace

TEST_F(AssetRegistrationTest, EachMediaModeStartsItsStepsInOrderBeforeTheInsertion)
{
    // The expected strings carry no "(inserted)", so a step that ran after the insertion would
    // fail the comparison even if the order were right. Modes 2 and -1 ask for no preparation at
    // all.
    const struct {
        int mode;
        std::vector<std::string> steps;
    } rows[] = {
        {0, {"load"}},
        {1, {"vfr", "conform", "waveform"}},
        {2, {}},
        {-1, {}},
    };
    for (const auto& row : rows) {
        handler->calls.clear();
        // A new asset for each row: with a shared one, the ID lookup below could succeed because
        // of an earlier row.
        const auto media = ledra::MediaAsset::Create(L"/nowhere/clip.mov");
        Register(media, row.mode);
        EXPECT_EQ(handler->calls, row.steps) << "media mode " << row.mode;
        // The insertion must also take place for the modes that start no step.
        EXPECT_NE(project->Assets().GetByID(media->ID()), nullptr) << "media mode " << row.mode;
    }
}

TEST_F(AssetRegistrationTest, AssetsOfOtherKindsNeverReachTheMediaHandler)
{
    const std::vector<std::shared_ptr<ledra::AbstractAsset>> assets{
        ledra::ImageAsset::Create(L"/nowhere/still.png"),
        ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1, 0, 0, 1, false), 64, 64, 1.0),
        ledra::CompositionAsset::Create(L"Inner", ledra::AudioVideoSettings()),
        ledra::Model3DAsset::Create(L"/nowhere/model.obj"),
    };
    // Modes 0 and 1 are the ones that start steps for a media asset, so silence here comes from
    // the kind of asset. Copies are registered, which gives the two rounds separate assets instead
    // of inserting the same one twice.
    for (int mode : {0, 1})
        for (const auto& asset : assets)
            Register(asset->Copy(nullptr, 0), mode);
    EXPECT_TRUE(handler->calls.empty());
    // Four kinds in two rounds make 8 insertions; with the one asset already in the project the
    // count is 9.
    EXPECT_EQ(project->Assets().Count(), 1u + 2 * assets.size());
}

TEST_F(AssetRegistrationTest, AssetsAreAppendedToTheFolderInCallOrderAndANullFolderIsTheRootBin)
{
    const auto folder = ledra::BinFolder::Create(L"Stills");
    project->Bin()->AppendFolder(folder);
    const auto first = ledra::ImageAsset::Create(L"/a.png");
    const auto second = ledra::ImageAsset::Create(L"/b.png");
    Register(first, 0, folder);
    Register(second, 0, folder);
    ASSERT_EQ(folder->Assets().size(), 2u);
    EXPECT_EQ(folder->Assets()[0], first);
    EXPECT_EQ(folder->Assets()[1], second);
    // The last number follows the position in the folder, 0 and then 1. The exact comparison also
    // shows that registering posts no other message.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Insert 1402 0", "Insert 1402 1"}));

    // The root bin need not be empty at this point, so the checks below are relative to its
    // present size.
    const std::size_t rootCount = project->Bin()->Assets().size();
    const auto third = ledra::ImageAsset::Create(L"/c.png");
    Register(third, 0);
    ASSERT_EQ(project->Bin()->Assets().size(), rootCount + 1);
    EXPECT_EQ(project->Bin()->Assets().back(), third);
    EXPECT_EQ(third->ParentFolderID(), project->Bin()->ID());
}

TEST_F(AssetRegistrationTest, InsideATransactionTheInsertionsAreOneUndoStepAndUndoLeavesTheMediaPrepared)
{
    // The stack depth is compared with this value, which makes the test independent of commands
    // pushed earlier.
    const int before = Stack().count();
    const auto media = ledra::MediaAsset::Create(L"/nowhere/clip.mov");
    const auto image = ledra::ImageAsset::Create(L"/nowhere/still.png");
    Processor().BeginTransaction(QStringLiteral("Import"));
    Register(media, 1);
    // Inside the transaction the insertion has already run: later steps see the asset.
    EXPECT_NE(project->Assets().GetByID(media->ID()), nullptr);
    Register(image, 0);
    Processor().EndTransaction();
    EXPECT_EQ(Stack().count(), before + 1);
    EXPECT_EQ(Stack().undoText(), QStringLiteral("Import"));

    Stack().undo();
    // Undo has to take the assets out of the project's list and out of the bin; these are separate
    // places and are checked separately.
    EXPECT_EQ(project->Assets().GetByID(media->ID()), nullptr);
    EXPECT_EQ(project->Assets().GetByID(image->ID()), nullptr);
    // Counts over the whole bin, because looking at the last entry alone would miss an image left
    // further up.
    EXPECT_EQ(std::count(project->Bin()->Assets().begin(), project->Bin()->Assets().end(), image), 0);
    // The list is unchanged from the import: undo asks the handler for none of the recorded steps.
    EXPECT_EQ(handler->calls, (std::vector<std::string>{"vfr", "conform", "waveform"}));
    Stack().redo();
    EXPECT_NE(project->Assets().GetByID(media->ID()), nullptr);
    // The redo repeats the insertions in their first order, media and then image, so the image is
    // last again.
    EXPECT_EQ(project->Bin()->Assets().back(), image);
    // The undo deleted the media's cache files: the redo has the media prepared again, once the
    // asset is back in the project; the image asks for nothing.
    EXPECT_EQ(handler->calls, (std::vector<std::string>{"vfr", "conform", "waveform", "load (inserted)"}));
}

TEST_F(AssetRegistrationTest, AHiddenAssetGoesIntoNoFolder)
{
    const auto hidden = ledra::ImageAsset::Create(L"/nowhere/hidden.png");
    // The flag has to be set before registering, because the choice of folder is made there.
    hidden->SetHidden(true);
    const std::size_t rootCount = project->Bin()->Assets().size();
    Register(hidden, 0);
    EXPECT_NE(project->Assets().GetByID(hidden->ID()), nullptr);
    EXPECT_EQ(project->Bin()->Assets().size(), rootCount);
    // Undo must cope with an asset that has no folder to be taken out of.
    Stack().undo();
    EXPECT_EQ(project->Assets().GetByID(hidden->ID()), nullptr);
}

TEST_F(AssetRegistrationTest, AnInsertionIndexPastTheFolderIsRefused)
{
    // The folder holds nothing, so its count is 0: index 0 is the end and still valid, index 1 is
    // the first one past it.
    const auto folder = ledra::BinFolder::Create(L"Empty");
    try {
        // The check sits in the constructor, so a wrong index is refused before there is a command
        // to push.
        InsertAssetCmd command(model, ledra::ImageAsset::Create(L"/x.png"), folder, 1, 1);
        FAIL() << "an index past the folder's count must be refused";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Index to insert asset is out of range.");
    }
    // This command is built but not pushed; it shows that an index equal to the count is accepted.
    InsertAssetCmd atEnd(model, ledra::ImageAsset::Create(L"/y.png"), folder, 0, 1);
    EXPECT_EQ(atEnd.text(), QStringLiteral("Insert Asset"));
}

TEST_F(AssetRegistrationTest, ACompositeShotGetsItsCachedModelWithTheInsertion)
{
    const auto models = zdtest::NewModelManager(document);
    // The manager must be on the document before the shot is registered, as the insertion is what
    // fills it.
    document->SetModelManager(models);
    const auto shot = ledra::CompositionAsset::Create(L"New shot", ledra::AudioVideoSettings());
    Register(shot, 0);
    ASSERT_TRUE(models->Contains(shot->ID()));
    // Having an entry under the shot's ID is not enough: the model must also show this very shot.
    EXPECT_EQ(std::static_pointer_cast<kesp::ui::composition::CompositionModel>(models->At(shot->ID()))->Composition(),
              shot);
    Stack().undo();
    // The cached model comes and goes with the asset, so none stays behind for a shot that has
    // left the project.
    EXPECT_FALSE(models->Contains(shot->ID()));
    EXPECT_EQ(project->Assets().GetByID(shot->ID()), nullptr);
    Stack().redo();
    EXPECT_TRUE(models->Contains(shot->ID()));

    // Without a model manager the insertion alone happens.
    const auto bare = std::make_shared<kesp::ui::common::KespDocument>();
    // A second document over the same project, left without a model manager, so the lookup below
    // can still use the fixture's project.
    bare->SetProject(project);
    const auto other =
        std::make_shared<kesp::ui::common::CommonModel>(kesp::ui::common::CommonModel::ModelMediaBin, bare);
    const auto second = ledra::CompositionAsset::Create(L"Second", ledra::AudioVideoSettings());
    AssetUtilities::RegisterAsset(other, nullptr, second, 0, 0);
    EXPECT_NE(project->Assets().GetByID(second->ID()), nullptr);
}

namespace {

/// The import of a variable-frame-rate movie with the real media handler, media library and
/// media cache.
class VariableRateImportTest : public zdtest::CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        // An ASSERT failing in SetUp keeps the test body from running, so the tests need not check
        // the library again.
        ASSERT_EQ(tovel->Initialize(home.Path("Media Cache")), kesp::tovel::Tovel::InitResult_Ok);
        backend = tso::media::QvMediaBackend::InstallAsDefault();
        handler->SetPlaybackLibrary(tovel);
        handler->SetProject(project);
        // The handler goes to the document last, once it has its library and project.
        document->SetMediaHandler(handler);
    }
    void TearDown() override
    {
        // Outstanding work is cancelled while the backend and the project are still in place. The
        // default backend is then cleared because it is shared by the whole process and would
        // otherwise reach later tests.
        handler->CancelAll();
        ledra::AbstractMediaBackend::SetDefault(nullptr);
        CommandFixture::TearDown();
    }
    static QString Movie()
    {
        return QDir::cleanPath(QStringLiteral(ZD_TEST_DATA_DIR "/../../engines/qvmedia/data/variable_rate.mp4"));
    }

    // Members are destroyed in reverse order, so the fixture lets go of the handler, backend and
    // library before the folder that holds the cache.
    zdtest::TempFolder home;
    std::shared_ptr<kesp::tovel::Tovel> tovel = kesp::tovel::Tovel::Create();
    std::shared_ptr<ledra::AbstractMediaBackend> backend;
    std::shared_ptr<kesp::ui::common::MediaHandler> handler = kesp::ui::common::MediaHandler::Create();
};

} // namespace

TEST_F(VariableRateImportTest, UndoAndRedoOfTheImportGiveTheMovieItsFrameTimesAgain)
{
    // What the file holds, read straight from it: frame 5 is shown at 0.8 s, so the frames are
    // not evenly spaced at the stream's average rate.
    std::vector<std::int64_t> expected;
    ASSERT_TRUE(tso::media::QvMediaProbe::ReadVideoFrameTimes(Movie(), expected));
    // Sorting puts the times in display order, which index 5 and the comparison with the asset's
    // own times rely on.
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(expected.size(), 25u);
    ASSERT_EQ(expected[5], 800000);

    const auto media = ledra::MediaAsset::Create(Movie().toStdWString());
    AssetUtilities::RegisterAsset(model, nullptr, media, 0, 1);
    const auto attached = [&] { return media->VFRCacheFileStatus() == ledra::MediaAsset::VFRCacheFileStatus_Attached; };
    // The frame times are attached later, not within RegisterAsset. qWaitFor keeps the event loop
    // running while it polls the status, for up to 60 seconds.
    ASSERT_TRUE(QTest::qWaitFor(attached, 60000));
    ASSERT_TRUE(media->FrameTimes());
    EXPECT_EQ(*media->FrameTimes(), expected);
    // The name is copied now because the file has to be looked for after the undo, when the asset
    // no longer has its frame times.
    const QString firstFile = QString::fromStdWString(media->VFRCacheFilename());
    EXPECT_TRUE(QFile::exists(firstFile));

    Stack().undo();
    EXPECT_EQ(project->Assets().GetByID(media->ID()), nullptr);
    // Undo detaches the times from the asset and deletes the file on disk; both have to go.
    EXPECT_EQ(media->FrameTimes(), nullptr);
    EXPECT_FALSE(QFile::exists(firstFile));

    Stack().redo();
    ASSERT_NE(project->Assets().GetByID(media->ID()), nullptr);
    ASSERT_TRUE(QTest::qWaitFor(attached, 60000));
    ASSERT_TRUE(media->FrameTimes());
    EXPECT_EQ(*media->FrameTimes(), expected);
    // The file name is read afresh, so the redo is free to write its cache file under another
    // name.
    EXPECT_TRUE(QFile::exists(QString::fromStdWString(media->VFRCacheFilename())));

    // A second round trip makes it once more.
    Stack().undo();
    EXPECT_EQ(media->FrameTimes(), nullptr);
    Stack().redo();
    ASSERT_TRUE(QTest::qWaitFor(attached, 60000));
    EXPECT_EQ(*media->FrameTimes(), expected);
}
