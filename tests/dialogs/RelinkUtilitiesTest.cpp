/*
 * Exercises the relinking of project files that are no longer where an asset expects them.
 * CollectAllOfflineFiles lists the missing files as RelinkFile entries, RelinkEntry points one
 * entry at its new path, and RelinkAsset then applies the same move to other files, given the old
 * and the new path and a scope. The tests therefore take an entry while its file is still missing
 * and keep its old path for the second call. The fixture supplies a project, a document and a
 * model, and real files in a temporary folder decide what counts as offline.
 */
#include "dialogs/RelinkUtilities.h"
#include "common/CommandProcessor.h"
#include "common/CommonModel.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/project/Project.h"
#include "projectio/MediaHandler.h"
#include "projectio/ProjectFileFixture.h"
#include "support/WriteFile.h"

#include <QUndoStack>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

/// A model that notes the field changes other parts of the editor broadcast.
class ListeningModel : public CommonModel {
public:
    using CommonModel::CommonModel;
    // Kept in order of arrival, so that a test can compare the whole sequence.
    std::vector<std::pair<int, int>> fields; // (kind, field)

protected:
    void OnBroadcastMessage(const Message& message) override
    {
        // static_cast checks nothing at run time, so other message types must be turned away
        // before the cast.
        if (message.Type() != 4)
            return;
        const auto& field = static_cast<const FieldChangeMsg&>(message);
        fields.emplace_back(field.type, field.field);
        EXPECT_FALSE(field.broadcast);
    }
};

// Gives paths native separators, so that they can be compared as plain strings with the names the
// assets return.
std::wstring W(const QString& text) { return QDir::toNativeSeparators(text).toStdWString(); }

class RelinkUtilitiesTest : public projectiotest::ProjectFileTest {
protected:
    void SetUp() override
    {
        ProjectFileTest::SetUp();
        project = ledra::Project::Create(ledra::AudioVideoSettings());
        document->SetProject(project);
    }
    /// A file at `name` under the test's folder (made when `exists`), as a native path.
    std::wstring Path(const QString& name, bool exists = false)
    {
        // The returned path is the same either way; `exists` decides whether an asset with that
        // path is online. Several tests call this with true just to create the file and ignore the
        // result.
        if (exists)
            zdtest::WriteFile(File(name), "bytes");
        return W(File(name));
    }
    template <class Asset>
    std::shared_ptr<Asset> Add(std::shared_ptr<Asset> asset)
    {
        // Appended at the end, and the collection follows this order, so the first missing asset
        // added is what Offline().front() returns.
        project->Assets().All().PushBack(asset);
        return asset;
    }
    // Each call collects afresh into a new vector, so a list taken earlier does not show later
    // relinks.
    std::vector<RelinkFile> Offline()
    {
        std::vector<RelinkFile> files;
        RelinkUtilities::CollectAllOfflineFiles(project->Assets(), files);
        return files;
    }

    // Declared before `model`, whose initialiser uses it; members are initialised in order of
    // declaration.
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<CommonModel> model = std::make_shared<CommonModel>(CommonModel::ModelMediaBin, document);
};

} // namespace

TEST_F(RelinkUtilitiesTest, FilesThatMovedTheSameWayAreRelinkedAndOthersStayOffline)
{
    // The chosen file moved from A/clip.mov to B/clip.mov.
    const auto chosen = Add(ledra::MediaAsset::Create(Path("A/clip.mov")));
    const auto sibling = Add(ledra::MediaAsset::Create(Path("A/other.mov")));
    const auto nested = Add(ledra::ImageAsset::Create(Path("A/stills/frame.png")));
    const auto notMoved = Add(ledra::MediaAsset::Create(Path("A/gone.mov")));
    // It lies outside A, so the move from A to B does not apply to it, even though a file of its
    // name is created in B below.
    const auto elsewhere = Add(ledra::MediaAsset::Create(Path("C/far.mov")));
    Path("B/clip.mov", true);
    Path("B/other.mov", true);
    Path("B/stills/frame.png", true);
    Path("B/far.mov", true);

    // Taken before relinking, since afterwards the chosen asset is online and no longer listed.
    // The entry goes on holding the old path, which RelinkAsset needs below.
    RelinkFile entry = Offline().front();
    ASSERT_EQ(entry.asset, chosen);
    const ledra::MediaPath newPath = ledra::MediaPath::CreateFilePath(Path("B/clip.mov"));
    RelinkUtilities::RelinkEntry(*model, entry, newPath);
    // The two paths end alike in clip.mov; without that tail, A became B. Each missing file under
    // A is tried at the same place under B, so A/stills/frame.png becomes B/stills/frame.png, and
    // the change is made only where the new file exists.
    RelinkUtilities::RelinkAsset(2, *model, chosen, entry.path, newPath);

    EXPECT_EQ(chosen->Filename(), Path("B/clip.mov"));
    EXPECT_EQ(sibling->Filename(), Path("B/other.mov"));
    EXPECT_EQ(nested->Filename(), Path("B/stills/frame.png"));
    EXPECT_EQ(notMoved->Filename(), Path("A/gone.mov")) << "a sibling whose new file does not exist stays offline";
    EXPECT_EQ(elsewhere->Filename(), Path("C/far.mov"));
    const auto left = Offline();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].asset, notMoved);
    EXPECT_EQ(left[1].asset, elsewhere);
}

TEST_F(RelinkUtilitiesTest, TheSiblingPassFollowsTheScopeAndTheCommonTail)
{
    // In the first row the file was renamed as well as moved. clip.mov and renamed.mov share an
    // extension but not a whole name, so no folder move can be derived and the sibling stays put.
    const struct {
        const char* name;
        int scope;
        const char* newName; ///< where the chosen file went
        bool siblingRelinked;
    } rows[] = {
        {"no common tail", 2, "B/renamed.mov", false},
        {"scope 0", 0, "B/clip.mov", false},
        {"scope 1 looks at the chosen asset only", 1, "B/clip.mov", false},
        {"scope 2", 2, "B/clip.mov", true},
    };
    for (const auto& row : rows) {
        // The assets are replaced for each row but the files stay on disk. B/other.mov exists
        // every time, so a sibling left alone is the effect of the scope or the tail and not of a
        // missing file.
        project->Assets().All().Clear();
        const auto chosen = Add(ledra::MediaAsset::Create(Path("A/clip.mov")));
        const auto sibling = Add(ledra::MediaAsset::Create(Path("A/other.mov")));
        Path(row.newName, true);
        Path("B/other.mov", true);
        const RelinkFile entry = Offline().front();
        const ledra::MediaPath newPath = ledra::MediaPath::CreateFilePath(Path(row.newName));
        RelinkUtilities::RelinkEntry(*model, entry, newPath);
        RelinkUtilities::RelinkAsset(row.scope, *model, chosen, entry.path, newPath);
        EXPECT_EQ(chosen->Filename(), Path(row.newName)) << row.name;
        EXPECT_EQ(sibling->Filename() == Path("B/other.mov"), row.siblingRelinked) << row.name;
    }
}

TEST_F(RelinkUtilitiesTest, TheCollectionListsEveryOfflineFileOnce)
{
    const auto merged = Add(ledra::MediaAsset::Create(Path("gone/clip.mov")));
    // One asset can stand for two files. The merged audio is reported as a second entry for the
    // same asset, with file index 1.
    merged->RelinkMergedAudio(Path("gone/clip.wav"));
    const auto online = Add(ledra::MediaAsset::Create(Path("here/clip.mov", true)));
    const auto image = Add(ledra::ImageAsset::Create(Path("gone/still.png")));
    const auto animation = Add(ledra::Model3DAnimationAsset::Create(Path("gone/walk.fbx")));
    // The model's own file exists, so it adds no entry of its own; its missing textures are listed
    // under it instead.
    const auto model3d = Add(ledra::Model3DAsset::Create(Path("here/model.obj", true)));
    const auto material = ledra::Model3DMaterial::Create(L"Skin");
    using Map = ledra::Model3DMaterial::TextureMap;
    // Set in an order of their own; the collection tests them in its fixed order.
    for (Map map : {Map::ClearCoatRoughness, Map::Diffuse, Map::SG_Specular, Map::ClearCoatIntensity})
        material->SetTextureMapFilename(map, Path(QStringLiteral("gone/tex%1.png").arg(int(map))));
    material->SetTextureMapFilename(Map::Normal, Path("here/normal.png", true));
    model3d->AppendMaterial(material);

    const auto files = Offline();
    struct Expected {
        std::shared_ptr<ledra::AbstractAsset> asset;
        int fileIndex;
        unsigned kind;
    };
    // Assets come in the order they were added, and a model's textures in the collection's own
    // order. Plain files carry kind 0, which is also Diffuse's number, as tex0.png shows below.
    // The kind alone cannot tell the two apart, which is why the material is checked too.
    const std::vector<Expected> expected{
        {merged, 0, 0},
        {merged, 1, 0},
        {image, 0, 0},
        {animation, 0, 0},
        {model3d, 0, Map::Diffuse},
        {model3d, 0, Map::SG_Specular},
        {model3d, 0, Map::ClearCoatIntensity},
        {model3d, 0, Map::ClearCoatRoughness},
    };
    // The loop indexes both vectors, so different sizes must end the test here.
    ASSERT_EQ(files.size(), expected.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].asset, expected[i].asset) << i;
        EXPECT_EQ(files[i].fileIndex, expected[i].fileIndex) << i;
        EXPECT_EQ(files[i].textureKind, expected[i].kind) << i;
        EXPECT_FALSE(files[i].undoable);
    }
    EXPECT_EQ(files[1].path.PathName(), Path("gone/clip.wav"));
    EXPECT_EQ(files[4].material, material);
    EXPECT_EQ(files[4].path.PathName(), Path("gone/tex0.png"));
    EXPECT_TRUE(RelinkUtilities::OfflineAssets(project->Assets()));
    (void)online;
}

TEST_F(RelinkUtilitiesTest, AHiddenAssetInTheObjectsFolderIsNeverCollectedYetCountsAsOffline)
{
    const auto hidden = ledra::ImageAsset::Create(W(Content("Objects") + "/chair/wood.png"));
    hidden->SetHidden(true);
    Add(hidden);
    EXPECT_TRUE(Offline().empty());
    // The two answers differ on purpose in this case: nothing is listed for relinking, yet the
    // project counts as having offline assets. One call cannot stand in for the other.
    EXPECT_TRUE(RelinkUtilities::OfflineAssets(project->Assets()));

    // Shown, or elsewhere, it is collected.
    const auto shown = Add(ledra::ImageAsset::Create(W(Content("Objects") + "/chair/metal.png")));
    // Being hidden is not enough to be left out; the file must also lie in the Objects folder.
    // This one is hidden elsewhere and is collected.
    const auto hiddenElsewhere = ledra::ImageAsset::Create(Path("gone/hidden.png"));
    hiddenElsewhere->SetHidden(true);
    Add(hiddenElsewhere);
    const auto files = Offline();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].asset, shown);
    EXPECT_EQ(files[1].asset, hiddenElsewhere);
}

TEST_F(RelinkUtilitiesTest, AFolderImageSequenceIsNeverRelinkedBySiblingsButARangeIs)
{
    // The folder of frames moved away with the rest.
    const auto folderSequence = Add(ledra::MediaAsset::Create(Path("A/folderseq"), Path("A/folderseq/f_9.png")));
    // A range is named by its first and last frame, whereas the sequence above is named by its
    // folder and last frame.
    const auto range = Add(ledra::MediaAsset::Create(Path("A/range/r_1.png"), Path("A/range/r_5.png")));
    const auto chosen = Add(ledra::MediaAsset::Create(Path("A/clip.mov")));
    // Creating this frame also creates the folder B/folderseq, so the sequence is not left behind
    // for want of a target.
    Path("B/folderseq/f_1.png", true);
    Path("B/range/r_1.png", true);
    Path("B/clip.mov", true);

    const ledra::MediaPath oldPath = ledra::MediaPath::CreateFilePath(Path("A/clip.mov"));
    const ledra::MediaPath newPath = ledra::MediaPath::CreateFilePath(Path("B/clip.mov"));
    // Filled in by hand, because the first offline entry would be the folder sequence, which was
    // added before the chosen clip.
    RelinkFile entry;
    entry.asset = chosen;
    entry.path = oldPath;
    RelinkUtilities::RelinkEntry(*model, entry, newPath);
    RelinkUtilities::RelinkAsset(2, *model, chosen, oldPath, newPath);
    EXPECT_EQ(folderSequence->Filename(), Path("A/folderseq"));
    EXPECT_EQ(range->Filename(), Path("B/range/r_1.png"));
    // r_5.png is never created in B, so the range follows on the strength of its first frame and
    // its end is renamed along with it.
    EXPECT_EQ(range->LastFilename(), Path("B/range/r_5.png")) << "the range keeps its last frame's name";
}

TEST_F(RelinkUtilitiesTest, AnUndoableEntryIsOneUndoStepAndEachChangeIsAnnounced)
{
    const auto handler = MediaHandler::Create();
    document->SetMediaHandler(handler);
    const auto listener = std::make_shared<ListeningModel>(CommonModel::ModelMediaBin, document);
    const auto image = Add(ledra::ImageAsset::Create(Path("A/still.png")));
    Path("B/still.png", true);
    RelinkFile entry = Offline().front();
    // Collected entries start with this off, so a caller that wants an undo step has to ask for it
    // before RelinkEntry.
    entry.undoable = true;
    QUndoStack& stack = *document->CommandProcessor().UndoStack();
    const int before = stack.count();
    RelinkUtilities::RelinkEntry(*model, entry, ledra::MediaPath::CreateFilePath(Path("B/still.png")));
    EXPECT_EQ(stack.count(), before + 1);
    EXPECT_EQ(image->Filename(), Path("B/still.png"));
    EXPECT_EQ(image->Status(), ledra::ImageAsset::Status_Found);
    stack.undo();
    EXPECT_EQ(image->Filename(), Path("A/still.png"));
    // Undo brings back the status along with the name, so the image counts as missing again.
    EXPECT_EQ(image->Status(), ledra::ImageAsset::Status_Missing);
    // Two equal pairs: one from the relink and one from its undo. A change made by undo has to be
    // announced too, or other models would keep showing the new path.
    EXPECT_EQ(listener->fields, (std::vector<std::pair<int, int>>{{1402, 2501}, {1402, 2501}}));
}

TEST_F(RelinkUtilitiesTest, UndoingASequenceRelinkRestoresBothEndsOfTheRange)
{
    const auto sequence = Add(ledra::MediaAsset::Create(Path("A/frames"), Path("A/frames/f_9.png")));
    RelinkFile entry = Offline().front();
    // The entry starts as a folder and is relinked to a file range, so the undo has to bring back
    // a different kind of path and not just another name.
    ASSERT_TRUE(entry.path.IsFolder());
    entry.undoable = true;
    Path("B/f_1.png", true);
    Path("B/f_9.png", true);
    RelinkUtilities::RelinkEntry(*model, entry,
                                 ledra::MediaPath::CreateFileRangePath(Path("B/f_1.png"), Path("B/f_9.png")));
    EXPECT_EQ(sequence->Filename(), Path("B/f_1.png"));
    EXPECT_EQ(sequence->LastFilename(), Path("B/f_9.png"));
    document->CommandProcessor().UndoStack()->undo();
    EXPECT_EQ(sequence->Filename(), Path("A/frames"));
    EXPECT_EQ(sequence->LastFilename(), Path("A/frames/f_9.png"));
}

TEST_F(RelinkUtilitiesTest, AModelsTexturesFollowTheOneThatWasRelinked)
{
    document->SetMediaHandler(MediaHandler::Create());
    const auto model3d = Add(ledra::Model3DAsset::Create(Path("here/robot.obj", true)));
    const auto material = ledra::Model3DMaterial::Create(L"Metal");
    using Map = ledra::Model3DMaterial::TextureMap;
    material->SetTextureMapFilename(Map::Diffuse, Path("old/tex/d.png"));
    material->SetTextureMapFilename(Map::Normal, Path("old/tex/n.png"));
    model3d->AppendMaterial(material);
    // Its file is created in the new folder too, so its staying offline below is due to the scope.
    const auto unrelated = Add(ledra::ImageAsset::Create(Path("old/tex/other.png")));
    Path("new/tex/d.png", true);
    Path("new/tex/n.png", true);
    Path("new/tex/other.png", true);

    // The model file is online and its asset was added first, so the first entry is its Diffuse
    // texture.
    const RelinkFile diffuse = Offline().front();
    ASSERT_EQ(diffuse.textureKind, unsigned(Map::Diffuse));
    const auto newPath = ledra::MediaPath::CreateFilePath(Path("new/tex/d.png"));
    RelinkUtilities::RelinkEntry(*model, diffuse, newPath);
    // The asset passed is the model, although the file that moved belongs to its material.
    // Dropping the common d.png leaves old/tex to new/tex, and the Normal map follows from there.
    RelinkUtilities::RelinkAsset(1, *model, model3d, diffuse.path, newPath);
    EXPECT_EQ(material->TextureMapFilename(Map::Diffuse), Path("new/tex/d.png"));
    EXPECT_EQ(material->TextureMapFilename(Map::Normal), Path("new/tex/n.png"));
    EXPECT_EQ(unrelated->Filename(), Path("old/tex/other.png")) << "scope 1 looks at the model only";
    EXPECT_TRUE(RelinkUtilities::OfflineAssets(project->Assets())) << "the image is still offline";
}
