// Drops on the layer timeline, in a real window with real drag events and MIME data: media from
// the bin become layers at the frame and row under the cursor, effects go onto the layer under
// it when that layer takes their kind.

#include "ShotPanelFixture.h"
#include "support/FixedMediaBackend.h"

#include "common/CommandProcessor.h"
#include "common/rows/TreeItem.h"
#include "composition/dragdrop/DropManager.h"
#include "composition/layertimeline/LayerBarGpxItem.h"
#include "composition/layertimeline/LayerTimelineGpxView.h"
#include "composition/layertimeline/TimelineDropDelegates.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/TextLayer.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace kesp::ui::common;
using namespace kesp::ui::composition;
using namespace kesp::ledra;

namespace {

// Gives each test a shown panel whose shot has two layers to aim at, the inherited one and a title
// over frames 10 to 50. The clip is in the project's assets but not in the shot, so a third layer
// can come only from a drop.
class LayerTimelineDrops : public zdtest::ShotPanelFixture {
protected:
    void SetUp() override
    {
        // Layers and clip are in place before ShowPanel, so the panel opens on the finished shot
        // and no test has to wait for them to be added.
        BuildShot(0, 40);
        text = AddLayer(TextLayer::Create(L"Title", 100, 100, 10, 50));
        media = zdtest::OnlineMedia(L"/media/clip.mov", 50, 25.0);
        project->Assets().All().PushBack(media);
        ShowPanel(1100, 420);
    }

    std::shared_ptr<AbstractLayer> text;
    std::shared_ptr<MediaAsset> media;
};

} // namespace

TEST_F(LayerTimelineDrops, TheTwentyOneFormatsInOrderWithTheVersion)
{
    const QStringList formats = timeline->DragDelegate().AcceptedFormats();
    // The size is asserted first because the checks below index up to 20, which a shorter list
    // would not have.
    ASSERT_EQ(formats.size(), 21);
    // Every expected name ends in the running application's version, so it is read here and not
    // written out as a literal.
    const QString version = QCoreApplication::applicationVersion();
    EXPECT_EQ(formats[0], QStringLiteral("application/kesp-media-tree-") + version);
    EXPECT_EQ(formats[1], QStringLiteral("application/kesp-media-trimmer-") + version);
    EXPECT_EQ(formats[8], QStringLiteral("application/kesp-effects-resource-behavior-textonly-") + version);
    EXPECT_EQ(formats[20], QStringLiteral("application/kesp-effects-resource-preset3d-") + version);
}

TEST_F(LayerTimelineDrops, MediaBecomeALayerAtTheFrameAndRowUnderTheCursor)
{
    const auto mime = BinDrag({media});
    // Which layer lies on top is read from the shot, not assumed: the lower index is the upper
    // row. With two layers upperIndex is 0.
    const auto upper = IndexOf(layer) < IndexOf(text) ? layer : text;
    const int upperIndex = IndexOf(upper);
    // The lower half of the upper row: below it, at frame 30.
    ASSERT_TRUE(Drag(*mime, OnRow(upper, 30, true), true));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Layer(s)"));
    ASSERT_EQ(shot->Layers().size(), 3u);
    // With the upper layer at 0, a drop on its lower half puts the new layer at 1 and moves the
    // other one to 2.
    const auto inserted = shot->Layers().At(upperIndex + 1);
    EXPECT_EQ(inserted->Type(), LayerType_Asset);
    EXPECT_EQ(inserted->StartFrame(), 30);
    // Each undo brings back the two-layer shot, so upperIndex and the row positions hold for the
    // next drop.
    Stack().undo();

    // The upper half: above it.
    ASSERT_TRUE(Drag(*mime, OnRow(upper, 30, false), true));
    EXPECT_EQ(shot->Layers().At(upperIndex)->StartFrame(), 30);
    EXPECT_EQ(shot->Layers().At(upperIndex)->Type(), LayerType_Asset);
    Stack().undo();

    // The left margin: frame 0.
    QPoint margin = OnRow(upper, 0, false);
    margin.setX(static_cast<int>(timeline->ViewXOfFrame(0)) + 1);
    ASSERT_TRUE(Drag(*mime, margin, true));
    EXPECT_EQ(shot->Layers().At(upperIndex)->StartFrame(), 0);
    Stack().undo();

    // Below the last row: appended after the last layer.
    const auto lowerLayer = upper == layer ? text : layer;
    // The 60 extra pixels leave the last row downwards while x stays at frame 20, so the frame
    // still follows the cursor where there is no row.
    QPoint below = OnRow(lowerLayer, 20, true) + QPoint(0, 60);
    ASSERT_TRUE(Drag(*mime, below, true));
    EXPECT_EQ(shot->Layers().At(2)->Type(), LayerType_Asset);
    EXPECT_EQ(shot->Layers().At(2)->StartFrame(), 20);
    Stack().undo();
}

TEST_F(LayerTimelineDrops, EffectsGoOnlyOntoLayersThatTakeThem)
{
    const auto camera = AddLayer(CameraLayer::Create(L"Camera", 0, 100));
    const auto unrolled = AddLayer(TextLayer::Create(L"Unrolled", 100, 100, 0, 100));
    unrolled->SetDimension(LayerDimensions_3DUnrolled);
    // Lets pending events run, so the timeline has taken in the two new layers before their row
    // positions are read.
    QCoreApplication::processEvents();
    struct Row {
        const char* kind;
        std::shared_ptr<AbstractLayer> target;
        bool accepted;
    };
    // Pairs each kind with a layer that takes it and one that does not. The two text layers differ
    // in dimension: the title takes geometry and visual effects, the unrolled one refuses both but
    // still takes a behavior.
    const Row rows[] = {
        {"effects-resource-audioeffect", text, false},      {"effects-resource-audioeffect", layer, true},
        {"effects-resource-geometry", text, true},          {"effects-resource-geometry", layer, false},
        {"effects-resource-behavior-textonly", text, true}, {"effects-resource-behavior-textonly", camera, false},
        {"effects-resource-behavior", camera, true},        {"effects-resource-visualeffect", camera, false},
        {"effects-resource-visualeffect", text, true},      {"effects-resource-visualeffect", unrolled, false},
        {"effects-resource-geometry", unrolled, false},     {"effects-resource-behavior", unrolled, true},
    };
    for (const Row& row : rows) {
        // The delegate is asked directly with hand-made data, so no drop is carried out and the
        // rows can share the layers without undoing anything.
        DropManager::DropData data;
        data.formats = QStringList(DropManager::Format(QLatin1String(row.kind)));
        // OnRow answers in viewport coordinates while the drop data hold a global position. Frame
        // 20 lies inside the title's 10 to 50 and the two new layers' 0 to 100.
        data.globalPos = timeline->viewport()->mapToGlobal(OnRow(row.target, 20, false));
        EXPECT_EQ(timeline->DragDelegate().CanDrop(data), row.accepted) << row.kind;
        EXPECT_EQ(timeline->DragDelegate().DropMode(), 0) << row.kind;
        if (row.accepted) {
            EXPECT_EQ(timeline->DragDelegate().DropIndex(data), 0) << "the layer holds no effect yet";
        }
    }

    // A disabled row refuses whatever comes.
    model->ItemForObject(text->ID())->SetEnabled(false, nullptr);
    DropManager::DropData data;
    // Geometry is a kind the title took in the table above, so the refusal here can come only from
    // the disabled row.
    data.formats = QStringList(DropManager::Format(QStringLiteral("effects-resource-geometry")));
    data.globalPos = timeline->viewport()->mapToGlobal(OnRow(text, 20, false));
    EXPECT_FALSE(timeline->DragDelegate().CanDrop(data));
}

TEST_F(LayerTimelineDrops, DragsBeyondTheShotOrOfNothingKnownAreRefused)
{
    const auto mime = BinDrag({media});
    // The scene's right margin.
    const QPoint right(static_cast<int>(timeline->ViewXOfFrame(100)) - 2, OnRow(text, 0, false).y());
    EXPECT_FALSE(Drag(*mime, right, false));
    // A drag of a format nobody here takes.
    QMimeData other;
    other.setData(QStringLiteral("application/x-other"), "1");
    // The same row takes media and several effects, so it is the format that gets this drag
    // refused.
    EXPECT_FALSE(Drag(other, OnRow(text, 20, false), true));
    EXPECT_EQ(Stack().count(), 0);
}
