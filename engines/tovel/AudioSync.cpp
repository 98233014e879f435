#include "engines/tovel/AudioSync.h"

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/tovel/AudioFileDecoder.h"

#include <fftw3.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace kesp::tovel {

namespace {

/// The rate the sound is compared at: speech and most recorded events carry their shape below
/// 4 kHz, and a sample of 1/8000 s is still far finer than a frame.
constexpr int kAnalysisRate = 8000;

/// FFTW's planner is not safe to call from two threads at once; executing plans is.
std::mutex& PlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

/// The sound of `asset` as one channel at `rate`.
std::vector<float> DecodeMono(const ledra::MediaAsset& asset, int rate, std::atomic<bool>* cancel)
{
    const bool merged = asset.IsMerged();
    const QString path = QString::fromStdWString(merged ? asset.MergedAudioFilename() : asset.Filename());
    const int stream = merged ? 0 : static_cast<int>(asset.AudioStreamIndex());
    std::vector<float> mono;
    QString error;
    const bool decoded = AudioFileDecoder::Decode(
        path, stream, rate,
        [&mono, cancel](const float* samples, int frames, int channels) {
            if (Cancelled(cancel))
                return false;
            const std::size_t start = mono.size();
            mono.resize(start + std::size_t(frames));
            float* out = mono.data() + start;
            if (channels == 1) {
                std::copy(samples, samples + frames, out);
                return true;
            }
            const float scale = 1.0f / float(channels);
            for (int i = 0; i < frames; ++i) {
                float sum = 0.0f;
                for (int c = 0; c < channels; ++c)
                    sum += samples[std::size_t(i) * channels + c];
                out[i] = sum * scale;
            }
            return true;
        },
        nullptr, &error);
    if (!decoded && !Cancelled(cancel))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, error).toStdString());
    return mono;
}

struct FloatBuffer {
    explicit FloatBuffer(std::size_t count)
        : data(fftwf_alloc_real(count))
    {
        if (!data)
            throw std::bad_alloc();
        std::fill(data, data + count, 0.0f);
    }
    ~FloatBuffer() { fftwf_free(data); }
    FloatBuffer(const FloatBuffer&) = delete;
    FloatBuffer& operator=(const FloatBuffer&) = delete;
    float* data;
};

struct ComplexBuffer {
    explicit ComplexBuffer(std::size_t count)
        : data(fftwf_alloc_complex(count))
    {
        if (!data)
            throw std::bad_alloc();
    }
    ~ComplexBuffer() { fftwf_free(data); }
    ComplexBuffer(const ComplexBuffer&) = delete;
    ComplexBuffer& operator=(const ComplexBuffer&) = delete;
    fftwf_complex* data;
};

/// Runs a transform planned under the planner's lock; the plan goes when the run is done.
template <typename Plan>
void RunPlan(Plan&& make)
{
    fftwf_plan plan = nullptr;
    {
        std::lock_guard<std::mutex> lock(PlannerMutex());
        plan = make();
    }
    if (!plan)
        throw std::runtime_error("the audio correlation's transform cannot be planned");
    fftwf_execute(plan);
    std::lock_guard<std::mutex> lock(PlannerMutex());
    fftwf_destroy_plan(plan);
}

/// The smallest length of at least `count` made of the factors 2, 3 and 5 only, which FFTW
/// transforms about as fast as a power of two, at up to half the size.
std::size_t TransformSize(std::size_t count)
{
    std::size_t best = 1;
    while (best < count)
        best <<= 1;
    for (std::size_t five = 1; five < best; five *= 5)
        for (std::size_t three = five; three < best; three *= 3) {
            std::size_t size = three;
            while (size < count)
                size <<= 1;
            best = std::min(best, size);
        }
    return best;
}

} // namespace

AudioSync::CorrelationResult AudioSync::CrossCorrelateSignals(const std::vector<float>& video,
                                                              const std::vector<float>& audio,
                                                              std::atomic<bool>* cancel)
{
    CorrelationResult result;
    if (video.empty() || audio.empty() || Cancelled(cancel))
        return result;
    // c[L] = sum over n of video[n] * audio[n + L], every lag at once through the transforms of
    // both signals zero-padded past their joint length (so the circular sum wraps nothing).
    const std::size_t size = TransformSize(video.size() + audio.size());
    const std::size_t bins = size / 2 + 1;
    FloatBuffer signal(size);
    ComplexBuffer videoSpectrum(bins);
    ComplexBuffer audioSpectrum(bins);
    std::copy(video.begin(), video.end(), signal.data);
    RunPlan([&] { return fftwf_plan_dft_r2c_1d(int(size), signal.data, videoSpectrum.data, FFTW_ESTIMATE); });
    std::fill(signal.data, signal.data + size, 0.0f);
    std::copy(audio.begin(), audio.end(), signal.data);
    RunPlan([&] { return fftwf_plan_dft_r2c_1d(int(size), signal.data, audioSpectrum.data, FFTW_ESTIMATE); });
    if (Cancelled(cancel))
        return result;
    for (std::size_t k = 0; k < bins; ++k) {
        // conj(V) * A
        const float vr = videoSpectrum.data[k][0], vi = videoSpectrum.data[k][1];
        const float ar = audioSpectrum.data[k][0], ai = audioSpectrum.data[k][1];
        audioSpectrum.data[k][0] = vr * ar + vi * ai;
        audioSpectrum.data[k][1] = vr * ai - vi * ar;
    }
    RunPlan([&] { return fftwf_plan_dft_c2r_1d(int(size), audioSpectrum.data, signal.data, FFTW_ESTIMATE); });
    if (Cancelled(cancel))
        return result;

    const auto lv = std::int64_t(video.size());
    const auto la = std::int64_t(audio.size());
    std::int64_t best = 0;
    double peak = -1.0;
    for (std::int64_t lag = -(lv - 1); lag <= la - 1; ++lag) {
        const double value = signal.data[lag >= 0 ? std::size_t(lag) : std::size_t(std::int64_t(size) + lag)];
        if (value > peak) {
            peak = value;
            best = lag;
        }
    }
    // The score compares the peak with what the two overlapping parts could give at most.
    std::vector<double> videoEnergy(video.size() + 1, 0.0);
    std::vector<double> audioEnergy(audio.size() + 1, 0.0);
    for (std::size_t i = 0; i < video.size(); ++i)
        videoEnergy[i + 1] = videoEnergy[i] + double(video[i]) * video[i];
    for (std::size_t i = 0; i < audio.size(); ++i)
        audioEnergy[i + 1] = audioEnergy[i] + double(audio[i]) * audio[i];
    const std::int64_t first = std::max<std::int64_t>(0, -best);
    const std::int64_t end = std::min<std::int64_t>(lv, la - best);
    const double ev = videoEnergy[std::size_t(end)] - videoEnergy[std::size_t(first)];
    const double ea = audioEnergy[std::size_t(end + best)] - audioEnergy[std::size_t(first + best)];
    const double scale = double(size); // the inverse transform is not normalised
    if (ev > 0.0 && ea > 0.0 && peak > 0.0)
        result.score = std::clamp(peak / scale / std::sqrt(ev * ea), 0.0, 1.0);
    result.offset = best;
    return result;
}

AudioSync::CorrelationResult AudioSync::CrossCorrelate(const std::shared_ptr<PlaybackEngine>&,
                                                       const std::shared_ptr<ledra::MediaAsset>& video,
                                                       const std::shared_ptr<ledra::MediaAsset>& audio, int sampleRate,
                                                       const Progress& progress, std::atomic<bool>* cancel)
{
    if (!video || !audio || sampleRate <= 0)
        throw std::runtime_error("nothing to correlate");
    const auto report = [&progress](int value) {
        if (progress)
            progress(value, 3);
    };
    const int rate = std::min(sampleRate, kAnalysisRate);
    report(0);
    const std::vector<float> videoSound = DecodeMono(*video, rate, cancel);
    report(1);
    const std::vector<float> audioSound = Cancelled(cancel) ? std::vector<float>() : DecodeMono(*audio, rate, cancel);
    report(2);
    if (Cancelled(cancel))
        return CorrelationResult();
    CorrelationResult result = CrossCorrelateSignals(videoSound, audioSound, cancel);
    if (Cancelled(cancel))
        return CorrelationResult();
    result.offset = std::int64_t(std::llround(double(result.offset) * sampleRate / rate));
    report(3);
    return result;
}

} // namespace kesp::tovel
