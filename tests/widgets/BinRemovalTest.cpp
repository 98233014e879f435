/*
 * Builds small projects by hand, removes shots, folders and clips through the command classes, and
 * reads the result from the undo stack and the project. The tests fix three things: which assets
 * leave together, in which order their commands are pushed, and that undoing everything restores
 * the same objects in the same places. Whether an asset is still in use is expressed by its
 * `Instances()` list, which the fixture and the tests fill themselves whenever they place an asset
 * in a layer or clip.
 */
#include "commands/AssetCommands.h"
#include "commands/FolderCommands.h"
#include "commands/RemoveAssetCmd.h"
#include "commands/RemoveFolderCmd.h"
#include "commands/RemoveObjectCmd.h"
#include "commands/SequenceObjectCommands.h"
#include "common/CommandProcessor.h"
#include "common/CommonModel.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "projectio/ProjectUtilities.h"

#include <QUndoStack>
#include <gtest/gtest.h>

#include <vector>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;
using AssetPtr = std::shared_ptr<ledra::AbstractAsset>;

namespace {

class BinRemoval : public ::testing::Test {
protected:
    void SetUp() override
    {
        ledra::AudioVideoSettings settings;
        settings.SetWidth(640);
        settings.SetHeight(360);
        project = ledra::Project::Create(settings);
        // The commands get only the model, which was built on this document, so the project has to
        // be set here before a test removes anything.
        document->SetProject(project);
    }

    /// An asset filed in `folder` (null: hidden, in no folder).
    template <class T>
    std::shared_ptr<T> Add(std::shared_ptr<T> asset, const std::shared_ptr<ledra::BinFolder>& folder)
    {
        // An asset is registered twice: in the project's list, which InProject() searches, and in
        // the folder that shows it. The tests check both sides separately.
        project->Assets().All().PushBack(asset);
        if (folder) {
            folder->AppendAsset(asset);
            // Assets directly in the root bin get no parent folder ID; only those in subfolders
            // name their folder.
            if (folder != project->Bin())
                asset->SetParentFolderID(folder->ID());
        } else {
            asset->SetHidden(true);
        }
        return asset;
    }
    std::shared_ptr<ledra::MediaAsset> Media(const std::shared_ptr<ledra::BinFolder>& folder)
    {
        return Add(ledra::MediaAsset::Create(L"/media/clip.mp4"), folder);
    }
    // Makes a shot with one layer for each entry of `used`, so an asset given twice gets two
    // layers and two instances. With `published` set, `used` must not be empty, because the first
    // layer is the one whose property is published.
    std::shared_ptr<ledra::CompositionAsset> Shot(const std::shared_ptr<ledra::BinFolder>& folder,
                                                  const std::vector<AssetPtr>& used, bool published)
    {
        ledra::AudioVideoSettings settings;
        auto shot = Add(ledra::CompositionAsset::Create(L"Shot", settings), folder);
        // As a loaded project has them: in the shot and listed with their assets.
        for (const AssetPtr& asset : used) {
            const auto layer = ledra::AssetLayer::Create(asset->ID(), L"Layer", 0, 10, true, false);
            layer->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
            shot->Layers().PushBack(layer);
            asset->Instances().Append(layer->AssetInstance());
        }
        // Publishing a single property, the opacity of the first layer, is the only difference
        // between the two kinds of shot.
        if (published)
            shot->Template().PublishProperty({shot->Layers().Front()->ID(), qvtl::QvID::Null(), L"opacity"});
        return shot;
    }
    std::shared_ptr<ledra::BinFolder> Folder(const std::shared_ptr<ledra::BinFolder>& parent)
    {
        auto folder = ledra::BinFolder::Create(L"Folder");
        parent->AppendFolder(folder);
        // Same rule as for assets: a folder directly under the root bin gets no parent ID.
        if (parent != project->Bin())
            folder->SetParentFolderID(parent->ID());
        return folder;
    }

    /// The assets of the removal commands on the undo stack, in push order.
    std::vector<AssetPtr> RemovedAssets() const
    {
        // Looks only at the top level of the stack; commands nested in a macro would not be found.
        // Other kinds of command are skipped by the cast, and commands that have been undone but
        // are still on the stack count too.
        std::vector<AssetPtr> removed;
        const QUndoStack* stack = document->CommandProcessor().UndoStack();
        for (int i = 0; i < stack->count(); ++i)
            if (auto* command = dynamic_cast<const RemoveAssetCmd*>(stack->command(i)))
                removed.push_back(command->Asset());
        return removed;
    }
    bool InProject(const AssetPtr& asset) const { return project->Assets().GetByID(asset->ID()) != nullptr; }
    void UndoAll() const
    {
        QUndoStack* stack = document->CommandProcessor().UndoStack();
        while (stack->canUndo())
            stack->undo();
    }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    // Initialised from `document`, which therefore has to be declared before it.
    std::shared_ptr<CommonModel> model = std::make_shared<CommonModel>(CommonModel::ModelMediaBin, document);
    std::shared_ptr<ledra::Project> project;
};

} // namespace

TEST_F(BinRemoval, AnUnpublishedShotGoesAloneAndComesBackOnUndo)
{
    // Used by nothing but the shot, yet it stays in the project: an unpublished shot does not take
    // its assets along.
    const auto hidden = Media(nullptr);
    const auto shot = Shot(project->Bin(), {hidden}, false);
    AssetCommands::Remove(model, shot);
    EXPECT_EQ(RemovedAssets(), std::vector<AssetPtr>{shot});
    EXPECT_FALSE(InProject(shot));
    EXPECT_TRUE(project->Bin()->Assets().empty());
    EXPECT_TRUE(InProject(hidden));
    UndoAll();
    EXPECT_TRUE(InProject(shot));
    // Vectors of shared pointers compare by address, so this asks for the very same shot and not
    // for an equal copy.
    EXPECT_EQ(project->Bin()->Assets(), std::vector<AssetPtr>{shot});
}

TEST_F(BinRemoval, APublishedShotTakesAlongWhatOnlyItUses)
{
    // `only` is reached three times, twice from the shot itself and once through `nested`.
    // `shared` has a use outside the shot and `visible` is filed in the bin, so both must stay.
    // That leaves three removals: the shot, `only` and `nested`.
    const auto only = Media(nullptr);
    const auto shared = Media(nullptr);
    const auto visible = Media(project->Bin());
    auto clip = ledra::AssetVisualObject::Create(shared);
    // The clip is on no track; the entry in the instance list is what counts as the second use.
    shared->Instances().Append(clip->AssetInstance()); // also used on the editing sequence
    const auto nested = Shot(nullptr, {only}, false);
    const auto shot = Shot(project->Bin(), {only, shared, visible, nested, only}, true);

    AssetCommands::Remove(model, shot);
    const std::vector<AssetPtr> removed = RemovedAssets();
    // Fatal, because removed[0] is read next. Only the shot's place at the front is fixed; the
    // order of the other two is left open.
    ASSERT_EQ(removed.size(), 3u);
    EXPECT_EQ(removed[0], shot);
    EXPECT_EQ(std::count(removed.begin(), removed.end(), only), 1) << "an asset reached twice is removed once";
    EXPECT_EQ(std::count(removed.begin(), removed.end(), nested), 1);
    EXPECT_TRUE(InProject(shared));
    EXPECT_TRUE(InProject(visible));
    UndoAll();
    for (const AssetPtr& asset : {AssetPtr(only), AssetPtr(nested), AssetPtr(shot)})
        EXPECT_TRUE(InProject(asset));
}

TEST_F(BinRemoval, AFolderTreeGoesDeepestAndLastFirstWithOneFolderCommand)
{
    // The tree is top {a, b} with the subfolders first {inFirst} and second {inSecond1,
    // inSecond2}.
    const auto top = Folder(project->Bin());
    const auto first = Folder(top);
    const auto second = Folder(top);
    const auto a = Media(top);
    const auto b = Media(top);
    const auto inFirst = Media(first);
    const auto inSecond1 = Media(second);
    const auto inSecond2 = Media(second);

    FolderCommands::Remove(model, top, true);
    // Subfolders are emptied before the assets of their parent, the last subfolder first, and
    // within a folder the last asset goes first. Undo runs the other way round, so a comes back
    // before b.
    EXPECT_EQ(RemovedAssets(), (std::vector<AssetPtr>{inSecond2, inSecond1, inFirst, b, a}));
    const QUndoStack* stack = document->CommandProcessor().UndoStack();
    int folderCommands = 0;
    for (int i = 0; i < stack->count(); ++i)
        if (auto* command = dynamic_cast<const RemoveFolderCmd*>(stack->command(i))) {
            ++folderCommands;
            EXPECT_EQ(command->Folder(), top);
        }
    // The subfolders get no command of their own: they leave and return inside `top`.
    EXPECT_EQ(folderCommands, 1);
    EXPECT_TRUE(project->Bin()->Folders().empty());
    EXPECT_EQ(project->Assets().Count(), 0u);

    UndoAll();
    EXPECT_EQ(project->Bin()->Folders(), std::vector<std::shared_ptr<ledra::BinFolder>>{top});
    // The order inside the folders matters here, not just the contents, so an undo that put the
    // assets back in the wrong order would fail.
    EXPECT_EQ(top->Assets(), (std::vector<AssetPtr>{a, b}));
    EXPECT_EQ(second->Assets(), (std::vector<AssetPtr>{inSecond1, inSecond2}));
    EXPECT_EQ(project->Assets().Count(), 5u);
}

TEST_F(BinRemoval, AnAssetWhoseFolderIsUnknownIsTakenFromTheRootBin)
{
    const auto media = Media(project->Bin());
    // The new ID matches no folder, while the asset is still listed in the root bin. Both the
    // removal and its undo have to fall back to that bin.
    media->SetParentFolderID(qvtl::QvID::Generate());
    AssetCommands::Remove(model, media);
    EXPECT_TRUE(project->Bin()->Assets().empty());
    UndoAll();
    EXPECT_EQ(project->Bin()->Assets(), std::vector<AssetPtr>{media});
}

// Three clips share a track: a plain one showing `media`, a template instance of `shot`, and a
// text without an asset. Only the removal of the template instance may remove an asset as well.
TEST_F(BinRemoval, ClipsGoWithTheirTemplateAssetOnly)
{
    // Relies on a new project having at least one video track.
    const auto track = project->Sequence()->VideoTracks().front();
    const auto media = Media(project->Bin());
    const auto shot = Shot(project->Bin(), {media}, false);
    auto plain = ledra::AssetVisualObject::Create(media);
    auto instance = ledra::AssetVisualObject::Create(shot);
    instance->SetTemplate(true);
    auto text = ledra::TextVisualObject::Create();
    for (const auto& clip : std::vector<ledra::SequenceObjectPtr>{plain, instance, text})
        track->InsertObject(clip);
    // `media` now has two instances, the shot's layer and the plain clip. The count falls to 1
    // with the plain clip, to 0 with the shot, and is back at 2 after the undo.
    media->Instances().Append(plain->AssetInstance());
    shot->Instances().Append(instance->AssetInstance());

    SequenceObjectCommands::Remove(model, text);
    SequenceObjectCommands::Remove(model, plain);
    EXPECT_TRUE(RemovedAssets().empty());
    EXPECT_EQ(media->Instances().Count(), 1u); // the shot's layer
    SequenceObjectCommands::Remove(model, instance);
    EXPECT_EQ(RemovedAssets(), std::vector<AssetPtr>{shot});
    EXPECT_TRUE(track->IsEmpty());
    EXPECT_EQ(media->Instances().Count(), 0u); // the shot left with its layer

    UndoAll();
    EXPECT_EQ(track->Objects().Count(), 3u);
    EXPECT_EQ(media->Instances().Count(), 2u);
    EXPECT_TRUE(InProject(shot));
}

TEST_F(BinRemoval, MaterialOverridesAreCompletedOnlyWhereMissing)
{
    auto model3d = Add(ledra::Model3DAsset::Create(L"/models/robot.fbx"), project->Bin());
    model3d->AppendMaterial(ledra::Model3DMaterial::Create(L"Metal"));
    model3d->AppendMaterial(ledra::Model3DMaterial::Create(L"Glass"));
    auto bare = Add(ledra::Model3DAsset::Create(L"/models/box.fbx"), project->Bin());
    ledra::AudioVideoSettings settings;
    auto shot = Add(ledra::CompositionAsset::Create(L"Shot", settings), project->Bin());
    auto layer = ledra::Model3DLayer::Create(L"3D", 640, 360, 0, 10);
    // Four cases: no overrides yet, one of two materials overridden, a model without materials,
    // and an instance in a shot that is not in the project's list.
    auto empty = ledra::Model3DAssetInstance::Create(*model3d);
    auto kept = ledra::Model3DAssetInstance::Create(*model3d);
    // Only Metal is overridden. The list is expected to stay at one entry, so a list that has been
    // started is not topped up with Glass.
    kept->OverriddenModel3DMaterialList().PushBack(
        ledra::Model3DMaterialOverride::Create(model3d->ID(), model3d->Materials()[0]->ID(), L"Metal"));
    auto withoutMaterials = ledra::Model3DAssetInstance::Create(*bare);
    for (const auto& instance : {empty, kept, withoutMaterials})
        layer->Model3DAssetInstances().PushBack(instance);
    shot->Layers().PushBack(layer);
    // A composite shot outside the list (being imported) is completed too.
    auto imported = ledra::CompositionAsset::Create(L"Imported", settings);
    auto importedLayer = ledra::Model3DLayer::Create(L"3D", 640, 360, 0, 10);
    auto importedInstance = ledra::Model3DAssetInstance::Create(*model3d);
    importedLayer->Model3DAssetInstances().PushBack(importedInstance);
    imported->Layers().PushBack(importedLayer);

    FillMaterialOverrides(project->Assets(), imported);
    // Fatal, because entry 1 is read next. The overrides follow the order of the model's
    // materials, so entry 1 is Glass and carries that material's ID.
    ASSERT_EQ(empty->OverriddenModel3DMaterialList().Count(), 2u);
    EXPECT_EQ(empty->OverriddenModel3DMaterialList()[1]->Name(), L"Glass");
    EXPECT_EQ(empty->OverriddenModel3DMaterialList()[1]->Model3DMaterialID(), model3d->Materials()[1]->ID());
    EXPECT_EQ(kept->OverriddenModel3DMaterialList().Count(), 1u) << "existing overrides are never touched";
    EXPECT_EQ(withoutMaterials->OverriddenModel3DMaterialList().Count(), 0u);
    EXPECT_EQ(importedInstance->OverriddenModel3DMaterialList().Count(), 2u);
}
