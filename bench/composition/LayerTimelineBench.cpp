// What one step of a layer-bar body drag costs with the shot's panel shown, in shots of 50, 500
// and 5,000 layers with every tenth layer selected (50 of 500 is the size the goal names): the layer manager moving the
// selected layers (their bars follow the field changes) against setting the same layers' frames directly and moving as
// many plain rectangles in a shown graphics view.

#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "composition/CompositionModel.h"
#include "composition/layertimeline/LayerManager.h"
#include "composition/layertimeline/LayerWaveformManager.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/media/MediaAudioStream.h"
#include "engines/ledra/project/Project.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/WaveformPeakFileHelper.h"
#include "engines/tovel/WaveformPreview.h"

#include "bench/support/GrowthTable.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace kesp::ledra;
using namespace kesp::ui::common;
using kesp::ui::composition::CompositionModel;

struct DragShot {
    explicit DragShot(int layers)
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(1000);
        project = Project::Create(settings);
        composition = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        for (int i = 0; i < layers; ++i) {
            // Each layer spans frames 100 to 300. The drag below adds its step to these two
            // numbers, and the check for a moved layer compares against 100, so they have to
            // change together.
            auto layer = AssetLayer::Create(qvtl::QvID::Null(), L"Layer", 100, 300, true, true);
            layer->SetParentComposition(composition->ID(), std::static_pointer_cast<LayerContainer>(composition));
            composition->Layers().PushBack(layer);
        }
        document->SetProject(project);
        model = CompositionModel::Create(document, composition);
        model->SetDispatchMode(CommonModel::DispatchBroadcast);
        model->Reset();
    }

    /// Selects every tenth layer.
    void Select()
    {
        selected.clear();
        QHash<int, QList<qvtl::QvID>> selection;
        // Takes indices 0, 10, 20 and so on: 5 of 50 layers, 50 of 500, 500 of 5,000. Layer 0 is
        // among them, so selected.front() is valid for any shot that has layers.
        for (std::size_t i = 0; i < composition->Layers().size(); i += 10) {
            selected.push_back(composition->Layers().At(i));
            selection[TypeAssetLayer].append(selected.back()->ID());
        }
        SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> composition;
    std::shared_ptr<CompositionModel> model;
    std::vector<LayerPtr> selected;
};

// Goal: a step at most 3 times the bare one.
void BM_LayerBodyDragStepGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({50, 500, 5000}, [&](zdbench::GrowthRow& row) {
            DragShot shot(row.size);
            // Created without a parent, so it is deleted by hand below. That has to come before
            // the bare part, or the panel would still exist while the frames are set directly.
            auto* panel = new kesp::ui::composition::CompositionPanelWidget(shot.model, nullptr);
            panel->resize(1100, 600);
            panel->show();
            QApplication::processEvents();
            shot.Select();
            auto& edits = shot.model->LayerEdits();
            edits.BeginEdit(shot.selected.front(), kesp::ui::composition::LayerEditMove);
            // Counts on through both timed parts, so each step sets frames that differ from the
            // last. Step 1 asks for frames 101 and 301, step 21 for 121 and 321; the length stays
            // 200.
            int step = 0;
            row.measured = zdbench::MedianMs(21, [&] {
                ++step;
                edits.UpdateEdit(100 + step, 300 + step);
                QApplication::processEvents();
            });
            // Has to be read before CancelEdit, while the edit is still in force. The step is at
            // least 1 by now, so a layer that followed the drag cannot start at 100.
            if (shot.selected.front()->StartFrame() == 100)
                std::fprintf(stderr, "the drag moved nothing\n");
            edits.CancelEdit();
            delete panel;

            QGraphicsScene scene;
            std::vector<QGraphicsRectItem*> rects;
            for (std::size_t i = 0; i < shot.selected.size(); ++i)
                rects.push_back(scene.addRect(0, 0, 200, 23));
            QGraphicsView view(&scene);
            view.resize(1100, 600);
            view.show();
            QApplication::processEvents();
            row.bare = zdbench::MedianMs(21, [&] {
                ++step;
                for (std::size_t i = 0; i < shot.selected.size(); ++i) {
                    shot.selected[i]->SetStartFrame(100 + step);
                    shot.selected[i]->SetEndFrame(300 + step);
                    // Rows are 23 apart, the height of a rectangle, so they do not overlap. A
                    // frame is four units wide, so one step shifts a rectangle by 4.
                    rects[i]->setPos((100 + step) * 4.0, double(i) * 23);
                }
                QApplication::processEvents();
            });
        });
        zdbench::PrintGrowth("A body-drag step of a tenth of the layers against setting frames and moving rectangles",
                             rows, 3.0);
    }
}
BENCHMARK(BM_LayerBodyDragStepGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// What a waveform request costs, request to signal, over 192, 1,920 and 19,200 pixels of a 60 s
// stereo sound with its real peak file and caching off, against a bare mapped-reduce of as many
// windows drawing the same columns straight from the peak file.
namespace {

// One minute of generated stereo sound with its peak file, and a layer that plays it. The folder
// is declared first and so removed last, after the objects that use the files in it.
struct SoundShot {
    SoundShot()
    {
        const QString wav = folder.filePath(QStringLiteral("minute.wav"));
        QProcess ffmpeg;
        // Two expressions, one per channel, at 48,000 samples a second for 60 seconds, written as
        // 16-bit PCM. The ffmpeg program has to be on the search path.
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-v", "error", "-y", "-f", "lavfi", "-i",
                      "aevalsrc=exprs='0.6*sin(2*PI*220*t)*sin(PI*t/7)|0.4*sin(2*PI*330*t)':s=48000:d=60", "-c:a",
                      "pcm_s16le", wav});
        ffmpeg.waitForFinished(120000);
        if (ffmpeg.exitCode() != 0)
            std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        tovel->Initialize(folder.filePath(QStringLiteral("cache/Media Cache")));
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(1500);
        project = Project::Create(settings);
        composition = CompositionAsset::Create(L"Shot", settings);
        media = MediaAsset::Create(wav.toStdWString());
        media->Open(std::make_shared<tso::media::QvMediaBackend>());
        // Runs after Initialize and Open, since it takes the cache folder, the error log and a
        // database connection from the one and the opened media from the other.
        const std::wstring peaks = kesp::tovel::WaveformPeakFileHelper::CreateWaveformPeakFile(
            media, tovel->MediaCacheFolderPath(), tovel->MediaCacheErrorLog(), tovel->OpenMediaDatabaseConnection(),
            L".cvpk");
        kesp::tovel::WaveformPeakFileHelper::SetWaveformPreviewAvailable(media, peaks);
        project->Assets().All().PushBack(composition);
        project->Assets().All().PushBack(media);
        // At 25 frames a second, 1,500 frames are the 60 seconds of sound, so the layer covers it
        // from end to end.
        layer = AssetLayer::Create(media->ID(), L"Sound", 0, 1500, false, true);
    }

    QTemporaryDir folder;
    std::shared_ptr<kesp::tovel::Tovel> tovel = kesp::tovel::Tovel::Create();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> composition;
    std::shared_ptr<MediaAsset> media;
    std::shared_ptr<AssetLayer> layer;
};

struct BareWindow {
    double start = 0.0;
    double end = 0.0;
    int index = 0;
};

// Goal: a request at most 1.5 times the bare mapped-reduce.
void BM_LayerWaveformRequestGrowth(benchmark::State& state)
{
    using kesp::ui::composition::LayerWaveformManager;
    SoundShot shot;
    const auto stream = shot.media->AudioStream();
    if (!stream || !stream->WaveformPreviewAvailable()) {
        state.SkipWithError("no peak file");
        return;
    }
    // With caching on, a repeated request could be answered from an earlier result. With it off,
    // each run has to pay for the drawing.
    KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("CacheLayerWaveforms"), false);
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({192, 1920, 19200}, [&](zdbench::GrowthRow& row) {
            LayerWaveformManager manager(shot.project, shot.composition, nullptr);
            int answers = 0;
            QObject::connect(&manager, &LayerWaveformManager::WaveformPreviewIsReady, [&] { ++answers; });
            row.measured = zdbench::MedianMs(9, [&] {
                // The answer may come before or after the request returns. Comparing with a count
                // taken beforehand catches both.
                const int before = answers;
                manager.RequestWaveformPreview(shot.layer, QSize(row.size, 60), 0, 1500.0,
                                               kesp::tovel::WaveformPreview::Style_Combined,
                                               kesp::tovel::WaveformPreview::Scale_Linear, 1.0);
                // Sleeps until an event arrives instead of spinning, and leaves only once an
                // answer has been counted.
                while (answers == before)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            });

            // Rounds up to windows of at most 100 pixels: 192 pixels give 2, 1,920 give 20 and
            // 19,200 give 192.
            const int count = (row.size + 99) / 100;
            QList<BareWindow> windows;
            for (int i = 0; i < count; ++i)
                windows.append(BareWindow{1500.0 * i / count, 1500.0 * (i + 1) / count, i});
            // The three sizes divide evenly into pieces of 96, 96 and 100 pixels, so the pieces
            // fill the strip exactly. A size that does not divide would leave a gap or run over at
            // the right edge.
            const int width = int(std::lround(double(row.size) / count));
            const auto draw = [&](const BareWindow& window) {
                // The mapper can run on several pool threads at once, so each call has a preview
                // and an image of its own.
                kesp::tovel::WaveformPreview preview(stream->SourceSampleRate(), stream->SampleCount(),
                                                     stream->Channels(), stream->WaveformPeakFilename(), 0.0);
                preview.SetPreviewStyle(kesp::tovel::WaveformPreview::Style_Combined);
                preview.SetPreviewScale(kesp::tovel::WaveformPreview::Scale_Linear);
                // 1920 is 48,000 samples over 25 frames. With two windows, the second runs from
                // frame 750 to 1,500, which is sample 1,440,000 to 2,880,000.
                preview.SetPreviewRangeSamples(std::int64_t(window.start * 1920.0), std::int64_t(window.end * 1920.0));
                QImage image(width, 60, QImage::Format_ARGB32);
                preview.CreateImage(image.width(), image.height(), 1, image.bits(), std::size_t(image.sizeInBytes()));
                return std::make_pair(image, window.index);
            };
            // std::function carries a declared result type, which a lambda lacks and which Qt
            // Concurrent can use to name the type of the pieces.
            const std::function<std::pair<QImage, int>(const BareWindow&)> mapper = draw;
            const auto reduce = [&](QImage& result, const std::pair<QImage, int>& piece) {
                // The result starts as a null image, and the first piece to arrive allocates it.
                // The fill is needed because a new QImage has undefined pixels. SequentialReduce
                // lets one thread in at a time, so no lock is taken.
                if (result.isNull()) {
                    result = QImage(row.size, 60, QImage::Format_ARGB32);
                    result.fill(Qt::transparent);
                }
                QPainter painter(&result);
                // Pieces arrive in any order, so the index places them: index 3 at 96 pixels goes
                // to x 288.
                painter.drawImage(piece.first.width() * piece.second, 0, piece.first);
            };
            row.bare = zdbench::MedianMs(9, [&] {
                QtConcurrent::mappedReduced<QImage>(windows, mapper, reduce,
                                                    QtConcurrent::UnorderedReduce | QtConcurrent::SequentialReduce)
                    .waitForFinished();
            });
        });
        zdbench::PrintGrowth("A waveform request of a 60 s stereo sound against a bare mapped-reduce of its windows",
                             rows, 1.5);
    }
    // Turns caching back on for whatever runs later in the process. The early return above leaves
    // before it is switched off, so it needs no such step.
    KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("CacheLayerWaveforms"), true);
}
BENCHMARK(BM_LayerWaveformRequestGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
