// The editing view driven from the editing sequence's panel: a clip edge dragged with the mouse
// on the timeline switches the sequence viewer to the frames the edit concerns, laid out above a
// bar of time codes, with the real render thread on Mesa under Xvfb; the release brings the
// sequence frame back.

#include "../../sequence/SequenceFootage.h"
#include "../../sequence/SequenceModelFixture.h"

#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/EditingViewerData.h"
#include "common/settings/KespUserPref.h"
#include "composition/dragdrop/DropManager.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DImportOptions.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/zelk/PluginManager.h"
#include "prerender/ManagerCommon.h"
#include "render/GlarnThread.h"
#include "render/RenderManager.h"
#include "render/TimelineProxies.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceDropPreview.h"
#include "sequence/drag/SequenceObjectManager.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "viewer/OpenGLView.h"
#include "viewer/SequenceViewerPanelWidget.h"
#include "viewer/editingview/TimeCodeBar.h"
#include "viewer/editingview/ViewerLayoutManager.h"

#include "support/DragDriver.h"
#include "support/FixedMediaBackend.h"
#include "support/GLTestContext.h"
#include "support/SentMouse.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QCursor>
#include <QDrag>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

namespace common = kesp::ui::common;
namespace ledra = kesp::ledra;
namespace viewer = kesp::ui::viewer;
namespace Common = kesp::ui::sequence::SequenceCommon;
using kesp::ui::sequence::EditorSequenceWidget;
using kesp::ui::sequence::SequenceTimelineGpxView;

constexpr int kMediaWidth = 64;
constexpr int kMediaHeight = 36;

/// Footage of 400 frames at 25 fps whose every frame is one colour.
std::shared_ptr<ledra::MediaAsset> SolidMedia(const wchar_t* path, std::array<std::uint8_t, 3> colour)
{
    return zdtest::Footage(path, kMediaWidth, kMediaHeight, 25.0, 0, 399, zdtest::FixedMedia::Fill(colour));
}

bool Near(const QColor& a, const QColor& b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

/// Whether some pixel of the rectangle (y down) is within 3 of `colour`.
bool HasColour(const QImage& image, const QRect& rect, const QColor& colour)
{
    const QRect clipped = rect.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (Near(image.pixelColor(x, y), colour, 3))
                return true;
    return false;
}

/// Whether no pixel of the rectangle (y down) has a channel above 24.
bool Dark(const QImage& image, const QRect& rect)
{
    const QRect clipped = rect.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.red() > 24 || pixel.green() > 24 || pixel.blue() > 24)
                return false;
        }
    return true;
}

/// Red footage A from 20 to 50 (its source starting 20 frames in) touching blue footage B from
/// 50 to 80 and green footage C from 80 to 110 on V1; the sequence 320 x 180 at 25 fps. The sequence panel and the
/// sequence viewer are shown side by side over one model, the viewer rendering through the real render thread.
class EditingViewDragTest : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        auto context = zdtest::SharedGLContext();
        ASSERT_TRUE(kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0));
        document->SetRenderContext(context);
        auto& settings = project->Sequence()->Settings();
        settings.SetFrameCount(300);
        settings.SetWidth(320);
        settings.SetHeight(180);
        project->Assets().All().PushBack(red);
        project->Assets().All().PushBack(blue);
        project->Assets().All().PushBack(green);
        project->Sequence()->InsertVideoTrack(0, ledra::VideoTrack::Create(L"V1"));
        common::KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("EditingViewerActivated"), true);
        a = Footage(red, 20, 50, 20);
        b = Footage(blue, 50, 80, 0);
        c = Footage(green, 80, 110, 0);
        // The sequence is the current timeline and its viewer was activated last.
        auto& metadata = project->Metadata();
        metadata.SetIntegerValue(project->ID(), 11000, 1200);
        metadata.SetQvIDValue(project->ID(), 11001, project->Sequence()->ID());
        metadata.SetIntegerValue(project->ID(), 4708, 32);
        model->Reset();
        model->SetPlayheadFrame(60, false);

        plugins = kesp::zelk::PluginManager::Create();
        document->SetPluginManager(plugins);
        renderManager = std::make_shared<viewer::RenderManager>(context, nullptr, false, false);
        renderManager->Thread()->SetOfflineMediaImage(QImage());
        renderManager->SetPluginManager(plugins);
        renderManager->SetSignals(document->Signals());
        renderManager->SetProject(project);
        document->SetRenderManager(renderManager);

        widget = std::make_unique<EditorSequenceWidget>(model, nullptr);
        widget->resize(1200, 500);
        widget->Splitter()->setSizes({250, 250});
        widget->move(0, 0);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));

        panel = std::make_unique<viewer::SequenceViewerPanelWidget>(nullptr, nullptr);
        panel->resize(700, 460);
        panel->move(0, 540);
        panel->SetModel(model);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        panel->SetCurrent(true);
        panel->Refresh();
        ASSERT_EQ(panel->Views().size(), 1u);
        view = panel->Views().front();
        proxy = std::dynamic_pointer_cast<viewer::SequenceProxy>(view->Proxy());
        ASSERT_TRUE(proxy);
        QTRY_VERIFY_WITH_TIMEOUT(!view->IsResizePending() && proxy->WidgetWidth() == view->width()
                                     && proxy->WidgetHeight() == view->height(),
                                 60000);
        ASSERT_DOUBLE_EQ(view->devicePixelRatioF(), 1.0) << "the expected places are in widget pixels";
    }

    void TearDown() override
    {
        panel.reset();
        widget.reset();
        if (renderManager && renderManager->Thread())
            renderManager->Thread()->Wait();
    }

    ClipPtr Footage(const std::shared_ptr<ledra::MediaAsset>& media, int start, int end, int sourceStart)
    {
        auto clip = ledra::AssetVisualObject::Create(media);
        clip->SetFrames(start, end);
        clip->AssetInstance()->SetInstanceStart(sourceStart);
        Video(0)->InsertObject(clip);
        common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        return clip;
    }

    SequenceTimelineGpxView* Timeline() const { return widget->VideoTimeline(); }
    int XOf(int frame) const { return int(std::lround(Timeline()->ViewXOfFrame(frame))); }
    int YOf(const ClipPtr& clip) const
    {
        return Timeline()->mapFromScene(Timeline()->ClipSceneRect(clip->ID()).center()).y();
    }

    /// Where a 16:9 frame is shown in the editing view's slot (x, y from the bottom, w, h): scaled
    /// to fit and centred. Returned y down, in the view's pixels.
    QRectF FrameIn(double x, double y, double w, double h) const
    {
        const double aspect = double(kMediaWidth) / kMediaHeight;
        double fw = w;
        double fh = w / aspect;
        if (aspect < w / h) {
            fh = h;
            fw = h * aspect;
        }
        const double left = x + (w - fw) / 2.0;
        const double bottom = y + (h - fh) / 2.0;
        return {left, view->height() - (bottom + fh), fw, fh};
    }

    QImage Shown() const { return view->grabFramebuffer(); }

    /// Whether the view shows the normal picture: the 320 x 180 sequence frame centred in the
    /// view at the view's zoom, black with a 64 x 36 picture of `colour` in its middle, and
    /// neither blue nor green outside it. Else `why` names the first pixel that differs. With
    /// `selected`, the picture's clip is selected and the view draws its on-canvas controls over
    /// and around it: there only the middles of the picture's quarters, which they leave free,
    /// are judged.
    bool ShowsTheSequenceFrame(const QColor& colour, QString& why, bool selected = false) const
    {
        const int w = view->width();
        const int h = view->height();
        const auto& state = proxy->ActiveViewStateConst();
        const double zoom = state.zoom;
        const QPointF centre(w / 2.0 + state.panX, h / 2.0 - state.panY);
        const QRectF canvas(centre.x() - 160.0 * zoom, centre.y() - 90.0 * zoom, 320.0 * zoom, 180.0 * zoom);
        const QRectF picture(centre.x() - 32.0 * zoom, centre.y() - 18.0 * zoom, 64.0 * zoom, 36.0 * zoom);
        const QRectF controls = picture.adjusted(-24, -24, 24, 24);
        // A pixel is judged only away from the edges the filtering blends: a frame pixel at the
        // view's zoom (a frame may be drawn at half its size) and two more.
        const double blend = 2.0 + zoom;
        const auto nearEdge = [blend](const QRectF& rect, const QPointF& p) {
            return rect.adjusted(-blend, -blend, blend, blend).contains(p)
                && !rect.adjusted(blend, blend, -blend, -blend).contains(p);
        };
        const QImage shown = Shown();
        const auto differs = [&](int x, int y) {
            why = QStringLiteral("at %1, %2: %3 (zoom %4)").arg(x).arg(y).arg(shown.pixelColor(x, y).name()).arg(zoom);
            return false;
        };
        if (selected) {
            for (const double fx : {0.25, 0.75})
                for (const double fy : {0.25, 0.75}) {
                    const QPoint p(
                        (picture.topLeft() + QPointF(fx * picture.width(), fy * picture.height())).toPoint());
                    if (!Near(shown.pixelColor(p), colour))
                        return differs(p.x(), p.y());
                }
        }
        for (int y = 0; y < h; y += 3) {
            for (int x = 0; x < w; x += 3) {
                const QPointF p(x + 0.5, y + 0.5);
                if (nearEdge(canvas, p) || nearEdge(picture, p) || (selected && controls.contains(p)))
                    continue;
                const QColor seen = shown.pixelColor(x, y);
                const bool right = picture.contains(p) ? Near(seen, colour)
                    : canvas.contains(p)               ? Near(seen, Qt::black)
                                                       : !Near(seen, Qt::blue) && !Near(seen, Qt::green);
                if (!right)
                    return differs(x, y);
            }
        }
        return true;
    }

    /// Presses on the clip's zone, moves `frames` frames along in four steps, and leaves the
    /// button down.
    void DragFrom(const QPoint& from, int frames)
    {
        const QPoint to(from.x() + XOf(50 + frames) - XOf(50), from.y());
        auto* viewport = Timeline()->viewport();
        zdtest::SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            zdtest::SendMouse(viewport, QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::LeftButton);
        released = to;
    }
    void Release()
    {
        zdtest::SendMouse(Timeline()->viewport(), QEvent::MouseButtonRelease, released, Qt::LeftButton, Qt::NoButton);
    }
    QPoint released;

    std::shared_ptr<ledra::MediaAsset> red = SolidMedia(L"/media/red.mov", {255, 0, 0});
    std::shared_ptr<ledra::MediaAsset> blue = SolidMedia(L"/media/blue.mov", {0, 0, 255});
    std::shared_ptr<ledra::MediaAsset> green = SolidMedia(L"/media/green.mov", {0, 255, 0});
    ClipPtr a, b, c;
    std::shared_ptr<kesp::zelk::PluginManager> plugins;
    std::shared_ptr<viewer::RenderManager> renderManager;
    std::unique_ptr<EditorSequenceWidget> widget;
    std::unique_ptr<viewer::SequenceViewerPanelWidget> panel;
    viewer::OpenGLView* view = nullptr;
    std::shared_ptr<viewer::SequenceProxy> proxy;
};

} // namespace

// Rolling the cut between A and B four frames to the right: the viewer shows A's last frame on
// the left and B's first on the right, each letter-boxed into its half of the band above the
// bar, the bar reading A's source code, the signed offset with the new cut, and B's source code.
// The release commits one step and the viewer shows the sequence at the playhead again.
TEST_F(EditingViewDragTest, RollingACutShowsBothSidesAndTheReleaseShowsTheSequenceAgain)
{
    widget->Actions()->ToolAction(Common::RollEditTool)->trigger();
    Select({a});
    const double pixelsPerFrame = XOf(1) - XOf(0);
    ASSERT_GE(pixelsPerFrame, 2.0) << "the frames must be told apart by the mouse";
    auto& stack = *document->CommandProcessor().UndoStack();
    const int steps = stack.index();

    // Before the drag: the sequence's frame 60, inside blue B.
    const QPoint middle(view->width() / 2, view->height() / 2);
    QTRY_VERIFY_WITH_TIMEOUT(Near(Shown().pixelColor(middle), Qt::blue), 60000);

    const QPoint from(XOf(a->EndFrame()) - 3, YOf(a));
    const QPoint to(from.x() + XOf(54) - XOf(50), from.y());
    auto* viewport = Timeline()->viewport();
    zdtest::SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        zdtest::SendMouse(viewport, QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(model->ObjectManager().Delta(), 4);

    // What the viewer was told: two frames, A's and B's, the offset and the new cut shown.
    EXPECT_EQ(proxy->EditingViewerMode(), 1001);
    const viewer::EditingViewerData data = proxy->EditingData();
    EXPECT_EQ(data.mode, 2);
    ASSERT_EQ(data.previewItems.size(), 2);
    EXPECT_EQ(data.previewItems[0].objectId, a->ID());
    EXPECT_EQ(data.previewItems[1].objectId, b->ID());
    // A's last frame before the new cut at 54 is its source frame 20 + (53 - 20) = 53; B's first
    // after it is its source frame 54 - 50 = 4; both 25 fps, as the sequence.
    EXPECT_EQ(data.previewItems[0].timeCode.ToWideString(), L"00:00:02:03");
    EXPECT_EQ(data.previewItems[1].timeCode.ToWideString(), L"00:00:00:04");
    EXPECT_TRUE(data.previewItems[0].printTimeCode && data.previewItems[1].printTimeCode);
    EXPECT_TRUE(data.showOffset && data.showThird);
    EXPECT_FALSE(data.showFirst);
    const auto bar = viewer::TimeCodeBar::Create();
    EXPECT_EQ(bar->DrawnTexts(data, data.previewItems[0], data.previewItems[1]),
              (std::vector<std::wstring>{L"00:00:02:03 ", L" 00:00:00:04", L"+00:00:00:04 00:00:02:04"}));

    // What the viewer shows: two slots of half the width from 0.21 of the height up, 0.58 of it
    // high; the 16:9 frames are wider than their slots, so letter-boxed.
    const int w = view->width();
    const int h = view->height();
    const double slotWidth = w / 2.0;
    const double bandBottom = 0.21 * h;
    const double bandHeight = std::trunc(0.58 * h);
    const QRectF left = FrameIn(0.0, bandBottom, slotWidth, bandHeight);
    const QRectF right = FrameIn(slotWidth, bandBottom, slotWidth, bandHeight);
    ASSERT_LT(left.height(), bandHeight - 8.0) << "the fixture's slots are taller than a 16:9 frame";
    const double bandTop = h - (bandBottom + bandHeight); // y down
    const auto showsEditingView = [&](const QImage& image) {
        return Near(image.pixelColor(left.center().toPoint()), Qt::red)
            && Near(image.pixelColor(right.center().toPoint()), Qt::blue);
    };
    QImage shown;
    QTRY_VERIFY_WITH_TIMEOUT(showsEditingView(shown = Shown()), 60000);
    // The frames' top and right edges blend over one source pixel with what lies outside the
    // frame in its canvas: the edges are checked one scaled source pixel inside.
    const int edge = int(std::ceil(left.width() / kMediaWidth)) + 1;
    for (const QRectF& frame : {left, right}) {
        const int x = int(frame.center().x());
        EXPECT_TRUE(Near(shown.pixelColor(x, int(frame.top()) + edge), shown.pixelColor(frame.center().toPoint())))
            << "the frame's top row";
        EXPECT_TRUE(Near(shown.pixelColor(x, int((bandTop + frame.top()) / 2)), Qt::black)) << "letter-box above";
        EXPECT_TRUE(Near(shown.pixelColor(x, int(frame.bottom()) - 2), shown.pixelColor(frame.center().toPoint())))
            << "the frame's bottom row";
        EXPECT_TRUE(Near(shown.pixelColor(x, int((frame.bottom() + h - bandBottom) / 2)), Qt::black))
            << "letter-box below";
    }
    EXPECT_TRUE(Near(shown.pixelColor(w / 2 + 1, int(left.center().y())), Qt::blue)) << "the frames meet halfway";
    EXPECT_TRUE(Near(shown.pixelColor(w / 2 - edge, int(left.center().y())), Qt::red));
    // The bar, in the lowest 0.21 of the view: A's code in the side grey at the left end, the
    // offset in blue and the new cut in white in the middle, B's code at the right end.
    const QRect barArea(0, int(std::ceil(h - bandBottom)), w, int(bandBottom));
    const QRect leftEnd(0, barArea.top(), w / 5, barArea.height());
    const QRect middleThird(w / 3, barArea.top(), w / 3, barArea.height());
    const QRect rightEnd(w - w / 5, barArea.top(), w / 5, barArea.height());
    EXPECT_TRUE(HasColour(shown, leftEnd, QColor(204, 204, 204))) << "A's code";
    EXPECT_TRUE(HasColour(shown, rightEnd, QColor(204, 204, 204))) << "B's code";
    EXPECT_TRUE(HasColour(shown, middleThird, QColor(66, 133, 255))) << "the offset";
    EXPECT_TRUE(HasColour(shown, middleThird, QColor(255, 255, 255))) << "the new cut";
    EXPECT_FALSE(HasColour(shown, leftEnd, QColor(66, 133, 255))) << "the offset is in the middle";
    EXPECT_FALSE(HasColour(shown, rightEnd, QColor(255, 255, 255))) << "the new cut is in the middle";

    // The release: one step, the cut at 54, and the viewer back at the sequence's frame 60.
    zdtest::SendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(stack.index(), steps + 1);
    EXPECT_EQ(stack.text(steps), QStringLiteral("Rolling Edit Clips"));
    EXPECT_EQ(a->EndFrame(), 54);
    EXPECT_EQ(b->StartFrame(), 54);
    EXPECT_EQ(proxy->EditingViewerMode(), 1000);
    const auto showsTheSequence = [&](const QImage& image) {
        return Near(image.pixelColor(middle), Qt::blue) && !Near(image.pixelColor(left.center().toPoint()), Qt::red);
    };
    QTRY_VERIFY_WITH_TIMEOUT(showsTheSequence(Shown()), 60000);
}

// A plain trim of B's start edge shows one frame: B's new first frame letter-boxed into the full
// width above the bar, its code on the left and no right code.
TEST_F(EditingViewDragTest, TrimmingAnEdgeShowsOneFrame)
{
    widget->Actions()->ToolAction(Common::SelectionTool)->trigger();
    Select({b});
    const QPoint from(XOf(b->StartFrame()) + 3, YOf(b));
    const QPoint to(from.x() + XOf(56) - XOf(50), from.y());
    auto* viewport = Timeline()->viewport();
    zdtest::SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        zdtest::SendMouse(viewport, QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(model->ObjectManager().Delta(), 6);

    const viewer::EditingViewerData data = proxy->EditingData();
    EXPECT_EQ(data.mode, 1);
    ASSERT_EQ(data.previewItems.size(), 1);
    EXPECT_EQ(data.previewItems[0].objectId, b->ID());
    const auto bar = viewer::TimeCodeBar::Create();
    EXPECT_EQ(bar->DrawnTexts(data, data.previewItems[0], viewer::ViewerLayoutManager::EmptyItem()),
              (std::vector<std::wstring>{L"00:00:00:06 ", L"+00:00:00:06 00:00:02:06"}));

    const int w = view->width();
    const int h = view->height();
    const QRectF frame = FrameIn(0.0, 0.21 * h, w, std::trunc(0.58 * h));
    QImage shown;
    QTRY_VERIFY_WITH_TIMEOUT(Near((shown = Shown()).pixelColor(frame.center().toPoint()), Qt::blue), 60000);
    const int edge = int(std::ceil(frame.width() / kMediaWidth)) + 1; // the blended right edge
    EXPECT_TRUE(Near(shown.pixelColor(int(frame.left()) + 2, int(frame.center().y())), Qt::blue));
    EXPECT_TRUE(Near(shown.pixelColor(int(frame.right()) - edge, int(frame.center().y())), Qt::blue));
    EXPECT_TRUE(Near(shown.pixelColor(int(frame.left()) - 3, int(frame.center().y())), Qt::black)) << "pillar-boxed";
    EXPECT_TRUE(Near(shown.pixelColor(int(frame.right()) + 3, int(frame.center().y())), Qt::black));
    // Nothing at the bar's right end, where a right code would stand; the left code is printed.
    const int barTop = int(std::ceil(0.79 * h));
    EXPECT_TRUE(Dark(shown, QRect(w - w / 5, barTop, w / 5, h - barTop))) << "no right code";
    EXPECT_TRUE(HasColour(shown, QRect(0, barTop, w / 5, h - barTop), QColor(204, 204, 204))) << "the left code";

    zdtest::SendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(b->StartFrame(), 56);
    EXPECT_EQ(proxy->EditingViewerMode(), 1000);
}

// Slipping and sliding B show four frames: the two large ones side by side above the bar, the two
// small ones above them at the far left and right (a slip) or in the middle (a slide). A slip of
// B shows A's last and C's first frame small and B's own new first and last frames large; a slide
// shows B's first and last frames small and the neighbours' new edges large: C's first on the
// right, A's last on the left. The bar prints the large frames' codes at its sides.
TEST_F(EditingViewDragTest, SlipsAndSlidesShowFourFrames)
{
    const QColor redColour(Qt::red);
    const QColor greenColour(Qt::green);
    const QColor blueColour(Qt::blue);
    const struct {
        const char* name;
        int tool;
        int frames;
        int mode;
        double firstSmallLeft, secondSmallLeft;
        std::array<QColor, 4> colours; // 0, 1 small; 2 large right; 3 large left
        std::wstring leftCode, rightCode, centre;
    } rows[] = {
        {"slip of B back by 4: its source from 4 to 33",
         Common::SlipTool,
         -4,
         3,
         0.0,
         0.75,
         {redColour, greenColour, blueColour, blueColour},
         L"00:00:00:04 ",
         L" 00:00:01:08",
         L"00:00:00:04"},
        {"slide of B on by 3: A to 53, C from 83",
         Common::SlideTool,
         3,
         4,
         0.25,
         0.5,
         {blueColour, blueColour, greenColour, redColour},
         L"00:00:02:02 ",
         L" 00:00:00:03",
         L"+00:00:00:03"},
    };
    auto& stack = *document->CommandProcessor().UndoStack();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        widget->Actions()->ToolAction(row.tool)->trigger();
        Select({b});
        const int steps = stack.index();
        DragFrom(QPoint((XOf(50) + XOf(80)) / 2, YOf(b)), row.frames);
        ASSERT_EQ(model->ObjectManager().Delta(), row.frames);

        const viewer::EditingViewerData data = proxy->EditingData();
        EXPECT_EQ(data.mode, row.mode);
        ASSERT_EQ(data.previewItems.size(), 4);
        const auto bar = viewer::TimeCodeBar::Create();
        // The four-frame layouts print the large frames' codes: slot 3 left, slot 2 right.
        const auto texts = bar->DrawnTexts(data, data.previewItems[3], data.previewItems[2]);
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[0], row.leftCode);
        EXPECT_EQ(texts[1], row.rightCode);
        // A negative offset carries its own sign, a positive one gets a "+".
        EXPECT_EQ(texts[2], row.frames < 0 ? L"-" + row.centre : row.centre);

        const int w = view->width();
        const int h = view->height();
        const std::array<QRectF, 4> rects{QRectF(row.firstSmallLeft * w, 0.7 * h, 0.25 * w, 0.29 * h),
                                          QRectF(row.secondSmallLeft * w, 0.7 * h, 0.25 * w, 0.29 * h),
                                          QRectF(w / 2.0, 0.12 * h, w / 2.0, 0.58 * h),
                                          QRectF(0.0, 0.12 * h, w / 2.0, 0.58 * h)};
        std::array<QRectF, 4> fitted;
        for (std::size_t i = 0; i < rects.size(); ++i)
            fitted[i] = FrameIn(rects[i].x(), rects[i].y(), rects[i].width(), rects[i].height());
        const auto showsTheFrames = [&](const QImage& image) {
            for (std::size_t i = 0; i < fitted.size(); ++i)
                if (!Near(image.pixelColor(fitted[i].center().toPoint()), row.colours[i]))
                    return false;
            return true;
        };
        QImage shown;
        QTRY_VERIFY_WITH_TIMEOUT(showsTheFrames(shown = Shown()), 60000);
        // Outside the small frames, between them, the view is black.
        const double gapLeft = row.firstSmallLeft * w + 0.25 * w;
        const double gapRight = row.secondSmallLeft * w;
        if (gapRight - gapLeft > 4.0) {
            EXPECT_TRUE(Near(shown.pixelColor(int((gapLeft + gapRight) / 2), int(fitted[0].center().y())), Qt::black))
                << "between the small frames";
        }
        const int barTop = int(std::ceil(0.88 * h));
        EXPECT_TRUE(HasColour(shown, QRect(0, barTop, w / 5, h - barTop), QColor(204, 204, 204))) << "left code";
        EXPECT_TRUE(HasColour(shown, QRect(w - w / 5, barTop, w / 5, h - barTop), QColor(204, 204, 204)))
            << "right code";
        EXPECT_TRUE(HasColour(shown, QRect(w / 3, barTop, w / 3, h - barTop), QColor(66, 133, 255))) << "offset";

        Release();
        ASSERT_EQ(stack.index(), steps + 1);
        EXPECT_EQ(proxy->EditingViewerMode(), 1000);
        stack.undo();
        EXPECT_EQ(b->StartFrame(), 50);
        EXPECT_EQ(b->AssetInstance()->InstanceStart(), 0);
    }
}

namespace {

/// A bin drag of the assets, as the media bin starts one.
QMimeData* BinDrag(const std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets)
{
    QByteArray xml("<MediaData><MediaAssets>");
    for (const auto& asset : assets)
        xml += "<MediaAsset><Asset ID=\"" + QByteArray::fromStdString(asset->ID().ToStdString()) + "\"/></MediaAsset>";
    xml += "</MediaAssets></MediaData>";
    auto* mime = new QMimeData;
    mime->setData(common::DropManager::Format(QStringLiteral("media-tree")), xml);
    return mime;
}

/// A real drag through the window system that holds still over `global` until `seen` answers
/// true (or a minute passed), then drops there or, with `drop` false, is given up with Escape.
/// Whether `seen` answered true.
bool DragAndHold(const QPoint& global, QMimeData* mime, QWidget* releaseOn, const std::function<bool()>& seen,
                 bool drop)
{
    auto source = std::make_unique<QWidget>();
    source->setWindowFlag(Qt::FramelessWindowHint);
    source->setGeometry(4, 4, 40, 40);
    source->show();
    if (!QTest::qWaitForWindowExposed(source.get())) {
        delete mime;
        return false;
    }
    QCursor::setPos(source->mapToGlobal(QPoint(20, 20)));
    (void)QTest::qWaitFor([&] { return QCursor::pos() == source->mapToGlobal(QPoint(20, 20)); }, 5000);
    bool answered = false;
    int step = 0;
    QTimer steer;
    steer.setInterval(100);
    // Escape ends a drag the window system never finished, so that a run cannot hang.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
        QTest::keyClick(releaseOn->window()->windowHandle(), Qt::Key_Escape);
        giveUp.start(5000);
    });
    QObject::connect(&steer, &QTimer::timeout, [&] {
        ++step;
        if (step <= 4) {
            QCursor::setPos(step < 3 ? global - QPoint(0, 3 - step) : global);
            return;
        }
        if (!answered && step < 600)
            answered = seen();
        if (!answered && step < 600)
            return;
        steer.stop();
        QWindow* window = releaseOn->window()->windowHandle();
        if (drop)
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(global));
        else
            QTest::keyClick(window, Qt::Key_Escape);
        giveUp.start(20000);
    });
    auto* drag = new QDrag(source.get());
    drag->setMimeData(mime);
    steer.start();
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    return answered;
}

} // namespace

// Yellow footage of 20 frames dragged from the bin over B on the timeline: while the drag holds
// still the viewer shows two frames, the last one before the drop point (blue B) on the left and
// the first one at the drop's end (green C) on the right, letter-boxed into the halves of the band
// above the bar, and the bar prints the drop's start and end. Given up, the viewer is switched
// back to its normal view with nothing changed.
TEST_F(EditingViewDragTest, MediaDraggedOverTheTimelineShowsTheFramesAroundTheDrop)
{
    ledra::MediaInfo info;
    info.hasVideo = true;
    info.width = kMediaWidth;
    info.height = kMediaHeight;
    info.frameRate = 25.0;
    info.frameCount = 20;
    auto yellow = ledra::MediaAsset::Create(L"/media/yellow.mov");
    yellow->Open(std::make_shared<zdtest::FixedMedia>(info, zdtest::FixedMedia::Fill({255, 255, 0})));
    project->Assets().All().PushBack(yellow);
    auto& stack = *document->CommandProcessor().UndoStack();
    const int steps = stack.index();
    const QPoint middle(view->width() / 2, view->height() / 2);
    QTRY_VERIFY_WITH_TIMEOUT(Near(Shown().pixelColor(middle), Qt::blue), 60000);

    const int w = view->width();
    const int h = view->height();
    const double bandBottom = 0.21 * h;
    const double bandHeight = std::trunc(0.58 * h);
    const QRectF left = FrameIn(0.0, bandBottom, w / 2.0, bandHeight);
    const QRectF right = FrameIn(w / 2.0, bandBottom, w / 2.0, bandHeight);
    const double bandTop = h - (bandBottom + bandHeight);
    const QPoint aboveLeft(int(left.center().x()), int((bandTop + left.top()) / 2));
    viewer::EditingViewerData seenData;
    int seenFrame = -1;
    QString lastSeen;
    const auto twoFrames = [&] {
        const QImage shown = Shown();
        lastSeen = QStringLiteral("viewer mode %1, preview mode %2, drop %6 + %7, left %3, right %4, above %5")
                       .arg(proxy->EditingViewerMode())
                       .arg(model->DropPreview().mode)
                       .arg(shown.pixelColor(left.center().toPoint()).name(),
                            shown.pixelColor(right.center().toPoint()).name(), shown.pixelColor(aboveLeft).name())
                       .arg(model->DropPreview().PreviewItems().frame)
                       .arg(model->DropPreview().PreviewItems().length);
        if (proxy->EditingViewerMode() != 1001 || !Near(shown.pixelColor(left.center().toPoint()), Qt::blue)
            || !Near(shown.pixelColor(right.center().toPoint()), Qt::green)
            || !Near(shown.pixelColor(aboveLeft), Qt::black))
            return false;
        seenData = proxy->EditingData();
        seenFrame = model->DropPreview().PreviewItems().frame;
        return true;
    };
    const QPoint at = Timeline()->viewport()->mapToGlobal(QPoint(XOf(65), YOf(b)));
    const std::size_t tracksBefore = project->Sequence()->VideoTracks().size();

    // First given up with Escape, then dropped.
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropped" : "given up");
        seenFrame = -1;
        ASSERT_TRUE(DragAndHold(at, BinDrag({yellow}), widget.get(), twoFrames, drop)) << lastSeen.toStdString();
        // What the viewer was told: B's frame before the drop point, C's at its end.
        ASSERT_GT(seenFrame, 50);
        ASSERT_LT(seenFrame, 80);
        EXPECT_EQ(seenData.mode, 2);
        ASSERT_EQ(seenData.previewItems.size(), 2);
        EXPECT_EQ(seenData.previewItems[0].objectId, b->ID());
        EXPECT_EQ(seenData.previewItems[1].objectId, c->ID());
        // B's source frame just before the drop point, C's at the drop's end (both from 0).
        EXPECT_EQ(seenData.previewItems[0].frame, seenFrame - 1 - 50);
        EXPECT_EQ(seenData.previewItems[1].frame, seenFrame + 20 - 80);
        EXPECT_TRUE(seenData.showFirst && seenData.showThird);
        EXPECT_FALSE(seenData.showOffset);
        EXPECT_EQ(seenData.first.ToWideString(), ledra::TimeCode::FromFrame(seenFrame, 25.0).ToWideString());
        EXPECT_EQ(seenData.third.ToWideString(), ledra::TimeCode::FromFrame(seenFrame + 20, 25.0).ToWideString());

        // After the drag the viewer is switched back and, with no other input, shows the normal
        // picture again: the sequence's frame at the playhead, and nothing of the two panes.
        QTRY_COMPARE_WITH_TIMEOUT(proxy->EditingViewerMode(), 1000, 60000);
        EXPECT_EQ(model->DropPreview().mode, 10);
        if (!drop) {
            EXPECT_EQ(stack.index(), steps);
            EXPECT_TRUE(QTest::qWaitFor([&] { return ShowsTheSequenceFrame(Qt::blue, lastSeen); }, 60000))
                << lastSeen.toStdString();
            // The drop comes with the playhead inside the 20 frames about to land, so that the
            // viewer has a new picture to show afterwards.
            model->SetPlayheadFrame(70, false);
            EXPECT_TRUE(QTest::qWaitFor([&] { return ShowsTheSequenceFrame(Qt::blue, lastSeen); }, 60000))
                << lastSeen.toStdString();
            continue;
        }
        // One step lays the 20 frames onto V1 where the preview showed them, over the middle of B.
        ASSERT_EQ(stack.index(), steps + 1);
        EXPECT_EQ(stack.text(steps), QStringLiteral("Insert Clip(s)"));
        const auto dropped = Video(0)->Objects().FindOnFrame(seenFrame);
        ASSERT_TRUE(dropped);
        EXPECT_EQ(dropped->AssetInstance()->Asset(project->Assets()), yellow);
        EXPECT_EQ(dropped->StartFrame(), seenFrame);
        EXPECT_EQ(dropped->EndFrame(), seenFrame + 20);
        EXPECT_EQ(b->EndFrame(), seenFrame);
        ASSERT_EQ(project->Sequence()->VideoTracks().size(), tracksBefore) << "no new track";

        // The picture at the playhead, worked out from the clip there and its footage's colour.
        const auto colourAt = [&](int frame) {
            const auto clip = Video(0)->Objects().FindOnFrame(frame);
            const auto asset = clip ? clip->AssetInstance()->Asset(project->Assets()) : nullptr;
            return asset == yellow ? QColor(Qt::yellow)
                : asset == blue    ? QColor(Qt::blue)
                : asset == green   ? QColor(Qt::green)
                : asset == red     ? QColor(Qt::red)
                                   : QColor(Qt::black);
        };
        const int playhead = model->PlayheadFrame();
        EXPECT_EQ(colourAt(playhead), QColor(Qt::yellow)) << "the playhead at " << playhead;
        // The dropped clip is selected: the view draws its controls over it.
        ASSERT_TRUE(model->Selection().value(common::TypeVisualClip).contains(dropped->ID()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return ShowsTheSequenceFrame(colourAt(playhead), lastSeen, true); }, 60000))
            << lastSeen.toStdString();
        // Selecting nothing takes the controls away: then the whole view is the computed picture.
        Select({});
        EXPECT_TRUE(QTest::qWaitFor([&] { return ShowsTheSequenceFrame(colourAt(playhead), lastSeen); }, 60000))
            << lastSeen.toStdString();

        // One undo gives B back whole, and the viewer its blue picture.
        stack.undo();
        EXPECT_EQ(stack.index(), steps);
        EXPECT_EQ(b->EndFrame(), 80);
        EXPECT_EQ(Video(0)->Objects().FindOnFrame(seenFrame), b);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ShowsTheSequenceFrame(Qt::blue, lastSeen); }, 60000))
            << lastSeen.toStdString();
    }
}

// A 3D model dragged from the bin onto the sequence viewer becomes, in one step, a clip at the
// playhead of a new composite shot of the sequence's size that holds a layer of the model (and a
// camera for a layer that is not flat); the undo takes clip and shot away again.
TEST_F(EditingViewDragTest, AModelDroppedOnTheViewerBecomesAClipOfANewShotAtThePlayhead)
{
    zdtest::TempFolder folder;
    QFile file(folder.Path("tri.obj"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("v 0 0 0\nv 10 0 0\nv 0 10 0\nf 1 2 3\n");
    file.close();
    auto robot =
        ledra::Model3DAsset::Create(folder.Path("tri.obj").toStdWString(), *ledra::Model3DImportOptions::Create());
    project->Assets().All().PushBack(robot);
    const std::size_t assetsBefore = project->Assets().All().size();
    auto& stack = *document->CommandProcessor().UndoStack();
    const int steps = stack.index();
    const auto clipsOfShots = [&] {
        std::vector<ClipPtr> found;
        for (const auto& track : project->Sequence()->VideoTracks())
            for (const auto& clip : track->Objects())
                if (clip->AssetInstance() && clip->AssetInstance()->GetAssetType() == ledra::AssetType_Composition)
                    found.push_back(clip);
        return found;
    };

    EXPECT_NE(zdtest::RealDrag(view, view->rect().center(), BinDrag({robot})), Qt::IgnoreAction);
    ASSERT_EQ(stack.index(), steps + 1);
    EXPECT_EQ(stack.text(steps), QStringLiteral("Insert Sequence Clip(s)"));
    const auto made = clipsOfShots();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.front()->StartFrame(), 60);
    const auto shot =
        std::dynamic_pointer_cast<ledra::CompositionAsset>(made.front()->AssetInstance()->Asset(project->Assets()));
    ASSERT_TRUE(shot);
    EXPECT_EQ(project->Assets().All().size(), assetsBefore + 1);
    EXPECT_EQ(shot->Settings().Width(), 320);
    EXPECT_EQ(shot->Settings().Height(), 180);
    EXPECT_EQ(made.front()->Length(), static_cast<int>(shot->Settings().FrameCount()));
    std::shared_ptr<ledra::AbstractLayer> modelLayer;
    int cameras = 0;
    for (const auto& layer : shot->Layers()) {
        if (layer->Type() == ledra::LayerType_Model3D)
            modelLayer = layer;
        else if (layer->Type() == ledra::LayerType_Camera)
            ++cameras;
    }
    ASSERT_TRUE(modelLayer);
    EXPECT_EQ(shot->Layers().size(), 1u + cameras);
    EXPECT_EQ(cameras, modelLayer->Dimension() == ledra::LayerDimensions_2D ? 0 : 1);

    stack.undo();
    EXPECT_TRUE(clipsOfShots().empty());
    EXPECT_EQ(project->Assets().All().size(), assetsBefore);
}

// B's media get a proxy of yellow footage while the sequence viewer shows B at the playhead: when
// the proxy becomes ready, the viewer draws B from it with no other input.
TEST_F(EditingViewDragTest, AViewerOnScreenRedrawsWhenTheProxyOfItsClipBecomesReady)
{
    std::static_pointer_cast<ledra::AssetVisualObject>(b)->SetUseProxyMedia(true);
    auto record = ledra::AssetProxy::Create();
    record->SetState(ledra::AssetProxy::ProxyState_Starting);
    blue->SetProxy(record);
    QString why;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsTheSequenceFrame(Qt::blue, why); }, 60000)) << why.toStdString();
    // The viewer has finished with the frame: nothing else is on its way.
    (void)renderManager->Thread()->Wait();

    const auto yellow = SolidMedia(L"/proxies/blue.mov", {255, 255, 0});
    record->SetVideoAsset(yellow, blue);
    record->SetState(ledra::AssetProxy::ProxyState_Ready);
    record->SetProgress(100);
    // What the proxy manager announces when a proxy is made: its state, progress and video.
    kesp::ui::prerender::AnnounceAssetFields(document, blue, 1401, {2814, 2815, 2816});
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShowsTheSequenceFrame(Qt::yellow, why); }, 60000)) << why.toStdString();
}
