// The merge dialog's matching (`FindAudioVideoMerges`: each of two movies' sound against each of
// three recordings, decoded, mixed and cross-correlated) for recordings of 0.3, 3 and 30 seconds,
// against a bare FFTW3 real-to-complex / complex-to-real cross-correlation of the same decoded
// samples pair by pair in the same run. Needs the ffmpeg program to make the recordings.
// Run: ./bench_merge

#include "../support/GrowthTable.h"
#include "MergeRecordings.h"

#include "common/application/KespDocument.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/tovel/AudioFileDecoder.h"
#include "media/AudioVideoMatching.h"
#include "media/MediaModel.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <fftw3.h>

#include <algorithm>
#include <complex>
#include <cstdio>
#include <memory>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

/// Two movies with noise sound (seeds 1 and 2) and three recordings: each movie's sound 0.5 s
/// later, and one of another event (seed 3).
bool MakeRecordings(const QString& folder, double seconds)
{
    for (int seed : {1, 2}) {
        if (!zdbench::MakeNoiseMovie(QStringLiteral("%1/movie%2.mp4").arg(folder).arg(seed), seconds, seed))
            return false;
    }
    for (int seed : {1, 2, 3}) {
        if (!zdbench::MakeDelayedNoise(QStringLiteral("%1/sound%2.wav").arg(folder).arg(seed), seconds, seed))
            return false;
    }
    return true;
}

// Averages the interleaved channels of each frame into one sample, so a stereo frame of 0.2 and
// 0.6 becomes 0.4. The result stays empty if the decoder never calls back.
std::vector<float> Decoded(const QString& path)
{
    std::vector<float> mono;
    kesp::tovel::AudioFileDecoder::Decode(
        path, 0, 48000,
        [&mono](const float* samples, int frames, int channels) {
            for (int f = 0; f < frames; ++f) {
                float sum = 0.f;
                for (int c = 0; c < channels; ++c)
                    sum += samples[f * channels + c];
                // The lower bound of 1 keeps the divisor from being zero.
                mono.push_back(sum / float(std::max(channels, 1)));
            }
            return true;
        },
        nullptr, nullptr);
    return mono;
}

/// The peak of the cross-correlation of two signals through one r2c of each and one c2r.
int BareCrossCorrelation(const std::vector<float>& a, const std::vector<float>& b)
{
    // A transform correlates circularly, so both signals are zero-padded to a power of two no
    // shorter than their summed lengths, which keeps the end of one from wrapping onto the start
    // of the other. Lengths 144000 and 168000 sum to 312000 and give n = 524288.
    std::size_t n = 1;
    while (n < a.size() + b.size())
        n <<= 1;
    std::vector<float> x(n, 0.f), y(n, 0.f), r(n, 0.f);
    std::copy(a.begin(), a.end(), x.begin());
    std::copy(b.begin(), b.end(), y.begin());
    // The spectrum of a real signal is symmetric, so FFTW stores only n / 2 + 1 bins.
    std::vector<std::complex<float>> fx(n / 2 + 1), fy(n / 2 + 1);
    auto* cx = reinterpret_cast<fftwf_complex*>(fx.data());
    auto* cy = reinterpret_cast<fftwf_complex*>(fy.data());
    // FFTW_ESTIMATE leaves the arrays untouched while planning; a measuring flag would overwrite
    // the samples already copied in.
    fftwf_plan px = fftwf_plan_dft_r2c_1d(int(n), x.data(), cx, FFTW_ESTIMATE);
    fftwf_plan py = fftwf_plan_dft_r2c_1d(int(n), y.data(), cy, FFTW_ESTIMATE);
    fftwf_execute(px);
    fftwf_execute(py);
    // Conjugating the second spectrum turns convolution into correlation. A negative lag lands at
    // the top of the range: if b starts 24000 samples after a and n is 524288, the peak is at
    // 500288.
    for (std::size_t i = 0; i < fx.size(); ++i)
        fx[i] *= std::conj(fy[i]);
    // This transform may destroy its input, which is fine as fx is not read again. Its output is
    // scaled by n, which does not move the peak.
    fftwf_plan pr = fftwf_plan_dft_c2r_1d(int(n), cx, r.data(), FFTW_ESTIMATE);
    fftwf_execute(pr);
    fftwf_destroy_plan(px);
    fftwf_destroy_plan(py);
    fftwf_destroy_plan(pr);
    return int(std::max_element(r.begin(), r.end()) - r.begin());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTemporaryDir home;
    // Set before the document and model are made, so whatever looks up HOME from here on gets the
    // temporary folder.
    qputenv("HOME", home.path().toUtf8());
    const auto made = zdbench::MakeMergeDocument();
    const auto& model = made.model;
    const auto correlate = media::MediaCommon::DocumentCorrelator(model);

    const auto rows = zdbench::MeasureSizes({3, 30, 300}, [&](zdbench::GrowthRow& row) {
        const QString folder = home.filePath(QString::number(row.size));
        QDir().mkpath(folder);
        // Dividing by 10.0 keeps the fraction: size 3 gives 0.3 s, where integer division would
        // give 0.
        if (!MakeRecordings(folder, row.size / 10.0)) {
            std::printf("ffmpeg could not make the recordings\n");
            return;
        }
        std::vector<std::shared_ptr<MediaAsset>> videos, audios;
        std::vector<std::vector<float>> videoSamples, audioSamples;
        // Files are made and decoded outside both timed blocks, so the bare figure holds only
        // planning, transforms and the peak search.
        for (int seed : {1, 2}) {
            const QString path = QStringLiteral("%1/movie%2.mp4").arg(folder).arg(seed);
            videos.push_back(MediaAsset::Create(path.toStdWString()));
            videoSamples.push_back(Decoded(path));
        }
        for (int seed : {1, 2, 3}) {
            const QString path = QStringLiteral("%1/sound%2.wav").arg(folder).arg(seed);
            audios.push_back(MediaAsset::Create(path.toStdWString()));
            audioSamples.push_back(Decoded(path));
        }
        // Six pairs per run, each making its own three plans.
        row.bare = zdbench::MedianMs(3, [&] {
            for (const auto& video : videoSamples)
                for (const auto& audio : audioSamples)
                    BareCrossCorrelation(video, audio);
        });
        row.measured = zdbench::MedianMs(3, [&] {
            const auto matches = media::MediaCommon::FindAudioVideoMerges(
                model, videos, audios, [](int, int) {}, nullptr, 0.25, correlate);
            // Only seeds 1 and 2 exist on both sides, so the third recording must stay unmatched.
            // A wrong count is printed but does not change the exit status.
            if (matches.size() != 2)
                std::printf("%zu matches instead of 2\n", matches.size());
        });
    });
    std::printf("sizes are tenths of a second of recording; 2 movies x 3 recordings\n");
    return zdbench::PrintGrowth("Matching movies with their sound recorded apart", rows, 1.5) ? 0 : 1;
}
