#include "support/TempFolder.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"
#include "exporter/TimelineAudioMixer.h"
#include "exporter/writers/WAVExportDelegate.h"
#include "renderclient/Exporter.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kesp::ui::exporter;
using namespace kesp::ledra;

namespace {

/// Writes a sound from an FFmpeg source description (its lavfi "aevalsrc" filter) to `path`.
bool MakeSound(const QString& path, const QString& source)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", source, path});
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0;
}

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
        EXPECT_TRUE(MakeSound(wav, "aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*1000*t):s=48000:d=2"));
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

    /// Makes the sound `name` from the FFmpeg source (see MakeSound), a media of `frames` at 25 a
    /// second, and gives it to the layer at 0 dB; its path.
    QString UseSound(const QString& name, const QString& source, int frames)
    {
        const QString path = folder.Path(name);
        EXPECT_TRUE(MakeSound(path, source));
        auto sound = MediaAsset::Create(path.toStdWString());
        sound->SetMediaInfo(false, true, 0, 0, 25.0, frames);
        project->Assets().All().PushBack(sound);
        layer->SetAssetID(sound->ID());
        layer->Properties()->SetStaticValue("audioLevel", PropertyValue(0.0f));
        return path;
    }
};

constexpr int kSamples = 30 * 1920;

/// The mix of a whole 30-frame timeline at 48000 Hz.
std::vector<std::int16_t> MixAll(ExportAudioMixer& mixer)
{
    std::vector<std::int16_t> mixed(std::size_t(kSamples) * 2);
    EXPECT_EQ(mixer.GetSamples(0, kSamples, mixed.data(), mixed.size() * 2), kSamples);
    return mixed;
}

/// The largest magnitude of one channel (0 left, 1 right) from sample frame `from` on, as a
/// fraction of full scale.
double Peak(const std::vector<std::int16_t>& samples, int channel, std::size_t from = 0)
{
    int peak = 0;
    for (std::size_t i = from * 2 + std::size_t(channel); i < samples.size(); i += 2)
        peak = std::max(peak, std::abs(int(samples[i])));
    return peak / 32767.0;
}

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
    auto mixer = std::make_shared<TimelineAudioMixer>(s.project, s.shot, 48000, master);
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
    TimelineAudioMixer mixer(s.project, s.shot, 48000, nullptr);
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

TEST(ShotAudioExport, ALayerTrimmedIntoItsMediaPlaysFromThere)
{
    // A sound silent for its first second, then the tone (ffmpeg -f lavfi -i
    // "aevalsrc=if(gte(t\,1)\,0.5*sin(2*PI*1000*t)\,0):s=48000:d=2" late.wav); the layer starts
    // 25 of the media's frames (1 s at its 25 frames a second) into it.
    SoundShot s;
    s.UseSound("late.wav", "aevalsrc=if(gte(t\\,1)\\,0.5*sin(2*PI*1000*t)\\,0):s=48000:d=2", 50);
    {
        TimelineAudioMixer mixer(s.project, s.shot, 48000, nullptr);
        EXPECT_EQ(Peak(MixAll(mixer), 0), 0.0) << "untrimmed, the tone would start after the shot";
    }
    s.layer->SetAssetStartFrame(25);
    TimelineAudioMixer mixer(s.project, s.shot, 48000, nullptr);
    const std::vector<std::int16_t> heard = MixAll(mixer);
    for (std::size_t i = 0; i < 5 * 1920 * 2; ++i)
        ASSERT_EQ(heard[i], 0) << i;
    EXPECT_NEAR(Peak(heard, 0, 5 * 1920 + 48), 0.5, 0.005);
}

namespace {

/// A shot of the same settings with one layer showing another asset (a nested shot) from
/// `start` at `dB`.
std::shared_ptr<CompositionAsset> ShotHolding(SoundShot& s, const std::shared_ptr<AbstractAsset>& asset, int start,
                                              float dB)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(30);
    auto outer = CompositionAsset::Create(L"Outer", settings);
    s.project->Assets().All().PushBack(outer);
    auto layer = AssetLayer::Create(asset->ID(), L"Nested", start, 30, true, true);
    layer->Properties()->SetStaticValue("audioLevel", PropertyValue(dB));
    layer->SetParentComposition(outer->ID(), std::static_pointer_cast<LayerContainer>(outer));
    outer->Layers().PushBack(layer);
    return outer;
}

} // namespace

TEST(ShotAudioExport, ANestedShotIsHeardThroughTheLayerThatHoldsIt)
{
    // The tone layer (from frame 5 at -6 dB) inside a shot held from frame 10 at -6 dB sounds
    // like one layer from frame 15 at -12 dB.
    SoundShot s;
    auto outer = ShotHolding(s, s.shot, 10, -6.0f);
    TimelineAudioMixer nested(s.project, outer, 48000, nullptr);
    const std::vector<std::int16_t> heard = MixAll(nested);

    SoundShot flat;
    flat.layer->SetStartFrame(15);
    flat.layer->Properties()->SetStaticValue("audioLevel", PropertyValue(-12.0f));
    TimelineAudioMixer direct(flat.project, flat.shot, 48000, nullptr);
    EXPECT_EQ(heard, MixAll(direct));
    for (std::size_t i = 0; i < 15 * 1920 * 2; ++i)
        ASSERT_EQ(heard[i], 0) << i;
    EXPECT_NEAR(Peak(heard, 0, 16 * 1920), 0.5 * std::pow(10.0, -12.0 / 20.0), 0.005);

    // A muted holding layer silences the nested shot.
    outer->Layers().At(0)->SetMuted(true);
    nested.ResetMixSession();
    for (std::int16_t v : MixAll(nested))
        ASSERT_EQ(v, 0);
}

TEST(ShotAudioExport, AShotThatHoldsItselfIsHeardOnce)
{
    SoundShot s;
    auto self = AssetLayer::Create(s.shot->ID(), L"Itself", 0, 30, true, true);
    self->SetParentComposition(s.shot->ID(), std::static_pointer_cast<LayerContainer>(s.shot));
    s.shot->Layers().PushBack(self);
    TimelineAudioMixer mixer(s.project, s.shot, 48000, nullptr);
    const std::vector<std::int16_t> heard = MixAll(mixer);
    EXPECT_NEAR(Peak(heard, 0, 6 * 1920), 0.2506, 0.005);
}

// A layer plays its media from its asset start at its speed: at speed 2 the sound goes by twice
// as fast and is over in half the time. The exported file's samples are the media's, taken at
// asset start + elapsed time x speed.
TEST(ShotAudioExport, ALayerPlaysItsMediaAtItsSpeedFromItsAssetStart)
{
    struct Row {
        double speed;
        int assetStart; ///< in the media's frames, 25 a second
        std::size_t heardUntil; ///< the sample frame after the last one heard
    };
    // The layer starts at sample frame 9600 (frame 5); the one-second media has 48000 samples.
    const Row rows[] = {
        {2.0, 0, 9600 + 48000 / 2},
        {2.0, 5, 9600 + (48000 - 5 * 1920) / 2},
        {1.0, 5, 9600 + 48000 - 5 * 1920},
        {0.5, 5, std::size_t(kSamples)}, // outlasts the shot
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "speed " << row.speed << ", asset start " << row.assetStart);
        SoundShot s;
        const QString wav = s.UseSound("short.wav", "aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t):s=48000:d=1", 25);
        const std::vector<std::int16_t> media = ReadWav(wav);
        ASSERT_EQ(media.size(), 48000u * 2);
        s.layer->SetAssetStartFrame(row.assetStart);
        s.layer->Properties()->SetStaticValue("speed", PropertyValue(row.speed));

        const std::vector<std::int16_t> heard = Export(s, nullptr);
        ASSERT_EQ(heard.size(), std::size_t(kSamples) * 2);
        std::size_t lastHeard = 0;
        for (std::size_t k = 0; k < std::size_t(kSamples); ++k) {
            int expected = 0;
            if (k >= 9600) {
                const auto at = std::size_t(row.assetStart) * 1920 + std::size_t(std::floor((k - 9600) * row.speed));
                if (at < 48000)
                    expected = media[at * 2];
            }
            ASSERT_NEAR(heard[k * 2], expected, 1) << "sample frame " << k;
            ASSERT_NEAR(heard[k * 2 + 1], expected, 1) << "sample frame " << k;
            if (heard[k * 2] != 0)
                lastHeard = k;
        }
        EXPECT_NEAR(double(lastHeard + 1), double(row.heardUntil), 2.0);
    }
}

// A nested shot held at speed 2 plays its own layers twice as fast: its tone layer (shot frame
// 10 on, -6 dB) held from frame 10 at -6 dB sounds like one layer from frame 15 to 25 (the
// inner shot's end, reached twice as fast) at speed 2 and -12 dB.
TEST(ShotAudioExport, ANestedShotHeldAtSpeedPlaysItsLayersFaster)
{
    SoundShot s;
    s.layer->SetStartFrame(10);
    auto outer = ShotHolding(s, s.shot, 10, -6.0f);
    outer->Layers().At(0)->Properties()->SetStaticValue("speed", PropertyValue(2.0));
    TimelineAudioMixer nested(s.project, outer, 48000, nullptr);
    const std::vector<std::int16_t> heard = MixAll(nested);

    SoundShot flat;
    flat.layer->SetStartFrame(15);
    flat.layer->SetEndFrame(25);
    flat.layer->Properties()->SetStaticValue("audioLevel", PropertyValue(-12.0f));
    flat.layer->Properties()->SetStaticValue("speed", PropertyValue(2.0));
    TimelineAudioMixer direct(flat.project, flat.shot, 48000, nullptr);
    const std::vector<std::int16_t> expected = MixAll(direct);
    EXPECT_EQ(heard, expected);
    EXPECT_NEAR(Peak(heard, 0, 16 * 1920), 0.5 * std::pow(10.0, -12.0 / 20.0), 0.005);
}

namespace {

/// The sound shot's media on the editing sequence: track 1 plays it from frame 5 at -6 dB, as
/// the shot's layer does; track 2 from frame 0 at 0 dB.
struct SoundSequence : SoundShot {
    std::shared_ptr<EditorSequence> sequence;
    std::shared_ptr<AudioTrack> first;
    std::shared_ptr<AudioTrack> second;

    SoundSequence()
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(30);
        sequence = EditorSequence::Create(L"Sequence", settings);
        first = sequence->AudioTracks().front();
        second = AudioTrack::Create(sequence, L"Audio 2");
        sequence->InsertAudioTrack(1, second);
        const auto media = MediaOf(*this);
        Clip(first, media, 5, -6.0f);
        Clip(second, media, 0, 0.0f);
    }
    static std::shared_ptr<AbstractAsset> MediaOf(SoundShot& s)
    {
        return s.project->Assets().GetByID(s.layer->AssetID());
    }
    static void Clip(const std::shared_ptr<AudioTrack>& track, const std::shared_ptr<AbstractAsset>& asset, int start,
                     float dB)
    {
        auto clip = AssetAudioObject::Create(asset);
        clip->SetFrames(start, 30);
        clip->Properties()->SetStaticValue("audioLevel", PropertyValue(dB));
        track->InsertObject(clip);
    }
    std::vector<std::int16_t> Mix()
    {
        TimelineAudioMixer mixer(project, sequence, 48000, nullptr);
        return MixAll(mixer);
    }
};

std::vector<std::int16_t> ShotMix()
{
    SoundShot s;
    TimelineAudioMixer mixer(s.project, s.shot, 48000, nullptr);
    return MixAll(mixer);
}

} // namespace

TEST(SequenceAudioExport, TracksMuteAndSoloLikeTheMixerStrips)
{
    const std::vector<std::int16_t> firstAlone = ShotMix();
    struct Row {
        const char* name;
        std::function<void(SoundSequence&)> edit;
        bool firstOnly;
    };
    const Row rows[] = {
        {"second muted", [](SoundSequence& q) { q.second->SetMuted(true); }, true},
        {"first solo", [](SoundSequence& q) { q.first->SetSolo(true); }, true},
        {"first solo, second muted",
         [](SoundSequence& q) {
             q.first->SetSolo(true);
             q.second->SetMuted(true);
         },
         true},
        {"both solo",
         [](SoundSequence& q) {
             q.first->SetSolo(true);
             q.second->SetSolo(true);
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SoundSequence q;
        row.edit(q);
        const std::vector<std::int16_t> heard = q.Mix();
        if (row.firstOnly)
            EXPECT_EQ(heard, firstAlone);
        else
            EXPECT_NEAR(Peak(heard, 0, 6 * 1920), 0.5 * (1 + std::pow(10.0, -6.0 / 20.0)), 0.005);
    }
    // A solo track that is muted stays silent, and so does everything else.
    SoundSequence q;
    q.first->SetSolo(true);
    q.first->SetMuted(true);
    for (std::int16_t v : q.Mix())
        ASSERT_EQ(v, 0);
}

TEST(SequenceAudioExport, TrackLevelBalanceAndMasterScaleTheClips)
{
    struct Row {
        const char* name;
        std::function<void(SoundSequence&)> edit;
        double left;
        double right;
    };
    // The second track alone: the tone at half scale, then scaled as each row says.
    const Row rows[] = {
        {"as it is", [](SoundSequence&) {}, 0.5, 0.5},
        {"track at half volume", [](SoundSequence& q) { q.second->Properties()->SetStaticValue("volume", 0.5f); }, 0.25,
         0.25},
        {"balance fully left", [](SoundSequence& q) { q.second->Properties()->SetStaticValue("pan", -1.0f); }, 0.5,
         0.0},
        {"balance half right", [](SoundSequence& q) { q.second->Properties()->SetStaticValue("pan", 0.5f); }, 0.25,
         0.5},
        {"master at half volume",
         [](SoundSequence& q) { q.sequence->AudioMasterTrack()->Properties()->SetStaticValue("volume", 0.5f); }, 0.25,
         0.25},
        {"master muted", [](SoundSequence& q) { q.sequence->AudioMasterTrack()->SetMuted(true); }, 0.0, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SoundSequence q;
        q.first->SetMuted(true);
        row.edit(q);
        const std::vector<std::int16_t> heard = q.Mix();
        EXPECT_NEAR(Peak(heard, 0), row.left, 0.005);
        EXPECT_NEAR(Peak(heard, 1), row.right, 0.005);
    }
}

TEST(SequenceAudioExport, AClipOfAShotPlaysTheShotsSound)
{
    // A clip of the sound shot at frame 0 with its instance starting at frame 2, at 0 dB: the
    // shot's layer (frame 5, -6 dB) is heard from sequence frame 3.
    SoundSequence q;
    q.first->SetMuted(true);
    q.second->SetMuted(true);
    auto third = AudioTrack::Create(q.sequence, L"Audio 3");
    q.sequence->InsertAudioTrack(2, third);
    auto clip = AssetAudioObject::Create(q.shot);
    clip->SetFrames(0, 30);
    clip->SetInstanceStart(2);
    third->InsertObject(clip);
    const std::vector<std::int16_t> heard = q.Mix();

    SoundShot flat;
    flat.layer->SetStartFrame(3);
    flat.layer->SetEndFrame(28); // the shot's layer ends at its frame 30
    TimelineAudioMixer direct(flat.project, flat.shot, 48000, nullptr);
    EXPECT_EQ(heard, MixAll(direct));
}

TEST(SequenceAudioExport, AClipPlaysItsMediaAtItsSpeedFromItsInstanceStart)
{
    struct Row {
        double speed;
        int instanceStart; ///< sequence frames, 25 a second as the media's
        int crossings; ///< sign changes in the first half second: the heard pitch in Hz
    };
    // A 440 Hz tone heard at twice the speed is an 880 Hz tone, at half the speed 220 Hz.
    const Row rows[] = {{1.0, 0, 440}, {2.0, 0, 880}, {2.0, 5, 880}, {0.5, 5, 220}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "speed " << row.speed << ", instance start " << row.instanceStart);
        SoundSequence q;
        q.first->SetMuted(true);
        q.second->SetMuted(true);
        const QString wav = q.UseSound("tone.wav", "aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t):s=48000:d=3", 75);
        const std::vector<std::int16_t> media = ReadWav(wav);
        ASSERT_EQ(media.size(), 3u * 48000u * 2);
        auto third = AudioTrack::Create(q.sequence, L"Audio 3");
        q.sequence->InsertAudioTrack(2, third);
        auto clip = AssetAudioObject::Create(SoundSequence::MediaOf(q));
        clip->SetFrames(0, 30);
        clip->SetInstanceStart(row.instanceStart);
        clip->Properties()->SetStaticValue("speed", PropertyValue(row.speed));
        third->InsertObject(clip);

        const std::vector<std::int16_t> heard = q.Mix();
        ASSERT_EQ(heard.size(), std::size_t(kSamples) * 2);
        // Sample frame k of the sequence hears the media's frame (k + instance start) x speed.
        for (std::size_t k = 0; k < std::size_t(kSamples); ++k) {
            const auto at = std::size_t(std::floor((double(k) + row.instanceStart * 1920.0) * row.speed + 1e-6));
            const int expected = at < 3 * 48000 ? media[at * 2] : 0;
            ASSERT_NEAR(heard[k * 2], expected, 1) << "sample frame " << k;
        }
        int crossings = 0;
        for (std::size_t k = 1; k < 24000; ++k)
            if ((heard[(k - 1) * 2] < 0) != (heard[k * 2] < 0))
                ++crossings;
        EXPECT_NEAR(crossings, row.crossings, 3);
    }
}

// An audio transition between two clips crossfades them linearly over its frames: at sample
// frame k inside it (from sample s0 to s1) the incoming clip is heard at p = (k - s0 + 0.5) /
// (s1 - s0) and the outgoing one at 1 - p; the outgoing clip plays on past its end, the incoming
// one from before its start. A fade with one clip rises or falls alone.
TEST(SequenceAudioExport, AnAudioTransitionCrossfadesItsClipsLinearly)
{
    struct Row {
        const char* name;
        bool outgoing; // the clip of 0..15, playing a.wav from its start
        bool incoming; // the clip of 15..30, playing b.wav from 0.4 s (instance start 10)
        int length;
        int relativeStart;
        int first, end; // the frames the transition covers
    };
    const Row rows[] = {
        {"shared, centred on the cut", true, true, 10, -5, 10, 20},
        {"shared, before the cut", true, true, 6, -6, 9, 15},
        {"a fade-in", false, true, 10, 0, 15, 25},
        {"a fade-out", true, false, 10, 0, 5, 15},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SoundSequence q;
        q.first->SetMuted(true);
        q.second->SetMuted(true);
        const QString aPath = q.UseSound("a.wav", "aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t):s=48000:d=3", 75);
        const QString bPath = q.UseSound("b.wav", "aevalsrc=0.4*sin(2*PI*1000*t)|0.4*sin(2*PI*1000*t):s=48000:d=3", 75);
        const std::vector<std::int16_t> a = ReadWav(aPath);
        const std::vector<std::int16_t> b = ReadWav(bPath);
        ASSERT_EQ(a.size(), 3u * 48000u * 2);
        ASSERT_EQ(b.size(), 3u * 48000u * 2);
        std::shared_ptr<AbstractAsset> aMedia, bMedia;
        for (const auto& asset : q.project->Assets().All()) {
            if (const auto media = std::dynamic_pointer_cast<MediaAsset>(asset)) {
                if (QString::fromStdWString(media->Filename()) == aPath)
                    aMedia = media;
                if (QString::fromStdWString(media->Filename()) == bPath)
                    bMedia = media;
            }
        }
        ASSERT_TRUE(aMedia && bMedia);
        auto third = AudioTrack::Create(q.sequence, L"Audio 3");
        q.sequence->InsertAudioTrack(2, third);
        std::shared_ptr<AssetAudioObject> out, in;
        if (row.outgoing) {
            out = AssetAudioObject::Create(aMedia);
            out->SetFrames(0, 15);
            third->InsertObject(out);
        }
        if (row.incoming) {
            in = AssetAudioObject::Create(bMedia);
            in->SetFrames(15, 30);
            in->SetInstanceStart(10);
            third->InsertObject(in);
        }
        third->AddTransition(Transition::Create(BuiltIn2DPluginQvID::CrossfadePluginID, Transition::AudioTransition,
                                                row.length, row.relativeStart),
                             out, in);

        const std::vector<std::int16_t> heard = q.Mix();
        ASSERT_EQ(heard.size(), std::size_t(kSamples) * 2);
        const double s0 = row.first * 1920.0;
        const double s1 = row.end * 1920.0;
        for (std::size_t k = 0; k < std::size_t(kSamples); ++k) {
            const bool inside = double(k) >= s0 && double(k) < s1;
            const double p = inside ? (double(k) - s0 + 0.5) / (s1 - s0) : 0.0;
            double expected = 0.0;
            // The outgoing clip: its own frames, and on through a shared transition.
            if (out && (k < 15 * 1920 || (in && inside)))
                expected += (inside ? 1.0 - p : 1.0) * a[k * 2];
            // The incoming clip, its media 10 frames in at its start: from a shared transition's start.
            if (in && (k >= 15 * 1920 || (out && inside)))
                expected += (inside ? p : 1.0) * b[(k - 15 * 1920 + 10 * 1920) * 2];
            ASSERT_NEAR(heard[k * 2], expected, 2) << "sample frame " << k;
        }
    }
}

TEST(SequenceAudioExport, TheExporterOfASequenceWritesItsMix)
{
    SoundSequence q;
    const QString path = q.folder.Path("sequence.wav");
    auto delegate = std::make_shared<WAVExportDelegate>(ExportDelegate::OutputFile{path, 0}, 8);
    auto tovel = kesp::tovel::Tovel::Create();
    auto exporter = Exporter::Create(q.project, q.sequence, delegate, nullptr, tovel);
    QString error;
    ASSERT_TRUE(exporter->Begin(&error));
    for (int frame = 0; frame < 30; ++frame)
        ASSERT_TRUE(exporter->RenderFrame(frame, false, &error)) << error.toStdString();
    ASSERT_TRUE(exporter->Finish(&error)) << error.toStdString();
    EXPECT_EQ(delegate->Finish(), 0);
    EXPECT_EQ(ReadWav(path), q.Mix());
}
