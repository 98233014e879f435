// What the composition model answers of a real composite shot: playhead, objects, rows, timing.

#include "composition/CompositionModel.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/ModelObserverAdaptor.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/project/Project.h"
#include "support/ShotModelFixture.h"

#include <gtest/gtest.h>

using namespace kesp::ui::common;
using namespace kesp::ledra;
using kesp::ui::composition::CompositionModel;

namespace {

// Keeps the field number of the model's messages of type 4 in the order they arrive, so that a
// test can compare the whole sequence of announcements at once.
class PlayheadLog : public ModelObserverAdaptor<CommonModel> {
public:
    void OnMessage(const Message& message) override
    {
        // The static_cast checks nothing itself; this comparison of the type is what allows the
        // message to be read as a FieldChangeMsg.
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
        // Attached after BuildShot, which makes the model, so the log holds what the test itself
        // causes.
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
    // Four requests give three messages: 20 moves the playhead, 500 moves it to the end of the
    // range, -3 brings it to 0, and the last request asks for the 0 where it already stands.
    for (const Row& row : {Row{20, 20}, Row{500, 99}, Row{-3, 0}, Row{0, 0}})
        model->SetPlayheadFrame(row.asked, false);
    EXPECT_EQ(model->PlayheadFrame(), 0);
    EXPECT_EQ(log.fields,
              (std::vector<int>{CompositionModel::FieldPlayhead, CompositionModel::FieldPlayhead,
                                CompositionModel::FieldPlayhead}));
    shot->SetInPoint(3);
    shot->SetOutPoint(40);
    EXPECT_EQ(model->InPoint(), 3);
    EXPECT_EQ(model->OutPoint(), 40);
    // Above, the shot was changed and the model read, with no message between; here the model's
    // setter writes and the shot is read, so both work on one value.
    model->SetOutPoint(30);
    EXPECT_EQ(shot->OutPoint(), 30);
    EXPECT_EQ(model->NextEditPoint(0), 3);
}

TEST_F(CompositionModelTest, ObjectsRowsAndTimingOfTheShot)
{
    EXPECT_EQ(boost::any_cast<std::shared_ptr<AbstractLayer>>(model->Object(layer->ID(), TypeNone)), layer);
    EXPECT_EQ(boost::any_cast<std::shared_ptr<Mask>>(model->Object(mask->ID(), TypeMask)), mask);
    // An id the shot knows, asked for under the wrong type, throws, while an unknown id gives an
    // empty value; a caller has to deal with the two differently.
    EXPECT_THROW(model->Object(mask->ID(), TypeAssetLayer), std::out_of_range);
    EXPECT_TRUE(model->Object(qvtl::QvID::Generate(), TypeNone).empty());
    EXPECT_EQ(model->ObjectKind(layer->ID()), TypeAssetLayer);

    const auto row = model->Rows().FindByKey(TreeItem::MakePropertyKey(mask->ID(), "opacity"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->PropertyKey(), "opacity");
    EXPECT_EQ(row->OwnerID(), mask->ID());
    EXPECT_EQ(model->Rows().FindByID(row->OwnerID())->Kind(), TypeMask);

    model->SetPlayheadFrame(20, false);
    const auto times = model->ObjectTimeRange(mask->ID());
    EXPECT_EQ(times.startFrame, 10);
    EXPECT_EQ(times.endFrame, 60);
    // The time counts from the object's start: playhead 20 less start 10 is 10 frames, at 40 a
    // frame 400.
    EXPECT_EQ(times.playheadTime, 400);
}

TEST_F(CompositionModelTest, RowsFollowInsertedAndRemovedLayers)
{
    ASSERT_TRUE(model->TreeItemForID(layer->ID()));
    // ItemHidden is in the mask but not in the expected value, so a hidden row fails the
    // comparison too.
    for (const auto& id : {layer->ID(), mask->ID()})
        EXPECT_EQ(model->TreeItemForID(id)->ItemFlags()
                      & (TreeItem::ItemInTree | TreeItem::ItemInTimeline | TreeItem::ItemHidden),
                  TreeItem::ItemInTree | TreeItem::ItemInTimeline)
            << "object rows are shown in both trees, never hidden";

    auto added = AssetLayer::Create(qvtl::QvID::Null(), L"Added", 0, 50, true, true);
    added->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().Insert(0, added);
    // Putting the layer in the shot's list makes no row by itself; the row comes with the
    // InsertMsg sent next.
    EXPECT_FALSE(model->TreeItemForID(added->ID()));
    InsertMsg insert(TypeAssetLayer, std::static_pointer_cast<AbstractLayer>(added), shot->ID(), 0);
    model->Notify(insert);
    ASSERT_TRUE(model->TreeItemForID(added->ID()));
    EXPECT_TRUE(model->TreeItemForID(layer->ID())) << "the other rows are kept";

    SelectionChangedMsg select(TypeAssetLayer, layer->ID(), qvtl::QvID::Null());
    model->Notify(select);
    ASSERT_EQ(model->SelectionLayers().size(), 1u);
    EXPECT_EQ(*model->SelectionLayers().begin(), layer);

    shot->Layers().Remove(added);
    // The message follows the change of the list, in the same order as for the insertion above.
    RemoveMsg remove(TypeAssetLayer, std::static_pointer_cast<AbstractLayer>(added), shot->ID(), 0,
                     RemoveMsg::KeepSelection);
    model->Notify(remove);
    EXPECT_FALSE(model->TreeItemForID(added->ID()));
    EXPECT_EQ(model->SelectionLayers().size(), 1u) << "the selection of other layers stays";
    EXPECT_EQ(model->CompositionId(), shot->ID());
    EXPECT_FALSE(model->IsViewerEdit());
    model->SetViewerEdit(true);
    EXPECT_TRUE(model->IsViewerEdit());
}
