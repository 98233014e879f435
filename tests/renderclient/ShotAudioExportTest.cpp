#include "support/TempFolder.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/tovel/TovelPlayback.h"
#include "exporter/writers/WAVExportDelegate.h"
#include "renderclient/Exporter.h"
#include "renderclient/ShotAudioMixer.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>

using namespace kesp::ui::exporter;
using namespace kesp::ledra;

namespace {

// A 25 frames-a-second shot of 30 frames whose one layer, from frame 5 on, plays a 1 kHz tone at
// half scale (made by: ffmpeg -f lavfi -i
// "aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*1000*t):s=48000:d=2" tone.wav) at -6 dB.
struct SoundShot {
    zdtest::TempFolder folder;
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<AssetLayer> layer;

    SoundShot()
    {
        const QString wav = folder.Path("tone.wav");
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-v", "error", "-y", "-f", "lavfi", "-i",
                      "aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*1000*t):s=48000:d=2", wav});
        EXPECT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(30);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        auto sound = MediaAsset::Create(wav.toStdWString());
        sound->SetMediaInfo(false, true, 0, 0, 25.0, 50);
        project->Assets().All().PushBack(sound);
        layer = AssetLayer::Create(sound->ID(), L"Tone", 5, 30, false, true);
        layer->Properties()->SetStaticValue("audioLevel", PropertyValue(-6.0f));
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(layer);
    }
};

std::vector<std::int16_t> ReadWav(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", path, "-f", "s16le", "-"});
    EXPECT_TRUE(ffmpeg.waitForFinished(30000));
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    std::vector<std::int16_t> samples(std::size_t(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

std::vector<std::int16_t> Export(SoundShot& s, const std::shared_ptr<kesp::tovel::AudioMixer>& master)
{
    const QString path = s.folder.Path("mix.wav");
    auto delegate = std::make_shared<WAVExportDelegate>(ExportDelegate::OutputFile{path, 0}, 8);
    auto mixer = std::make_shared<ShotAudioMixer>(s.project, s.shot, 48000, master);
    Exporter exporter(25.0, 30, delegate, nullptr, mixer);
    QString error;
    EXPECT_TRUE(exporter.Begin(&error));
    for (int frame = 0; frame < 30; ++frame)
        EXPECT_TRUE(exporter.RenderFrame(frame, false, &error)) << error.toStdString();
    EXPECT_TRUE(exporter.Finish(&error)) << error.toStdString();
    EXPECT_EQ(delegate->Finish(), 0);
    return ReadWav(path);
}

} // namespace

TEST(ShotAudioExport, WavHoldsTheMixersSamples)
{
    SoundShot s;
    const std::vector<std::int16_t> written = Export(s, nullptr);
    ASSERT_EQ(written.size(), 30u * 1920 * 2);
    ShotAudioMixer mixer(s.project, s.shot, 48000, nullptr);
    std::vector<std::int16_t> mixed(written.size());
    ASSERT_EQ(mixer.GetSamples(0, 30 * 1920, mixed.data(), mixed.size() * 2), 30 * 1920);
    EXPECT_EQ(written, mixed);
    // Silence before the layer; after it the tone at 0.5 x 10^(-6/20) = 0.2506 of full scale.
    for (std::size_t i = 0; i < 5 * 1920 * 2; ++i)
        ASSERT_EQ(written[i], 0) << i;
    int peak = 0;
    for (std::size_t i = 6 * 1920 * 2; i < written.size(); ++i)
        peak = std::max(peak, std::abs(int(written[i])));
    EXPECT_NEAR(peak / 32767.0, 0.2506, 0.005);
}

TEST(ShotAudioExport, MutedLayerAndMutedMasterAreSilent)
{
    {
        SoundShot s;
        auto master = std::make_shared<kesp::tovel::AudioMixer>();
        master->SetAllMuted(true);
        for (std::int16_t v : Export(s, master))
            ASSERT_EQ(v, 0);
    }
    {
        SoundShot s;
        s.layer->SetMuted(true);
        for (std::int16_t v : Export(s, nullptr))
            ASSERT_EQ(v, 0);
    }
}
