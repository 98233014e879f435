/*
 * Checks the cache of composition models that a manager keeps for a document, one model for each
 * composition asset in the document's project. The fixture supplies a new document and manager,
 * and builds projects with a chosen number of shots. Setting a project on the document refills the
 * cache, so the tests attach the manager first, then set a project and compare the cached
 * identifiers with the project's. Other tests cover the factory that makes the models, the errors
 * of lookup, add and rebuild, and what a model reads from its shot.
 */
#include "common/ModelManager.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/project/Project.h"
#include "support/NewModelManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

using namespace kesp::ui::common;
using kesp::ui::composition::CompositionModel;
namespace ledra = kesp::ledra;

namespace {

class ModelManagerTest : public ::testing::Test {
protected:
    // Puts one solid ahead of the shots, so that a cache taking every asset would be caught: with
    // three shots the project has four assets, yet three models are expected.
    std::shared_ptr<ledra::Project> MakeProject(int shots)
    {
        auto project = ledra::Project::Create(ledra::AudioVideoSettings());
        project->Assets().All().PushBack(
            ledra::SolidAsset::Create(L"Solid", ledra::KespColor(1.0f, 0.0f, 0.0f, 1.0f, false), 64, 64, 1.0));
        for (int i = 0; i < shots; ++i)
            project->Assets().All().PushBack(
                ledra::CompositionAsset::Create(L"Shot " + std::to_wstring(i), ledra::AudioVideoSettings()));
        return project;
    }

    // A set forgets the order of the assets, so comparing two of these checks membership alone.
    static std::set<qvtl::QvID, ModelManager::IdLess> ShotIds(const std::shared_ptr<ledra::Project>& project)
    {
        std::set<qvtl::QvID, ModelManager::IdLess> ids;
        for (const auto& asset : project->Assets().GetByType(ledra::AssetType_Composition))
            ids.insert(asset->ID());
        return ids;
    }

    // Also checks that each model is filed under its own identifier, which comparing the keys
    // alone would miss.
    static std::set<qvtl::QvID, ModelManager::IdLess> CachedIds(const ModelManager& manager)
    {
        std::set<qvtl::QvID, ModelManager::IdLess> ids;
        for (const auto& [id, model] : manager.All()) {
            EXPECT_EQ(model->ID(), id);
            ids.insert(id);
        }
        return ids;
    }

    // Must stay declared before the manager: members are initialised in declaration order, and the
    // manager is built from this pointer.
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<ModelManager> manager = zdtest::NewModelManager(document);
};

TEST_F(ModelManagerTest, CacheFollowsTheProjectAcrossChanges)
{
    document->SetModelManager(manager);
    auto first = MakeProject(3);
    document->SetProject(first);
    ASSERT_EQ(manager->All().size(), 3u);
    EXPECT_EQ(CachedIds(*manager), ShotIds(first));

    // A copy, because the map entry it comes from goes away when the second project is set.
    const qvtl::QvID kept = manager->All().begin()->first;
    std::shared_ptr<CompositionModel> heldByPanel = std::static_pointer_cast<CompositionModel>(manager->At(kept));
    // Watches the second entry without owning it, so it can tell whether the cache was the last
    // owner of that model.
    std::weak_ptr<CompositionModel> dropped =
        std::static_pointer_cast<CompositionModel>(std::next(manager->All().begin())->second);
    EXPECT_EQ(heldByPanel->ModelKind(), CommonModel::ModelCompositeShot);
    EXPECT_EQ(heldByPanel->DispatchMode(), CommonModel::DispatchSilent);

    auto second = MakeProject(2);
    document->SetProject(second);
    EXPECT_EQ(CachedIds(*manager), ShotIds(second));
    EXPECT_FALSE(manager->Contains(kept));
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(heldByPanel->ID(), kept); // a panel's reference keeps its model alive

    // This project still holds a solid, so the empty cache shows that other asset types get no
    // model.
    document->SetProject(MakeProject(0));
    EXPECT_TRUE(manager->All().empty());
    document->SetProject(nullptr);
    EXPECT_TRUE(manager->All().empty());
}

TEST_F(ModelManagerTest, SecondAddOfACachedShotThrows)
{
    document->SetModelManager(manager);
    document->SetProject(MakeProject(2));
    for (const auto& [id, model] : manager->All()) {
        try {
            // The throw must leave the map as it was, since the loop is still iterating over it.
            // FAIL returns from the test instead of throwing, so the handler sees only what Add
            // throws.
            manager->Add(model);
            FAIL() << "a cached model was added twice";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "CompositionModel is already cached.");
        }
    }
    EXPECT_EQ(manager->All().size(), 2u);
}

TEST_F(ModelManagerTest, ModelsComeFromTheFactoryItWasGiven)
{
    std::vector<qvtl::QvID> asked;
    const auto counted = std::make_shared<ModelManager>(
        document, [&asked](const std::shared_ptr<KespDocument>& of, const std::shared_ptr<ledra::AbstractAsset>& shot) {
            asked.push_back(shot->ID());
            return CompositionModel::Create(of, shot);
        });
    document->SetModelManager(counted);
    const auto project = MakeProject(2);
    document->SetProject(project);
    std::vector<qvtl::QvID> shots;
    for (const auto& shot : project->Assets().GetByType(ledra::AssetType_Composition))
        shots.push_back(shot->ID());
    // Vectors are compared here, so the factory must be asked once for each shot and in the
    // project's order.
    EXPECT_EQ(asked, shots);
    EXPECT_EQ(counted->All().size(), 2u);

    // Make asks the factory again, a third call after the two for the cache, and hands back a new
    // model without putting it in the cache.
    const auto made = counted->Make(project->Assets().GetByType(ledra::AssetType_Composition)[0]);
    EXPECT_EQ(made->ID(), shots[0]);
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(counted->At(shots[0])->ID(), shots[0]);
    EXPECT_NE(counted->At(shots[0]), made);
}

TEST_F(ModelManagerTest, AManagerWithoutAFactoryIsRefused)
{
    EXPECT_THROW(ModelManager(document, ModelManager::Factory()), std::invalid_argument);
}

TEST_F(ModelManagerTest, LookupOfAnUncachedShotThrowsAndRemovalReportsIt)
{
    document->SetModelManager(manager);
    document->SetProject(MakeProject(1));
    EXPECT_THROW(manager->At(qvtl::QvID()), std::out_of_range);
    const qvtl::QvID id = manager->All().begin()->first;
    // Remove tells by its result whether the shot was cached: true the first time, false once it
    // has gone.
    EXPECT_TRUE(manager->Remove(id));
    EXPECT_FALSE(manager->Remove(id));
}

TEST_F(ModelManagerTest, RebuildAfterTheDocumentHasGoneThrows)
{
    // An empty weak pointer stands in for a document that has been destroyed. Construction accepts
    // it; the failure comes when Rebuild needs the document.
    ModelManager orphan{std::weak_ptr<KespDocument>(), &CompositionModel::Create};
    EXPECT_THROW(orphan.Rebuild(), std::bad_weak_ptr);
}

TEST_F(ModelManagerTest, CompositionModelAnswersTheShotSettingsAndRefusesTheRest)
{
    document->SetModelManager(manager);
    auto project = MakeProject(1);
    auto shot =
        std::static_pointer_cast<ledra::CompositionAsset>(project->Assets().GetByType(ledra::AssetType_Composition)[0]);
    // Set before the project reaches the document, to a number that the model can only have got
    // from this shot.
    shot->Settings().SetFrameCount(77);
    document->SetProject(project);
    auto model = manager->At(shot->ID());
    EXPECT_EQ(model->Settings().FrameCount(), 77);
    EXPECT_EQ(model->PlayheadFrame(), 0);
    EXPECT_EQ(model->InPoint(), shot->InPoint());
    EXPECT_LE(model->NextEditPoint(0), 77);
}

} // namespace
