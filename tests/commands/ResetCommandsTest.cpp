// Putting properties back to their defaults, through rows and without a tree.

#include "CommandFixture.h"

#include "commands/ResetPropertiesCmd.h"
#include "commands/ResetPropertyValueCmd.h"
#include "commands/ResetSelection.h"
#include "commands/SetStaticPropertyValueCmd.h"
#include "common/PropertyReference.h"
#include "engines/kivo/Scale3DLinkedEditor.h"

using namespace kesp::ui::common;
using namespace kesp::ledra;
using zdtest::CommandFixture;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

using Lines = std::vector<std::string>;

class ResetCommands : public CommandFixture {
protected:
    void AddKeyFrames(const std::string& key)
    {
        const PropertyReference reference(project, TypeAssetLayer, LayerObject(), key);
        reference.InsertKeyFrame(KeyFrame::Create(0, PropertyValue(0.0f), 1), *model);
        reference.InsertKeyFrame(KeyFrame::Create(1000, PropertyValue(30.0f), 1), *model);
        log.Take();
    }
};

} // namespace

TEST_F(ResetCommands, ResetPropertyRemovesKeyFramesThenSetsTheDefault)
{
    AddKeyFrames("rotationZ");
    Layer().SetStaticValue("rotationZ", PropertyValue(12.0f));
    EXPECT_TRUE(ResetSelection::ResetProperty(model, Row(layer->ID(), "rotationZ")));
    EXPECT_TRUE(Layer().IsStatic("rotationZ"));
    EXPECT_EQ(boost::get<float>(Layer().StaticValue("rotationZ")), 0.0f);
    EXPECT_EQ(Stack().count(), 3); // no transaction: one entry per command
}

TEST_F(ResetCommands, DisabledResetStillRemovesKeyFrames)
{
    AddKeyFrames("rotationZ");
    Layer().SetStaticValue("rotationZ", PropertyValue(12.0f));
    Layer().SetFlags("rotationZ", Layer().Flags("rotationZ") | PropertyManager::Flag_ResetDisabled);
    EXPECT_TRUE(ResetSelection::ResetProperty(model, Row(layer->ID(), "rotationZ")));
    EXPECT_TRUE(Layer().IsStatic("rotationZ"));
    EXPECT_EQ(boost::get<float>(Layer().StaticValue("rotationZ")), 12.0f);
}

TEST_F(ResetCommands, NothingToResetPushesNothingAndResetCameraLeavesNoEntry)
{
    EXPECT_FALSE(ResetSelection::ResetProperty(model, Row(layer->ID(), "rotationZ")));
    ResetSelection::ResetCamera(model, camera);
    EXPECT_EQ(Stack().count(), 0);

    camera->Properties()->SetStaticValue("rotationY", PropertyValue(30.0f));
    camera->Properties()->SetStaticValue("position", PropertyValue(Point3{1, 2, 3}));
    ResetSelection::ResetCamera(model, camera);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Reset Camera"));
    EXPECT_TRUE(camera->Properties()->IsDefault("rotationY"));
    EXPECT_TRUE(camera->Properties()->IsDefault("position"));
    Stack().undo();
    EXPECT_EQ(boost::get<float>(camera->Properties()->StaticValue("rotationY")), 30.0f);
}

TEST_F(ResetCommands, LinkedScaleAtItsDefaultIsRelinked)
{
    Layer().SetStaticValue("scaleLinked", PropertyValue(false));
    const std::shared_ptr<TreeItem> row = Row(layer->ID(), "scale");
    row->SetEditor(kesp::ui::kivo::Scale3DLinkedEditor("scaleLinked", 0), nullptr);
    EXPECT_TRUE(ResetSelection::ResetProperty(model, row));
    ASSERT_EQ(Stack().count(), 2);
    EXPECT_EQ(Stack().text(1), QStringLiteral("Set Asset Layer Link Scale"));
    EXPECT_TRUE(boost::get<bool>(Layer().StaticValue("scaleLinked")));
}

TEST_F(ResetCommands, RowsTheModelNoLongerHoldsAreSkipped)
{
    auto loose = std::make_shared<TreeItem>(qvtl::QvID::Generate(), TypePropertyRow, QStringLiteral("x"));
    loose->SetPropertyKey("opacity");
    loose->SetOwnerID(qvtl::QvID::Generate());
    EXPECT_FALSE(ResetSelection::ResetProperty(model, loose));
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(ResetCommands, ResetPropertyValueRestoresTheStaticValueBeforeTheKeyFrames)
{
    AddKeyFrames("rotationZ");
    Layer().SetStaticValue("rotationZ", PropertyValue(12.0f));
    Push(new ResetPropertyValueCmd(model, std::weak_ptr<AbstractLayer>(layer), "rotationZ"));
    EXPECT_EQ(Stack().text(0), QStringLiteral("Reset Property"));
    EXPECT_TRUE(Layer().IsStatic("rotationZ"));
    log.Take();
    Stack().undo();
    EXPECT_EQ(log.Take(), (Lines{"Property 1500 rotationZ", "InsertKey 1500 rotationZ", "InsertKey 1500 rotationZ"}));
    EXPECT_EQ(boost::get<float>(Layer().StaticValue("rotationZ")), 12.0f);

    // At the default and without key frames: nothing either way.
    Push(new ResetPropertyValueCmd(model, std::weak_ptr<AbstractLayer>(layer), "rotationX"));
    Stack().undo();
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(ResetCommands, SetStaticPropertyValueKeepsKeyFramesAndRefusesPathPoints)
{
    AddKeyFrames("rotationZ");
    Push(new SetStaticPropertyValueCmd(model, std::weak_ptr<AbstractLayer>(layer), "rotationZ", PropertyValue(7.0f)));
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Property"));
    EXPECT_EQ(boost::get<float>(Layer().StaticValue("rotationZ")), 7.0f);
    EXPECT_EQ(Layer().KeyFrames("rotationZ").Count(), 2);
    EXPECT_THROW(SetStaticPropertyValueCmd(model, std::weak_ptr<PathPoint>(mask->Path()->Points().At(0)), "position",
                                           PropertyValue(Point2{1, 1})),
                 std::invalid_argument);
    std::weak_ptr<AbstractLayer> gone = AssetLayer::Create(qvtl::QvID::Null(), L"Gone", 0, 10, true, true);
    EXPECT_THROW(ResetPropertyValueCmd(model, gone, "opacity"), std::bad_weak_ptr);
    EXPECT_EQ(Stack().count(), 1);
}

TEST_F(ResetCommands, ResetPropertiesWithAFilterSkipsAnimatedAndOtherValues)
{
    AddKeyFrames("rotationZ");
    Layer().SetStaticValue("rotationX", PropertyValue(5.0f));
    Layer().SetStaticValue("rotationY", PropertyValue(6.0f));
    const std::vector<ResetPropertiesCmd::Entry> entries = {{layer->ID(), {"rotationZ", "rotationX", "rotationY"}}};

    auto* filtered = new ResetPropertiesCmd(model, entries, PropertyValue(5.0f), nullptr);
    EXPECT_EQ(filtered->childCount(), 1);
    Push(filtered);
    EXPECT_EQ(boost::get<float>(Layer().StaticValue("rotationX")), 0.0f);
    EXPECT_EQ(boost::get<float>(Layer().StaticValue("rotationY")), 6.0f);
    EXPECT_FALSE(Layer().IsStatic("rotationZ"));

    auto* all = new ResetPropertiesCmd(model, entries, std::nullopt, nullptr);
    Push(all);
    EXPECT_TRUE(Layer().IsStatic("rotationZ"));
    EXPECT_EQ(boost::get<float>(Layer().StaticValue("rotationY")), 0.0f);
    EXPECT_EQ(ResetPropertiesCmd(model, {}, std::nullopt, nullptr).childCount(), 0);
}
