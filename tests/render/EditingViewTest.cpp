// The sequence viewer's editing view: the drag's edit applied to the render copy and taken back,
// the previews rendered once and composed by the layouts, with the real render thread and engine
// on Mesa under Xvfb.

#include "support/GLTestContext.h"
#include "support/ShotModelFixture.h"

#include "RenderThreadDoubles.h"

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "engines/glarn/Glarn.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvTexture.h"
#include "render/GlarnJob.h"
#include "render/GlarnThread.h"
#include "render/RenderResult.h"
#include "render/TimelineProxies.h"
#include "sequence/RippleEditTools.h"
#include "sequence/SequenceEditData.h"
#include "sequence/SequenceModel.h"
#include "sequence/drag/SequenceObjectManager.h"
#include "viewer/editingview/EditingViewerRenderer.h"
#include "viewer/editingview/FourViewLayoutManager.h"
#include "viewer/editingview/FramePreview.h"
#include "viewer/editingview/RenderEditingViewJob.h"
#include "viewer/editingview/RowViewLayoutManager.h"
#include "viewer/editingview/TimeCodeBar.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <QUndoStack>

using namespace kesp::ui::viewer;
using kesp::ui::sequence::RemoveData;
using kesp::ui::sequence::ResizeData;
using kesp::ui::sequence::RippleEditResizeData;
using kesp::ui::sequence::SequenceEditData;
using kesp::ui::sequence::SetAssetInstanceStartData;
using kesp::ui::sequence::SetSpeedData;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

using Pixels = std::vector<std::uint8_t>;
using Rgba = std::array<int, 4>;

const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kBlack{0, 0, 0, 255};

Pixels ReadTexture(const qvtl::gl::QvTexture& texture)
{
    Pixels pixels(static_cast<std::size_t>(texture.Width() * texture.Height() * 4));
    glBindTexture(GL_TEXTURE_2D, texture.Name());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

/// Row 0 is the bottom row, as OpenGL keeps it.
Rgba PixelAt(const Pixels& pixels, int x, int y, int width = kWidth)
{
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

/// Whether a pixel of the box [x0, x1) x [y0, y1) is within `tolerance` of `colour` in every
/// channel.
bool HasColour(const Pixels& pixels, int width, int x0, int y0, int x1, int y1, const Rgba& colour, int tolerance)
{
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgba pixel = PixelAt(pixels, x, y, width);
            bool near = true;
            for (int c = 0; c < 4; ++c)
                near = near
                    && std::abs(pixel[static_cast<std::size_t>(c)] - colour[static_cast<std::size_t>(c)]) <= tolerance;
            if (near)
                return true;
        }
    }
    return false;
}

/// Whether every pixel of the box is opaque black.
bool AllBlack(const Pixels& pixels, int width, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (PixelAt(pixels, x, y, width) != Rgba{0, 0, 0, 255})
                return false;
        }
    }
    return true;
}

kesp::ledra::TimeCode Code(int frame) { return kesp::ledra::TimeCode::FromFrame(frame, 30.0); }

QString ProjectText(const kesp::ledra::Project& project)
{
    kesp::ledra::XmlDocument document;
    kesp::ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    project.Serialize(document, root);
    return root.FirstChildNode().ToXmlString();
}

class EditingViewTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        context = zdtest::SharedGLContext();
        ASSERT_TRUE(kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0));
        document->SetRenderContext(context);
        BuildShot(0, 50);
        auto& settings = project->Sequence()->Settings();
        settings.SetWidth(kWidth);
        settings.SetHeight(kHeight);
        track = project->Sequence()->VideoTracks().front();
        red = AddClip(L"Red", {1, 0, 0}, 0, 10);
        blue = AddClip(L"Blue", {0, 0, 1}, 10, 20);
        green = AddClip(L"Green", {0, 1, 0}, 20, 30);
        proxy = MakeSequenceProxy(kesp::ui::sequence::SequenceModel::Create(document), project->Sequence(), nullptr);
        proxy->SetWidgetSize(kWidth, kHeight);
        // A shown viewer has made its view state, which the project file then holds.
        proxy->ActiveViewState();
        plugins = std::make_shared<zdtest::RecordingPluginManager>();
        renderCopy = kesp::ledra::Project::Create(project->Sequence()->Settings());
        gui = kesp::glarn::Glarn::Create({}, nullptr, "test", "test", false, false, false);
        frameBuffer = qvtl::gl::QvFrameBuffer::Create();
    }

    std::shared_ptr<kesp::ledra::AssetVisualObject> AddClip(const wchar_t* name, std::array<float, 3> colour, int start,
                                                            int end, int width = kWidth, int height = kHeight)
    {
        auto solid = kesp::ledra::SolidAsset::Create(
            name, kesp::ledra::KespColor(colour[0], colour[1], colour[2], 1, false), width, height, 1.0);
        project->Assets().All().PushBack(solid);
        solids.push_back(solid);
        auto clip = kesp::ledra::AssetVisualObject::Create(solid);
        clip->SetFrames(start, end);
        track->InsertObject(clip);
        return clip;
    }

    /// The item of a clip at a sequence frame: its source position (the clips' sources start at 0).
    static EditingPreviewItem Item(const kesp::ledra::AbstractSequenceObject& clip, int frame, int kind)
    {
        EditingPreviewItem item;
        item.objectId = clip.ID();
        item.frame = frame - clip.StartFrame();
        item.kind = kind;
        return item;
    }

    std::shared_ptr<SequenceEditData> Removal(const std::shared_ptr<kesp::ledra::AbstractSequenceObject>& clip)
    {
        return std::make_shared<RemoveData>(clip, track);
    }

    void SetEditing(int layout, QList<EditingPreviewItem> items,
                    std::vector<std::shared_ptr<SequenceEditData>> steps = {})
    {
        auto& data = proxy->EditingData();
        data.mode = layout;
        data.previewItems = std::move(items);
        data.editSteps = std::move(steps);
    }

    /// The render copy's clip of that identifier in the first video track, or null.
    std::shared_ptr<kesp::ledra::AbstractSequenceObject> InCopy(const qvtl::QvID& id) const
    {
        return renderCopy->Sequence()->VideoTracks().front()->FindObjectByID(id);
    }

    /// What the editing view shows, copied as an OpenGL view copies it.
    Pixels Shown(GlarnThread& thread, const qvtl::QvID& viewId, int width = kWidth, int height = kHeight)
    {
        auto target =
            std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA, width, height, GL_RGBA, GL_UNSIGNED_BYTE);
        std::int64_t setup = -1;
        std::int64_t render = -1;
        thread.CopyRenderResult(viewId, width, height, true, *frameBuffer, *gui->Shaders(), *gui->VertexArrayObject(),
                                *gui->VertexBufferObject(), target, setup, render);
        return ReadTexture(*target);
    }

    std::shared_ptr<RenderEditingViewJob> RenderOn(GlarnThread& thread)
    {
        auto job = std::make_shared<RenderEditingViewJob>(plugins, proxy);
        EXPECT_TRUE(thread.AddJob(job));
        thread.Wait();
        return job;
    }

    std::shared_ptr<kesp::ui::common::KespRenderContext> context;
    std::shared_ptr<kesp::ledra::AbstractSequenceTrack> track;
    std::vector<std::shared_ptr<kesp::ledra::SolidAsset>> solids;
    std::shared_ptr<kesp::ledra::AssetVisualObject> red, blue, green;
    std::shared_ptr<SequenceProxy> proxy;
    std::shared_ptr<zdtest::RecordingPluginManager> plugins;
    std::shared_ptr<kesp::ledra::Project> renderCopy;
    std::shared_ptr<kesp::glarn::Glarn> gui;
    std::shared_ptr<qvtl::gl::QvFrameBuffer> frameBuffer;
};

} // namespace

// Each kind of step changes the render copy only when some item shows the edited state, leaves
// the live project and the editing model's step alone, and is taken back so that the copy
// serialises exactly as the live project again.
TEST_F(EditingViewTest, StepsApplyForEditedItemsAndUndoRestoresTheCopy)
{
    const QString live = ProjectText(*project);
    struct Row {
        const char* name;
        std::function<std::shared_ptr<SequenceEditData>()> make;
        std::function<void()> checkApplied;
        std::size_t applied;
    };
    const std::vector<Row> rows = {
        {"move and resize", [&] { return std::make_shared<ResizeData>(red, track, 2, 14, true); },
         [&] {
             EXPECT_EQ(InCopy(red->ID())->StartFrame(), 2);
             EXPECT_EQ(InCopy(red->ID())->EndFrame(), 14);
         },
         1},
        {"remove", [&] { return Removal(red); }, [&] { EXPECT_FALSE(InCopy(red->ID())); }, 1},
        {"instance start",
         [&] { return std::make_shared<SetAssetInstanceStartData>(red, track, kesp::ui::common::TypeVisualClip, 5); },
         [&] { EXPECT_EQ(InCopy(red->ID())->AssetInstance()->InstanceStart(), 5); }, 1},
        {"speed", [&] { return std::make_shared<SetSpeedData>(red, track, kesp::ui::common::TypeVisualClip, 2.0); },
         [&] { EXPECT_DOUBLE_EQ(InCopy(red->ID())->Speed(), 2.0); }, 1},
        {"ripple: blue's end 3 frames earlier, green follows",
         [&] {
             auto item = std::make_shared<kesp::ui::sequence::RippleEditResizeItem>();
             item->clip = blue;
             item->track = track;
             item->dataType = kesp::ui::common::TypeVisualClip;
             item->committedStart = item->previewStart = 10;
             item->committedEnd = 20;
             item->previewEnd = 17;
             item->previewLength = 7;
             return std::make_shared<RippleEditResizeData>(
                 std::weak_ptr<kesp::ui::sequence::SequenceModel>(), RippleEditResizeData::Items{item}, 21, 20, -3,
                 std::set<std::shared_ptr<kesp::ledra::AbstractSequenceTrack>>{},
                 std::set<std::shared_ptr<kesp::ledra::AbstractSequenceObject>>{red});
         },
         [&] {
             EXPECT_EQ(InCopy(red->ID())->StartFrame(), 0) << "a clip before the edit point stays";
             EXPECT_EQ(InCopy(blue->ID())->StartFrame(), 10);
             EXPECT_EQ(InCopy(blue->ID())->EndFrame(), 17);
             EXPECT_EQ(InCopy(green->ID())->StartFrame(), 17);
             EXPECT_EQ(InCopy(green->ID())->EndFrame(), 27);
         },
         // Blue shortened, green pulled up, blue put back where the drag wants it.
         3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto step = row.make();
        const auto named = step->object;
        ASSERT_TRUE(named);

        // Without an item of the edited state the copy is the live project.
        SetEditing(2, {Item(*red, 2, 0)}, {step});
        auto plain = std::make_shared<RenderEditingViewJob>(plugins, proxy);
        ASSERT_TRUE(plain->Prepare(project, renderCopy));
        EXPECT_TRUE(plain->AppliedSteps().empty());
        EXPECT_EQ(ProjectText(*renderCopy), live);

        SetEditing(2, {Item(*red, 2, 0), Item(*red, 2, EditingPreviewItem::Kind_Edited)}, {step});
        auto edited = std::make_shared<RenderEditingViewJob>(plugins, proxy);
        ASSERT_TRUE(edited->Prepare(project, renderCopy));
        EXPECT_EQ(edited->AppliedSteps().size(), row.applied);
        row.checkApplied();
        EXPECT_EQ(step->object, named) << "the editing model's step keeps the live clip";
        EXPECT_EQ(ProjectText(*project), live) << "the live project is never edited";
        EXPECT_NE(ProjectText(*renderCopy), live);

        edited->UndoEdits();
        EXPECT_TRUE(edited->AppliedSteps().empty());
        EXPECT_EQ(ProjectText(*renderCopy), live);
    }
}

// A step whose clip is not in the render copy is neither applied nor undone; the others are.
TEST_F(EditingViewTest, StepsOfClipsMissingFromTheCopyAreSkipped)
{
    const QString live = ProjectText(*project);
    auto stray = kesp::ledra::AssetVisualObject::Create(solids.front());
    stray->SetFrames(40, 50);
    auto strayStep = Removal(stray);
    auto removeBlue = Removal(blue);
    SetEditing(0, {Item(*blue, 12, EditingPreviewItem::Kind_Edited)}, {strayStep, nullptr, removeBlue});
    auto job = std::make_shared<RenderEditingViewJob>(plugins, proxy);
    ASSERT_TRUE(job->Prepare(project, renderCopy));
    ASSERT_EQ(job->AppliedSteps().size(), 1u);
    EXPECT_EQ(job->AppliedSteps().front()->object->ID(), blue->ID());
    EXPECT_NE(job->AppliedSteps().front()->object, blue) << "the render copy's clip";
    EXPECT_FALSE(InCopy(blue->ID()));
    job->UndoEdits();
    EXPECT_EQ(ProjectText(*renderCopy), live);
}

// Prepare refuses once the proxy is gone, or a viewer without room; the view's size is the
// widget's times its device-pixel ratio.
TEST_F(EditingViewTest, PrepareRefusesAGoneProxyAndSizesTheViewFromTheWidget)
{
    proxy->SetDevicePixelRatio(1.5);
    proxy->SetWidgetSize(101, 41);
    auto job = std::make_shared<RenderEditingViewJob>(plugins, proxy);
    ASSERT_TRUE(job->Prepare(project, renderCopy));
    ASSERT_EQ(job->Views().size(), 1u);
    EXPECT_EQ(job->Views().front().viewId, job->viewId);
    EXPECT_EQ(job->Views().front().width, 151u);
    EXPECT_EQ(job->Views().front().height, 61u);

    proxy->SetDevicePixelRatio(1.0);
    proxy->SetWidgetSize(0, 41);
    EXPECT_FALSE(std::make_shared<RenderEditingViewJob>(plugins, proxy)->Prepare(project, renderCopy));

    auto orphan = std::make_shared<RenderEditingViewJob>(plugins, proxy);
    proxy.reset();
    EXPECT_FALSE(orphan->Prepare(project, renderCopy));
}

// The layouts' rectangles, from the bottom left of a 100 x 100 view, and a frame fitted into a
// rectangle: a tall one pillar-boxed, a wide one letter-boxed, one of the same proportions filling it.
TEST(EditingViewLayouts, RectanglesOfEachLayout)
{
    const struct {
        const char* name;
        std::shared_ptr<ViewerLayoutManager> manager;
        std::vector<QRectF> rects;
    } rows[] = {
        {"nothing shown", std::make_shared<ViewerLayoutManager>(0, 0.0f), {}},
        {"one in a row", std::make_shared<RowViewLayoutManager>(1, 0.21f), {QRectF(0, 21, 100, 57)}},
        {"two in a row",
         std::make_shared<RowViewLayoutManager>(2, 0.21f),
         {QRectF(0, 21, 50, 57), QRectF(50, 21, 50, 57)}},
        {"four, small ones outside",
         std::make_shared<FourViewLayoutManager>(4, 0.12f, 0.0f, 0.75f),
         {QRectF(0, 70, 25, 29), QRectF(75, 70, 25, 29), QRectF(50, 12, 50, 58), QRectF(0, 12, 50, 58)}},
        {"four, small ones in the middle",
         std::make_shared<FourViewLayoutManager>(4, 0.12f, 0.25f, 0.5f),
         {QRectF(25, 70, 25, 29), QRectF(50, 70, 25, 29), QRectF(50, 12, 50, 58), QRectF(0, 12, 50, 58)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<QRectF> rects = row.manager->ViewRects(100, 100);
        ASSERT_EQ(rects.size(), row.rects.size());
        for (std::size_t i = 0; i < rects.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(rects[i].x(), row.rects[i].x(), 1e-4);
            EXPECT_NEAR(rects[i].y(), row.rects[i].y(), 1e-4);
            EXPECT_NEAR(rects[i].width(), row.rects[i].width(), 1e-4);
            EXPECT_NEAR(rects[i].height(), row.rects[i].height(), 1e-4);
        }
    }
    EXPECT_EQ(ViewerLayoutManager::Fitted(QRectF(0, 10, 100, 50), 50, 100), QRectF(37.5, 10, 25, 50)) << "tall";
    EXPECT_EQ(ViewerLayoutManager::Fitted(QRectF(0, 10, 100, 50), 400, 100), QRectF(0, 22.5, 100, 25)) << "wide";
    EXPECT_EQ(ViewerLayoutManager::Fitted(QRectF(5, 5, 100, 50), 200, 100), QRectF(5, 5, 100, 50));
    EXPECT_TRUE(ViewerLayoutManager::Fitted(QRectF(), 64, 48).isEmpty());
    EXPECT_TRUE(ViewerLayoutManager::Fitted(QRectF(0, 0, 10, 10), 0, 48).isEmpty());
}

// Without an item of the edited state the view shows the sequence as it is; an item of the
// edited state shows the edit. With the red clip removed by the edit, the unedited frame (kept
// from the first render) is red and the edited one is empty. (An unedited item of the same clip
// and frame as an edited one would be rendered again with the edit.)
// A resize that keeps the start only sets the end; a removal after it is put back before the
// resize is taken back, so the copy equals the live project again.
TEST_F(EditingViewTest, RecordsApplyInOrderAndRevertFromTheLast)
{
    const QString live = ProjectText(*project);
    const auto longer = std::make_shared<ResizeData>(red, track, 0, 12, true);
    ASSERT_FALSE(longer->startChanged);
    SetEditing(0, {Item(*red, 3, EditingPreviewItem::Kind_Edited)}, {Removal(blue), longer});
    auto job = std::make_shared<RenderEditingViewJob>(plugins, proxy);
    ASSERT_TRUE(job->Prepare(project, renderCopy));
    ASSERT_EQ(job->AppliedSteps().size(), 2u);
    EXPECT_FALSE(InCopy(blue->ID()));
    EXPECT_EQ(InCopy(red->ID())->StartFrame(), 0);
    EXPECT_EQ(InCopy(red->ID())->EndFrame(), 12);
    EXPECT_EQ(red->EndFrame(), 10) << "the live clip stays";
    job->UndoEdits();
    EXPECT_EQ(ProjectText(*renderCopy), live);
}

TEST_F(EditingViewTest, OnlyEditedItemsShowTheEdit)
{
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    const auto removeRed = Removal(red);

    SetEditing(1, {Item(*red, 3, 0)}, {removeRed});
    auto job = RenderOn(thread);
    auto result = thread.GetRenderResult(job->viewId, kWidth, kHeight, true);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->viewKind, 3);
    EXPECT_FALSE(thread.GetRenderResult(job->viewId, kWidth, kHeight, false)) << "not a timeline view's frame";
    Pixels shown = Shown(thread, job->viewId);
    // Layout 1: the frame pillar-boxed into (0, 10.08, 64, 27): 36 x 27 from x = 14.
    EXPECT_EQ(PixelAt(shown, 32, 24), kRed);
    EXPECT_EQ(PixelAt(shown, 1, 24), kBlack) << "left of the pillar-boxed frame";
    EXPECT_EQ(PixelAt(shown, 1, 1), kBlack) << "the bar";

    // Layout 2: two previews of 32 x 24 side by side, rows 11.58 to 35.58.
    SetEditing(2, {Item(*red, 3, 0), Item(*red, 2, EditingPreviewItem::Kind_Edited)}, {removeRed});
    job = RenderOn(thread);
    shown = Shown(thread, job->viewId);
    EXPECT_EQ(PixelAt(shown, 16, 28), kRed) << "unedited";
    EXPECT_EQ(PixelAt(shown, 48, 28), kBlack) << "edited: the clip is gone";
    EXPECT_EQ(PixelAt(shown, 32, 4), kBlack) << "the band below the previews";
    EXPECT_EQ(PixelAt(shown, 16, 44), kBlack) << "above the previews";
    EXPECT_EQ(ProjectText(*job->RenderProject()), ProjectText(*project)) << "the edit was taken back";
}

// A grade clip's frame counts from the clip's start and shows the whole sequence there, as the
// grade changes what lies under it: a grade clip on a second track over red (0..10), blue
// (10..20) and green (20..30) from frame 5 shows red at its frame 0, blue at 7 and green at 17.
// With the drag's edit (blue removed, red stretched to 14) its frame 7 shows red.
TEST_F(EditingViewTest, AGradeClipsFrameShowsTheSequenceFromTheClipsStartWithTheEdit)
{
    project->Sequence()->InsertVideoTrack(1, kesp::ledra::VideoTrack::Create(L"V2"));
    const auto upper = project->Sequence()->VideoTracks().at(1);
    const auto grade = kesp::ledra::GradeVisualObject::Create(kWidth, kHeight);
    grade->SetFrames(5, 25);
    upper->InsertObject(grade);
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    const auto gradeItem = [&](int frame) {
        EditingPreviewItem item;
        item.objectId = grade->ID();
        item.frame = frame;
        item.kind = EditingPreviewItem::Kind_Edited;
        return item;
    };

    const struct {
        int frame;
        Rgba shown;
    } rows[] = {{0, kRed}, {7, kBlue}, {17, kGreen}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.frame);
        SetEditing(1, {gradeItem(row.frame)});
        const auto job = RenderOn(thread);
        EXPECT_EQ(PixelAt(Shown(thread, job->viewId), 32, 24), row.shown);
    }

    const std::vector<std::shared_ptr<SequenceEditData>> edit = {
        Removal(blue), std::make_shared<ResizeData>(red, track, 0, 14, false)};
    SetEditing(1, {gradeItem(7)}, edit);
    const auto job = RenderOn(thread);
    EXPECT_EQ(PixelAt(Shown(thread, job->viewId), 32, 24), kRed) << "the graded sequence with the edit";
    EXPECT_EQ(ProjectText(*job->RenderProject()), ProjectText(*project)) << "the edit was taken back";
}

// Consecutive editing renders with the same items render each preview once (a change of the
// project does not show); a changed item renders again, items of the edited state always do,
// and a composite-shot render in between drops every preview.
TEST_F(EditingViewTest, PreviewsRenderOnceUntilChangedOrDropped)
{
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    const auto redSolid = solids[0];
    const auto blueSolid = solids[1];

    SetEditing(2, {Item(*red, 2, 0), Item(*blue, 12, 0)});
    auto job = RenderOn(thread);
    Pixels shown = Shown(thread, job->viewId);
    EXPECT_EQ(PixelAt(shown, 16, 28), kRed);
    EXPECT_EQ(PixelAt(shown, 48, 28), kBlue);
    const auto firstPreviews = thread.EditingRenderer().Previews();
    ASSERT_EQ(firstPreviews.size(), 2u);

    redSolid->SetColor(kesp::ledra::KespColor(0, 1, 0, 1, false));
    blueSolid->SetColor(kesp::ledra::KespColor(0, 1, 0, 1, false));
    job = RenderOn(thread);
    shown = Shown(thread, job->viewId);
    EXPECT_EQ(PixelAt(shown, 16, 28), kRed) << "kept from the first render";
    EXPECT_EQ(PixelAt(shown, 48, 28), kBlue);
    EXPECT_EQ(thread.EditingRenderer().Previews(), firstPreviews);

    // Only the changed item renders again.
    SetEditing(2, {Item(*red, 3, 0), Item(*blue, 12, 0)});
    job = RenderOn(thread);
    shown = Shown(thread, job->viewId);
    EXPECT_EQ(PixelAt(shown, 16, 28), kGreen);
    EXPECT_EQ(PixelAt(shown, 48, 28), kBlue);
    EXPECT_EQ(thread.EditingRenderer().Previews()[1], firstPreviews[1]);

    // An item of the edited state renders every time.
    SetEditing(2, {Item(*red, 3, 0), Item(*blue, 12, EditingPreviewItem::Kind_Edited)});
    RenderOn(thread);
    blueSolid->SetColor(kesp::ledra::KespColor(0, 0, 1, 1, false));
    job = RenderOn(thread);
    shown = Shown(thread, job->viewId);
    EXPECT_EQ(PixelAt(shown, 48, 28), kBlue);

    // A composite-shot view renders: the previews go, and every one renders again after.
    auto shotProxy = MakeCompositionProxy(model, 0, nullptr);
    shotProxy->RecreateView(kWidth, kHeight, 1);
    ASSERT_TRUE(thread.AddJob(std::make_shared<RenderCompositionViewJob>(
        plugins, shot->ID(), 0, std::vector<std::shared_ptr<CompositionProxy>>{shotProxy})));
    thread.Wait();
    EXPECT_TRUE(thread.EditingRenderer().Previews().empty());
    redSolid->SetColor(kesp::ledra::KespColor(1, 1, 1, 1, false));
    SetEditing(2, {Item(*red, 3, 0), Item(*blue, 12, 0)});
    job = RenderOn(thread);
    shown = Shown(thread, job->viewId);
    EXPECT_EQ(PixelAt(shown, 16, 28), (Rgba{255, 255, 255, 255}));
}

// A preview the engine fails to render ends the render: nothing is published, the thread
// reports that no frame came, and the edit is still taken back.
TEST_F(EditingViewTest, FailedPreviewPublishesNothingAndStillUndoes)
{
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    auto moveBlue = std::make_shared<ResizeData>(blue, track, 11, 21, true);
    SetEditing(1, {Item(*red, 2, EditingPreviewItem::Kind_Edited)}, {moveBlue});

    ASSERT_TRUE(thread.AddJob(std::make_shared<SetCancelRenderJob>(true)));
    auto job = std::make_shared<RenderEditingViewJob>(plugins, proxy);
    ASSERT_TRUE(thread.AddJob(job));
    EXPECT_TRUE(thread.Wait()) << "no frame";
    EXPECT_FALSE(thread.GetRenderResult(job->viewId, kWidth, kHeight, true));
    EXPECT_EQ(ProjectText(*job->RenderProject()), ProjectText(*project));
    EXPECT_TRUE(thread.EditingRenderer().Previews().front()->Canvas() == nullptr);

    ASSERT_TRUE(thread.AddJob(std::make_shared<SetCancelRenderJob>(false)));
    job = RenderOn(thread);
    EXPECT_EQ(PixelAt(Shown(thread, job->viewId), 32, 24), kRed);
}

// A ripple drag of blue (10..20, between red 0..10 and green 20..30) at either edge, either
// way, planned as the sequence panel plans it while the mouse moves: its records (the room made
// for a longer clip, then the ripple record) applied to the render copy give the clips the frames
// that committing the drag gives them, and the editing view's graded frames show the sequence as
// it is after the commit, frame by frame as worked out here from the clips' new frames.
TEST_F(EditingViewTest, ARippleDragShowsTheFramesItsCommitGives)
{
    project->Sequence()->InsertVideoTrack(1, kesp::ledra::VideoTrack::Create(L"V2"));
    const auto grade = kesp::ledra::GradeVisualObject::Create(kWidth, kHeight);
    grade->SetFrames(0, 60);
    project->Sequence()->VideoTracks().at(1)->InsertObject(grade);
    const auto sequenceModel = kesp::ui::sequence::SequenceModel::Create(document);
    sequenceModel->Reset();
    QUndoStack& stack = *document->CommandProcessor().UndoStack();
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);

    using Extent = std::pair<int, int>;
    struct Row {
        const char* name;
        int operation;
        int delta;
        Extent blue;
        Extent green;
    };
    // Red stays at 0..10 in every row.
    const Row rows[] = {
        {"start edge 4 earlier: blue keeps its start, 4 longer", 20, -4, {10, 24}, {24, 34}},
        {"start edge 4 later: blue 4 shorter, green pulled up", 20, 4, {10, 16}, {16, 26}},
        {"end edge 4 later: green makes room", 21, 4, {10, 24}, {24, 34}},
        {"end edge 4 earlier: green pulled up", 21, -4, {10, 16}, {16, 26}},
    };
    // Frames on both sides of every edge the rows give.
    const int probes[] = {5, 9, 10, 13, 15, 16, 19, 20, 23, 24, 25, 26, 29, 30, 33, 34};
    const auto frames = [](const std::shared_ptr<kesp::ledra::AbstractSequenceObject>& clip) {
        return clip ? Extent{static_cast<int>(clip->StartFrame()), static_cast<int>(clip->EndFrame())} : Extent{};
    };
    // The colour the sequence shows at a frame with the clips at these frames.
    const auto expectedAt = [](int frame, const Row& row) {
        const auto within = [frame](const Extent& extent) { return frame >= extent.first && frame < extent.second; };
        if (within({0, 10}))
            return kRed;
        if (within(row.blue))
            return kBlue;
        if (within(row.green))
            return kGreen;
        return kBlack;
    };
    const auto shownAt = [&](int frame, std::vector<std::shared_ptr<SequenceEditData>> steps) {
        EditingPreviewItem item;
        item.objectId = grade->ID();
        item.frame = frame - grade->StartFrame();
        item.kind = EditingPreviewItem::Kind_Edited;
        SetEditing(1, {item}, std::move(steps));
        const auto job = RenderOn(thread);
        return PixelAt(Shown(thread, job->viewId), 32, 24);
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString live = ProjectText(*project);
        QHash<int, QList<qvtl::QvID>> selection;
        selection[kesp::ui::common::TypeVisualClip].append(blue->ID());
        kesp::ui::common::SelectionChangedMsg select(selection, kesp::ui::common::TypeNone, qvtl::QvID::Null(), 0, 0);
        sequenceModel->Notify(select);
        auto& manager = sequenceModel->ObjectManager();
        manager.Reset();
        manager.SetGrabbedClip(blue);
        manager.SetOperation(row.operation);
        manager.BeginDrag(row.operation);
        manager.DragMove(row.delta);
        std::vector<std::shared_ptr<SequenceEditData>> planned;
        int highestInitialEnd = 0;
        int highestNewEnd = 0;
        manager.ApplyDrag(highestInitialEnd, highestNewEnd, false, planned);
        ASSERT_FALSE(planned.empty());
        EXPECT_EQ(planned.back()->kind, SequenceEditData::RippleEditResize);
        EXPECT_EQ(ProjectText(*project), live) << "planning changes nothing";

        // The render copy with the plan applied.
        SetEditing(1, {Item(*red, 2, EditingPreviewItem::Kind_Edited)}, planned);
        auto job = std::make_shared<RenderEditingViewJob>(plugins, proxy);
        ASSERT_TRUE(job->Prepare(project, renderCopy));
        const Extent copyBlue = frames(InCopy(blue->ID()));
        const Extent copyGreen = frames(InCopy(green->ID()));
        EXPECT_EQ(frames(InCopy(red->ID())), Extent(0, 10));
        job->UndoEdits();
        EXPECT_EQ(ProjectText(*renderCopy), live) << "the copy is the live project again";

        std::vector<Rgba> during;
        for (const int frame : probes)
            during.push_back(shownAt(frame, planned));

        const int steps = stack.index();
        manager.CommitDrag();
        ASSERT_EQ(stack.index(), steps + 1) << "one step";
        EXPECT_EQ(frames(blue), row.blue);
        EXPECT_EQ(frames(green), row.green);
        EXPECT_EQ(copyBlue, frames(blue)) << "the preview's blue is the committed one";
        EXPECT_EQ(copyGreen, frames(green)) << "the preview's green is the committed one";
        for (std::size_t i = 0; i < std::size(probes); ++i) {
            SCOPED_TRACE(probes[i]);
            const Rgba committed = shownAt(probes[i], {});
            EXPECT_EQ(committed, expectedAt(probes[i], row));
            EXPECT_EQ(during[i], committed) << "the drag showed the committed frame";
        }
        stack.undo();
        EXPECT_EQ(ProjectText(*project), live);
    }
}

// A ripple drag of blue's end edge 5 frames earlier closes the gap by what the other tracks allow,
// read in the sequence's order: V2 lets its clips move 12 frames, but the 1-frame gap after its
// first clip starts before the end of V3's clip before its 3-frame gap, so V3's gap limits the
// pull to 3 (read the other way round, V2's gap would limit it to 1). V2 lies at the higher
// address, and the render copy's tracks at addresses of their own: the preview and the commit
// give the same frames whatever the addresses.
TEST_F(EditingViewTest, ARippleDragsPreviewAndCommitReadTheTracksInTheSequencesOrder)
{
    auto v2 = kesp::ledra::VideoTrack::Create(L"V2");
    auto v3 = kesp::ledra::VideoTrack::Create(L"V3");
    if (v2.get() < v3.get())
        std::swap(v2, v3);
    project->Sequence()->InsertVideoTrack(1, v2);
    project->Sequence()->InsertVideoTrack(2, v3);
    using Extent = std::pair<int, int>;
    using Extents = std::vector<Extent>;
    const auto place = [&](const std::shared_ptr<kesp::ledra::VideoTrack>& on, const Extents& extents) {
        for (const auto& [start, end] : extents) {
            auto clip = kesp::ledra::AssetVisualObject::Create(solids.front());
            clip->SetFrames(start, end);
            on->InsertObject(clip);
        }
    };
    place(v2, {{22, 26}, {27, 60}});
    place(v3, {{5, 25}, {28, 50}});
    const auto extentsOf = [](const kesp::ledra::AbstractSequenceTrack& on) {
        Extents extents;
        for (const auto& clip : on.Objects())
            extents.emplace_back(static_cast<int>(clip->StartFrame()), static_cast<int>(clip->EndFrame()));
        return extents;
    };
    const auto sequenceModel = kesp::ui::sequence::SequenceModel::Create(document);
    sequenceModel->Reset();
    QHash<int, QList<qvtl::QvID>> selection;
    selection[kesp::ui::common::TypeVisualClip].append(blue->ID());
    kesp::ui::common::SelectionChangedMsg select(selection, kesp::ui::common::TypeNone, qvtl::QvID::Null(), 0, 0);
    sequenceModel->Notify(select);
    auto& manager = sequenceModel->ObjectManager();
    manager.Reset();
    manager.SetGrabbedClip(blue);
    manager.SetOperation(21);
    manager.BeginDrag(21);
    manager.DragMove(-5);
    std::vector<std::shared_ptr<SequenceEditData>> planned;
    int highestInitialEnd = 0;
    int highestNewEnd = 0;
    manager.ApplyDrag(highestInitialEnd, highestNewEnd, false, planned);
    ASSERT_FALSE(planned.empty());

    const Extents expected[3] = {{{0, 10}, {10, 15}, {17, 27}}, {{19, 23}, {24, 57}}, {{5, 25}, {25, 47}}};
    SetEditing(1, {Item(*red, 2, EditingPreviewItem::Kind_Edited)}, planned);
    auto job = std::make_shared<RenderEditingViewJob>(plugins, proxy);
    ASSERT_TRUE(job->Prepare(project, renderCopy));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(extentsOf(*renderCopy->Sequence()->VideoTracks().at(i)), expected[i]) << "the preview's track " << i;
    job->UndoEdits();

    manager.CommitDrag();
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(extentsOf(*project->Sequence()->VideoTracks().at(i)), expected[i]) << "the committed track " << i;
}

// Layout 0 shows no frame and no bar: the whole view is opaque black, whatever the items.
TEST_F(EditingViewTest, LayoutZeroIsOpaqueBlack)
{
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    auto item = Item(*red, 3, 0);
    item.timeCode = Code(3);
    item.printTimeCode = true;
    SetEditing(0, {item});
    proxy->EditingData().showOffset = true;
    const auto job = RenderOn(thread);
    EXPECT_TRUE(AllBlack(Shown(thread, job->viewId), kWidth, 0, 0, kWidth, kHeight));
}

// One frame at 1920 x 1080: the bar is 0.21 of the height (226.8 pixels) with an inset of its
// square root (about 15.06); the frame's band runs from y = 226.8 and is trunc(0.58 x 1080) = 626
// high, the 16:9 frame pillar-boxed into it (1112.9 wide, centred). The bar prints the frame's
// code on the left in the side colour and the centre codes in the middle: the first and third
// in white, the offset in blue; nothing above the measured line.
TEST_F(EditingViewTest, OneFrameAtFullSizeWithItsTimeCodes)
{
    constexpr int w = 1920;
    constexpr int h = 1080;
    auto& settings = project->Sequence()->Settings();
    settings.SetWidth(w);
    settings.SetHeight(h);
    proxy->SetWidgetSize(w, h);
    const auto big = AddClip(L"Big red", {1, 0, 0}, 30, 40, w, h);
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    auto item = Item(*big, 32, 0);
    item.timeCode = Code(32);
    item.printTimeCode = true;
    SetEditing(1, {item});
    auto& data = proxy->EditingData();
    data.first = Code(30);
    data.offset = Code(5);
    data.third = Code(35);
    data.showFirst = data.showOffset = data.showThird = true;
    const auto job = RenderOn(thread);
    const Pixels shown = Shown(thread, job->viewId, w, h);

    // The frame: from the spec's numbers, computed here.
    const double barHeight = 0.21 * h;
    const double inset = std::sqrt(barHeight);
    EXPECT_NEAR(barHeight, 226.8, 1e-9);
    EXPECT_NEAR(inset, 15.06, 0.01);
    const double bandHeight = std::trunc(0.58 * h);
    EXPECT_EQ(bandHeight, 626.0);
    const double frameWidth = bandHeight / h * w;
    const double left = (w - frameWidth) / 2.0;
    // Rows 226 and 852 are partly covered (the band runs from 226.8 to 852.8).
    EXPECT_EQ(PixelAt(shown, w / 2, 227, w), kRed) << "the band's first whole row";
    EXPECT_EQ(PixelAt(shown, w / 2, 225, w), kBlack);
    EXPECT_GT(PixelAt(shown, w / 2, 226, w)[0], 0);
    EXPECT_LT(PixelAt(shown, w / 2, 226, w)[0], 255);
    EXPECT_EQ(PixelAt(shown, w / 2, 851, w), kRed) << "the band's last whole row";
    EXPECT_EQ(PixelAt(shown, w / 2, 853, w), kBlack);
    EXPECT_EQ(PixelAt(shown, static_cast<int>(std::ceil(left)), 500, w), kRed);
    EXPECT_EQ(PixelAt(shown, static_cast<int>(std::floor(left)) - 1, 500, w), kBlack) << "pillar-boxed";
    EXPECT_EQ(PixelAt(shown, static_cast<int>(left + frameWidth) + 1, 500, w), kBlack);

    const auto& bar = *thread.EditingRenderer().Layouts()[1]->Bar();
    const float line = bar.LineHeight();
    ASSERT_GT(line, 10.0f);
    EXPECT_EQ(bar.CentreSize(), TimeCodeBar::StartCentreSize()) << "the sample fits at the starting sizes";
    const int lineTop = static_cast<int>(std::ceil(inset + line)) + 1;
    const int lineBottom = static_cast<int>(std::floor(inset)) - 1;
    const int third = w / 3;
    EXPECT_TRUE(HasColour(shown, w, 0, lineBottom, third, lineTop, {204, 204, 204, 255}, 3)) << "left code";
    EXPECT_TRUE(HasColour(shown, w, third, lineBottom, 2 * third, lineTop, {66, 133, 255, 255}, 3)) << "offset";
    EXPECT_TRUE(HasColour(shown, w, third, lineBottom, 2 * third, lineTop, {255, 255, 255, 255}, 3)) << "first, third";
    EXPECT_TRUE(AllBlack(shown, w, 2 * third, 0, w, 226)) << "no right code";
    EXPECT_TRUE(AllBlack(shown, w, 0, lineTop, w, 226)) << "nothing above the line";
    EXPECT_TRUE(AllBlack(shown, w, 0, 0, w, lineBottom)) << "nothing below the inset";
}

// Two slots with one preview: the second slot stays black and no right code is printed, though
// the left one is.
TEST_F(EditingViewTest, TwoSlotsWithOnePreviewPrintNoRightCode)
{
    constexpr int w = 640;
    constexpr int h = 360;
    proxy->SetWidgetSize(w, h);
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    auto item = Item(*red, 3, 0);
    item.timeCode = Code(3);
    item.printTimeCode = true;
    SetEditing(2, {item});
    const auto job = RenderOn(thread);
    const Pixels shown = Shown(thread, job->viewId, w, h);
    const int barTop = static_cast<int>(0.21 * h);
    EXPECT_EQ(PixelAt(shown, w / 4, h / 2, w), kRed);
    EXPECT_TRUE(AllBlack(shown, w, w / 2, barTop + 1, w, h)) << "the empty slot";
    EXPECT_TRUE(HasColour(shown, w, 0, 0, w / 3, barTop, {204, 204, 204, 255}, 3)) << "left code";
    EXPECT_TRUE(AllBlack(shown, w, w / 3, 0, w, barTop)) << "no centre codes shown, no right code";
    const auto texts = thread.EditingRenderer().Layouts()[2]->Bar()->DrawnTexts(proxy->EditingData(), item,
                                                                                ViewerLayoutManager::EmptyItem());
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"00:00:00:03 ", L""}));
}

// Both four-frame layouts: the two large frames side by side above the bar (slot 3 left, slot 2
// right), the two small ones above them at the far left and right (layout 3) or in the middle
// (layout 4). Each rectangle's centre shows its clip; the bar prints the large frames' codes.
TEST_F(EditingViewTest, FourFrameLayoutsPlaceTheirRectangles)
{
    constexpr int w = 400;
    constexpr int h = 300;
    proxy->SetWidgetSize(w, h);
    const auto white = AddClip(L"White", {1, 1, 1}, 30, 40);
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    const std::array<std::shared_ptr<kesp::ledra::AssetVisualObject>, 4> clips{red, blue, green, white};
    const std::array<Rgba, 4> colours{kRed, kBlue, kGreen, Rgba{255, 255, 255, 255}};
    const std::array<int, 4> frames{3, 12, 22, 33};
    const struct {
        int layout;
        double small0, small1;
    } rows[] = {{3, 0.0, 0.75}, {4, 0.25, 0.5}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.layout);
        QList<EditingPreviewItem> items;
        for (std::size_t i = 0; i < 4; ++i)
            items.push_back(Item(*clips[i], frames[i], 0));
        SetEditing(row.layout, items);
        const auto job = RenderOn(thread);
        const Pixels shown = Shown(thread, job->viewId, w, h);
        // (x, y, width, height) of slots 0 to 3.
        const std::array<std::array<double, 4>, 4> rects{{{row.small0 * w, 0.7 * h, 0.25 * w, 0.29 * h},
                                                          {row.small1 * w, 0.7 * h, 0.25 * w, 0.29 * h},
                                                          {w / 2.0, 0.12 * h, w / 2.0, 0.58 * h},
                                                          {0.0, 0.12 * h, w / 2.0, 0.58 * h}}};
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const auto& r = rects[i];
            EXPECT_EQ(PixelAt(shown, static_cast<int>(r[0] + r[2] / 2), static_cast<int>(r[1] + r[3] / 2), w),
                      colours[i]);
        }
        const int gapX = row.layout == 3 ? w / 2 : w / 8;
        EXPECT_EQ(PixelAt(shown, gapX, static_cast<int>(0.85 * h), w), kBlack) << "between or beside the small ones";
        const auto& manager = *thread.EditingRenderer().Layouts()[static_cast<std::size_t>(row.layout)];
        const auto& previews = thread.EditingRenderer().Previews();
        EXPECT_EQ(manager.LeftTimeCodeSource(previews).objectId, white->ID());
        EXPECT_EQ(manager.RightTimeCodeSource(previews).objectId, green->ID());
    }
}

// The centre codes: the offset signed " " at zero, "+" when positive, none when negative (its
// code carries the "-"), each code followed by a blank only when another follows.
TEST(EditingViewBar, CentreTextSignsAndBlanks)
{
    const struct {
        int offset;
        bool first, showOffset, third;
        std::wstring text;
    } rows[] = {
        {0, false, true, false, L" 00:00:00:00"},
        {5, false, true, false, L"+00:00:00:05"},
        {-5, false, true, false, L"-00:00:00:05"},
        {5, true, true, true, L"00:00:01:00 +00:00:00:05 00:00:02:00"},
        {5, true, false, true, L"00:00:01:00 00:00:02:00"},
        {5, true, false, false, L"00:00:01:00"},
        {5, false, false, false, L""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.offset);
        EditingViewerData data;
        data.offset = Code(row.offset);
        data.first = Code(30);
        data.third = Code(60);
        data.showFirst = row.first;
        data.showOffset = row.showOffset;
        data.showThird = row.third;
        EXPECT_EQ(TimeCodeBar::CentreText(data), row.text);
    }
}

// The bar measures once per target size: the same size again reuses the line height; a new size
// measures again. A very narrow target shrinks all three sizes to 2 and stops there.
TEST_F(EditingViewTest, BarMeasuresOnlyAfterASizeChangeAndShrinksToTwo)
{
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    SetEditing(1, {Item(*red, 3, 0)});
    proxy->SetWidgetSize(800, 400);
    RenderOn(thread);
    const auto& bar = *thread.EditingRenderer().Layouts()[1]->Bar();
    const int measured = bar.MeasureCount();
    EXPECT_GE(measured, 1);
    EXPECT_FALSE(bar.NeedsMeasuring());
    EXPECT_EQ(bar.SideSize(), TimeCodeBar::StartSideSize());
    SetEditing(1, {Item(*red, 4, 0)});
    RenderOn(thread);
    EXPECT_EQ(bar.MeasureCount(), measured) << "same size: not measured again";

    proxy->SetWidgetSize(60, 400);
    RenderOn(thread);
    EXPECT_GT(bar.MeasureCount(), measured);
    EXPECT_EQ(bar.CentreSize(), 2);
    EXPECT_EQ(bar.SideSize(), 2);
    EXPECT_EQ(bar.SeparatorSize(), 2);
    EXPECT_GT(bar.LineHeight(), 0.0f);
    // Steps of 2 from the largest start down to 2, and one more measure at 2.
    EXPECT_EQ(bar.MeasureCount() - measured, (TimeCodeBar::StartCentreSize() - 2) / 2 + 1);
}

// A clip whose asset left the project has nothing to show: its rectangle stays black and the
// render still succeeds.
TEST_F(EditingViewTest, PreviewOfAGoneAssetStaysBlack)
{
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    project->Assets().All().Remove(solids[1]);
    SetEditing(2, {Item(*red, 3, 0), Item(*blue, 12, 0)});
    const auto job = RenderOn(thread);
    ASSERT_TRUE(thread.GetRenderResult(job->viewId, kWidth, kHeight, true));
    const Pixels shown = Shown(thread, job->viewId);
    EXPECT_EQ(PixelAt(shown, 16, 28), kRed);
    EXPECT_EQ(PixelAt(shown, 48, 28), kBlack);
    EXPECT_TRUE(thread.EditingRenderer().Previews()[1]->Canvas() == nullptr);
}

// Line heights reported for the sample line: with none at all the measure fails (height 1.0,
// all sizes 2, no further try); two lines shrink the sizes until one line comes; a failure with
// a line keeps shrinking too.
TEST(EditingViewBar, MeasuringFromReportedLineHeights)
{
    {
        auto bar = TimeCodeBar::Create();
        int calls = 0;
        const float height = bar->Measure(
            [&calls](const kesp::ledra::TextBox&, std::vector<float>& heights) {
                ++calls;
                heights.clear();
                return false;
            },
            500, 40);
        EXPECT_FLOAT_EQ(height, 1.0f);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(bar->CentreSize(), 2);
        EXPECT_EQ(bar->SideSize(), 2);
        EXPECT_EQ(bar->SeparatorSize(), 2);
        EXPECT_FALSE(bar->NeedsMeasuring());
    }
    {
        auto bar = TimeCodeBar::Create();
        int calls = 0;
        const float height = bar->Measure(
            [&calls](const kesp::ledra::TextBox&, std::vector<float>& heights) {
                ++calls;
                heights = calls < 3 ? std::vector<float>{20.0f, 20.0f} : std::vector<float>{17.0f};
                return true;
            },
            500, 40);
        EXPECT_FLOAT_EQ(height, 18.0f);
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(bar->CentreSize(), TimeCodeBar::StartCentreSize() - 4);
        EXPECT_EQ(bar->SideSize(), TimeCodeBar::StartSideSize() - 4);
        EXPECT_FLOAT_EQ(bar->Measure([](const kesp::ledra::TextBox&, std::vector<float>&) { return false; }, 1, 1),
                        18.0f)
            << "measured once until the size changes";
    }
    {
        auto bar = TimeCodeBar::Create();
        const float height = bar->Measure(
            [](const kesp::ledra::TextBox&, std::vector<float>& heights) {
                heights = {9.0f};
                return false;
            },
            500, 40);
        EXPECT_FLOAT_EQ(height, 10.0f);
        EXPECT_EQ(bar->CentreSize(), 2) << "never reported fitting: down to the least sizes";
    }
}
