// New cameras, 3D model layers and text layers with the editor's defaults.

#include "composition/dragdrop/LayerFactory.h"
#include "commands/NewLayers.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "support/FixedMediaBackend.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kesp::ledra;
using namespace kesp::ui::composition;

namespace {

// Settings with a free pixel aspect: the mode is set to custom together with the ratio, so a row
// can use any number, such as 10 / 11.
AudioVideoSettings Settings(int width, int height, double customAspect, int frames)
{
    AudioVideoSettings settings;
    settings.SetWidth(width);
    settings.SetHeight(height);
    settings.SetPixelAspectRatio(PAR_Custom);
    settings.SetCustomPixelAspectRatio(customAspect);
    settings.SetFrameCount(frames);
    return settings;
}

// Reads a property without animation. boost::get throws if the value isn't a float, so a property
// of another type fails the test too.
float Value(const AbstractLayer& layer, const char* key)
{
    return boost::get<float>(layer.Properties()->StaticValue(key));
}

TEST(LayerFactory, ANewCameraFitsTheDefaultLensToTheShotsWidthAndAspectOverTheWholeShot)
{
    struct Row {
        int width;
        double aspect;
    };
    // 1920 x 1.0 and 1280 x 1.5 are both 1920 square pixels wide and give the same zoom, 1920 x 35
    // / 36 = 1866.67. The third row gives 636.36 and the last 124.44. The height is 400 throughout
    // and has no part in the expected value.
    for (const Row& row : {Row{1920, 1.0}, Row{1280, 1.5}, Row{720, 10.0 / 11.0}, Row{64, 2.0}}) {
        SCOPED_TRACE(row.width);
        const auto camera =
            kesp::ui::common::NewLayers::NewCamera(Settings(row.width, 400, row.aspect, 250), 17.72f, 100.0f);
        // A 35 mm lens on a 36 mm gate: the picture plane lies focal / gate picture widths away.
        const double expected = row.width * row.aspect * 35.0 / 36.0;
        // Single-precision angles and tangents: a few parts in a million.
        EXPECT_NEAR(Value(*camera, "zoom"), expected, expected * 1e-5);
        EXPECT_NEAR(Value(*camera, "focusDistance"), expected, expected * 1e-5);
        EXPECT_FLOAT_EQ(Value(*camera, "aperture"), 17.72f);
        EXPECT_FLOAT_EQ(Value(*camera, "blurDoF"), 100.0f);
        EXPECT_EQ(camera->Name(), std::wstring(L"New Camera"));
        EXPECT_EQ(camera->StartFrame(), 0);
        EXPECT_EQ(camera->EndFrame(), 250);
    }
    // Lens numbers just outside the range, one below the first and one past the last, give an
    // angle of 0 instead of reading beyond the lenses.
    EXPECT_EQ(CameraLayer::HorizontalFieldOfView(-1), 0.0f);
    EXPECT_EQ(CameraLayer::HorizontalFieldOfView(CameraLayer::Lens_Count), 0.0f);
    // The zoom is half the picture width over the tangent of half the angle. At 0 degrees it would
    // be infinite and at 180 the tangent has no finite value, so both ends give 0.
    EXPECT_EQ(CameraLayer::CalculateLensZoom(0.0f, 1920, 1.0), 0.0f);
    EXPECT_EQ(CameraLayer::CalculateLensZoom(180.0f, 1920, 1.0), 0.0f);
}

TEST(LayerFactory, AModelLayerIsAsWideAsTheShotTimesItsAspectAndHoldsOneInstanceOfTheModel)
{
    const auto model = Model3DAsset::Create(L"/models/teapot.obj");
    struct Row {
        int width;
        double aspect;
        int expected;
    };
    // The odd widths pin the rounding: 2001 x 0.5 = 1000.5 becomes 1001 and 1999 x 0.5 = 999.5
    // becomes 1000. Cutting off would give 1000 and 999, and rounding halves to even would give
    // 1000 for the first.
    for (const Row& row : {Row{1920, 1.5, 2880}, Row{2001, 0.5, 1001}, Row{1999, 0.5, 1000}, Row{720, 1.0, 720}}) {
        SCOPED_TRACE(row.expected);
        // With a null instance the factory makes one itself; the checks below tie it to the model
        // and to the layer.
        const auto base =
            kesp::ui::common::NewLayers::NewModel3DLayer(model, Settings(row.width, 540, row.aspect, 90), nullptr);
        const auto layer = std::dynamic_pointer_cast<Model3DLayer>(base);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->Width(), row.expected);
        EXPECT_EQ(layer->Height(), 540);
        EXPECT_EQ(layer->EndFrame(), 90);
        EXPECT_EQ(layer->Name(), model->Name());
        EXPECT_TRUE(layer->RequiresCamera());
        ASSERT_EQ(layer->Model3DAssetInstances().Count(), 1u);
        const auto instance = layer->Model3DAssetInstances().At(0);
        EXPECT_EQ(instance->AssetID(), model->ID());
        EXPECT_EQ(instance->ParentLayerID(), layer->ID());
    }
    // An instance handed in is the one the layer holds.
    const auto own = Model3DAssetInstance::Create(*model);
    const auto layer = std::static_pointer_cast<Model3DLayer>(
        kesp::ui::common::NewLayers::NewModel3DLayer(model, Settings(64, 64, 1.0, 10), own));
    ASSERT_EQ(layer->Model3DAssetInstances().Count(), 1u);
    // Compared by pointer: the layer holds the very instance handed in, not a copy, and no second
    // one beside it.
    EXPECT_EQ(layer->Model3DAssetInstances().At(0), own);
}

} // namespace

TEST(LayerFactory, ANewTextLayerHoldsOneParagraphTokenOfItsJustificationOverTheWholeShot)
{
    struct Row {
        int justification;
        int mode;
    };
    // Two rows with different justifications and modes, so a fixed default in the factory would
    // fail one of them.
    for (const Row& row : {Row{0, TextBox::TextMode_Point}, Row{2, TextBox::TextMode_Paragraph}}) {
        const auto text = LayerFactory::NewText(Settings(1920, 1080, 1.0, 250), row.justification, 400, 300, row.mode);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->Name(), L"New Text");
        EXPECT_FLOAT_EQ(text->Width(), 400.0f);
        EXPECT_FLOAT_EQ(text->Height(), 300.0f);
        EXPECT_EQ(text->StartFrame(), 0);
        EXPECT_EQ(text->EndFrame(), 250);
        EXPECT_EQ(text->Text()->Mode(), row.mode);
        // The list of tokens starts with the paragraph itself, and characters would follow it. A
        // new text therefore has a head but nothing after it.
        const auto& head = text->Text()->Tokens().Head();
        ASSERT_TRUE(head);
        EXPECT_TRUE(head->IsParagraph());
        EXPECT_FALSE(head->Next()) << "no characters";
        EXPECT_EQ(head->GetJustification(), row.justification);
        EXPECT_TRUE(head->Format()) << "the caret has a size before anything is typed";
    }
}

TEST(LayerFactory, AnAssetLayerRunsTheAssetsLengthAtTheShotsRateAndATrimmedClipItsRange)
{
    using namespace kesp::ledra;
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    // 80 frames differ from the 50 that the clips come to, so an end of 80 shows that the length
    // was taken from the shot.
    settings.SetFrameCount(80);
    const auto project = Project::Create(settings);
    const auto target = CompositionAsset::Create(L"Target", settings);
    project->Assets().All().PushBack(target);
    // Makes an opened clip in the project without a real file: the fixed backend reports the given
    // rate and length. In and out points of -1 stand for a clip that isn't trimmed.
    const auto footage = [&](double rate, int count, int in, int out) {
        MediaInfo info;
        info.hasVideo = true;
        info.frameRate = rate;
        info.frameCount = count;
        auto media = MediaAsset::Create(L"/media/footage.mov");
        media->Open(std::make_shared<zdtest::FixedMedia>(info));
        media->SetTrimmerInPoint(in);
        media->SetTrimmerOutPoint(out);
        project->Assets().All().PushBack(media);
        return media;
    };
    const auto plane = SolidAsset::Create(L"Plane", KespColor(1, 0, 0, 1, false), 64, 48, 1.0);
    project->Assets().All().PushBack(plane);
    // Has media information, 50 frames among it, but is never opened; the information alone
    // doesn't yield a layer.
    const auto offline = MediaAsset::Create(L"/media/missing.mov");
    offline->SetMediaInfo(true, false, 320, 240, 25, 50);
    // Lengths are converted by time: 100 frames at 50 fps last 2 s, which is 50 frames of the
    // shot. The trimmed range counts both ends, so 11 to 30 is 20 frames, or 10 at 25 fps, and its
    // start, 11 / 50 x 25 = 5.5, is rounded up to 6. The same clip without the trimmer flag runs
    // its full 50 frames from 0. A plane has no length of its own and takes the shot's 80.
    const struct {
        const char* what;
        std::shared_ptr<AbstractAsset> asset;
        bool trimmer;
        bool made;
        int end;
        int offset;
    } rows[] = {
        {"a 2 s clip at its own rate", footage(25, 50, -1, -1), false, true, 50, 0},
        {"a 50 fps clip at the shot's 25", footage(50, 100, -1, -1), false, true, 50, 0},
        {"a trimmed 50 fps clip: (out - in + 1) x 25 / 50 from ceil(in / 50 x 25)", footage(50, 100, 11, 30), true,
         true, 10, 6},
        {"the trimmed range is for trimmer drags only", footage(50, 100, 11, 30), false, true, 50, 0},
        {"a plane runs the shot", plane, false, true, 80, 0},
        {"an offline clip gives none", offline, false, false, 0, 0},
        {"nor the shot itself", target, false, false, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto layer = kesp::ui::composition::LayerFactory::NewAssetLayer(project, row.asset, target, row.trimmer);
        // A refused asset gives a null pointer, so such rows end here and the checks below have a
        // layer to read.
        ASSERT_EQ(layer != nullptr, row.made);
        if (!layer)
            continue;
        EXPECT_EQ(layer->AssetID(), row.asset->ID());
        EXPECT_EQ(layer->StartFrame(), 0);
        // The layer starts at 0, so its end frame equals its length in frames.
        EXPECT_EQ(layer->EndFrame(), row.end);
        EXPECT_EQ(layer->AssetStartFrame(), row.offset);
    }
}
