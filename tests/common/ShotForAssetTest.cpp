// The composite shot made around an asset: its size, rate, length, aspect and one layer.

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "media/AssetInsertUtilities.h"

#include <QCoreApplication>
#include <QSettings>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace kesp;
using ui::common::AssetInsertUtilities::AudioVideoSettingsForAsset;

// Gives each test a settings store of its own with a composition length of 10 seconds. A
// default-constructed QSettings picks its store by the application's organisation name, so that
// name is swapped for the length of the test.
class ShotForAsset : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldOrganisation = QCoreApplication::organizationName();
        // Has to come before QSettings() is built, which reads the name at construction.
        QCoreApplication::setOrganizationName(QStringLiteral("ShotForAssetTest"));
        QSettings().setValue("Options/CompositionLength", "00:00:10:00");
    }
    void TearDown() override
    {
        // Removal goes first, while the test's organisation name still holds. Once the old name is
        // back, QSettings() would open a different store.
        QSettings().remove("Options/CompositionLength");
        QCoreApplication::setOrganizationName(m_oldOrganisation);
    }

    // The 100 frames differ from the 250 that the stored 10 seconds give at 25 fps, so a still
    // that came out with 100 would have taken its length from here and not from the preference.
    static ledra::AudioVideoSettings Defaults()
    {
        ledra::AudioVideoSettings settings;
        settings.SetWidth(1920);
        settings.SetHeight(1080);
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        return settings;
    }

    QString m_oldOrganisation;
};

// A clip without picture gets a size of 0 by 0. `in` and `out` are trimmer frames, and -1 stands
// for a point that is not set. The media details are given by hand, so no file is needed at the
// path.
std::shared_ptr<ledra::AbstractAsset> Clip(bool video, bool audio, double rate, int frames, double aspect = 1.0,
                                           int in = -1, int out = -1)
{
    auto clip = ledra::MediaAsset::Create(L"/nowhere/clip.mov");
    clip->SetName(L"clip");
    clip->SetMediaInfo(video, audio, video ? 720 : 0, video ? 576 : 0, rate, frames, aspect);
    clip->SetTrimmerInPoint(in);
    clip->SetTrimmerOutPoint(out);
    return clip;
}

TEST_F(ShotForAsset, EachKindGetsItsSizeRateLengthAspectAndLayer)
{
    // The rate is held between 1 and 100 fps, and a clip's frame count is rescaled to keep its
    // duration. At 250 fps, 500 frames last 2 s, so the shot gets 100 fps and 200 frames; at 0.5
    // fps, 3 frames last 6 s and become 6 frames at 1 fps.
    struct Row {
        const char* what;
        std::function<std::shared_ptr<ledra::AbstractAsset>()> make;
        // Both trimmer points are inclusive: 10 to 19 gives 19 - 10 + 1 = 10 frames, with the
        // instance starting at 10. Points in reverse order are passed over and all 60 frames from
        // 0 are used, as they are when this flag is false.
        bool trimmer;
        // Sound alone has no size, so it takes 1920 by 1080 from the defaults while keeping its
        // own 50 fps and 100 frames.
        int width, height;
        double rate;
        // The length has a floor of one frame and a ceiling of ten hours. The long clip has
        // 1,250,000 frames, or 50,000 s at 25 fps, and is cut to 36,000 s, which makes 900,000
        // frames.
        long long frames;
        double aspect;
        int instanceStart; // -1: not an asset layer
        int modelLayerWidth; // -1: not a 3D model layer
    };
    // The preference gives 10 s: 250 frames at the defaults' 25 fps.
    const Row rows[] = {
        {"clip at 250 fps", [] { return Clip(true, true, 250.0, 500); }, false, 720, 576, 100.0, 200, 1.0, 0, -1},
        {"clip at 0.5 fps", [] { return Clip(true, false, 0.5, 3); }, false, 720, 576, 1.0, 6, 1.0, 0, -1},
        {"clip over ten hours", [] { return Clip(true, false, 25.0, 25 * 50000); }, false, 720, 576, 25.0, 25 * 36000,
         1.0, 0, -1},
        {"clip with no frames", [] { return Clip(true, false, 25.0, 0); }, false, 720, 576, 25.0, 1, 1.0, 0, -1},
        {"clip's pixel aspect", [] { return Clip(true, false, 25.0, 50, 16.0 / 15.0); }, false, 720, 576, 25.0, 50,
         16.0 / 15.0, 0, -1},
        {"sound only", [] { return Clip(false, true, 50.0, 100); }, false, 1920, 1080, 50.0, 100, 1.0, 0, -1},
        {"trimmer 10 to 19", [] { return Clip(true, false, 25.0, 60, 1.0, 10, 19); }, true, 720, 576, 25.0, 10, 1.0, 10,
         -1},
        {"trimmer reversed", [] { return Clip(true, false, 25.0, 60, 1.0, 19, 10); }, true, 720, 576, 25.0, 60, 1.0, 0,
         -1},
        {"trimmer ignored", [] { return Clip(true, false, 25.0, 60, 1.0, 10, 19); }, false, 720, 576, 25.0, 60, 1.0, 0,
         -1},
        {"image",
         [] {
             // A still has no rate or length of its own: 25 fps come from the defaults and 250
             // frames from the preference, while size and pixel aspect are the image's.
             auto image = ledra::ImageAsset::Create(L"/nowhere/still.png");
             image->SetSize(640, 480);
             image->SetPixelAspectRatio(0.9);
             return std::static_pointer_cast<ledra::AbstractAsset>(image);
         },
         false, 640, 480, 25.0, 250, 0.9, 0, -1},
        {"plane",
         [] {
             return std::static_pointer_cast<ledra::AbstractAsset>(
                 ledra::SolidAsset::Create(L"plane", ledra::KespColor(1, 0, 0, 1, false), 320, 240, 2.0));
         },
         false, 320, 240, 25.0, 250, 2.0, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto asset = row.make();
        const auto shot = AudioVideoSettingsForAsset(Defaults(), asset, row.trimmer);
        ASSERT_TRUE(shot);
        const ledra::AudioVideoSettings& made = shot->Settings();
        EXPECT_EQ(shot->Name(), asset->Name());
        EXPECT_EQ(made.Width(), row.width);
        EXPECT_EQ(made.Height(), row.height);
        EXPECT_DOUBLE_EQ(made.FrameRate(), row.rate);
        EXPECT_EQ(made.FrameCount(), row.frames);
        // Ratios such as 16/15 have no exact double, so a small tolerance is allowed.
        EXPECT_NEAR(made.PixelAspectRatioValue(), row.aspect, 1e-9);
        // Ends the test before Layers()[0] is read from an empty list.
        ASSERT_EQ(shot->Layers().Count(), 1u);
        const auto layer = std::dynamic_pointer_cast<ledra::AssetLayer>(shot->Layers()[0]);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->AssetID(), asset->ID());
        EXPECT_EQ(layer->InstanceStart(), row.instanceStart);
        // The end is counted in the shot's frames and not in the source's: for the trimmer row the
        // instance starts at 10 and the layer still ends at 10, not at 19.
        EXPECT_EQ(layer->EndFrame(), row.frames);
        EXPECT_EQ(layer->ParentCompositionID(), shot->ID());
    }
}

TEST_F(ShotForAsset, AModelGetsALayerAsWideAsTheAspectMakesItAndItsFirstInstance)
{
    // The aspect widens the layer but not the shot: 1920 * 1.5 = 2880, while the height stays
    // 1080.
    ledra::AudioVideoSettings defaults = Defaults();
    defaults.SetPixelAspectRatio(ledra::PAR_Custom);
    defaults.SetCustomPixelAspectRatio(1.5);
    const auto model = ledra::Model3DAsset::Create(L"/nowhere/robot.obj");
    model->SetName(L"robot");
    const auto shot = AudioVideoSettingsForAsset(defaults, model, false);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Settings().Width(), 1920);
    EXPECT_EQ(shot->Settings().FrameCount(), 250);
    ASSERT_EQ(shot->Layers().Count(), 1u);
    const auto layer = std::dynamic_pointer_cast<ledra::Model3DLayer>(shot->Layers()[0]);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->Width(), 2880);
    EXPECT_EQ(layer->Height(), 1080);
    EXPECT_EQ(layer->EndFrame(), 250);
    ASSERT_EQ(layer->Model3DAssetInstances().Count(), 1u);
    // The instance refers to the model, the shot and the layer by id, so all three links have to
    // be set when the shot is made.
    const auto& instance = layer->Model3DAssetInstances()[0];
    EXPECT_EQ(instance->AssetID(), model->ID());
    EXPECT_EQ(instance->ParentCompositionID(), shot->ID());
    EXPECT_EQ(instance->ParentLayerID(), layer->ID());
}

TEST_F(ShotForAsset, AShotAroundAShotTakesItsTimingSoundFogAndMotionBlur)
{
    ledra::AudioVideoSettings own;
    own.SetWidth(800);
    own.SetHeight(600);
    own.SetFrameRate(120.0);
    own.SetFrameCount(480);
    own.SetPixelAspectRatio(ledra::PAR_Custom);
    own.SetCustomPixelAspectRatio(1.25);
    own.SetAudioSampleRate(ledra::AudioSamplingRate_44100);
    const auto source = ledra::CompositionAsset::Create(L"inner", own);
    // A reference, so the calls below change the source shot itself before the new shot is made
    // from it.
    auto& render = source->RenderSettings();
    render.SetFogEnabled(true);
    render.SetFogNearDistance(3.0f);
    render.SetFogFarDistance(70.0f);
    render.SetFogDensity(0.25f);
    render.SetFogFalloff(ledra::CompositionRenderSettings::ExponentialSquared);
    render.SetFogColor(ledra::KespColor(0.5f, 0.25f, 0.125f, 1.0f, false));
    render.SetMotionBlurEnabled(true);
    render.SetShutterAngle(270.0f);
    render.SetShutterPhase(-45.0f);
    // Flipped and not set to a fixed value, so it differs from the initial one whichever that is,
    // and a setting left uncopied would show.
    render.SetUseAdaptiveSamples(!render.UseAdaptiveSamples());
    render.SetMaxNumOfSamples(37);

    const auto shot = AudioVideoSettingsForAsset(Defaults(), source, false);
    ASSERT_TRUE(shot);
    const ledra::AudioVideoSettings& made = shot->Settings();
    EXPECT_EQ(made.Width(), 800);
    EXPECT_EQ(made.Height(), 600);
    EXPECT_DOUBLE_EQ(made.FrameRate(), 100.0);
    // Unlike a clip, a shot keeps its frame count when the rate is held to 100: the 480 frames
    // stay 480, where keeping the 4 seconds would give 400.
    EXPECT_EQ(made.FrameCount(), 480);
    EXPECT_NEAR(made.PixelAspectRatioValue(), 1.25, 1e-9);
    EXPECT_EQ(made.AudioSampleRate(), ledra::AudioSamplingRate_44100);
    const auto& copied = shot->RenderSettings();
    EXPECT_TRUE(copied.FogEnabled());
    EXPECT_FLOAT_EQ(copied.FogNearDistance(), 3.0f);
    EXPECT_FLOAT_EQ(copied.FogFarDistance(), 70.0f);
    EXPECT_FLOAT_EQ(copied.FogDensity(), 0.25f);
    EXPECT_EQ(copied.FogFalloff(), ledra::CompositionRenderSettings::ExponentialSquared);
    EXPECT_TRUE(copied.FogColor() == render.FogColor());
    EXPECT_TRUE(copied.MotionBlurEnabled());
    EXPECT_FLOAT_EQ(copied.ShutterAngle(), 270.0f);
    EXPECT_FLOAT_EQ(copied.ShutterPhase(), -45.0f);
    EXPECT_EQ(copied.UseAdaptiveSamples(), render.UseAdaptiveSamples());
    EXPECT_EQ(copied.MaxNumOfSamples(), 37);
    ASSERT_EQ(shot->Layers().Count(), 1u);
    const auto layer = std::dynamic_pointer_cast<ledra::AssetLayer>(shot->Layers()[0]);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->AssetID(), source->ID());
    EXPECT_EQ(layer->EndFrame(), 480);
}

TEST_F(ShotForAsset, AnAnimationOrNothingMakesNoShot)
{
    // The result is a null pointer and not an empty shot, so a caller has to test it before use. A
    // null asset is accepted and gives the same answer.
    EXPECT_FALSE(
        AudioVideoSettingsForAsset(Defaults(), ledra::Model3DAnimationAsset::Create(L"/nowhere/walk.fbx"), false));
    EXPECT_FALSE(AudioVideoSettingsForAsset(Defaults(), nullptr, false));
}

TEST_F(ShotForAsset, WithNoStoredLengthTheEditorsThirtySecondsAreTaken)
{
    // Takes away what SetUp() stored. Without the key the length is 30 s, and 30 * 25 gives the
    // 750 frames below. The second removal in TearDown() does nothing for an absent key.
    QSettings().remove("Options/CompositionLength");
    const auto plane = ledra::SolidAsset::Create(L"plane", ledra::KespColor(0, 0, 1, 1, false), 64, 64, 1.0);
    const auto shot = AudioVideoSettingsForAsset(Defaults(), plane, false);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Settings().FrameCount(), 750);
}

} // namespace
