/*
 * Checks how usage events become JSON documents and wait in a queue until somebody takes them. The
 * Report calls add one document each while the queue is enabled, Take hands out the oldest,
 * TakeAll empties the queue, and a timer announces waiting events through the Report signal once
 * no new ones have come for about a second. The static tables and describing functions that fill
 * the properties are tested on their own, without a queue. The last test covers how a document
 * holds the queue and connects it to the media handler.
 */
#include "common/application/AnalyticsReportQueue.h"

#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "projectio/MediaHandler.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using kesp::ui::common::AnalyticsReportQueue;
namespace ledra = kesp::ledra;

namespace {

// Queues start disabled and ignore events, so most tests need this step first. The true passed
// here comes back as the is_gpu_supported property.
std::unique_ptr<AnalyticsReportQueue> EnabledQueue()
{
    auto queue = std::make_unique<AnalyticsReportQueue>(kesp::ui::common::kZavoraEdition, true);
    queue->SetEnabled(true);
    return queue;
}

// Resizing an empty file gives it an exact size without writing any content, which is enough where
// only name and size are read. The checks are EXPECT because ASSERT cannot be used in a function
// that returns a value. The file closes when the function returns.
QString MakeFile(const zdtest::TempFolder& folder, const QString& name, qint64 size)
{
    const QString path = folder.Path(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(file.resize(size));
    return path;
}

} // namespace

TEST(AnalyticsReportQueue, EditionsAndProgramCodes)
{
    // An edition number the queue does not know is refused in the constructor, so no queue can
    // exist without a program code.
    EXPECT_THROW(AnalyticsReportQueue(4000, false), std::runtime_error);
    const struct {
        int edition;
        const char* code;
    } rows[] = {{5000, "zavora-effects"}, {6000, "corvel"}};
    for (const auto& row : rows) {
        AnalyticsReportQueue queue(row.edition, false);
        EXPECT_FALSE(queue.IsEnabled()) << "queues start disabled";
        queue.SetEnabled(true);
        // Which event is reported makes no difference here; the program properties go into each
        // one.
        queue.ReportVoiceoverDialogOpened();
        const QJsonObject properties = queue.Take()["properties"].toObject();
        EXPECT_EQ(properties["program_code"].toString(), row.code);
        EXPECT_EQ(properties["program_version"].toString(),
                  kesp::ui::common::KespApplication::VersionString(row.edition));
        EXPECT_FALSE(properties["is_gpu_supported"].toBool());
    }
}

// Two events from one queue are compared to tell what belongs to the session from what belongs to
// the single event, and then the effect of a user ID is checked.
TEST(AnalyticsReportQueue, DocumentKeysAndCommonProperties)
{
    auto queue = EnabledQueue();
    queue->ReportProjectSaved("/home/ana/intro.zvp");
    queue->ReportPanelOpened(8);
    ASSERT_EQ(queue->Count(), 2);
    const QJsonObject first = queue->Take();
    const QJsonObject second = queue->Take();
    EXPECT_EQ(queue->Count(), 0);

    // QJsonObject returns its keys sorted, so these lists are alphabetical. Comparing the full
    // list fails on an extra key as well as on a missing one.
    EXPECT_EQ(first.keys(), (QStringList{"anonymousId", "event", "properties", "timestamp"}));
    EXPECT_EQ(first["event"].toString(), "project saved");
    // Date and time to the second, with no fraction and no time zone.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$")
                    .match(first["timestamp"].toString())
                    .hasMatch())
        << first["timestamp"].toString().toStdString();
    const QJsonObject p = first["properties"].toObject();
    EXPECT_EQ(p.keys(),
              (QStringList{"computer_language", "event_id", "file_name", "hardware_id", "is_gpu_supported",
                           "platform_source", "program_code", "program_os", "program_os_version", "program_version",
                           "session_id", "software_language"}));
    EXPECT_EQ(p["file_name"].toString(), "/home/ana/intro.zvp");
    EXPECT_EQ(p["software_language"].toString(), "en-US");
    EXPECT_EQ(p["platform_source"].toString(), "application");
    EXPECT_TRUE(p["is_gpu_supported"].toBool());
    // Without a user ID the event is identified by the machine's digest, the same value as in the
    // properties.
    EXPECT_EQ(first["anonymousId"].toString(), p["hardware_id"].toString());
    const QRegularExpression uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    EXPECT_TRUE(uuid.match(p["session_id"].toString()).hasMatch());
    EXPECT_TRUE(uuid.match(p["event_id"].toString()).hasMatch());

    const QJsonObject q = second["properties"].toObject();
    // A panel type without a name does not suppress the event; it goes out with an empty
    // panel_name.
    EXPECT_EQ(q["panel_name"].toString(), "") << "panel type 8 has no name";
    // The session ID stays the same for both events of the queue, while each event gets an ID of
    // its own.
    EXPECT_EQ(q["session_id"], p["session_id"]);
    EXPECT_NE(q["event_id"], p["event_id"]);

    // Once a user ID is set it takes the place of anonymousId at the top level of the document,
    // and it must not turn up among the properties.
    queue->SetUserId("user-7");
    queue->ReportVoiceoverDialogOpened();
    const QJsonObject withUser = queue->Take();
    EXPECT_EQ(withUser["userId"].toString(), "user-7");
    EXPECT_FALSE(withUser.contains("anonymousId"));
    EXPECT_FALSE(withUser.contains("properties") && withUser["properties"].toObject().contains("userId"));
}

// The ID must be the same on each call, differ for different machines and not reveal its input.
TEST(AnalyticsReportQueue, MachineIdIsASaltedDigestNeverTheSystemId)
{
    const QString a = AnalyticsReportQueue::AnonymousMachineId("0123456789abcdef0123456789abcdef");
    // 64 characters are the length of a 256-bit digest written in hex, twice as long as the
    // 32-character input.
    EXPECT_EQ(a.size(), 64);
    // The input is this 16-character run written twice, so finding it once would already mean that
    // half of the input came through.
    EXPECT_FALSE(a.contains("0123456789abcdef"));
    EXPECT_EQ(a, AnalyticsReportQueue::AnonymousMachineId("0123456789abcdef0123456789abcdef")) << "stable";
    // Differs from the first input in its last digit alone.
    EXPECT_NE(a, AnalyticsReportQueue::AnonymousMachineId("0123456789abcdef0123456789abcdee"));
    auto queue = EnabledQueue();
    // This value comes from the machine the test runs on, so nothing but its length can be
    // checked.
    EXPECT_EQ(queue->MachineId().size(), 64);
}

TEST(AnalyticsReportQueue, DisabledQueueChangesNothing)
{
    AnalyticsReportQueue queue(kesp::ui::common::kZavoraEdition, true);
    // The spy has to listen before the first call, or a report caused by that call could be
    // missed.
    QSignalSpy reports(&queue, &AnalyticsReportQueue::Report);
    queue.ReportToolUsed(1000, 4);
    queue.ReportWorkspaceChosen("custom");
    // Adding a finished document directly is held back by the disabled state just like the Report
    // calls.
    queue.Enqueue(QJsonObject{{"event", "x"}});
    EXPECT_EQ(queue.Count(), 0);
    // wait returns false when the time runs out. 1500 ms is longer than the one second after which
    // a running timer would have reported.
    EXPECT_FALSE(reports.wait(1500)) << "the timer was never started";

    queue.SetEnabled(true);
    queue.ReportToolUsed(1000, 4);
    queue.SetEnabled(false);
    EXPECT_EQ(queue.Count(), 1) << "disabling keeps what was queued";
    // Taking does not depend on the enabled state, so events queued earlier can still be fetched
    // after disabling.
    EXPECT_EQ(queue.TakeAll().size(), 1u);
    EXPECT_TRUE(queue.Take().isEmpty()) << "taking from an empty queue gives an empty document";
}

// Sends three events about 300 ms apart, each of them within the second that the one before has
// started, so the report has to wait for the third.
TEST(AnalyticsReportQueue, ABurstGivesOneReportASecondAfterTheLast)
{
    auto queue = EnabledQueue();
    QSignalSpy reports(queue.get(), &AnalyticsReportQueue::Report);
    QElapsedTimer clock;
    clock.start();
    queue->ReportTrimmerDragClip(true, false);
    QTest::qWait(300);
    queue->ReportTrimmerDragClip(false, true);
    QTest::qWait(300);
    // Read before the last event is queued, so the measured gap can come out a little too long but
    // not too short.
    const qint64 last = clock.elapsed();
    queue->ReportVoiceoverRecordingStarted(48000);
    EXPECT_EQ(reports.count(), 0) << "no report while the burst goes on";
    // The 20 seconds are only an upper limit for a slow machine; wait returns as soon as the
    // signal comes.
    ASSERT_TRUE(reports.wait(20000));
    // A coarse timer may fire up to 5 % early, and the clock reads whole milliseconds, so a second
    // after the last event is at least 900 ms here; a timer that did not restart would give 400.
    EXPECT_GE(clock.elapsed() - last, 900) << "the timer restarts with every event";
    EXPECT_EQ(reports.count(), 1);
    EXPECT_FALSE(reports[0][0].toBool());
    EXPECT_FALSE(reports.wait(1500)) << "one report for the burst";
    const auto events = queue->TakeAll();
    ASSERT_EQ(events.size(), 3u);
    // The first event was reported with (true, false), and 48000 came last, so these two checks
    // also show that TakeAll keeps the order of the calls.
    EXPECT_EQ(events[0]["properties"].toObject()["use_video"].toBool(), true);
    EXPECT_EQ(events[2]["properties"].toObject()["sample_rate"].toInt(), 48000);
}

// The codes sit at the edges of each table and in its gaps. An unknown code gives an empty name
// and not an error: 999 and 1010 lie just outside the sequence tools, and 2058 is a hole just
// before 2059.
TEST(AnalyticsReportQueue, ValueTables)
{
    const struct {
        // A plain function pointer works because the tables are static functions that need no
        // queue.
        QString (*table)(int);
        int code;
        const char* name;
    } rows[] = {
        {&AnalyticsReportQueue::SequenceToolName, 1000, "selection"},
        {&AnalyticsReportQueue::SequenceToolName, 1007, "rate stretch"},
        {&AnalyticsReportQueue::SequenceToolName, 1009, "track select back"},
        {&AnalyticsReportQueue::SequenceToolName, 1010, ""},
        {&AnalyticsReportQueue::SequenceToolName, 999, ""},
        {&AnalyticsReportQueue::ViewerToolName, 1000, "none"},
        {&AnalyticsReportQueue::ViewerToolName, 1007, "rounded rect mask"},
        {&AnalyticsReportQueue::ViewerToolName, 1011, "orbit"},
        {&AnalyticsReportQueue::ViewerToolName, 1012, "orbit"},
        {&AnalyticsReportQueue::ViewerToolName, 1016, "zoom"},
        {&AnalyticsReportQueue::ViewerToolName, 1017, ""},
        {&AnalyticsReportQueue::PanelName, 512, "Layer"},
        {&AnalyticsReportQueue::PanelName, 2051, "audio meters"},
        {&AnalyticsReportQueue::PanelName, 2058, ""},
        {&AnalyticsReportQueue::PanelName, 2059, "creative library"},
        {&AnalyticsReportQueue::PluginTypeName, 0, "2D"},
        {&AnalyticsReportQueue::PluginTypeName, 3, "audio transition"},
        {&AnalyticsReportQueue::PluginTypeName, 5, "behavior"},
        {&AnalyticsReportQueue::PluginTypeName, 6, ""},
        {&AnalyticsReportQueue::EffectSourceName, 2, "menu click"},
        {&AnalyticsReportQueue::EffectSourceName, 4, ""},
        {&AnalyticsReportQueue::EffectSourceName, -1, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.table(row.code), row.name) << row.code;

    // A default-constructed QvID counts as a real clip here, and Null() stands for a missing
    // neighbour.
    const qvtl::QvID clip;
    const qvtl::QvID none = qvtl::QvID::Null();
    // Both arguments are the same ID and the answer is still "shared", so what counts is whether
    // each side has a clip, not which clip it is. With a clip in the first place alone, the
    // transition sits at that clip's end.
    EXPECT_EQ(AnalyticsReportQueue::TransitionLocation(clip, clip), "shared");
    EXPECT_EQ(AnalyticsReportQueue::TransitionLocation(clip, none), "clip end");
    EXPECT_EQ(AnalyticsReportQueue::TransitionLocation(none, clip), "clip start");
    EXPECT_EQ(AnalyticsReportQueue::TransitionLocation(none, none), "");

    // Sizes are rounded up to hundredths: one byte over a megabyte is 1.00000095 and gives 1.01,
    // where ordinary rounding would give 1.0.
    const struct {
        qint64 bytes;
        double mb;
    } sizes[] = {{0, 0.0}, {1048576, 1.0}, {1048577, 1.01}, {1572864, 1.5}, {10485, 0.01}};
    for (const auto& row : sizes)
        EXPECT_DOUBLE_EQ(AnalyticsReportQueue::SizeInMB(row.bytes), row.mb) << row.bytes;
}

TEST(AnalyticsReportQueue, AssetDescriptions)
{
    zdtest::TempFolder folder;
    // The upper-case extension is there on purpose: the description must give the format as "png".
    const QString image = MakeFile(folder, "Still.PNG", 1048577);
    const QString clip = MakeFile(folder, "clip.mp4", 2 * 1048576);

    auto still = ledra::ImageAsset::Create(image.toStdWString());
    // This path is not created, so the description is left with the asset type and has neither
    // format nor size.
    auto missingImage = ledra::ImageAsset::Create(folder.Path("gone.png").toStdWString());
    auto video = ledra::MediaAsset::Create(clip.toStdWString());
    // The files hold no real media, so the stream details are set by hand. 250 frames at 25 per
    // second give the duration of 10.
    video->SetMediaInfo(true, true, 1920, 1080, 25.0, 250);
    // A second path makes the asset an image sequence, and its description has no size. Here 95
    // frames at 30 per second are 3.17 seconds, reported as 3.
    auto sequence = ledra::MediaAsset::Create(clip.toStdWString(), folder.Path("clip_0100.mp4").toStdWString());
    sequence->SetMediaInfo(true, false, 640, 480, 30.0, 95);
    auto audio = ledra::MediaAsset::Create(clip.toStdWString());
    // With no video stream the same file is described as audio; 60 frames at 30 per second give 2.
    audio->SetMediaInfo(false, true, 0, 0, 30.0, 60);
    auto missingMedia = ledra::MediaAsset::Create(folder.Path("gone.mp4").toStdWString());
    // The details would be enough for a duration of 1, but the file does not exist, and for media
    // that leaves the whole description empty.
    missingMedia->SetMediaInfo(true, true, 10, 10, 25.0, 25);
    auto plane = ledra::SolidAsset::Create(L"Plane", {}, 100, 100, 1.0);

    const struct {
        std::shared_ptr<ledra::AbstractAsset> asset;
        QJsonObject expected;
    } rows[] = {
        {still, {{"asset_type", "image"}, {"file_format", "png"}, {"size", 1.01}}},
        {missingImage, {{"asset_type", "image"}}},
        {video,
         {{"file_format", "mp4"},
          {"asset_type", "clip"},
          {"size", 2.0},
          {"frame_rate", 25.0},
          {"codec", ""},
          {"duration", 10}}},
        {sequence,
         {{"file_format", "mp4"},
          {"asset_type", "image sequence"},
          {"frame_rate", 30.0},
          {"codec", ""},
          {"duration", 3}}},
        {audio,
         {{"file_format", "mp4"},
          {"asset_type", "audio"},
          {"size", 2.0},
          {"frame_rate", 30.0},
          {"codec", ""},
          {"duration", 2}}},
        {missingMedia, {}},
        {plane, {{"asset_type", "plane"}}},
    };
    // Whole objects are compared, so a key that should be absent fails the check as much as a
    // wrong value. The printed JSON shows which one it was.
    for (const auto& row : rows)
        EXPECT_EQ(AnalyticsReportQueue::DescribeAsset(*row.asset), row.expected)
            << QJsonDocument(AnalyticsReportQueue::DescribeAsset(*row.asset)).toJson().toStdString();

    ledra::AudioVideoSettings settings;
    settings.SetWidth(1080);
    settings.SetHeight(1920);
    settings.SetFrameRate(30.0);
    // 2279 frames are 75.97 seconds. The expected 75 shows that the part second is cut off, not
    // rounded.
    settings.SetFrameCount(30 * 75 + 29);
    // is_vertical follows from the height of 1920 being greater than the width of 1080.
    const QJsonObject expected{
        {"frame_rate", 30.0}, {"duration", 75}, {"height", 1920}, {"width", 1080}, {"is_vertical", true}};
    EXPECT_EQ(AnalyticsReportQueue::DescribeSettings(settings), expected);

    auto queue = EnabledQueue();
    // The file is on disk and its details are set, yet the event is dropped because the media was
    // not loaded. The first document taken below is therefore the image's.
    queue->ReportAssetImported(video);
    EXPECT_EQ(queue->Count(), 0) << "media whose file is not loaded is not reported";
    queue->ReportAssetImported(still);
    // The final true comes back as track_type "audio"; 12 and 2 are the frame and the track index.
    queue->ReportAssetInsertedToTimeline(plane, 12, 2, true);
    const QJsonObject imported = queue->Take()["properties"].toObject();
    EXPECT_EQ(imported["size"].toDouble(), 1.01);
    const QJsonObject inserted = queue->Take()["properties"].toObject();
    EXPECT_EQ(inserted["asset_type"].toString(), "plane");
    EXPECT_EQ(inserted["frame_added"].toInt(), 12);
    EXPECT_EQ(inserted["track_index"].toInt(), 2);
    EXPECT_EQ(inserted["track_type"].toString(), "audio");
}

TEST(AnalyticsReportQueue, EffectsActionsAndMenus)
{
    auto queue = EnabledQueue();
    ledra::testkit::TestPluginManager plugins;
    // The source is passed as a code and goes through the table tested above, where 2 is "menu
    // click".
    queue->ReportEffectInserted(plugins.FindPlugin(ledra::testkit::TestPluginManager::BlurID), 2);
    const QJsonObject effect = queue->Take()["properties"].toObject();
    EXPECT_EQ(effect["name"].toString(), "Test Blur");
    EXPECT_EQ(effect["source"].toString(), "menu click");
    EXPECT_EQ(effect["type"].toString(), "2D");
    EXPECT_EQ(effect["is_ofx"].toBool(), false);
    EXPECT_EQ(effect["domain_name"].toString(),
              QString::fromStdString(ledra::testkit::TestPluginManager::BlurID.ToStdString()));

    auto transition = ledra::Transition::Create(ledra::testkit::TestPluginManager::DissolveID, 2, 10, -5);
    queue->ReportTransitionInserted(*transition, plugins.FindPlugin(ledra::testkit::TestPluginManager::DissolveID));
    const QJsonObject t = queue->Take()["properties"].toObject();
    EXPECT_EQ(t["type"].toString(), "video transition");
    // The transition was not put on a track, so it has no clip on either side, and the location is
    // empty as for two null IDs.
    EXPECT_EQ(t["location"].toString(), "") << "a detached transition has no neighbours";

    // Tried twice, first with no event name property at all and then with an empty one; both must
    // be ignored.
    QAction untracked("Untracked");
    queue->ReportActionTriggered(&untracked, false);
    untracked.setProperty("tracked-action-event-name", "");
    queue->ReportActionTriggered(&untracked, true);
    EXPECT_EQ(queue->Count(), 0) << "an action without an event name reports nothing";

    QAction save("Save");
    save.setProperty("tracked-action-event-name", "save project requested");
    save.setShortcut(QKeySequence("Ctrl+S"));
    // The flag tells whether the action came from its shortcut. With true the method is "shortcut"
    // and the key sequence is added; with false it is "button" and there is no key.
    queue->ReportActionTriggered(&save, true);
    QAction toggle("Toggle");
    toggle.setProperty("tracked-action-event-name", "toggled");
    // The checked property is written for checkable actions; the save action above is not
    // checkable and must not have it.
    toggle.setCheckable(true);
    toggle.setChecked(true);
    queue->ReportActionTriggered(&toggle, false);
    const QJsonObject byKey = queue->Take();
    EXPECT_EQ(byKey["event"].toString(), "save project requested");
    EXPECT_EQ(byKey["properties"].toObject()["method"].toString(), "shortcut");
    EXPECT_EQ(byKey["properties"].toObject()["key"].toString(), "Ctrl+S");
    EXPECT_FALSE(byKey["properties"].toObject().contains("checked"));
    const QJsonObject byButton = queue->Take()["properties"].toObject();
    EXPECT_EQ(byButton["method"].toString(), "button");
    EXPECT_FALSE(byButton.contains("key"));
    EXPECT_TRUE(byButton["checked"].toBool());

    QMenu recent;
    recent.setProperty("tracked-menu-name", "open recent");
    recent.setProperty("tracked-menu-parent-name", "file");
    // A menu without the name properties is still reported, with both names empty, unlike an
    // action without an event name.
    QMenu bare;
    queue->ReportMenuShown(&recent);
    queue->ReportMenuShown(&bare);
    const QJsonObject shown = queue->Take()["properties"].toObject();
    EXPECT_EQ(shown["menu_name"].toString(), "open recent");
    EXPECT_EQ(shown["parent_menu"].toString(), "file");
    const QJsonObject shownBare = queue->Take()["properties"].toObject();
    EXPECT_EQ(shownBare["menu_name"].toString(), "");
    EXPECT_EQ(shownBare["parent_menu"].toString(), "");
}

// Replacing the document's queue must also move the media handler's connection, or loaded media
// would go on reaching the old queue.
TEST(AnalyticsReportQueue, DocumentHoldsNoQueueUnlessSet)
{
    kesp::ui::common::KespDocument document;
    EXPECT_EQ(document.AnalyticsReporter(), nullptr);
    auto queue = std::make_shared<AnalyticsReportQueue>(kesp::ui::common::kZavoraEdition, false);
    document.SetAnalyticsReporter(queue);
    EXPECT_EQ(document.AnalyticsReporter(), queue);

    // Loaded media reach the queue held at the time, and only that one. (`disconnect` tells
    // whether a connection was there.)
    auto handler = kesp::ui::common::MediaHandler::Create();
    // Set while the first queue is held, so the connection already exists when the second queue
    // takes over.
    document.SetMediaHandler(handler);
    auto second = std::make_shared<AnalyticsReportQueue>(kesp::ui::common::kZavoraEdition, false);
    document.SetAnalyticsReporter(second);
    // With null for signal and method, disconnect matches any connection between the two objects
    // and returns false if there was none. It also removes what it finds, so each of these checks
    // works once.
    EXPECT_FALSE(QObject::disconnect(handler.get(), nullptr, queue.get(), nullptr))
        << "the replaced queue no longer hears of loaded media";
    EXPECT_TRUE(QObject::disconnect(handler.get(), nullptr, second.get(), nullptr));
}
