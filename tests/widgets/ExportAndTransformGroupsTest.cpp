// The transform and export groups and the pre-render menu over objects of a sample project.

#include "SampleSelection.h"

#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "widgets/AssetPreRenderMenu.h"
#include "widgets/ExportCompositionActionGroup.h"
#include "widgets/ExportSequenceActionGroup.h"
#include "widgets/TransformActionGroup.h"

#include <QAction>
#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

// The result is a set, so the order of the names does not matter when it is compared with what a
// signal delivers.
std::set<ledra::LayerPtr> Layers(const zdtest::SampleSelection& sample, std::vector<const char*> names)
{
    std::set<ledra::LayerPtr> layers;
    for (const char* name : names)
        layers.insert(sample.Layer(name));
    return layers;
}

// Lists the enabled state in the group's own order, separators included, so one comparison covers
// the whole group.
std::vector<bool> Enabled(const QActionGroup& group)
{
    std::vector<bool> enabled;
    for (const QAction* action : group.actions())
        enabled.push_back(action->isEnabled());
    return enabled;
}

// The caller receives a shot that nothing else here refers to, so dropping the returned pointer is
// enough to test how a group treats a shot that has gone.
std::shared_ptr<ledra::CompositionAsset> ShotWithLayer(const wchar_t* name)
{
    auto shot = ledra::CompositionAsset::Create(name, ledra::AudioVideoSettings());
    shot->Layers().PushBack(ledra::TextLayer::Create(L"title", 100, 50, 0, 10));
    return shot;
}

} // namespace

// One qualifying layer is enough to enable the group, and only the qualifying ones are sent when a
// command is triggered.
TEST(TransformGroup, QualifyingLayersEnableTheCommands)
{
    zdtest::SampleSelection sample;
    TransformActionGroup group;
    QStringList texts;
    for (const QAction* action : group.actions())
        texts << action->text();
    // The separator is an action too, with an empty text at index 3. This makes five actions and
    // puts "Center In Frame" at index 4.
    EXPECT_EQ(texts, QStringList({"Fit To Frame", "Fit To Frame Width", "Fit To Frame Height", "", "Center In Frame"}));
    EXPECT_TRUE(group.actions().at(3)->isSeparator());
    EXPECT_EQ(group.FitToFrameWidthAction(), group.actions().at(1));
    EXPECT_EQ(group.CenterInFrameAction(), group.actions().at(4));

    struct Row {
        std::vector<const char*> layers;
        bool qualifies;
    };
    const Row rows[] = {
        {{"camera"}, false}, {{"spot", "point"}, false},  {{"sound"}, false}, // an asset layer without video
        {{"media"}, true},   {{"grade", "camera"}, true}, {{"model"}, true},  {{}, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(group.UpdateFromLayers(Layers(sample, row.layers)), row.qualifies);
        // The separator is switched along with the commands, so all five states are equal.
        EXPECT_EQ(Enabled(group), std::vector<bool>(5, row.qualifies));
    }

    std::set<ledra::LayerPtr> centred;
    QObject::connect(&group, &TransformActionGroup::CenterLayersInFrame,
                     [&](std::set<ledra::LayerPtr> layers) { centred = layers; });
    // The camera does not qualify on its own. It is part of the selection here to show that it is
    // filtered out of what is sent.
    group.UpdateFromLayers(Layers(sample, {"text", "grade", "camera"}));
    group.CenterInFrameAction()->trigger();
    EXPECT_EQ(centred, Layers(sample, {"text", "grade"}));
}

TEST(TransformGroup, ClipsQualifyByTheirContentAndOnlyLiveOnesAreSent)
{
    zdtest::SampleSelection sample;
    auto soundOnly = ledra::MediaAsset::Create(L"/media/voice.wav");
    soundOnly->SetMediaInfo(false, true, 0, 0, 0.0, 100);
    sample.project->Assets().All().PushBack(soundOnly);
    // The clips are held as pointers to the base class, because the sets passed to the group and
    // received from it contain that type.
    std::shared_ptr<ledra::VisualObject> voice = ledra::AssetVisualObject::Create(soundOnly);
    std::shared_ptr<ledra::VisualObject> video = ledra::AssetVisualObject::Create(sample.media);
    std::shared_ptr<ledra::VisualObject> text = ledra::TextVisualObject::Create();
    std::shared_ptr<ledra::VisualObject> grade = ledra::GradeVisualObject::Create(640, 480);

    TransformActionGroup group;
    EXPECT_FALSE(group.UpdateFromVisualObjects(sample.project, {voice}));
    EXPECT_EQ(Enabled(group), std::vector<bool>(5, false));

    // Each signal adds one set, so the size tells how often something was sent and an unchanged
    // size proves silence.
    std::vector<std::set<std::shared_ptr<ledra::VisualObject>>> sent;
    QObject::connect(&group, &TransformActionGroup::FitToObjectsFrame,
                     [&](std::set<std::shared_ptr<ledra::VisualObject>> clips) { sent.push_back(clips); });
    EXPECT_TRUE(group.UpdateFromVisualObjects(sample.project, {voice, text}));
    group.actions().front()->trigger();
    ASSERT_EQ(sent.size(), 1u);
    // The sound clip was in the selection but has no picture to fit, so only the text clip
    // arrives.
    EXPECT_EQ(sent.back(), (std::set<std::shared_ptr<ledra::VisualObject>>{text}));

    // A clip that died since the update is left out; with none alive nothing is sent.
    EXPECT_TRUE(group.UpdateFromVisualObjects(sample.project, {video, grade}));
    // The set given to the update was a temporary, so this releases the last pointer the test
    // holds. The group must not keep clips alive between an update and a trigger.
    grade.reset();
    group.actions().front()->trigger();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.back(), (std::set<std::shared_ptr<ledra::VisualObject>>{video}));
    std::shared_ptr<ledra::VisualObject> title = ledra::TextVisualObject::Create();
    EXPECT_TRUE(group.UpdateFromVisualObjects(sample.project, {title}));
    title.reset();
    group.actions().front()->trigger();
    // The only clip of the last update is gone, so the trigger sends no signal, not even one with
    // an empty set.
    EXPECT_EQ(sent.size(), 2u);
}

TEST(ExportCompositionGroup, ExportsEveryCompositeShotThatHoldsLayers)
{
    zdtest::SampleSelection sample;
    ExportCompositionActionGroup group(nullptr);
    const QList<QAction*> actions = group.actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->objectName(), "exportContents");
    EXPECT_EQ(actions[1]->objectName(), "exportInOut");
    EXPECT_EQ(actions[1]->toolTip(), "In-to-Out Area");
    // Before the first update nothing can be exported, so all three actions start disabled.
    EXPECT_EQ(Enabled(group), std::vector<bool>(3, false));

    // The sample's own composite shot has no layers.
    EXPECT_FALSE(group.Update({sample.nested}));
    // Unlike the sequence group, this one keeps its entries visible and only disables them when
    // there is nothing to export.
    EXPECT_TRUE(actions[0]->isVisible() && actions[1]->isVisible());
    EXPECT_FALSE(actions[0]->isEnabled() || actions[1]->isEnabled());

    auto second = ShotWithLayer(L"Second");
    auto image = ledra::ImageAsset::Create(L"/images/a.png");
    // Four assets go in and two shots come out: the image is no composite shot and the nested shot
    // has no layers.
    EXPECT_TRUE(group.Update({sample.shot, image, second, sample.nested}));
    // The area is stored as a plain int, so it can be compared with 0 for the contents and 1 for
    // the in-to-out area.
    std::vector<std::pair<std::shared_ptr<ledra::CompositionAsset>, int>> exported;
    QObject::connect(&group, &ExportCompositionActionGroup::ExportComposition,
                     [&](ledra::CompositionAssetPtr shot, ExportArea area) { exported.emplace_back(shot, area); });
    actions[0]->trigger();
    // Each shot gets its own signal, in the order in which the shots were given.
    ASSERT_EQ(exported.size(), 2u);
    EXPECT_EQ(exported[0], std::make_pair(sample.shot, 0));
    EXPECT_EQ(exported[1], std::make_pair(second, 0));

    second.reset();
    // The second shot exists only as a temporary and is destroyed at the end of this statement. By
    // the time the action is triggered, only the sample's shot is left.
    group.Update({sample.shot, ShotWithLayer(L"Gone")});
    exported.clear();
    actions[1]->trigger();
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported[0], std::make_pair(sample.shot, 1));
}

TEST(ExportCompositionGroup, AddsLayersThatShowPicturesOrPlaySound)
{
    zdtest::SampleSelection sample;
    ExportCompositionActionGroup group(nullptr);
    QAction* add = group.actions().at(2);
    struct Row {
        std::vector<const char*> layers;
        bool enabled;
    };
    // Sound counts here, although it does not for the transform commands. A grade does not count,
    // although it does there, because it has no picture or sound of its own.
    const Row rows[] = {
        {{"camera", "spot"}, false}, {{"grade", "point"}, false}, {{"sound"}, true},
        {{"silent"}, false},         {{"text", "model"}, true},   {{}, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(group.UpdateLayers(Layers(sample, row.layers)), row.enabled);
        EXPECT_TRUE(add->isVisible());
        EXPECT_EQ(add->isEnabled(), row.enabled);
    }

    std::vector<std::set<ledra::LayerPtr>> sent;
    QObject::connect(&group, &ExportCompositionActionGroup::ExportLayers,
                     [&](std::set<ledra::LayerPtr> layers) { sent.push_back(layers); });
    // This layer belongs to no composition, so the local pointer is all that keeps it alive and
    // resetting it makes it disappear.
    ledra::LayerPtr loose = ledra::TextLayer::Create(L"loose", 10, 10, 0, 5);
    group.UpdateLayers({loose, sample.Layer("media")});
    loose.reset();
    add->trigger();
    ASSERT_EQ(sent.size(), 1u);
    // The dead layer is left out and the living one is still sent.
    EXPECT_EQ(sent[0], Layers(sample, {"media"}));
}

TEST(ExportSequenceGroup, HidesWhatThereIsNothingFor)
{
    zdtest::SampleSelection sample;
    const auto sequence = sample.project->Sequence();
    ExportSequenceActionGroup group;
    const QList<QAction*> actions = group.actions();
    ASSERT_EQ(actions.size(), 3);

    EXPECT_FALSE(group.Update(sequence));
    // With an empty sequence the two area entries are hidden, not just disabled.
    EXPECT_FALSE(actions[0]->isVisible() || actions[1]->isVisible());

    auto sound = ledra::AssetAudioObject::Create(sample.media);
    // The end frame gives the clip a length before it is inserted, so the sequence has something
    // to export.
    sound->SetEndFrame(20);
    sequence->AudioTracks().front()->Objects().Insert(sound);
    EXPECT_TRUE(group.Update(sequence));
    EXPECT_TRUE(actions[0]->isVisible() && actions[0]->isEnabled() && actions[1]->isEnabled());
    std::vector<int> areas;
    QObject::connect(&group, &ExportSequenceActionGroup::ExportSequence,
                     [&](ledra::EditorSequencePtr exported, ExportArea area) {
                         EXPECT_EQ(exported, sequence);
                         areas.push_back(area);
                     });
    actions[0]->trigger();
    actions[1]->trigger();
    // The first action exports the contents (0) and the second the in-to-out area (1), each with a
    // single signal.
    EXPECT_EQ(areas, (std::vector<int>{0, 1}));

    struct Row {
        std::vector<ledra::SequenceObjectPtr> objects;
        bool visible;
        bool enabled;
    };
    const ledra::SequenceObjectPtr grade = ledra::GradeVisualObject::Create(640, 480);
    const ledra::SequenceObjectPtr text = ledra::TextVisualObject::Create();
    const ledra::SequenceObjectPtr video = ledra::AssetVisualObject::Create(sample.media);
    // Any selected object makes the entry visible, but a grade or a sound clip alone does not
    // enable it. The last row has to stay last, because the trigger below uses the selection it
    // leaves in the group.
    const Row rows[] = {
        {{grade}, true, false}, {{}, false, false}, {{sound}, true, false}, {{grade, text, video}, true, true}};
    for (const Row& row : rows) {
        const std::set<ledra::SequenceObjectPtr> objects(row.objects.begin(), row.objects.end());
        EXPECT_EQ(group.UpdateObjects(objects), row.enabled);
        EXPECT_EQ(actions[2]->isVisible(), row.visible);
        EXPECT_EQ(actions[2]->isEnabled(), row.enabled);
    }
    std::set<ledra::SequenceObjectPtr> sent;
    QObject::connect(&group, &ExportSequenceActionGroup::ExportObjects,
                     [&](std::set<ledra::SequenceObjectPtr> objects) { sent = objects; });
    actions[2]->trigger();
    // The grade was selected together with the other two but is dropped from what is sent.
    EXPECT_EQ(sent, (std::set<ledra::SequenceObjectPtr>{text, video}));
}

TEST(PreRenderMenu, SortsWhatCanBeMadeAndSendsEachGroupAlone)
{
    zdtest::SampleSelection sample;
    AssetPreRenderMenu menu(nullptr);
    EXPECT_EQ(menu.title(), "Pre-Render");
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.MakeAction()->text(), "Make Pre-Render(s)");
    EXPECT_EQ(menu.RemoveAction()->text(), "Remove Pre-Render(s)");

    // Names are recorded instead of the shots, so the test keeps none of them alive.
    std::vector<std::wstring> made;
    std::vector<std::wstring> removed;
    QObject::connect(&menu, &AssetPreRenderMenu::CreatePreRenders, [&](std::vector<ledra::CompositionAssetPtr> shots) {
        for (const auto& shot : shots)
            made.push_back(shot->Name());
    });
    QObject::connect(&menu, &AssetPreRenderMenu::DeletePreRenders, [&](std::vector<ledra::CompositionAssetPtr> shots) {
        for (const auto& shot : shots)
            removed.push_back(shot->Name());
    });

    auto b = ShotWithLayer(L"b");
    auto a = ShotWithLayer(L"a");
    auto c = ShotWithLayer(L"C");
    EXPECT_TRUE(menu.Update({b, a, c}));
    menu.MakeAction()->trigger();
    // The shots are sorted by character code, not as given and not ignoring case: the capital "C"
    // comes before "a" and "b".
    EXPECT_EQ(made, (std::vector<std::wstring>{L"C", L"a", L"b"}));
    // As long as no facts are set, no shot counts as having a pre-render, so all can be made and
    // none removed.
    EXPECT_FALSE(menu.RemoveAction()->isEnabled());

    // The facts the data model keeps elsewhere: "a" has a pre-render, "b" a locked template.
    menu.SetFacts({[](const ledra::CompositionAsset& shot) { return shot.Name() == L"a"; },
                   [](const ledra::CompositionAsset& shot) { return shot.Name() != L"b"; }});
    made.clear();
    EXPECT_TRUE(menu.Update({b, a, c}));
    EXPECT_TRUE(menu.MakeAction()->isEnabled() && menu.RemoveAction()->isEnabled());
    menu.MakeAction()->trigger();
    menu.RemoveAction()->trigger();
    EXPECT_EQ(made, std::vector<std::wstring>{L"C"});
    EXPECT_EQ(removed, std::vector<std::wstring>{L"a"});

    struct Row {
        std::vector<std::shared_ptr<ledra::CompositionAsset>> shots;
        bool result;
    };
    const auto hidden = std::static_pointer_cast<ledra::CompositionAsset>(sample.nested);
    // Nothing selected, a shot that is locked and has no pre-render, and a shot without layers:
    // each leaves both groups empty, so the menu reports false and disables both actions.
    for (const Row& row : {Row{{}, false}, Row{{b}, false}, Row{{hidden}, false}}) {
        EXPECT_EQ(menu.Update(row.shots), row.result);
        EXPECT_FALSE(menu.MakeAction()->isEnabled() || menu.RemoveAction()->isEnabled());
    }

    // A composite shot that has gone since the update is not sent.
    menu.SetFacts({});
    made.clear();
    // With the facts cleared, "a" no longer counts as having a pre-render and can be made again.
    EXPECT_TRUE(menu.Update({a, c}));
    c.reset();
    menu.MakeAction()->trigger();
    // Only the shot that is still alive is sent.
    EXPECT_EQ(made, std::vector<std::wstring>{L"a"});
}
