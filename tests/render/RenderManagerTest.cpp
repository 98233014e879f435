/*
 * Checks when RenderManager posts, cancels and waits, with no render thread behind it.
 * RecordingManager overrides those three steps to write to a log, so a test calls the public
 * methods and compares the log, order included. No job runs here: PostJob reports success, and a
 * flag chooses what the wait reports. The cancel rule is tested directly as a table through
 * ShouldCancelRender, and again through the log by the tests that send several requests to one
 * manager.
 */
#include "render/RenderManager.h"
#include "common/KespSignals.h"
#include "engines/glarn/render/FrameRequest.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "render/GlarnJob.h"
#include "viewer/editingview/RenderEditingViewJob.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using namespace kesp::ui::viewer;

namespace {

// A manager whose render thread is a log: what it posts, cancels and waits for.
class RecordingManager : public RenderManager {
public:
    // Mutable because PostJob is const and still has to append.
    mutable std::vector<std::string> log;
    // The result of the next waits; true plays the case where a viewer frame was lost during a
    // blocking request.
    bool frameLostInWait = false;

protected:
    bool PostJob(const std::shared_ptr<GlarnJob>& job) const override
    {
        // The text of a type name depends on the compiler and may carry a namespace or other
        // decoration, so it is searched for a known kind and replaced by that plain word. A job of
        // an unlisted kind keeps the raw name and would fail the log comparison.
        std::string name = typeid(*job).name();
        for (const char* kind : {"RenderSequenceViewJob", "RenderCompositionViewJob", "RenderLayerViewJob",
                                 "RenderEditingViewJob", "RenderFrameTextureJob", "SetPlaybackJob", "RenderSnapshotJob",
                                 "RemoveAllJob", "SetHardwareVideoDecodingJob"}) {
            if (name.find(kind) != std::string::npos)
                name = kind;
        }
        // Only concurrent jobs carry the background flag; for other jobs the cast gives null and
        // the name stays without a suffix.
        if (auto concurrent = std::dynamic_pointer_cast<ConcurrentRenderJob>(job);
            concurrent && concurrent->BackgroundRender())
            name += " (cache)";
        log.push_back("post " + name);
        return true;
    }
    void CancelRender() override { log.push_back("cancel"); }
    bool WaitForRenderThread() override
    {
        log.push_back("wait");
        return frameLostInWait;
    }
};

using Log = std::vector<std::string>;

// Shared by the tests as plain identifiers with no asset behind them. Each test builds its own
// manager, so no last request carries over from one test to the next.
const qvtl::QvID kShot = qvtl::QvID::Generate();
const qvtl::QvID kSequence = qvtl::QvID::Generate();

ConcurrentRenderJobData Data(int kind, const qvtl::QvID& timeline, std::vector<qvtl::QvID> views, bool background)
{
    ConcurrentRenderJobData data;
    data.viewKind = kind;
    data.timelineId = timeline;
    data.viewIds.insert(views.begin(), views.end());
    data.hasBackgroundRender = background;
    return data;
}

} // namespace

// The rows fix the order of the rule. With no last request nothing is cancelled. A viewer request
// replaces a cache render, and a different view kind, timeline or set of views cancels, even while
// a button is held and playback runs. For equal requests those two states decide: either one keeps
// the frame in progress, and with neither the render restarts.
TEST(RenderManager, CancelDecision)
{
    const qvtl::QvID v1 = qvtl::QvID::Generate(), v2 = qvtl::QvID::Generate();
    const auto shotV1 = Data(1, kShot, {v1}, false);
    const struct {
        const char* name;
        bool hasLast;
        ConcurrentRenderJobData last, next;
        bool held, playing, cancel;
    } rows[] = {
        {"nothing posted before", false, {}, shotV1, false, false, false},
        {"a cache render gives way", true, Data(1, kShot, {v1}, true), shotV1, true, true, true},
        {"a cache render after a cache render", true, Data(1, kShot, {v1}, true), Data(1, kShot, {v1}, true), true,
         false, false},
        {"another view kind", true, Data(0, kShot, {v1}, false), shotV1, true, true, true},
        {"another timeline", true, Data(1, kSequence, {v1}, false), shotV1, true, true, true},
        {"more views", true, shotV1, Data(1, kShot, {v1, v2}, false), true, true, true},
        {"another view", true, Data(1, kShot, {v2}, false), shotV1, true, true, true},
        {"the same views, idle", true, shotV1, shotV1, false, false, true},
        {"the same views, a button held", true, shotV1, shotV1, true, false, false},
        {"the same views, playing", true, shotV1, shotV1, false, true, false},
        {"the same views in another order", true, Data(1, kShot, {v2, v1}, false), Data(1, kShot, {v1, v2}, false),
         false, false, true},
    };
    // A row without a last request passes null, so its default-built data is never read.
    for (const auto& row : rows)
        EXPECT_EQ(ShouldCancelRender(row.hasLast ? &row.last : nullptr, row.next, row.held, row.playing), row.cancel)
            << row.name;
}

TEST(RenderManager, WhileRenderingIsOffOnlyTheSequenceViewPostsAndOneRequestFollows)
{
    RecordingManager manager;
    auto hub = std::make_shared<kesp::ui::common::KespSignals>();
    manager.SetSignals(hub);
    QSignalSpy requests(hub.get(), &kesp::ui::common::KespSignals::RequestRender);

    manager.SetRenderingEnabled(false);
    EXPECT_FALSE(manager.IsRenderingEnabled());
    manager.RenderCompositionView(kShot, 3, {});
    manager.RenderLayerView(kShot, qvtl::QvID::Generate(), 3, 1, nullptr);
    manager.RenderEditingView(nullptr);
    // A refused cache request returns a null identifier, which tells the caller that no job was
    // posted.
    EXPECT_TRUE(manager.RenderCompositionViewForCache(kShot, 3, nullptr, 0).IsNull());
    EXPECT_TRUE(manager.RenderSequenceViewForCache(kSequence, 3, nullptr, 1).IsNull());
    EXPECT_EQ(manager.log, Log{});
    manager.RenderSequenceView(kSequence, 3, nullptr);
    EXPECT_EQ(manager.log, Log{"post RenderSequenceViewJob"});
    // The sequence view that did post has not cleared the flag set by the dropped requests.
    EXPECT_TRUE(manager.RenderRequestPending());

    manager.RequestRenderIfPending();
    EXPECT_EQ(requests.count(), 0) << "still switched off";
    manager.SetRenderingEnabled(true);
    manager.RequestRenderIfPending();
    // The first call clears the flag as it emits, so this second one adds no signal and the count
    // stays at 1.
    manager.RequestRenderIfPending();
    EXPECT_EQ(requests.count(), 1);
    EXPECT_FALSE(manager.RenderRequestPending());
}

// Rendering is on again here, so the missing hub is all that holds the request back. The flag must
// stay set, or the dropped render would be forgotten without anyone being asked for it.
TEST(RenderManager, WithoutASignalHubAPendingRequestWaits)
{
    RecordingManager manager;
    manager.SetRenderingEnabled(false);
    manager.RenderCompositionView(kShot, 0, {});
    manager.SetRenderingEnabled(true);
    manager.RequestRenderIfPending();
    EXPECT_TRUE(manager.RenderRequestPending());
}

// The manager is idle and the timeline is the same, so each request cancels the one before it,
// although the frame changes from 4 to 5. The first finds nothing posted before and logs no
// cancel.
TEST(RenderManager, CacheRequestsReturnTheirIdentifierAndLaterViewRequestsCancelThem)
{
    RecordingManager manager;
    const qvtl::QvID first = manager.RenderSequenceViewForCache(kSequence, 4, nullptr, 0);
    const qvtl::QvID second = manager.RenderSequenceViewForCache(kSequence, 5, nullptr, 0);
    EXPECT_FALSE(first.IsNull());
    EXPECT_NE(first, second);
    manager.RenderSequenceView(kSequence, 5, nullptr);
    EXPECT_EQ(manager.log,
              (Log{"post RenderSequenceViewJob (cache)", "cancel", "post RenderSequenceViewJob (cache)", "cancel",
                   "post RenderSequenceViewJob"}));
}

TEST(RenderManager, FrameMinusOneRendersNoTexture)
{
    RecordingManager manager;
    manager.RenderFrameTexture(std::shared_ptr<kesp::ledra::AbstractAsset>(), -1, nullptr, kesp::ledra::Downsample_Full,
                               qvtl::QvID::Null(), false);
    manager.RenderFrameTexture(std::shared_ptr<kesp::ledra::VisualObject>(), -1, nullptr, kesp::ledra::Downsample_Full);
    manager.RenderFrameTexture(std::shared_ptr<kesp::ledra::CompositionAsset>(), nullptr, -1, nullptr,
                               kesp::ledra::Downsample_Full, qvtl::QvID::Null(), false);
    EXPECT_EQ(manager.log, Log{});
    // Frame 0 with the same null asset goes through, which shows that the frame number and not the
    // missing asset stopped the calls above. The blocking order is cancel, post, wait.
    manager.RenderFrameTexture(std::shared_ptr<kesp::ledra::AbstractAsset>(), 0, nullptr, kesp::ledra::Downsample_Full,
                               qvtl::QvID::Null(), false);
    EXPECT_EQ(manager.log, (Log{"cancel", "post RenderFrameTextureJob", "wait"}));
}

TEST(RenderManager, PlaybackStartsOnceAndStopsOnlyWhilePlaying)
{
    RecordingManager manager;
    manager.StopPlayback(2);
    EXPECT_EQ(manager.log, Log{});
    manager.StartSequencePlayback(nullptr, 2, false);
    manager.StartSequencePlayback(nullptr, 2, false);
    // Sequence and composition playback share one playing state, so this start is ignored too and
    // the log keeps a single entry.
    manager.StartCompositionPlayback(nullptr, 2, false);
    EXPECT_TRUE(manager.IsPlaying());
    EXPECT_EQ(manager.log, Log{"post SetPlaybackJob"});
    manager.StopPlayback(2);
    EXPECT_FALSE(manager.IsPlaying());
    // Starting neither cancels nor waits, while stopping does both around its post.
    EXPECT_EQ(manager.log, (Log{"post SetPlaybackJob", "cancel", "post SetPlaybackJob", "wait"}));
}

// Frames 1 and 2 belong to the same view, so an idle manager would cancel between them. Playback
// started in between suppresses that, and starting it does not cancel either.
TEST(RenderManager, PlaybackKeepsTheFrameInProgress)
{
    RecordingManager manager;
    manager.RenderCompositionView(kShot, 1, {});
    manager.StartCompositionPlayback(nullptr, 2, false);
    manager.RenderCompositionView(kShot, 2, {});
    EXPECT_EQ(manager.log,
              (Log{"post RenderCompositionViewJob", "post SetPlaybackJob", "post RenderCompositionViewJob"}));
}

TEST(RenderManager, ABlockingRequestThatLostAViewerFrameAsksTheViewsAgain)
{
    RecordingManager manager;
    auto hub = std::make_shared<kesp::ui::common::KespSignals>();
    manager.SetSignals(hub);
    QSignalSpy requests(hub.get(), &kesp::ui::common::KespSignals::RequestRender);
    kesp::glarn::FrameRequest request;
    // A snapshot cancels even as the first request, unlike a view request, which cancels only
    // after an earlier one.
    manager.RenderCompositionSnapshot(nullptr, 0, request);
    EXPECT_EQ(requests.count(), 0);
    manager.frameLostInWait = true;
    manager.RenderCompositionSnapshot(nullptr, 0, request);
    EXPECT_EQ(requests.count(), 1);
    EXPECT_EQ(manager.log,
              (Log{"cancel", "post RenderSnapshotJob", "wait", "cancel", "post RenderSnapshotJob", "wait"}));
}

TEST(RenderManager, SetProjectForgetsTheLastRequestAndRegistersForChangedFrames)
{
    RecordingManager manager;
    manager.SetRenderingEnabled(false);
    // Dropped because rendering is off, which leaves a pending request; none may remain after
    // SetProject. The call after switching on gives the manager a last request to forget.
    manager.RenderCompositionView(kShot, 0, {});
    manager.SetRenderingEnabled(true);
    manager.RenderCompositionView(kShot, 0, {});
    manager.log.clear();
    auto project = kesp::ledra::Project::Create(kesp::ledra::AudioVideoSettings());
    manager.SetProject(project);
    // The running render is cancelled and waited for before the job that removes everything is
    // posted.
    EXPECT_EQ(manager.log, (Log{"cancel", "wait", "post RemoveAllJob"}));
    EXPECT_FALSE(manager.RenderRequestPending());
    manager.log.clear();
    // Repeats the request made before the switch. Had it been remembered, equal views on an idle
    // manager would log a cancel first.
    manager.RenderCompositionView(kShot, 0, {});
    EXPECT_EQ(manager.log, Log{"post RenderCompositionViewJob"}) << "the first request after a switch never cancels";
}

TEST(RenderManager, TheMouseStateComesFromMouseMoves)
{
    RecordingManager manager;
    QWidget widget;
    widget.resize(200, 150);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // The handle is null until the widget has a native window, which showing it creates.
    QWindow* window = widget.windowHandle();
    QTest::mouseMove(window, QPoint(10, 10));
    EXPECT_FALSE(manager.MouseButtonHeld());
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(manager.MouseButtonHeld()) << "a press alone is no move";
    QTest::mouseMove(window, QPoint(40, 30));
    EXPECT_TRUE(manager.MouseButtonHeld());
    // A drag keeps the frame in progress; the same request after the release restarts it.
    manager.RenderCompositionView(kShot, 0, {});
    manager.RenderCompositionView(kShot, 1, {});
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    // The release is followed by a move because the state is read from move events; this one
    // carries no button.
    QTest::mouseMove(window, QPoint(50, 30));
    EXPECT_FALSE(manager.MouseButtonHeld());
    manager.RenderCompositionView(kShot, 2, {});
    EXPECT_EQ(manager.log,
              (Log{"post RenderCompositionViewJob", "post RenderCompositionViewJob", "cancel",
                   "post RenderCompositionViewJob"}));
    widget.close();
}

TEST(RenderManager, CacheErrorTexts)
{
    // Starts non-empty so that code 0 is seen to clear the text and not merely leave it alone.
    QString text = "x";
    EXPECT_TRUE(RenderManager::CacheErrorText(0, text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(RenderManager::CacheErrorText(1, text));
    EXPECT_EQ(text, "Cached frame cannot be decoded with the current settings.");
    EXPECT_FALSE(RenderManager::CacheErrorText(2, text));
}

// The editing view posts its own kind of job; a sequence view after it is another view kind and
// cancels it, a second editing request of the same view restarts it when no button is held.
TEST(RenderManager, EditingViewRequests)
{
    RecordingManager manager;
    manager.RenderEditingView(nullptr);
    // Two null requests compare as the same view, so this one cancels the first before posting.
    manager.RenderEditingView(nullptr);
    manager.RenderSequenceView(kSequence, 0, nullptr);
    EXPECT_EQ(manager.log,
              (Log{"post RenderEditingViewJob", "cancel", "post RenderEditingViewJob", "cancel",
                   "post RenderSequenceViewJob"}));
}
