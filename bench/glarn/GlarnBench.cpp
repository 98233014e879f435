// Renderer costs against bare baselines measured in the same run:
//   ten 1080p image layers through RenderFrame with RGBA8 read-back vs a bare OpenGL program
//   that clears, draws the same textures with the same matrices and blending, reads back and
//   finishes; one 1080p plane and one 1080p image layer;
//   sequential video frames through the media reader vs bare FFmpeg decoding to RGBA.
#include <GL/glew.h>

#include "engines/glarn/Glarn.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/qvmedia/QvMediaReader.h"

#include "TenLayerScene.h"
#include "TestVideoWriter.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kesp;
using Point3 = qvtl::matl::QvPoint<3, float>;

using zdbench::kHeight;
using zdbench::kLayers;
using zdbench::kWidth;
constexpr int kVideoFrames = 30;

// Created on the first call and removed with its contents at program exit, so the path stays valid
// for all benchmarks of the run.
QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

/// Frames (or video frames) per second each benchmark reached, for the closing comparison.
std::map<std::string, double>& Rates()
{
    // Filled under fixed names through the rate clocks and read by the closing comparison. A name
    // changed in one place must change in the other, or the comparison reports it as not measured
    // or leaves it out.
    static std::map<std::string, double> rates;
    return rates;
}

// A project with one composition and an engine bound to it. Add layers first, then call
// RenderLoop; each benchmark builds its own scene, so no layers carry over.
struct Scene {
    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<ledra::CompositionAsset> composition;
    std::shared_ptr<glarn::Glarn> engine;

    Scene()
    {
        // The same size and 25 frames per second go to both the project and the composition. The
        // motion blur scenes rely on that rate for their speed.
        ledra::AudioVideoSettings settings;
        settings.SetWidth(kWidth);
        settings.SetHeight(kHeight);
        settings.SetFrameRate(25.0);
        project = ledra::Project::Create(settings);
        composition = ledra::CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        engine = glarn::Glarn::Create({}, nullptr, "bench", "bench", false, false, false);
        engine->SetProject(project);
    }

    // Registers the asset with the project and puts a layer that refers to it by ID on top of the
    // composition. Opacity comes in as 0 to 1 and is stored as a percentage: 0.5 becomes 50.
    void Add(const std::shared_ptr<ledra::AbstractAsset>& asset, const Point3& position, float opacity)
    {
        project->Assets().All().PushBack(asset);
        auto layer = ledra::AssetLayer::Create(asset->ID(), L"Layer", 0, 100, true, false);
        layer->Properties()->SetStaticValue("position", ledra::PropertyValue(position));
        layer->Properties()->SetStaticValue("opacity", ledra::PropertyValue(opacity * 100.0f));
        layer->SetParentCompositionID(composition->ID());
        // Inserting at index 0 puts the newest layer first. BlurredTenImageLayers counts on this
        // when it fetches the layer it has just added with At(0).
        composition->Layers().Insert(0, layer);
    }

    // Times frame 0 rendered again and again, with the pixels delivered to main memory, and stores
    // the rate under the given name for the closing comparison.
    void RenderLoop(benchmark::State& state, const std::string& name)
    {
        std::vector<std::uint8_t> sink(static_cast<std::size_t>(kWidth) * kHeight * 4);
        glarn::FrameRequest request;
        request.width = kWidth;
        request.height = kHeight;
        // Copies a single byte, so the time is that of rendering and read-back and not of a
        // further copy of the frame. The lambda holds sink by reference, so the request must not
        // outlive this call.
        request.deliver = [&](const void* pixels, int, int, int) {
            sink[0] = *static_cast<const std::uint8_t*>(pixels);
        };
        engine->RenderFrame(composition, 0, request, nullptr); // pictures decoded outside the timing
        {
            // The inner block ends the clock right after the loop, before the counters are filled
            // in.
            zdbench::RateClock clock(state, Rates(), name, 1.0);
            for (auto _ : state) {
                // RenderFrame returns 0 on success; any other value marks the whole benchmark as
                // failed, so no rate of broken frames is reported as good.
                if (engine->RenderFrame(composition, 0, request, nullptr) != 0)
                    state.SkipWithError("render failed");
                benchmark::DoNotOptimize(sink.data());
            }
        }
        // kIsRate divides the number of iterations by the elapsed time, and one iteration is one
        // frame.
        state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    }
};

void BM_GlarnTenImageLayers(benchmark::State& state)
{
    Scene scene;
    for (int i = 0; i < kLayers; ++i)
        scene.Add(ledra::ImageAsset::Create(zdbench::TenPictures()[static_cast<std::size_t>(i)].toStdWString()),
                  zdbench::LayerOffset(i), zdbench::LayerOpacity(i));
    scene.RenderLoop(state, "ten layers");
}
BENCHMARK(BM_GlarnTenImageLayers)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The ten image layers with the shot's motion blur on (8 samples, 180 degrees); the top
/// `moving` of them move 40 px a frame with their own motion blur on.
void BlurredTenImageLayers(benchmark::State& state, int moving, const std::string& name)
{
    Scene scene;
    auto& settings = scene.composition->RenderSettings();
    // These are set on the composition, while each moving layer needs its own switch as well, set
    // further down. Adaptive sampling is off to keep the work per frame fixed.
    settings.SetMotionBlurEnabled(true);
    settings.SetMaxNumOfSamples(8);
    settings.SetUseAdaptiveSamples(false);
    for (int i = 0; i < kLayers; ++i) {
        const Point3 at = zdbench::LayerOffset(i);
        scene.Add(ledra::ImageAsset::Create(zdbench::TenPictures()[static_cast<std::size_t>(i)].toStdWString()), at,
                  zdbench::LayerOpacity(i));
        // Layers are added from the bottom up, so the last ones added are the top ones. With
        // moving at 1 just the last layer passes this test; with moving at kLayers none is
        // skipped.
        if (i < kLayers - moving)
            continue;
        const auto& layer = scene.composition->Layers().At(0);
        auto& keys = layer->Properties()->KeyFrames("position");
        // The two linear keys move x by 400 px over 400 units of time, 1 px a unit. With the times
        // in milliseconds a frame at 25 per second lasts 40, which gives the 40 px a frame. At
        // time 0, the frame rendered, the layer is exactly at its unblurred place.
        keys.Add(ledra::KeyFrame::Create(-200, ledra::PropertyValue(Point3{at.x - 200, at.y, at.z}),
                                         ledra::KeyFrame::TemporalLinear));
        keys.Add(ledra::KeyFrame::Create(200, ledra::PropertyValue(Point3{at.x + 200, at.y, at.z}),
                                         ledra::KeyFrame::TemporalLinear));
        layer->SetMotionBlur(true);
    }
    scene.RenderLoop(state, name);
}

void BM_GlarnMotionBlurOneOfTen(benchmark::State& state) { BlurredTenImageLayers(state, 1, "blur one of ten"); }
BENCHMARK(BM_GlarnMotionBlurOneOfTen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GlarnMotionBlurAllTen(benchmark::State& state) { BlurredTenImageLayers(state, kLayers, "blur all ten"); }
BENCHMARK(BM_GlarnMotionBlurAllTen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GlarnOneImageLayer(benchmark::State& state)
{
    Scene scene;
    scene.Add(ledra::ImageAsset::Create(zdbench::TenPictures()[0].toStdWString()), zdbench::LayerOffset(0), 1.0f);
    scene.RenderLoop(state, "one image layer");
}
BENCHMARK(BM_GlarnOneImageLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

// A half-opaque red plane of full frame size. Set beside the one-image benchmark, it shows the
// cost of a layer that has no picture file behind it.
void BM_GlarnOnePlane(benchmark::State& state)
{
    Scene scene;
    scene.Add(ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1, 0, 0, 1, false), kWidth, kHeight, 1.0),
              zdbench::LayerOffset(0), 0.5f);
    scene.RenderLoop(state, "one plane");
}
BENCHMARK(BM_GlarnOnePlane)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The bare baseline: the same ten textures, matrices and blending, a clear, a read-back, a finish.
void BM_BareTenTexturedQuads(benchmark::State& state)
{
    // The textures and the program are set up before the clock starts, as the engine's first frame
    // is rendered outside its timing.
    zdbench::BareTenTexturedQuads bare;
    // Held in an optional so that reset can end the clock straight after the loop, ahead of the
    // counter code.
    std::optional<zdbench::RateClock> clock;
    clock.emplace(state, Rates(), "bare ten quads", 1.0);
    for (auto _ : state)
        bare.Draw();
    clock.reset();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareTenTexturedQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A 1080p H.264 video of kVideoFrames frames (a key frame every 12), written once.
QString Video()
{
    // The lambda runs on the first call alone; later calls return the stored path. A failed write
    // is printed and the path is returned all the same, so the message is the first place to look
    // when the video benchmarks fail.
    static const QString path = [] {
        const QString file = Folder().filePath("video.mp4");
        zdtest::video::VideoSpec spec;
        spec.width = kWidth;
        spec.height = kHeight;
        spec.frames = kVideoFrames;
        // With 30 frames the key frames fall on 0, 12 and 24, so most frames need the ones before
        // them to be decoded.
        spec.keyFrameInterval = 12;
        spec.codec = AV_CODEC_ID_H264;
        spec.pixelFormat = AV_PIX_FMT_YUV420P;
        std::string error;
        // The level is global to the process and stays in force for the decoding benchmarks that
        // follow.
        av_log_set_level(AV_LOG_ERROR); // the coder's statistics are not the benchmark's output
        // Moving diagonal bands with coloured blocks: detail the coder has to carry.
        const bool written = zdtest::video::WriteVideo(
            file.toStdString(), spec,
            [](int n, AVFrame& picture) {
                // Brightness is a diagonal ramp that wraps at 256 and moves on by 8 each frame: x
                // 250, y 10 in frame 0 gives 260 & 255, which is 4. Rows are addressed through
                // linesize, since the encoder's rows may be padded beyond the width.
                for (int y = 0; y < picture.height; ++y) {
                    std::uint8_t* row = picture.data[0] + static_cast<std::ptrdiff_t>(y) * picture.linesize[0];
                    for (int x = 0; x < picture.width; ++x)
                        row[x] = static_cast<std::uint8_t>((x + y + n * 8) & 255);
                }
                // In YUV 4:2:0 the two colour planes have half the width and height, so a block of
                // 40 samples covers 80 pixels. The largest value is 3 * 50 + 2 * 20 = 190, which
                // fits a byte.
                for (int plane = 1; plane < 3; ++plane)
                    for (int y = 0; y < picture.height / 2; ++y) {
                        std::uint8_t* row =
                            picture.data[plane] + static_cast<std::ptrdiff_t>(y) * picture.linesize[plane];
                        for (int x = 0; x < picture.width / 2; ++x)
                            row[x] = static_cast<std::uint8_t>(((x / 40 + y / 40 + n) % 4) * 50 + plane * 20);
                    }
            },
            &error);
        if (!written)
            std::fprintf(stderr, "the benchmark video was not written: %s\n", error.c_str());
        return file;
    }();
    return path;
}

void BM_ReaderSequentialFrames(benchmark::State& state)
{
    // The asset is opened and its reader fetched before the clock starts, so this benchmark times
    // reading alone. The bare program below opens and closes the file in each pass.
    auto asset = ledra::MediaAsset::Create(Video().toStdWString());
    asset->Open(std::make_shared<tso::media::QvMediaBackend>());
    auto reader = asset->GetReader();
    ledra::VideoFramePixels pixels;
    // One iteration reads the whole video, so the clock is told kVideoFrames and the stored rate
    // is frames, not passes, per second.
    zdbench::RateClock clock(state, Rates(), "reader", kVideoFrames);
    for (auto _ : state) {
        // Each pass goes back to the first frame (one seek) and decodes forward.
        for (int i = 0; i < kVideoFrames; ++i)
            if (!reader || !reader->ReadVideoFrame(i, pixels))
                state.SkipWithError("frame not read");
        benchmark::DoNotOptimize(pixels.rgba.data());
        // The counter is assigned, not added to, so the report shows the reader's count as it
        // stood after the last pass.
        if (const auto media = std::dynamic_pointer_cast<tso::media::QvMediaReader>(reader))
            state.counters["seeks"] = media->SeekCount();
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()) * kVideoFrames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReaderSequentialFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareFFmpegDecode(benchmark::State& state)
{
    // The byte array has to stay alive through the loop, as constData points into it.
    const QByteArray path = QFile::encodeName(Video()); // written before the timing
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
    std::optional<zdbench::RateClock> clock;
    clock.emplace(state, Rates(), "bare FFmpeg", kVideoFrames);
    for (auto _ : state) {
        // avformat_open_input allocates the context itself when it is handed a null pointer.
        AVFormatContext* format = nullptr;
        avformat_open_input(&format, path.constData(), nullptr, nullptr);
        avformat_find_stream_info(format, nullptr);
        const AVCodec* decoder = nullptr;
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        AVCodecContext* codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
        // Zero lets FFmpeg choose the number of threads. It has to be set before avcodec_open2,
        // which starts them.
        codec->thread_count = 0;
        avcodec_open2(codec, decoder, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        SwsContext* scale = nullptr;
        // Takes every frame the decoder has ready and converts it to RGBA. A packet may yield no
        // frame or several, so the loop runs until the decoder reports that it wants more input or
        // has ended.
        const auto drain = [&] {
            while (avcodec_receive_frame(codec, frame) == 0) {
                // The first call creates the scaler; later calls hand back the same one while size
                // and format stay the same. The output size equals the input size, so only the
                // pixel format changes.
                scale = sws_getCachedContext(scale, frame->width, frame->height,
                                             static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                             AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
                // RGBA is packed into one plane of width * 4 bytes a row. The buffer holds kWidth
                // x kHeight pixels, which fits because Video() writes frames of just that size.
                uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
                int strides[4] = {frame->width * 4, 0, 0, 0};
                sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes, strides);
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream)
                avcodec_send_packet(codec, packet);
            // av_read_frame hands over a reference with each packet, so packets of other streams
            // must be released here too.
            av_packet_unref(packet);
            drain();
        }
        // The null packet tells the decoder that the input has ended. Frame threads and reordering
        // hold frames back, and without this flush the last ones would never come out, so fewer
        // than kVideoFrames would be decoded.
        avcodec_send_packet(codec, nullptr);
        drain();
        sws_freeContext(scale);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        benchmark::DoNotOptimize(rgba.data());
    }
    clock.reset();
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()) * kVideoFrames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareFFmpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Runs last: the engine's rates against the bare programs of the same run, with the goals.
void BM_ComparedWithBarePrograms(benchmark::State& state)
{
    // The empty loop satisfies the library, which expects a benchmark to run its state; the real
    // work is the comparison after it.
    for (auto _ : state) { }
    struct Goal {
        const char* counter;
        const char* engine;
        const char* bare;
        double least;
    };
    const Goal goals[] = {
        {"layers/bare", "ten layers", "bare ten quads", 0.75},
        {"reader/bare", "reader", "bare FFmpeg", 0.8},
    };
    const auto& rates = Rates();
    for (const Goal& goal : goals) {
        const auto engine = rates.find(goal.engine);
        const auto bare = rates.find(goal.bare);
        // A filtered run leaves some rates out of the map. The pair is then reported as not
        // measured, and the check for zero keeps the division below valid.
        if (engine == rates.end() || bare == rates.end() || bare->second <= 0) {
            std::fprintf(stderr, "%s: not measured in this run (run every benchmark to compare)\n", goal.counter);
            continue;
        }
        // Both rates are per second, so higher is better: 90 against 100 gives 0.90, which meets a
        // goal of 0.75.
        const double ratio = engine->second / bare->second;
        state.counters[goal.counter] = ratio;
        std::fprintf(stderr, "%s: %.2f (%.1f against %.1f per second), goal at least %.2f: %s\n", goal.counter, ratio,
                     engine->second, bare->second, goal.least, ratio >= goal.least ? "met" : "NOT met");
    }
    // Motion blur's 8 samples against the one-sample frame of the same ten layers.
    const auto one = rates.find("ten layers");
    // Turns rates into times: 20 frames a second blurred against 100 with one sample prints 50.0
    // ms, 5.00 x and 10.0 ms. No goal is attached to these lines.
    for (const char* name : {"blur one of ten", "blur all ten"}) {
        const auto blurred = rates.find(name);
        if (one == rates.end() || blurred == rates.end() || blurred->second <= 0)
            continue;
        std::fprintf(stderr, "%s: %.1f ms a frame, %.2f x the one-sample frame's time (%.1f ms)\n", name,
                     1e3 / blurred->second, one->second / blurred->second, 1e3 / one->second);
    }
}
// Benchmarks run in the order they are registered, so this has to stay the last registration to
// find the rates of the others. One iteration is enough, as nothing is timed.
BENCHMARK(BM_ComparedWithBarePrograms)->Iterations(1);

} // namespace
