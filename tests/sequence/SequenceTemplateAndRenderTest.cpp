// A composite shot used as a template clip of the sequence: its published properties become rows
// of the clip, an undone or redone change of such a row reaches the shot, and changes that other
// models make inside shots or assets ask for a new frame only while something on this sequence
// shows them and the sequence is the viewer's timeline.

#include "SequenceModelFixture.h"

#include "commands/SetStaticPropertyValueCmd.h"
#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/KespSignals.h"
#include "common/PropertyChangeMsg.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/DropInsertTools.h"
#include "sequence/SequenceFactory.h"
#include "sequence/SequenceTools.h"

#include <QUndoStack>

#include <functional>

namespace {

using namespace kesp;
using namespace kesp::ui::common;
using ledra::AbstractLayer;
using ledra::CompositionTemplate;
using ledra::CompositionTemplateProperty;

// Keeps a composition asset together with the one layer put into it, so a test can publish, change
// and read that layer without searching the asset.
struct Shot {
    std::shared_ptr<ledra::CompositionAsset> asset;
    std::shared_ptr<ledra::AssetLayer> layer;
};

class SequenceTemplateTest : public zdtest::SequenceModelFixture {
protected:
    // The base fixture has to run first because the project used here comes from it. The plane
    // follows, because MakeShot reads its identifier for the layer it creates. Both shots are
    // listed among the project's assets, but neither is on the sequence until PlaceClip puts it
    // there.
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        plane = ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
        project->Assets().All().PushBack(plane);
        on = MakeShot(L"On");
        off = MakeShot(L"Off");
    }

    // Makes a new asset and a new layer at each call, even for a name used before, so publishing
    // in one shot does not publish in another. The layer refers to the shared plane by identifier.
    Shot MakeShot(const wchar_t* name)
    {
        Shot shot;
        shot.asset = ledra::CompositionAsset::Create(name, project->Sequence()->Settings());
        project->Assets().All().PushBack(shot.asset);
        shot.layer = ledra::AssetLayer::Create(plane->ID(), L"Plane", 0, 50, true, true);
        shot.layer->SetParentComposition(shot.asset->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot.asset));
        shot.asset->Layers().PushBack(shot.layer);
        return shot;
    }

    /// Publishes the shot's layer "opacity" with a slider; the clip's name for it.
    std::string PublishOpacity(const Shot& shot)
    {
        // The property is built from this very layer, and the clip's name for it is derived from
        // that property. A copy of the shot has a layer of its own and so another name, which is
        // why the tests ask for the name again for each copy.
        const auto property = CompositionTemplateProperty::ForLayer(*shot.layer, "opacity");
        shot.asset->Template().PublishProperty(
            property,
            std::make_shared<ledra::PluginUISliderFloat>(nullptr, L"Plane Opacity", L"%", L"opacity", 0x40, 0.0f,
                                                         100.0f, 0.0f, 100.0f, 1));
        return CompositionTemplate::TemplatePropertyName(property);
    }

    /// A clip of the shot on the first video track, in the project and listed with its asset.
    std::shared_ptr<ledra::AssetVisualObject> PlaceClip(const std::shared_ptr<ledra::AbstractAsset>& asset,
                                                        bool isTemplate)
    {
        auto clip = ledra::AssetVisualObject::Create(asset);
        // The clip takes frames 0 to 20 of the first track, so a second call in one test would put
        // two clips at the same time.
        clip->SetFrames(0, 20);
        clip->SetTemplate(isTemplate);
        project->Sequence()->VideoTracks().front()->InsertObject(clip);
        AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        return clip;
    }

    std::shared_ptr<ledra::SolidAsset> plane;
    Shot on;
    Shot off;
};

// Lists the direct children only, in row order, so comparing the result with a list also checks
// the order and the absence of further rows.
std::vector<std::string> Labels(const std::shared_ptr<TreeItem>& row)
{
    std::vector<std::string> labels;
    for (const auto& child : row->Children())
        labels.push_back(child->Label().toStdString());
    return labels;
}

// Builds the rows straight from the factory, without putting the clip on a track or resetting the
// model. A published row needs two things together, the clip's template flag and a property
// published by its shot; the second and third case each lack one of them.
TEST_F(SequenceTemplateTest, OnlyATemplateClipOfAShotThatPublishesGetsTheRowsAfterItsGroups)
{
    const std::vector<std::string> groups{"Clip Properties", "Masks", "Dazezov", "Transform", "Behaviors"};
    struct Case {
        const char* name;
        bool isTemplate;
        bool published;
        std::vector<std::string> rows;
    };
    // The published row is expected last, after the five groups, which makes six labels.
    std::vector<std::string> withTemplate = groups;
    withTemplate.push_back("Plane Opacity");
    for (const Case& row : {Case{"a template clip of a shot that publishes", true, true, withTemplate},
                            Case{"a template clip of a shot that publishes nothing", true, false, groups},
                            Case{"a plain clip of a shot that publishes", false, true, groups}}) {
        // A new shot for each case keeps the first case's publication out of the second.
        const Shot shot = MakeShot(L"Shot");
        // Stays empty when nothing is published. It is read only in the branch for the longer
        // list, which the first case alone enters with 6 labels against 5.
        const std::string name = row.published ? PublishOpacity(shot) : std::string();
        auto clip = ledra::AssetVisualObject::Create(shot.asset);
        clip->SetTemplate(row.isTemplate);
        const auto item = ui::sequence::SequenceFactory::VisualClipItem(clip, &project->Assets());
        EXPECT_EQ(Labels(item), row.rows) << row.name;
        if (row.rows.size() > groups.size()) {
            const auto published = item->Children().back();
            // The key joins the clip's identifier and the published name, so two clips of one shot
            // get different keys for the same property.
            EXPECT_EQ(published->Key(), clip->ID().ToStdString() + "_" + name) << row.name;
            EXPECT_EQ(published->OwnerID(), clip->ID()) << row.name;
            EXPECT_EQ(published->Kind(), TypePropertyRow) << row.name;
        }
    }
}

TEST_F(SequenceTemplateTest, AnUndoneOrRedoneChangeOfAPublishedPropertyReachesTheShotAPlainEditDoesNot)
{
    const std::string name = PublishOpacity(on);
    const auto clip = PlaceClip(on.asset, true);
    // This comes before the reset, so the rows are built from a clip that already holds the
    // property.
    clip->Properties()->CreateProperty(name, ledra::PropertyValue(100.0f));
    model->Reset();
    ASSERT_TRUE(model->Rows().FindByKey(TreeItem::MakePropertyKey(clip->ID(), name)));
    const auto layerOpacity = [this] { return boost::get<float>(on.layer->Properties()->StaticValue("opacity")); };

    QUndoStack* stack = document->CommandProcessor().UndoStack();
    CommonModel::Push(model,
                      new SetStaticPropertyValueCmd(model, std::weak_ptr<ledra::AbstractSequenceObject>(clip), name,
                                                    ledra::PropertyValue(30.0f)));
    EXPECT_EQ(boost::get<float>(clip->Properties()->StaticValue(name)), 30.0f);
    EXPECT_EQ(layerOpacity(), 100.0f) << "a plain edit is the property rows' own business";
    // The second edit makes the undo telling: it goes from 60 back to 30, a value the layer has
    // not held so far because neither edit reached it. Had the undo changed only the clip, the
    // layer would still read 100.
    CommonModel::Push(model,
                      new SetStaticPropertyValueCmd(model, std::weak_ptr<ledra::AbstractSequenceObject>(clip), name,
                                                    ledra::PropertyValue(60.0f)));
    stack->undo();
    EXPECT_EQ(layerOpacity(), 30.0f);
    stack->redo();
    EXPECT_EQ(layerOpacity(), 60.0f);
    // The clip's own properties are no template properties.
    CommonModel::Push(model,
                      new SetStaticPropertyValueCmd(model, std::weak_ptr<ledra::AbstractSequenceObject>(clip),
                                                    "opacity", ledra::PropertyValue(5.0f)));
    // The clip has an "opacity" of its own under the same word as the layer's property. Undoing it
    // must leave the layer at 60, because only the derived template name links the clip to the
    // layer.
    stack->undo();
    EXPECT_EQ(layerOpacity(), 60.0f);
}

// Follows one dropped shot through drop, edit, undo, redo and cut. Each block starts from the
// values the block before it left, so their order matters.
TEST_F(SequenceTemplateTest, ADroppedTemplateShotBecomesAClipOfItsOwnCopyHoldingThePublishedProperties)
{
    const std::string sourceName = PublishOpacity(on);
    // 80 differs from the layer's untouched 100, so finding it on the clip shows that it was taken
    // from the source layer. It is set after publishing, so the drop has to pick up the current
    // value.
    on.layer->Properties()->SetStaticValue("opacity", ledra::PropertyValue(80.0f));
    // Visibility is published by attribute number instead of by property name. It is published
    // second, which is why its name is read with at(1) below.
    on.asset->Template().PublishProperty(
        CompositionTemplateProperty::ForLayer(*on.layer, int(CompositionTemplateProperty::AttributeVisibility)),
        std::make_shared<ledra::PluginUICheckBox>(nullptr, L"Plane Visible", L"", 0));
    model->Reset();
    ui::sequence::ClipSource source;
    source.asset = on.asset;
    source.length = 20;
    source.useAudio = false;
    ui::sequence::DropInsertTools::Selection selection;
    ui::sequence::DropInsertTools::InsertDroppedClips(model, {source}, 0, 0, 0, 0, -1, Qt::NoModifier, selection);

    // A reference to the track's own collection, so the count of 2 after the cut needs no second
    // lookup.
    const auto& clips = project->Sequence()->VideoTracks().front()->Objects();
    ASSERT_EQ(clips.Count(), 1u);
    const auto clip = std::dynamic_pointer_cast<ledra::AssetVisualObject>(clips.FirstByTime());
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->IsTemplate());
    const auto copy = std::dynamic_pointer_cast<ledra::CompositionAsset>(clip->Asset(project->Assets()));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, on.asset) << "the clip shows a copy of its own, in the bin";
    const auto copiedLayer = copy->Layers()[0];
    const auto published = copy->Template().PublishedProperties();
    const std::string opacityName = CompositionTemplate::TemplatePropertyName(published.at(0));
    const std::string visibleName = CompositionTemplate::TemplatePropertyName(published.at(1));
    // The copy's layer is another object, so the names derived from it differ, and the clip's
    // values must be stored under the copy's names.
    EXPECT_NE(opacityName, sourceName);
    EXPECT_EQ(boost::get<float>(clip->Properties()->StaticValue(opacityName)), 80.0f);
    EXPECT_TRUE(boost::get<bool>(clip->Properties()->StaticValue(visibleName)));
    // The Controls panel's rows of the clip show them.
    for (const std::string& name : {opacityName, visibleName})
        EXPECT_TRUE(model->Rows().FindByKey(TreeItem::MakePropertyKey(clip->ID(), name))) << name;

    // An undone or redone change reaches the copy's layer, never the source shot's.
    QUndoStack* stack = document->CommandProcessor().UndoStack();
    const auto push = [&](const std::string& name, const ledra::PropertyValue& value) {
        CommonModel::Push(
            model,
            new SetStaticPropertyValueCmd(model, std::weak_ptr<ledra::AbstractSequenceObject>(clip), name, value));
    };
    push(opacityName, ledra::PropertyValue(30.0f));
    // After 30, 60 and one undo, the clip and the copy's layer both stand at 30 while the source
    // layer keeps 80. The cut further down relies on that 30.
    push(opacityName, ledra::PropertyValue(60.0f));
    stack->undo();
    EXPECT_EQ(boost::get<float>(copiedLayer->Properties()->StaticValue("opacity")), 30.0f);
    push(visibleName, ledra::PropertyValue(false));
    // Pushing false does not reach the layer by itself. The undo brings back true and the redo
    // false, so it is the redo that hides the copied layer.
    stack->undo();
    stack->redo();
    EXPECT_FALSE(copiedLayer->IsVisible());
    EXPECT_TRUE(on.layer->IsVisible());
    EXPECT_EQ(boost::get<float>(on.layer->Properties()->StaticValue("opacity")), 80.0f);

    // A cut gives the right-hand piece a copy of its own; the piece keeps the values under the
    // names of that copy.
    ui::sequence::SequenceTools::SliceAllClips(model, 10, {});
    // The clip runs from 0 to 20 and is cut at frame 10, so there are two pieces and the
    // right-hand one is the last by time.
    ASSERT_EQ(clips.Count(), 2u);
    const auto piece = std::dynamic_pointer_cast<ledra::AssetVisualObject>(clips.LastByTime());
    const auto pieceShot = std::dynamic_pointer_cast<ledra::CompositionAsset>(piece->Asset(project->Assets()));
    ASSERT_TRUE(pieceShot);
    EXPECT_NE(pieceShot, copy);
    const std::string pieceName =
        CompositionTemplate::TemplatePropertyName(pieceShot->Template().PublishedProperties().at(0));
    ASSERT_TRUE(piece->Properties()->HasProperty(pieceName));
    EXPECT_EQ(boost::get<float>(piece->Properties()->StaticValue(pieceName)), 30.0f);
    EXPECT_FALSE(piece->Properties()->HasProperty(opacityName));
    EXPECT_TRUE(model->Rows().FindByKey(TreeItem::MakePropertyKey(piece->ID(), pieceName)));
}

// Posts messages through a second model of the same document and counts the document's render
// requests. The "On" shot is on the sequence as a plain clip; the "Off" shot is only listed in the
// project.
TEST_F(SequenceTemplateTest, ChangesElsewhereAskForAFrameOnlyWhenTheCurrentSequenceShowsThem)
{
    const auto clip = PlaceClip(on.asset, false);
    // The viewer shows this sequence.
    project->Metadata().SetIntegerValue(project->ID(), 11000, TypeSequence);
    // The viewer's timeline is held as two metadata values, a type and an identifier. The cases
    // below change only the type to make another timeline the current one.
    project->Metadata().SetQvIDValue(project->ID(), 11001, project->Sequence()->ID());
    model->Reset();
    const auto other = ui::sequence::SequenceModel::Create(document);
    other->Reset();
    int renders = 0;
    QObject::connect(document->Signals().get(), &KespSignals::RequestRender, [&renders] { ++renders; });
    Record();

    // Returns a function that builds its message only when called, from values copied here, so a
    // table row can hold it and post it later through the model it is given.
    const auto fieldChange = [](int kind, const boost::any& object, const qvtl::QvID& id, int field) {
        return [=](CommonModel& from) {
            FieldChangeMsg change;
            change.type = kind;
            change.id = id;
            change.object = object;
            change.field = field;
            from.Notify(change);
        };
    };
    // A boost::any gives back only the exact type stored in it, so the layer is stored as a
    // pointer to its base class.
    const auto layerOf = [](const Shot& shot) { return std::static_pointer_cast<AbstractLayer>(shot.layer); };
    // A property change or a key-frame insertion of (id, kind, object, property).
    const auto aboutProperty = [](auto message) {
        // Uses only members that both message types have. The outer call fixes the type of
        // message, this one its contents, and the function it returns does the posting.
        return [message](const qvtl::QvID& id, int kind, const boost::any& object, const char* property) {
            auto posted = message;
            posted.type = kind;
            posted.id = id;
            posted.object = object;
            posted.property = property;
            return [posted](CommonModel& from) {
                auto copy = posted;
                from.Notify(copy);
            };
        };
    };
    const auto keyFrame = aboutProperty(InsertKeyFrameMsg());
    const auto propertyChange = aboutProperty(PropertyChangeMsg());
    struct Case {
        const char* name;
        std::function<void(CommonModel&)> post;
        bool current;
        int expectedRenders;
    };
    const auto planeAsset = std::static_pointer_cast<ledra::AbstractAsset>(plane);
    // The "Off" shot tells two rules apart: a field change of its layer is expected to ask for no
    // frame, while a property change of its layer asks for one.
    const std::vector<Case> cases{
        {"a layer's visibility in a shot on the sequence",
         fieldChange(TypeAssetLayer, layerOf(on), on.layer->ID(), 3001), true, 1},
        {"the same while another timeline is the viewer's",
         fieldChange(TypeAssetLayer, layerOf(on), on.layer->ID(), 3001), false, 0},
        {"a field that alters no picture", fieldChange(TypeAssetLayer, layerOf(on), on.layer->ID(), 3000), true, 0},
        {"a layer of a shot not on the sequence", fieldChange(TypeAssetLayer, layerOf(off), off.layer->ID(), 3001),
         true, 0},
        {"an asset shown inside a shot on the sequence", fieldChange(TypeSolidAsset, planeAsset, plane->ID(), 2600),
         true, 1},
        {"a layer property without a row here", propertyChange(on.layer->ID(), TypeAssetLayer, layerOf(on), "opacity"),
         true, 1},
        {"a layer property of a shot not on the sequence",
         propertyChange(off.layer->ID(), TypeAssetLayer, layerOf(off), "opacity"), true, 1},
        {"a key frame of a property without a row here",
         keyFrame(on.layer->ID(), TypeAssetLayer, layerOf(on), "opacity"), true, 1},
        {"a key frame of a clip property this sequence shows",
         keyFrame(clip->ID(), TypeVisualClip, std::static_pointer_cast<ledra::AbstractSequenceObject>(clip), "opacity"),
         true, 0},
    };
    for (const Case& row : cases) {
        // The type is set before the counter is cleared, so a request caused by switching the
        // timeline is not counted for the case.
        project->Metadata().SetIntegerValue(project->ID(), 11000, row.current ? TypeSequence : TypeCompositionAsset);
        renders = 0;
        row.post(*other);
        EXPECT_EQ(renders, row.expectedRenders) << row.name;
    }

    // A field of the asset a clip shows is taken in, as if posted here, and asks for no frame.
    project->Metadata().SetIntegerValue(project->ID(), 11000, TypeSequence);
    renders = 0;
    // The cases above may have left recorded texts, and the check below expects exactly one entry.
    messages.texts.clear();
    // The field number is the one used for the plane above, but the object is the shot itself. The
    // plane lies inside the shot and asks for a frame; the shot is what the clip shows directly,
    // and its change becomes a message of this model instead.
    fieldChange(TypeCompositionAsset, std::static_pointer_cast<ledra::AbstractAsset>(on.asset), on.asset->ID(),
                2600)(*other);
    EXPECT_EQ(messages.Only("F1404"), std::vector<std::string>{"F1404:2600"});
    EXPECT_EQ(renders, 0);
}

} // namespace
