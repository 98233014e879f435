#include "GlarnRenderFixture.h"

#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "support/TempFolder.h"

#include <QProcess>

using namespace zdtest::glarn;

namespace {

/// A lossless video of one colour, made by ffmpeg.
QString SolidVideo(const zdtest::TempFolder& folder, const QString& name, const QString& colour, int width, int height)
{
    const QString path = folder.Path(name);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-y", "-f", "lavfi", "-i",
                  QString("color=c=%1:size=%2x%3:rate=25").arg(colour).arg(width).arg(height), "-frames:v", "10",
                  "-c:v", "ffv1", path});
    EXPECT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0) << ffmpeg.readAllStandardError().constData();
    return path;
}

std::shared_ptr<kesp::ledra::MediaAsset> OpenMedia(const QString& path)
{
    auto media = kesp::ledra::MediaAsset::Create(path.toStdWString());
    media->Open(std::make_shared<tso::media::QvMediaBackend>());
    EXPECT_FALSE(media->IsOffline()) << path.toStdString();
    return media;
}

std::shared_ptr<kesp::ledra::AssetProxy> ReadyRecord(const std::shared_ptr<kesp::ledra::MediaAsset>& video,
                                                     const std::shared_ptr<kesp::ledra::MediaAsset>& second)
{
    auto record = kesp::ledra::AssetProxy::Create();
    record->SetVideoAsset(video, second);
    record->SetState(kesp::ledra::AssetProxy::ProxyState_Ready);
    return record;
}

void ExpectColour(const Picture& picture, int x, int y, const std::array<int, 3>& rgb)
{
    const auto p = picture.At(x, y);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(p[c] * 255.0f, rgb[c], 2.0) << "channel " << c << " at " << x << "," << y;
}

} // namespace

// A nested shot with a ready pre-render shows the pre-rendered video; while the record is not
// ready, and in the shot's own render, the shot's layers are drawn.
TEST(GlarnStandIn, ANestedShotWithAReadyPreRenderIsDrawnFromIt)
{
    zdtest::TempFolder folder;
    RenderFixture f;
    kesp::ledra::AudioVideoSettings settings = f.composition->Settings();
    auto inner = kesp::ledra::CompositionAsset::Create(L"Inner", settings);
    f.project->Assets().All().PushBack(inner);
    auto blue = kesp::ledra::SolidAsset::Create(L"Blue", kesp::ledra::KespColor(0, 0, 1, 1, false), 64, 48, 1.0);
    f.project->Assets().All().PushBack(blue);
    auto blueLayer = kesp::ledra::AssetLayer::Create(blue->ID(), L"Blue", 0, 100, true, false);
    blueLayer->SetParentCompositionID(inner->ID());
    inner->Layers().Insert(0, blueLayer);
    f.AddLayer(inner);

    ExpectColour(f.Render(0), 32, 24, {0, 0, 255});

    auto record = ReadyRecord(OpenMedia(SolidVideo(folder, "red.mkv", "red", 64, 48)), nullptr);
    record->SetState(kesp::ledra::AssetProxy::ProxyState_InProgress);
    kesp::ledra::SetPreRender(*inner, record);
    ExpectColour(f.Render(1), 32, 24, {0, 0, 255}); // not ready yet

    record->SetState(kesp::ledra::AssetProxy::ProxyState_Ready);
    const Picture picture = f.Render(2);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {32, 24}, {63, 47}})
        ExpectColour(picture, x, y, {255, 0, 0});

    kesp::ledra::SetPreRender(*inner, nullptr);
    ExpectColour(f.Render(3), 32, 24, {0, 0, 255});
}

// A layer that asks for proxy media draws the ready proxy at the source's size; a layer that
// does not draws the source.
TEST(GlarnStandIn, AProxyIsDrawnOnlyWhereTheLayerAsksForIt)
{
    zdtest::TempFolder folder;
    RenderFixture f;
    auto source = OpenMedia(SolidVideo(folder, "blue.mkv", "blue", 64, 48));
    auto proxy = OpenMedia(SolidVideo(folder, "green.mkv", "0x00FF00", 32, 24));
    source->SetProxy(ReadyRecord(proxy, source));
    auto layer = f.AddLayer(source);

    ExpectColour(f.Render(0), 32, 24, {0, 0, 255});
    layer->SetUseProxyMedia(true);
    const Picture picture = f.Render(1);
    // The half-size proxy covers the whole frame.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {32, 24}, {63, 47}})
        ExpectColour(picture, x, y, {0, 255, 0});
    source->Proxy()->SetState(kesp::ledra::AssetProxy::ProxyState_Failed);
    ExpectColour(f.Render(2), 32, 24, {0, 0, 255});
}

// A sequence clip that asks for proxy media draws its ready proxy (a green video of half the
// size) over the blue source's whole size; without the flag, or once the proxy has failed or is
// gone, the source itself is drawn.
TEST(GlarnStandIn, AClipDrawsItsProxyOnlyWhenItAsksForIt)
{
    zdtest::TempFolder folder;
    RenderFixture f;
    auto source = OpenMedia(SolidVideo(folder, "blue.mkv", "blue", 64, 48));
    auto proxy = OpenMedia(SolidVideo(folder, "green.mkv", "0x00FF00", 32, 24));
    f.project->Assets().All().PushBack(source);
    auto sequence = kesp::ledra::EditorSequence::Create(L"Edit", f.composition->Settings());
    auto track = kesp::ledra::VideoTrack::Create(L"V1");
    sequence->InsertVideoTrack(0, track);
    auto clip = kesp::ledra::AssetVisualObject::Create(source);
    clip->SetFrames(0, 10);
    track->InsertObject(clip);
    const auto render = [&](int frame) { return RenderSequenceFrame(f, sequence, frame); };
    const std::vector<std::pair<int, int>> probes{{0, 0}, {32, 24}, {63, 47}};
    struct Row {
        const char* what;
        bool flag;
        int proxy; // 0 none, 1 ready, 2 failed
        std::array<int, 3> expected;
    };
    const Row rows[] = {
        {"no flag, no proxy", false, 0, {0, 0, 255}},      {"flag, no proxy", true, 0, {0, 0, 255}},
        {"no flag, a ready proxy", false, 1, {0, 0, 255}}, {"flag, a ready proxy", true, 1, {0, 255, 0}},
        {"flag, a failed proxy", true, 2, {0, 0, 255}},    {"flag, the proxy ready again", true, 1, {0, 255, 0}},
    };
    int frame = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.proxy == 0) {
            source->SetProxy(nullptr);
        } else {
            if (!source->Proxy())
                source->SetProxy(ReadyRecord(proxy, source));
            source->Proxy()->SetState(row.proxy == 1 ? kesp::ledra::AssetProxy::ProxyState_Ready
                                                     : kesp::ledra::AssetProxy::ProxyState_Failed);
        }
        clip->SetUseProxyMedia(row.flag);
        const Picture picture = render(frame++ % 10);
        for (const auto& [x, y] : probes)
            ExpectColour(picture, x, y, row.expected);
    }
}

// The renderer's proxy switch decides whether the ready proxy that a clip or layer asks for is
// drawn (a green video of half the size over the blue source's whole size) or the source itself;
// a composite shot's ready pre-render (magenta) stands in for the shot either way.
TEST(GlarnStandIn, TheProxySwitchDecidesWhetherAskedForProxiesAreDrawn)
{
    zdtest::TempFolder folder;
    RenderFixture f;
    auto source = OpenMedia(SolidVideo(folder, "blue.mkv", "blue", 64, 48));
    auto proxy = OpenMedia(SolidVideo(folder, "green.mkv", "0x00FF00", 32, 24));
    auto preRendered = OpenMedia(SolidVideo(folder, "magenta.mkv", "0xFF00FF", 64, 48));
    source->SetProxy(ReadyRecord(proxy, source));
    f.project->Assets().All().PushBack(source);
    auto sequence = kesp::ledra::EditorSequence::Create(L"Edit", f.composition->Settings());
    auto track = kesp::ledra::VideoTrack::Create(L"V1");
    sequence->InsertVideoTrack(0, track);
    auto clip = kesp::ledra::AssetVisualObject::Create(source);
    clip->SetFrames(0, 10);
    clip->SetUseProxyMedia(true);
    track->InsertObject(clip);
    auto layer = f.AddLayer(source);
    layer->SetUseProxyMedia(true);

    // A shot of its own, pre-rendered, on a clip of a second sequence.
    auto shot = kesp::ledra::CompositionAsset::Create(L"Inner", f.composition->Settings());
    f.project->Assets().All().PushBack(shot);
    kesp::ledra::SetPreRender(*shot, ReadyRecord(preRendered, nullptr));
    auto shotSequence = kesp::ledra::EditorSequence::Create(L"Shot edit", f.composition->Settings());
    auto shotTrack = kesp::ledra::VideoTrack::Create(L"V1");
    shotSequence->InsertVideoTrack(0, shotTrack);
    auto shotClip = kesp::ledra::AssetVisualObject::Create(shot);
    shotClip->SetFrames(0, 10);
    shotTrack->InsertObject(shotClip);

    EXPECT_TRUE(f.engine->UseProxies()) << "on unless turned off";
    int frame = 0;
    for (const bool on : {true, false, true}) {
        SCOPED_TRACE(on ? "proxies on" : "proxies off");
        f.engine->SetUseProxies(on);
        const std::array<int, 3> expected = on ? std::array<int, 3>{0, 255, 0} : std::array<int, 3>{0, 0, 255};
        const Picture clipPicture = RenderSequenceFrame(f, sequence, frame % 10);
        const Picture layerPicture = f.Render(frame % 10);
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {32, 24}, {63, 47}}) {
            ExpectColour(clipPicture, x, y, expected);
            ExpectColour(layerPicture, x, y, expected);
        }
        ExpectColour(RenderSequenceFrame(f, shotSequence, frame % 10), 32, 24, {255, 0, 255});
        ++frame;
    }
}
