// The layer menu's options: which of "Visible", "Mute", "Motion Blur" and "Show Waveform" a
// selection shows, how each is checked, and which layers the waveform toggle names.

#include "composition/actions/LayerOptionsActionGroup.h"
#include "composition/actions/MakeCompositionAction.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/Project.h"

#include <QAction>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kesp::ledra;
using kesp::ui::composition::LayerOptionsActionGroup;

namespace {

using Layers = std::set<std::shared_ptr<AbstractLayer>>;

// Checks which options a set of layers shows, how they are checked and what they signal when
// triggered. SyncToLayers gets the layers with their project and sets up the group, and Shown
// turns the result into a list of texts to compare. Asset layers are created from an asset's ID,
// so the tests put each asset into the project before syncing. The group also remembers the
// synchronised sound layers, which the waveform signal later names.
class LayerOptionsActionGroupTest : public ::testing::Test {
protected:
    // The stream flags are set by hand and go to both the asset and the layer, so the two agree.
    std::shared_ptr<AssetLayer> Media(bool video, bool audio)
    {
        auto clip = MediaAsset::Create(L"/nowhere/clip.mp4");
        clip->SetMediaInfo(video, audio, 320, 240, 25.0, 100);
        project->Assets().All().PushBack(clip);
        return AssetLayer::Create(clip->ID(), L"Clip", 0, 100, video, audio);
    }
    std::shared_ptr<AbstractLayer> Text() { return TextLayer::Create(L"Title", 100.0f, 20.0f, 0, 100); }
    /// The texts of the shown actions, with a "*" for a checked one.
    QStringList Shown() const
    {
        QStringList shown;
        for (QAction* action : group.actions()) {
            // Options that don't apply stay in the group as hidden actions, so they are filtered
            // out here. The order is the group's own, and expected lists have to follow it.
            if (action->isVisible())
                shown << action->text() + (action->isChecked() ? QStringLiteral("*") : QString());
        }
        return shown;
    }

    std::shared_ptr<Project> project = Project::Create(AudioVideoSettings());
    LayerOptionsActionGroup group;
};

} // namespace

TEST_F(LayerOptionsActionGroupTest, SelectionDecidesTheShownAndCheckedOptions)
{
    auto camera = std::static_pointer_cast<AbstractLayer>(CameraLayer::Create(L"Camera", 0, 100));
    auto video = Media(true, false);
    auto sound = Media(false, true);
    auto mutedSound = Media(false, true);
    mutedSound->SetMuted(true);
    auto hidden = Text();
    hidden->SetVisible(false);
    auto nested = CompositionAsset::Create(L"Nested", AudioVideoSettings());
    project->Assets().All().PushBack(nested);
    // Has picture and sound flags like a clip, but its asset is a composition: the table expects
    // "Mute" for it and no "Show Waveform".
    auto nestedLayer = AssetLayer::Create(nested->ID(), L"Nested", 0, 100, true, true);
    struct Case {
        const char* name;
        Layers layers;
        QStringList shown;
    };
    // One hidden layer among three is enough to uncheck "Visible". A muted sound next to a text
    // layer still expects "Mute" without a star.
    const Case cases[] = {
        {"camera", {camera}, {"Visible*"}},
        {"video and text", {video, Text()}, {"Visible*", "Motion Blur"}},
        {"audio only", {sound}, {"Mute", "Show Waveform"}},
        {"one hidden of three", {Text(), hidden, video}, {"Visible", "Motion Blur"}},
        {"text and muted sound", {Text(), mutedSound}, {"Visible*", "Mute", "Motion Blur", "Show Waveform"}},
        {"nested shot", {nestedLayer}, {"Visible*", "Mute", "Motion Blur"}},
        {"nothing", {}, {}},
    };
    // The result is true exactly when at least one option is shown, so only the empty selection
    // gives false.
    for (const Case& c : cases)
        EXPECT_EQ(group.SyncToLayers(c.layers, project), !c.shown.isEmpty()) << c.name;
    // The same group runs through all cases, so each sync has to overwrite what the previous
    // selection left shown or checked.
    for (const Case& c : cases) {
        group.SyncToLayers(c.layers, project);
        EXPECT_EQ(Shown(), c.shown) << c.name;
    }
}

TEST_F(LayerOptionsActionGroupTest, WaveformToggleNamesExactlyTheSynchronisedSoundLayers)
{
    auto sound = Media(false, true);
    auto nested = CompositionAsset::Create(L"Nested", AudioVideoSettings());
    project->Assets().All().PushBack(nested);
    auto nestedLayer = AssetLayer::Create(nested->ID(), L"Nested", 0, 100, true, true);
    // The nested shot carries sound as well, so the signal has to tell it apart from the clip.
    ASSERT_TRUE(group.SyncToLayers({sound, nestedLayer, Text()}, project));
    ASSERT_TRUE(group.ShowWaveformAction()->isVisible());
    std::vector<std::shared_ptr<AssetLayer>> named;
    bool value = false;
    // A lambda takes the vector as its own type, where a signal spy would store it in a QVariant.
    QObject::connect(&group, &LayerOptionsActionGroup::SetWaveformsVisible,
                     [&](const std::vector<std::shared_ptr<AssetLayer>>& layers, bool on) {
                         named = layers;
                         value = on;
                     });
    // The option starts unchecked, so the trigger checks it and sends true; the false set above
    // shows that the value really arrived.
    group.ShowWaveformAction()->trigger();
    EXPECT_EQ(named, std::vector<std::shared_ptr<AssetLayer>>{sound});
    EXPECT_TRUE(value);

    QSignalSpy visible(&group, &LayerOptionsActionGroup::SignalSetVisible);
    // Fixes the starting state, so that the trigger flips it to unchecked and the signal carries
    // false.
    group.VisibleAction()->setChecked(true);
    group.VisibleAction()->trigger();
    ASSERT_EQ(visible.count(), 1);
    EXPECT_FALSE(visible.at(0).at(0).toBool());
}

TEST(MakeCompositionActionTest, CarriesItsTextAndToolTipWithoutAMenuIcon)
{
    kesp::ui::composition::MakeCompositionAction action;
    EXPECT_EQ(action.text(), QStringLiteral("Make Composite Shot"));
    EXPECT_EQ(action.toolTip(), QStringLiteral("Convert the selected layer(s) into a new composite shot"));
    // Qt shows menu icons unless the application turns them off, so the action has to switch this
    // off itself.
    EXPECT_FALSE(action.isIconVisibleInMenu());
    EXPECT_EQ(action.parent(), nullptr);
}
