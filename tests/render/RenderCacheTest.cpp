/*
 * Exercises the timeline frame cache against a render manager that keeps cached ranges in a map
 * and records the jobs it is asked for instead of rendering. A test fills the map, calls the
 * cache, and then looks at the requested frames, the log and the emitted signals. For manual
 * caching the answer callback reports each frame as done from the event loop, and that report
 * leads to the request for the next one. Other tests emit the render thread's signals themselves
 * and check what is passed on.
 */
#include "RenderThreadDoubles.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"
#include "widgets/ModalAnswer.h"

#include "common/KespSignals.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/cache/CacheDBManager.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "render/GlarnJob.h"
#include "render/GlarnThread.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace kesp::ui::viewer;
using kesp::ledra::FrameBlockList;

namespace {

// A render manager whose frame store is a map and whose render thread answers every cache
// request (when `answer` is set) with a completion, as the render thread would after storing
// the frame.
class CacheManager : public RenderManager {
public:
    // The base gets true even when there is no thread. With false, as the first test shows, even a
    // small shot is not cacheable.
    explicit CacheManager(std::shared_ptr<GlarnThread> thread = nullptr)
        : RenderManager(std::move(thread), true)
    {
    }

    FrameBlockList CachedFrames(const qvtl::QvID& timelineId, const FrameBlockList& frames,
                                const FrameQuality& quality) const override
    {
        // A timeline and quality that are not in the map count as nothing cached. Otherwise the
        // result is the held part of the asked frames: asking for {0, 10} when {6, 2} is held
        // gives {6, 2}.
        const auto entry = store.find({timelineId.ToWString(), quality.KeyText()});
        return entry == store.end() ? FrameBlockList() : frames.Intersection(entry->second);
    }
    std::vector<std::pair<FrameQuality, FrameBlockList>> RemoveCachedFrames(const qvtl::QvID& timelineId,
                                                                            const FrameBlockList& frames,
                                                                            const FrameQuality* quality) override
    {
        std::vector<std::pair<FrameQuality, FrameBlockList>> removed;
        // The whole map is walked because one timeline can have an entry for each quality. A null
        // quality matches them all, and the quality object is rebuilt from its key text so that it
        // can be compared and returned.
        for (auto& [key, held] : store) {
            FrameQuality q;
            FrameQuality::FromKeyText(key.second, q);
            if (key.first != timelineId.ToWString() || (quality && *quality != q))
                continue;
            // The lost part has to be worked out before held shrinks, since afterwards the
            // intersection would be empty. A matching entry that loses nothing is still returned,
            // with an empty list.
            removed.emplace_back(q, held.Intersection(frames));
            held = held.Difference(frames);
        }
        log.push_back("remove");
        return removed;
    }
    void CancelBackgroundRender() override { log.push_back("cancel cache render"); }

    // Keyed by timeline id and quality text. A block is {first frame, count}, so {{6, 2}} means
    // frames 6 and 7.
    std::map<std::pair<std::wstring, std::wstring>, FrameBlockList> store;
    mutable std::vector<std::string> log;
    // PostJob is const, so the lists it fills must be mutable. It adds to both at once: frames[i]
    // belongs to requests[i].
    mutable std::vector<qvtl::QvID> requests;
    mutable std::vector<int> frames;
    // Receives the id and frame of each recorded request. Left empty, requests are recorded but
    // not completed.
    std::function<void(const qvtl::QvID& id, int frame)> answer;

protected:
    bool PostJob(const std::shared_ptr<GlarnJob>& job) const override
    {
        // Only view jobs that carry a background render are taken. Any other job is turned down
        // with false and leaves no record.
        auto view = std::dynamic_pointer_cast<RenderCompositionViewJob>(job);
        if (!view || !view->BackgroundRender())
            return false;
        requests.push_back(view->BackgroundRender()->id);
        frames.push_back(view->frame);
        if (answer) {
            // The answer runs from the event loop after PostJob has returned, so the cache does
            // not hear of a completion while it is still posting the request. The id and frame are
            // copied because the lambda outlives this call.
            const qvtl::QvID id = view->BackgroundRender()->id;
            const int frame = view->frame;
            QTimer::singleShot(0, [this, id, frame] { answer(id, frame); });
        }
        return true;
    }
    void CancelRender() override { }
    bool WaitForRenderThread() override { return false; }
};

// A composite shot of the given size with a plane over frames [0, 10) and a camera layer over
// [0, 20), shown in one active-camera view.
std::shared_ptr<kesp::ledra::CompositionAsset> Shot(int width, int height, int viewType = 1)
{
    kesp::ledra::AudioVideoSettings settings;
    settings.SetWidth(width);
    settings.SetHeight(height);
    settings.SetFrameCount(20);
    auto shot = kesp::ledra::CompositionAsset::Create(L"Shot", settings);
    auto solid = kesp::ledra::SolidAsset::Create(L"Red", kesp::ledra::KespColor(1, 0, 0, 1, false), 32, 24, 1.0);
    shot->Layers().PushBack(kesp::ledra::AssetLayer::Create(solid->ID(), L"Plane", 0, 10, true, false));
    shot->Layers().PushBack(kesp::ledra::CameraLayer::Create(L"Camera", 0, 20));
    auto& panel = shot->PanelState();
    // The type is set on the view state behind position 0 of the current layout. The first test
    // expects types 0 and 1 to be cacheable and 2 to 8 not.
    panel.ViewState(panel.ViewStateForPosition(panel.Layout(), 0)).viewType = viewType;
    return shot;
}

// The 64-bit type matters: 2048 * kMiB is 2147483648, one more than a 32-bit int can hold.
constexpr qint64 kMiB = 1024 * 1024;
// Filled while the message box is answered inside a callback and read after the caching call has
// returned, so it must outlive the callback.
QString errorText;

} // namespace

TEST(RenderCache, OnlyShotsUpTo4096By2160WithACameraViewAndMissingFramesAreCacheable)
{
    CacheManager manager;
    RenderCache& cache = manager.Cache();
    // Width and height are each taken one past the limit while the other stays on it, so either
    // check alone has to refuse the shot.
    EXPECT_TRUE(cache.IsCompositionCacheable(*Shot(4096, 2160), CacheRange_ManualWhole));
    EXPECT_FALSE(cache.IsCompositionCacheable(*Shot(4097, 2160), CacheRange_ManualWhole));
    EXPECT_FALSE(cache.IsCompositionCacheable(*Shot(4096, 2161), CacheRange_ManualWhole));
    for (int type = 2; type <= 8; ++type)
        EXPECT_FALSE(cache.IsCompositionCacheable(*Shot(640, 480, type), CacheRange_ManualWhole)) << type;
    EXPECT_TRUE(cache.IsCompositionCacheable(*Shot(640, 480, 0), CacheRange_ManualWhole));

    auto shot = Shot(640, 480);
    // The camera layer alone does not make frames 10..19 worth caching.
    EXPECT_EQ(RenderCache::CompositionFramesToCache(*shot, {{0, 20}}), (FrameBlockList{{0, 10}}));
    // Stores exactly the ten frames worth caching, so nothing is missing and a shot of an
    // otherwise accepted size is refused.
    manager.store[{shot->ID().ToWString(), cache.Quality().KeyText()}] = FrameBlockList{{0, 10}};
    EXPECT_FALSE(cache.IsCompositionCacheable(*shot, CacheRange_ManualWhole)) << "everything cached";
    RenderManager unavailable(nullptr, false);
    EXPECT_FALSE(unavailable.Cache().IsCompositionCacheable(*Shot(640, 480), CacheRange_ManualWhole));
}

TEST(RenderCache, ATooLargeShotIsNeverCached)
{
    CacheManager manager;
    manager.Cache().CacheComposition(Shot(4097, 2160), nullptr, CacheRange_AutomaticWhole, nullptr);
    EXPECT_TRUE(manager.requests.empty());
    // The same manager now gets a shot exactly on the limit. Its single request shows that the
    // empty list before came from the size and not from a setup that lets nothing through.
    manager.Cache().CacheComposition(Shot(4096, 2160), nullptr, CacheRange_AutomaticWhole, nullptr);
    EXPECT_EQ(manager.frames, std::vector<int>{0});
}

TEST(RenderCache, AutomaticCachingAsksForOneFrameFromThePlayhead)
{
    CacheManager manager;
    // Reports more than the 1024 MiB that the free space check demands, so the result does not
    // hang on the disk of the machine running the test.
    manager.Cache().SetVolumeQuery([](const QString&) { return CacheVolume{2048 * kMiB, "/"}; });
    auto shot = Shot(640, 480);
    shot->SetCurrentFrame(6);
    // Frames 6 and 7 are held, so the search from the playhead at 6 first finds 8 missing.
    manager.store[{shot->ID().ToWString(), manager.Cache().Quality().KeyText()}] = FrameBlockList{{6, 2}};
    manager.Cache().CacheComposition(shot, nullptr, CacheRange_AutomaticWhole, nullptr);
    EXPECT_EQ(manager.frames, std::vector<int>{8});
}

TEST(RenderCache, ManualCachingRunsItsProgressBoxToTheEnd)
{
    CacheManager manager;
    manager.Cache().SetVolumeQuery([](const QString&) { return CacheVolume{2048 * kMiB, "/"}; });
    auto shot = Shot(640, 480);
    // With the playhead at 7 of ten frames, the run takes 7, 8 and 9 and then wraps round to 0 to
    // 6.
    shot->SetCurrentFrame(7);
    std::vector<std::string> seen;
    // CacheComposition returns only when the run is over, so this callback runs while the progress
    // box is open and can read its text and value.
    manager.answer = [&](const qvtl::QvID& id, int) {
        auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (box)
            seen.push_back(box->labelText().toStdString() + " at " + std::to_string(box->value()));
        // If the foreign id were counted, each frame would be completed twice and the values
        // checked below would run ahead.
        emit manager.ReadyToManualCache(qvtl::QvID::Generate(), 0); // another run's: ignored
        emit manager.ReadyToManualCache(id, 0);
    };
    manager.Cache().CacheComposition(shot, nullptr, CacheRange_ManualWhole, nullptr);
    EXPECT_EQ(manager.frames, (std::vector<int>{7, 8, 9, 0, 1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(seen.size(), 10u);
    // The value is read before the current frame is answered: one finished frame of ten gives 10,
    // and nine give 90.
    EXPECT_EQ(seen.front(), "Caching Frame: 7 at 0");
    EXPECT_EQ(seen[1], "Caching Frame: 8 at 10");
    EXPECT_EQ(seen.back(), "Caching Frame: 6 at 90");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(RenderCache, ManualCachingWithNothingToDoShowsNoBox)
{
    CacheManager manager;
    auto shot = Shot(640, 480);
    // Every frame worth caching is held already. No answer callback is set, so the call has to
    // return without waiting for a completion.
    manager.store[{shot->ID().ToWString(), manager.Cache().Quality().KeyText()}] = FrameBlockList{{0, 10}};
    manager.Cache().CacheComposition(shot, nullptr, CacheRange_ManualWhole, nullptr);
    EXPECT_TRUE(manager.requests.empty());
}

TEST(RenderCache, ACacheErrorCancelsManualCachingWithItsText)
{
    // The message box is answered at once, which can make Qt report this focus error. The
    // expectation is declared first so that it is in place when the box opens.
    zdtest::ExpectQtMessage unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};
    CacheManager manager;
    manager.Cache().SetVolumeQuery([](const QString&) { return CacheVolume{2048 * kMiB, "/"}; });
    manager.Cache().SetPaths("/cache/timeline.db", "/cache/frames");
    manager.answer = [&](const qvtl::QvID& id, int frame) {
        // The reply must be prepared before the signal is emitted, because the box opens as a
        // result of that signal.
        if (frame == 2)
            zdtest::AnswerNextMessageBox(QMessageBox::Ok, &errorText);
        // Result 0 lets the run go on to the next frame. Result 2 ends it with the text about an
        // unwritable file, so frame 3 is not asked for.
        emit manager.ReadyToManualCache(id, frame == 2 ? 2 : 0);
    };
    manager.Cache().CacheComposition(Shot(640, 480), nullptr, CacheRange_ManualWhole, nullptr);
    EXPECT_EQ(manager.frames, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(errorText,
              "A timeline cache file could not be written to:\n\n/cache/frames\n\nPlease check the "
              "directory exists and that you have available space and the correct permissions to write "
              "to it.");
    EXPECT_TRUE(manager.log.empty()) << "the failed render has ended already";
}

TEST(RenderCache, CancellingTheBoxCancelsTheCacheRender)
{
    CacheManager manager;
    manager.Cache().SetVolumeQuery([](const QString&) { return CacheVolume{2048 * kMiB, "/"}; });
    manager.answer = [&](const qvtl::QvID& id, int frame) {
        // Frame 1 gets no completion, only a click on the box's button, so the run can end through
        // the cancel alone.
        if (frame == 1) {
            auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            box->findChild<QPushButton*>()->click();
            return;
        }
        emit manager.ReadyToManualCache(id, 0);
    };
    manager.Cache().CacheComposition(Shot(640, 480), nullptr, CacheRange_ManualWhole, nullptr);
    EXPECT_EQ(manager.frames, (std::vector<int>{0, 1}));
    // The render of frame 1 is still open here, so it has to be cancelled. After a cache error the
    // log stays empty instead.
    EXPECT_EQ(manager.log, std::vector<std::string>{"cancel cache render"});
}

TEST(RenderCache, FreeSpaceOf1024MegabytesPassesAndLessFailsNamingTheVolume)
{
    zdtest::ExpectQtMessage unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};
    CacheManager manager;
    RenderCache& cache = manager.Cache();
    cache.SetPaths("/db/timeline.db", "/frames");
    // The frames volume has exactly the required 1024 MiB and passes. The database volume falls
    // just short at 1023.99 MiB, so the message names that one alone.
    cache.SetVolumeQuery([](const QString& path) {
        return path == "/frames" ? CacheVolume{1024 * kMiB, "/frames-volume"}
                                 : CacheVolume{static_cast<qint64>(1023.99 * kMiB), "/db-volume"};
    });
    QString text;
    zdtest::AnswerNextMessageBox(QMessageBox::Ok, &text);
    QProgressDialog box;
    EXPECT_FALSE(cache.CheckFreeSpace(&box));
    // A failed check also cancels the progress box it was given. The last call of the test passes
    // null instead of a box.
    EXPECT_TRUE(box.wasCanceled());
    EXPECT_EQ(text,
              "There is not enough disk space available to create the timeline cache.\n\nPlease ensure there "
              "is at least 1.00 GB of space available on:\n\n/db-volume");
    cache.SetVolumeQuery([](const QString&) { return CacheVolume{1024 * kMiB, "/"}; });
    EXPECT_TRUE(cache.CheckFreeSpace(nullptr));
}

TEST(RenderCache, ChangedFramesAreDroppedInEveryQualityAndReportedForTheCurrentOne)
{
    CacheManager manager;
    RenderCache& cache = manager.Cache();
    const qvtl::QvID timeline = qvtl::QvID::Generate();
    // Differs from the current quality only in downsample, which is enough to give it a key text
    // and a map entry of its own.
    FrameQuality other = cache.Quality();
    other.downsample = 4;
    manager.store[{timeline.ToWString(), cache.Quality().KeyText()}] = FrameBlockList{{0, 10}};
    manager.store[{timeline.ToWString(), other.KeyText()}] = FrameBlockList{{0, 20}};
    QSignalSpy removed(&cache, &RenderCache::CacheFramesRemoved);
    // The block covers frames 5 to 14. The current quality holds 0 to 9 and loses 5 to 9, reported
    // as {5, 5}; the other one holds 0 to 19 and keeps 0 to 4 and 15 to 19.
    cache.RemoveDirtyFrames(timeline, {{5, 10}});
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].value<FrameBlockList>(), (FrameBlockList{{5, 5}}));
    EXPECT_EQ((manager.store[{timeline.ToWString(), other.KeyText()}]), (FrameBlockList{{0, 5}, {15, 5}}));
    // The order counts: a cache render still at work could store a frame again after its removal.
    EXPECT_EQ(manager.log, (std::vector<std::string>{"cancel cache render", "remove"}));
    // Neither an empty list nor frames 30 to 32, which no quality holds, may add a signal to the
    // one counted above.
    cache.RemoveDirtyFrames(timeline, {});
    cache.RemoveDirtyFrames(timeline, {{30, 3}});
    EXPECT_EQ(removed.count(), 1) << "nothing of the current quality went";
}

TEST(RenderCache, OnlyPlaybackProfileChangesRefresh)
{
    CacheManager manager;
    RenderCache& cache = manager.Cache();
    QSignalSpy refresh(&cache, &RenderCache::RefreshCacheFrames);
    // A change to the paused profile neither emits a refresh nor cancels a render, while each
    // playback change below emits one refresh.
    cache.OnRenderQualityChanged(kesp::ui::common::ProfileTypePaused);
    cache.OnDownsampleResolutionChanged(kesp::ui::common::ProfileTypePaused);
    EXPECT_EQ(refresh.count(), 0);
    EXPECT_TRUE(manager.log.empty());
    cache.OnRenderQualityChanged(kesp::ui::common::ProfileTypePlayback);
    cache.OnDownsampleResolutionChanged(kesp::ui::common::ProfileTypePlayback);
    EXPECT_EQ(refresh.count(), 2);
}

TEST(RenderCache, ClearingAnEmptyTimelineStillReportsIt)
{
    CacheManager manager;
    QSignalSpy cleared(&manager.Cache(), &RenderCache::CacheFramesCleared);
    kesp::ledra::AudioVideoSettings settings;
    // With no frames there is no range to remove, so the manager is not called, yet listeners
    // still get the cleared signal.
    settings.SetFrameCount(0);
    auto shot = kesp::ledra::CompositionAsset::Create(L"Empty", settings);
    manager.Cache().ClearCompositionCache(*shot);
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_TRUE(manager.log.empty()) << "nothing to remove";
    // This call goes the other way round: it cancels and removes, even though the map holds
    // nothing for the shot, but emits no cleared signal, so the count stays at 1.
    manager.Cache().RemoveCompositionCache(*Shot(64, 48));
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(manager.log, (std::vector<std::string>{"cancel cache render", "remove"}));
}

TEST(RenderCache, InsertedFramesAreForwardedForTheCurrentQualityOnly)
{
    auto thread = std::make_shared<GlarnThread>(zdtest::SharedGLContext(), nullptr, false);
    CacheManager manager(thread);
    const qvtl::QvID timeline = qvtl::QvID::Generate();
    FrameQuality other = manager.Cache().Quality();
    other.downsample = 4;
    // Frame 3 is held in the current quality, frame 4 only in the other, and frame 5 in neither.
    // Of the three signals below only the one for frame 3 may get through.
    manager.store[{timeline.ToWString(), manager.Cache().Quality().KeyText()}] = FrameBlockList{{3, 1}};
    manager.store[{timeline.ToWString(), other.KeyText()}] = FrameBlockList{{4, 1}};
    QSignalSpy inserted(&manager.Cache(), &RenderCache::CacheFrameInserted);
    emit thread->CacheFrameInserted(timeline, 3, manager.Cache().Quality());
    emit thread->CacheFrameInserted(timeline, 4, other);
    emit thread->CacheFrameInserted(timeline, 5, manager.Cache().Quality()); // gone again meanwhile
    // The signal is passed on through the event loop, so the test waits for the first one. The
    // further 20 ms give a wrongly forwarded second signal time to arrive before the count is
    // checked again.
    QTRY_COMPARE(inserted.count(), 1);
    QTest::qWait(20);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 3);
}

TEST(RenderCache, TheRenderThreadsCacheSignalsReachTheManagersListeners)
{
    auto thread = std::make_shared<GlarnThread>(zdtest::SharedGLContext(), nullptr, false);
    CacheManager manager(thread);
    auto hub = std::make_shared<kesp::ui::common::KespSignals>();
    manager.SetSignals(hub);
    QSignalSpy autoCache(hub.get(), &kesp::ui::common::KespSignals::RequestTimelineAutoCache);
    QSignalSpy errors(&manager, &RenderManager::CacheError);
    QSignalSpy manual(&manager, &RenderManager::ReadyToManualCache);
    emit thread->ReadyToAutoCache();
    emit thread->CacheError(1);
    emit thread->CacheError(0);
    // Three codes lead to only two signals: code 1 brings the decoding text, and just one of 0 and
    // 5 brings an empty text. These signals arrive during the emit, so they are counted without
    // waiting.
    emit thread->CacheError(5);
    emit thread->ReadyToManualCache(qvtl::QvID::Generate(), 2);
    EXPECT_EQ(autoCache.count(), 1);
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors[0][0].toString(), "Cached frame cannot be decoded with the current settings.");
    EXPECT_EQ(errors[1][0].toString(), "");
    ASSERT_EQ(manual.count(), 1);
    EXPECT_EQ(manual[0][1].toInt(), 2);
}

TEST(RenderCache, TheCacheDatabaseGivesThePathsItChecksAndShows)
{
    zdtest::TempFolder folder;
    std::string error;
    auto database = kesp::ledra::CacheDBManager::Create(1, folder.Path("timeline.db").toStdWString(),
                                                        folder.Path("frames").toStdWString(), &error, 1);
    ASSERT_TRUE(database) << error;
    CacheManager manager;
    // SetPaths is not called in this test, so both paths must come from the database object.
    manager.SetCacheDatabase(database);
    EXPECT_EQ(manager.Cache().DatabasePath(), folder.Path("timeline.db"));
    EXPECT_EQ(manager.Cache().CacheFolder(), folder.Path("frames"));
}
