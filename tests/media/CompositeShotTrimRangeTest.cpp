// Composite shots made around a clip dragged from the trimmer: the shot spans the trimmer's in to
// out point and its layer starts at the in point; a range that is unset or runs backwards gives
// the whole clip, never a shot of no frames.

#include "common/AssetInfo.h"
#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "media/MediaCommon.h"
#include "media/MediaModel.h"

#include <QUndoStack>
#include <gtest/gtest.h>

using namespace kesp::ui::common;
using namespace kesp::ui::media;
using namespace kesp::ledra;

TEST(CompositeShotTrimRange, TheTrimmersRangeOrElseTheWholeClipMakesTheShot)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    const auto project = Project::Create(settings);
    const auto document = std::make_shared<KespDocument>();
    document->SetProject(project);
    const auto model = MediaModel::Create(document);
    const struct {
        const char* name;
        int in, out;
        int frames; // the layer's and the shot's
        int start; // the layer's first source frame
    } cases[] = {
        {"frames 10 to 19", 10, 19, 10, 10},   {"a single frame", 30, 30, 1, 30}, {"out before in", 19, 10, 60, 0},
        {"out just before in", 11, 10, 60, 0}, {"no range", -1, -1, 60, 0},       {"no in point", -1, 20, 60, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto clip = MediaAsset::Create(L"/footage/clip.mp4");
        clip->SetMediaInfo(true, false, 640, 360, 25.0, 60);
        clip->SetTrimmerInPoint(c.in);
        clip->SetTrimmerOutPoint(c.out);
        project->Assets().All().PushBack(clip);
        const auto made = MediaCommon::MakeCompositeShots(model, {clip}, true);
        ASSERT_EQ(made.size(), 1u);
        // Untrimmed, the shot lasts as long as the clip, which plays whole from its start.
        EXPECT_EQ(made[0]->Settings().FrameCount(), c.frames);
        ASSERT_EQ(made[0]->Layers().size(), 1u);
        const auto layer = std::dynamic_pointer_cast<AssetLayer>(made[0]->Layers().At(0));
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->Length(), c.frames);
        EXPECT_EQ(layer->InstanceStart(), c.start);
    }
    document->CommandProcessor().UndoStack()->clear();
}
