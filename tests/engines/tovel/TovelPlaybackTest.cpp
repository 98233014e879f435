// The playback library's engine, mixer and null output: a shot's sound from a WAV file the test
// writes, frame by frame, muted, metered, and the output chosen by the environment.

#include "support/TempFolder.h"

#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/tovel/TimelineAudioMix.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"

#include <QDataStream>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

using namespace kesp::ledra;
using namespace kesp::tovel;

namespace {

/// A 16-bit mono WAV of `seconds` of a sine of `hz` and 16-bit `amplitude` at 48 kHz (half
/// scale, 440 Hz unless told).
void WriteSineWav(const QString& path, double seconds, double hz = 440.0, double amplitude = 16383.0)
{
    const int rate = 48000;
    const int count = int(seconds * rate);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + count * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(count * 2);
    for (int i = 0; i < count; ++i)
        out << qint16(std::lround(amplitude * std::sin(2.0 * M_PI * hz * i / rate)));
}

/// The value of sample `position` of such a file as the decoder gives it (0 outside it).
float SineSample(std::int64_t position, double seconds, double hz = 440.0, double amplitude = 16383.0)
{
    if (position < 0 || position >= std::int64_t(seconds * 48000))
        return 0.0f;
    return float(std::lround(amplitude * std::sin(2.0 * M_PI * hz * double(position) / 48000.0)) / 32768.0);
}

class TovelPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        const QString wav = folder.Path(QStringLiteral("tone.wav"));
        WriteSineWav(wav, 2.0);
        sound = MediaAsset::Create(wav.toStdWString());
        sound->SetMediaInfo(false, true, 0, 0, 25.0, 50);
        project->Assets().All().PushBack(sound);
        auto layer = AssetLayer::Create(sound->ID(), L"Tone", 10, 60, false, true);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(layer);
        output = std::make_shared<NullAudioOutput>();
        library = Tovel::Create();
        library->SetAudioOutput(output);
    }

    zdtest::TempFolder folder;
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<MediaAsset> sound;
    std::shared_ptr<NullAudioOutput> output;
    std::shared_ptr<Tovel> library;
};

TEST_F(TovelPlaybackTest, AScrubbedFrameReachesTheOutputWithItsSound)
{
    const auto& playback = library->Playback();
    ASSERT_EQ(playback->Initialize(project, shot), Err_None);
    EXPECT_EQ(playback->SampleRate(), 48000);
    struct Case {
        int frame;
        bool sounds;
    };
    for (const Case c : {Case{12, true}, Case{5, false}, Case{59, true}, Case{60, false}}) {
        SCOPED_TRACE(c.frame);
        output->ClearRecord();
        ASSERT_EQ(playback->PlayFrame(c.frame), Err_None);
        const auto record = output->Record();
        ASSERT_EQ(record.size(), 1u);
        EXPECT_EQ(record[0].frame, c.frame);
        EXPECT_TRUE(record[0].timeline == shot->ID());
        EXPECT_EQ(record[0].sampleFrames, 1920); // 48000 / 25
        EXPECT_EQ(record[0].channels, 2);
        if (c.sounds)
            EXPECT_NEAR(record[0].peak, 0.5f, 0.02f);
        else
            EXPECT_EQ(record[0].peak, 0.0f);
    }
    // A frame outside the timeline plays nothing.
    output->ClearRecord();
    EXPECT_EQ(playback->PlayFrame(100), Err_FrameOutOfRange);
    EXPECT_EQ(playback->PlayFrame(-1), Err_FrameOutOfRange);
    EXPECT_TRUE(output->Record().empty());
}

TEST_F(TovelPlaybackTest, TheMixerMutesAndMetersTheMaster)
{
    const auto& playback = library->Playback();
    ASSERT_EQ(playback->Initialize(project, shot), Err_None);
    std::vector<std::pair<float, float>> levels;
    const int observer = library->Mixer()->AddMeterObserver([&levels](float l, float r) { levels.emplace_back(l, r); });
    playback->PlayFrame(20);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_NEAR(levels[0].first, 0.5f, 0.02f);
    EXPECT_NEAR(levels[0].second, 0.5f, 0.02f);
    EXPECT_NEAR(library->Mixer()->MasterLevel(0), 0.5f, 0.02f);

    library->Mixer()->SetAllMuted(true);
    output->ClearRecord();
    playback->PlayFrame(20);
    EXPECT_EQ(levels.back().first, 0.0f);
    EXPECT_EQ(output->Record().at(0).peak, 0.0f);

    library->Mixer()->RemoveMeterObserver(observer);
    library->Mixer()->SetAllMuted(false);
    playback->PlayFrame(20);
    EXPECT_EQ(levels.size(), 2u);
}

TEST_F(TovelPlaybackTest, TheSequenceAndADurationChangePlayAtTheirNewValues)
{
    const auto& playback = library->Playback();
    ASSERT_EQ(playback->Initialize(project, project->Sequence()), Err_None);
    EXPECT_EQ(playback->PlayFrame(0), Err_None);
    EXPECT_EQ(output->Record().back().peak, 0.0f);

    auto settings = shot->Settings();
    settings.SetFrameRate(50.0);
    settings.SetFrameCount(200);
    settings.SetAudioSampleRate(AudioVideoSettings::AudioSampleRateFromValue(44100));
    shot->SetSettings(settings);
    ASSERT_EQ(playback->Initialize(project, shot), Err_None);
    ASSERT_EQ(playback->PlayFrame(150), Err_None);
    EXPECT_EQ(output->Record().back().sampleRate, 44100);
    EXPECT_EQ(output->Record().back().sampleFrames, 882); // 44100 / 50
    EXPECT_EQ(playback->Initialize(nullptr, shot), Err_NotInitialized);
}

TEST(TovelOutput, TheEnvironmentChoosesTheNullOutput)
{
    qputenv("ZD_AUDIO_OUTPUT", "null");
    EXPECT_TRUE(std::dynamic_pointer_cast<NullAudioOutput>(CreateAudioOutput()));
    qputenv("ZD_AUDIO_OUTPUT", "");
    EXPECT_TRUE(std::dynamic_pointer_cast<QtAudioOutput>(CreateAudioOutput()));
}

} // namespace

// A layer's enabled Gain effects scale its sound by 10^(dB / 20) each, at the layer's time.
TEST_F(TovelPlaybackTest, TheMixerAppliesTheLayersGain)
{
    const auto layer = shot->Layers().Front();
    const struct {
        std::vector<float> decibels;
        bool enabled;
        float peak;
    } cases[] = {
        {{}, true, 0.5f},        {{-6.0206f}, true, 0.25f}, {{-6.0206f, -6.0206f}, true, 0.125f},
        {{6.0206f}, true, 1.0f}, {{-6.0206f}, false, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decibels.size());
        layer->Dazezov().Clear();
        for (const float db : c.decibels) {
            auto gain =
                EffectInstance::Create(BuiltIn2DPluginQvID::GainPluginID, EffectInstance::AudioEffect, 1, L"Gain");
            gain->Properties()->CreateProperty("gain", PropertyValue(db));
            gain->SetEnabled(c.enabled);
            layer->Dazezov().PushBack(gain);
        }
        const auto& playback = library->Playback();
        ASSERT_EQ(playback->Initialize(project, shot), Err_None);
        output->ClearRecord();
        ASSERT_EQ(playback->PlayFrame(20), Err_None);
        EXPECT_NEAR(output->Record().at(0).peak, c.peak, 0.02f);
    }
}

TEST_F(TovelPlaybackTest, ALayerPlaysFromItsAssetStartAtItsSpeedAndNotWhenMuted)
{
    // The tone lasts 2 s; the layer runs from frame 10 (25 frames a second).
    const auto layer = std::static_pointer_cast<AssetLayer>(shot->Layers().At(0));
    struct Case {
        int assetStart;
        double speed;
        bool muted;
        int frame;
        bool sounds;
    };
    const Case cases[] = {
        {0, 1.0, false, 40, true}, // 1.2 s into the tone
        {40, 1.0, false, 12, true}, // 1.68 s
        {40, 1.0, false, 30, false}, // 2.4 s: past its end
        {0, 2.0, false, 30, true}, // 1.6 s
        {0, 2.0, false, 40, false}, // 2.4 s
        {0, 1.0, true, 12, false}, // muted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.assetStart << " " << c.speed << " " << c.muted << " " << c.frame);
        layer->SetAssetStartFrame(c.assetStart);
        layer->Properties()->SetStaticValue("speed", PropertyValue(c.speed));
        layer->SetMuted(c.muted);
        const auto& playback = library->Playback();
        ASSERT_EQ(playback->Initialize(project, shot), Err_None);
        output->ClearRecord();
        ASSERT_EQ(playback->PlayFrame(c.frame), Err_None);
        ASSERT_EQ(output->Record().size(), 1u);
        if (c.sounds)
            EXPECT_NEAR(output->Record()[0].peak, 0.5f, 0.02f);
        else
            EXPECT_EQ(output->Record()[0].peak, 0.0f);
    }
}

namespace {

/// Writes down what the engine tells meter observers, from whichever thread.
class MeterLog : public AbstractAudioMeterObserver {
public:
    void MeterPlaybackStarted(std::int32_t refreshRateMs) override { Add("started " + std::to_string(refreshRateMs)); }
    void MeterPlaybackStopped() override { Add("stopped"); }
    void MeterRenderOneShotMetrics(const AudioMetrics& metrics) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        oneShots.push_back(metrics);
        calls.push_back("one-shot");
    }
    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }

    mutable std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<AudioMetrics> oneShots;

private:
    void Add(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
    }
};

} // namespace

TEST_F(TovelPlaybackTest, MeterObserversHearOfRunsAndGetEachPlayedFramesLevels)
{
    const auto& playback = library->Playback();
    ASSERT_EQ(playback->Initialize(project, shot), Err_None);
    MeterLog log;
    playback->AddMeterObserver(&log);
    playback->AddMeterObserver(&log); // once is enough

    // A played frame: the master and the one sound layer's track at the tone's half scale; a
    // frame before the layer: levels of silence.
    ASSERT_EQ(playback->PlayFrame(20), Err_None);
    ASSERT_EQ(playback->PlayFrame(5), Err_None);
    ASSERT_EQ(log.oneShots.size(), 2u);
    for (const AudioLevelRecord& record : {log.oneShots[0].master, log.oneShots[0].tracks.at(0)}) {
        EXPECT_EQ(record.status, 1);
        EXPECT_NEAR(record.left, 0.5f, 0.02f);
        EXPECT_NEAR(record.right, 0.5f, 0.02f);
        EXPECT_FALSE(record.clippedLeft || record.clippedRight);
    }
    ASSERT_EQ(log.oneShots[1].tracks.size(), 1u);
    EXPECT_EQ(log.oneShots[1].master.status, 1);
    EXPECT_EQ(log.oneShots[1].master.left, 0.0f);

    // Not playing: no levels.
    EXPECT_EQ(playback->CurrentPlaybackMetrics().master.status, 0);
    // A run: started with the frame period, the levels of what is heard, one stop.
    ASSERT_EQ(playback->PlayFromFrame(20, PlaybackDirection_Forward, 1, nullptr, nullptr), Err_None);
    for (int i = 0; i < 200 && playback->CurrentPlaybackMetrics().master.status == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const AudioMetrics heard = playback->CurrentPlaybackMetrics();
    EXPECT_EQ(heard.master.status, 1);
    EXPECT_NEAR(heard.master.left, 0.5f, 0.02f);
    playback->Stop();
    playback->Stop();
    EXPECT_EQ(log.Calls(), (std::vector<std::string>{"one-shot", "one-shot", "started 40", "stopped"}));

    // A run that reaches the end stops by itself, on the mix thread, once.
    ASSERT_EQ(playback->PlayFromFrame(97, PlaybackDirection_Forward, 1, nullptr, nullptr), Err_None);
    for (int i = 0; i < 400 && playback->IsPlaying(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(playback->IsPlaying());
    playback->Stop();
    EXPECT_EQ(log.Calls().size(), 6u);
    EXPECT_EQ(log.Calls().back(), "stopped");

    // Removed: told nothing more.
    playback->RemoveMeterObserver(&log);
    ASSERT_EQ(playback->PlayFrame(20), Err_None);
    EXPECT_EQ(log.oneShots.size(), 2u);
}

TEST_F(TovelPlaybackTest, TheMasterMeterShowsAMixAboveFullScaleAsClipped)
{
    // Three layers of the half-scale tone in phase: the mix peaks at 1.5.
    auto second = AssetLayer::Create(sound->ID(), L"Tone 2", 10, 60, false, true);
    second->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(second);
    auto third = AssetLayer::Create(sound->ID(), L"Tone 3", 10, 60, false, true);
    third->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(third);
    const auto& playback = library->Playback();
    ASSERT_EQ(playback->Initialize(project, shot), Err_None);
    MeterLog log;
    playback->AddMeterObserver(&log);
    output->ClearRecord();
    ASSERT_EQ(playback->PlayFrame(20), Err_None);
    ASSERT_EQ(log.oneShots.size(), 1u);
    const AudioMetrics& metrics = log.oneShots[0];
    ASSERT_EQ(metrics.tracks.size(), 3u);
    for (const AudioLevelRecord& track : metrics.tracks) {
        EXPECT_NEAR(track.left, 0.5f, 0.02f);
        EXPECT_FALSE(track.clippedLeft);
    }
    EXPECT_NEAR(metrics.master.left, 1.5f, 0.05f);
    EXPECT_TRUE(metrics.master.clippedLeft && metrics.master.clippedRight);
    // What is heard is limited to full scale.
    EXPECT_NEAR(output->Record().at(0).peak, 1.0f, 1e-6);
    playback->RemoveMeterObserver(&log);
}

namespace {

/// Checks every sample of block `index` of the record against `expected(position in the block)`
/// for both channels.
void ExpectBlock(const NullAudioOutput& output, std::size_t index, const std::function<float(int)>& expected)
{
    const std::vector<float> samples = output.RecordedSamples(index);
    ASSERT_EQ(samples.size(), std::size_t(1920 * 2));
    int wrong = 0;
    for (int i = 0; i < 1920; ++i) {
        const float want = expected(i);
        for (int c = 0; c < 2; ++c)
            if (std::abs(samples[std::size_t(i) * 2 + std::size_t(c)] - want) > 1e-4f && ++wrong <= 3)
                ADD_FAILURE() << "sample " << i << " channel " << c << ": " << samples[std::size_t(i) * 2 + c]
                              << " instead of " << want;
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace

// A shot's layer is heard at its "audioLevel" times its enabled Gain effects, silent while muted,
// sample for sample as the export's mix of the shot makes it.
TEST_F(TovelPlaybackTest, AShotIsHeardAtItsLayersLevelTimesItsGainsAsItsExportMixesIt)
{
    const auto layer = std::static_pointer_cast<AssetLayer>(shot->Layers().At(0));
    struct Case {
        float level;
        std::vector<float> gains;
        bool muted;
        double gain; // what the tone is heard at
    };
    const Case cases[] = {
        {0.0f, {}, false, 1.0},
        {-6.0f, {}, false, std::pow(10.0, -6.0 / 20.0)},
        {0.0f, {-3.0f}, false, std::pow(10.0, -3.0 / 20.0)},
        {-6.0f, {-3.0f, 2.0f}, false, std::pow(10.0, -7.0 / 20.0)},
        {-6.0f, {-3.0f}, true, 0.0},
    };
    output->SetKeepSamples(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " dB, " << c.gains.size() << " gains, muted " << c.muted);
        if (layer->Properties()->HasProperty("audioLevel"))
            layer->Properties()->SetStaticValue("audioLevel", PropertyValue(c.level));
        else
            layer->Properties()->CreateProperty("audioLevel", PropertyValue(c.level));
        layer->Dazezov().Clear();
        for (const float db : c.gains) {
            auto gain =
                EffectInstance::Create(BuiltIn2DPluginQvID::GainPluginID, EffectInstance::AudioEffect, 1, L"Gain");
            gain->Properties()->CreateProperty("gain", PropertyValue(db));
            layer->Dazezov().PushBack(gain);
        }
        layer->SetMuted(c.muted);
        const auto& playback = library->Playback();
        ASSERT_EQ(playback->Initialize(project, shot), Err_None);
        output->ClearRecord();
        ASSERT_EQ(playback->PlayFrame(20), Err_None);
        // Frame 20 is 10 frames into the layer, which plays the tone from its start.
        ExpectBlock(*output, 0, [&](int i) { return float(c.gain) * SineSample(10 * 1920 + i, 2.0); });

        // The export's mix of the shot: the same samples, as 16-bit values.
        TimelineAudioMix exported(48000, 25.0);
        exported.AddShot(*project, shot, MixPlacement{0.0, 0, 100, [](FrameNumber, float*, float*) {}, 1.0});
        std::vector<std::int16_t> pcm(1920 * 2);
        exported.Mix(20 * 1920, 1920, false, pcm.data());
        const std::vector<float> heard = output->RecordedSamples(0);
        int differ = 0;
        for (std::size_t k = 0; k < pcm.size(); ++k)
            differ += std::abs(pcm[k] - std::lround(heard[k] * 32767.0f)) > 1 ? 1 : 0;
        EXPECT_EQ(differ, 0) << "samples the export mixes otherwise";
    }
}

// A shot whose pre-render is ready with sound is heard from that sound, also where another shot
// or a sequence clip holds it; until it is ready, or when its audio has none, from its layers.
TEST_F(TovelPlaybackTest, AShotWithAReadyPreRenderIsHeardFromThePreRendersSound)
{
    const QString wav = folder.Path(QStringLiteral("prerender.wav"));
    WriteSineWav(wav, 4.0, 1000.0, 8191.0);
    auto audio = MediaAsset::Create(wav.toStdWString());
    audio->SetMediaInfo(false, true, 0, 0, 25.0, 100);
    auto silent = MediaAsset::Create(wav.toStdWString());
    silent->SetMediaInfo(true, false, 16, 16, 25.0, 100);
    // Another shot holds the shot from its frame 5.
    auto outer = CompositionAsset::Create(L"Outer", shot->Settings());
    project->Assets().All().PushBack(outer);
    auto holder = AssetLayer::Create(shot->ID(), L"Shot", 5, 100, true, true);
    holder->SetParentComposition(outer->ID(), std::static_pointer_cast<LayerContainer>(outer));
    outer->Layers().PushBack(holder);
    // And a sequence clip of the shot from frame 5.
    const auto& sequence = project->Sequence();
    sequence->InsertAudioTrack(sequence->AudioTracks().size(), AudioTrack::Create(L"A1"));
    auto clip = AssetAudioObject::Create(shot);
    clip->SetFrames(5, 100);
    clip->SetInstanceStart(0);
    sequence->AudioTracks().back()->InsertObject(clip);

    struct Case {
        const char* name;
        int state;
        std::shared_ptr<MediaAsset> sound;
        bool preRendered;
    };
    const Case cases[] = {
        {"ready", AssetProxy::ProxyState_Ready, audio, true},
        {"in progress", AssetProxy::ProxyState_InProgress, audio, false},
        {"ready without sound", AssetProxy::ProxyState_Ready, silent, false},
        {"no record", AssetProxy::ProxyState_None, nullptr, false},
    };
    output->SetKeepSamples(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.state == AssetProxy::ProxyState_None) {
            SetPreRender(*shot, nullptr);
        } else {
            auto record = AssetProxy::Create();
            record->SetState(c.state);
            record->SetAudioAsset(c.sound);
            SetPreRender(*shot, record);
        }
        const auto& playback = library->Playback();
        // The shot itself at frame 20, the outer shot and the sequence at their frame 25 (the
        // shot's 20).
        for (const char* played : {"the shot", "the outer shot", "the sequence"}) {
            SCOPED_TRACE(played);
            const std::string which = played;
            const Err ready = which == "the shot" ? playback->Initialize(project, shot)
                : which == "the outer shot"       ? playback->Initialize(project, outer)
                                                  : playback->Initialize(project, sequence);
            ASSERT_EQ(ready, Err_None);
            output->ClearRecord();
            ASSERT_EQ(playback->PlayFrame(which == "the shot" ? 20 : 25), Err_None);
            ExpectBlock(*output, 0, [&](int i) {
                // The pre-render from the shot's time 0; the layer from the shot's frame 10.
                return c.preRendered ? SineSample(20 * 1920 + i, 4.0, 1000.0, 8191.0) : SineSample(10 * 1920 + i, 2.0);
            });
        }
    }
    SetPreRender(*shot, nullptr);
}

// The shot mix over blocks that start and end inside frames: a layer that starts between two
// samples (at 29.97 frames a second), one that ends inside the block, a file that ends inside
// it, and a layer at double speed. Every sample is the tone at the file position the layer's
// placement gives, nothing outside the layer, and the layer's level record is the peak of what
// it added.
TEST(TimelineAudioMixTest, BlocksAcrossFramesAndEdgesHearEachSampleAtItsFilePosition)
{
    zdtest::TempFolder folder;
    const QString wav = folder.Path(QStringLiteral("tone.wav"));
    constexpr double seconds = 1.99; // 95520 samples: the file ends inside a frame
    WriteSineWav(wav, seconds);
    struct Case {
        const char* what;
        double rate;
        int layerStart;
        int layerEnd;
        double speed;
        std::int64_t blockStart;
        int count;
        std::int64_t firstHeard; // the layer's first and end mix samples
        std::int64_t endHeard;
        std::function<std::int64_t(std::int64_t)> position; // the file's sample heard at a mix sample
    };
    const Case cases[] = {
        {"the file ends inside the block", 25.0, 10, 80, 1.0, 59 * 1920 - 500, 1920, 19200, 153600,
         [](std::int64_t at) { return at - 19200; }},
        // Frame 1 starts at sample 1601.6, so sample 1602 is the layer's first and hears the
        // file's sample 0.
        {"the layer starts between samples", 30000.0 / 1001.0, 1, 40, 1.0, 1000, 3000, 1602, 64064,
         [](std::int64_t at) { return at - 1602; }},
        {"the layer ends inside the block", 25.0, 10, 20, 1.0, 20 * 1920 - 700, 1920, 19200, 38400,
         [](std::int64_t at) { return at - 19200; }},
        {"double speed", 25.0, 10, 80, 2.0, 20 * 1920 - 300, 1920, 19200, 153600,
         [](std::int64_t at) { return 2 * (at - 19200); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioVideoSettings settings;
        settings.SetFrameRate(c.rate);
        settings.SetFrameCount(100);
        auto project = Project::Create(settings);
        auto shot = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        auto sound = MediaAsset::Create(wav.toStdWString());
        sound->SetMediaInfo(false, true, 0, 0, c.rate, 60);
        project->Assets().All().PushBack(sound);
        auto layer = AssetLayer::Create(sound->ID(), L"Tone", c.layerStart, c.layerEnd, false, true);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        layer->Properties()->SetStaticValue("speed", PropertyValue(c.speed));
        shot->Layers().PushBack(layer);

        TimelineAudioMix mix(48000, c.rate);
        mix.AddShot(*project, shot, MixPlacement{0.0, 0, 100, [](FrameNumber, float*, float*) {}, 1.0});
        std::vector<float> block(std::size_t(c.count) * 2, 0.0f);
        std::vector<AudioLevelRecord> tracks;
        mix.MixInto(c.blockStart, c.count, block.data(), &tracks);

        float peak = 0.0f;
        int wrong = 0;
        for (int i = 0; i < c.count; ++i) {
            const std::int64_t at = c.blockStart + i;
            const bool heard = at >= c.firstHeard && at < c.endHeard;
            const float want = heard ? SineSample(c.position(at), seconds) : 0.0f;
            peak = std::max(peak, std::abs(want));
            for (int channel = 0; channel < 2; ++channel) {
                // The decoder's float of a 16-bit sample; the file's neighbouring samples differ
                // by far more, except where the tone's crest repeats one value.
                const float got = block[std::size_t(i) * 2 + std::size_t(channel)];
                if (std::abs(got - want) > 1e-6f && ++wrong <= 3)
                    ADD_FAILURE() << "mix sample " << at << " channel " << channel << ": " << got << " instead of "
                                  << want;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(peak, 0.4f) << "the case hears the tone";
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_EQ(tracks[0].status, 1);
        EXPECT_NEAR(tracks[0].left, peak, 1e-6f);
        EXPECT_NEAR(tracks[0].right, peak, 1e-6f);
    }
}
