// What the composition model adds for effects beyond their rows: a Curves effect's five curves
// enter and leave the caches in the cascades, the plug-in user interfaces are handed the
// model's plug-in services, and the layer manager works through the model.

#include "common/DataType.h"
#include "common/InsertMsg.h"
#include "common/ModelObserverAdaptor.h"
#include "common/RemoveMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/PluginHost.h"
#include "composition/CompositionModel.h"
#include "composition/CompositionModelPrivate.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectMetadata.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ledra;
using kesp::ui::composition::CompositionModel;

namespace {

/// Inserts and removals as "<+|-><kind>:<name>@<index>".
class Recorder : public ModelObserverAdaptor<CommonModel> {
public:
    // Lines are kept in the order the messages arrive, so a test can compare a whole cascade,
    // order included. Messages of other types return early and leave no line.
    void OnMessage(const Message& message) override
    {
        std::ostringstream line;
        if (message.Type() == MsgInsert) {
            const auto& insert = static_cast<const InsertMsg&>(message);
            line << '+' << insert.type << ':' << Name(insert.id) << '@' << insert.index;
        } else if (message.Type() == MsgRemove) {
            const auto& remove = static_cast<const RemoveMsg&>(message);
            line << '-' << remove.type << ':' << Name(remove.id) << '@' << remove.index;
        } else {
            return;
        }
        lines.push_back(line.str());
    }
    // An id that was not registered in names comes out as "?", so an unexpected object shows as a
    // mismatch in the compared lines instead of breaking the recorder.
    std::string Name(const qvtl::QvID& id) const
    {
        const auto it = names.find(id);
        return it == names.end() ? std::string("?") : it->second;
    }
    std::vector<std::string> lines;
    std::unordered_map<qvtl::QvID, std::string> names;
};

// Fixture with one 25 fps shot holding one layer "A", which carries one Curves effect. The objects
// are named in the recorder before the model exists, so each of them can be read in the recorded
// lines.
class CompositionPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        layer = AssetLayer::Create(qvtl::QvID::Null(), L"A", 0, 100, true, false);
        // The layer is told its parent composition before it enters the shot's list, and the
        // effect below likewise gets its layer and shot before it joins the layer.
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(layer);
        curves =
            EffectInstance::Create(BuiltIn2DPluginQvID::Curves2DPluginID, EffectInstance::VisualEffect, 1, L"Curves");
        curves->SetParent(layer->ID(), shot->ID(), 0);
        layer->Dazezov().PushBack(curves);
        recorder.names[layer->ID()] = "A";
        recorder.names[curves->ID()] = "curves";
        const auto data = std::dynamic_pointer_cast<Curves2DInstanceData>(curves->EffectInstanceData());
        // Curve 0 is named "c0" and its points "c0p0", "c0p1" and so on; n restarts for each
        // curve, so a point's number is its position within its own curve.
        for (int number = 0; number < Curves2DInstanceData::CurveCount; ++number) {
            const auto path = data->CurvePath(number);
            paths.push_back(path);
            recorder.names[path->ID()] = "c" + std::to_string(number);
            int n = 0;
            for (const auto& point : path->Points())
                recorder.names[point->ID()] = "c" + std::to_string(number) + "p" + std::to_string(n++);
        }
        // The document needs its project before the model is created from it. The recorder is
        // attached last, and each test then calls Reset itself to bring about the cascade it looks
        // at.
        document->SetProject(project);
        model = CompositionModel::Create(document, shot);
        recorder.SetModel(model);
    }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<AssetLayer> layer;
    EffectInstancePtr curves;
    // Shares ownership of the curves, so their ids and points can still be read after the effect
    // has left the model's caches.
    std::vector<MotionPathPtr> paths;
    std::shared_ptr<CompositionModel> model;
    // Declared after the model, so it is destroyed before the fixture lets go of its own model
    // pointer.
    Recorder recorder;
};

} // namespace

// Checks the exact message order both ways: parents come before children on insertion, and
// children before parents on removal.
TEST_F(CompositionPluginTest, ACurvesEffectsCurvesFollowItIntoAndOutOfTheCaches)
{
    // Reset announces the tree depth first: the layer, the effect, then each curve followed
    // directly by its two points. That makes 1 + 1 + 5 * 3 = 17 lines.
    model->Reset();
    const std::vector<std::string> inserted{
        "+1500:A@0",    "+1900:curves@0", "+1604:c0@0", "+1602:c0p0@0", "+1602:c0p1@1", "+1604:c1@1",
        "+1602:c1p0@0", "+1602:c1p1@1",   "+1604:c2@2", "+1602:c2p0@0", "+1602:c2p1@1", "+1604:c3@3",
        "+1602:c3p0@0", "+1602:c3p1@1",   "+1604:c4@4", "+1602:c4p0@0", "+1602:c4p1@1"};
    EXPECT_EQ(recorder.lines, inserted);
    // A reference, not a copy, so the counts read after the removal below show the caches as they
    // are then.
    auto& caches = model->Internal();
    for (const auto& path : paths) {
        EXPECT_EQ(caches.motionPathCache.count(path->ID()), 1u);
        // any_cast throws unless the stored type is exactly MotionPathPtr, so this checks the type
        // the model hands out as well as the object.
        EXPECT_EQ(boost::any_cast<MotionPathPtr>(model->Object(path->ID(), TypeMotionPath)), path);
    }

    // Drops the insertion lines so that the next comparison sees the removal cascade alone.
    recorder.lines.clear();
    RemoveMsg remove(TypeVisualEffect, curves, layer->ID(), 0, 0);
    model->Notify(remove);
    // The exact reverse of the insertion without the layer, which stays: 16 lines. Going from the
    // last index down keeps each reported index true at its moment; c4p1@1 leaves before c4p0@0,
    // so no sibling has shifted yet.
    const std::vector<std::string> removed{"-1602:c4p1@1", "-1602:c4p0@0", "-1604:c4@4",   "-1602:c3p1@1",
                                           "-1602:c3p0@0", "-1604:c3@3",   "-1602:c2p1@1", "-1602:c2p0@0",
                                           "-1604:c2@2",   "-1602:c1p1@1", "-1602:c1p0@0", "-1604:c1@1",
                                           "-1602:c0p1@1", "-1602:c0p0@0", "-1604:c0@0",   "-1900:curves@0"};
    EXPECT_EQ(recorder.lines, removed);
    for (const auto& path : paths) {
        EXPECT_EQ(caches.motionPathCache.count(path->ID()), 0u);
        for (const auto& point : path->Points())
            EXPECT_EQ(caches.pathPointCache.count(point->ID()), 0u);
    }
}

// Follows the plug-in services from the model to the effects' interfaces, then through uncaching,
// and last through the end of the model.
TEST_F(CompositionPluginTest, PluginInterfacesAreHandedTheModelsServicesAndForgottenWhenUncached)
{
    using kesp::ui::common::PluginHost::UIServices;
    auto& caches = model->Internal();
    ASSERT_TRUE(caches.pluginServices);
    EXPECT_EQ(caches.pluginServices->Model(), std::static_pointer_cast<CommonModel>(model));
    EXPECT_EQ(caches.layerManager.Model(), model);

    const auto services = std::make_shared<UIServices>();
    // Attached before Reset, because it is after Reset that the interface is expected to hold the
    // model's services.
    curves->SetUIServices(services);
    model->Reset();
    EXPECT_EQ(services->CurrentObject(), caches.pluginServices);

    // A scope effect is handed the services only while the viewer shows this shot.
    const auto scope = EffectInstance::Create(qvtl::QvID::Generate(), EffectInstance::VisualEffect, 1, L"Grade");
    const auto scopeServices = std::make_shared<UIServices>();
    scope->SetUIServices(scopeServices);
    project->ScopeDazezov().push_back(scope);
    model->Reset();
    EXPECT_FALSE(scopeServices->CurrentObject());
    // Both entries are filed under the project's own id: one takes the type of the asset, the
    // other the shot's id. The ASSERT after them stops the test if the model does not recognise
    // its shot from them, since the expectation on the scope effect would then mean nothing.
    project->Metadata().SetIntegerValue(project->ID(), 11000, TypeCompositionAsset);
    project->Metadata().SetQvIDValue(project->ID(), 11001, shot->ID());
    ASSERT_TRUE(model->IsRecordedTimeline());
    model->Reset();
    EXPECT_EQ(scopeServices->CurrentObject(), caches.pluginServices);

    // Uncaching an effect drops every entry the plug-in host made for it.
    caches.pluginServices->Insert(curves->ID(), services);
    // Two entries share the Curves effect's id and one belongs to the scope effect. Removing the
    // Curves effect must take both of its entries and leave the other, so the count goes from 3 to
    // 1.
    caches.pluginServices->Insert(curves->ID(), std::make_shared<UIServices>());
    caches.pluginServices->Insert(scope->ID(), scopeServices);
    RemoveMsg remove(TypeVisualEffect, curves, layer->ID(), 0, 0);
    model->Notify(remove);
    EXPECT_TRUE(caches.pluginServices->Find(curves->ID()).empty());
    EXPECT_EQ(caches.pluginServices->Count(), 1);

    // The services outlive no model: the plug-in then finds none.
    const std::weak_ptr<CompositionModel> gone = model;
    // Drops the fixture's strong reference. The weak pointer expires only if neither the services
    // nor the recorder own the model, so a cycle of shared pointers would fail here. The reference
    // caches points into the model and must not be used past this line.
    model.reset();
    EXPECT_TRUE(gone.expired());
}
