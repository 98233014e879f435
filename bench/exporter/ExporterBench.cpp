// The export writers against bare baselines of the same work, at three sizes 10 times apart:
// (1) MP4 (H.264 medium at 9.5 Mb/s, AAC 192 kb/s) of in-memory 1080p frames through
//     MP4ExportDelegate::WriteFrame against libavformat/libavcodec used directly with the same
//     settings; goal: at least 0.9 times the bare speed.
// (2) the frame exporter with MP4 over the ten-layer 1080p scene (Glarn drawing on the calling
//     thread while the pool encodes) against the bare sequential pipeline: the same draws and
//     read-back of the same renderer, then the bare encode, frame after frame; goal: at least 1.2
//     times the bare speed. The bare ten textured quads of the drawing benchmarks are timed
//     beside them for scale. Needs a display with OpenGL (xvfb-run).
// (3) PNG sequences through the frame exporter (three writing threads) against QImage::save of
//     the same frames on three plain threads; goal: at least 0.9 times the bare speed.
#include "GrowthTable.h"
#include "TenLayerScene.h"

#include "app/OpenGLStartup.h"
#include "common/graphics/KespRenderContext.h"
#include "engines/glarn/Glarn.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/tovel/Tovel.h"
#include "qvtl/gl/GLInfo.h"

#include "exporter/writers/ImageSequenceExportDelegate.h"
#include "exporter/writers/MP4ExportDelegate.h"
#include "renderclient/Exporter.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace kesp::ui::exporter;

namespace {

// Fixed for the whole file: the bare encoder, the delegate settings, the scene and the picture
// buffers all take their size from these constants, so both sides of each comparison handle equal
// frames.
constexpr int kW = 1920;
constexpr int kH = 1080;
// Counted per channel. An interleaved stereo block for one frame therefore holds 3200 values, or
// 6400 bytes.
constexpr int kSamples = 1600; // 48000 Hz at 30 frames a second

// Ten pictures of gradients and moving bars, three bytes a pixel in `order` (0 BGR, 1 RGB).
std::vector<std::vector<std::uint8_t>> Pictures(int order)
{
    // Rows are packed without padding, so the stride is kW * 3 = 5760 bytes and a picture takes
    // 6,220,800 bytes. Ten of them are about 62 MB, and main keeps two such sets.
    std::vector<std::vector<std::uint8_t>> pictures(10, std::vector<std::uint8_t>(std::size_t(kW) * kH * 3));
    for (int f = 0; f < 10; ++f) {
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                std::uint8_t* p = &pictures[f][(std::size_t(y) * kW + x) * 3];
                // Red shifts by 16 pixels with each picture and can pass 255: at x = 1919, f = 9
                // it is 2063 * 255 / 1920 = 273, which the cast below wraps to 17.
                const int r = (x + f * 16) * 255 / kW, g = y * 255 / kH;
                // Squares of 64 pixels alternate between 220 and 40. Adding f flips the parity, so
                // every square changes its value from one picture to the next and the video
                // encoder always has differences to code.
                const int b = ((x / 64 + y / 64 + f) % 2) ? 220 : 40;
                p[0] = std::uint8_t(order == 0 ? b : r);
                p[1] = std::uint8_t(g);
                p[2] = std::uint8_t(order == 0 ? r : b);
            }
        }
    }
    return pictures;
}

std::vector<std::int16_t> Tone()
{
    std::vector<std::int16_t> s(kSamples * 2);
    // Both channels get the same value. A step of 0.13 radians at 48000 Hz is a tone of about 993
    // Hz. Callers send this one block with every frame, so the wave starts again at each frame
    // border.
    for (int i = 0; i < kSamples; ++i)
        s[2 * i] = s[2 * i + 1] = std::int16_t(8000 * std::sin(i * 0.13));
    return s;
}

// The size, rate and both bitrates repeat what BareMp4 sets by hand. Changing one side alone would
// make the two encodes different work and the ratio meaningless.
MP4ExportDelegate::H264_VideoSettings Video()
{
    MP4ExportDelegate::H264_VideoSettings v;
    v.width = kW;
    v.height = kH;
    v.profile = 2;
    v.level = 11;
    v.bitrateMode = 1;
    v.bitrate = 9500000;
    v.maxBitrate = 15000000;
    v.frameRate = 30.0;
    return v;
}

void DelegateMp4(const QString& path, int frames, const std::vector<std::vector<std::uint8_t>>& pictures,
                 const std::vector<std::int16_t>& tone)
{
    // The settings are handed over by address and declared before the delegate, so they outlive
    // it.
    const auto v = Video();
    MP4ExportDelegate::AAC_AudioSettings a;
    a.bitrate = 192000;
    MP4ExportDelegate mp4({path, 0}, &v, &a);
    for (int f = 0; f < frames; ++f) {
        QString error;
        // The audio length is given in bytes: 3200 values of two bytes are 6400. The ten pictures
        // repeat through f % 10, while the frame number itself keeps rising.
        if (!mp4.WriteFrame(f, pictures[f % 10].data(), kW * 3, tone.data(), int(tone.size() * 2), &error))
            throw std::runtime_error(error.toStdString());
    }
    // Finishing belongs to the timed work, since BareMp4 also flushes its encoders and writes the
    // trailer within its own timing.
    if (mp4.Finish() != 0)
        throw std::runtime_error("finish");
}

// The same encode with FFmpeg alone, of the pictures `picture` gives (`inFormat`, rows `inStride`
// bytes apart; a negative stride starts from the last row).
void BareMp4(const QString& path, int frames, const std::function<const std::uint8_t*(int frame)>& picture,
             AVPixelFormat inFormat, int inStride, const std::vector<std::int16_t>& tone)
{
    AVFormatContext* format = nullptr;
    avformat_alloc_output_context2(&format, nullptr, "mp4", path.toUtf8().constData());
    avio_open(&format->pb, path.toUtf8().constData(), AVIO_FLAG_WRITE);
    const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
    AVCodecContext* v = avcodec_alloc_context3(x264);
    v->width = kW;
    v->height = kH;
    // One tick is one frame, which is why the plain frame index serves as the timestamp further
    // down.
    v->time_base = {1, 30};
    v->framerate = {30, 1};
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    v->bit_rate = 9500000;
    v->rc_max_rate = 15000000;
    // Two seconds of video at the maximum rate of 15,000,000 bits a second. The group of 60 frames
    // below also spans two seconds.
    v->rc_buffer_size = 30000000;
    v->gop_size = 60;
    // MP4 keeps the codec headers in the container rather than in the stream. The flag and the
    // private options have to be set before avcodec_open2, which reads them.
    v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(v->priv_data, "preset", "medium", 0);
    av_opt_set(v->priv_data, "x264-params", "log=-1", 0);
    avcodec_open2(v, x264, nullptr);
    const AVCodec* aacCodec = avcodec_find_encoder_by_name("aac");
    AVCodecContext* a = avcodec_alloc_context3(aacCodec);
    a->sample_rate = 48000;
    av_channel_layout_default(&a->ch_layout, 2);
    a->sample_fmt = AV_SAMPLE_FMT_FLTP;
    a->bit_rate = 192000;
    a->time_base = {1, 48000};
    a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    // avcodec_open2 takes the entries it recognises out of the dictionary and leaves the others,
    // so the dictionary is still the caller's to free.
    av_dict_set(&options, "aac_coder", "fast", 0);
    avcodec_open2(a, aacCodec, &options);
    av_dict_free(&options);
    AVStream* vs = avformat_new_stream(format, nullptr);
    // Copied only after the encoder is open, because opening it produces the header data the muxer
    // needs.
    avcodec_parameters_from_context(vs->codecpar, v);
    vs->time_base = v->time_base;
    AVStream* as = avformat_new_stream(format, nullptr);
    avcodec_parameters_from_context(as->codecpar, a);
    as->time_base = a->time_base;
    if (avformat_write_header(format, nullptr) < 0)
        throw std::runtime_error("header");
    AVPacket* packet = av_packet_alloc();
    // Moves every finished packet of one encoder into the file. The loop ends when the encoder
    // wants more input or, after a flush, has nothing left. The muxer may replace a stream's time
    // base while writing the header, hence the rescaling. av_interleaved_write_frame takes over
    // the packet's data and leaves it blank, so one packet serves both streams.
    const auto drain = [&](AVCodecContext* c, AVStream* s) {
        while (avcodec_receive_packet(c, packet) == 0) {
            packet->stream_index = s->index;
            av_packet_rescale_ts(packet, c->time_base, s->time_base);
            av_interleaved_write_frame(format, packet);
        }
    };
    // Source and target have the same size, so this converts only the pixel format.
    SwsContext* sws = sws_getContext(kW, kH, inFormat, kW, kH, AV_PIX_FMT_YUV420P,
                                     SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    AVFrame* yuv = av_frame_alloc();
    yuv->format = AV_PIX_FMT_YUV420P;
    yuv->width = kW;
    yuv->height = kH;
    av_frame_get_buffer(yuv, 0);
    AVFrame* sound = av_frame_alloc();
    std::vector<std::int16_t> pending;
    std::int64_t audioPts = 0;
    for (int f = 0; f < frames; ++f) {
        // The encoder may still hold a reference to the previous picture for lookahead. This call
        // gives the frame a buffer of its own in that case; without it the conversion below would
        // overwrite a picture not yet encoded.
        av_frame_make_writable(yuv);
        const std::uint8_t* src = picture(f);
        // With a stride of -5760 the start moves 5760 * 1079 = 6,215,040 bytes on, to the last
        // row, and sws_scale then walks upwards. The calls in main pass a positive stride and skip
        // this.
        if (inStride < 0)
            src += std::ptrdiff_t(-inStride) * (kH - 1);
        sws_scale(sws, &src, &inStride, 0, kH, yuv->data, yuv->linesize);
        yuv->pts = f;
        avcodec_send_frame(v, yuv);
        drain(v, vs);
        pending.insert(pending.end(), tone.begin(), tone.end());
        // A video frame brings 1600 samples per channel but an AAC frame takes 1024, so the rest
        // waits here. 2048 values are 1024 stereo pairs. Frame 0 adds 3200 values, one block
        // leaves and 1152 stay; frame 1 makes 4352, two blocks leave and 256 stay.
        while (pending.size() >= 2048) {
            // Each block gets a new buffer, as the encoder may still refer to the last one.
            // Unreferencing also resets the fields, so they are all set again before the buffer is
            // allocated.
            av_frame_unref(sound);
            sound->nb_samples = 1024;
            sound->format = AV_SAMPLE_FMT_FLTP;
            sound->sample_rate = 48000;
            av_channel_layout_default(&sound->ch_layout, 2);
            av_frame_get_buffer(sound, 0);
            // The encoder wants one float plane per channel, so the interleaved pairs are split.
            // Dividing by 32768 maps the 16-bit range to -1 up to just below 1.
            for (int i = 0; i < 1024; ++i) {
                reinterpret_cast<float*>(sound->data[0])[i] = pending[2 * i] / 32768.0f;
                reinterpret_cast<float*>(sound->data[1])[i] = pending[2 * i + 1] / 32768.0f;
            }
            // The audio time base is 1/48000, so timestamps count samples: 0, 1024, 2048 and so
            // on.
            sound->pts = audioPts;
            audioPts += 1024;
            pending.erase(pending.begin(), pending.begin() + 2048);
            avcodec_send_frame(a, sound);
            drain(a, as);
        }
    }
    // A null frame starts the flush, and draining then yields the packets the encoder was holding
    // back. Both encoders must be emptied before the trailer, which completes the file's index.
    avcodec_send_frame(v, nullptr);
    drain(v, vs);
    avcodec_send_frame(a, nullptr);
    drain(a, as);
    av_write_trailer(format);
    avio_closep(&format->pb);
    av_frame_free(&sound);
    av_frame_free(&yuv);
    sws_freeContext(sws);
    av_packet_free(&packet);
    avcodec_free_context(&v);
    avcodec_free_context(&a);
    avformat_free_context(format);
}

// Hands the exporter ready pictures, as a renderer that has finished drawing would.
class PictureRenderer : public ExportRenderer {
public:
    // Keeps only a reference, so the pictures must outlive the renderer.
    explicit PictureRenderer(const std::vector<std::vector<std::uint8_t>>& pictures)
        : m_pictures(pictures)
    {
    }
    void BeginExport() override { }
    void EndExport() override { }
    void CheckGLError() override { }
    void RenderFrame(int frame, kesp::glarn::FrameRequest& request, kesp::glarn::FrameRequest*) override
    {
        // The exporter decides how many bytes are copied; bufferSize must not exceed the 6,220,800
        // bytes of a picture. No drawing takes place, so the PNG timing covers the exporter and
        // its writers plus this copy.
        std::memcpy(request.buffer, m_pictures[frame % 10].data(), request.bufferSize);
    }

private:
    const std::vector<std::vector<std::uint8_t>>& m_pictures;
};

void ExporterPng(const QString& dir, int frames, const std::vector<std::vector<std::uint8_t>>& pictures)
{
    ImageSequenceExportDelegate::Settings s;
    s.width = kW;
    s.height = kH;
    s.frameCount = frames;
    s.directory = dir;
    s.prefix = "e";
    auto delegate = std::make_shared<ImageSequenceExportDelegate>(s);
    auto renderer = std::make_shared<PictureRenderer>(pictures);
    Exporter exporter(30.0, frames, delegate, renderer, nullptr);
    QString error;
    exporter.Begin(&error);
    for (int f = 0; f < frames; ++f) {
        if (!exporter.RenderFrame(f, false, &error))
            throw std::runtime_error(error.toStdString());
    }
    if (!exporter.Finish(&error))
        throw std::runtime_error(error.toStdString());
}

void BarePng(const QString& dir, int frames, const std::vector<std::vector<std::uint8_t>>& pictures)
{
    // QImage::save does not create directories, and each run gets a new path.
    QDir().mkpath(dir);
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        // The thread number is captured by value because the loop variable changes while threads
        // start. Thread t writes frames t, t + 3, t + 6: of 20 frames the threads get 7, 7 and 6.
        // The pictures are only read and each file name is unique, so no lock is needed.
        threads.emplace_back([&, t] {
            for (int f = t; f < frames; f += 3) {
                // Wraps the existing bytes without copying them. This format is why the PNG runs
                // use the RGB set.
                const QImage image(pictures[f % 10].data(), kW, kH, kW * 3, QImage::Format_RGB888);
                image.save(QStringLiteral("%1/b%2.png").arg(dir).arg(f), "png");
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
}

// The ten image layers of the drawing benchmarks in a 1080p shot at 30 frames a second, drawn
// by the client's Glarn.
struct TenLayerShot {
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> composition;
    std::shared_ptr<kesp::glarn::Glarn> engine;
    std::shared_ptr<kesp::tovel::Tovel> tovel = kesp::tovel::Tovel::Create();

    TenLayerShot()
    {
        kesp::ledra::AudioVideoSettings settings;
        settings.SetWidth(kW);
        settings.SetHeight(kH);
        settings.SetFrameRate(30.0);
        // Longer than the longest run of 300 frames, so each frame drawn lies inside the
        // composition and its layers.
        settings.SetFrameCount(1000);
        project = kesp::ledra::Project::Create(settings);
        composition = kesp::ledra::CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        engine = kesp::glarn::Glarn::Create({}, nullptr, "bench", "bench", false, false, false);
        engine->SetProject(project);
        for (int i = 0; i < zdbench::kLayers; ++i) {
            auto asset = kesp::ledra::ImageAsset::Create(zdbench::TenPictures()[std::size_t(i)].toStdWString());
            project->Assets().All().PushBack(asset);
            auto layer = kesp::ledra::AssetLayer::Create(asset->ID(), L"Layer", 0, 1000, true, false);
            layer->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(zdbench::LayerOffset(i)));
            layer->Properties()->SetStaticValue("opacity",
                                                kesp::ledra::PropertyValue(zdbench::LayerOpacity(i) * 100.0f));
            layer->SetParentCompositionID(composition->ID());
            // Inserting at index 0 puts each new layer ahead of the earlier ones, so the list ends
            // in the order 9 to 0.
            composition->Layers().Insert(0, layer);
        }
        // The pictures are decoded outside the timing.
        kesp::glarn::FrameRequest request;
        request.width = kW;
        request.height = kH;
        // The result is dropped; this frame is drawn only for its effect on the engine.
        request.deliver = [](const void*, int, int, int) {};
        engine->RenderFrame(composition, 0, request, nullptr);
    }

    /// Draws a frame and reads it back into `pixels` (BGR, rows top-down), as the exporter asks.
    void Draw(int frame, std::vector<std::uint8_t>& pixels)
    {
        // The caller must have sized `pixels` to kW * kH * 3 bytes beforehand, as nothing here
        // resizes it. The vector can be reused from frame to frame.
        kesp::glarn::FrameRequest request;
        request.width = kW;
        request.height = kH;
        request.bitDepth = 1000;
        request.channelOrder = 0;
        request.opaque = true;
        request.options.backgroundColor = {0, 0, 0, 1};
        request.buffer = pixels.data();
        request.bufferSize = pixels.size();
        if (engine->RenderFrame(composition, frame, request, nullptr) != 0)
            throw std::runtime_error("render");
    }
};

void ExporterSceneMp4(TenLayerShot& shot, const QString& path, int frames)
{
    // Encoder settings match DelegateMp4. The engine is the same one that TenLayerShot::Draw uses
    // for the bare run, so both sides draw with pictures already decoded.
    const auto v = Video();
    MP4ExportDelegate::AAC_AudioSettings a;
    a.bitrate = 192000;
    auto delegate = std::make_shared<MP4ExportDelegate>(ExportDelegate::OutputFile{path, 0}, &v, &a);
    auto exporter = Exporter::Create(shot.project, shot.composition, delegate, shot.engine, shot.tovel);
    QString error;
    exporter->Begin(&error);
    for (int f = 0; f < frames; ++f) {
        if (!exporter->RenderFrame(f, false, &error))
            throw std::runtime_error(error.toStdString());
    }
    // The order matters: the delegate is finished only once the exporter has finished
    // successfully.
    if (!exporter->Finish(&error) || delegate->Finish() != 0)
        throw std::runtime_error(error.toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before QApplication because Qt's application-wide OpenGL settings have to be in place
    // when that object is built.
    kesp::ui::common::ApplyOpenGLApplicationSettings(false);
    QApplication app(argc, argv);
    auto context = kesp::ui::common::KespRenderContext::Create(true);
    context->MakeCurrent();
    qvtl::gl::SetRuntimeErrorChecking(false);
    QTemporaryDir dir;
    // Two byte orders of the same pictures: BGR for the MP4 runs, RGB for the PNG runs.
    const auto bgr = Pictures(0);
    const auto rgb = Pictures(1);
    const auto tone = Tone();
    int counter = 0;
    // Each call gives a new name (0, 1, 2 and so on), so no run overwrites the output of an
    // earlier one. The MP4 runs add an extension; the PNG runs use the name as a directory.
    const auto fresh = [&] { return dir.filePath(QString::number(counter++)); };
    const auto mp4 = zdbench::MeasureSizes({3, 30, 300}, [&](zdbench::GrowthRow& row) {
        row.bare = zdbench::MedianMs(1, [&] {
            BareMp4(
                fresh() + ".mp4", row.size, [&](int f) { return bgr[std::size_t(f % 10)].data(); }, AV_PIX_FMT_BGR24,
                kW * 3, tone);
        });
        row.measured = zdbench::MedianMs(1, [&] { DelegateMp4(fresh() + ".mp4", row.size, bgr, tone); });
    });
    // The goal is stated as speed but the table compares times, so it is inverted: 0.9 times the
    // speed allows 1 / 0.9 = 1.11 times the time, or 11.1 s against 10 s bare.
    const bool mp4Met = zdbench::PrintGrowth("MP4ExportDelegate::WriteFrame, 1080p with audio, frames", mp4, 1.0 / 0.9);
    bool sceneMet = false;
    {
        TenLayerShot shot;
        // The scene has only image layers, so the bare encode gets a silent track of the same
        // length per frame.
        const std::vector<std::int16_t> silence(std::size_t(kSamples) * 2, 0);
        std::vector<std::uint8_t> pixels(std::size_t(kW) * kH * 3);
        const auto scene = zdbench::MeasureSizes({3, 30, 300}, [&](zdbench::GrowthRow& row) {
            row.bare = zdbench::MedianMs(1, [&] {
                BareMp4(
                    fresh() + ".mp4", row.size,
                    [&](int f) {
                        // One buffer is enough: BareMp4 converts each picture to YUV before it
                        // asks for the next.
                        shot.Draw(f, pixels);
                        return pixels.data();
                    },
                    AV_PIX_FMT_BGR24, kW * 3, silence);
            });
            row.measured = zdbench::MedianMs(1, [&] { ExporterSceneMp4(shot, fresh() + ".mp4", row.size); });
        });
        // Here the exporter has to be faster: 1 / 1.2 = 0.83, so 10 s bare allows about 8.3 s.
        sceneMet =
            zdbench::PrintGrowth("Exporter, MP4 of the ten-layer 1080p scene with audio, frames", scene, 1.0 / 1.2);
        // For scale: the scene's draws and read-back alone, through Glarn and through the bare program.
        zdbench::BareTenTexturedQuads bare;
        const auto draws = zdbench::MeasureSizes({30}, [&](zdbench::GrowthRow& row) {
            row.bare = zdbench::MedianMs(1, [&] {
                for (int f = 0; f < row.size; ++f)
                    bare.Draw();
            });
            row.measured = zdbench::MedianMs(1, [&] {
                for (int f = 0; f < row.size; ++f)
                    shot.Draw(f, pixels);
            });
        });
        // The returned verdict is ignored, so this table is for information and does not affect
        // the exit code.
        zdbench::PrintGrowth("Glarn's draws and read-back of the scene (the bare quads as baseline), frames", draws,
                             0.0);
    }
    const auto png = zdbench::MeasureSizes({2, 20, 200}, [&](zdbench::GrowthRow& row) {
        row.bare = zdbench::MedianMs(1, [&] { BarePng(fresh(), row.size, rgb); });
        row.measured = zdbench::MedianMs(1, [&] { ExporterPng(fresh(), row.size, rgb); });
    });
    const bool pngMet = zdbench::PrintGrowth("PNG through the exporter, 1080p, frames", png, 1.0 / 0.9);
    context->MakeCurrent();
    return mp4Met && sceneMet && pngMet ? 0 : 1;
}
