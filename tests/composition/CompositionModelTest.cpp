// What the composition model answers of a real composite shot: playhead, objects, rows, timing.

#include "composition/CompositionModel.h"
#include "app/KespDocument.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/ModelObserverAdaptor.h"
#include "dazezov/TreeItemIndex.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/project/Project.h"
#include "inspector/TreeItem.h"
#include "support/ShotModelFixture.h"

#include <gtest/gtest.h>

using namespace kesp::ui::common;
using namespace kesp::ledra;
using kesp::ui::composition::CompositionModel;

namespace {

class PlayheadLog : public ModelObserverAdaptor<CommonModel> {
public:
    void OnMessage(const Message& message) override
    {
        if (message.Type() == 4)
            fields.push_back(static_cast<const FieldChangeMsg&>(message).field);
    }
    std::vector<int> fields;
};

class CompositionModelTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(10, 60, [this] {
            mask = Mask::Create(layer->ID(), L"Mask 1");
            layer->Masks().PushBack(mask);
        });
        log.SetModel(model);
    }

    std::shared_ptr<Mask> mask;
    PlayheadLog log;
};

} // namespace

TEST_F(CompositionModelTest, PlayheadIsClampedAndAnnouncedOnlyWhenItMoves)
{
    struct Row {
        int asked;
        int stored;
    };
    for (const Row& row : {Row{20, 20}, Row{500, 99}, Row{-3, 0}, Row{0, 0}})
        model->SetPlayheadFrame(row.asked, false);
    EXPECT_EQ(model->PlayheadFrame(), 0);
    EXPECT_EQ(log.fields,
              (std::vector<int>{CompositionModel::FieldPlayhead, CompositionModel::FieldPlayhead,
                                CompositionModel::FieldPlayhead}));
    EXPECT_THROW(model->InPoint(), std::logic_error);
}

TEST_F(CompositionModelTest, ObjectsRowsAndTimingOfTheShot)
{
    EXPECT_EQ(boost::any_cast<std::shared_ptr<AbstractLayer>>(model->Object(layer->ID(), TypeNone)), layer);
    EXPECT_EQ(boost::any_cast<std::shared_ptr<Mask>>(model->Object(mask->ID(), TypeMask)), mask);
    EXPECT_TRUE(model->Object(mask->ID(), TypeAssetLayer).empty());
    EXPECT_TRUE(model->Object(qvtl::QvID::Generate(), TypeNone).empty());
    EXPECT_EQ(model->ObjectKind(layer->ID()), TypeAssetLayer);

    const auto row = model->Rows().FindByKey(TreeItem::MakePropertyKey(mask->ID(), "opacity"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->PropertyKey(), "opacity");
    EXPECT_EQ(row->OwnerID(), mask->ID());
    EXPECT_EQ(model->Rows().Find(row->OwnerID())->Kind(), TypeMask);

    model->SetPlayheadFrame(20, false);
    const auto times = model->ObjectTimeRange(mask->ID());
    EXPECT_EQ(times.startFrame, 10);
    EXPECT_EQ(times.endFrame, 60);
    EXPECT_EQ(times.playheadTime, 400);
}
