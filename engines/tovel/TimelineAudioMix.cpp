#include "engines/tovel/TimelineAudioMix.h"

#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/tovel/AudioFileDecoder.h"
#include "engines/tovel/StereoBlock.h"

#include <boost/variant/get.hpp>

#include <algorithm>
#include <cmath>

namespace kesp::tovel {
namespace {

// Times computed from frame counts land a hair off whole frames; this much is taken as none.
constexpr double kFrameEpsilon = 1e-6;

float FloatValue(const ledra::PropertyManager& properties, const char* key, ledra::TimeMs time, float otherwise)
{
    if (!properties.HasProperty(key))
        return otherwise;
    const ledra::PropertyValue value = properties.ValueAtTime(key, time);
    const float* f = boost::get<float>(&value);
    return f ? *f : otherwise;
}

/// The product of the layer's enabled "Gain" audio effects at its time `time`: 10^(dB / 20) each.
float EffectGain(const ledra::AbstractLayer& layer, ledra::TimeMs time)
{
    float gain = 1.0f;
    for (const auto& effect : layer.Dazezov()) {
        if (!effect || !effect->Enabled() || effect->PluginType() != ledra::EffectInstance::AudioEffect
            || effect->PluginID() != ledra::BuiltIn2DPluginQvID::GainPluginID)
            continue;
        gain *= TimelineAudioMix::DecibelsToGain(FloatValue(*effect->Properties(), "gain", time, 0.0f));
    }
    return gain;
}

/// The audio file of the shot's ready pre-render, empty when it has none with sound.
QString PreRenderAudio(const ledra::CompositionAsset& shot)
{
    const std::shared_ptr<ledra::AssetProxy> record = ledra::PreRenderOf(shot);
    if (!record || record->State() != ledra::AssetProxy::ProxyState_Ready)
        return {};
    const std::shared_ptr<ledra::MediaAsset>& audio = record->AudioAsset();
    if (!audio || !audio->HasAudio())
        return {};
    return QString::fromStdWString(audio->IsMerged() ? audio->MergedAudioFilename() : audio->Filename());
}

/// A track's level: "audioLevel" in dB, or the linear "volume" of tracks that carry that instead.
float TrackLevel(const ledra::PropertyManager& properties, ledra::TimeMs time)
{
    if (properties.HasProperty("audioLevel"))
        return TimelineAudioMix::DecibelsToGain(FloatValue(properties, "audioLevel", time, 0.0f));
    return FloatValue(properties, "volume", time, 1.0f);
}

/// A track's balance: "stereoBalance", or "pan" on tracks that carry that instead.
float TrackBalance(const ledra::PropertyManager& properties, ledra::TimeMs time)
{
    if (properties.HasProperty("stereoBalance"))
        return FloatValue(properties, "stereoBalance", time, 0.0f);
    return FloatValue(properties, "pan", time, 0.0f);
}

/// The rate an asset's own frames count in, as the renderer counts them: a shot's, a media
/// file's, else `otherwise`.
double AssetRate(const ledra::AbstractAsset& asset, double otherwise)
{
    double rate = 0;
    if (const auto* shot = dynamic_cast<const ledra::CompositionAsset*>(&asset))
        rate = shot->Settings().FrameRate();
    else if (const auto* media = dynamic_cast<const ledra::MediaAsset*>(&asset))
        rate = media->FrameRate();
    return rate > 0 ? rate : otherwise;
}

/// The clip's audio transition on one side (`incoming` or outgoing), if it has one that lasts.
const ledra::Transition* AudioTransition(const ledra::AbstractSequenceObject& clip, bool incoming)
{
    const auto& transition = incoming ? clip.IncomingTransition() : clip.OutgoingTransition();
    return transition && transition->PluginType() == ledra::Transition::AudioTransition && transition->Length() > 0
        ? transition.get()
        : nullptr;
}

/// The frames a clip is heard over: its own, and the part of a crossfade with a neighbour that
/// lies beyond them (the outgoing clip plays on into the incoming one, which starts early).
void HeardSpan(const ledra::AbstractSequenceObject& clip, ledra::FrameNumber* first, ledra::FrameNumber* end)
{
    *first = clip.StartFrame();
    *end = clip.EndFrame();
    const ledra::Transition* in = AudioTransition(clip, true);
    if (in && in->FromObject())
        *first = std::min(*first, in->StartFrame());
    const ledra::Transition* out = AudioTransition(clip, false);
    if (out && out->ToObject())
        *end = std::max(*end, out->EndFrame());
}

} // namespace

struct TimelineAudioMix::Source {
    QString path;
    double startSample = 0; ///< the mix sample at which the file's first sample plays
    double speed = 1.0; ///< the file's samples a mix sample
    ledra::FrameNumber firstFrame = 0;
    ledra::FrameNumber endFrame = 0;
    MixGains gains;
    int track = -1; ///< the level track it counts in, -1 for none
    /// Stereo at the mix's rate; null until first heard.
    std::shared_ptr<const std::vector<float>> samples;
};

struct TimelineAudioMix::ClipSounds {
    /// What the sounds were made from: when any of it changes they are made again.
    std::shared_ptr<ledra::AbstractSequenceObject> clip;
    const ledra::AbstractSequenceTrack* track = nullptr;
    ledra::FrameNumber start = 0;
    ledra::FrameNumber end = 0;
    ledra::FrameNumber heardFirst = 0;
    ledra::FrameNumber heardEnd = 0;
    ledra::FrameNumber instanceStart = 0;
    double speed = 1.0;
    qvtl::QvID asset = qvtl::QvID::Null();
    Sources sources;
};

TimelineAudioMix::TimelineAudioMix(int sampleRate, double frameRate, std::shared_ptr<DecodedCache> cache)
    : m_sampleRate(sampleRate)
    , m_frameRate(frameRate)
    , m_cache(cache ? std::move(cache) : std::make_shared<DecodedCache>())
{
}

TimelineAudioMix::~TimelineAudioMix() = default;

void TimelineAudioMix::Silence(std::vector<float>& samples, std::size_t count)
{
    samples.resize(count);
    std::fill(samples.begin(), samples.end(), 0.0f);
}

float TimelineAudioMix::DecibelsToGain(float dB) { return std::pow(10.0f, dB / 20.0f); }

void TimelineAudioMix::BalanceGains(float balance, float* left, float* right)
{
    const float b = std::clamp(balance, -1.0f, 1.0f);
    *left = std::min(1.0f, 1.0f - b);
    *right = std::min(1.0f, 1.0f + b);
}

void TimelineAudioMix::Clear()
{
    m_sources.clear();
    m_trackSources.clear();
    m_trackCount = 0;
    m_clips.clear();
    m_sequence.reset();
    m_project.reset();
}

void TimelineAudioMix::AddMedia(Sources& into, const QString& path, double startSeconds, double speed,
                                ledra::FrameNumber firstFrame, ledra::FrameNumber endFrame, MixGains gains, int track)
{
    if (firstFrame >= endFrame)
        return;
    auto source = std::make_unique<Source>();
    source->path = path;
    source->startSample = startSeconds * m_sampleRate;
    source->speed = speed;
    source->firstFrame = firstFrame;
    source->endFrame = endFrame;
    source->gains = std::move(gains);
    source->track = track;
    into.push_back(std::move(source));
}

void TimelineAudioMix::AddFile(const QString& path, ledra::FrameNumber firstFrame, ledra::FrameNumber endFrame)
{
    m_trackSources.clear();
    const int track = m_trackCount++;
    AddMedia(
        m_sources, path, 0.0, 1.0, firstFrame, endFrame, [](ledra::FrameNumber, float*, float*) {}, track);
}

void TimelineAudioMix::AddShot(const ledra::Project& project, const std::shared_ptr<ledra::CompositionAsset>& shot,
                               const MixPlacement& placement, bool ownPreRender)
{
    m_trackSources.clear();
    AddShotTo(m_sources, project, shot, placement, ownPreRender, -1);
}

void TimelineAudioMix::AddShotTo(Sources& into, const ledra::Project& project,
                                 const std::shared_ptr<ledra::CompositionAsset>& shot, const MixPlacement& placement,
                                 bool ownPreRender, int track)
{
    struct Pending {
        std::shared_ptr<ledra::CompositionAsset> shot;
        MixPlacement placement;
        std::vector<const ledra::CompositionAsset*> chain; ///< the shots that hold this one, itself last
        bool preRendered; ///< whether a ready pre-render stands in for the shot's layers
        int track; ///< -1: each layer a track of its own
    };
    if (!shot)
        return;
    std::vector<Pending> pending{{shot, placement, {shot.get()}, ownPreRender, track}};
    const double mixRate = m_frameRate;
    const auto toFrame = [mixRate](double seconds) {
        return ledra::FrameNumber(std::ceil(seconds * mixRate - kFrameEpsilon));
    };
    while (!pending.empty()) {
        Pending item = std::move(pending.back());
        pending.pop_back();
        const double shotRate = item.shot->Settings().FrameRate();
        const double outerSpeed = item.placement.speed;
        if (!(shotRate > 0) || !(outerSpeed > 0))
            continue;
        if (item.preRendered) {
            const QString preRender = PreRenderAudio(*item.shot);
            if (!preRender.isEmpty()) {
                const int heardIn = item.track >= 0 ? item.track : m_trackCount++;
                AddMedia(into, preRender, item.placement.offsetSeconds, outerSpeed, item.placement.firstFrame,
                         item.placement.endFrame, item.placement.gains, heardIn);
                continue;
            }
        }
        for (const auto& layer : item.shot->Layers()) {
            auto assetLayer = std::dynamic_pointer_cast<ledra::AssetLayer>(layer);
            if (!assetLayer)
                continue;
            const auto asset = project.Assets().GetByID(assetLayer->AssetID());
            const auto media = std::dynamic_pointer_cast<ledra::MediaAsset>(asset);
            const auto nested = std::dynamic_pointer_cast<ledra::CompositionAsset>(asset);
            if (!(media && media->HasAudio()) && !nested)
                continue;
            const double offset = item.placement.offsetSeconds;
            // Exported times of the layer's ends.
            const double layerStart = offset + assetLayer->StartFrame() / shotRate / outerSpeed;
            const double layerEnd = offset + assetLayer->EndFrame() / shotRate / outerSpeed;
            // The asset plays from its own start frame at the layer's start, at the layer's speed
            // on top of the shot's own.
            const double speed = outerSpeed * assetLayer->Speed();
            const double startSeconds =
                layerStart - assetLayer->AssetStartFrame() / AssetRate(*asset, shotRate) / speed;
            const ledra::FrameNumber first = std::max(item.placement.firstFrame, toFrame(layerStart));
            const ledra::FrameNumber end = std::min(item.placement.endFrame, toFrame(layerEnd));
            if (first >= end)
                continue;
            const int heardIn = item.track >= 0 ? item.track : m_trackCount++;
            MixGains outer = item.placement.gains;
            MixGains gains = [outer, assetLayer, shotRate, offset, outerSpeed, mixRate](ledra::FrameNumber frame,
                                                                                        float* left, float* right) {
                if (assetLayer->IsMuted()) {
                    *left = *right = 0.0f;
                    return;
                }
                outer(frame, left, right);
                const auto shotFrame =
                    ledra::FrameNumber(std::floor((frame / mixRate - offset) * outerSpeed * shotRate + kFrameEpsilon));
                const ledra::TimeMs time = assetLayer->GlobalFrameToRelativeTime(shotFrame, shotRate);
                const float gain = DecibelsToGain(FloatValue(*assetLayer->Properties(), "audioLevel", time, 0.0f))
                    * EffectGain(*assetLayer, time);
                *left *= gain;
                *right *= gain;
            };
            if (media) {
                AddMedia(into, QString::fromStdWString(media->Filename()), startSeconds, speed, first, end,
                         std::move(gains), heardIn);
                continue;
            }
            const bool holdsItself = std::find(item.chain.begin(), item.chain.end(), nested.get()) != item.chain.end();
            if (holdsItself || int(item.chain.size()) > kMaxNesting)
                continue;
            Pending inner{nested, MixPlacement{startSeconds, first, end, std::move(gains), speed}, item.chain, true,
                          heardIn};
            inner.chain.push_back(nested.get());
            pending.push_back(std::move(inner));
        }
    }
}

void TimelineAudioMix::AddSequence(std::shared_ptr<const ledra::Project> project,
                                   std::shared_ptr<const ledra::EditorSequence> sequence)
{
    m_clips.clear();
    m_project = std::move(project);
    m_sequence = m_project ? std::move(sequence) : nullptr;
}

const TimelineAudioMix::Sources& TimelineAudioMix::SoundsOf(
    const std::shared_ptr<ledra::AbstractSequenceObject>& object,
    const std::shared_ptr<ledra::AbstractSequenceTrack>& track)
{
    static const Sources none;
    const auto clip = std::dynamic_pointer_cast<ledra::AssetAudioObject>(object);
    if (!clip)
        return none;
    ledra::FrameNumber heardFirst = 0;
    ledra::FrameNumber heardEnd = 0;
    HeardSpan(*clip, &heardFirst, &heardEnd);
    auto& cached = m_clips[clip.get()];
    if (cached && cached->clip == object && cached->track == track.get() && cached->start == clip->StartFrame()
        && cached->end == clip->EndFrame() && cached->heardFirst == heardFirst && cached->heardEnd == heardEnd
        && cached->instanceStart == clip->InstanceStart() && cached->speed == clip->Speed()
        && cached->asset == clip->AssetID())
        return cached->sources;
    cached = std::make_unique<ClipSounds>();
    cached->clip = object;
    cached->track = track.get();
    cached->start = clip->StartFrame();
    cached->end = clip->EndFrame();
    cached->heardFirst = heardFirst;
    cached->heardEnd = heardEnd;
    cached->instanceStart = clip->InstanceStart();
    cached->speed = clip->Speed();
    cached->asset = clip->AssetID();
    const auto asset = m_project->Assets().GetByID(clip->AssetID());
    const auto media = std::dynamic_pointer_cast<ledra::MediaAsset>(asset);
    const auto nested = std::dynamic_pointer_cast<ledra::CompositionAsset>(asset);
    if (!(media && media->HasAudio()) && !nested)
        return cached->sources;
    // The track's own gains (level and balance, times the master's level) are applied to the
    // track's sum; a clip's sounds carry the clip's level only.
    const double rate = m_frameRate;
    MixGains gains = [clip, rate](ledra::FrameNumber frame, float* left, float* right) {
        const float gain = DecibelsToGain(
            FloatValue(*clip->Properties(), "audioLevel", clip->GlobalFrameToRelativeTime(frame, rate), 0.0f));
        *left *= gain;
        *right *= gain;
    };
    // As the picture does: the instance start counts sequence frames, and the clip's frames
    // and its instance start go through its speed together, so at the clip's start the
    // source is at instanceStart x speed / rate seconds and runs `speed` times as fast.
    const double speed = clip->Speed();
    const double startSeconds = (clip->StartFrame() - clip->InstanceStart()) / rate;
    if (media) {
        AddMedia(cached->sources, QString::fromStdWString(media->Filename()), startSeconds, speed, heardFirst, heardEnd,
                 std::move(gains));
    } else {
        AddShotTo(cached->sources, *m_project, nested,
                  MixPlacement{startSeconds, heardFirst, heardEnd, std::move(gains), speed}, true, 0);
    }
    return cached->sources;
}

ledra::FrameNumber TimelineAudioMix::FrameOf(std::int64_t at) const
{
    return ledra::FrameNumber(std::floor(double(at) * m_frameRate / m_sampleRate));
}

void TimelineAudioMix::FindFrames(std::int64_t start, int count)
{
    m_frames.clear();
    // `FrameOf` never falls as the sample grows, so each frame's samples are one run: its end
    // is guessed from the rates and then moved to where the frame changes.
    for (int begin = 0; begin < count;) {
        const ledra::FrameNumber frame = FrameOf(start + begin);
        const double guess = std::ceil(double(frame + 1) * m_sampleRate / m_frameRate) - double(start);
        int end = guess < double(count) ? std::max(begin + 1, int(guess)) : count;
        while (end > begin + 1 && FrameOf(start + end - 1) != frame)
            --end;
        while (end < count && FrameOf(start + end) == frame)
            ++end;
        m_frames.push_back({frame, begin, end});
        begin = end;
    }
}

namespace {

/// Whether the file positions floor((at - `startSample`) x `speed` + 1e-6) of the mix samples
/// `first` to `last` are those of `first` (in `*position`) plus one per sample. That is so at
/// unit speed when `startSample` is whole, or when rounding cannot carry any of them over a whole
/// number: the computed value is off from the exact one by less than a unit in the last place
/// of `magnitude`, and all the exact values share one fraction.
bool PositionsRunOneByOne(double startSample, double speed, std::int64_t first, std::int64_t last,
                          std::int64_t* position)
{
    if (speed != 1.0)
        return false;
    const double magnitude =
        2.0 * std::max({std::abs(double(first)), std::abs(double(last)), std::abs(startSample)}) + 2.0;
    if (!(magnitude < 0x1p52))
        return false;
    if (startSample == std::floor(startSample)) {
        *position = first - std::int64_t(startSample);
        return true;
    }
    const double x = (double(first) - startSample) * speed + 1e-6;
    const double whole = std::floor(x);
    const double fraction = x - whole;
    const double margin = 4.0 * (std::nextafter(magnitude, HUGE_VAL) - magnitude);
    if (!(fraction >= margin && fraction <= 1.0 - margin))
        return false;
    *position = std::int64_t(whole);
    return true;
}

} // namespace

void TimelineAudioMix::MixSource(Source& source, std::int64_t start, float* mix, StereoPeaks* peaks)
{
    for (const FrameSpan& span : m_frames) {
        if (span.frame < source.firstFrame || span.frame >= source.endFrame)
            continue;
        float left = 1.0f;
        float right = 1.0f;
        source.gains(span.frame, &left, &right);
        if (left == 0.0f && right == 0.0f)
            continue; // muted: nothing to hear, nothing to decode
        if (!source.samples) {
            auto& decoded = (*m_cache)[{source.path, m_sampleRate}];
            if (!decoded)
                decoded = std::make_shared<const std::vector<float>>(
                    AudioFileDecoder::DecodeStereo(source.path, m_sampleRate));
            source.samples = decoded;
        }
        const std::vector<float>& samples = *source.samples;
        const auto pairs = std::int64_t(samples.size() / 2);
        std::int64_t position = 0;
        if (PositionsRunOneByOne(source.startSample, source.speed, start + span.begin, start + span.end - 1,
                                 &position)) {
            // The file's samples position, position + 1, ... from the span's first; those
            // outside the file are not heard.
            const auto from = int(std::clamp<std::int64_t>(span.begin - position, span.begin, span.end));
            const auto to = int(std::clamp<std::int64_t>(span.begin + (pairs - position), from, span.end));
            if (from < to)
                AddScaledStereo(samples.data() + 2 * (position + (from - span.begin)), std::size_t(to - from) * 2, left,
                                right, mix + std::size_t(from) * 2, peaks);
            continue;
        }
        for (int i = span.begin; i < span.end; ++i) {
            // The file's sample heard now: at its speed from its start.
            const auto at = double(start + i);
            const auto heard = std::int64_t(std::floor((at - source.startSample) * source.speed + 1e-6));
            if (heard < 0 || heard >= pairs)
                continue;
            const float heardLeft = left * samples[std::size_t(heard) * 2];
            const float heardRight = right * samples[std::size_t(heard) * 2 + 1];
            mix[std::size_t(i) * 2] += heardLeft;
            mix[std::size_t(i) * 2 + 1] += heardRight;
            if (peaks) {
                peaks->left = std::max(peaks->left, std::abs(heardLeft));
                peaks->right = std::max(peaks->right, std::abs(heardRight));
            }
        }
    }
}

double TimelineAudioMix::FadeProgress(std::int64_t sample, double firstSample, double endSample)
{
    if (!(endSample > firstSample))
        return 1.0;
    return std::clamp((double(sample) - firstSample + 0.5) / (endSample - firstSample), 0.0, 1.0);
}

void TimelineAudioMix::ApplyFades(const ledra::Transition* incoming, const ledra::Transition* outgoing,
                                  std::int64_t start, int count, float* samples) const
{
    const double perFrame = m_sampleRate / m_frameRate;
    for (const ledra::Transition* transition : {incoming, outgoing}) {
        if (!transition)
            continue;
        const double first = transition->StartFrame() * perFrame;
        const double end = transition->EndFrame() * perFrame;
        for (int i = 0; i < count; ++i) {
            const std::int64_t at = start + i;
            if (double(at) < first || double(at) >= end)
                continue;
            const double p = FadeProgress(at, first, end);
            const auto gain = float(transition == incoming ? p : 1.0 - p);
            samples[std::size_t(i) * 2] *= gain;
            samples[std::size_t(i) * 2 + 1] *= gain;
        }
    }
}

void TimelineAudioMix::MixInto(std::int64_t start, int count, float* mix, std::vector<AudioLevelRecord>* tracks)
{
    if (count <= 0 || !(m_frameRate > 0) || m_sampleRate <= 0)
        return;
    FindFrames(start, count);
    if (!tracks || m_sequence) {
        for (const auto& source : m_sources)
            MixSource(*source, start, mix);
    } else {
        // Each track's own sound, measured as it is added: a track of one sound straight from
        // its file, one of several (a nested shot's) summed first.
        if (m_trackSources.size() != std::size_t(m_trackCount)) {
            m_trackSources.assign(std::size_t(m_trackCount), {});
            for (const auto& source : m_sources)
                if (source->track >= 0 && source->track < m_trackCount)
                    m_trackSources[std::size_t(source->track)].push_back(source.get());
        }
        for (const auto& source : m_sources)
            if (source->track < 0)
                MixSource(*source, start, mix);
        tracks->clear();
        for (const std::vector<Source*>& sources : m_trackSources) {
            if (sources.size() == 1) {
                StereoPeaks peaks;
                MixSource(*sources.front(), start, mix, &peaks);
                tracks->push_back(StereoLevels(peaks.left, peaks.right));
                continue;
            }
            Silence(m_trackSound, std::size_t(count) * 2);
            for (Source* source : sources)
                MixSource(*source, start, m_trackSound.data());
            tracks->push_back(AddStereoMeasured(m_trackSound.data(), std::size_t(count), mix));
        }
    }
    if (!m_sequence)
        return;
    const auto& audioTracks = m_sequence->AudioTracks();
    if (tracks) {
        tracks->assign(audioTracks.size(), AudioLevelRecord());
        for (AudioLevelRecord& record : *tracks)
            record.status = 1;
    }
    const std::shared_ptr<ledra::AudioTrack>& master = m_sequence->AudioMasterTrack();
    if (master && master->IsMuted())
        return;
    const bool anySolo = std::any_of(audioTracks.begin(), audioTracks.end(),
                                     [](const auto& track) { return !track->IsMaster() && track->IsSolo(); });
    // The sequence frames the block meets.
    const auto first = ledra::FrameNumber(std::floor(double(start) * m_frameRate / m_sampleRate));
    const auto last = ledra::FrameNumber(std::floor(double(start + count - 1) * m_frameRate / m_sampleRate)) + 1;
    std::vector<float>& own = m_own;
    std::vector<float>& faded = m_faded;
    for (std::size_t index = 0; index < audioTracks.size(); ++index) {
        const std::shared_ptr<ledra::AudioTrack>& track = audioTracks[index];
        if (track->IsMaster() || track->IsMuted() || (anySolo && !track->IsSolo()))
            continue;
        auto clips = track->Objects().FindInRange(first, last);
        if (clips.empty())
            continue;
        // A crossfade under the block is heard from both of its clips, also where one of them
        // lies outside the block.
        const std::size_t found = clips.size();
        for (std::size_t k = 0; k < found; ++k) {
            for (const bool incoming : {true, false}) {
                const ledra::Transition* transition = AudioTransition(*clips[k], incoming);
                if (!transition || transition->StartFrame() >= last || transition->EndFrame() <= first)
                    continue;
                auto partner = incoming ? transition->FromObject() : transition->ToObject();
                if (partner && std::find(clips.begin(), clips.end(), partner) == clips.end())
                    clips.push_back(std::move(partner));
            }
        }
        Silence(own, std::size_t(count) * 2);
        for (const auto& clip : clips) {
            const ledra::Transition* fades[2] = {AudioTransition(*clip, true), AudioTransition(*clip, false)};
            if (!fades[0] && !fades[1]) {
                for (const auto& source : SoundsOf(clip, track))
                    MixSource(*source, start, own.data());
                continue;
            }
            Silence(faded, std::size_t(count) * 2);
            for (const auto& source : SoundsOf(clip, track))
                MixSource(*source, start, faded.data());
            ApplyFades(fades[0], fades[1], start, count, faded.data());
            for (std::size_t k = 0; k < faded.size(); ++k)
                own[k] += faded[k];
        }
        // The track's level and balance, times the master's level, frame by frame.
        for (const FrameSpan& span : m_frames) {
            const ledra::TimeMs time = ledra::KespTime::FrameToMilliseconds(span.frame, m_frameRate);
            float level = TrackLevel(*track->Properties(), time);
            if (master)
                level *= TrackLevel(*master->Properties(), time);
            float left = 1.0f;
            float right = 1.0f;
            BalanceGains(TrackBalance(*track->Properties(), time), &left, &right);
            left *= level;
            right *= level;
            for (int i = span.begin; i < span.end; ++i) {
                own[std::size_t(i) * 2] *= left;
                own[std::size_t(i) * 2 + 1] *= right;
            }
        }
        if (tracks) {
            (*tracks)[index] = AddStereoMeasured(own.data(), std::size_t(count), mix);
            continue;
        }
        for (std::size_t k = 0; k < own.size(); ++k)
            mix[k] += own[k];
    }
}

void TimelineAudioMix::Mix(std::int64_t start, int count, bool silent, std::int16_t* out)
{
    std::vector<float> mix(std::size_t(std::max(count, 0)) * 2, 0.0f);
    if (!silent)
        MixInto(start, count, mix.data());
    for (std::size_t i = 0; i < mix.size(); ++i)
        out[i] = std::int16_t(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f));
}

} // namespace kesp::tovel
