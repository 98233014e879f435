// Drags over the editing-sequence timeline at 20 tracks of 25, 250 and 2,500 clips, each
// against a bare counterpart in the same run:
// - one validated move of a media drag (the validation, the target index, frame and length,
//   the drop preview and the tip, and the repaint; goal: at most 2 times a bare `items(point)`
//   lookup in a scene of the clips' rect items kept in Qt's own index, plus one
//   `SequenceObjectList::FindAfterFrame` and that bare view repainted);
// - one move of a drag of 50 selected clips of the timeline (their previews moved and the view
//   repainted; goal: at most 1.5 times moving 50 bare rect items and repainting);
// - one move of a media drag of 20 entries (their 40 preview bars placed and the view repainted;
//   goal: at most 2 times moving 40 bare rect items and repainting);
//   the bare views of these three are shown over the same frames and rows as the timeline,
//   which opens at the sequence's stored zoom;
// - two scrolls of the video timeline by a viewport's width, each repainted, at a zoom showing
//   300 frames, each step further along (goal: at most 2 times a bare view over the clips' rect
//   items scrolled the same way and repainted);
// - one zoom step between showing 300 and 3,000 frames, repainted (goal: at most 2 times the
//   bare view scaled the same way and repainted);
// - the scene's items by kind and one repaint of the whole view, to show what a repaint walks:
//   the scene has no index, so each repaint visits every bar of every row; the start and end
//   handles of clips far from the shown frames wait in a hidden store on their row and are not
//   visited.

#include "common/AssetUtilities.h"
#include "common/MimeFormat.h"
#include "common/application/KespDocument.h"
#include "composition/dragdrop/DropManager.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceModel.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "timeline/TrackObjects.h"
#include "timeline/graph/ValueGraphCurveGraphicsItem.h"

#include "bench/sequence/SameViewAs.h"
#include "bench/support/GrowthTable.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMimeData>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using namespace kesp::ledra;
using kesp::ui::common::DropManager;
using kesp::ui::common::KespDocument;
using kesp::ui::sequence::EditorSequenceWidget;
using kesp::ui::sequence::SequenceModel;
using kesp::ui::sequence::SequenceTimelineGpxView;
using Clip = std::shared_ptr<AbstractSequenceObject>;

constexpr int kTracks = 20;
constexpr int kClipFrames = 10;
constexpr int kGap = 5;

QString Id(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

/// Clips of ten frames with gaps of five on twenty video tracks.
struct Sequence {
    explicit Sequence(int perTrack)
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(perTrack * (kClipFrames + kGap) + 100);
        project = Project::Create(settings);
        plane = SolidAsset::Create(L"Plane", KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
        project->Assets().All().PushBack(plane);
        const auto sequence = project->Sequence();
        while (sequence->VideoTracks().size() < kTracks)
            sequence->InsertVideoTrack(sequence->VideoTracks().size(), VideoTrack::Create(L"Video"));
        for (int t = 0; t < kTracks; ++t) {
            for (int i = 0; i < perTrack; ++i) {
                auto video = AssetVisualObject::Create(plane);
                const int start = i * (kClipFrames + kGap);
                video->SetFrames(start, start + kClipFrames);
                sequence->VideoTracks()[std::size_t(t)]->InsertObject(video);
                kesp::ui::common::AssetUtilities::AddAssetInstance(project->Assets(), video->AssetInstance());
            }
        }
        document = std::make_shared<KespDocument>();
        document->SetProject(project);
        model = SequenceModel::Create(document);
    }
    std::shared_ptr<Project> project;
    std::shared_ptr<SolidAsset> plane;
    std::shared_ptr<KespDocument> document;
    std::shared_ptr<SequenceModel> model;
};

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

/// The sequence in a shown editing widget with its rows laid out.
struct ShownSequence : Sequence {
    explicit ShownSequence(int perTrack)
        : Sequence(perTrack)
        , widget(model, nullptr)
    {
        widget.resize(1600, 900);
        widget.show();
        Settle();
        model->Reset();
        Settle();
    }
    EditorSequenceWidget widget;
};

/// A drag enter at the point, then the median of `repeats` moves between it and its neighbour,
/// each repainted when `repaint` is set.
double MeasureMoves(SequenceTimelineGpxView* view, const QPoint& at, QMimeData* mime, int repeats, bool repaint)
{
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    int step = 0;
    const double ms = zdbench::MedianMs(repeats, [&] {
        QDragMoveEvent move(at + QPoint(4 * (++step % 2), 0), actions, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        if (repaint)
            view->viewport()->repaint();
    });
    QDragLeaveEvent leave;
    QApplication::sendEvent(view->viewport(), &leave);
    return ms;
}

/// A bare view of the clips: one rect item a clip on its row, in a scene with Qt's own index,
/// shown over the same frames and rows as the timeline.
struct BareView {
    BareView(int perTrack, const SequenceTimelineGpxView& timeline)
        : view(&scene)
    {
        for (int t = 0; t < kTracks; ++t)
            for (int i = 0; i < perTrack; ++i)
                items.push_back(scene.addRect(i * (kClipFrames + kGap) * 40.0, t * 48.0, kClipFrames * 40.0, 46));
        zdbench::ShowSameViewAs(view, timeline);
    }
    QGraphicsScene scene;
    std::vector<QGraphicsRectItem*> items;
    QGraphicsView view;
};

/// The median of 21 moves of the first `moved` of the rect items standing for the clips of a
/// bare view, each repainted.
double BareMovesMs(int perTrack, int moved, const SequenceTimelineGpxView& timeline)
{
    BareView bare(perTrack, timeline);
    int step = 0;
    return zdbench::MedianMs(21, [&] {
        const double shift = 40.0 * (1 + (++step % 2));
        for (int i = 0; i < moved; ++i)
            bare.items[std::size_t(i)]->setPos(shift, 0);
        bare.view.viewport()->repaint();
    });
}

void BM_MediaDragMoveGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({25, 250, 2500}, [](zdbench::GrowthRow& row) {
            ShownSequence sequence(row.size);
            SequenceTimelineGpxView* view = sequence.widget.VideoTimeline();
            const QPoint at = view->viewport()->rect().center();
            QMimeData mime;
            mime.setData(DropManager::Format(QStringLiteral("media-tree")),
                         "<MediaData><MediaAssets><MediaAsset><Asset ID=\"" + Id(sequence.plane->ID()).toUtf8()
                             + "\"/></MediaAsset></MediaAssets></MediaData>");
            // Each move repainted, as the user sees it.
            row.measured = MeasureMoves(view, at, &mime, 51, true);
            // The bare move: the item under the point looked up in a bare view of the clips whose
            // scene keeps Qt's own index, the clip after the frame found on the track, and that
            // view repainted.
            BareView bare(row.size, *view);
            int step = 0;
            const auto& track = *sequence.project->Sequence()->VideoTracks()[0];
            std::size_t found = 0;
            row.bare = zdbench::MedianMs(51, [&] {
                const QPointF scenePoint = bare.view.mapToScene(at + QPoint(4 * (++step % 2), 0));
                found += bare.scene.items(scenePoint).size();
                found += track.Objects().FindAfterFrame(row.size * (kClipFrames + kGap) / 2, false).size();
                bare.view.viewport()->repaint();
            });
            benchmark::DoNotOptimize(found);
        });
        zdbench::PrintGrowth("One validated media drag move over 20 tracks (validation, target, preview, tip, "
                             "repaint), against a bare items(point) lookup in an indexed scene, one FindAfterFrame "
                             "and a repaint",
                             rows, 2.0);
    }
}
BENCHMARK(BM_MediaDragMoveGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ClipDragMoveGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({25, 250, 2500}, [](zdbench::GrowthRow& row) {
            ShownSequence sequence(row.size);
            SequenceTimelineGpxView* view = sequence.widget.VideoTimeline();
            QStringList ids;
            const auto& tracks = sequence.project->Sequence()->VideoTracks();
            for (int i = 0; i < 50; ++i) {
                const auto& objects = tracks[std::size_t(i % kTracks)]->Objects();
                ids.append(Id((*(objects.begin() + std::min<int>(i / kTracks, row.size - 1)))->ID()));
            }
            QMimeData mime;
            mime.setData(kesp::ui::common::MimeFormat::SequenceObject(),
                         kesp::ui::common::MimeFormat::WriteSequenceDragList(0, ids));
            row.measured = MeasureMoves(view, view->viewport()->rect().center(), &mime, 21, true);

            row.bare = BareMovesMs(row.size, 50, *view);
        });
        zdbench::PrintGrowth("One move of a drag of 50 timeline clips (previews moved, repaint), against moving 50 "
                             "bare rect items and repainting",
                             rows, 1.5);
    }
}
BENCHMARK(BM_ClipDragMoveGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MediaPreviewMoveGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({25, 250, 2500}, [](zdbench::GrowthRow& row) {
            ShownSequence sequence(row.size);
            SequenceTimelineGpxView* view = sequence.widget.VideoTimeline();
            QByteArray entries;
            for (int i = 0; i < 20; ++i)
                entries += "<MediaAsset><Asset ID=\"" + Id(sequence.plane->ID()).toUtf8() + "\"/></MediaAsset>";
            QMimeData mime;
            mime.setData(DropManager::Format(QStringLiteral("media-tree")),
                         "<MediaData><MediaAssets>" + entries + "</MediaAssets></MediaData>");
            row.measured = MeasureMoves(view, view->viewport()->rect().center(), &mime, 21, true);

            row.bare = BareMovesMs(row.size, 40, *view);
        });
        zdbench::PrintGrowth("One move of a media drag of 20 entries (40 preview bars placed, repaint), against "
                             "moving 40 bare rect items and repainting",
                             rows, 2.0);
    }
}
BENCHMARK(BM_MediaPreviewMoveGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

/// The scale of the content at which the view's viewport shows `frames` frames.
double ScaleShowing(const SequenceTimelineGpxView* view, double frames)
{
    return view->viewport()->width() / (frames * SequenceTimelineGpxView::UnitsPerFrame);
}

/// The zoom power at which the view shows `frames` frames (the inverse of the view's zoom law).
double PowerShowing(const SequenceTimelineGpxView* view, int frameCount, double frames)
{
    const double fit = (view->viewport()->width() - 20.0) / (frameCount * SequenceTimelineGpxView::UnitsPerFrame);
    const double k = (ScaleShowing(view, frames) - fit) / (1.0 - fit);
    return std::log10(k * 9999.0 + 1.0) / 4.0;
}

/// A bare view over rect items standing for the clips, sized like the timeline's viewport.
struct BareTimeline {
    BareTimeline(int perTrack, const QSize& viewport)
    {
        scene.setItemIndexMethod(QGraphicsScene::NoIndex);
        for (int t = 0; t < kTracks; ++t)
            for (int i = 0; i < perTrack; ++i)
                scene.addRect(i * (kClipFrames + kGap) * SequenceTimelineGpxView::UnitsPerFrame, t * 48.0,
                              kClipFrames * SequenceTimelineGpxView::UnitsPerFrame, 46);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(viewport + QSize(view.frameWidth() * 2, view.frameWidth() * 2 + 20));
        view.show();
        Settle();
    }
    QGraphicsScene scene;
    QGraphicsView view{&scene};
};

/// Steps of one page along a scroll bar, each further along, turning at either end.
struct PageWalk {
    explicit PageWalk(QScrollBar* walked)
        : bar(walked)
    {
    }
    void Step()
    {
        const int page = std::max(1, bar->pageStep());
        if ((forward && bar->value() + page > bar->maximum()) || (!forward && bar->value() - page < 0))
            forward = !forward;
        bar->setValue(bar->value() + (forward ? page : -page));
    }
    QScrollBar* bar;
    bool forward = true;
};

void BM_PageScrollGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({25, 250, 2500}, [](zdbench::GrowthRow& row) {
            ShownSequence sequence(row.size);
            SequenceTimelineGpxView* view = sequence.widget.VideoTimeline();
            const int frameCount = row.size * (kClipFrames + kGap) + 100;
            view->SetScalePower(PowerShowing(view, frameCount, 300.0), false);
            Settle();
            view->horizontalScrollBar()->setValue(0);
            PageWalk walk(view->horizontalScrollBar());
            // Two steps a sample: the view remakes its handle window every other step.
            row.measured = zdbench::MedianMs(21, [&] {
                for (int i = 0; i < 2; ++i) {
                    walk.Step();
                    view->viewport()->repaint();
                }
            });
            BareTimeline bare(row.size, view->viewport()->size());
            bare.view.setTransform(QTransform::fromScale(ScaleShowing(view, 300.0), 1));
            Settle();
            bare.view.horizontalScrollBar()->setValue(0);
            PageWalk bareWalk(bare.view.horizontalScrollBar());
            row.bare = zdbench::MedianMs(21, [&] {
                for (int i = 0; i < 2; ++i) {
                    bareWalk.Step();
                    bare.view.viewport()->repaint();
                }
            });
        });
        zdbench::PrintGrowth(
            "Two scrolls of the video timeline by a viewport's width at 300 frames shown, each repainted, "
            "against a bare view scrolled the same way and repainted",
            rows, 2.0);
    }
}
BENCHMARK(BM_PageScrollGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TimelineZoomStepGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({25, 250, 2500}, [](zdbench::GrowthRow& row) {
            ShownSequence sequence(row.size);
            SequenceTimelineGpxView* view = sequence.widget.VideoTimeline();
            const int frameCount = row.size * (kClipFrames + kGap) + 100;
            const double near = PowerShowing(view, frameCount, 300.0);
            const double far = PowerShowing(view, frameCount, 3000.0);
            view->SetScalePower(near, false);
            Settle();
            view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 2);
            int step = 0;
            row.measured = zdbench::MedianMs(21, [&] {
                view->SetScalePower((++step % 2) ? far : near, false);
                view->viewport()->repaint();
            });
            BareTimeline bare(row.size, view->viewport()->size());
            const double nearScale = ScaleShowing(view, 300.0);
            const double farScale = ScaleShowing(view, 3000.0);
            bare.view.setTransform(QTransform::fromScale(nearScale, 1));
            Settle();
            bare.view.horizontalScrollBar()->setValue(bare.view.horizontalScrollBar()->maximum() / 2);
            row.bare = zdbench::MedianMs(21, [&] {
                bare.view.setTransform(QTransform::fromScale((++step % 2) ? farScale : nearScale, 1));
                bare.view.viewport()->repaint();
            });
        });
        zdbench::PrintGrowth("One zoom step of the video timeline between 300 and 3,000 frames shown, repainted, "
                             "against the bare view scaled the same way and repainted",
                             rows, 2.0);
    }
}
BENCHMARK(BM_TimelineZoomStepGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SceneItemsGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        std::printf("The video timeline's scene items by kind and one repaint of the view, 20 tracks\n");
        std::printf("  %8s %8s %8s %8s %8s %8s %8s %8s %8s %12s %8s\n", "size", "clips", "items", "a clip", "bars",
                    "handles", "objects", "curves", "hidden", "repaint ms", "growth");
        double previous = 0.0;
        for (int perTrack : {25, 250, 2500}) {
            ShownSequence sequence(perTrack);
            SequenceTimelineGpxView* view = sequence.widget.VideoTimeline();
            const QList<QGraphicsItem*> all = view->scene()->items();
            std::map<int, int> byType;
            int hidden = 0;
            for (const QGraphicsItem* item : all) {
                ++byType[item->type()];
                hidden += item->isVisible() ? 0 : 1;
            }
            const int clips = perTrack * kTracks;
            const auto count = [&byType](int type) { return byType.count(type) ? byType[type] : 0; };
            const double ms = zdbench::MedianMs(11, [&] { view->viewport()->repaint(); });
            std::printf("  %8d %8d %8d %8.1f %8d %8d %8d %8d %8d %12.3f %8s\n", perTrack, clips, int(all.size()),
                        double(all.size()) / clips, count(QGraphicsItem::UserType + 1203),
                        count(kesp::ui::common::TrackObjectHandleItem::Type), count(QGraphicsItem::UserType),
                        count(kesp::ui::common::ValueGraphCurveGraphicsItem::Type), hidden, ms,
                        previous > 0.0 ? (std::to_string(ms / previous).substr(0, 4) + "x").c_str() : "-");
            previous = ms;
        }
    }
}
BENCHMARK(BM_SceneItemsGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
