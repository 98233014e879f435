// The proxy manager with the real transcoder child (beside the test program, as beside the
// editor), the real media handler and ffmpeg-made sources: records, announcements, folders,
// the wait and question boxes, and the records kept with a saved project.

#include "prerender/ProxyMediaManager.h"

#include "common/AsyncTaskQueue.h"
#include "common/CommonModel.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "prerender/ProxyMediaTask.h"
#include "prerender/TaskFolders.h"
#include "projectio/MediaHandler.h"
#include "tests/prerender/FieldChangeListener.h"
#include "tests/support/GTestQtTry.h"
#include "tests/support/ModalDialogAnswer.h"
#include "tests/support/QtTestEnvironment.h"
#include "tests/support/TempFolder.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using kesp::ledra::AssetProxy;
using kesp::ledra::MediaAsset;
using kesp::ui::common::AsyncTask;
using kesp::ui::common::FieldChangeMsg;
using kesp::ui::common::KespDocument;
using kesp::ui::common::KespUserPref;
using kesp::ui::proxy::ProxyMediaManager;

// True needs both a finish within two minutes and exit code 0; a program that cannot be started
// gives false as well. The -y argument overwrites an existing output, so ffmpeg never stops to
// ask.
bool RunFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-y"} + arguments);
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

/// Waits for the condition, serving events; false when it never held.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 20000)
{
    // Callers pass unscaled milliseconds; kWaitScale stretches the limit for all waits in one
    // place.
    return QTest::qWaitFor(condition, milliseconds * zdtest::kWaitScale);
}

using Listener = zdtest::FieldChangeListener;

// One announcement cut down to what the tests compare, so that whole sequences can be checked
// after the event.
struct Announced {
    int kind;
    int field;
    bool forSource;
};

// Gives each test a document with an open project, one real clip as source, a proxy manager and a
// listener that records announcements. The tests share no state through the fixture, since gtest
// builds a new one for each.
class ProxyMediaManagerTest : public ::testing::Test {
protected:
    // The order matters: the folder preference is in place before the manager exists, and AddMedia
    // needs the clip file, the backend and the project. The listener comes last, so announced
    // holds nothing from the setup itself.
    void SetUp() override
    {
        // Checked first, so a transcoder that was not built fails here at once instead of as a
        // long wait in each test.
        ASSERT_TRUE(QFileInfo(kesp::ui::proxy::TranscoderProcessDelegate::ProgramPath()).isFile());
        ASSERT_TRUE(QDir().mkpath(folder.Path("proxies")));
        KespUserPref::SetValue("Options", "ProxyDirectoryPath", folder.Path("proxies"));
        backend = tso::media::QvMediaBackend::InstallAsDefault();
        // 1 s of 640 x 360 at 30 frames a second.
        ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=1", "-c:v", "libx264",
                               "-pix_fmt", "yuv420p", folder.Path("clip.mp4")}));
        document->SetMediaHandler(kesp::ui::common::MediaHandler::Create());
        project = kesp::ledra::Project::Create(kesp::ledra::AudioVideoSettings());
        source = AddMedia(folder.Path("clip.mp4"), L"clip");
        document->SetProject(project);
        manager = std::make_shared<ProxyMediaManager>(document, ProxyMediaManager::MediaSwitches{});
        document->SetProxyMediaManager(manager);
        listener = std::make_shared<Listener>(document, [this](const FieldChangeMsg& change) {
            // Other fields of the document may change too and are let through without a check;
            // 2814, 2815 and 2816 are recorded.
            if (change.field < 2814 || change.field > 2816)
                return;
            EXPECT_EQ(change.origin, nullptr);
            EXPECT_FALSE(change.broadcast);
            EXPECT_EQ(change.marker, 1);
            // The pointer form of any_cast gives null on another type instead of throwing. The
            // type must match exactly: a held shared_ptr to MediaAsset would fail here, although
            // it converts to AbstractAsset.
            const auto* held = boost::any_cast<std::shared_ptr<kesp::ledra::AbstractAsset>>(&change.object);
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(change.id, (*held)->ID());
            // Compares pointers, so a different asset opened from the same clip does not count as
            // the source.
            announced.push_back({change.type, change.field, *held == source});
        });
    }
    // Cancels what the test left running while the backend is still the default, then clears the
    // default so that it does not reach the next test.
    void TearDown() override
    {
        manager->CancelAll();
        document->MediaHandler()->CancelAll();
        kesp::ledra::AbstractMediaBackend::SetDefault(nullptr);
    }

    // Puts the asset into whatever project the member points to at the time, then opens it. The
    // same path may be added twice: each call makes its own asset with its own proxy record.
    std::shared_ptr<MediaAsset> AddMedia(const QString& path, const std::wstring& name)
    {
        auto asset = MediaAsset::Create(path.toStdWString());
        asset->SetName(name);
        project->MediaManager()->Adopt(asset);
        project->Assets().All().PushBack(asset);
        asset->Open(backend);
        return asset;
    }

    // Reads the record anew at each poll, since a request can create, keep or drop it. It waits
    // for exactly this state, so a short-lived state could be missed between polls; a failed proxy
    // uses up the whole minute when Ready is awaited.
    bool WaitForState(const std::shared_ptr<MediaAsset>& asset, int state)
    {
        return WaitFor([&] { return asset->Proxy() && asset->Proxy()->State() == state; }, 60000);
    }

    // Keeps the order of arrival, which the tests compare as a sequence.
    std::vector<int> Fields() const
    {
        std::vector<int> fields;
        for (const Announced& one : announced)
            fields.push_back(one.field);
        return fields;
    }

    /// The task folders under the proxy folder.
    QStringList TaskFolders() const
    {
        // Without NoDotAndDotDot an empty proxy folder would count two entries.
        return QDir(folder.Path("proxies")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // Declared first and so destroyed last, after the members that may still use files below it.
    zdtest::TempFolder folder;
    std::shared_ptr<tso::media::QvMediaBackend> backend;
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    // The project AddMedia fills; the reopening test points it to the second project.
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<MediaAsset> source;
    std::shared_ptr<ProxyMediaManager> manager;
    std::vector<Announced> announced;
    // Its callback uses source and announced, so it is declared after them and released before
    // they go.
    std::shared_ptr<Listener> listener;
};

// Follows one request from the call to the finished record: what must hold at once, what holds
// after the transcoding, and what marking as saved changes.
TEST_F(ProxyMediaManagerTest, AProxyIsTranscodedAttachedAnnouncedAndMarkedSaved)
{
    const auto tasks = manager->CreateProxies({source}, kesp::ledra::ProxyQuality_Performance);
    ASSERT_EQ(tasks.size(), 1u);
    ASSERT_NE(source->Proxy(), nullptr) << "the record is made with the request";
    EXPECT_EQ(source->Proxy()->Quality(), kesp::ledra::ProxyQuality_Performance);
    EXPECT_TRUE(manager->IsModified());
    // No events have been served by the test yet, so the first announcement must come from within
    // CreateProxies itself.
    ASSERT_FALSE(announced.empty());
    EXPECT_EQ(announced.front().field, 2814);

    ASSERT_TRUE(WaitForState(source, AssetProxy::ProxyState_Ready))
        << (source->Proxy() ? source->Proxy()->State() : -1);
    const auto record = source->Proxy();
    EXPECT_EQ(record->Progress(), 100);
    ASSERT_NE(record->VideoAsset(), nullptr);
    // The record keeps the original beside the proxy: VideoAsset is the small copy,
    // SecondVideoAsset the source it was made from.
    EXPECT_EQ(record->SecondVideoAsset(), source);
    EXPECT_TRUE(record->HasVideo());
    // Performance halves each side here, 640 x 360 to 320 x 180; the Quality proxy in a later test
    // keeps the width of 640.
    EXPECT_EQ(record->VideoAsset()->Width(), 320);
    EXPECT_EQ(record->VideoAsset()->Height(), 180);
    const QFileInfo video(QString::fromStdWString(record->VideoAssetPath()));
    EXPECT_EQ(video.fileName(), QString("video.mp4"));
    // 36 characters is the length of a UUID without braces: 32 digits and 4 hyphens. The path is
    // thus the proxy folder, an identifier, then video.mp4.
    EXPECT_EQ(video.dir().dirName().size(), 36);
    // Canonical paths on both sides, so a temporary folder reached through a symbolic link still
    // compares equal.
    EXPECT_EQ(QFileInfo(video.absolutePath()).dir().canonicalPath(), QDir(folder.Path("proxies")).canonicalPath());

    // Every announcement names the source as a media asset; the record ends with all three fields.
    for (const Announced& one : announced) {
        EXPECT_EQ(one.kind, 1401);
        EXPECT_TRUE(one.forSource);
    }
    const std::vector<int> fields = Fields();
    // Guards the iterator arithmetic below. The shortest run that passes is 2814, 2815, 2814,
    // 2815, 2816: the opening one, one step of progress and the closing three.
    ASSERT_GE(fields.size(), 5u);
    EXPECT_EQ(std::vector<int>(fields.end() - 3, fields.end()), (std::vector<int>{2814, 2815, 2816}));
    // The search stops before the closing three, so the 2815 among them cannot pass for progress
    // on the way.
    EXPECT_NE(std::find(fields.begin(), fields.end() - 3, 2815), fields.end() - 3) << "progress on the way";

    EXPECT_TRUE(manager->IsModified());
    // Finishing a proxy does not make it part of the project. MarkProxiesSaved sets that flag on
    // the record, and with it the manager stops counting as modified.
    EXPECT_FALSE(record->SaveWithProject());
    EXPECT_TRUE(manager->MarkProxiesSaved());
    EXPECT_TRUE(record->SaveWithProject());
    EXPECT_FALSE(manager->IsModified());
}

TEST_F(ProxyMediaManagerTest, RequestsByQuality)
{
    // Quality 0 makes nothing and leaves a running task alone.
    auto first = manager->CreateProxies({source}, kesp::ledra::ProxyQuality_Performance);
    // Fatal, because first.front() is read below and would be undefined on an empty vector.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(manager->CreateProxies({source}, kesp::ledra::ProxyQuality_None).empty());
    EXPECT_NE(first.front()->CurrentState(), AsyncTask::State_Cancelled);

    // The quality the record has already: the running task is cancelled, none is made, and the
    // record goes with the cancelled task.
    EXPECT_TRUE(manager->CreateProxies({source}, kesp::ledra::ProxyQuality_Performance).empty());
    // The cancelling may still be under way when the call returns, so the task's state and the
    // loss of the record are each waited for.
    ASSERT_TRUE(WaitFor([&] { return first.front()->CurrentState() == AsyncTask::State_Cancelled; }));
    ASSERT_TRUE(WaitFor([&] { return source->Proxy() == nullptr; }));

    // An empty pointer makes nothing; an empty proxy folder preference makes nothing either.
    EXPECT_TRUE(manager->CreateProxies({nullptr}, kesp::ledra::ProxyQuality_Quality).empty());
    // The emptied preference does not leak into the next test, because SetUp writes it again.
    KespUserPref::SetValue("Options", "ProxyDirectoryPath", QString());
    EXPECT_TRUE(manager->CreateProxies({source}, kesp::ledra::ProxyQuality_Quality).empty());
    // A refused request must not leave a record behind, or the source would seem to have a proxy
    // pending.
    EXPECT_EQ(source->Proxy(), nullptr);
}

TEST_F(ProxyMediaManagerTest, AnotherQualityReusesTheRecordAndReplacesTheProxyWithItsFolder)
{
    manager->CreateProxies({source}, kesp::ledra::ProxyQuality_Performance);
    ASSERT_TRUE(WaitForState(source, AssetProxy::ProxyState_Ready));
    const auto record = source->Proxy();
    // Read before the second request, since the reused record later points to the new file.
    const QString oldFolder = QFileInfo(QString::fromStdWString(record->VideoAssetPath())).absolutePath();
    // Planted so that the check below proves the clearing; a fresh record would have no warnings
    // anyway.
    record->Warnings().push_back(L"an earlier warning");

    ASSERT_EQ(manager->CreateProxies({source}, kesp::ledra::ProxyQuality_Quality).size(), 1u);
    EXPECT_EQ(source->Proxy(), record) << "the record is reused";
    EXPECT_TRUE(record->Warnings().empty());
    EXPECT_EQ(record->Quality(), kesp::ledra::ProxyQuality_Quality);
    // The state alone could still be that of the old 320 wide proxy. Asking for a width of 640 as
    // well makes sure the replacement has been attached.
    ASSERT_TRUE(WaitFor(
        [&] { return record->VideoAsset() && record->VideoAsset()->Width() == 640 && record->State() == 3; }, 60000));
    EXPECT_EQ(record->SecondVideoAsset(), source);
    EXPECT_FALSE(QFileInfo::exists(oldFolder)) << "the replaced proxy's whole folder goes";
    EXPECT_EQ(TaskFolders().size(), 1);
}

TEST_F(ProxyMediaManagerTest, DestroyingDropsTheRecordAndItsFolderOnly)
{
    EXPECT_FALSE(manager->DestroyProxy(nullptr));
    manager->CreateProxies({source}, kesp::ledra::ProxyQuality_Performance);
    ASSERT_TRUE(WaitForState(source, AssetProxy::ProxyState_Ready));
    ASSERT_EQ(TaskFolders().size(), 1);
    // Drops the announcements of the making, so the list below holds those of the removal alone.
    announced.clear();
    EXPECT_TRUE(manager->DestroyProxies({source}));
    EXPECT_EQ(source->Proxy(), nullptr);
    EXPECT_TRUE(TaskFolders().isEmpty());
    // Removal announces 2814 and 2816 but no 2815, unlike a finished transcoding.
    EXPECT_EQ(Fields(), (std::vector<int>{2814, 2816}));
    EXPECT_FALSE(manager->IsModified());

    // A record whose media lie outside the proxy folder loses the record, never the files.
    ASSERT_TRUE(QDir().mkpath(folder.Path("mine/0b9f7a52-8f0e-4c5a-9d3e-2a7c1b6e5f40")));
    // The folder has an identifier for a name and the file is called video.mp4, just as in a real
    // task folder. Its place outside the proxy folder is the one thing that must protect it.
    const QString mine = folder.Path("mine/0b9f7a52-8f0e-4c5a-9d3e-2a7c1b6e5f40/video.mp4");
    ASSERT_TRUE(QFile::copy(folder.Path("clip.mp4"), mine));
    auto foreign = AssetProxy::Create();
    foreign->SetVideoAsset(MediaAsset::Create(mine.toStdWString()), source);
    foreign->SetState(AssetProxy::ProxyState_Ready);
    source->SetProxy(foreign);
    zdtest::ExpectQtMessage refused("Not a task folder, left alone");
    // The result tells of the record, not of the files: it is true although the folder is left
    // alone.
    EXPECT_TRUE(manager->DestroyProxy(source));
    EXPECT_EQ(refused.Count(), 1);
    EXPECT_EQ(source->Proxy(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(mine));
}

// Tries RemoveTaskFolder directly. A folder goes when its name is an identifier and its parent is
// the given root; each refusal logs one message and leaves the folder in place.
TEST_F(ProxyMediaManagerTest, ATaskFolderIsRemovedOnlyWhereItBelongs)
{
    const QString root = folder.Path("proxies");
    const QString id = QStringLiteral("0b9f7a52-8f0e-4c5a-9d3e-2a7c1b6e5f40");
    struct Case {
        const char* name;
        QString made; // the folder made before the removal
        QString target; // the folder asked for
        bool removed;
    };
    // Each refused row breaks one condition. In "deeper down" the name fits, but the parent is
    // root/id and not root; in "through dots" the text starts with the root, yet root/../id
    // resolves to a folder beside it.
    const std::vector<Case> cases{
        {"a task folder", root + "/" + id, root + "/" + id, true},
        {"not named by an identifier", root + "/footage", root + "/footage", false},
        {"deeper down", root + "/" + id + "/" + id, root + "/" + id + "/" + id, false},
        {"outside the proxy folder", folder.Path(id), folder.Path(id), false},
        {"through dots", folder.Path(id), root + "/../" + id, false},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        ASSERT_TRUE(QDir().mkpath(one.made));
        // The temporary QFile closes at the end of the statement and leaves an empty file, so the
        // removal has to cope with a folder that has content.
        ASSERT_TRUE(QFile(one.made + "/video.mp4").open(QIODevice::WriteOnly));
        zdtest::ExpectQtMessage refused("Not a task folder, left alone");
        EXPECT_EQ(kesp::ui::prerender::RemoveTaskFolder(one.target, root), one.removed);
        EXPECT_EQ(refused.Count(), one.removed ? 0 : 1);
        EXPECT_EQ(QFileInfo::exists(one.made), !one.removed);
        // Clears refused folders away; the last two rows use the same one.
        QDir(one.made).removeRecursively();
    }
}

TEST_F(ProxyMediaManagerTest, PendingProxiesAreConfirmedBeforeTheProjectCloses)
{
    // Starts as true, so the false below proves that the call wrote it.
    bool changed = true;
    EXPECT_TRUE(manager->ConfirmPendingProxies(&changed)) << "nothing pending: no box";
    EXPECT_FALSE(changed);

    manager->CreateProxies({source}, kesp::ledra::ProxyQuality_Quality);
    // "Cancel": the caller keeps the project open, the task goes on.
    bool answered = zdtest::AnswerModalDialog<QMessageBox>(
        [](QMessageBox* box) {
            EXPECT_EQ(box->text(), QString("Proxies are still being generated for media in this project."));
            EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QString("Wait for Proxies to Finish"));
            EXPECT_EQ(box->button(QMessageBox::No)->text(), QString("Delete Proxies"));
            box->button(QMessageBox::Abort)->click();
        },
        [&] { EXPECT_FALSE(manager->ConfirmPendingProxies(&changed)); });
    // The expectations in the first lambda count for nothing if it never ran, so this is checked
    // too.
    EXPECT_TRUE(answered);
    EXPECT_NE(source->Proxy(), nullptr);

    // "Wait for Proxies to Finish": the proxy is made and marked to be saved.
    answered = zdtest::AnswerModalDialog<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); },
                                                      [&] { EXPECT_TRUE(manager->ConfirmPendingProxies(&changed)); });
    EXPECT_TRUE(answered);
    EXPECT_TRUE(changed);
    ASSERT_NE(source->Proxy(), nullptr);
    // Checked without a wait: the call may return only once the proxy is finished.
    EXPECT_EQ(source->Proxy()->State(), AssetProxy::ProxyState_Ready);
    EXPECT_TRUE(source->Proxy()->SaveWithProject());

    // "Delete Proxies": the running task is cancelled with its record.
    auto second = AddMedia(folder.Path("clip.mp4"), L"second");
    manager->CreateProxies({second}, kesp::ledra::ProxyQuality_Quality);
    answered = zdtest::AnswerModalDialog<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); },
                                                      [&] { EXPECT_TRUE(manager->ConfirmPendingProxies(&changed)); });
    EXPECT_TRUE(answered);
    EXPECT_TRUE(changed);
    // Also without a wait, unlike the cancelling by a repeated request: the record must be gone
    // when the call returns.
    EXPECT_EQ(second->Proxy(), nullptr);
    EXPECT_NE(source->Proxy(), nullptr) << "the finished proxy stays";
}

// Takes two finished proxies, one marked to be saved, through closing and reopening. The asset's
// XML is written before the project closes and read back into a second project.
TEST_F(ProxyMediaManagerTest, ASavedProxyComesBackWithTheProjectAndUnsavedOnesGo)
{
    auto unsaved = AddMedia(folder.Path("clip.mp4"), L"unsaved");
    manager->CreateProxies({source, unsaved}, kesp::ledra::ProxyQuality_Performance);
    ASSERT_TRUE(WaitForState(source, AssetProxy::ProxyState_Ready));
    ASSERT_TRUE(WaitForState(unsaved, AssetProxy::ProxyState_Ready));
    // Set on one record alone, so the two proxies part ways when the project closes.
    source->Proxy()->SetSaveWithProject(true);
    const QString kept = QString::fromStdWString(source->Proxy()->VideoAssetPath());
    // A folder, whereas kept is a file. Both are taken now because the unsaved record is gone
    // after closing.
    const QString dropped = QFileInfo(QString::fromStdWString(unsaved->Proxy()->VideoAssetPath())).absolutePath();

    // The asset as the project file holds it.
    kesp::ledra::XmlDocument xml;
    kesp::ledra::XmlNode root = xml.AppendRootElementNode(QStringLiteral("Root"));
    const QString written = source->Serialize(xml, root).ToXmlString();
    EXPECT_TRUE(written.contains("<Proxy>")) << written.toStdString();

    // Closing drops the unsaved proxy with its folder and keeps the saved one.
    document->SetProject(nullptr);
    EXPECT_EQ(unsaved->Proxy(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(dropped));
    EXPECT_TRUE(QFileInfo::exists(kept));

    // Reopening: the record read back is re-attached to freshly loaded proxy media.
    kesp::ledra::XmlDocument readXml;
    ASSERT_TRUE(readXml.Read(written.toUtf8()));
    // The cast is unchecked; it relies on the root element being the media asset written above.
    auto reread = std::static_pointer_cast<MediaAsset>(kesp::ledra::AbstractAsset::CreateFromXml(
        readXml.RootElementNode(), backend, nullptr, nullptr, kesp::ledra::CreationOption_OpenProject));
    ASSERT_NE(reread->Proxy(), nullptr);
    EXPECT_EQ(reread->Proxy()->State(), AssetProxy::ProxyState_Ready);
    EXPECT_EQ(reread->Proxy()->Quality(), kesp::ledra::ProxyQuality_Performance);
    EXPECT_EQ(QString::fromStdWString(reread->Proxy()->VideoAssetPath()), kept);
    // Reading restores the path but loads nothing. The media are attached once the project is
    // given to the document.
    EXPECT_EQ(reread->Proxy()->VideoAsset(), nullptr);

    auto reopened = kesp::ledra::Project::Create(kesp::ledra::AudioVideoSettings());
    reopened->MediaManager()->Adopt(reread);
    reopened->Assets().All().PushBack(reread);
    // A second record whose folder is gone is dropped.
    auto gone = MediaAsset::Create(folder.Path("clip.mp4").toStdWString());
    gone->Open(backend);
    auto goneRecord = AssetProxy::Create();
    goneRecord->SetState(AssetProxy::ProxyState_Ready);
    // This folder was deleted on closing, so the path leads nowhere.
    goneRecord->SetVideoAssetPath(dropped.toStdWString() + L"/video.mp4");
    // Marked as saved, so that the missing folder is the reason for the drop and not the flag.
    goneRecord->SetSaveWithProject(true);
    gone->SetProxy(goneRecord);
    reopened->Assets().All().PushBack(gone);
    project = reopened;
    document->SetProject(reopened);
    // The missing folder is noticed within SetProject, while the proxy media of the other record
    // load later and are waited for.
    EXPECT_EQ(gone->Proxy(), nullptr);
    ASSERT_NE(reread->Proxy(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return reread->Proxy() && reread->Proxy()->VideoAsset(); }, 60000));
    EXPECT_EQ(reread->Proxy()->SecondVideoAsset(), reread);
    EXPECT_EQ(reread->Proxy()->VideoAsset()->Width(), 320);
    EXPECT_TRUE(reread->Proxy()->SaveWithProject());
}

} // namespace
