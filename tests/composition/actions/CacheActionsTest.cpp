// The timeline-cache actions follow what the render cache holds of their own shot.

#include "../tools/ToolsShotFixture.h"
#include "StoreOfShots.h"

#include "common/application/KespDocument.h"
#include "composition/actions/CompositionActions.h"
#include "engines/ledra/core/FrameBlockList.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"

#include <QAction>
#include <QWidget>

using namespace kesp::ui;
using kesp::ledra::FrameBlock;
using kesp::ledra::FrameBlockList;

namespace {

using zdtest::StoreOfShots;

// Checks when the clear-cache action looks at the render store again. Each step changes the
// store's `held` list and then emits a cache signal by hand, so the action's state tells whether
// that signal made it update. The set-up installs the store, and the first test fills `held`
// before creating the actions, because the state is first read while they are built.
class CacheActionsTest : public zdtest::ToolsShotFixture {
protected:
    void SetUp() override
    {
        zdtest::ToolsShotFixture::SetUp();
        manager = std::make_shared<StoreOfShots>();
        document->SetRenderManager(manager);
    }
    void TearDown() override
    {
        actions.reset();
        zdtest::ToolsShotFixture::TearDown();
    }
    QAction* Clear() const { return actions->Action(composition::CompositionActions::ClearTimelineCache); }

    QWidget panel;
    std::shared_ptr<StoreOfShots> manager;
    std::shared_ptr<composition::CompositionActions> actions;
};

TEST_F(CacheActionsTest, OnlyThisShotsCacheChangesTheClearAction)
{
    manager->held = {shot->ID()};
    actions = composition::CompositionActions::Create(model, &panel, shot->ID());
    ASSERT_TRUE(Clear());
    EXPECT_TRUE(Clear()->isVisible());
    EXPECT_TRUE(Clear()->isEnabled()) << "run once when built";

    // The store empties; another shot's clear leaves the actions as they were.
    manager->held.clear();
    // `held` is already empty, so an update run for a foreign shot would disable the action.
    // Staying enabled shows that both signals were passed over.
    emit manager->Cache().CacheFramesCleared(qvtl::QvID::Generate());
    emit manager->Cache().CacheFrameInserted(qvtl::QvID::Generate(), 3);
    EXPECT_TRUE(Clear()->isEnabled());
    emit manager->Cache().CacheFramesCleared(shot->ID());
    EXPECT_FALSE(Clear()->isEnabled());

    manager->held = {shot->ID()};
    emit manager->Cache().CacheFrameInserted(shot->ID(), 12);
    EXPECT_TRUE(Clear()->isEnabled());
    manager->held.clear();
    emit manager->Cache().RefreshCacheFrames();
    EXPECT_FALSE(Clear()->isEnabled()) << "a refresh runs for every shot";
}

TEST_F(CacheActionsTest, CreateOnAnExpiredModelThrows)
{
    // Outlives `brief`, the only strong pointer the test holds, so it has expired when the block
    // ends.
    std::weak_ptr<composition::CompositionModel> gone;
    {
        auto brief = composition::CompositionModel::Create(document, shot);
        gone = brief;
    }
    // `std::bad_weak_ptr` is what building a `shared_ptr` from an expired `weak_ptr` throws.
    EXPECT_THROW(composition::CompositionActions::Create(gone, &panel, shot->ID()), std::bad_weak_ptr);
}

} // namespace
