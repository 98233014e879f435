// Where a dragged frame snaps, on a composite shot and on the editing sequence alike: the nearest
// candidate strictly within about ten pixels, the flags of every candidate at that distance; and
// the overlay's lines and carets, probed in its grabbed pixels.

#include "timeline/Snapping.h"
#include "timeline/SnappingOverlayWidget.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

AudioVideoSettings HundredFrames()
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    return settings;
}

} // namespace

TEST(Snapping, BothRulesSnapToTheNearestCandidateAndCombineTies)
{
    // The same timeline twice: 100 frames, in 20, out 80, one object from 30 to 50.
    const auto shot = CompositionAsset::Create(L"Shot", HundredFrames());
    shot->SetInPoint(20);
    shot->SetOutPoint(80);
    shot->Layers().PushBack(CameraLayer::Create(L"Near", 30, 50));
    const auto sequence = EditorSequence::Create(L"Sequence", HundredFrames());
    sequence->SetInPoint(20);
    sequence->SetOutPoint(80);
    const auto track = VideoTrack::Create(L"Video 1");
    sequence->InsertVideoTrack(0, track);
    const auto clip = AssetVisualObject::CreateEmpty();
    clip->SetFrames(30, 50);
    track->InsertObject(clip);

    constexpr int Edge = 1 << 10; // stands for the object edge flag of each rule
    struct Row {
        const char* name;
        double scale;
        int frame, playhead;
        int flags, snapped, nearest;
    };
    // scale 40: v 400, a radius of 10 frames; 20: 5; 44: 11; 4: 1; 0.01: 0, kept at 1; 4000: 1000,
    // kept at 500.
    const Row rows[] = {
        {"zoomed far in, only a distance of 0 snaps", 0.01, 3, 47, 0, -1, 0},
        {"zoomed far in, on the start", 0.01, 0, 47, Snapping::SnapTimelineStart, 0, 0},
        {"frame 3 with a radius of 5 snaps to 0", 20, 3, 47, Snapping::SnapTimelineStart, 0, 0},
        {"the end", 40, 97, 47, Snapping::SnapTimelineEnd, 100, 0},
        {"the out point", 40, 78, 47, Snapping::SnapOutPoint, 80, 0},
        {"playhead and in point on either side: the playhead, both flags", 40, 23, 26,
         Snapping::SnapPlayhead | Snapping::SnapInPoint, 26, 1},
        {"start and end equally near: the start", 44, 40, 90, Edge, 30, 1},
        {"an object spanning the window gives no edge", 4, 40, 90, 0, -1, 0},
        {"zoomed far out the radius stops at 500", 4000, 60, 47, Edge, 50, 1},
        {"an edge and the playhead on one frame", 40, 28, 30, Edge | Snapping::SnapPlayhead, 30, 1},
        {"radius 10 is exclusive", 40, 10, 47, 0, -1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        shot->SetCurrentFrame(row.playhead);
        sequence->SetCurrentFrame(row.playhead);
        const auto expected = [&row](int edgeFlag) {
            return (row.flags & ~Edge) | ((row.flags & Edge) ? edgeFlag : 0);
        };
        int snapped = -1;
        QList<std::shared_ptr<AbstractLayer>> layers;
        EXPECT_EQ(Snapping::LayerSnap(shot, row.scale, row.frame, &snapped, &layers, {}),
                  expected(Snapping::SnapLayerEdge));
        EXPECT_EQ(snapped, row.snapped);
        EXPECT_EQ(layers.size(), row.nearest);
        snapped = -1;
        QList<std::shared_ptr<AbstractSequenceObject>> clips;
        EXPECT_EQ(Snapping::SequenceSnap(sequence, row.scale, row.frame, &snapped, &clips),
                  expected(Snapping::SnapClipEdge));
        EXPECT_EQ(snapped, row.snapped);
        EXPECT_EQ(clips.size(), row.nearest);
    }

    // The dragged layers are no candidates: a layer ending at 60 wins unless it is excluded.
    shot->SetCurrentFrame(47);
    const auto dragged = CameraLayer::Create(L"Dragged", 44, 60);
    shot->Layers().PushBack(dragged);
    int snapped = -1;
    EXPECT_EQ(Snapping::LayerSnap(shot, 40, 58, &snapped, nullptr, {}), Snapping::SnapLayerEdge);
    EXPECT_EQ(snapped, 60);
    QList<std::shared_ptr<AbstractLayer>> layers;
    EXPECT_EQ(Snapping::LayerSnap(shot, 40, 58, &snapped, &layers, {dragged->ID()}), Snapping::SnapLayerEdge);
    EXPECT_EQ(snapped, 50);
    ASSERT_EQ(layers.size(), 1);
    EXPECT_EQ(layers.front()->Name(), L"Near");
    EXPECT_EQ(Snapping::LayerSnap(nullptr, 40, 58, &snapped, nullptr, {}), 0);
}

TEST(SnappingOverlay, DrawsItsLinesAndCaretsAndNothingWithoutPoints)
{
    QWidget parent;
    parent.resize(200, 100);
    SnappingOverlayWidget overlay(&parent);
    overlay.setGeometry(0, 0, 200, 100);
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    ASSERT_FALSE(overlay.caretDown.isNull());
    ASSERT_FALSE(overlay.caretUp.isNull());
    EXPECT_EQ(overlay.caretSize, QSize(9, 6));
    EXPECT_EQ(overlay.startColor, QColor(Qt::transparent));

    const auto grab = [&overlay] {
        QImage image(overlay.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        overlay.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const auto marker = [](int kind, int x, int y) {
        auto m = std::make_shared<SnapMarker>();
        m->kind = kind;
        m->x = x;
        m->y = y;
        return m;
    };
    // Markers without points draw nothing.
    overlay.startMarkers = {marker(0, 100, 50)};
    overlay.endMarkers = {marker(1, 100, 50)};
    overlay.startColor = Qt::red;
    QImage image = grab();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::black)) << x << "," << y;

    // A red start line at x 40 with a down caret above y 50 and a kind 2 marker (not drawn); a
    // blue end line at x 150 with an up caret below y 50.
    overlay.startPoint = QPoint(40, 10);
    overlay.startMarkers = {marker(0, 60, 50), marker(2, 10, 80)};
    overlay.endPoint = QPoint(150, 10);
    overlay.endColor = Qt::blue;
    overlay.endMarkers = {marker(1, 120, 50)};
    image = grab();
    for (const int y : {0, 50, 99}) {
        EXPECT_EQ(image.pixelColor(40, y), QColor(Qt::red)) << y;
        EXPECT_EQ(image.pixelColor(150, y), QColor(Qt::blue)) << y;
        EXPECT_EQ(image.pixelColor(41, y), QColor(Qt::black)) << y;
    }
    // 0.75 of the caret height (6) is 4: the down caret's rectangle starts at y 46, the up
    // caret's at y 54; each is white at its wide end's middle.
    const int lift = static_cast<int>(0.75 * 6);
    EXPECT_EQ(image.pixelColor(64, 50 - lift), QColor(Qt::white)); // the down caret's top row
    EXPECT_EQ(image.pixelColor(64, 50 - lift - 1), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(124, 50 + lift + 5), QColor(Qt::white)); // the up caret's bottom row
    EXPECT_EQ(image.pixelColor(124, 50 + lift + 6), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(14, 80), QColor(Qt::black)) << "a marker of another kind";

    // Hiding the start line hides its carets too.
    overlay.startPoint = QPoint();
    image = grab();
    EXPECT_EQ(image.pixelColor(40, 50), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(64, 50 - lift), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(150, 50), QColor(Qt::blue));
}
